// A keyboard or a mouse that is there but does not answer the key map its
// arrival writes, with the waits the devices are built for (two reads of 5 s):
// the window goes on answering while the write waits, nothing is said, the
// mark stays, and the device is not written again at its arrivals until it
// answered a command since; then it is given its keys whole. And a refusal
// said at one start of the program is not said again at the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    // starts, the end of which stays untaken until the test takes it.
    void StartArrival() {
        if (OnReceiver()) {
            OutOfReach();
            if (HasFatalFailure()) return;
            ReturnIntoReach();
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
    // The device's key map lost: every key holds a function no key has.
    void JunkKeyMap() {
        const auto lock = device_->Lock();
        std::fill_n(device_->Memory().keyMap.begin(), page_->CommandChannel().DataSize(), kJunk);
    }
    // Whether a key map was written whole over the junk.
    bool KeyMapWhole() {
        const size_t size = page_->CommandChannel().DataSize();
        const auto lock = device_->Lock();
        const std::vector<uint8_t>& map = device_->Memory().keyMap;
        for (size_t key = 0; key + 3 <= size; key += 3)
            if (map[key] == kJunk && map[key + 1] == kJunk && map[key + 2] == kJunk) {
                ADD_FAILURE() << "key " << key / 3 << " of " << size / 3 << " was not written";
                return false;
            }
        return true;
    }
    static constexpr uint8_t kJunk = 0xEE;
};

TEST_P(KeysOnArrivalUnanswered, TheWindowAnswersWhileTheDeviceDoesNot) {
    // The folder gave keys, and the device lacks M0's delete.
    const Expected expected = DeleteRefused(GetParam().kind);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    // No write runs: the page's channel takes the waits the devices are built for.
    SetTimeouts(ProtocolTimeouts{});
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

    SetTimeouts(tavrik::test::FastTimeouts());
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
        ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry));
        wnd_->GetPaintManager()->KillTimer(entry);
    }
    // A cable's connect reads the device before it writes.
    Arrive();
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
}

// The user clicks a colour swatch while the arrival's write waits for a
// reply that never comes (its key map's, or its first read's): the click
// goes to the device at once, as does a return into reach's power read
// after the write, and the write ends as unanswered, said to nobody, the
// mark kept.
TEST_P(KeysOnArrivalUnanswered, ALightingClickWhileTheWriteWaitsGoesToTheDeviceAtOnce) {
    const Expected expected = DeleteRefused(GetParam().kind);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    const ProtocolTimeouts devices{};
    // A call that waited for the unanswered write waited at least one read.
    const auto oneRead = std::chrono::milliseconds(OnReceiver() ? devices.receiverRead : devices.wiredRead);
    // A return into reach writes at once; a cable's connect reads the device
    // information first, with the waits of a read the user asked for.
    std::vector<uint8_t> unansweredRequests = {CMD_WRITE_KEYMAP};
    if (OnReceiver()) unansweredRequests.push_back(CMD_READ_INFO);
    for (const uint8_t unanswered : unansweredRequests) {
        SCOPED_TRACE(unanswered == CMD_WRITE_KEYMAP ? "key map" : "first read");
        wnd_->asked.clear();
        SetTimeouts(devices);
        device_->Inject(Fault{FaultKind::NoReply, 1, unanswered});
        device_->ClearRecord();

        if (unanswered != CMD_WRITE_KEYMAP) JunkKeyMap();
        auto start = std::chrono::steady_clock::now();
        StartArrival();
        if (HasFatalFailure()) return;
        EXPECT_LT(std::chrono::steady_clock::now() - start, oneRead) << "the arrival held the window";
        ASSERT_TRUE(
            tavrik::test::WaitUntil([&] { return !device_->Requests(unanswered).empty(); }, std::chrono::seconds(5)))
            << "the arrival's write sent no such request";
        ASSERT_TRUE(page_->ArrivalKeyWriteRunning());

        start = std::chrono::steady_clock::now();
        wnd_->OnColorOptionClick(3);
        wnd_->SelectFunctionTab(kMacrosTab);
        mainwndtest::Pump();
        EXPECT_LT(std::chrono::steady_clock::now() - start, oneRead) << "the click waited for the arrival's write";
        EXPECT_EQ(page_->GetFunctionTab(), kMacrosTab);
        // The click's write goes beside the window, before the arrival's
        // unanswered read would have ended.
        EXPECT_TRUE(tavrik::test::WaitUntil([&] { return !device_->Requests(CMD_WRITE_PARAMS).empty(); }, oneRead))
            << "the click's lighting did not reach the device";
        wnd_->SelectFunctionTab(kKeysTab);

        // The device answered the click: the write that gave way goes again
        // whole, said to nobody.
        FinishArrivalWrite(15000);
        if (HasFatalFailure()) return;
        ExpectRepaired(expected);
        EXPECT_TRUE(KeyMapWhole());
        // The next case starts from a key map the device lost.
        JunkKeyMap();
    }
}

// The arrival's write gives way, while its key map waits for a reply that
// never comes, to something that wants the channel and sends the device
// nothing it answers (a page taking its tables, a lock waited for); when the
// channel is free again the device has answered nothing since. The write is
// not taken as unanswered: the user's click answered after that goes to the
// device, and the write that gave way goes again whole, said to nobody.
TEST_P(KeysOnArrivalUnanswered, AWriteThatGaveWayGoesAgainWholeWhenTheDeviceAnswersLater) {
    const Expected expected = DeleteRefused(GetParam().kind);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    wnd_->asked.clear();
    SetTimeouts(ProtocolTimeouts{});
    JunkKeyMap();
    device_->Inject(Fault{FaultKind::NoReply, 1, CMD_WRITE_KEYMAP});
    device_->ClearRecord();

    StartArrival();
    if (HasFatalFailure()) return;
    CDeviceProtocol& channel = page_->CommandChannel();
    ASSERT_TRUE(tavrik::test::WaitUntil([this] { return !device_->Requests(CMD_WRITE_KEYMAP).empty(); },
                                        std::chrono::seconds(5)))
        << "the arrival wrote no key map";
    {
        // Wanted until the write let go of its unanswered key map; nothing of
        // the window's runs meanwhile (no message is served).
        const CDeviceProtocol::Claim wanted(channel);
        const ProtocolTimeouts devices{};
        const auto bothReads = std::chrono::milliseconds(2 * (OnReceiver() ? devices.receiverRead : devices.wiredRead) +
                                                         CDeviceProtocol::kLateReplyMs);
        ASSERT_TRUE(tavrik::test::WaitUntil([&] { return !channel.IsBusy(); }, bothReads));
    }
    // The write has looked at the free channel: it waits for its device
    // (or, ended, was taken), without serving a message that would ask the
    // device something.
    ASSERT_TRUE(tavrik::test::WaitUntil(
        [this] {
            page_->EndArrivalKeyWrite();
            return !page_->ArrivalKeyWriteRunning();
        },
        std::chrono::seconds(5)));
    EXPECT_TRUE(wnd_->asked.empty());
    EXPECT_TRUE(fs::exists(MarkFile()));

    // The user clicks a colour swatch, which the device answers.
    const size_t lightingWrites = device_->Requests(CMD_WRITE_PARAMS).size();
    wnd_->OnColorOptionClick(3);
    FinishCommands();
    EXPECT_GT(device_->Requests(CMD_WRITE_PARAMS).size(), lightingWrites)
        << "the click's lighting did not reach the device";
    FinishArrivalWrite(15000);
    if (HasFatalFailure()) return;
    ExpectRepaired(expected);
    EXPECT_TRUE(KeyMapWhole());
}

// A device that answers late (a busy receiver, a device writing its flash),
// every reply or only its key map's, and a user who clicks a colour swatch or
// saves a key while the arrival's write waits for one: the device is left
// with a whole key map, the user's or the saved one, the mark ends as that
// write went, and nothing is said, neither of the arrival's write nor a late
// reply read as another request's.
TEST_P(KeysOnArrivalUnanswered, ALateDeviceKeepsAWholeKeyMapThroughAClickOrASave) {
    const Expected expected = DeleteRefused(GetParam().kind);
    if (HasFatalFailure()) return;
    device_->SetCommandHook(nullptr);
    constexpr uint32_t kLateMs = 2 * CDeviceProtocol::kLateReplyMs;
    enum class Click { kSwatch, kSave };
    const struct {
        const char* name;
        uint8_t late;        // the command whose replies are late, 0 for every one
        uint8_t clickWhile;  // the arrival's request that waits as the user clicks
        Click click;
    } cases[] = {
        {"key map late, swatch", CMD_WRITE_KEYMAP, CMD_WRITE_KEYMAP, Click::kSwatch},
        {"all late, swatch during the key map", 0, CMD_WRITE_KEYMAP, Click::kSwatch},
        {"all late, save during the information read", 0, CMD_READ_INFO, Click::kSave},
        {"key map late, save", CMD_WRITE_KEYMAP, CMD_WRITE_KEYMAP, Click::kSave},
    };
    const int s = EditedKeys().first;
    int macro = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wnd_->asked.clear();
        SetTimeouts(ProtocolTimeouts{});
        JunkKeyMap();
        AnswerLate(Fault{FaultKind::Delay, 100000, c.late, 0, kLateMs});
        StartArrival();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tavrik::test::WaitUntil(
            [&] {
                const std::vector<tavrik::devsim::RecordEntry> sent = device_->Record();
                return !sent.empty() && sent.back().Command() == c.clickWhile;
            },
            std::chrono::milliseconds(DeviceBoundMs())))
            << "the arrival's write sent no such request";
        ASSERT_TRUE(page_->ArrivalKeyWriteRunning());

        if (c.click == Click::kSwatch) {
            wnd_->OnColorOptionClick(3);
        } else {
            // M0 is gone: M1 and M2 are left, in that order.
            macro = (macro + 1) % 2;
            PlayMacro(s, macro);
            if (HasFatalFailure()) return;
            wnd_->SaveKeyAssignments();
        }
        FinishArrivalWrite();
        if (HasFatalFailure()) return;
        AnswerAtOnce();
        EXPECT_TRUE(wnd_->asked.empty());
        EXPECT_TRUE(KeyMapWhole());
        EXPECT_FALSE(fs::exists(MarkFile()));
        EXPECT_FALSE(Enabled(L"key_butt_prosave"));
        if (c.click == Click::kSwatch) {
            ExpectDevicePlays(*device_, expected);
        } else {
            const Plays* const macros[] = {&m1_, &m2_};
            EXPECT_EQ(DevicePlays(s).events, macros[macro]->events);
        }
    }
}

// The user gives a key a macro and saves it while the arrival's write runs or
// before its end is taken: whatever the arrival's write came to, the mark and
// Save to device are the user's write's, whose keys reached the device last.
TEST_P(KeysOnArrivalUnanswered, AUsersSaveDuringTheArrivalsWriteDecidesTheMark) {
    StartWithMacros(GetParam().kind);
    if (HasFatalFailure()) return;
    enum class Reply { kAtOnce, kLate, kNever };
    const struct {
        const char* name;
        Reply arrival;
        bool saveRefused;
    } cases[] = {
        {"arrival answered, save taken", Reply::kAtOnce, false},
        {"arrival answered, save refused", Reply::kAtOnce, true},
        {"arrival answered late, save taken", Reply::kLate, false},
        {"arrival answered late, save refused", Reply::kLate, true},
        {"arrival unanswered, save taken", Reply::kNever, false},
        {"arrival unanswered, save refused", Reply::kNever, true},
    };
    const int s = EditedKeys().first;
    int macro = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(fs::exists(MarkFile()));
        SetTimeouts(ProtocolTimeouts{});
        AnswerAtOnce();
        if (c.arrival == Reply::kLate)
            AnswerLate(Fault{FaultKind::Delay, 1, CMD_WRITE_KEYMAP, 0, 3 * CDeviceProtocol::kLateReplyMs});
        if (c.arrival == Reply::kNever) device_->Inject(Fault{FaultKind::NoReply, 1, CMD_WRITE_KEYMAP});
        device_->ClearRecord();
        StartArrival();
        if (HasFatalFailure()) return;
        // An answered write is over on the device (its session closed) when
        // the user saves; its end is not taken yet.
        ASSERT_TRUE(tavrik::test::WaitUntil(
            [&] {
                const std::vector<tavrik::devsim::RecordEntry> sent = device_->Record();
                const auto keyMap = std::find_if(sent.begin(), sent.end(),
                                                 [](const auto& e) { return e.Command() == CMD_WRITE_KEYMAP; });
                if (keyMap == sent.end()) return false;
                return c.arrival == Reply::kNever ||
                       std::any_of(keyMap, sent.end(), [](const auto& e) { return e.Command() == CMD_END; });
            },
            std::chrono::milliseconds(DeviceBoundMs())))
            << "the arrival's write did not reach its key map";
        ASSERT_TRUE(page_->ArrivalKeyWriteRunning());

        if (c.saveRefused) RefuseKeyMaps();
        wnd_->asked.clear();
        macro = (macro + 1) % 3;
        PlayMacro(s, macro);
        if (HasFatalFailure()) return;
        SaveToDevice();
        const std::vector<std::wstring> saidBySave = wnd_->asked;
        EXPECT_EQ(fs::exists(MarkFile()), c.saveRefused);

        FinishArrivalWrite(15000);
        if (HasFatalFailure()) return;
        EXPECT_EQ(fs::exists(MarkFile()), c.saveRefused);
        EXPECT_EQ(Enabled(L"key_butt_prosave"), c.saveRefused);
        EXPECT_EQ(wnd_->asked, saidBySave) << "the arrival's end was said";
        // The device's key names the macro by its place in the table written
        // with it: what it plays tells the macro.
        const Plays* const macros[] = {&m0_, &m1_, &m2_};
        if (!c.saveRefused) {
            EXPECT_EQ(DevicePlays(s).events, macros[macro]->events);
        }

        // The device has the keys again for the next case.
        device_->SetCommandHook(nullptr);
        SetTimeouts(tavrik::test::FastTimeouts());
        if (c.saveRefused) Arrive();
        if (HasFatalFailure()) return;
    }
    EXPECT_FALSE(fs::exists(MarkFile()));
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
