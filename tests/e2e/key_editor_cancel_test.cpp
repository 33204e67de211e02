// End to end: the real Tavrik against the emulated keyboard and mouse. A key
// of the Keys tab is given another function, which applies at once, and
// Cancel is clicked: the key page shows the key's assignment from before the
// pick again, the key holds it, and when another key's edit is then saved to
// the device, the key map the device receives (one write, in its record)
// carries none of the cancelled choice. And an edit is the page's until it
// is saved or cancelled: a macro recorded and saved meanwhile leaves it
// pending, Cancel taking it back, and a lighting change saving the profile
// meanwhile does not put it into the file, so the program started again
// shows the key as the device holds it. A macro deleted meanwhile takes the
// keys that play it on the device to their defaults at once, and leaves the
// edit pending; a device that refuses that write is said to, and takes the
// keys at its next connect, also when the program is started again first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include <X11/keysym.h>

#include "keyboard/key_position_table.h"
#include "tests/e2e/emulator_record.h"
#include "tests/e2e/tavrik_session.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// One device's walk: the key whose edit is cancelled and the choice made for
// it (a function and, for "Keyboard key", the picker's key), the key map's
// text of that choice ("peek NAME keymap": device key, then code and
// parameters in hex) and how often the shipped map has it, and the key whose
// edit is saved after, with how often the map has its E once it is saved.
struct CancelCase {
    const char* product;
    const char* page;
    const char* key;
    const char* function;
    const char* pickerKey;
    const char* cancelledInMap;
    size_t cancelledShipped;
    const char* savedKey;
    size_t savedEs;
};

std::ostream& operator<<(std::ostream& out, const CancelCase& c) { return out << c.product; }

// The keyboard: A becomes B (".. 00 05"); D becomes E after. The mouse: Back
// becomes the first combination, right Ctrl + O ("20 10 12"); Forward
// becomes E after.
const CancelCase kCases[] = {
    {"keyboard", "keyboard_device_page", nullptr, "Keyboard key", "B", ":200005", 1, nullptr, 2},
    {"mouse", "mouse_device_page", "key_4", "Combination key", nullptr, ":201012", 0, "key_3", 1},
};

// The keyboard picture's position of a plain key by its usage; -1 when none.
int KeyPosition(uint8_t usage) {
    const KeyFunction function{0x20, 0x00, usage};
    const auto at = std::find(KeyPositionTable.begin(), KeyPositionTable.end(), function);
    return at == KeyPositionTable.end() ? -1 : int(at - KeyPositionTable.begin());
}

class KeyEditorCancelTest : public TavrikSession, public ::testing::WithParamInterface<CancelCase> {
protected:
    // The emulator with the case's device and a Tavrik on its Keys tab; the
    // keys the case edits named: key_, whose edit is cancelled, and
    // savedKey_, whose edit is saved (the keyboard's are found by what they
    // do: A and D).
    void StartOnTheKeysTab() {
        const CancelCase& c = GetParam();
        key_ = c.key ? c.key : "key_" + std::to_string(KeyPosition(0x04));
        savedKey_ = c.savedKey ? c.savedKey : "key_" + std::to_string(KeyPosition(0x07));
        StartEmulator({c.product});
        if (HasFatalFailure()) return;
        StartTavrikOnTheKeysTab("tavrik.log");
    }
    bool FunctionShown(const std::string& text) {
        return WaitForControl("keyset_function_combo", [&](const ProbeControl& c) { return c.text == text; })
            .has_value();
    }
    // A Tavrik (its trace into `log`) on the device's Keys tab.
    void StartTavrikOnTheKeysTab(const std::string& log) {
        const CancelCase& c = GetParam();
        tavrik_ = StartTavrik(log);
        ASSERT_TRUE(tavrik_->Started());
        ASSERT_NE(WaitForShownWindow(), 0u) << Log(log);
        ASSERT_TRUE(WaitForDeviceRead(c.product)) << Log(log);
        ASSERT_TRUE(ShowDevicePage(c.page)) << Log(log);
        ASSERT_TRUE(Click("key_Op_tab"));
    }
    // The case's choice for the selected key, applied at once.
    bool Choose() {
        const CancelCase& c = GetParam();
        return c.pickerKey ? PickKeyboardKey(c.pickerKey) : ChooseFromList("keyset_function_combo", c.function);
    }
    // The key list's function text of the case's choice.
    std::string ChosenFunction() { return GetParam().pickerKey ? "Keyboard key" : GetParam().function; }
    // The visible control of that name.
    bool Shown(const std::string& name) {
        return WaitForControl(name, [](const ProbeControl& p) { return p.right > p.left; }).has_value();
    }
    // A new macro, played by the other key (savedKey_) and saved to the
    // device; `onMacro` is the key map the device then holds.
    void SaveTheOtherKeyOnANewMacro(std::string* onMacro) {
        ASSERT_TRUE(Click("macro_Op_tab"));
        ASSERT_TRUE(Click("macro_btn_name_add"));
        ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
        ASSERT_TRUE(WaitForControl("macro_name_list/0")) << Log("tavrik.log");
        ASSERT_TRUE(Click("key_Op_tab"));
        ASSERT_TRUE(Click(savedKey_));
        ASSERT_TRUE(ChooseFromList("keyset_function_combo", "Macro")) << Log("tavrik.log");
        // A key map is written in several reports: what the device holds is
        // read once a whole write has come.
        const size_t writesBefore = keyMap_.Writes();
        ASSERT_TRUE(Click("key_butt_prosave"));
        ASSERT_TRUE(keyMap_.WaitForWrites(writesBefore + 1)) << keyMap_.Last();
        *onMacro = keyMap_.Last();
    }
    // The first macro deleted, both questions confirmed (the second one,
    // asked because a key plays the macro, awaited).
    void DeleteTheMacro() {
        ASSERT_TRUE(Click("macro_Op_tab"));
        ASSERT_TRUE(Click("macro_name_list/0"));
        ASSERT_TRUE(Click("macro_btn_name_sub"));
        ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
        ASSERT_TRUE(WaitForControl("MessageText", [](const ProbeControl& p) {
            return p.text.find("plays this macro") != std::string::npos;
        })) << "the question for a key that plays the macro was not asked";
        ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
    }
    size_t MacroSteps() {
        size_t rows = 0;
        for (const ProbeControl& p : Probe()) rows += p.name == "macro_action" ? 1 : 0;
        return rows;
    }

    std::string key_;
    std::string savedKey_;
    EmulatedKeyMap keyMap_ = EmulatorKeyMap(GetParam().product);
};

TEST_P(KeyEditorCancelTest, CancelPutsTheKeyBackAndTheNextSaveWritesNoneOfTheChoice) {
    const CancelCase& c = GetParam();
    StartOnTheKeysTab();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Click(key_));
    ASSERT_TRUE(FunctionShown("Default")) << key_ << " does not show its default";

    // The choice applies at once.
    ASSERT_TRUE(Choose()) << Log("tavrik.log");
    driver_->MoveTo(1, 1);
    Screenshot(std::string("key_cancel_") + c.product + "_picked");

    ASSERT_TRUE(Click("key_butt_keycancel"));
    const bool restored = FunctionShown("Default");
    driver_->MoveTo(1, 1);
    Screenshot(std::string("key_cancel_") + c.product + "_after_cancel");
    EXPECT_TRUE(restored) << "the key page still shows the cancelled choice";
    EXPECT_TRUE(WaitForControl("keyset_default_page", [](const ProbeControl& p) { return p.right > p.left; }));
    // Held: the key shows its default once more when it is clicked again.
    ASSERT_TRUE(Click(savedKey_));
    ASSERT_TRUE(Click(key_));
    EXPECT_TRUE(FunctionShown("Default")) << "the key took the cancelled choice";

    // Another key's edit, saved: the one key-map write carries it, and not
    // the cancelled choice.
    EmulatorCommand(std::string("clear ") + c.product);
    ASSERT_TRUE(Click(savedKey_));
    ASSERT_TRUE(PickKeyboardKey("E")) << Log("tavrik.log");
    ASSERT_TRUE(Click("key_butt_prosave"));
    ASSERT_TRUE(keyMap_.WaitForWrites(1)) << keyMap_.Last();
    const std::string map = keyMap_.Last();
    EXPECT_EQ(keyMap_.Writes(), 1u);
    EXPECT_EQ(Occurrences(map, ":200008"), c.savedEs) << map;
    EXPECT_EQ(Occurrences(map, c.cancelledInMap), c.cancelledShipped) << map;
}

TEST_P(KeyEditorCancelTest, AnEditStaysThePagesOverAMacroRecordingAndALightingChange) {
    const CancelCase& c = GetParam();
    StartOnTheKeysTab();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Click(key_));
    ASSERT_TRUE(FunctionShown("Default")) << key_ << " does not show its default";
    ASSERT_TRUE(Choose()) << Log("tavrik.log");

    // A macro recorded (one key typed on the desktop) and saved.
    ASSERT_TRUE(Click("macro_Op_tab"));
    ASSERT_TRUE(Click("macro_btn_name_add"));
    ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("macro_name_list/0")) << Log("tavrik.log");
    ASSERT_TRUE(Click("macro_btn_starredio"));
    ASSERT_TRUE(Shown("macro_btn_stopredio")) << Log("tavrik.log");
    driver_->Key(XK_a);
    ASSERT_TRUE(Poll([&] { return MacroSteps() >= 2; }, 30s)) << Log("tavrik.log");
    ASSERT_TRUE(Click("macro_btn_stopredio"));
    ASSERT_TRUE(Shown("macro_btn_starredio")) << Log("tavrik.log");
    ASSERT_TRUE(Click("macro_btn_save"));

    // The key still shows the edit, also picked again, and Cancel takes it
    // back.
    ASSERT_TRUE(Click("key_Op_tab"));
    ASSERT_TRUE(Click(savedKey_));
    ASSERT_TRUE(Click(key_));
    const bool pending = FunctionShown(ChosenFunction());
    driver_->MoveTo(1, 1);
    Screenshot(std::string("key_pending_") + c.product + "_after_macro");
    EXPECT_TRUE(pending) << "the edit was lost with the macro's save";
    ASSERT_TRUE(Click("key_butt_keycancel"));
    EXPECT_TRUE(FunctionShown("Default")) << "Cancel did not take the edit back";

    // Edited again; a lighting change saves the profile meanwhile.
    ASSERT_TRUE(Click(savedKey_));
    ASSERT_TRUE(Click(key_));
    ASSERT_TRUE(FunctionShown("Default"));
    ASSERT_TRUE(Choose()) << Log("tavrik.log");
    ASSERT_TRUE(Click("deng_Op_tab"));
    const auto mode = WaitForControl("light_combo_modeSelect", [](const ProbeControl& p) { return !p.text.empty(); });
    ASSERT_TRUE(mode.has_value()) << Log("tavrik.log");
    ASSERT_TRUE(ChooseFromList("light_combo_modeSelect", mode->text == "Static" ? "Breathing" : "Static"))
        << Log("tavrik.log");

    // Started again, the program shows the key as the device holds it.
    tavrik_->Stop();
    StartTavrikOnTheKeysTab("tavrik-again.log");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Click(key_));
    EXPECT_TRUE(FunctionShown("Default")) << "the unsaved edit came back from the profile file";
    // Nor did the device get it (a key map never written holds no keys).
    const std::string map = keyMap_.Read();
    EXPECT_LE(Occurrences(map, c.cancelledInMap), c.cancelledShipped) << map;
}

// The macro another key plays on the device is deleted while this key's edit
// is pending: the user is asked (a key plays it), the device's other key
// goes to its default at once, and the edit stays the page's, kept off the
// device, until Cancel takes it back.
TEST_P(KeyEditorCancelTest, AMacroDeleteLeavesAnotherKeysEditPendingAndOffTheDevice) {
    const CancelCase& c = GetParam();
    StartOnTheKeysTab();
    if (HasFatalFailure()) return;

    std::string onMacro;
    ASSERT_NO_FATAL_FAILURE(SaveTheOtherKeyOnANewMacro(&onMacro));

    // This key's edit, pending.
    ASSERT_TRUE(Click(key_));
    ASSERT_TRUE(FunctionShown("Default")) << key_ << " does not show its default";
    ASSERT_TRUE(Choose()) << Log("tavrik.log");

    const size_t writesOnMacro = keyMap_.Writes();
    ASSERT_NO_FATAL_FAILURE(DeleteTheMacro());
    ASSERT_TRUE(keyMap_.WaitForWrites(writesOnMacro + 1)) << "the device kept the macro: " << keyMap_.Last();
    const std::string map = keyMap_.Last();
    EXPECT_NE(map, onMacro);
    EXPECT_EQ(Occurrences(map, ":70") + Occurrences(map, ":71"), 0u) << map;
    EXPECT_EQ(Occurrences(map, c.cancelledInMap), c.cancelledShipped) << "the pending edit reached the device: " << map;

    // Still pending on the Keys tab, the macro gone from its list.
    ASSERT_TRUE(Click("key_Op_tab"));
    ASSERT_TRUE(Click(savedKey_));
    EXPECT_TRUE(FunctionShown("Default")) << "the other key still names the deleted macro";
    ASSERT_TRUE(Click(key_));
    const bool pending = FunctionShown(ChosenFunction());
    driver_->MoveTo(1, 1);
    Screenshot(std::string("key_pending_") + c.product + "_after_macro_delete");
    EXPECT_TRUE(pending) << "the edit was lost with the macro's delete";
    ASSERT_TRUE(Click("key_butt_keycancel"));
    EXPECT_TRUE(FunctionShown("Default")) << "Cancel did not take the edit back";
    EXPECT_EQ(keyMap_.Read(), map);
}

// The macro a key plays is deleted while the device refuses the key map: the
// user is told the device could not be written, the page shows the key at its
// default, and the device is given the repaired key map at its next connect.
TEST_P(KeyEditorCancelTest, ARefusedMacroDeleteIsSaidAndWrittenOnConnect) {
    const CancelCase& c = GetParam();
    StartOnTheKeysTab();
    if (HasFatalFailure()) return;

    std::string onMacro;
    ASSERT_NO_FATAL_FAILURE(SaveTheOtherKeyOnANewMacro(&onMacro));
    ASSERT_NE(Occurrences(onMacro, ":70") + Occurrences(onMacro, ":71"), 0u) << onMacro;

    // The next key-map report is answered with a failure status (whatever of
    // it the emulator took: the program cannot know).
    ASSERT_EQ(EmulatorCommand(std::string("fault ") + c.product + " status 1 0x09 0xFF"),
              std::vector<std::string>{"ok"});
    ASSERT_NO_FATAL_FAILURE(DeleteTheMacro());
    const bool said = WaitForControl("MessageText", [](const ProbeControl& p) {
                          return p.text.find("could not be written") != std::string::npos;
                      }).has_value();
    Screenshot(std::string("macro_delete_refused_") + c.product);
    ASSERT_TRUE(said) << "the failed write was not said" << Log("tavrik.log");
    ASSERT_TRUE(Confirm()) << Log("tavrik.log");

    // The page shows the key at its default.
    ASSERT_TRUE(Click("key_Op_tab"));
    ASSERT_TRUE(Click(savedKey_));
    EXPECT_TRUE(FunctionShown("Default")) << "the key still names the deleted macro";

    // Plugged in again, the device is given the key map without the macro.
    const size_t writesRefused = keyMap_.Writes();
    ASSERT_EQ(EmulatorCommand(std::string("unplug ") + c.product), std::vector<std::string>{"ok"});
    ASSERT_EQ(EmulatorCommand(std::string("plug ") + c.product), std::vector<std::string>{"ok"});
    EXPECT_TRUE(keyMap_.WaitForWrites(
        writesRefused + 1,
        [](const std::string& map) { return Occurrences(map, ":70") + Occurrences(map, ":71") == 0; }))
        << "the device still plays the deleted macro: " << keyMap_.Last() << Log("tavrik.log");
}

// The same refused delete, and the program closed before the device is
// plugged in again: started again, the program gives the device the key map
// without the macro, and the page shows the key at its default.
TEST_P(KeyEditorCancelTest, ARefusedMacroDeleteIsWrittenWhenTheProgramStartsAgain) {
    StartOnTheKeysTab();
    if (HasFatalFailure()) return;

    std::string onMacro;
    ASSERT_NO_FATAL_FAILURE(SaveTheOtherKeyOnANewMacro(&onMacro));
    ASSERT_NE(Occurrences(onMacro, ":70") + Occurrences(onMacro, ":71"), 0u) << onMacro;
    ASSERT_EQ(EmulatorCommand(std::string("fault ") + GetParam().product + " status 1 0x09 0xFF"),
              std::vector<std::string>{"ok"});
    ASSERT_NO_FATAL_FAILURE(DeleteTheMacro());
    ASSERT_TRUE(WaitForControl(
        "MessageText", [](const ProbeControl& p) { return p.text.find("could not be written") != std::string::npos; }))
        << "the failed write was not said" << Log("tavrik.log");
    ASSERT_TRUE(Confirm()) << Log("tavrik.log");

    const size_t writesRefused = keyMap_.Writes();
    tavrik_->Stop();
    StartTavrikOnTheKeysTab("tavrik-again.log");
    if (HasFatalFailure()) return;
    EXPECT_TRUE(keyMap_.WaitForWrites(
        writesRefused + 1,
        [](const std::string& map) { return Occurrences(map, ":70") + Occurrences(map, ":71") == 0; }))
        << "the device was not given the keys it missed: " << keyMap_.Last() << Log("tavrik-again.log");
    ASSERT_TRUE(Click(savedKey_));
    EXPECT_TRUE(FunctionShown("Default")) << "the key still names the deleted macro";
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeyEditorCancelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.product; });

}  // namespace
}  // namespace tavrik::test
