// Attach, detach and the move between cable and receiver, on the sim bus.

#include "link/device_packet.h"
#include "link/base/product_ids.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"

namespace discoverytest {
namespace {

using mainwndtest::PumpUntil;

using DeviceAttachTest = DiscoveryTest;

// Slots of the supported-device table.
constexpr int kKeyboardCable = 0;
constexpr int kKeyboardCableEvents = 1;
constexpr int kKeyboardReceiver = 2;
constexpr int kKeyboardReceiverEvents = 3;
constexpr int kMouseCable = 4;

void Bind(DiscoveryWnd& w, int slot, const std::wstring& path) {
    w.Slots()[slot].connected = 1;
    w.Slots()[slot].devicePath = path;
}

TEST_F(DeviceAttachTest, AttachByTypeAndPartner) {
    struct Case {
        const char* name;
        ProductKind kind;
        int slot;
        bool partnerBound;  // the other connection's control slot is bound and open
        bool linked;        // receiver: its device answers
        bool shown;         // entry shown after attach
        int mode;           // connection mode afterwards (1 wired, 2 receiver)
        int entry;
    };
    const Case cases[] = {
        {"keyboard on its cable", ProductKind::KeyboardCable, kKeyboardCable, false, true, true, 1, kKeyboardEntry},
        {"keyboard through its receiver", ProductKind::KeyboardReceiver, kKeyboardReceiver, false, true, false, 2,
         kKeyboardEntry},
        {"mouse on its cable", ProductKind::MouseCable, kMouseCable, false, true, true, 1, kMouseEntry},
        {"receiver while the cable is bound", ProductKind::KeyboardReceiver, kKeyboardReceiver, true, true, true, 1,
         kKeyboardEntry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Emulator* cable = nullptr;
        if (c.partnerBound) {
            cable = &sim_.Plug(ProductKind::KeyboardCable);
            Bind(*window_, kKeyboardCable, cable->InterfacePath(4));
            EXPECT_EQ(window_->OnDeviceSlotAttached(kKeyboardCable), 1);
        }
        Emulator& device = sim_.Plug(c.kind, cable ? cable->SharedMemory() : nullptr);
        device.SetLinked(c.linked);
        Bind(*window_, c.slot, device.InterfacePath(4));
        EXPECT_EQ(window_->OnDeviceSlotAttached(c.slot), 1);
        CDeviceOptionUI* entry = Entry(c.entry);
        RecordingPage* page = PageOf(c.entry);
        EXPECT_TRUE(page->CommandChannel().IsOpen());
        EXPECT_EQ(page->CommandChannel().IsReceiverMode(), c.mode == 2);
        EXPECT_EQ(entry->IsShown(), c.shown);
        EXPECT_EQ(entry->IsSelected(), c.shown);
        EXPECT_EQ(entry->TimerPeriod(TIMER_OPTION_CONNECT), CDeviceOptionUI::kConnectDelayMs);
        // The page stays bound to the wired row on either connection.
        EXPECT_EQ(page->GetSlotRecord().deviceType, c.entry == kKeyboardEntry ? 1 : 2);
        EXPECT_GE(window_->raised, 1);
        CloseWindow();
        device.Unplug();
        if (cable) cable->Unplug();
    }
}

TEST_F(DeviceAttachTest, ASecondBindOfAnOpenPageChangesNothing) {
    Emulator& keyboard = sim_.Plug(ProductKind::KeyboardCable);
    Open();
    Bind(*window_, kKeyboardCable, keyboard.InterfacePath(4));
    window_->OnDeviceSlotAttached(kKeyboardCable);
    RecordingPage* page = PageOf(kKeyboardEntry);
    Entry(kKeyboardEntry)->KillOwnTimer(TIMER_OPTION_CONNECT);
    const std::wstring path = page->CommandChannel().m_wired.m_devicePath;
    EXPECT_EQ(window_->OnDeviceSlotAttached(kKeyboardCable), 1);
    EXPECT_EQ(page->CommandChannel().m_wired.m_devicePath, path);
    EXPECT_EQ(Entry(kKeyboardEntry)->TimerPeriod(TIMER_OPTION_CONNECT), 0u);
}

TEST_F(DeviceAttachTest, AnAuxiliarySlotBeforeItsPrimaryOpensOnlyTheEventChannel) {
    Emulator& keyboard = sim_.Plug(ProductKind::KeyboardCable);
    Open();
    Bind(*window_, kKeyboardCableEvents, keyboard.InterfacePath(3));
    window_->OnDeviceSlotAttached(kKeyboardCableEvents);
    RecordingPage* page = PageOf(kKeyboardEntry);
    EXPECT_EQ(page->eventCalls, std::vector<std::string>{"open 1"});
    EXPECT_TRUE(page->EventChannel().IsOpen());
    EXPECT_FALSE(page->CommandChannel().IsOpen());
    EXPECT_FALSE(Entry(kKeyboardEntry)->IsShown());

    Bind(*window_, kKeyboardCable, keyboard.InterfacePath(4));
    window_->OnDeviceSlotAttached(kKeyboardCable);
    EXPECT_TRUE(Entry(kKeyboardEntry)->IsShown());

    // Detaching the auxiliary slot closes only the event channel.
    window_->OnDeviceSlotDetached(kKeyboardCableEvents);
    EXPECT_EQ(page->eventCalls, (std::vector<std::string>{"open 1", "close 1"}));
    EXPECT_TRUE(page->CommandChannel().IsOpen());
    EXPECT_TRUE(Entry(kKeyboardEntry)->IsShown());
}

// The pad's events come on a collection of their own, the headset's on the
// one collection its commands use: either way the panel built on the first
// attach listens to the device's events from then on, stops with its unplug
// and listens again on the new path of its next arrival.
TEST_F(DeviceAttachTest, AnAccessoryPanelIsBuiltOnItsFirstAttachAndListensOnEachArrival) {
    const struct {
        ProductKind kind;
        std::string type;
        bool headset;  // its events come on its command path
    } cases[] = {
        {ProductKind::MousePad, "3", false},
        {ProductKind::Headset, "7", true},
    };
    FindTheEmulatedHeadset();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kind));
        Emulator& device = sim_.Plug(c.kind);
        Open();
        ASSERT_EQ(window_->DeviceEntryCount(), 2);
        // Where the device's event reports arrive.
        const auto eventPath = [&] {
            return c.headset ? PageOf(2)->CommandChannel().m_wired.m_devicePath
                             : device.InterfacePath(tavrik::devsim::kConsumerCollection);
        };
        const std::string open = "open " + c.type, close = "close " + c.type;
        ScanPass();
        ASSERT_EQ(window_->DeviceEntryCount(), 3);
        EXPECT_EQ((c.headset ? window_->Headsets() : window_->MousePads()).size(), 1u);
        EXPECT_TRUE(Entry(2)->IsShown());
        RecordingPage* page = PageOf(2);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->CommandChannel().IsOpen());
        EXPECT_EQ(page->eventCalls, std::vector<std::string>{open});
        EXPECT_TRUE(page->EventChannel().IsOpen());
        EXPECT_EQ(page->EventChannel().m_wired.m_devicePath, eventPath());

        device.Unplug();
        ScanPass();
        EXPECT_FALSE(Entry(2)->IsShown());
        EXPECT_EQ(page->eventCalls, (std::vector<std::string>{open, close}));
        EXPECT_FALSE(page->EventChannel().IsOpen());

        device.Replug();
        ScanPass();
        EXPECT_EQ(window_->DeviceEntryCount(), 3);
        EXPECT_TRUE(Entry(2)->IsShown());
        EXPECT_EQ(page->eventCalls, (std::vector<std::string>{open, close, open}));
        EXPECT_TRUE(page->EventChannel().IsOpen());
        EXPECT_EQ(page->EventChannel().m_wired.m_devicePath, eventPath());
        device.Unplug();
        ScanPass();
        CloseWindow();
    }
}

class CableAndReceiverTest : public DiscoveryTest {
protected:
    void SetUp() override {
        DiscoveryTest::SetUp();
        cable_ = &sim_.Plug(ProductKind::KeyboardCable);
        receiver_ = &sim_.Plug(ProductKind::KeyboardReceiver, cable_->SharedMemory());
        Open();
        ScanPass();
        entry_ = Entry(kKeyboardEntry);
        page_ = PageOf(kKeyboardEntry);
        // The connect timer of the wired attach would ask the link too.
        entry_->KillOwnTimer(TIMER_OPTION_CONNECT);
    }

    Emulator* cable_ = nullptr;
    Emulator* receiver_ = nullptr;
    CDeviceOptionUI* entry_ = nullptr;
    RecordingPage* page_ = nullptr;
};

TEST_F(CableAndReceiverTest, TheKeyboardRunsOnItsCableWhileBothArePresent) {
    CDeviceProtocol& channel = page_->CommandChannel();
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.IsReceiverMode());
    EXPECT_EQ(channel.m_wired.m_devicePath, cable_->InterfacePath(4));
    EXPECT_TRUE(entry_->IsShown());
    // The receiver's event collection joins the same page.
    EXPECT_EQ(page_->eventCalls, (std::vector<std::string>{"open 1", "open 9"}));
}

TEST_F(CableAndReceiverTest, PullingTheCableMovesThePageToTheReceiverAndPluggingItMovesItBack) {
    CDeviceProtocol& channel = page_->CommandChannel();
    receiver_->ClearRecord();
    cable_->Unplug();
    ScanPass();
    // The link query runs beside the window; the page connects on its answer.
    ASSERT_TRUE(PumpUntil([&] { return page_->connected == 1; }));
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_TRUE(channel.IsReceiverMode());
    EXPECT_EQ(channel.ChunkSize(), 24);
    EXPECT_EQ(channel.m_receiver.m_devicePath, receiver_->InterfacePath(4));
    EXPECT_TRUE(entry_->IsShown());
    EXPECT_EQ(page_->connected, 1);
    EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 1u);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), CDeviceOptionUI::kFirstKeepAliveMs);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kFirstOnlineCheckMs);
    // The status read runs on the page's worker.
    EXPECT_TRUE(PumpUntil([&] { return page_->polled >= 1; }));

    // The keep-alive reaches the keyboard through the receiver (beside the
    // window: its pair is over once the page's own work is).
    ASSERT_TRUE(PumpUntil([&] { return !receiver_->Requests(CMD_BEGIN).empty() && !page_->DeviceQueueBusy(); }));
    EXPECT_FALSE(receiver_->Requests(CMD_END).empty());

    cable_->Replug();
    ScanPass();
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.IsReceiverMode());
    EXPECT_EQ(channel.ChunkSize(), 56);
    EXPECT_EQ(channel.m_wired.m_devicePath, cable_->InterfacePath(4));
    EXPECT_TRUE(entry_->IsShown());
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_CONNECT), CDeviceOptionUI::kConnectDelayMs);
}

TEST_F(CableAndReceiverTest, NegativeLinkAnswersAreAskedAgainFromTheTimerAndElevenArmTheOnlineCheck) {
    receiver_->SetLinked(false);
    receiver_->ClearRecord();
    cable_->Unplug();
    ScanPass();
    // The switch returned before any query; they follow between messages.
    EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 0u);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_LINK_QUERY), CDeviceOptionUI::kLinkQueryMs);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), 0u);

    // Each query runs beside the window: the chain is over once the last
    // one's answer was taken.
    ASSERT_TRUE(
        PumpUntil([&] { return entry_->TimerPeriod(TIMER_OPTION_LINK_QUERY) == 0 && !page_->DeviceQueueBusy(); }));
    EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 11u);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kFirstOnlineCheckMs);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), 0u);
    EXPECT_EQ(page_->connected, 0);

    // The keyboard comes into reach: the online check finds it.
    receiver_->SetLinked(true);
    entry_->DeviceTimerProc(TIMER_OPTION_ONLINE);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
    EXPECT_TRUE(entry_->IsShown());
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kOnlineCheckMs);
}

// The receiver leaves the switch's first link query unanswered: the window
// goes on serving its messages while the query waits, and once its waits are
// over the switch ends as it would have: the next query's answer connects the
// page, or eleven answers of a device out of reach arm the online check.
TEST_F(CableAndReceiverTest, AnUnansweredFirstLinkQueryLeavesTheWindowFree) {
    const struct {
        const char* name;
        bool linked;
    } cases[] = {{"device in reach", true}, {"device out of reach", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.linked) {
            // The page is back on its cable.
            cable_->Replug();
            ScanPass();
            ASSERT_FALSE(page_->CommandChannel().IsReceiverMode());
            ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_));
            for (UINT timer : {TIMER_OPTION_CONNECT, TIMER_OPTION_ONLINE, TIMER_OPTION_KEEPALIVE, TIMER_OPTION_STATUS})
                entry_->KillOwnTimer(timer);
        }
        CDeviceProtocol& channel = page_->CommandChannel();
        // A read's wait long enough that the query is seen waiting, short
        // enough for the switch to end soon after.
        ProtocolTimeouts timeouts;
        timeouts.receiverRead = 1000;
        channel.m_timeouts = timeouts;
        receiver_->SetLinked(c.linked);
        receiver_->Inject(tavrik::devsim::Fault{tavrik::devsim::FaultKind::NoReply, 1, CMD_LINK_QUERY});
        receiver_->ClearRecord();
        page_->connected = 0;
        page_->polled = 0;

        cable_->Unplug();
        ScanPass();
        ASSERT_TRUE(channel.IsReceiverMode());
        // The query goes out while the window serves its messages, and
        // waits beside it: the page is not connected before it is answered.
        ASSERT_TRUE(PumpUntil([&] { return !receiver_->Requests(CMD_LINK_QUERY).empty(); }));
        EXPECT_TRUE(page_->DeviceQueueBusy()) << "the query did not wait beside the window";
        EXPECT_EQ(page_->connected, 0);

        // Its two reads pass, the one owed reply is waited for (as long as
        // a read would), then the next queries are answered.
        const int boundMs = 4 * int(timeouts.receiverRead) + 5000;
        if (c.linked) {
            ASSERT_TRUE(PumpUntil([&] { return page_->connected == 1; }, boundMs));
            EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 2u);
            EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), CDeviceOptionUI::kFirstKeepAliveMs);
            EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kFirstOnlineCheckMs);
            EXPECT_TRUE(PumpUntil([&] { return page_->polled >= 1; }));
        } else {
            ASSERT_TRUE(PumpUntil(
                [&] { return entry_->TimerPeriod(TIMER_OPTION_LINK_QUERY) == 0 && !page_->DeviceQueueBusy(); },
                boundMs));
            EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 11u);
            EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kFirstOnlineCheckMs);
            EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), 0u);
            EXPECT_EQ(page_->connected, 0);
        }
    }
}

// The cable comes back while the switch's link query still waits: its late
// answer finishes no switch of a page that is on its cable again.
TEST_F(CableAndReceiverTest, ALinkAnswerAfterTheCableCameBackConnectsNothing) {
    CDeviceProtocol& channel = page_->CommandChannel();
    ProtocolTimeouts timeouts;
    timeouts.receiverRead = 1000;
    channel.m_timeouts = timeouts;
    receiver_->Inject(tavrik::devsim::Fault{tavrik::devsim::FaultKind::NoReply, 1, CMD_LINK_QUERY});
    receiver_->ClearRecord();
    cable_->Unplug();
    ScanPass();
    ASSERT_TRUE(PumpUntil([&] { return !receiver_->Requests(CMD_LINK_QUERY).empty(); }));
    cable_->Replug();
    ScanPass();
    ASSERT_FALSE(channel.IsReceiverMode());
    entry_->KillOwnTimer(TIMER_OPTION_CONNECT);
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_, 3 * int(timeouts.receiverRead) + 5000));
    mainwndtest::Pump();
    EXPECT_EQ(page_->connected, 0);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_LINK_QUERY), 0u);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_KEEPALIVE), 0u);
    EXPECT_EQ(receiver_->Requests(CMD_LINK_QUERY).size(), 1u);
}

TEST_F(CableAndReceiverTest, ALinkAnswerDuringTheQueriesConnectsThePage) {
    receiver_->SetLinked(false);
    cable_->Unplug();
    ScanPass();
    receiver_->SetLinked(true);
    ASSERT_TRUE(PumpUntil([&] { return page_->connected == 1; }));
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_ONLINE), CDeviceOptionUI::kFirstOnlineCheckMs);
}

TEST_F(CableAndReceiverTest, PullingBothLeavesThePageClosedAndHidden) {
    cable_->Unplug();
    receiver_->Unplug();
    ScanPass();
    EXPECT_FALSE(page_->CommandChannel().IsOpen());
    EXPECT_FALSE(entry_->IsShown());
    EXPECT_EQ(window_->GetCurrentDevice(), nullptr);
    EXPECT_TRUE(Find(L"No_device_Link")->IsVisible());
}

}  // namespace
}  // namespace discoverytest
