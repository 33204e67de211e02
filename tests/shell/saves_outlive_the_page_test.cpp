// What the user saved outlives the window: a command that writes keys ends
// on the page's worker, and its result waits for the window to apply it.
// The window closed in between (quitting, an unplug, a switch of the page)
// loses nothing: the profile file holds what the user saved from the click
// on, and the mark beside it ends as the device took the keys, so that the
// next start neither loses the edit nor writes older keys over the device.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/base/key_list_entry.h"
#include "tests/shell/device_cases.h"
#include "tests/shell/refused_keys_fixture.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/emulator.h"

namespace {

using namespace keyeditortest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

enum class Command { kKeySave, kMacroDelete, kSwitch, kReset, kDefaults };

struct CommandCase {
    const char* name;
    Command command;
};

const CommandCase kCommands[] = {
    {"KeySave", Command::kKeySave}, {"MacroDelete", Command::kMacroDelete}, {"Switch", Command::kSwitch},
    {"Reset", Command::kReset},     {"Defaults", Command::kDefaults},
};

struct Case {
    DeviceCase device;
    CommandCase command;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.device.name << "/" << c.command.name; }

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const DeviceCase& device : kDevices)
        for (const CommandCase& command : kCommands) cases.push_back({device, command});
    return cases;
}

class SavesOutliveThePage : public RefusedKeys {
protected:
    // The device's write of the command is over, its result not applied:
    // nothing here pumps the window's messages.
    void WaitForTheWrite() {
        ASSERT_TRUE(tavrik::test::WaitUntil([this] { return page_->DeviceQueueIdle(); },
                                            std::chrono::milliseconds(DeviceBoundMs())))
            << "the command's write never ended";
        ASSERT_TRUE(page_->DeviceQueueBusy()) << "the result was applied: the window was not closed before it";
    }
    // The key S as the profile file at `file` holds it.
    uint32_t FileKey(const fs::path& file, int key) { return SavedKey(file, key)["Assignment"].asUInt(); }
};

class WriteEndedBeforeTheClose : public SavesOutliveThePage, public ::testing::WithParamInterface<Case> {};

// The write ended, the window closed before its result was applied: the
// file holds what the user saved and the mark is gone, as after the write.
TEST_P(WriteEndedBeforeTheClose, LeavesTheFileAndTheMarkAsTheWriteDid) {
    const Case& c = GetParam();
    StartWithMacros(c.device.kind);
    if (HasFatalFailure()) return;
    const int s = EditedKeys().first;
    std::optional<KeyFunction> savedS;  // what the file is to hold of S
    wnd_->asked.clear();
    switch (c.command.command) {
        case Command::kKeySave:
            Pick(s, L"C");
            if (HasFatalFailure()) return;
            savedS = KeyList()[size_t(s)].current.function;
            wnd_->SaveKeyAssignments();
            break;
        case Command::kMacroDelete:
            wnd_->SelectFunctionTab(kMacrosTab);
            SelectMacro(0);
            wnd_->OnDeleteMacro();
            savedS = sDefault_;
            break;
        case Command::kSwitch:
            static_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo"))->SelectItem1(1, false, false);
            wnd_->ApplySelectedProfile();
            break;
        case Command::kReset:
            wnd_->OnResetProfile();
            savedS = sDefault_;
            break;
        case Command::kDefaults:
            wnd_->ConfirmRestoreDefaults();
            break;
    }
    ASSERT_TRUE(fs::exists(MarkFile())) << "the command set no mark";
    WaitForTheWrite();
    if (HasFatalFailure()) return;
    const fs::path profile = ProfileFile();
    const fs::path mark = MarkFile();

    CloseWindow();

    EXPECT_FALSE(fs::exists(mark)) << "the device took the keys, yet the next start would write them again";
    if (savedS) {
        EXPECT_EQ(FileKey(profile, s), PackKeyFunction(*savedS)) << "the profile file lost the save";
    }
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, WriteEndedBeforeTheClose, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.device.name) + "_" + info.param.command.name;
                         });

class SilentDeviceAtTheClose : public SavesOutliveThePage, public ::testing::WithParamInterface<DeviceCase> {};

// The device never answered the save before the window closed: the file
// holds the saved keys and the mark stays, so that the device takes them at
// its next connect.
TEST_P(SilentDeviceAtTheClose, KeepsTheSavedKeysWithTheMark) {
    StartWithMacros(GetParam().kind);
    if (HasFatalFailure()) return;
    const int s = EditedKeys().first;
    Pick(s, L"C");
    if (HasFatalFailure()) return;
    const KeyFunction picked = KeyList()[size_t(s)].current.function;
    Fault silent;
    silent.kind = FaultKind::NoReply;
    silent.count = 1000;
    device_->Inject(silent);
    wnd_->SaveKeyAssignments();
    const fs::path profile = ProfileFile();
    const fs::path mark = MarkFile();

    CloseWindow();

    EXPECT_EQ(FileKey(profile, s), PackKeyFunction(picked)) << "the profile file lost the save";
    EXPECT_TRUE(fs::exists(mark)) << "the device lacks the saved keys, and nothing says so";
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, SilentDeviceAtTheClose, ::testing::ValuesIn(kDevices),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

}  // namespace
