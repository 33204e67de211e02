// The key-assignment commands: the category and play-mode choices of the
// key-assignment page, building the selected key's assignment from the
// page's editors, showing its default or current assignment again, the key
// captured through the keyboard hook, writing the key map and macros, the
// keyboard's key debounce and the device-UI state.

#include <algorithm>
#include <memory>

#include "keyboard/corvane_keyboard_device.h"
#include "link/device/corvane_usb_device.h"
#include "link/device/key_list_edit.h"
#include "link/device/key_write.h"
#include "link/device/scoped_key_write.h"
#include "link/device_packet.h"
#include "pages/device_profile_ui.h"
#include "pages/key_search.h"
#include "pages/key_set_control_ui.h"
#include "platform/hooks/hook_api.h"
#include "shell/main/main_wnd.h"
#include "shell/controls/process_state.h"

using namespace DuiLib;

namespace {

constexpr const wchar_t* kKeyNameEdit = L"keyset_keyboard_text_edit";

bool HasKeySetPage(const CCorvaneUSBDevice* page) {
    return page != nullptr && (page->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard ||
                               page->GetDeviceType() == CCorvaneUSBDevice::kTypeMouse);
}

CCorvaneKeyboardDevice* AsKeyboard(CCorvaneUSBDevice* page) {
    return page != nullptr && page->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard
               ? dynamic_cast<CCorvaneKeyboardDevice*>(page)
               : nullptr;
}

// The modifier check of a captured modifier row: both Ctrl keys give 1, both
// Shift keys 2, both Alt keys 3, both Win keys 4.
int ModifierCheckOfRow(int row) { return (row + 1) % 5 + (row + 1) / 5; }

// Nothing waits for a device that is not there: its edits went with it, and
// what it missed is written at its next connect.
bool HasPendingKeyEdits(CCorvaneUSBDevice* page) {
    const KeyListEdit* keys = page != nullptr ? page->KeyEdits() : nullptr;
    return keys != nullptr && keys->HasPending() && page->CommandChannel().IsOpen();
}

}  // namespace

CKeySetControlUI* CMainWnd::KeySetPageOf(CCorvaneUSBDevice* page) {
    if (!HasKeySetPage(page)) return nullptr;
    CControlUI* c = page->FindSubControl(L"KeySetControlItem");
    return c ? static_cast<CKeySetControlUI*>(c->GetInterface(CKeySetControlUI::kClassName)) : nullptr;
}

void CMainWnd::OnKeyFunctionSelected() {
    CKeySetControlUI* keys = KeySetPageOf(GetCurrentDevice());
    if (!keys) return;
    const int category = keys->GetFunctionItemCategory(keys->GetFunctionIndex());
    keys->ShowFunctionPage(category);
    keys->ChooseFirstRowsOf(category);
    if (category == kCategoryKeyboardKey) {
        keys->SetKeyNameText(L"");
        keys->SelectModifierCheck(-1);
    }
}

void CMainWnd::OnMacroRepeatSelected() {
    if (CKeySetControlUI* keys = KeySetPageOf(GetCurrentDevice()))
        keys->ShowMacroCycleLayout(keys->GetMacroRepeatIndex() == CKeySetControlUI::kMacroRepeatItem);
}

// Nothing reaches the device or the profile file here: SaveKeyAssignments does.
void CMainWnd::ApplyKeyAssignment() {
    CCorvaneUSBDevice* page = GetCurrentDevice();
    if (CKeySetControlUI* keys = KeySetPageOf(page)) {
        page->SetSelectedKeyRecord(keys->BuildAssignment());
        page->ShowKeyAssignments();
    }
    SetDeviceUiEnabled(false, false);
}

void CMainWnd::ShowDefaultKeyAssignment() {
    if (CKeySetControlUI* keys = KeySetPageOf(GetCurrentDevice())) keys->ShowDefaultAssignment();
    SetDeviceUiEnabled(false, false);
}

// Every key edit applied since the keys were last saved (or the profile was
// taken) is dropped: the key list goes back to the saved one, and the key
// being edited shows its saved assignment, as a click on it would.
void CMainWnd::CancelKeyAssignment() {
    CCorvaneUSBDevice* page = GetCurrentDevice();
    if (KeyListEdit* keys = page != nullptr ? page->KeyEdits() : nullptr) {
        keys->Revert();
        page->ShowKeyAssignments();
    }
    SetDeviceUiEnabled(false, true);
}

void CMainWnd::DropPendingKeyEdits(CCorvaneUSBDevice* page) {
    KeyListEdit* keys = page != nullptr ? page->KeyEdits() : nullptr;
    if (keys == nullptr) return;
    keys->Revert();
    page->ShowKeyAssignments();
    ShowPendingKeyEdits(page);
}

void CMainWnd::ShowPendingKeyEdits(CCorvaneUSBDevice* page) {
    if (page == GetCurrentDevice())
        SetDeviceUiEnabled(false, true);
    else if (CKeySetControlUI* editor = KeySetPageOf(page))
        editor->EnableSaveButtons(HasPendingKeyEdits(page));
}

void CMainWnd::SaveKeyAssignments() {
    CCorvaneUSBDevice* page = GetCurrentDevice();
    KeyListEdit* keys = page != nullptr ? page->KeyEdits() : nullptr;
    if (keys == nullptr) {
        if (page != nullptr) page->SaveProfile();
        SetDeviceUiEnabled(false, true);
        return;
    }
    // The device is written beside the window; meanwhile the profile row
    // and the save buttons are held (what the write ends in is this
    // profile's), the key edits go on and stay pending, and the function
    // tabs take clicks. The profile file takes the saved keys now, behind
    // the mark: closing the window, an unplug or a switch of the page
    // while the device is written loses nothing the user saved, and the
    // device takes it at its next connect.
    auto write = std::make_shared<ScopedKeyWrite>(keys->Mark());
    const SavedKeys saved{keys->Page(), keys->Saved(), page->GetSelectedKey()};
    keys->KeepAsSaved(saved.list);
    page->SaveProfile();
    if (CDeviceProfileUI* bar = page->GetProfileBar()) bar->EnableProfileRow(false);
    if (CKeySetControlUI* editor = KeySetPageOf(page)) editor->EnableSaveButtons(false);
    page->RunUserCommand([page, saved, write, this]() -> DeviceApply {
        const KeyWriteResult written = page->WriteKeys(saved.list, CCorvaneUSBDevice::WhenMacrosTooMany::kStop);
        write->Took(written);
        return [this, page, saved, write, written] {
            if (CDeviceProfileUI* bar = page->GetProfileBar()) bar->EnableProfileRow(true);
            EndKeySave(page, saved, *write, written);
        };
    });
}

void CMainWnd::EndKeySave(CCorvaneUSBDevice* page, const SavedKeys& saved, ScopedKeyWrite& write,
                          const KeyWriteResult& written) {
    KeyListEdit* keys = page->KeyEdits();
    if (keys == nullptr) return;
    if (!written.StoppedBeforeTheDevice()) {
        // What the device was given is in the profile, and is what a later
        // cancel goes back to, also when the device did not take it (said
        // below): it then stays pending for the device's next connect. The
        // mark goes only now that the device took it. Edits made while the
        // device was written stay pending.
        ReportKeyWrite(write.End(written));
        ShowPendingKeyEdits(page);
        return;
    }
    // Nothing reached the device: the receiver lost it (the edit stays
    // pending for a save once it is back), or the macros do not fit (the
    // key that was saved falls back to its default and the edit stays
    // pending); the profile goes back to the keys it had, and the device is
    // as behind as it was. A save made since holds the file's keys now: it
    // decides what the file and the mark end in.
    if (keys->Saved() == saved.list) {
        keys->KeepAsSaved(saved.before);
        page->SaveProfile();
        ReportKeyWrite(write.Cancel(written));
    } else {
        ReportKeyWrite(write.End(written));
    }
    ShowPendingKeyEdits(page);
    if (written.macros == KeyWrite::kMacrosTooMany) ResetSavedKey(page, saved.key);
}

// The key goes back to its default as a pending edit, whichever key the
// page shows now; the editor shows it when it is the one being edited.
void CMainWnd::ResetSavedKey(CCorvaneUSBDevice* page, int key) {
    KeyListEdit* keys = page->KeyEdits();
    if (keys == nullptr || key < 0 || size_t(key) >= keys->Page().size()) return;
    if (page == GetCurrentDevice() && page->GetSelectedKey() == key && KeySetPageOf(page) != nullptr) {
        ShowDefaultKeyAssignment();
        ApplyKeyAssignment();
        return;
    }
    KeyListEntry entry = keys->Page()[size_t(key)];
    entry.current.function = entry.defaults.function;
    keys->SetPageEntry(key, entry);
    page->ShowKeyAssignments();
    ShowPendingKeyEdits(page);
}

void CMainWnd::OnModifierCheck(int check) {
    if (CKeySetControlUI* keys = KeySetPageOf(GetCurrentDevice())) keys->SelectModifierCheck(check);
    ApplyKeyAssignment();
}

// A key captured by the keyboard hook (its key-down and its key-up alike).
void CMainWnd::OnHookKey(WPARAM, LPARAM lParam) {
    const auto* event = reinterpret_cast<const win::KBDLLHOOKSTRUCT*>(lParam);
    if (event == nullptr || event->scanCode > 0xFF) return;
    const int row = FindScanCodeRow(uint8_t(event->scanCode), event->flags);
    if (row < 0) return;
    KeyFunction function = KeyTable[row].function;
    if (CKeySetControlUI* keys = KeySetPageOf(GetCurrentDevice())) {
        if (size_t(row) < kKeyTableModifierRows) {
            keys->SelectModifierCheck(ModifierCheckOfRow(row));
            keys->BuildAssignment();
            keys->SetKeyNameText(L"");
        } else {
            if (keys->GetSelectedModifierCheck() < 0)
                keys->SelectModifierCheck(0);
            else
                function.param1 = keys->BuildAssignment().current.function.param1;
            keys->SetKeyNameText(KeyNameTable[kKeyNameBase + size_t(row)]);
        }
        KeyAssignment half = keys->GetStoredEntry().current;
        half.function = function;
        keys->SetCurrentAssignment(half);
    }
    ApplyKeyAssignment();
}

void CMainWnd::OnKeyShakeChanged() {
    CCorvaneKeyboardDevice* keyboard = AsKeyboard(GetCurrentDevice());
    if (!keyboard) return;
    const int n = std::clamp(keyboard->GetKeyShakeSlider(), 0, CCorvaneKeyboardDevice::kKeyDebounceMax);
    keyboard->SetKeyShake(n);
    KeyboardSystemStages stages = keyboard->GetSystemStages();
    stages.keyShake = uint16_t(n);
    keyboard->SetSystemStages(stages);
    keyboard->SaveAndWriteProfile();
}

// Key edits neither saved nor cancelled keep their buttons whatever else ends
// (a macro recording, a macro save): they are the page's until Apply, Save
// or Cancel.
void CMainWnd::SetDeviceUiEnabled(bool lockSelector, bool enabled) {
    if (lockSelector)
        if (CControlUI* selector = m_pm.FindControl(L"device_select_layout")) selector->SetEnabled(enabled);
    CCorvaneUSBDevice* page = GetCurrentDevice();
    const bool pending = enabled && HasPendingKeyEdits(page);
    if (page != nullptr) {
        if (lockSelector && page->GetProfileBar()) page->GetProfileBar()->SetEnabled(enabled);
        if (CKeySetControlUI* keys = KeySetPageOf(page)) keys->EnableSaveButtons(!enabled || pending);
    }
    m_bDeviceUiEnabled = enabled && !pending;
}

bool CMainWnd::IsDeviceUiEnabled() { return m_bDeviceUiEnabled; }

// WM_KEY_CAPTURE: the key edit took (1) or lost (0) the focus.
// A recording's hooks are left alone: they end with the recording.
void CMainWnd::SetKeyCaptureHook(int start) {
    m_bKeyCapture = start != 0;
    if (m_nRecording != 0) return;
    if (m_bKeyCapture)
        DeviceHook().SetHook(CDeviceHook::kKeyCapture, GetHWND(), true, true);
    else if (CDeviceHook::GetMode() == CDeviceHook::kKeyCapture)
        DeviceHook().RemoveHook();
}

// While the key is captured the keyboard belongs to the hook: a window that
// is left or hidden gives it back, and takes it again when it is active once
// more with the key edit still focused. A recording keeps its hooks.
void CMainWnd::OnKeyCaptureActivation(bool active) {
    if (!m_bKeyCapture || m_nRecording != 0 || CDeviceHook::GetMode() != CDeviceHook::kKeyCapture) return;
    const CControlUI* focus = m_pm.GetFocus();
    const bool editFocused = focus != nullptr && focus->GetName() == kKeyNameEdit;
    if (active && editFocused) {
        if (!CDeviceHook::IsKeyboardHookInstalled())
            DeviceHook().SetHook(CDeviceHook::kKeyCapture, GetHWND(), true, true);
    } else if (!active) {
        DeviceHook().RemoveHook();
    }
}
