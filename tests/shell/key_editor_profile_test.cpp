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
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <json/json.h>

#include "link/base/key_list_entry.h"
#include "link/base/key_tables.h"
#include "link/device/key_list_edit.h"
#include "link/device_packet.h"
#include "pages/device_hook.h"
#include "pages/macro_control_ui.h"
#include "platform/files/utf8.h"
#include "platform/hooks/injected_input_source.h"
#include "tests/shell/key_editor_fixture.h"

namespace {

using namespace keyeditortest;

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
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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

    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
    EXPECT_EQ(KeyMap(), shippedMap_);

    // A saves E; then both become C, and Cancel goes back to the save: A
    // shows E, B its default.
    Pick(a, L"E");
    if (HasFatalFailure()) return;
    wnd_->SaveKeyAssignments();
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
        // What the save writes to the device goes beside the window.
        FinishCommands();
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
        FinishCommands();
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
        ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
        FinishCommands();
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
        ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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

class MacroDeleteWrite : public MacroKeys, public ::testing::WithParamInterface<DeleteCase> {
protected:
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
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
    FinishCommands();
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
        ASSERT_TRUE(mainwndtest::FinishDeviceQueue(page_->GetDeviceOption()));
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
