// What the entry's timers ask of a keyboard or mouse (by cable and through
// its receiver) runs beside the window: a device that leaves the status read
// or the connect's first read unanswered holds the channel only, never the
// window. The timer's callback returns as the request reaches the device, a
// command the user gives meanwhile takes the channel and is answered, and
// nothing is said: the power tile keeps the figure it showed, the connect
// goes on as it does after a read that failed. The status poll, once
// started, runs on the page's worker by itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "link/device_packet.h"
#include "shell/controls/mp_device_power_ui.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/support/wait_bound.h"

namespace keyeditortest {
namespace {

using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

enum class Silence { kOnce, kForGood };

struct OwnWorkCase {
    const char* name;
    ProductKind kind;
    Silence silence;
};

void PrintTo(const OwnWorkCase& c, std::ostream* out) { *out << c.name; }

const OwnWorkCase kCases[] = {
    {"KeyboardCableOnce", ProductKind::KeyboardCable, Silence::kOnce},
    {"KeyboardReceiverForGood", ProductKind::KeyboardReceiver, Silence::kForGood},
    {"MouseCableForGood", ProductKind::MouseCable, Silence::kForGood},
    {"MouseReceiverOnce", ProductKind::MouseReceiver, Silence::kOnce},
};

class OwnWorkOnThePage : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<OwnWorkCase> {
protected:
    void SetUp() override {
        KeyEditorAcrossProfiles::SetUp();
        PlugAndOpen(GetParam().kind);
        if (HasFatalFailure()) return;
        entry_ = DeviceEntry();
        ASSERT_NE(entry_, nullptr);
        ASSERT_NE(page_->GetPowerPanel(), nullptr);
        // Waits the test cannot sit out: the window is to be free long
        // before them.
        ProtocolTimeouts slow;
        slow.wiredRead = slow.receiverRead = uint32_t(tavrik::test::WaitBoundMs(10000));
        SetTimeouts(slow);
        // The worker's own polls come only when a test asks for them.
        page_->SetStatusPollMs(uint32_t(tavrik::test::WaitBoundMs(600000)));
        wnd_->asked.clear();
    }

    void SetBattery(uint8_t level) {
        auto lock = device_->Lock();
        device_->Memory().status[0] = level;
    }
    std::wstring Tile() {
        CControlUI* value = page_->GetPowerPanel()->FindSubControl(L"device_power_value");
        return value != nullptr ? value->GetText().str() : L"";
    }
    void Silent(uint8_t command) {
        Fault fault;
        fault.kind = FaultKind::NoReply;
        fault.count = GetParam().silence == Silence::kOnce ? 1 : 1000000;
        fault.command = command;
        device_->Inject(fault);
    }
    // The request has reached the device, and its transaction still waits
    // for the reply after the timer's callback returned.
    void ExpectWaitingBesideTheWindow(uint8_t command, size_t before) {
        // The receiver's link check comes first: its result posts the read.
        const auto requested = [&] {
            entry_->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
            return device_->Requests(command).size() > before;
        };
        ASSERT_TRUE(tavrik::test::WaitUntil(requested, std::chrono::milliseconds(5000), std::chrono::milliseconds(1)))
            << "the request never reached the device";
        EXPECT_TRUE(page_->CommandChannel().IsBusy()) << "the timer returned only after the device's silence";
        EXPECT_TRUE(page_->DeviceQueueBusy());
        // What else would use the channel looks again later.
        const size_t begins = device_->Requests(CMD_BEGIN).size();
        entry_->DeviceTimerProc(TIMER_OPTION_KEEPALIVE);
        EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), CDeviceOptionUI::kAfterArrivalWriteMs);
        EXPECT_EQ(device_->Requests(CMD_BEGIN).size(), begins);
    }
    // A click's command meanwhile: the lighting block written behind the
    // silent read, which gives it the channel, and answered.
    void UserWritesTheBlock() {
        const size_t writes = device_->Requests(CMD_WRITE_PARAMS).size();
        int written = -7;
        page_->WriteCurrentProfileBlock([&written](int result) { written = result; });
        ASSERT_TRUE(tavrik::test::WaitUntil(
            [&] {
                entry_->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
                return written != -7;
            },
            std::chrono::milliseconds(5000), std::chrono::milliseconds(1)));
        EXPECT_EQ(written, PROTOCOL_OK);
        EXPECT_GT(device_->Requests(CMD_WRITE_PARAMS).size(), writes);
    }

    CDeviceOptionUI* entry_ = nullptr;
};

TEST_P(OwnWorkOnThePage, AStatusReadLeftUnansweredHoldsNothingAndTheTileKeepsItsFigure) {
    SetBattery(80);
    entry_->DeviceTimerProc(TIMER_OPTION_STATUS);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    ASSERT_EQ(Tile(), L"80%");

    SetBattery(40);
    Silent(CMD_READ_STATUS);
    const size_t polls = device_->Requests(CMD_READ_STATUS).size();
    entry_->DeviceTimerProc(TIMER_OPTION_STATUS);
    // The page's worker polls on by itself, not the window's timer.
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_STATUS), 0u);
    EXPECT_TRUE(page_->StatusPollRepeats());
    ExpectWaitingBesideTheWindow(CMD_READ_STATUS, polls);
    UserWritesTheBlock();
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    EXPECT_EQ(Tile(), L"80%");

    // The next poll: read once the device answers again.
    const size_t reads = device_->Requests(CMD_READ_STATUS).size();
    entry_->DeviceTimerProc(TIMER_OPTION_STATUS);
    if (GetParam().silence == Silence::kOnce) {
        ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
        EXPECT_EQ(Tile(), L"40%");
    } else {
        ExpectWaitingBesideTheWindow(CMD_READ_STATUS, reads);
        page_->StopDeviceQueue();
        EXPECT_FALSE(page_->DeviceQueueBusy());
        EXPECT_EQ(Tile(), L"80%");
    }
    EXPECT_TRUE(wnd_->asked.empty());
}

// Once started, the status poll is the worker's own: its reads reach the
// device with no callback of the window's, a figure shown already leaves the
// window asleep and a new one is handed to it; the poll rests while the
// window is hidden, reads at once as it shows again, and ends as the device
// goes.
TEST_P(OwnWorkOnThePage, TheWorkerPollsTheStatusByItselfAndWakesTheWindowOnlyForANewFigure) {
    ASSERT_NE(page_->GetShowPower(), 0);
    SetBattery(80);
    entry_->DeviceTimerProc(TIMER_OPTION_STATUS);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    ASSERT_EQ(Tile(), L"80%");

    // Started again with a period the test can wait for.
    page_->SetStatusPollMs(20);
    entry_->DeviceTimerProc(TIMER_OPTION_STATUS);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_STATUS), 0u);
    ASSERT_TRUE(page_->StatusPollRepeats());
    const auto readsPast = [&](size_t count) {
        return tavrik::test::WaitUntil([&] { return device_->Requests(CMD_READ_STATUS).size() >= count; },
                                       std::chrono::milliseconds(5000), std::chrono::milliseconds(1));
    };
    // Past the poll posted as it started (whose result, if any, is taken),
    // the worker's own reads: the figure they find is shown already.
    ASSERT_TRUE(readsPast(device_->Requests(CMD_READ_STATUS).size() + 1));
    entry_->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
    ASSERT_TRUE(readsPast(device_->Requests(CMD_READ_STATUS).size() + 2)) << "the worker did not poll by itself";
    EXPECT_FALSE(entry_->TimerArmed(TIMER_OPTION_DEVICE_RESULTS)) << "an unchanged figure woke the window";

    SetBattery(40);
    ASSERT_TRUE(tavrik::test::WaitUntil([&] { return entry_->TimerArmed(TIMER_OPTION_DEVICE_RESULTS); },
                                        std::chrono::milliseconds(5000), std::chrono::milliseconds(1)))
        << "a new figure was not handed to the window";
    EXPECT_EQ(Tile(), L"80%");
    entry_->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
    EXPECT_EQ(Tile(), L"40%");

    // Hidden, the keyboard's and the mouse's poll rests; shown, it reads at once.
    page_->SetWindowHidden(1);
    EXPECT_FALSE(page_->StatusPollRepeats());
    SetBattery(60);
    page_->SetWindowHidden(0);
    EXPECT_TRUE(page_->StatusPollRepeats());
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    EXPECT_EQ(Tile(), L"60%");

    PullOut();
    EXPECT_TRUE(tavrik::test::WaitUntil([&] { return !page_->StatusPollRepeats(); }, std::chrono::milliseconds(5000),
                                        std::chrono::milliseconds(1)))
        << "the poll went on without its device";
    EXPECT_EQ(Tile(), L"60%");
    EXPECT_TRUE(wnd_->asked.empty());
}

TEST_P(OwnWorkOnThePage, AConnectWhoseFirstReadIsUnansweredHoldsNothingAndGoesOn) {
    PullOut();
    PlugBackIn();
    Silent(CMD_READ_INFO);
    const size_t blockReads = device_->Requests(CMD_READ_PARAMS).size();
    const size_t infoReads = device_->Requests(CMD_READ_INFO).size();
    entry_->DeviceTimerProc(TIMER_OPTION_CONNECT);
    ExpectWaitingBesideTheWindow(CMD_READ_INFO, infoReads);
    UserWritesTheBlock();
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    // Connected as after a failed read: the page's clock runs, and the
    // keyboard's block, read after the unanswered request, is the page's.
    EXPECT_NE(entry_->TimerPeriod(TIMER_OPTION_FRAME), 0u);
    EXPECT_NE(entry_->TimerPeriod(TIMER_OPTION_STATUS), 0u);
    if (auto* keyboard = dynamic_cast<CCorvaneKeyboardDevice*>(page_)) {
        EXPECT_GT(device_->Requests(CMD_READ_PARAMS).size(), blockReads);
        EXPECT_TRUE(keyboard->HasBlockCopy());
    }
    EXPECT_TRUE(entry_->IsShown());
    EXPECT_TRUE(wnd_->asked.empty());
    StopLights();
}

INSTANTIATE_TEST_SUITE_P(Devices, OwnWorkOnThePage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OwnWorkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace keyeditortest
