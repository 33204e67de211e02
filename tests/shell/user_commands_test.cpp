// What the user asks of a keyboard or mouse (by cable and through its
// receiver) runs beside the window: the click returns while the device has
// not answered, the page shows the choice at once and the busy cursor until
// the device took it, further clicks are taken in order, none lost and none
// twice, and a device that stops answering ends the command at its first
// unanswered transaction, with nothing said.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "link/device_packet.h"
#include "pages/light_control_ui.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/mouse_model.h"

namespace keyeditortest {
namespace {

using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

struct CommandCase {
    const char* name;
    ProductKind kind;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const CommandCase kCases[] = {
    {"KeyboardCable", ProductKind::KeyboardCable},
    {"KeyboardReceiver", ProductKind::KeyboardReceiver},
    {"MouseCable", ProductKind::MouseCable},
    {"MouseReceiver", ProductKind::MouseReceiver},
};

class UserCommandsOnThePage : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<CommandCase> {
protected:
    void SetUp() override {
        KeyEditorAcrossProfiles::SetUp();
        PlugAndOpen(GetParam().kind);
        if (HasFatalFailure()) return;
        entry_ = DeviceEntry();
        ASSERT_NE(entry_, nullptr);
        ASSERT_NE(page_->GetLightControl(), nullptr);
        wnd_->asked.clear();
    }

    // Waits the device's late replies stay well inside of.
    void LongWaits() {
        ProtocolTimeouts slow;
        slow.wiredRead = slow.receiverRead = uint32_t(tavrik::test::WaitBoundMs(10000));
        SetTimeouts(slow);
    }
    // The user moves the brightness slider to `level`.
    void ClickBrightness(int level) {
        page_->GetLightControl()->SetBrightness(level);
        wnd_->OnBrightnessChanged();
    }
    int DeviceBrightness() {
        auto lock = device_->Lock();
        if (page_->GetDeviceType() == CCorvaneUSBDevice::kTypeKeyboard)
            return tavrik::devsim::ViewBlock(device_->Memory(), 0).brightness();
        return tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).brightness;
    }
    size_t Requests(uint8_t command) { return device_->Requests(command).size(); }
    bool Finish() { return mainwndtest::FinishOwnWork(entry_, 10000); }

    CDeviceOptionUI* entry_ = nullptr;
};

TEST_P(UserCommandsOnThePage, ClicksReturnBeforeTheDeviceAnswersAndTheLastOneStays) {
    LongWaits();
    ASSERT_TRUE(Finish());
    // The first opening is answered late, the rest at once.
    Fault late;
    late.kind = FaultKind::Delay;
    late.count = 1;
    late.command = CMD_BEGIN;
    late.delayMs = uint32_t(tavrik::test::WaitBoundMs(1500));
    device_->Inject(late);
    const size_t begins = Requests(CMD_BEGIN);
    const size_t ends = Requests(CMD_END);
    const int levels[] = {1, 4, 2, 3};
    for (int level : levels) ClickBrightness(level);

    // Every click returned while the first one's opening waits for its reply.
    EXPECT_EQ(Requests(CMD_END), ends) << "a click waited for the device";
    EXPECT_TRUE(page_->UserCommandBusy());
    EXPECT_EQ(page_->GetCursor(), DuiLib::UICURSOR_APPSTARTING);
    // The page shows the last choice at once.
    EXPECT_EQ(page_->CurrentLightSetting().brightness, 3);
    EXPECT_EQ(page_->GetLightControl()->GetBrightness(), 3);

    ASSERT_TRUE(Finish());
    // One write per click, in their order: the device has the last.
    EXPECT_EQ(Requests(CMD_BEGIN) - begins, std::size(levels));
    EXPECT_EQ(Requests(CMD_END) - ends, std::size(levels));
    EXPECT_EQ(DeviceBrightness(), 3);
    EXPECT_FALSE(page_->UserCommandBusy());
    EXPECT_EQ(page_->GetCursor(), 0);
    EXPECT_TRUE(wnd_->asked.empty());
}

TEST_P(UserCommandsOnThePage, ACommandToASilentDeviceEndsAtItsFirstUnansweredTransaction) {
    ProtocolTimeouts quick;
    quick.wiredRead = quick.receiverRead = 300;
    SetTimeouts(quick);
    const int before = DeviceBrightness();
    const int chosen = before == 4 ? 2 : 4;
    Fault silent;
    silent.kind = FaultKind::NoReply;
    silent.count = 1000000;
    silent.command = CMD_BEGIN;
    device_->Inject(silent);
    const size_t begins = Requests(CMD_BEGIN);
    const size_t ends = Requests(CMD_END);
    const size_t writes = Requests(CMD_WRITE_PARAMS);
    ClickBrightness(chosen);
    ASSERT_TRUE(Finish());
    // The opening went out once, unanswered: nothing followed it.
    EXPECT_EQ(Requests(CMD_BEGIN) - begins, 1u);
    EXPECT_EQ(Requests(CMD_WRITE_PARAMS), writes);
    EXPECT_EQ(Requests(CMD_END), ends);
    EXPECT_EQ(DeviceBrightness(), before);
    // The page and the profile keep the choice, as after any failed write,
    // and nothing is said.
    EXPECT_EQ(page_->CurrentLightSetting().brightness, chosen);
    EXPECT_EQ(page_->GetCursor(), 0);
    EXPECT_TRUE(wnd_->asked.empty());

    // Answering again, the device takes the next click.
    device_->ClearFaults();
    ClickBrightness(before);
    ASSERT_TRUE(Finish());
    EXPECT_EQ(DeviceBrightness(), before);
    EXPECT_EQ(Requests(CMD_END) - ends, 1u);
}

// Save to device on a late device: while its write runs, the profile row
// (whose switch would change what the write ends in) and the save buttons
// are held, but the page's function tabs take clicks.
TEST_P(UserCommandsOnThePage, AKeySaveHoldsTheProfileRowAndLeavesTheTabsFree) {
    LongWaits();
    ASSERT_TRUE(Finish());
    page_->SelectFunctionTab(kKeysTab);
    const int key = EditedKeys().first;
    ASSERT_GE(key, 0);
    Pick(key, L"C");
    if (HasFatalFailure()) return;
    Fault late;
    late.kind = FaultKind::Delay;
    late.count = 1;
    late.command = CMD_BEGIN;
    late.delayMs = uint32_t(tavrik::test::WaitBoundMs(1500));
    device_->Inject(late);
    wnd_->SaveKeyAssignments();
    ASSERT_TRUE(page_->UserCommandBusy());
    EXPECT_FALSE(Enabled(L"device_profile_combo"));
    EXPECT_FALSE(Enabled(L"device_add_btn"));
    EXPECT_FALSE(Enabled(L"key_butt_prosave"));
    for (const wchar_t* tab : {L"deng_Op_tab", L"key_Op_tab", L"system_Op_tab"}) EXPECT_TRUE(Enabled(tab)) << tab;

    ASSERT_TRUE(Finish());
    EXPECT_TRUE(Enabled(L"device_profile_combo"));
    EXPECT_TRUE(Enabled(L"device_add_btn"));
}

INSTANTIATE_TEST_SUITE_P(Devices, UserCommandsOnThePage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

}  // namespace
}  // namespace keyeditortest
