#include "shell/main/skin_frame.h"

#include <algorithm>
#include <string>

#include "link/data_folders.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/modal_file_dialog.h"
#include "platform/os/debug_trace.h"
#include "platform/os/messages.h"
#include "platform/os/profile_ini.h"
#include "platform/os/remote.h"
#include "platform/files/utf8.h"
#include "platform/ui/resource_manager.h"
#include "platform/ui/win_window_api.h"
#include "shell/controls/skin_observer.h"

using namespace DuiLib;
namespace dialogs = tavrik::dialogs;

namespace {

// The dialog's filter in the program's "|" form.
constexpr const wchar_t* kPictureFilter = L"(*.png) | *.png |(*.*)|*.*||";

// Posted to the popup by a click on "My picture…": the popup goes and the
// dialog opens once the click is handled, with no code of the popup left on
// the stack.
constexpr UINT kChoosePictureMessage = win::WM_APP + 1;

void BroadcastPicture(const std::wstring& image) {
    SkinChangedParam param;
    param.isColor = false;
    param.image = image.c_str();
    GetSkinObserver()->BroadcastCopy(param);
}

// The popup's comings and goings in the debug trace, which the end-to-end
// tests read.
void Trace(const wchar_t* line) {
    if (win::IsDebugTraceEnabled()) win::OutputDebugStringW(line);
}

bool IsKeyMessage(UINT uMsg) {
    return uMsg == win::WM_KEYDOWN || uMsg == win::WM_KEYUP || uMsg == win::WM_CHAR || uMsg == win::WM_SYSKEYDOWN ||
           uMsg == win::WM_SYSKEYUP;
}

}  // namespace

std::vector<CSkinFrame*>& CSkinFrame::Frames() {
    static std::vector<CSkinFrame*> frames;
    return frames;
}

CSkinFrame::CSkinFrame(HWND owner, CControlUI* anchor) : m_hOwner(owner), m_pAnchor(anchor) {
    Frames().push_back(this);
    Create(nullptr, L"skinframe", UI_WS_POPUP | UI_WS_VISIBLE,
           UI_WS_EX_NOACTIVATE | UI_WS_EX_TOPMOST | UI_WS_EX_TOOLWINDOW);
}

CSkinFrame::~CSkinFrame() { std::erase(Frames(), this); }

CSkinFrame* CSkinFrame::Open(HWND owner, CControlUI* anchor) {
    // One popup per owner: the open one comes forward instead of a second.
    for (CSkinFrame* open : Frames()) {
        if (open->m_hOwner != owner || open->m_closing || open->GetHWND() == nullptr) continue;
        open->Activate();  // never takes the focus: raised only
        return open;
    }
    // Its parameters are none, but no other process opens the dialog.
    win::KeepMessageInProcess(kChoosePictureMessage);
    auto* frame = new CSkinFrame(owner, anchor);
    if (frame->GetHWND() != nullptr) return frame;
    delete frame;
    return nullptr;
}

std::wstring CSkinFrame::MainIniPath() { return std::wstring(GetUserDataPath().GetData()) + L"main.ini"; }

void CSkinFrame::OnFinalMessage(HWND) {
    if (CPaintManagerUI* owner = OwnerPaintManager()) {
        owner->RemovePreMessageFilter(this);
        owner->RemoveMessageFilter(this);
    }
    m_pm.RemoveNotifier(this);
    Trace(L"skin picker: closed");
    delete this;
}

void CSkinFrame::CloseFrame() {
    m_closing = true;
    Close(0);
}

CPaintManagerUI* CSkinFrame::OwnerPaintManager() const {
    if (m_hOwner == nullptr) return nullptr;
    for (CPaintManagerUI* pm : CPaintManagerUI::GetPaintManagers())
        if (pm->GetPaintWindow() == m_hOwner) return pm;
    return nullptr;
}

LRESULT CSkinFrame::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
    if (IsKeyMessage(uMsg)) {
        // The owner's keys act in the popup only.
        bHandled = true;
        if (m_pm.GetPaintWindow() == nullptr) return 0;
        if (uMsg == win::WM_KEYDOWN && m_pm.PressDialogButton(wParam)) return 0;
        LRESULT result = 0;
        m_pm.MessageHandler(uMsg, wParam, lParam, result);
        return 0;
    }
    if ((uMsg == win::WM_LBUTTONDOWN || uMsg == win::WM_LBUTTONDBLCLK) && m_pAnchor != nullptr &&
        m_pAnchor->IsVisible()) {
        // The press on the anchor has closed the popup (the focus moved to
        // the owner); it is the owner's no further, so its click does not
        // open the popup again.
        const POINT pt{static_cast<short>(win::LOWORD(static_cast<win::DWORD_PTR>(lParam))),
                       static_cast<short>(win::HIWORD(static_cast<win::DWORD_PTR>(lParam)))};
        const RECT anchor = m_pAnchor->GetPos();
        bHandled = pt.x >= anchor.left && pt.x < anchor.right && pt.y >= anchor.top && pt.y < anchor.bottom;
    }
    return 0;
}

LRESULT CSkinFrame::OnCreate() {
    m_pm.SetWindow(this);
    m_pm.Init(m_hWnd);
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"skin.xml", nullptr, nullptr, &m_pm);
    if (root != nullptr) m_pm.AttachDialog(root);
    m_pm.AddNotifier(this);
    if (CPaintManagerUI* owner = OwnerPaintManager()) {
        owner->AddPreMessageFilter(this, true);
        owner->AddMessageFilter(this);
    }
    PlaceUnderButton();
    MarkOwnerBackground();
    Trace(L"skin picker: opened");
    return 0;
}

// The picture or colour the owner's "root" shows is marked, and its tab is
// the one in front.
void CSkinFrame::MarkOwnerBackground() {
    CPaintManagerUI* owner = m_pAnchor != nullptr ? m_pAnchor->GetManager() : nullptr;
    CControlUI* root = owner != nullptr ? owner->FindControl(L"root") : nullptr;
    if (root == nullptr) return;
    const CDuiString image = root->GetBkImage();
    if (MarkChoice(image.GetData(), root->GetBkColor()) && image.IsEmpty()) ShowTab(1);
}

bool CSkinFrame::MarkChoice(const std::wstring& image, DWORD color) {
    bool found = false;
    for (int i = 0;; ++i) {
        CControlUI* c = m_pm.FindSubControlByClass(nullptr, L"Option", i);
        if (c == nullptr) break;
        const bool picture = c->GetName() == L"skin_image_btn";
        if (!picture && c->GetName() != L"skin_color_btn") continue;
        const bool chosen =
            picture ? !image.empty() && image == c->GetUserData().GetData() : image.empty() && color == c->GetBkColor();
        static_cast<COptionUI*>(c)->Selected(chosen, false);
        found = found || chosen;
    }
    return found;
}

// The popup's top-right corner meets the anchor's bottom-right corner.
void CSkinFrame::PlaceUnderButton() {
    if (m_pAnchor == nullptr) return;
    const RECT anchor = m_pAnchor->GetPos();
    const SIZE size = m_pm.GetInitSize();
    POINT corner{anchor.right - size.cx, anchor.bottom};
    if (m_hOwner != nullptr) win::ClientToScreen(m_hOwner, &corner);
    win::SetWindowPos(GetHWND(), nullptr, corner.x, corner.y, 0, 0,
                      win::SWP_NOACTIVATE | win::SWP_NOSIZE | win::SWP_NOZORDER);
}

LRESULT CSkinFrame::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == win::WM_CREATE) return OnCreate();
    if (uMsg == win::WM_KILLFOCUS) {
        CloseFrame();
        return 0;
    }
    if (uMsg == kChoosePictureMessage) {
        ChooseCustomPicture();  // destroys the popup: nothing of it is used after
        return 0;
    }
    // Keys reach the popup itself only where a window manager gave it the
    // focus after all; they act as they do from the owner.
    if (uMsg == win::WM_KEYDOWN && m_pm.GetPaintWindow() != nullptr && m_pm.PressDialogButton(wParam)) return 0;
    LRESULT result = 0;
    if (m_pm.GetPaintWindow() != nullptr && m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CSkinFrame::Notify(TNotifyUI& msg) {
    if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender != nullptr) OnSkinClick(msg.pSender);
}

void CSkinFrame::OnSkinClick(CControlUI* sender) {
    const CDuiString name = sender->GetName();
    if (name.CompareNoCase(L"skin_image_btn") == 0) {
        const std::wstring image = sender->GetUserData().GetData();
        BroadcastPicture(image);
        WriteMainIni(1, image);
    } else if (name.CompareNoCase(L"skin_color_btn") == 0) {
        SkinChangedParam param;
        param.isColor = true;
        param.color = sender->GetBkColor();
        GetSkinObserver()->BroadcastCopy(param);
    } else if (name.CompareNoCase(L"skin_color") == 0) {
        ShowTab(1);
    } else if (name.CompareNoCase(L"skin_image") == 0) {
        ShowTab(0);
    } else if (name.CompareNoCase(L"skin_reset") == 0) {
        MarkChoice(kResetImage, 0);
        BroadcastPicture(kResetImage);
        WriteMainIni(0, kResetImage);
    } else if (name.CompareNoCase(L"skin_Custom") == 0) {
        if (!m_closing) {
            m_closing = true;  // no second dialog from a second click
            PostMessage(kChoosePictureMessage);
        }
    } else if (name.CompareNoCase(L"closebtn") == 0) {
        CloseFrame();
    }
}

void CSkinFrame::ShowTab(int page) {
    if (auto* option = static_cast<COptionUI*>(m_pm.FindControl(page == 0 ? L"skin_image" : L"skin_color")))
        option->Selected(true, false);
    CControlUI* tab = m_pm.FindControl(L"skin_tab");
    if (tab != nullptr && tab->GetInterface(L"TabLayout") != nullptr) static_cast<CTabLayoutUI*>(tab)->SelectItem(page);
}

// The popup closes as its dialog opens: it stays above every window, and
// would cover the dialog and take clicks meant for it. The dialog is one of
// the main window's (the popup takes no focus) and blocks every window, as
// modal dialogs do; the choice is told to the skin observer's receivers, a
// cancel to nobody.
void CSkinFrame::ChooseCustomPicture() {
    std::wstring filter = kPictureFilter;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    dialogs::FileDialogRequest request;
    request.kind = dialogs::FileDialogKind::Open;
    request.filters = dialogs::ParseFilterList(filter);
    request.default_extension = "png";
    request.title = win::ToUtf8(CResourceManager::GetInstance()->GetText(L"skin_custom_title").GetData());
    const HWND owner = m_hOwner;
    m_closing = true;
    win::DestroyWindow(GetHWND());  // deletes this popup (OnFinalMessage)
    const dialogs::FileDialogResult result = dialogs::ShowModalFileDialog(owner, request);
    if (result.chosen) BroadcastPicture(win::FromUtf8(result.path));
}

void CSkinFrame::WriteMainIni(int flags, const std::wstring& image) {
    const std::wstring path = MainIniPath();
    const std::wstring flagText = std::to_wstring(flags);
    win::WritePrivateProfileStringW(L"SKINIMAGE", L"FLAGS", flagText.c_str(), path.c_str());
    win::WritePrivateProfileStringW(L"SKINIMAGE", L"IMAGE", image.c_str(), path.c_str());
}
