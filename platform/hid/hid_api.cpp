/*
 * Implements the Windows HID and device-installation calls over the current tavrik::hid backend.
 * SetupDiGetClassDevsW snapshots the paths of present collections into a DevInfoSet handle, which
 * the enumerate and detail calls read through the index kept in
 * SP_DEVICE_INTERFACE_DATA::Reserved. CreateFileW lists the nodes again, matches the path,
 * registers a new OpenState with its node and wraps it in a HidFileObject handle. The remaining
 * calls resolve that handle back to its OpenState and act on it or its node, reporting errors
 * through SetLastError.
 */
#include "platform/hid/hid_api.h"

#include "platform/hid/hid_backend.h"
#include "platform/hid/open_state.h"
#include "platform/hid/preparsed_data.h"

#include <cstddef>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

namespace win {
namespace {

using tavrik::hid::OpenState;

constexpr GUID kHidGuid{0x4d1e55b2, 0xf16f, 0x11cf, {0x88, 0xcb, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

bool SameGuid(const GUID& a, const GUID& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

// The handle object: closing it (its destruction) closes the open state and
// wakes whoever waits on it.
class HidFileObject : public detail::KernelObject {
public:
    explicit HidFileObject(std::shared_ptr<OpenState> state) : state(std::move(state)) {}
    // Runs when the last reference to the handle object goes; the state itself is shared, so a
    // state that Lookup returned stays usable while a call holds it.
    ~HidFileObject() override { state->Close(); }
    std::shared_ptr<OpenState> state;
};

// Paths captured when the set was made, indexed by member number; later plugs and unplugs do not
// change them.
class DevInfoSet : public detail::KernelObject {
public:
    std::vector<std::wstring> paths;
};

// Any handle that is not a HidFileObject, a device-info set included, gives null with
// ERROR_INVALID_HANDLE.
std::shared_ptr<OpenState> Lookup(HANDLE h) {
    auto object = detail::LookupAs<HidFileObject>(h);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->state;
}

// Stops at b's terminator, so it never reads past it: "ab" matches L"AB", L"A" fails at index 1,
// and L"ABC" fails the final check.
bool SamePath(const std::wstring& a, LPCWSTR b) {
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        if (b[i] == 0 || std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return b[i] == 0;
}

}  // namespace

void HidD_GetHidGuid(GUID* guid) {
    if (guid) *guid = kHidGuid;
}

HDEVINFO SetupDiGetClassDevsW(const GUID* classGuid, LPCWSTR, HWND, DWORD flags) {
    // A null class counts as HID; DIGCF_PRESENT is not required, since only present nodes are
    // collected below.
    if ((classGuid && !SameGuid(*classGuid, kHidGuid)) || !(flags & DIGCF_DEVICEINTERFACE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto backend = tavrik::hid::CurrentBackend();
    std::vector<std::shared_ptr<tavrik::hid::Node>> nodes;
    // An empty listing still gives an empty set; only a missing backend or a failed listing is an
    // error.
    if (!backend || !backend->ListNodes(&nodes)) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return INVALID_HANDLE_VALUE;
    }
    auto set = std::make_shared<DevInfoSet>();
    for (const auto& node : nodes) {
        if (!node->Present()) continue;
        // One path per top-level collection, in node order and then collection order, which fixes
        // the member indexes.
        for (std::size_t i = 0; i < node->CollectionCount(); ++i) set->paths.push_back(node->Path(i));
    }
    return detail::RegisterObject(set);
}

HANDLE GetHidChangeNotice() {
    auto backend = tavrik::hid::CurrentBackend();
    return backend ? backend->ChangeNotice() : nullptr;
}

BOOL RestartHidChangeNotice() {
    auto backend = tavrik::hid::CurrentBackend();
    // With no backend there is nothing to restart, and that counts as success.
    return backend == nullptr || backend->RestartChangeNotice() ? TRUE : FALSE;
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO set, void*, const GUID*, DWORD memberIndex, SP_DEVICE_INTERFACE_DATA* data) {
    auto info = detail::LookupAs<DevInfoSet>(set);
    if (!info || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (memberIndex >= info->paths.size()) {
        SetLastError(ERROR_NO_MORE_ITEMS);
        return FALSE;
    }
    data->InterfaceClassGuid = kHidGuid;
    data->Flags = 1;
    // The index plus one, so a zero Reserved marks data this call never filled: member 0 is stored
    // as 1 and read back as paths[0].
    data->Reserved = memberIndex + 1;
    return TRUE;
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* data,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* detail, DWORD detailSize, DWORD* requiredSize,
                                      void*) {
    auto info = detail::LookupAs<DevInfoSet>(set);
    if (!info || !data || data->Reserved == 0 || data->Reserved > info->paths.size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::wstring& path = info->paths[data->Reserved - 1];
    // A 10-character path needs 11 WCHARs past the offset of DevicePath, the last one for the
    // terminator.
    const DWORD need =
        static_cast<DWORD>(offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath) + (path.size() + 1) * sizeof(WCHAR));
    // Set before any buffer check, so a sizing call with a null detail still learns the size.
    if (requiredSize) *requiredSize = need;
    if (!detail) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // cbSize holds the fixed struct's size; detailSize carries the size of the whole buffer.
    if (detail->cbSize != sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (detailSize < need) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    WCHAR* out = reinterpret_cast<WCHAR*>(reinterpret_cast<unsigned char*>(detail) +
                                          offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath));
    std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL SetupDiDestroyDeviceInfoList(HDEVINFO set) {
    // The type check keeps this call from closing a device handle.
    if (!detail::LookupAs<DevInfoSet>(set)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(set);
}

HANDLE CreateFileW(LPCWSTR path, DWORD desiredAccess, DWORD shareMode, void*, DWORD creationDisposition, DWORD,
                   HANDLE) {
    if (!path || creationDisposition != OPEN_EXISTING || (desiredAccess & ~(GENERIC_READ | GENERIC_WRITE)) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto backend = tavrik::hid::CurrentBackend();
    std::vector<std::shared_ptr<tavrik::hid::Node>> nodes;
    // Nodes are listed afresh, so a path from an older snapshot opens only while its node is still
    // present.
    if (!backend || !backend->ListNodes(&nodes)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    for (const auto& node : nodes) {
        if (!node->Present()) continue;
        for (std::size_t i = 0; i < node->CollectionCount(); ++i) {
            if (!SamePath(node->Path(i), path)) continue;
            // A zero-access open skips the device-file check, so it works even where reading and
            // writing are refused.
            if (desiredAccess != 0 && !node->Accessible(desiredAccess)) {
                SetLastError(ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            auto state = std::make_shared<OpenState>(node, i, desiredAccess, shareMode);
            DWORD error = 0;
            // AddOpen applies the sharing rules against the node's other opens and supplies the
            // error code on refusal.
            if (!node->AddOpen(state, &error)) {
                SetLastError(error);
                return INVALID_HANDLE_VALUE;
            }
            HANDLE h = detail::RegisterObject(std::make_shared<HidFileObject>(state));
            // Cleared so the caller does not see a stale code from an earlier failure.
            SetLastError(ERROR_SUCCESS);
            return h;
        }
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
}

BOOLEAN HidD_GetAttributes(HANDLE device, HIDD_ATTRIBUTES* attributes) {
    auto state = Lookup(device);
    if (!state || !attributes) return FALSE;
    const auto& info = state->GetNode().Info();
    attributes->Size = sizeof(HIDD_ATTRIBUTES);
    attributes->VendorID = info.vendorId;
    attributes->ProductID = info.productId;
    attributes->VersionNumber = info.version;
    return TRUE;
}

BOOLEAN HidD_GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA* preparsed) {
    auto state = Lookup(device);
    if (!state || !preparsed) return FALSE;
    *preparsed = tavrik::hid::MakePreparsedData(state->SharedCollection());
    return TRUE;
}

BOOLEAN HidD_FreePreparsedData(PHIDP_PREPARSED_DATA preparsed) {
    // A pointer without the magic marker is refused; the marker is zeroed before the delete.
    if (!preparsed || preparsed->magic != HIDP_PREPARSED_DATA::kMagic) return FALSE;
    preparsed->magic = 0;
    delete preparsed;
    return TRUE;
}

BOOLEAN HidD_FlushQueue(HANDLE device) {
    auto state = Lookup(device);
    if (!state) return FALSE;
    state->Flush();
    return TRUE;
}

BOOLEAN HidD_SetOutputReport(HANDLE device, void* report, ULONG length) {
    auto state = Lookup(device);
    if (!state) return FALSE;
    // A fixed 5000 ms wait with no cancel event; only Ok counts as success.
    return state->Write(HidP_Output, report, length, 5000, nullptr) == HidIoResult::Ok ? TRUE : FALSE;
}

HidIoResult ReadReport(HANDLE device, void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs,
                       HANDLE cancelEvent) {
    // Zeroed before the lookup, so every failure, a bad handle included, leaves 0.
    if (transferred) *transferred = 0;
    auto state = Lookup(device);
    if (!state) return HidIoResult::Failed;
    return state->Read(buffer, length, transferred, timeoutMs, cancelEvent);
}

HidIoResult WriteReport(HANDLE device, const void* buffer, DWORD length, DWORD* transferred, DWORD timeoutMs,
                        HANDLE cancelEvent) {
    if (transferred) *transferred = 0;
    auto state = Lookup(device);
    if (!state) return HidIoResult::Failed;
    // The length must equal the collection's output length exactly; any other size fails before a
    // transfer.
    if (length != state->Collection().reportLength[HidP_Output]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return HidIoResult::Failed;
    }
    HidIoResult r = state->Write(HidP_Output, buffer, length, timeoutMs, cancelEvent);
    // Timed-out or cancelled writes leave *transferred at 0.
    if (r == HidIoResult::Ok && transferred) *transferred = length;
    return r;
}

BOOL CancelIo(HANDLE device) {
    auto state = Lookup(device);
    if (!state) return FALSE;
    state->CancelWaits();
    return TRUE;
}

}  // namespace win
