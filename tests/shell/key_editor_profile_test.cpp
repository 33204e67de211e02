// The key-assignment page when the whole profile changes under it, on real
// keyboard and mouse pages bound by the real scan to emulated devices: a key
// edit applied in one profile and not saved is dropped by a switch to another
// profile, a restore of the defaults and a reset. The page then shows the
// selected key as the profile now current has it (or is closed, after a
// reset), nothing is left to apply or save, and applying and saving anyway
// writes nothing of the edit left behind: neither the device's key map nor a
// profile file takes it. A cancel drops the edits the same way: the keys go
// back to what they were when they were last saved.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <json/json.h>

#include "devices/corvane_mouse_device.h"
#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/key_position_table.h"
#include "pages/device_hook.h"
#include "pages/device_profile_ui.h"
#include "pages/key_set_control_ui.h"
#include "pages/macro_control_ui.h"
#include "link/base/key_list_entry.h"
#include "link/base/key_tables.h"
#include "link/device/device_option_ui.h"
#include "link/device/key_list_edit.h"
#include "link/device_packet.h"
#include "platform/files/folders.h"
#include "platform/files/utf8.h"
#include "platform/hooks/injected_input_source.h"
#include "platform/ui/combo.h"
#include "platform/ui/list.h"
#include "platform/ui/resource_manager.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/link/profile_test_files.h"
#include "tests/link/sim_channel.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tools/devsim/emulator.h"
#include "tools/devsim/keyboard_model.h"

namespace {

using namespace DuiLib;
using discoverytest::DiscoveryTest;
using discoverytest::DiscoveryWnd;
using tavrik::devsim::Emulator;
using tavrik::devsim::ProductKind;
namespace fs = std::filesystem;

constexpr int kKeysTab = 2;
constexpr int kMacrosTab = 3;
constexpr KeyFunction kKeyS{0x20, 0x00, 0x16};
constexpr KeyFunction kKeyC{0x20, 0x00, 0x06};
constexpr KeyFunction kKeyD{0x20, 0x00, 0x07};
// The mouse's second button (right by default), given the first row of the
// mouse-button list (left).
constexpr int kMouseButton = 1;

int PositionOf(KeyFunction function) {
    const auto at = std::find(KeyPositionTable.begin(), KeyPositionTable.end(), function);
    return at == KeyPositionTable.end() ? -1 : int(at - KeyPositionTable.begin());
}

// The main window with its real pages, key and macro commands and device-UI
// state; every question is answered yes, and the reset's audio defaults are
// left alone (the sound server is no part of this).
class KeyEditorWnd : public DiscoveryWnd {
public:
    CControlUI* CreateControl(LPCTSTR pstrClass) override { return CMainWnd::CreateControl(pstrClass); }
    void SetDeviceUiEnabled(bool lockSelector, bool enabled) override {
        CMainWnd::SetDeviceUiEnabled(lockSelector, enabled);
    }
    bool IsDeviceUiEnabled() override { return CMainWnd::IsDeviceUiEnabled(); }
    void OnStopRecordClick() override { CMainWnd::OnStopRecordClick(); }
    int ShowMainMessage(const wchar_t* key, int, int) override {
        asked.push_back(key);
        return 1;
    }
    void RestoreAudioDefaults() override {}

    std::vector<std::wstring> asked;
};

// What replaces the profile under the key page, and whether the page stays
// open on the selected key after it.
struct Change {
    const char* name;
    std::function<void(KeyEditorWnd&)> run;
    bool editorOpen;
};

class KeyEditorAcrossProfiles : public DiscoveryTest {
protected:
    void Start(ProductKind kind) {
        ASSERT_TRUE(CResourceManager::GetInstance()->LoadLanguage(L"lan_en.xml"));
        device_ = &sim_.Plug(kind);
        wnd_ = new KeyEditorWnd;
        // The test connects the page itself.
        page_ = BindWithoutClocks(wnd_);
        ASSERT_NE(page_, nullptr);
        page_->OnConnected();
        // The lighting would repaint the page all the time; keys are watched here.
        if (auto* keyboard = dynamic_cast<CCorvaneKeyboardDevice*>(page_)) keyboard->StopLightThreads();
        if (auto* mouse = dynamic_cast<CCorvaneMouseDevice*>(page_)) mouse->StopLightThread();
        keys_ = wnd_->KeySetPageOf(page_);
        ASSERT_NE(keys_, nullptr);
        bar_ = page_->GetProfileBar();
        ASSERT_NE(bar_, nullptr);
        // A second profile, as shipped; the first one is the device's.
        ASSERT_TRUE(bar_->NewProfile());
        SwitchTo(0);
        page_->SelectFunctionTab(kKeysTab);
        // The key map of the shipped key list, as the switch wrote it.
        shippedMap_ = KeyMap();
    }

    void SwitchTo(int index) {
        static_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo"))->SelectItem1(index, false, false);
        wnd_->ApplySelectedProfile();
    }

    std::vector<KeyListEntry> KeyList() { return page_->KeyEdits()->Page(); }
    std::vector<KeyFunction> KeyMap() {
        // Keyboard and mouse keep their key map alike: 3 bytes per device key.
        auto lock = device_->Lock();
        return tavrik::devsim::ViewKeyMap(device_->Memory());
    }
    // The key's entry of "KeyList" in a profile file.
    Json::Value SavedKey(const fs::path& file, int key) {
        return profile_test::ReadJson(file)["Device"][0]["KeyList"][Json::ArrayIndex(key)];
    }
    fs::path ProfileFile() { return win::ToFsPath(page_->GetProfilePath().str()); }
    bool SavedAsDefault(int key) {
        const Json::Value saved = SavedKey(ProfileFile(), key);
        return saved["Assignment"].isInt() && saved["Assignment"] == saved["DefaultAssignment"];
    }
    // Two keys the user edits: S and D of the keyboard, the mouse's second
    // and third buttons.
    std::pair<int, int> EditedKeys() {
        if (page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard) return {PositionOf(kKeyS), PositionOf(kKeyD)};
        return {kMouseButton, kMouseButton + 1};
    }

    bool Enabled(const wchar_t* name) {
        CControlUI* c = page_->FindSubControl(name);
        return c != nullptr && c->IsEnabled();
    }
    // The device is unplugged (unless it is gone already), plugged in again
    // and connected.
    void UnplugAndPlugAgain() {
        device_->Unplug();
        ScanPass();
        ASSERT_FALSE(page_->CommandChannel().IsOpen());
        device_->Replug();
        ScanPass();
        CDeviceOptionUI* entry = page_->GetDeviceOption();
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(entry->TimerPeriod(TIMER_OPTION_CONNECT), 0u);
        // What the entry's connect timer does when it fires.
        entry->DeviceTimerProc(TIMER_OPTION_CONNECT);
        if (auto* keyboard = dynamic_cast<CCorvaneKeyboardDevice*>(page_)) keyboard->StopLightThreads();
        if (auto* mouse = dynamic_cast<CCorvaneMouseDevice*>(page_)) mouse->StopLightThread();
    }
    bool AnyButton() {
        return Enabled(L"key_butt_keysave") || Enabled(L"key_butt_keycancel") || Enabled(L"key_butt_prosave");
    }
    bool EditorOpen() {
        CControlUI* layout = page_->FindSubControl(L"keyset_layout");
        return layout != nullptr && layout->IsVisible();
    }
    int ShownCategory() { return keys_->GetFunctionItemCategory(keys_->GetFunctionIndex()); }

    // The user picks a category in the function list (its item select
    // applies at once, as the list's notification does).
    void ChooseCategory(int category) {
        keys_->SelectFunctionItem(keys_->FindFunctionItem(category));
        wnd_->OnKeyFunctionSelected();
        wnd_->ApplyKeyAssignment();
    }
    // The picker's key of that name.
    int PickerKey(const wchar_t* name) {
        for (int n = 0; n < CKeySetControlUI::kPickerKeyCount; ++n) {
            CControlUI* option = page_->FindSubControl((L"keyboard_key_" + std::to_wstring(n)).c_str());
            if (option != nullptr && option->GetUserData() == name) return n;
        }
        return -1;
    }
    // The user gives `key` "Keyboard key / <name>" on the key page: applied
    // at once, not saved.
    void Pick(int key, const wchar_t* name) {
        wnd_->OnDeviceKeyClick(key);
        ASSERT_EQ(page_->GetSelectedKey(), key);
        ChooseCategory(kCategoryKeyboardKey);
        const int picker = PickerKey(name);
        ASSERT_GE(picker, 0) << name;
        wnd_->SelectKeySetKey(page_, picker);
        wnd_->ApplyKeyAssignment();
        ASSERT_TRUE(Enabled(L"key_butt_keycancel"));
        ASSERT_FALSE(wnd_->IsDeviceUiEnabled());
    }
    // What the page says the key does: the keyboard key's tip, the mouse
    // button's row of the button list.
    std::wstring Shown(int key) {
        if (page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard) {
            const auto& buttons = page_->GetKeyButtons();
            return size_t(key) < buttons.size() && buttons[size_t(key)] ? buttons[size_t(key)]->GetUserToolText().str()
                                                                        : L"";
        }
        auto* list = static_cast<CListUI*>(page_->FindSubControl(L"device_setkeyinfo_list")->GetInterface(L"List"));
        auto* row = list && key < list->GetCount()
                        ? static_cast<CContainerUI*>(list->GetItemAt(key)->GetInterface(L"Container"))
                        : nullptr;
        return row && row->GetItemAt(1) ? row->GetItemAt(1)->GetText().str() : L"";
    }

    // After the change: the page shows the key as the profile now current has
    // it, or is closed; nothing waits to be applied or saved; and an apply and
    // a save anyway leave the key, the device's key map and the profile file
    // as the profile has them.
    void ExpectNothingOfTheEditLeft(const Change& change, int key, const fs::path& leftBehind) {
        EXPECT_FALSE(Enabled(L"key_butt_keysave"));
        EXPECT_FALSE(Enabled(L"key_butt_keycancel"));
        EXPECT_FALSE(Enabled(L"key_butt_prosave"));
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
        ASSERT_GT(KeyList().size(), size_t(key));
        const KeyListEntry now = KeyList()[size_t(key)];
        EXPECT_EQ(now.current.function, now.defaults.function);
        EXPECT_EQ(EditorOpen(), change.editorOpen);
        if (change.editorOpen) {
            EXPECT_EQ(keys_->GetStoredEntry(), now);
            EXPECT_EQ(ShownCategory(), kCategoryDefault);
        }

        wnd_->ApplyKeyAssignment();
        wnd_->SaveKeyAssignments();
        EXPECT_EQ(KeyList()[size_t(key)], now);
        EXPECT_EQ(KeyMap(), shippedMap_);
        const Json::Value saved = SavedKey(ProfileFile(), key);
        EXPECT_EQ(saved["Assignment"], saved["DefaultAssignment"]) << ProfileFile();
        const Json::Value before = SavedKey(leftBehind, key);
        EXPECT_EQ(before["Assignment"], before["DefaultAssignment"]) << leftBehind;
    }

    const std::vector<Change> changes_ = {
        {"switch to the other profile", [this](KeyEditorWnd&) { SwitchTo(1); }, true},
        {"restore the defaults", [](KeyEditorWnd& w) { w.ConfirmRestoreDefaults(); }, true},
        {"reset", [](KeyEditorWnd& w) { w.OnResetProfile(); }, false},
    };

    Emulator* device_ = nullptr;
    KeyEditorWnd* wnd_ = nullptr;
    CCorvaneUSBDevice* page_ = nullptr;
    CKeySetControlUI* keys_ = nullptr;
    CDeviceProfileUI* bar_ = nullptr;
    std::vector<KeyFunction> shippedMap_;
};

TEST_F(KeyEditorAcrossProfiles, TheKeyboardKeyPageForgetsAnUnsavedKeyOfTheProfileLeftBehind) {
    Start(ProductKind::KeyboardCable);
    if (HasFatalFailure()) return;
    const int keyS = PositionOf(kKeyS);
    ASSERT_GE(keyS, 0);
    for (const Change& change : changes_) {
        SCOPED_TRACE(change.name);
        SwitchTo(0);
        const fs::path first = ProfileFile();
        // S becomes "Keyboard key / C", applied and not saved.
        Pick(keyS, L"C");
        if (HasFatalFailure()) return;
        ASSERT_EQ(KeyList()[size_t(keyS)].current.function, kKeyC);
        ASSERT_TRUE(Enabled(L"key_butt_prosave"));

        change.run(*wnd_);
        ExpectNothingOfTheEditLeft(change, keyS, first);
        EXPECT_EQ(page_->GetSelectedKey(), keyS);
        const std::vector<KeyFunction> map = KeyMap();
        EXPECT_EQ(std::count(map.begin(), map.end(), kKeyS), 1);
    }
}

TEST_F(KeyEditorAcrossProfiles, TheMouseButtonPageForgetsAnUnsavedButtonOfTheProfileLeftBehind) {
    Start(ProductKind::MouseCable);
    if (HasFatalFailure()) return;
    for (const Change& change : changes_) {
        SCOPED_TRACE(change.name);
        SwitchTo(0);
        const fs::path first = ProfileFile();
        wnd_->OnDeviceKeyClick(kMouseButton);
        ASSERT_EQ(page_->GetSelectedKey(), kMouseButton);
        ChooseCategory(kCategoryMouseKey);
        const KeyListEntry edited = keys_->BuildAssignment();
        ASSERT_NE(edited.current.function, edited.defaults.function);
        ASSERT_TRUE(Enabled(L"key_butt_prosave"));
        ASSERT_FALSE(wnd_->IsDeviceUiEnabled());

        change.run(*wnd_);
        ExpectNothingOfTheEditLeft(change, kMouseButton, first);
        EXPECT_EQ(page_->GetSelectedKey(), kMouseButton);
    }
}

// A profile whose key list is shorter than the selected key's position: the
// page closes, and nothing it showed reaches the key list, the key map or the
// file.
TEST_F(KeyEditorAcrossProfiles, AProfileWithoutTheSelectedKeyClosesTheKeyPage) {
    Start(ProductKind::KeyboardCable);
    if (HasFatalFailure()) return;
    const int keyS = PositionOf(kKeyS);
    ASSERT_GE(keyS, 0);
    SwitchTo(1);
    Json::Value document = profile_test::ReadJson(ProfileFile());
    Json::Value& list = document["Device"][0]["KeyList"];
    Json::Value firstKeys(Json::arrayValue);
    for (Json::ArrayIndex i = 0; i < Json::ArrayIndex(keyS); ++i) firstKeys.append(list[i]);
    list = firstKeys;
    profile_test::WriteJson(ProfileFile(), document);

    SwitchTo(0);
    Pick(keyS, L"C");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(EditorOpen());
    SwitchTo(1);
    EXPECT_FALSE(EditorOpen());
    EXPECT_FALSE(Enabled(L"key_butt_prosave"));
    const std::vector<KeyListEntry> shorter = KeyList();
    EXPECT_EQ(shorter.size(), size_t(keyS));
    const Json::Value saved = profile_test::ReadJson(ProfileFile())["Device"][0]["KeyList"];
    const std::vector<KeyFunction> map = KeyMap();

    wnd_->ApplyKeyAssignment();
    wnd_->SaveKeyAssignments();
    EXPECT_EQ(KeyList(), shorter);
    EXPECT_EQ(KeyMap(), map);
    EXPECT_EQ(profile_test::ReadJson(ProfileFile())["Device"][0]["KeyList"], saved);
}

// A mouse button's new function is taken into the mouse's list when it is
// applied, and reaches the mouse and the profile file when it is saved.
TEST_F(KeyEditorAcrossProfiles, AMouseButtonEditReachesTheMouseAndTheFileOnSave) {
    Start(ProductKind::MouseCable);
    if (HasFatalFailure()) return;
    wnd_->OnDeviceKeyClick(kMouseButton);
    ASSERT_EQ(page_->GetSelectedKey(), kMouseButton);
    ChooseCategory(kCategoryMouseKey);
    const KeyFunction chosen = keys_->BuildAssignment().current.function;
    ASSERT_NE(chosen, KeyList()[size_t(kMouseButton)].defaults.function);
    EXPECT_EQ(KeyList()[size_t(kMouseButton)].current.function, chosen);
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));
    EXPECT_EQ(KeyMap(), shippedMap_);

    wnd_->SaveKeyAssignments();
    EXPECT_FALSE(Enabled(L"key_butt_prosave"));
    // The mouse keeps its key map in its own order: one slot differs, and
    // holds the new function.
    const std::vector<KeyFunction> map = KeyMap();
    ASSERT_EQ(map.size(), shippedMap_.size());
    std::vector<KeyFunction> changed;
    for (size_t i = 0; i < map.size(); ++i)
        if (map[i] != shippedMap_[i]) changed.push_back(map[i]);
    EXPECT_EQ(changed, std::vector<KeyFunction>{chosen});
    const Json::Value saved = SavedKey(ProfileFile(), kMouseButton);
    EXPECT_NE(saved["Assignment"], saved["DefaultAssignment"]) << ProfileFile();
}

// Cancel on the key page, on the keyboard and on the mouse: every key
// edited since the keys were last saved (or the profile was taken) goes back
// to what it was, in the key list, on the page and in the profile file, the
// selected key shows its assignment as it was, nothing is left to apply or
// save, and the next save writes none of the cancelled choices.
struct CancelCase {
    const char* name;
    ProductKind kind;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.name; }

class KeyEditorCancel : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<CancelCase> {
protected:
    // After a cancel: the list is `saved` again, `selected` (the key picked
    // last) shows its saved entry, and nothing is pending.
    void ExpectPutBack(const std::vector<KeyListEntry>& saved, int selected) {
        EXPECT_EQ(KeyList(), saved);
        EXPECT_FALSE(Enabled(L"key_butt_keysave"));
        EXPECT_FALSE(Enabled(L"key_butt_keycancel"));
        EXPECT_FALSE(Enabled(L"key_butt_prosave"));
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
        EXPECT_TRUE(EditorOpen());
        EXPECT_EQ(page_->GetSelectedKey(), selected);
        EXPECT_EQ(keys_->GetStoredEntry(), saved[size_t(selected)]);
    }
};

TEST_P(KeyEditorCancel, CancelPutsBackEveryKeyEditedSinceTheLastSave) {
    Start(GetParam().kind);
    if (HasFatalFailure()) return;
    const auto [a, b] = EditedKeys();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::vector<KeyListEntry> taken = KeyList();
    ASSERT_GT(taken.size(), size_t(std::max(a, b)));
    const std::wstring shownA = Shown(a), shownB = Shown(b);
    ASSERT_FALSE(shownA.empty());

    // Both keys become C; a lighting change saves the document meanwhile.
    Pick(a, L"C");
    Pick(b, L"C");
    if (HasFatalFailure()) return;
    ASSERT_NE(KeyList(), taken);
    ASSERT_NE(Shown(a), shownA);
    page_->SaveProfile();
    wnd_->CancelKeyAssignment();
    ExpectPutBack(taken, b);
    EXPECT_EQ(ShownCategory(), kCategoryDefault);
    EXPECT_EQ(Shown(a), shownA);
    EXPECT_EQ(Shown(b), shownB);
    EXPECT_TRUE(SavedAsDefault(a));
    EXPECT_TRUE(SavedAsDefault(b));
    wnd_->SaveKeyAssignments();
    EXPECT_EQ(KeyMap(), shippedMap_);

    // A saves E; then both become C, and Cancel goes back to the save: A
    // shows E, B its default.
    Pick(a, L"E");
    if (HasFatalFailure()) return;
    wnd_->SaveKeyAssignments();
    const std::vector<KeyListEntry> saved = KeyList();
    const std::vector<KeyFunction> savedMap = KeyMap();
    const std::wstring shownE = Shown(a);
    ASSERT_NE(savedMap, shippedMap_);
    Pick(b, L"C");
    Pick(a, L"C");
    if (HasFatalFailure()) return;
    wnd_->CancelKeyAssignment();
    ExpectPutBack(saved, a);
    EXPECT_EQ(ShownCategory(), kCategoryKeyboardKey);
    EXPECT_EQ(keys_->GetKeyNameEditText(), CDuiString(L"E"));
    EXPECT_EQ(Shown(a), shownE);
    EXPECT_EQ(Shown(b), shownB);
    wnd_->SaveKeyAssignments();
    EXPECT_EQ(KeyMap(), savedMap);
    EXPECT_FALSE(SavedAsDefault(a));
    EXPECT_TRUE(SavedAsDefault(b));
}

// Key edits are the page's until Apply, Save to device or Cancel: another
// save of the profile (a lighting change, a macro recorded and saved) writes
// the keys as they were last saved, so the profile read back from its file
// shows the key list the device holds; and the edits keep Apply, Cancel and
// Save to device available, Cancel putting the keys back.
struct OtherSave {
    const char* name;
    std::function<void(KeyEditorWnd&, CCorvaneUSBDevice&)> run;
};

const OtherSave kOtherSaves[] = {
    {"lighting change",
     [](KeyEditorWnd&, CCorvaneUSBDevice& page) {
         LightSetting light = page.CurrentLightSetting();
         light.mode = light.mode == 7 ? 8 : 7;
         page.CommitLighting(light);
     }},
    {"macro recorded and saved",
     [](KeyEditorWnd& w, CCorvaneUSBDevice&) {
         tavrik::hooks::InjectedInput input;
         w.OnAddMacro();
         w.OnStartRecordClick();
         ASSERT_TRUE(CDeviceHook::IsKeyboardHookInstalled());
         w.OnStopRecordClick();
         ASSERT_FALSE(CDeviceHook::IsKeyboardHookInstalled());
     }},
};

TEST_P(KeyEditorCancel, AnotherSaveLeavesTheEditsPendingAndOutOfTheProfileFile) {
    Start(GetParam().kind);
    if (HasFatalFailure()) return;
    const auto [a, b] = EditedKeys();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::vector<KeyListEntry> taken = KeyList();
    const std::vector<KeyFunction> map = KeyMap();
    for (const OtherSave& save : kOtherSaves) {
        SCOPED_TRACE(save.name);
        Pick(a, L"C");
        if (HasFatalFailure()) return;
        const std::vector<KeyListEntry> edited = KeyList();
        ASSERT_NE(edited, taken);

        save.run(*wnd_, *page_);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(SavedAsDefault(a)) << ProfileFile();
        EXPECT_EQ(KeyMap(), map);
        // Still pending, also once the key is picked again.
        wnd_->OnDeviceKeyClick(b);
        wnd_->OnDeviceKeyClick(a);
        EXPECT_EQ(KeyList(), edited);
        EXPECT_EQ(keys_->GetStoredEntry(), edited[size_t(a)]);
        for (const wchar_t* button : {L"key_butt_keysave", L"key_butt_keycancel", L"key_butt_prosave"})
            EXPECT_TRUE(Enabled(button)) << win::ToUtf8(button);
        EXPECT_FALSE(wnd_->IsDeviceUiEnabled());

        // The profile read back from its file has the device's keys.
        page_->LoadProfile(1);
        EXPECT_EQ(KeyList(), taken);
        wnd_->SetDeviceUiEnabled(false, true);
        EXPECT_FALSE(Enabled(L"key_butt_keycancel"));

        // An edit pending over the save is put back by Cancel.
        Pick(a, L"C");
        if (HasFatalFailure()) return;
        save.run(*wnd_, *page_);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(Enabled(L"key_butt_keycancel"));
        wnd_->CancelKeyAssignment();
        ExpectPutBack(taken, a);
        EXPECT_TRUE(SavedAsDefault(a));
        EXPECT_EQ(KeyMap(), map);
    }
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeyEditorCancel,
                         ::testing::Values(CancelCase{"keyboard", ProductKind::KeyboardCable},
                                           CancelCase{"mouse", ProductKind::MouseCable}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

// A key edit pending (A becomes C) while something outside the key page
// changes the keys: the macro a saved key plays is deleted, or the device is
// unplugged and plugged again. On the keyboard and on the mouse, the device's
// key map, the profile file and the page agree afterwards: the deleted
// macro's keys take their defaults at once on the device and in the file,
// the edit stays pending (and a cancel puts A back to what both hold); a
// reconnect drops the edit and leaves nothing to apply, cancel or save.
enum class Outside { kMacroOfTheEditedKey, kMacroOfAnotherKey, kReconnect };

struct PendingCase {
    const char* name;
    ProductKind kind;
    Outside outside;
};

std::ostream& operator<<(std::ostream& out, const PendingCase& c) { return out << c.name; }

class PendingKeyEdit : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<PendingCase> {
protected:
    // `key` plays a new macro, saved to the device and the file.
    void SaveOnNewMacro(int key) {
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        ASSERT_NE(macros, nullptr);
        wnd_->SelectFunctionTab(kMacrosTab);
        wnd_->OnAddMacro();
        static_cast<CListUI*>(macros->FindSubControl(L"macro_name_list"))->SelectItem(0);
        ASSERT_EQ(macros->GetSelectedMacroIndex(), 0);
        wnd_->SelectFunctionTab(kKeysTab);
        wnd_->OnDeviceKeyClick(key);
        ASSERT_EQ(page_->GetSelectedKey(), key);
        // The category's first rows: the macro, played once.
        ChooseCategory(kCategoryMacro);
        const KeyFunction chosen = KeyList()[size_t(key)].current.function;
        ASSERT_TRUE(IsMacroFunction(chosen.code) && chosen.param1 == 0);
        wnd_->SaveKeyAssignments();
        ASSERT_NE(KeyMap(), shippedMap_);
        ASSERT_FALSE(SavedAsDefault(key));
        ASSERT_FALSE(Enabled(L"key_butt_keycancel"));
    }
    // On the Macros tab, the macro is deleted; back to the Keys tab.
    void DeleteTheMacro() {
        wnd_->SelectFunctionTab(kMacrosTab);
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        static_cast<CListUI*>(macros->FindSubControl(L"macro_name_list"))->SelectItem(0);
        ASSERT_EQ(macros->GetSelectedMacroIndex(), 0);
        wnd_->asked.clear();
        wnd_->OnDeleteMacro();
        EXPECT_EQ(macros->GetMacroNames().size(), 0u);
        wnd_->SelectFunctionTab(kKeysTab);
    }
};

TEST_P(PendingKeyEdit, DeviceFileAndPageAgreeAfterAMacroDeleteOrAReconnect) {
    Start(GetParam().kind);
    if (HasFatalFailure()) return;
    const auto [a, b] = EditedKeys();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    const std::wstring shownA = Shown(a);
    const std::vector<KeyListEntry> shipped = KeyList();
    const Outside outside = GetParam().outside;
    if (outside != Outside::kReconnect) SaveOnNewMacro(outside == Outside::kMacroOfTheEditedKey ? a : b);
    if (HasFatalFailure()) return;
    Pick(a, L"C");
    if (HasFatalFailure()) return;
    const KeyListEntry edited = KeyList()[size_t(a)];
    ASSERT_NE(edited.current, shipped[size_t(a)].current);

    if (outside == Outside::kReconnect) {
        UnplugAndPlugAgain();
        if (HasFatalFailure()) return;
        // The edit went with the device: nothing waits to be applied, cancelled or saved.
        EXPECT_FALSE(AnyButton());
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
        EXPECT_EQ(KeyList(), shipped);
        EXPECT_EQ(Shown(a), shownA);
        if (EditorOpen()) {
            EXPECT_EQ(keys_->GetStoredEntry(), shipped[size_t(a)]);
        }
        wnd_->ApplyKeyAssignment();
        wnd_->SaveKeyAssignments();
        EXPECT_EQ(KeyList(), shipped);
        EXPECT_EQ(KeyMap(), shippedMap_);
        EXPECT_TRUE(SavedAsDefault(a));
        return;
    }

    DeleteTheMacro();
    if (HasFatalFailure()) return;
    // A key the device has on the macro counts as one the page puts on it.
    EXPECT_EQ(wnd_->asked, (std::vector<std::wstring>{L"message_text_4", L"message_text_2"}));
    // The device and the file have every key at its default at once; the
    // page keeps its edit pending.
    EXPECT_EQ(KeyMap(), shippedMap_);
    EXPECT_TRUE(SavedAsDefault(a));
    EXPECT_TRUE(SavedAsDefault(b));
    EXPECT_EQ(KeyList()[size_t(a)], edited);
    EXPECT_EQ(KeyList()[size_t(b)], shipped[size_t(b)]);
    EXPECT_TRUE(Enabled(L"key_butt_keycancel"));
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));
    EXPECT_FALSE(wnd_->IsDeviceUiEnabled());

    // Cancel: A is what the device and the file hold.
    wnd_->CancelKeyAssignment();
    EXPECT_EQ(KeyList(), shipped);
    EXPECT_EQ(Shown(a), shownA);
    EXPECT_FALSE(AnyButton());
    EXPECT_EQ(KeyMap(), shippedMap_);
    EXPECT_TRUE(SavedAsDefault(a));
    page_->LoadProfile(1);
    EXPECT_EQ(KeyList(), shipped);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardAndMouse, PendingKeyEdit,
    ::testing::Values(
        PendingCase{"keyboard_macro_of_the_edited_key", ProductKind::KeyboardCable, Outside::kMacroOfTheEditedKey},
        PendingCase{"keyboard_macro_of_another_key", ProductKind::KeyboardCable, Outside::kMacroOfAnotherKey},
        PendingCase{"keyboard_reconnect", ProductKind::KeyboardCable, Outside::kReconnect},
        PendingCase{"mouse_macro_of_the_edited_key", ProductKind::MouseCable, Outside::kMacroOfTheEditedKey},
        PendingCase{"mouse_macro_of_another_key", ProductKind::MouseCable, Outside::kMacroOfAnotherKey},
        PendingCase{"mouse_reconnect", ProductKind::MouseCable, Outside::kReconnect}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return info.param.name; });

// A macro deleted while saved keys play it: S plays M0 and D plays M1 (on
// the mouse: its second and third buttons), both saved to the device, and M0
// is deleted, M1 taking its number. The page and the profile file take the
// repair at once. The device's macro table and key map are written from it
// and each write is checked: a device that refuses the key map, or is gone
// once the table is written, would play D's macro on S. The user is told
// that the device could not be written, the repaired keys stay pending, and
// once the device answers again (a save to it, or its next connect) it plays
// what the page and the file say.
enum class DeleteFault { kNone, kKeyMapRefused, kUnpluggedBeforeKeyMap };

struct DeleteCase {
    const char* name;
    ProductKind kind;
    int macros;  // S and D play the first two
    DeleteFault fault;
};

std::ostream& operator<<(std::ostream& out, const DeleteCase& c) { return out << c.name; }

class MacroDeleteWrite : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<DeleteCase> {
protected:
    using Events = std::vector<std::array<std::uint8_t, 4>>;
    // What the device does on a key: its function and, for a macro, the
    // events of the table's macro that the function names (the number is
    // the device's own).
    struct Plays {
        KeyFunction function;
        Events events;
        bool operator==(const Plays&) const = default;
        friend void PrintTo(const Plays& plays, std::ostream* out) {
            *out << int(plays.function.code) << ' ' << int(plays.function.param1) << ' ' << int(plays.function.param2)
                 << ", " << plays.events.size() << " events";
            for (const auto& event : plays.events)
                for (std::uint8_t byte : event) *out << ' ' << int(byte);
        }
    };

    // `count` macros, each with a step of its own, so that the device's
    // table tells them apart.
    void MakeMacros(int count) {
        const std::function<void(CMainWnd&)> steps[] = {[](CMainWnd& w) { w.InsertLeftDownAction(); },
                                                        [](CMainWnd& w) { w.InsertRightDownAction(); },
                                                        [](CMainWnd& w) { w.InsertMiddleDownAction(); }};
        ASSERT_LE(size_t(count), std::size(steps));
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        ASSERT_NE(macros, nullptr);
        wnd_->SelectFunctionTab(kMacrosTab);
        for (int n = 0; n < count; ++n) {
            wnd_->OnAddMacro();
            SelectMacro(n);
            steps[n](*wnd_);
            wnd_->SaveMacro();
        }
        ASSERT_EQ(page_->GetMacroNames().size(), size_t(count));
        wnd_->SelectFunctionTab(kKeysTab);
    }
    void SelectMacro(int n) {
        CMacroControlUI* macros = wnd_->MacroPageOf(page_);
        static_cast<CListUI*>(macros->FindSubControl(L"macro_name_list"))->SelectItem(n);
        wnd_->OnMacroSelected();
        ASSERT_EQ(macros->GetSelectedMacroIndex(), n);
    }
    // On the Keys tab `key` is given macro `macro`, played once (applied).
    void PlayMacro(int key, int macro) {
        wnd_->OnDeviceKeyClick(key);
        ASSERT_EQ(page_->GetSelectedKey(), key);
        ChooseCategory(kCategoryMacro);
        keys_->SelectMacroItem(macro);
        wnd_->ApplyKeyAssignment();
        const KeyFunction chosen = KeyList()[size_t(key)].current.function;
        ASSERT_TRUE(IsMacroFunction(chosen.code) && chosen.param1 == macro) << key;
    }

    Plays DevicePlays(int key) {
        // The key's place in the device's key map: where the key map of the
        // shipped list has its default.
        const auto at = std::find(shippedMap_.begin(), shippedMap_.end(), KeyList()[size_t(key)].defaults.function);
        EXPECT_NE(at, shippedMap_.end()) << key;
        if (at == shippedMap_.end()) return {};
        auto lock = device_->Lock();
        Plays plays{tavrik::devsim::ViewKeyMap(device_->Memory())[size_t(at - shippedMap_.begin())], {}};
        if (IsMacroFunction(plays.function.code)) {
            const auto table = tavrik::devsim::ViewMacros(device_->Memory());
            if (table && plays.function.param1 < table->macros.size())
                plays.events = table->macros[plays.function.param1];
            plays.function.param1 = 0;
        }
        return plays;
    }

    // The page, the profile file and the device agree: S at its default, D
    // on M1, now macro 0, and nothing left to save.
    void ExpectAgreement(const std::vector<KeyListEntry>& shipped, const Plays& m1) {
        const auto [s, d] = EditedKeys();
        const std::vector<KeyListEntry> keys = KeyList();
        EXPECT_EQ(keys, page_->KeyEdits()->Saved());
        EXPECT_EQ(keys[size_t(s)], shipped[size_t(s)]);
        EXPECT_TRUE(IsMacroFunction(keys[size_t(d)].current.function.code));
        EXPECT_EQ(keys[size_t(d)].current.function.param1, 0);
        for (int key : {s, d}) {
            const Json::Value saved = SavedKey(ProfileFile(), key);
            EXPECT_EQ(saved["Assignment"].asUInt(), PackKeyFunction(keys[size_t(key)].current.function)) << key;
        }
        EXPECT_EQ(DevicePlays(s), (Plays{shipped[size_t(s)].defaults.function, {}}));
        EXPECT_EQ(DevicePlays(d), m1);
        EXPECT_FALSE(AnyButton());
        EXPECT_TRUE(wnd_->IsDeviceUiEnabled());
    }
};

TEST_P(MacroDeleteWrite, DevicePageAndFileAgreeOnceTheDeviceAnswers) {
    const DeleteCase& c = GetParam();
    Start(c.kind);
    if (HasFatalFailure()) return;
    const auto [s, d] = EditedKeys();
    const std::vector<KeyListEntry> shipped = KeyList();
    MakeMacros(c.macros);
    if (HasFatalFailure()) return;
    PlayMacro(s, 0);
    PlayMacro(d, 1);
    if (HasFatalFailure()) return;
    wnd_->SaveKeyAssignments();
    ASSERT_FALSE(AnyButton());
    const Plays m0 = DevicePlays(s), m1 = DevicePlays(d);
    ASSERT_FALSE(m0.events.empty());
    ASSERT_FALSE(m1.events.empty());
    ASSERT_NE(m0, m1);

    if (c.fault == DeleteFault::kKeyMapRefused) {
        device_->SetCommandHook([](Emulator&, const std::uint8_t* request, std::uint8_t* reply) {
            if (request[3] != CMD_WRITE_KEYMAP) return false;
            reply[7] = 0xFF;
            return true;
        });
    } else if (c.fault == DeleteFault::kUnpluggedBeforeKeyMap) {
        // The macro table's write reads the device's information first, and
        // so does the key map's: the second read finds the device gone.
        device_->Inject(tavrik::devsim::Fault{tavrik::devsim::FaultKind::Unplug, 1, CMD_READ_INFO, 1});
    }
    wnd_->SelectFunctionTab(kMacrosTab);
    SelectMacro(0);
    if (HasFatalFailure()) return;
    wnd_->asked.clear();
    wnd_->OnDeleteMacro();
    wnd_->SelectFunctionTab(kKeysTab);

    if (c.fault == DeleteFault::kNone) {
        EXPECT_EQ(wnd_->asked, (std::vector<std::wstring>{L"message_text_4", L"message_text_2"}));
        ExpectAgreement(shipped, m1);
        return;
    }
    // The table without M0 reached the device, its key map did not: the
    // device still plays a macro on S.
    EXPECT_NE(DevicePlays(s), (Plays{shipped[size_t(s)].defaults.function, {}}));
    EXPECT_EQ(wnd_->asked, (std::vector<std::wstring>{L"message_text_4", L"message_text_2", L"message_text_7"}));
    EXPECT_EQ(KeyList()[size_t(s)], shipped[size_t(s)]);
    EXPECT_TRUE(SavedAsDefault(s));
    for (const wchar_t* button : {L"key_butt_keysave", L"key_butt_keycancel", L"key_butt_prosave"})
        EXPECT_TRUE(Enabled(button)) << win::ToUtf8(button);
    EXPECT_FALSE(wnd_->IsDeviceUiEnabled());

    wnd_->asked.clear();
    if (c.fault == DeleteFault::kKeyMapRefused) {
        device_->SetCommandHook(nullptr);
        wnd_->SaveKeyAssignments();
    } else {
        UnplugAndPlugAgain();
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(wnd_->asked.empty());
    ExpectAgreement(shipped, m1);
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardAndMouse, MacroDeleteWrite,
    ::testing::Values(DeleteCase{"keyboard_no_fault", ProductKind::KeyboardCable, 2, DeleteFault::kNone},
                      DeleteCase{"keyboard_first_of_three", ProductKind::KeyboardCable, 3, DeleteFault::kNone},
                      DeleteCase{"keyboard_key_map_refused", ProductKind::KeyboardCable, 3,
                                 DeleteFault::kKeyMapRefused},
                      DeleteCase{"keyboard_unplugged_before_the_key_map", ProductKind::KeyboardCable, 3,
                                 DeleteFault::kUnpluggedBeforeKeyMap},
                      DeleteCase{"mouse_no_fault", ProductKind::MouseCable, 2, DeleteFault::kNone},
                      DeleteCase{"mouse_first_of_three", ProductKind::MouseCable, 3, DeleteFault::kNone},
                      DeleteCase{"mouse_key_map_refused", ProductKind::MouseCable, 3, DeleteFault::kKeyMapRefused},
                      DeleteCase{"mouse_unplugged_before_the_key_map", ProductKind::MouseCable, 3,
                                 DeleteFault::kUnpluggedBeforeKeyMap}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return info.param.name; });

}  // namespace
