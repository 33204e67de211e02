// Device attach and detach: WM_DEVICE_BOUND and WM_DEVICE_LOST bind a slot to
// its device page (command channel, connection mode, list entry, connect
// timer) or undo the binding; a keyboard or mouse whose cable and receiver are
// both present moves between the two without leaving the list.

#include "link/device/corvane_usb_device.h"
#include "platform/os/critical_section.h"
#include "platform/os/message_queue.h"
#include "platform/os/messages.h"
#include "platform/os/window.h"
#include "link/device/device_option_ui.h"
#include "link/device/device_trace.h"
#include "shell/main/main_wnd.h"

// Each slot arrival or loss is routed by the slot's device type to a family handler that works on
// the slot table m_slots and on that family's page list. A primary slot finds the page whose
// stored record matches it and opens that page's command channel under the channel's owner lock.
// It then stores the connection mode and record, shows the list entry and starts the entry's
// connect timer. A loss closes the handles under the same lock, drops pending key edits and
// unselects the entry. Slots whose auxiliary field equals kAuxiliary only open or close a page's
// event channel. When a keyboard or mouse still has its partner row connected, SwitchPage reopens
// the command channel on the other interface; a switch to the receiver ends in
// FinishReceiverSwitch, possibly after link queries.
static_assert(kDeviceOnlineMessage == WM_DEVICE_ONLINE, "the entries send the main window's message");
static_assert(kDeviceKeysWrittenMessage == WM_DEVICE_KEYS_WRITTEN, "the entries send the main window's message");
static_assert(kDeviceLedsChangedMessage == WM_DEVICE_LEDS_CHANGED, "the pages post the main window's message");

namespace {

constexpr int kKeyboardWired = HidDeviceSlot::kTypeKeyboardCable;
constexpr int kKeyboardReceiver = HidDeviceSlot::kTypeKeyboardReceiver;
constexpr int kMouseWired = HidDeviceSlot::kTypeMouseCable;
constexpr int kMouseReceiver = HidDeviceSlot::kTypeMouseReceiver;
// kAuxiliary is compared with a slot's auxiliary field, not its type: a slot carrying that value
// goes to the event-channel handlers, and a slot with any other non-zero value is skipped by every
// attach and detach.
constexpr int kAuxiliary = HidDeviceSlot::kConsumerCollection;
// Link queries of a switch to the receiver, each from the entry's timer and
// beside the window.
constexpr int kLinkQueries = 11;

// The handle is closed first, so reopening a handle that already holds another path does not leave
// that path open; the result is Open's own, and nothing else of the channel changes.
bool OpenHandle(CHidDevice& handle, const std::wstring& path) {
    handle.Close();
    return handle.Open(path.c_str(), TRUE, TRUE, TRUE, FALSE);
}

// Only vendor, product and type are compared; path, partner row and connection state play no part,
// so every page of the same model matches.
bool SameIds(const HidDeviceSlot& a, const HidDeviceSlot& b) {
    return a.vendorId == b.vendorId && a.productId == b.productId && a.deviceType == b.deviceType;
}

}  // namespace

// --- Routing ---------------------------------------------------------------------

win::LRESULT CMainWnd::OnDeviceSlotAttached(int slot) {
    // An out-of-range slot reports 1, the same as a successful bind, and does not raise the
    // window.
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return 1;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    // The row is looked up before any panel exists and only feeds the Create call for a new panel.
    const int row = FindSupportedDeviceRow(s.vendorId, s.productId, s.deviceType, 0);
    // Checked before creating, so a second interface, or the partner of a device already listed,
    // reuses its panel instead of adding one.
    const bool exists = HasDevicePanel(slot);
    bool bound = true;
    switch (s.deviceType) {
        case kKeyboardWired:
        case kKeyboardReceiver:
            if (!exists) CreateKeyboardPanel(row, 0);
            bound = AttachKeyboard(slot);
            break;
        case kMouseWired:
        case kMouseReceiver:
            if (!exists) CreateMousePanel(row, 0);
            bound = AttachMouse(slot);
            break;
        case HidDeviceSlot::kTypeMousePad:
            if (!exists) CreateMousePadPanel(row, 0);
            bound = AttachMousePad(slot);
            break;
        case HidDeviceSlot::kTypeHeadset:
            if (!exists) CreateHeadsetPanel(row, 0);
            bound = AttachHeadset(slot);
            break;
        default:
            break;
    }
    // Runs for every in-range slot, including types that reach the default case.
    RaiseWindow();
    // 0 only when a family handler reports that the channel could not be opened; a slot with no
    // bound page or an unknown type still counts as bound.
    return bound ? 1 : 0;
}

void CMainWnd::OnDeviceSlotDetached(int slot) {
    // Detach never removes a panel: the entry stays in the list and only its page is closed or
    // moved.
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
    switch (m_slots[static_cast<size_t>(slot)].deviceType) {
        case kKeyboardWired:
        case kKeyboardReceiver:
            DetachKeyboard(slot);
            break;
        case kMouseWired:
        case kMouseReceiver:
            DetachMouse(slot);
            break;
        case HidDeviceSlot::kTypeMousePad:
            DetachMousePad(slot);
            break;
        case HidDeviceSlot::kTypeHeadset:
            DetachHeadset(slot);
            break;
        default:
            break;
    }
}

// The wired and receiver types passed here let the shared handler tell which side of the pair the
// slot is.
bool CMainWnd::AttachKeyboard(int slot) {
    return AttachPartnered(slot, kKeyboardWired, kKeyboardReceiver, m_keyboards);
}
bool CMainWnd::AttachMouse(int slot) { return AttachPartnered(slot, kMouseWired, kMouseReceiver, m_mice); }
bool CMainWnd::AttachMousePad(int slot) { return AttachSingle(slot, m_mousePads); }
bool CMainWnd::AttachHeadset(int slot) { return AttachSingle(slot, m_headsets); }
void CMainWnd::DetachKeyboard(int slot) { DetachPartnered(slot, kKeyboardWired, kKeyboardReceiver, m_keyboards); }
void CMainWnd::DetachMouse(int slot) { DetachPartnered(slot, kMouseWired, kMouseReceiver, m_mice); }
void CMainWnd::DetachMousePad(int slot) { DetachSingle(slot, m_mousePads); }
void CMainWnd::DetachHeadset(int slot) { DetachSingle(slot, m_headsets); }

// --- Pages and records -------------------------------------------------------------

CCorvaneUSBDevice* CMainWnd::FindBoundPage(const DeviceList& list, const HidDeviceSlot& record) {
    // Null pages are skipped and the first page whose stored record is the same device wins;
    // nullptr means no page is bound, which every caller treats as nothing to do.
    for (CCorvaneUSBDevice* page : list) {
        if (page && page->GetSlotRecord().IsSameDevice(record)) return page;
    }
    return nullptr;
}

// A receiver slot with a partner is matched through its wired row: a keyboard
// or mouse page stays bound to the wired row's record on either connection.
const HidDeviceSlot& CMainWnd::PageRecordOf(int slot) {
    // The index is not checked: callers pass a slot they have already validated.
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    const bool receiver = s.deviceType == kKeyboardReceiver || s.deviceType == kMouseReceiver;
    // Unlike HasDevicePanel, no back-link is required here. Example: a receiver at row 4 with
    // partnerRow 1 yields m_slots[1], while a receiver without a partner, or with partnerRow past
    // the end, yields its own row.
    if (receiver && s.hasPartner && s.partnerRow < m_slots.size()) return m_slots[s.partnerRow];
    return s;
}

bool CMainWnd::IsPartnerConnected(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return false;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    if (!s.hasPartner || s.partnerRow >= m_slots.size()) return false;
    const HidDeviceSlot& p = m_slots[s.partnerRow];
    // The link must hold both ways: if the partner row names another row as its partner, or has no
    // path, the pair counts as not connected even though this row points at it.
    return p.partnerRow == slot && p.connected != 0 && !p.devicePath.empty();
}

bool CMainWnd::HasDevicePanel(int slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return false;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    const HidDeviceSlot* r = &s;
    // An auxiliary slot looks for the first row with the same ids whose auxiliary is 0 and, for a
    // partnered receiver, goes on to that row's partner; with no such row it is matched as itself.
    if (s.auxiliary == kAuxiliary) {
        for (const HidDeviceSlot& other : m_slots) {
            if (other.productId == s.productId && other.vendorId == s.vendorId && other.deviceType == s.deviceType &&
                other.auxiliary == 0) {
                r = &other;
                const bool receiver = other.deviceType == kKeyboardReceiver || other.deviceType == kMouseReceiver;
                if (receiver && other.hasPartner && other.partnerRow < m_slots.size()) r = &m_slots[other.partnerRow];
                break;
            }
        }
    } else if ((s.deviceType == kKeyboardReceiver || s.deviceType == kMouseReceiver) && s.hasPartner &&
               s.partnerRow < m_slots.size() && m_slots[s.partnerRow].partnerRow == slot) {
        r = &m_slots[s.partnerRow];
    }
    // Entries are matched through their page's record, so a panel counts as present whichever row
    // it was bound through.
    for (int i = 0, n = DeviceEntryCount(); i < n; ++i) {
        CDeviceOptionUI* entry = DeviceEntry(i);
        if (entry && entry->GetDevice() && entry->GetDevice()->GetSlotRecord().IsSameDevice(*r)) return true;
    }
    return false;
}

// --- Attach --------------------------------------------------------------------------

// Steps shared by every family once the channel is open: the entry is shown
// (and selected when no device was shown before) unless the receiver has yet
// to report its device linked, and its connect timer starts the page.
void CMainWnd::ShowAttachedEntry(CCorvaneUSBDevice* page, bool show) {
    // first stays true only while no entry in the whole list is shown; index is the first entry
    // bound to this page.
    bool first = true;
    int index = -1;
    for (int i = 0, n = DeviceEntryCount(); i < n; ++i) {
        CDeviceOptionUI* entry = DeviceEntry(i);
        if (!entry) continue;
        if (entry->IsShown()) first = false;
        if (index < 0 && entry->GetDevice() == page) index = i;
    }
    // A page without an entry gets neither display nor connect timer.
    if (index < 0) return;
    if (show) ShowDevice(index, 1, first ? 1 : 0);
    // The timer starts even when the entry is not shown, so a receiver page is still started by
    // its timer.
    DeviceEntry(index)->StartConnectTimer();
}

bool CMainWnd::AttachPartnered(int slot, int wiredType, int receiverType, const DeviceList& list) {
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    // An auxiliary interface only opens an event channel; it never touches the command channel and
    // always reports success.
    if (s.auxiliary == kAuxiliary) {
        AttachAuxInterface(slot, s.deviceType);
        return true;
    }
    if (s.auxiliary != 0) return true;
    // With the partner connected, one channel already serves the pair: a cable arrival hands over
    // to SwitchPage, which flips the channel to the interface not in use, while a receiver arrival
    // changes nothing.
    if (IsPartnerConnected(slot)) {
        if (s.deviceType == wiredType) return SwitchPage(slot);
        return true;
    }
    const bool receiver = s.deviceType == receiverType;
    // A copy, not a reference into m_slots, is what OpenAttachedPage stores in the page.
    const HidDeviceSlot record = PageRecordOf(slot);
    CCorvaneUSBDevice* page = FindBoundPage(list, record);
    // No page in the family list matches, which counts as success, not as a failed open.
    if (!page) return true;
    return OpenAttachedPage(slot, page, record, s.devicePath, receiver);
}

bool CMainWnd::AttachSingle(int slot, const DeviceList& list) {
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    if (s.auxiliary == kAuxiliary) {
        AttachAuxInterface(slot, s.deviceType);
        return true;
    }
    if (s.auxiliary != 0) return true;
    // Matched on the slot's own record, since a single device has no partner row to map through.
    CCorvaneUSBDevice* page = FindBoundPage(list, s);
    if (!page) return true;
    // A failed open returns false before the event channel is tried.
    if (!OpenAttachedPage(slot, page, s, s.devicePath, false)) return false;
    // The events of such a device come on this interface: no other slot
    // would ever open its event channel.
    if (s.CarriesEvents()) AttachAuxInterface(slot, s.deviceType);
    return true;
}

// Opens the page's command channel on the slot's path (under the channel's
// I/O lock, as every owner opens it), then shows its entry. An open channel is
// left as it is; false only when the open failed.
bool CMainWnd::OpenAttachedPage(int slot, CCorvaneUSBDevice* page, const HidDeviceSlot& record,
                                const std::wstring& path, bool receiver) {
    CDeviceProtocol& channel = page->CommandChannel();
    // An open channel returns true at once: its mode and record stay as they are, and the entry is
    // neither shown nor timed again.
    if (channel.IsOpen()) return true;
    bool opened;
    {
        CDeviceProtocol::OwnerLock lock(channel);
        // A receiver open uses the m_receiver handle and a wired one m_wired; DetachSingle relies
        // on single devices always using m_wired.
        opened = OpenHandle(receiver ? channel.m_receiver : channel.m_wired, path);
        if (opened) {
            channel.SetOpen(true);
            channel.SetConnectMode(receiver ? CDeviceProtocol::kConnectReceiver : CDeviceProtocol::kConnectWired);
            // Open flag, connect mode and record are set under the lock and only after a
            // successful open, so a failure leaves the channel closed with its old record.
            page->SetSlotRecord(record);
        }
    }
    if (!opened) {
        DeviceTrace(L"attach: slot %d (%ls) could not be opened", slot, page->GetDeviceName().GetData());
        return false;
    }
    DeviceTrace(L"attach: slot %d %ls %ls", slot, page->GetDeviceName().GetData(), receiver ? L"receiver" : L"wired");
    // Only the wired case passes show as true; a receiver entry gets its connect timer without
    // being shown.
    ShowAttachedEntry(page, !receiver);
    return true;
}

void CMainWnd::AttachAuxInterface(int slot, int slotType) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    switch (slotType) {
        case kKeyboardWired:
        case kMouseWired:
            // Every page in the family is checked, so each matching page is handled, not only the
            // first.
            for (CCorvaneUSBDevice* page : slotType == kKeyboardWired ? m_keyboards : m_mice) {
                const HidDeviceSlot record = page->GetSlotRecord();
                // A page with a closed event channel opens it on this slot's path when the ids
                // match; a page whose channel is already open reopens it only when this slot's ids
                // match those of the row its record names as partner.
                if (!page->IsEventChannelOpen()) {
                    if (SameIds(s, record)) {
                        DeviceTrace(L"attach: slot %d event channel of %ls", slot, page->GetDeviceName().GetData());
                        page->OpenEventChannel(s.devicePath, slotType);
                    }
                } else if (record.hasPartner && record.partnerRow < m_slots.size() &&
                           SameIds(s, m_slots[record.partnerRow])) {
                    DeviceTrace(L"attach: slot %d event channel of %ls reopened", slot,
                                page->GetDeviceName().GetData());
                    page->ReopenEventChannel(s.devicePath, slotType);
                }
            }
            break;
        case kKeyboardReceiver:
        case kMouseReceiver: {
            // Page records carry the wired row's ids, so a partnered receiver is matched through
            // that row; without a valid partner it is matched as itself.
            const HidDeviceSlot& match = s.hasPartner && s.partnerRow < m_slots.size() ? m_slots[s.partnerRow] : s;
            for (CCorvaneUSBDevice* page : slotType == kKeyboardReceiver ? m_keyboards : m_mice) {
                // A page already listening on a receiver is left alone, even if its record
                // matches.
                if (page->IsEventChannelOnReceiver() || !SameIds(match, page->GetSlotRecord())) continue;
                DeviceTrace(L"attach: slot %d receiver event channel of %ls", slot, page->GetDeviceName().GetData());
                page->OpenEventChannel(s.devicePath, slotType);
            }
            break;
        }
        case HidDeviceSlot::kTypeMousePad:
        case HidDeviceSlot::kTypeHeadset:
            for (CCorvaneUSBDevice* page : slotType == HidDeviceSlot::kTypeMousePad ? m_mousePads : m_headsets) {
                // Pages with an open event channel are skipped, so a repeated arrival does not
                // open a second listener.
                if (page->IsEventChannelOpen() || !SameIds(s, page->GetSlotRecord())) continue;
                DeviceTrace(L"attach: slot %d event channel of %ls", slot, page->GetDeviceName().GetData());
                page->OpenEventChannel(s.devicePath, slotType);
            }
            break;
        default:
            break;
    }
}

// --- Detach ----------------------------------------------------------------------------

void CMainWnd::DetachPartnered(int slot, int wiredType, int /*receiverType*/, const DeviceList& list) {
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    if (s.auxiliary == kAuxiliary) {
        DetachAuxInterface(slot, s.deviceType);
        return;
    }
    if (s.auxiliary != 0) return;
    // A receiver lost while its cable stays connected returns here without touching the page.
    if (IsPartnerConnected(slot)) {
        // The cable was pulled while the receiver stays: the page moves there.
        if (s.deviceType == wiredType) SwitchPage(slot);
        return;
    }
    if (list.empty()) return;
    CCorvaneUSBDevice* page = FindBoundPage(list, PageRecordOf(slot));
    if (!page) return;
    // The open flag is cleared and both handles close under the owner lock, as on opening; both
    // close because a partnered page may have used either.
    CDeviceProtocol& channel = page->CommandChannel();
    {
        CDeviceProtocol::OwnerLock lock(channel);
        channel.SetOpen(false);
        channel.m_wired.Close();
        channel.m_receiver.Close();
    }
    DeviceTrace(L"detach: slot %d %ls", slot, page->GetDeviceName().GetData());
    // Pending key edits for this page are dropped before its entry is unselected; the page's event
    // channel is left to the auxiliary slot's own detach.
    DropPendingKeyEdits(page);
    if (CDeviceOptionUI* entry = page->GetDeviceOption()) UnselectDevice(entry->GetBindTabIndex());
}

void CMainWnd::DetachSingle(int slot, const DeviceList& list) {
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    if (s.auxiliary == kAuxiliary) {
        DetachAuxInterface(slot, s.deviceType);
        return;
    }
    if (s.auxiliary != 0 || list.empty()) return;
    CCorvaneUSBDevice* page = FindBoundPage(list, s);
    if (!page) return;
    // Its listener goes with the interface, so that the next arrival (a new
    // path) opens the event channel again.
    if (s.CarriesEvents()) DetachAuxInterface(slot, s.deviceType);
    CDeviceProtocol& channel = page->CommandChannel();
    {
        CDeviceProtocol::OwnerLock lock(channel);
        channel.SetOpen(false);
        // Only m_wired is closed, since OpenAttachedPage opens single devices with receiver false.
        channel.m_wired.Close();
    }
    DeviceTrace(L"detach: slot %d %ls", slot, page->GetDeviceName().GetData());
    DropPendingKeyEdits(page);
    if (CDeviceOptionUI* entry = page->GetDeviceOption()) UnselectDevice(entry->GetBindTabIndex());
}

void CMainWnd::DetachAuxInterface(int slot, int slotType) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    switch (slotType) {
        case kKeyboardWired:
        case kMouseWired:
            for (CCorvaneUSBDevice* page : slotType == kKeyboardWired ? m_keyboards : m_mice) {
                // Each matching page with an open event channel is closed; pages of other models
                // are skipped by SameIds.
                if (!page->IsEventChannelOpen() || !SameIds(s, page->GetSlotRecord())) continue;
                DeviceTrace(L"detach: slot %d event channel of %ls", slot, page->GetDeviceName().GetData());
                page->CloseEventChannel(slotType);
            }
            break;
        case kKeyboardReceiver:
        case kMouseReceiver: {
            // Matched through the wired row as on attach, so the page found here is the one
            // AttachAuxInterface opened.
            const HidDeviceSlot& match = s.hasPartner && s.partnerRow < m_slots.size() ? m_slots[s.partnerRow] : s;
            for (CCorvaneUSBDevice* page : slotType == kKeyboardReceiver ? m_keyboards : m_mice) {
                // Only channels on the receiver close, so a page listening on the cable keeps its
                // listener when the receiver goes.
                if (!page->IsEventChannelOnReceiver() || !SameIds(match, page->GetSlotRecord())) continue;
                DeviceTrace(L"detach: slot %d receiver event channel of %ls", slot, page->GetDeviceName().GetData());
                page->CloseEventChannel(slotType);
            }
            break;
        }
        case HidDeviceSlot::kTypeMousePad:
        case HidDeviceSlot::kTypeHeadset:
            for (CCorvaneUSBDevice* page : slotType == HidDeviceSlot::kTypeMousePad ? m_mousePads : m_headsets) {
                if (!page->IsEventChannelOpen() || !SameIds(s, page->GetSlotRecord())) continue;
                DeviceTrace(L"detach: slot %d event channel of %ls", slot, page->GetDeviceName().GetData());
                page->CloseEventChannel(slotType);
            }
            break;
        default:
            break;
    }
}

// --- Switching between cable and receiver ----------------------------------------------

void CMainWnd::SwitchConnection(int slot, int /*auxiliary*/) { SwitchPage(slot); }

bool CMainWnd::SwitchPage(int slot) {
    // An invalid slot or a slot without a partner reports true: there is nothing to switch, and
    // callers must not take it as failure.
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return true;
    const HidDeviceSlot& s = m_slots[static_cast<size_t>(slot)];
    if (!s.hasPartner || s.partnerRow >= m_slots.size()) return true;
    const int partner = s.partnerRow;
    CDeviceOptionUI* entry = nullptr;
    // The first entry whose page record is either row of the pair wins, since a page may hold the
    // wired or the receiver record.
    for (int i = 0, n = DeviceEntryCount(); i < n && !entry; ++i) {
        CDeviceOptionUI* candidate = DeviceEntry(i);
        if (!candidate || !candidate->GetDevice()) continue;
        const HidDeviceSlot record = candidate->GetDevice()->GetSlotRecord();
        if (record.IsSameDevice(s) || record.IsSameDevice(m_slots[static_cast<size_t>(partner)])) entry = candidate;
    }
    if (!entry) return true;
    CCorvaneUSBDevice* page = entry->GetDevice();
    CDeviceProtocol& channel = page->CommandChannel();
    // The mode is read before the lock, and the rest of the switch decides from this one value.
    const bool wasReceiver = channel.IsReceiverMode();
    // The interface that is not in use now.
    const std::wstring path = m_slots[static_cast<size_t>(wasReceiver ? slot : partner)].devicePath;
    bool opened;
    {
        CDeviceProtocol::OwnerLock lock(channel);
        // The channel is marked closed while the handle changes; OpenHandle closes and reopens
        // only the handle it is given.
        channel.SetOpen(false);
        opened = OpenHandle(wasReceiver ? channel.m_wired : channel.m_receiver, path);
    }
    // A failed open returns false with the channel still marked closed and its mode unchanged.
    if (!opened) {
        DeviceTrace(L"switch: %ls could not open %ls", page->GetDeviceName().GetData(), path.c_str());
        return false;
    }
    // Marked open again, and the receiver mode flipped, only after the new handle has opened.
    channel.SetOpen(true);
    channel.m_receiverMode.store(wasReceiver ? 0 : 1);
    DeviceTrace(L"switch: %ls to %ls", page->GetDeviceName().GetData(), wasReceiver ? L"wired" : L"receiver");

    // Moving to the receiver: with power shown, up to kLinkQueries link queries run and their
    // callback finishes the switch; without it the switch finishes at once as linked.
    if (!wasReceiver) {
        channel.SetConnectMode(CDeviceProtocol::kConnectReceiver);
        if (page->GetShowPower()) {
            // Every query runs on the page's worker, the first one too: a
            // receiver that leaves one unanswered holds none of the window's
            // messages for the query's waits.
            entry->StartLinkQueries(kLinkQueries,
                                    [this, page, entry](bool linked) { FinishReceiverSwitch(page, entry, linked); });
            return true;
        }
        FinishReceiverSwitch(page, entry, true);
        return true;
    }

    // Moving to the cable needs no link check: the connect timer restarts, the entry is reported
    // online by its current index, and the settings window closes.
    channel.SetConnectMode(CDeviceProtocol::kConnectWired);
    entry->StartConnectTimer();
    OnDeviceOnline(EntryIndexOf(page), 1);
    CloseSettingsWindow();
    // What a switch asks of the device is the program's own: the page's worker runs it.
    if (page->GetShowPower() && !page->StartStatusPoll()) page->PollStatusVia(page->OwnWork());
    return true;
}

void CMainWnd::FinishReceiverSwitch(CCorvaneUSBDevice* page, CDeviceOptionUI* entry, bool linked) {
    // One OwnWork value serves both the status poll and the connect request.
    const OwnRun run = page->OwnWork();
    if (page->GetShowPower() && !page->StartStatusPoll()) page->PollStatusVia(run);
    // Unlinked: only the online check is armed; no keep-alive restart, connect or settings close
    // follows here.
    if (!linked) {
        DeviceTrace(L"switch: %ls receiver does not reach its device; online check armed",
                    page->GetDeviceName().GetData());
        entry->StartOnlineCheck(CDeviceOptionUI::kFirstOnlineCheckMs);
        return;
    }
    entry->RestartKeepAlive();
    entry->StartOnlineCheck(CDeviceOptionUI::kFirstOnlineCheckMs);
    page->ConnectVia(run, {});
    CloseSettingsWindow();
}

void CMainWnd::CloseSettingsWindow() {
    // SendMessageW waits for the settings window to handle WM_CLOSE; a stale handle is skipped by
    // IsWindow.
    if (m_hSettingsWnd && win::IsWindow(m_hSettingsWnd)) win::SendMessageW(m_hSettingsWnd, win::WM_CLOSE, 0, 0);
}
