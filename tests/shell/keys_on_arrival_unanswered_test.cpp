// A keyboard or a mouse that is there but does not answer the key map its
// arrival writes, with the waits the devices are built for (two reads of 5 s):
// the window goes on answering while the write waits, nothing is said, the
// mark stays, and the device is not written again at its arrivals until it
// answered a command since; then it is given its keys whole. And a refusal
// said at one start of the program is not said again at the next.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "link/device_packet.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/shell/refused_keys_fixture.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace keyeditortest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

struct Arrival {
    const char* name;
    ProductKind kind;
};

std::ostream& operator<<(std::ostream& out, const Arrival& a) { return out << a.name; }

class KeysOnArrivalUnanswered : public RefusedKeys, public ::testing::WithParamInterface<Arrival> {
protected:
    bool OnReceiver() { return device_->Product().receiver; }

    // The device arrives again (a plug and connect, or a return into the
    // receiver's reach) and the window is handed back as the arrival's write
    // starts.
    void StartArrival() {
        if (OnReceiver()) {
            OutOfReach();
            if (HasFatalFailure()) return;
            StartBackInReach();
            return;
        }
        PullOut();
        if (HasFatalFailure()) return;
        PlugBackIn();
        if (HasFatalFailure()) return;
        StartConnect();
    }
    void Arrive() {
        if (OnReceiver()) {
            OutOfReachAndBack();
            return;
        }
        UnplugAndPlugAgain();
    }
    size_t KeyWritesSent() {
        return device_->Requests(CMD_WRITE_KEYMAP).size() + device_->Requests(CMD_WRITE_MACROS).size();
    }
};

TEST_P(KeysOnArrivalUnanswered, TheWindowAnswersWhileTheDeviceDoesNot) {
    // The folder gave keys, and the device lacks M0's delete.
    const Expected expected = DeleteRefused(GetParam().kind);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    // No write runs: the page's channel takes the waits the devices are built for.
    page_->CommandChannel().m_timeouts = ProtocolTimeouts{};
    device_->Inject(Fault{FaultKind::NoReply, 1, CMD_WRITE_KEYMAP});
    device_->ClearRecord();

    StartArrival();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(tavrik::test::WaitUntil([this] { return !device_->Requests(CMD_WRITE_KEYMAP).empty(); },
                                        std::chrono::seconds(5)))
        << "the arrival wrote no key map";
    // The user clicks the Macros tab while the key map waits for its answer.
    wnd_->SelectFunctionTab(kMacrosTab);
    mainwndtest::Pump();
    EXPECT_EQ(page_->GetFunctionTab(), kMacrosTab);
    const std::vector<tavrik::devsim::RecordEntry> sent = device_->Record();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().Command(), CMD_WRITE_KEYMAP) << "the write went on before the window was free";
    EXPECT_TRUE(page_->ArrivalKeyWriteRunning());
    wnd_->SelectFunctionTab(kKeysTab);

    // Both reads of the key map time out: nothing is said, the mark stays
    // and the keys stay pending.
    FinishArrivalWrite(60000);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_TRUE(fs::exists(MarkFile()));
    EXPECT_TRUE(Enabled(L"key_butt_prosave"));

    page_->CommandChannel().m_timeouts = tavrik::test::FastTimeouts();
    if (OnReceiver()) {
        // Back into reach without a word from the device since: no write.
        device_->ClearRecord();
        OutOfReachAndBack();
        if (HasFatalFailure()) return;
        EXPECT_EQ(KeyWritesSent(), 0u);
        EXPECT_TRUE(fs::exists(MarkFile()));
        // The device answers the keep-alive.
        CDeviceOptionUI* entry = DeviceEntry();
        ASSERT_NE(entry, nullptr);
        entry->DeviceTimerProc(TIMER_OPTION_KEEPALIVE);
        wnd_->GetPaintManager()->KillTimer(entry);
    }
    // A cable's connect reads the device before it writes.
    Arrive();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeysOnArrivalUnanswered,
                         ::testing::Values(Arrival{"keyboard", ProductKind::KeyboardCable},
                                           Arrival{"keyboard_receiver", ProductKind::KeyboardReceiver},
                                           Arrival{"mouse", ProductKind::MouseCable},
                                           Arrival{"mouse_receiver", ProductKind::MouseReceiver}),
                         [](const ::testing::TestParamInfo<Arrival>& info) { return info.param.name; });

class KeysOnArrivalAcrossStarts : public RefusedKeys, public ::testing::WithParamInterface<KindPair> {};

// A device that refuses its keys at every connect is told of once, also
// through a start of the program on the same folder; once it takes a write
// whole, its next refusal is said again.
TEST_P(KeysOnArrivalAcrossStarts, ARefusalSaidAtOneStartIsNotSaidAtTheNext) {
    const Expected expected = DeleteRefused(GetParam().cable);
    if (HasFatalFailure()) return;
    wnd_->asked.clear();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{RefusedOnArrival()});

    CloseWindow();
    device_->ClearRecord();
    OpenProgram();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(device_->Requests(CMD_WRITE_KEYMAP).empty()) << "the connect after the start wrote no keys";
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_TRUE(fs::exists(MarkFile()));

    device_->SetCommandHook(nullptr);
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
    RefuseKeyMaps();
    UnplugAndPlugAgain();
    if (HasFatalFailure()) return;
    EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{RefusedOnArrival()});
}

INSTANTIATE_TEST_SUITE_P(KeyboardAndMouse, KeysOnArrivalAcrossStarts, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindPair>& info) { return info.param.name; });

}  // namespace
