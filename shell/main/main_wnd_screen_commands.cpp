/*
 * Screen-editor and screen-media commands of the main window, each aimed at the current device
 * only when that device is a keyboard page. KeyboardPageOf narrows a page to its keyboard
 * interface, and every command returns quietly when it gives null. m_floatingWindows holds the
 * handles of shown editors: ShowScreenEditor adds to it, the close commands empty it, and
 * PlaceFloatingWindows uses it to set each editor beside the main window. Reload, import and
 * export report the media-missing message when the keyboard returns kScreenMediaMissing, and a
 * successful import sets ScreenFramesUnsaved, which SwitchFunctionTab later checks before leaving
 * the screen tab.
 */
#include <algorithm>
#include <string>

#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/screen_wnd.h"
#include "platform/os/debug_trace.h"
#include "platform/os/window.h"
#include "platform/ui/win_window_api.h"
#include "shell/main/main_wnd.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;

namespace {

// Filters as the file dialogs take them: description and patterns, each
// ended by a zero character, the list ended by one more.
const std::wstring kPictureFilter(L"(*.jpg;*.bmp;*.png)\0*.jpg;*.bmp;*.png\0", 39);
const std::wstring kAnimationFilter(L"Profile Files(*.gif;*.avi)\0*.gif;*.avi\0", 40);
const std::wstring kVideoFilter(L"(*.avi)\0*.avi\0", 15);

// The function tab of the screen page.
constexpr int kScreenFunctionTab = 9;

// Shown when pictures and videos cannot be read or written at all: the
// program's picture and video library is missing.
constexpr const wchar_t* kScreenMediaMissingText = L"screen_media_missing_text";

// The current page when it is a keyboard.
CCorvaneKeyboardDevice* KeyboardPageOf(CCorvaneUSBDevice* page) {
    // Pages of any other type give null without asking for the interface. A keyboard-typed page
    // whose GetInterface returns null also gives null, so callers test only the one pointer.
    if (page == nullptr || page->GetDeviceType() != CCorvaneUSBDevice::kTypeKeyboard) return nullptr;
    return static_cast<CCorvaneKeyboardDevice*>(page->GetInterface(CCorvaneKeyboardDevice::kClassName));
}

}  // namespace

// Shows the keyboard's existing editor, or creates one owned by this window at its DPI, then lists
// the editor's handle.
void CMainWnd::ShowScreenEditor() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (!keyboard) return;
    const bool existed = keyboard->HasScreenEditor();
    if (existed)
        keyboard->ShowScreenEditor();
    else
        keyboard->OpenScreenEditor(GetHWND(), GetDpi());
    // A window the user closed is opened anew by the page: list the one shown.
    ScreenWnd* editor = keyboard->GetScreenEditorWindow();
    // Handles that no longer name a window are dropped first. The find below then keeps the list
    // free of duplicates, so showing the same editor repeatedly lists it once.
    std::erase_if(m_floatingWindows, [](DuiLib::HWND h) { return !win::IsWindow(h); });
    if (editor && editor->GetHWND() &&
        std::find(m_floatingWindows.begin(), m_floatingWindows.end(), editor->GetHWND()) == m_floatingWindows.end())
        m_floatingWindows.push_back(editor->GetHWND());
    // Frames are reloaded only when this call created the editor: existed was false and the page
    // now has one. Showing an existing editor again keeps its canvas and undo history, and a
    // failed open loads nothing.
    if (!existed && keyboard->HasScreenEditor()) ReloadScreenFrames();
}

// Empties the whole floating list, not just this keyboard's entry, before closing the current
// keyboard's editor. The next ShowScreenEditor lists the editor again.
void CMainWnd::CloseScreenEditor() {
    m_floatingWindows.clear();
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice())) keyboard->CloseScreenEditor();
}

// Visits every keyboard page, not only the current one. It asks GetInterface directly instead of
// going through KeyboardPageOf, so the device-type test is skipped for pages in m_keyboards.
void CMainWnd::CloseAllScreenEditors() {
    m_floatingWindows.clear();
    for (CCorvaneUSBDevice* page : m_keyboards) {
        if (page == nullptr) continue;
        if (auto* keyboard =
                static_cast<CCorvaneKeyboardDevice*>(page->GetInterface(CCorvaneKeyboardDevice::kClassName)))
            keyboard->CloseScreenEditor();
    }
}

// Hides the editor of the first keyboard page that reports itself visible and stops there. Later
// keyboards in the list are left as they are.
void CMainWnd::HideScreenEditor() {
    for (CCorvaneUSBDevice* page : m_keyboards) {
        CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(page);
        if (!keyboard || !keyboard->IsVisible()) continue;
        keyboard->HideScreenEditor();
        return;
    }
}

void CMainWnd::ShowFloatingWindowsOf(CCorvaneUSBDevice* current) {
    // A screen editor belongs to its keyboard's Screen tab: it hides with the
    // page and comes back when that page is shown on the Screen tab again.
    for (CCorvaneUSBDevice* page : m_keyboards) {
        CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(page);
        // Every keyboard page other than current is told to hide its editor, whether or not it has
        // one open.
        if (keyboard && page != current) keyboard->HideScreenEditor();
    }
    // The page keeps its function tab: back on a keyboard whose Screen tab is
    // the current one, its editor shows again.
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(current);
    // The editor comes back only when the page is still on the screen tab. Setting ScreenTabActive
    // here lets ReopenClosedScreenEditor act on this keyboard later.
    if (keyboard && keyboard->HasScreenEditor() && keyboard->GetFunctionTab() == kScreenFunctionTab) {
        ScreenTabActive = 1;
        keyboard->ShowScreenEditor();
    }
}

// Loads the frames, shows frame 0 in the canvas and clears the undo history, so undo cannot step
// back into state from before the reload. The canvas and undo reset run even when LoadFrames
// reports missing media. The message is shown last.
void CMainWnd::ReloadScreenFrames() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (!keyboard) return;
    const int loaded = keyboard->LoadFrames();
    keyboard->ShowFrameInCanvas(0);
    keyboard->ResetUndoHistory();
    if (loaded == CCorvaneKeyboardDevice::kScreenMediaMissing) ShowMainMessage(kScreenMediaMissingText, 1, 0);
}

void CMainWnd::ShowScreenFramesPage() {
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice())) keyboard->ShowFramesPage();
}

// Acts only while the screen tab is active and the keyboard still has an editor. When that
// editor's window is gone, ShowScreenEditor takes its existed branch, so the page reopens the
// window and no frames are reloaded.
void CMainWnd::ReopenClosedScreenEditor() {
    if (ScreenTabActive.load() == 0) return;
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (keyboard == nullptr || !keyboard->HasScreenEditor()) return;
    const ScreenWnd* editor = keyboard->GetScreenEditorWindow();
    if (editor == nullptr || editor->GetHWND() == nullptr) ShowScreenEditor();
}

void CMainWnd::SelectScreenPage(int page) {
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice())) keyboard->SelectScreenPage(page);
}

void CMainWnd::ImportScreenPicture() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (keyboard == nullptr) return;
    CDuiString path;
    // A cancelled dialog or an empty path leaves the frames and the unsaved flag untouched.
    if (!ShowOpenFileDialog(CDuiString(kPictureFilter), GetHWND(), path, 0) || path.IsEmpty()) return;
    const int imported = keyboard->ImportPicture(path);
    if (imported == CCorvaneKeyboardDevice::kScreenMediaMissing) {
        ShowMainMessage(kScreenMediaMissingText, 1, 0);
        return;
    }
    // -1 marks a failed import and gets its own message. Every other result counts as success.
    if (imported == -1) {
        ShowMainMessage(L"import_erro_text", 1, 1);
        return;
    }
    // Marking the frames unsaved makes SwitchFunctionTab ask before the user leaves the screen tab
    // for tabs 1 to 4.
    ScreenFramesUnsaved = 1;
}

void CMainWnd::ImportScreenAnimation() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (keyboard == nullptr) return;
    CDuiString path;
    if (!ShowOpenFileDialog(CDuiString(kAnimationFilter), GetHWND(), path, 0) || path.IsEmpty()) return;
    const int imported = keyboard->ImportAnimation(path);
    if (imported == CCorvaneKeyboardDevice::kScreenMediaMissing) {
        ShowMainMessage(kScreenMediaMissingText, 1, 0);
        return;
    }
    if (imported == -1) {
        // Only the confirm button: there is nothing to choose.
        ShowMainMessage(L"message_erro_over_text", 1, 0);
        return;
    }
    // As with pictures, any result other than media-missing or -1 marks the frames unsaved.
    ScreenFramesUnsaved = 1;
}

void CMainWnd::ExportScreenPicture() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (keyboard == nullptr) return;
    CDuiString path;
    if (!ShowSaveFileDialog(CDuiString(kPictureFilter), GetHWND(), path, 0) || path.IsEmpty()) return;
    // Exports report only the media-missing case. Any other result shows nothing.
    if (keyboard->ExportPicture(path) == CCorvaneKeyboardDevice::kScreenMediaMissing)
        ShowMainMessage(kScreenMediaMissingText, 1, 0);
}

void CMainWnd::ExportScreenVideo() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (keyboard == nullptr) return;
    CDuiString path;
    if (!ShowSaveFileDialog(CDuiString(kVideoFilter), GetHWND(), path, 0) || path.IsEmpty()) return;
    if (keyboard->ExportVideo(path) == CCorvaneKeyboardDevice::kScreenMediaMissing)
        ShowMainMessage(kScreenMediaMissingText, 1, 0);
}

void CMainWnd::PickScreenPenColor() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (!keyboard) return;
    // The picker starts on the current pen colour. The keyboard changes only when PickColor
    // returns true, so a cancelled pick leaves it as it was.
    DuiLib::DWORD color = keyboard->GetPenColor();
    if (PickColor(color)) keyboard->SetPenColor(color);
}

void CMainWnd::PickScreenBackgroundColor() {
    CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice());
    if (!keyboard) return;
    DuiLib::DWORD color = keyboard->GetBackgroundColor();
    // Unlike the pen colour, the chosen colour goes through FillBackgroundColor, and again only
    // when PickColor returns true.
    if (PickColor(color)) keyboard->FillBackgroundColor(color);
}

// The message parameters are passed on as an int and an unsigned 32-bit value, together with this
// window's handle, to the current keyboard's SetFrameCell.
void CMainWnd::OnScreenPreviewPaint(DuiLib::WPARAM wParam, DuiLib::LPARAM lParam) {
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice()))
        keyboard->SetFrameCell(GetHWND(), static_cast<int>(wParam), static_cast<uint32_t>(lParam));
}

// A stroke's start and end are traced: a report of lost strokes can then
// tell whether the editor heard them.
void CMainWnd::OnScreenUndoReady() {
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice())) keyboard->EnableScreenUndoButton();
    // The trace line is written even when no keyboard page is current.
    win::OutputDebugStringW(L"screen: a stroke began");
}

void CMainWnd::OnScreenCanvasChanged() {
    if (CCorvaneKeyboardDevice* keyboard = KeyboardPageOf(GetCurrentDevice())) keyboard->StoreCanvasToFrame();
    // The canvas is stored into the current frame before the trace, and the trace is written even
    // when nothing was stored.
    win::OutputDebugStringW(L"screen: the canvas changed");
}

// Reads the main window's rectangle once and lets each listed editor place itself beside it. Dead
// handles, and handles whose window is not a ScreenWnd, are skipped but stay listed until
// ShowScreenEditor prunes them.
void CMainWnd::PlaceFloatingWindows() {
    const DuiLib::RECT r = GetWindowRect();
    for (DuiLib::HWND h : m_floatingWindows) {
        if (!win::IsWindow(h)) continue;
        if (auto* editor = dynamic_cast<ScreenWnd*>(DuiLib::CWindowWnd::FromHandle(h)))
            editor->PlaceBeside(r.left, r.top, r.right, r.bottom);
    }
}
