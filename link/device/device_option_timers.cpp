// The timer callbacks of a device list entry: the clock of its device page.

#include "link/device/corvane_usb_device.h"
#include "platform/ui/button.h"
#include "platform/os/messages.h"
#include "platform/ui/paint_manager.h"
#include "platform/ui/window.h"
#include "link/device/device_option_ui.h"
#include "link/device/device_trace.h"
#include "shell/controls/device_key_button_ui.h"

using namespace DuiLib;

namespace {

// Whether the far device answered `linked`, for the program's own check that
// asked: no when it did not answer, unknown when the check gave way.
CDeviceOptionUI::LinkSeen Seen(CDeviceProtocol& channel, bool linked) {
    if (linked) return CDeviceOptionUI::LinkSeen::kLinked;
    return channel.WayGiven() ? CDeviceOptionUI::LinkSeen::kUnknown : CDeviceOptionUI::LinkSeen::kUnlinked;
}

}  // namespace

bool CDeviceOptionUI::DeviceTimerProc(UINT id) {
    switch (id) {
        case TIMER_OPTION_FRAME:
        case TIMER_OPTION_CONNECT:
        case TIMER_OPTION_RESYNC:
        case TIMER_OPTION_1003:
        case TIMER_OPTION_1004:
        case TIMER_OPTION_STATUS:
        case TIMER_OPTION_ONLINE:
        case TIMER_OPTION_KEEPALIVE:
        case TIMER_OPTION_LINK_QUERY:
        case TIMER_OPTION_KEYS_WRITTEN:
        case TIMER_OPTION_DEVICE_RESULTS:
        case TIMER_OPTION_BUSY_CURSOR:
            break;
        default:
            return false;
    }
    KillOwnTimer(id);
    if (!m_pDevice) return true;
    if (id == TIMER_OPTION_KEYS_WRITTEN) {
        m_pDevice->EndArrivalKeyWrite();
        return true;
    }
    if (id == TIMER_OPTION_DEVICE_RESULTS) {
        m_pDevice->ApplyDeviceResults();
        return true;
    }
    if (id == TIMER_OPTION_BUSY_CURSOR) {
        m_pDevice->ShowBusyCursor();
        return true;
    }
    // The arrival's write of keys and the page's own work run on threads of
    // their own and may wait long for a device that does not answer: the
    // timers that would use the channel (and wait for it) look again later,
    // the preview's frames go on.
    if (id != TIMER_OPTION_FRAME && m_pDevice->ChannelBusyInBackground()) {
        ArmTimer(id, kAfterArrivalWriteMs);
        return true;
    }
    switch (id) {
        case TIMER_OPTION_FRAME:
            OnFrameTimer();
            break;
        case TIMER_OPTION_CONNECT:
            OnConnectTimer();
            break;
        case TIMER_OPTION_RESYNC:
            m_pDevice->ReadActiveProfileVia(m_pDevice->OwnWork());
            break;
        case TIMER_OPTION_1003:
            m_pDevice->OnTimer1003();
            break;
        case TIMER_OPTION_1004:
            m_pDevice->OnTimer1004();
            break;
        case TIMER_OPTION_STATUS:
            // From here on the page's worker polls by itself: the window
            // wakes only for a figure that changed.
            if (m_pDevice->StartStatusPoll()) break;
            m_pDevice->PollStatusVia(m_pDevice->OwnWork());
            if (m_pDevice->GetShowPower()) ArmTimer(TIMER_OPTION_STATUS, kStatusMs);
            break;
        case TIMER_OPTION_ONLINE:
            OnOnlineTimer();
            break;
        case TIMER_OPTION_KEEPALIVE: {
            CDeviceProtocol& channel = m_pDevice->CommandChannel();
            m_pDevice->OwnWork()([&channel]() -> DeviceApply {
                channel.BeginSession();
                channel.EndSession();
                return {};
            });
            ArmTimer(TIMER_OPTION_KEEPALIVE, kKeepAliveMs);
            break;
        }
        case TIMER_OPTION_LINK_QUERY:
            OnLinkQueryTimer();
            break;
        default:
            break;
    }
    return true;
}

void CDeviceOptionUI::OnFrameTimer() {
    EndFrameRest();
    // Read before the frame: a change made while it draws brings another one.
    const uint32_t generation = m_pDevice->Leds().Generation();
    m_pDevice->SendLedFrame();
    // The page the window shows is the selected entry's (an entry without a
    // select option cannot tell).
    if (SelectOption()) m_pDevice->SetPageShown(IsSelected());
    const bool active = m_pDevice->IsWindowActive() != 0;
    if (m_pPreview && IsSelected() && active) InvalidateChangedLights(m_pPreview);
    if (!m_pDevice->CommandChannel().IsOpen()) return;
    // An inactive window's frames reach nobody: the timer rests until activation.
    if (!active) {
        m_bFrameTimerParked = true;
        return;
    }
    const bool quiet = generation == m_frameGeneration;
    m_frameGeneration = generation;
    // Another entry's page is shown: these buttons are seen by nobody, however
    // their LEDs change (the headset's light thread sends its frames itself),
    // until a message of the window (a click on the entry is one) or the
    // entry's selection wakes the timer.
    const bool unseen = SelectOption() && !IsSelected();
    if (quiet || unseen) {
        RestFrameTimer(generation, !unseen);
        return;
    }
    ArmTimer(TIMER_OPTION_FRAME, FramePeriodMs());
}

UINT CDeviceOptionUI::FramePeriodMs() {
    return m_pDevice->CommandChannel().IsReceiverMode() ? kFrameReceiverMs : kFrameWiredMs;
}

// This frame drew what the one before drew: the next would too, until an LED
// changes or a message of the window changes something else the page shows.
void CDeviceOptionUI::RestFrameTimer(uint32_t drawn, bool watchLeds) {
    CPaintManagerUI* manager = m_pManager;
    HWND window = manager ? manager->GetPaintWindow() : nullptr;
    // An LED written since the frame looked brings the next frame at once.
    if (!window || (watchLeds && !m_pDevice->WatchLedChanges(drawn, window))) {
        ArmTimer(TIMER_OPTION_FRAME, FramePeriodMs());
        return;
    }
    // Queued messages are seen before the window handles them (it keeps some
    // to itself), sent ones as they reach the manager.
    manager->AddPreMessageFilter(this);
    manager->AddMessageFilter(this);
    m_bFrameResting = true;
}

void CDeviceOptionUI::EndFrameRest() {
    if (!m_bFrameResting) return;
    m_bFrameResting = false;
    if (m_pDevice) m_pDevice->Leds().StopWatching();
    if (m_pManager) {
        m_pManager->RemovePreMessageFilter(this);
        m_pManager->RemoveMessageFilter(this);
    }
}

void CDeviceOptionUI::WakeFrameTimer() {
    if (!m_bFrameResting) return;
    EndFrameRest();
    if (m_pDevice && m_pDevice->CommandChannel().IsOpen()) ArmTimer(TIMER_OPTION_FRAME, kFirstFrameMs);
}

LRESULT CDeviceOptionUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool&) {
    // A paint draws what is decided already. The entries' own timers change
    // nothing this page shows by themselves: another entry's frame would
    // otherwise wake resting entries in turn, and every status poll would
    // cost a frame; what their results change that the page shows comes as
    // a message of its own (the main window's notices) or as an LED change.
    if (uMsg == win::WM_PAINT || uMsg == UIMSG_PAINT) return 0;
    if (uMsg == win::WM_TIMER && m_pManager) {
        CControlUI* owner = m_pManager->TimerOwner(wParam);
        if (owner && owner->GetInterface(kClassName)) return 0;
    }
    // The filter lists are copied for each message: leaving them here is safe.
    WakeFrameTimer();
    return 0;
}

void CDeviceOptionUI::ResumeFrameTimer() {
    if (!m_bFrameTimerParked) return;
    m_bFrameTimerParked = false;
    if (m_pDevice && m_pDevice->CommandChannel().IsOpen()) ArmTimer(TIMER_OPTION_FRAME, kFirstFrameMs);
}

void CDeviceOptionUI::OnConnectTimer() {
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    // The device went away between its attach and this connect (a wobbly
    // plug, a hub that resets): there is nothing to connect; its next attach
    // arms the connect again.
    if (!channel.IsOpen()) {
        DeviceTrace(L"device %ls: gone before its connect", m_pDevice->GetDeviceName().GetData());
        return;
    }
    if (!channel.IsReceiverMode()) {
        ConnectPage();
        return;
    }
    CCorvaneUSBDevice* const page = m_pDevice;
    page->OwnWork()([this, page, &channel]() -> DeviceApply {
        const LinkSeen seen = Seen(channel, page->CheckDongleLink() != 0);
        return [this, seen] {
            if (seen == LinkSeen::kUnknown) {
                // A command of the user's has the channel: the page stays as
                // it is and asks again once it is free.
                ArmTimer(TIMER_OPTION_CONNECT, kAfterArrivalWriteMs);
                return;
            }
            if (seen == LinkSeen::kUnlinked) {
                DeviceTrace(L"device %ls: receiver reports its device unlinked, retry in %u ms",
                            m_pDevice->GetDeviceName().GetData(), kLinkRetryMs);
                // The main window hides the entry and moves the selection away.
                if (IsShown()) SendOnline(0);
                ArmTimer(TIMER_OPTION_CONNECT, kLinkRetryMs);
                return;
            }
            DeviceTrace(L"device %ls: receiver reaches its device", m_pDevice->GetDeviceName().GetData());
            ArmTimer(TIMER_OPTION_KEEPALIVE, kFirstKeepAliveMs);
            SendOnline(1);
            ConnectPage();
        };
    });
}

void CDeviceOptionUI::ConnectPage() {
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    // The page shows the device's own state once it has painted what the read
    // changed; the trace says so then.
    const CDuiString name = m_pDevice->GetDeviceName();
    m_pDevice->ConnectVia(m_pDevice->OwnWork(), [this, name] {
        const auto said = [name] { DeviceTrace(L"device %ls: read, page shows its data", name.GetData()); };
        if (CPaintManagerUI* manager = GetManager())
            manager->AfterNextPaint(said);
        else
            said();
    });
    ArmTimer(TIMER_OPTION_FRAME, kFirstFrameMs);
    if (m_pDevice->GetShowPower() && channel.IsOpen()) ArmTimer(TIMER_OPTION_STATUS, kFirstStatusMs);
    if (channel.IsReceiverMode()) StartOnlineCheck(kFirstOnlineCheckMs);
}

void CDeviceOptionUI::OnOnlineTimer() {
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    if (!channel.IsReceiverMode()) return;
    CCorvaneUSBDevice* const page = m_pDevice;
    page->OwnWork()([this, page, &channel]() -> DeviceApply {
        const LinkSeen seen = Seen(channel, page->CheckDongleLink() != 0);
        return [this, seen] { OnOnlineChecked(seen); };
    });
}

void CDeviceOptionUI::OnOnlineChecked(LinkSeen seen) {
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    if (channel.IsReceiverMode()) {
        if (seen == LinkSeen::kUnlinked && IsShown()) {
            DeviceTrace(L"device %ls: out of the receiver's reach", m_pDevice->GetDeviceName().GetData());
            // Its status comes back with it.
            m_pDevice->EndStatusPoll();
            SendOnline(0);
        } else if (seen == LinkSeen::kLinked && !IsShown()) {
            DeviceTrace(L"device %ls: back in the receiver's reach", m_pDevice->GetDeviceName().GetData());
            // Keys written while the device was away did not reach it, and
            // the device may not be the one that left.
            m_pDevice->WriteKeysOnArrival();
            SendOnline(1);
            // The power is read by the status timer, which waits for the
            // arrival's write: read here it would queue the window behind a
            // write its device may never answer.
            if (m_pDevice->GetShowPower()) ArmTimer(TIMER_OPTION_STATUS, kFirstStatusMs);
        }
    }
    if (channel.IsReceiverMode()) StartOnlineCheck(kOnlineCheckMs);
}

void CDeviceOptionUI::OnLinkQueryTimer() {
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    // The page left the receiver (cable plugged in, detached): the switch
    // that started the queries is over.
    if (!channel.IsOpen() || !channel.IsReceiverMode()) {
        m_linkQueryDone = nullptr;
        return;
    }
    m_pDevice->OwnWork()([this, &channel]() -> DeviceApply {
        const LinkSeen seen = Seen(channel, channel.QueryLink());
        return [this, seen] { OnLinkQueried(seen); };
    });
}

void CDeviceOptionUI::OnLinkQueried(LinkSeen seen) {
    // The page left the receiver while the query waited for its answer.
    CDeviceProtocol& channel = m_pDevice->CommandChannel();
    if (!channel.IsOpen() || !channel.IsReceiverMode()) {
        m_linkQueryDone = nullptr;
        return;
    }
    // A query that gave way to a command of the user's is no attempt.
    if (seen == LinkSeen::kUnknown) {
        ArmTimer(TIMER_OPTION_LINK_QUERY, kLinkQueryMs);
        return;
    }
    const bool linked = seen == LinkSeen::kLinked;
    if (!linked) {
        if (--m_nLinkQueriesLeft > 0) {
            DeviceTrace(L"获取2.4G模式失败");
            ArmTimer(TIMER_OPTION_LINK_QUERY, kLinkQueryMs);
            return;
        }
    }
    auto done = std::move(m_linkQueryDone);
    m_linkQueryDone = nullptr;
    if (done) done(linked);
}
