// One pass of the device scan thread: the presence check of the bound slots,
// then, while a slot is free, the enumeration of the HID interfaces and the
// claim of every supported one. The main window binds or drops each slot on
// its own thread while this thread waits for the reply.
//
// While a slot is free the interfaces are listed on every pass anyway: a
// bound path is then present when the list holds it, without opening it.
// Only with every slot bound does the presence check open the bound paths.
//
// A pass tells the caller what it left to try again soon; the ids a path
// carries are read from its text once, while it stays listed.

#include <algorithm>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "link/debug_log.h"
#include "link/hid_device.h"
#include "platform/hid/hid_api.h"
#include "platform/os/message_queue.h"
#include "link/device/device_trace.h"
#include "shell/main/device_scan_thread.h"
#include "shell/main/main_wnd.h"
#include "shell/controls/process_state.h"

namespace {

// The enumeration object lives as long as the process; only the scan thread uses it.
CHidDevice& EnumerationDevice() {
    static CHidDevice device;
    return device;
}

bool IsPresent(const std::wstring& path) {
    win::HANDLE handle = win::CreateFileW(path.c_str(), 0, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE, nullptr,
                                          win::OPEN_EXISTING, 0, nullptr);
    if (handle == nullptr || handle == win::INVALID_HANDLE_VALUE) return false;
    win::CloseHandle(handle);
    return true;
}

win::HWND Target(CMainWnd& window) {
    win::HWND hwnd = MainWindowHandle.load();
    return hwnd != nullptr ? hwnd : window.GetHWND();
}

// The paths of the pass's enumeration; empty when the pass listed nothing.
// Only the scan thread uses it, and it keeps its room from pass to pass.
std::vector<std::wstring_view>& ListedPaths() {
    static std::vector<std::wstring_view> paths;
    return paths;
}

// With `listed` null the bound paths are opened to tell whether they are there.
void CheckPresence(CMainWnd& window, const std::vector<std::wstring_view>* listed) {
    std::vector<HidDeviceSlot>& slots = window.Slots();
    std::vector<int> lost;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].connected == 0) continue;
        const bool present =
            listed ? std::ranges::find(*listed, slots[i].devicePath) != listed->end() : IsPresent(slots[i].devicePath);
        if (!present) lost.push_back(static_cast<int>(i));
    }
    for (int index : lost) {
        slots[static_cast<size_t>(index)].connected = 0;
        slots[static_cast<size_t>(index)].devicePath.clear();
        DeviceTrace(L"scan: slot %d lost", index);
        win::SendMessageW(Target(window), WM_DEVICE_LOST, static_cast<win::WPARAM>(index), 0);
    }
}

// The ids of a path's text, by path, for the paths of the last listing.
struct PathIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t collection = 0;
    std::uint16_t interfaceNumber = 0;
    unsigned listing = 0;  // the last listing that held the path
};

class PathIdCache {
public:
    const PathIds& Find(std::wstring_view path) {
        auto at = ids_.find(path);
        if (at == ids_.end()) {
            at = ids_.emplace(std::wstring(path), PathIds{}).first;
            const wchar_t* text = at->first.c_str();
            at->second.vendorId = ParseVidFromPath(text);
            at->second.productId = ParsePidFromPath(text);
            at->second.collection = ParseCollectionFromPath(text);
            at->second.interfaceNumber = ParseInterfaceFromPath(text);
        }
        at->second.listing = listing_;
        return at->second;
    }
    // Forgets the paths the ending listing did not hold.
    void EndListing() {
        std::erase_if(ids_, [this](const auto& entry) { return entry.second.listing != listing_; });
        ++listing_;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view path) const { return std::hash<std::wstring_view>{}(path); }
    };
    std::unordered_map<std::wstring, PathIds, Hash, std::equal_to<>> ids_;
    unsigned listing_ = 0;
};

// Only the scan thread uses it.
PathIdCache& PathIdsOfListing() {
    static PathIdCache cache;
    return cache;
}

enum class Claim { Done, Retry };

Claim ClaimPath(CMainWnd& window, CHidDevice& device, std::wstring_view listedPath) {
    const wchar_t* path = listedPath.data();
    const PathIds& ids = PathIdsOfListing().Find(listedPath);
    HidDeviceSlot candidate;
    candidate.vendorId = ids.vendorId;
    candidate.productId = ids.productId;
    candidate.collection = ids.collection;
    candidate.interfaceNumber = ids.interfaceNumber;
    if (!window.IsSupportedInterface(candidate)) return Claim::Done;
    candidate.devicePath = path;
    // Not there any more, or not open to this user yet (its permissions are
    // being set): tried again soon.
    if (!device.Open(path, TRUE, FALSE, TRUE, FALSE)) return Claim::Retry;
    candidate.vendorId = device.m_attributes.VendorID;
    candidate.productId = device.m_attributes.ProductID;
    candidate.usagePage = device.m_caps.UsagePage;
    candidate.usage = device.m_caps.Usage;
    device.Close();
    int slot = -1;
    if (!window.ClaimSlot(candidate, slot)) return Claim::Done;
    DeviceTrace(L"scan: slot %d bound to %ls", slot, path);
    const win::LRESULT bound = win::SendMessageW(Target(window), WM_DEVICE_BOUND, static_cast<win::WPARAM>(slot), 0);
    if (bound == 0) {
        // The page could not open its command channel: free the slot so
        // that the next pass claims and binds it again.
        std::vector<HidDeviceSlot>& slots = window.Slots();
        slots[static_cast<size_t>(slot)].connected = 0;
        slots[static_cast<size_t>(slot)].devicePath.clear();
        DeviceTrace(L"scan: slot %d not bound, freed for the next pass", slot);
        return Claim::Retry;
    }
    return Claim::Done;
}

// Lists the HID interfaces into ListedPaths(); false when they cannot be listed.
bool ListInterfaces(CHidDevice& device) {
    // Logged once per run of failures; the scan keeps trying every pass.
    static bool failing = false;
    if (!device.BeginEnumeration()) {
        DeviceTrace(L"scan: the HID interfaces cannot be listed; trying again next pass");
        if (!failing) WriteDiagnostic("device scan: the HID interfaces cannot be listed");
        failing = true;
        return false;
    }
    failing = false;
    std::vector<std::wstring_view>& listed = ListedPaths();
    while (const wchar_t* path = device.NextPath()) listed.emplace_back(path);
    return true;
}

void EndListing(CHidDevice& device) {
    PathIdsOfListing().EndListing();
    ListedPaths().clear();
    device.FreePathList();
}

}  // namespace

void DeviceScanPass(CMainWnd& window, DeviceScanRetries& left) {
    left.clear();
    CHidDevice& device = EnumerationDevice();
    const bool slotFree = !window.AllSlotsConnected();
    bool listed = slotFree && ListInterfaces(device);
    CheckPresence(window, listed ? &ListedPaths() : nullptr);
    if (!window.AllSlotsConnected()) {
        // A slot lost just now, when every slot was bound and nothing was
        // listed, is claimed again in this pass; a listing that failed in
        // this pass is not tried twice.
        if (!slotFree) listed = ListInterfaces(device);
        if (!listed) {
            left.emplace_back();
            return;
        }
        for (std::wstring_view path : ListedPaths())
            if (ClaimPath(window, device, path) == Claim::Retry) left.emplace_back(path);
    }
    if (listed) EndListing(device);
}
