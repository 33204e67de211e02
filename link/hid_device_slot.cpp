/*
 * Works out which supported HID interface a device path names, and supplies the table of supported
 * interfaces that discovery matches against. The path parsers find a key case-insensitively and
 * read the hexadecimal digits after it. ParseHeadsetIds and DiscoveryDeviceRows build a copy of
 * the built-in table in which, under the simulated backend, the headset row takes ids from the
 * environment. DiscoveryDeviceTable caches one such copy per pair of variable values. IsSameDevice
 * and CarriesEvents compare and classify rows.
 */
#include "link/hid_device_slot.h"

#include "link/base/product_ids.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

using S = HidDeviceSlot;

constexpr std::uint16_t kControlPage = 0xFF1C;
constexpr std::uint16_t kControlUsage = 0x92;
constexpr std::uint16_t kConsumerPage = 0x0C;
constexpr std::uint16_t kConsumerUsage = 0x01;

// Folds only ASCII A–Z. The keys are given in lower case, so matching ignores case for ASCII
// letters only.
wchar_t Lower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The -1 for any other character is what ends the digit loop in ParseAfterKey.
int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Position right after the first case-insensitive occurrence of key (given in
// lower case), or null.
const wchar_t* FindAfterKey(const wchar_t* path, const wchar_t* key) {
    if (path == nullptr) {
        return nullptr;
    }
    // Tries every start position in turn. At each one the key is compared until a mismatch or the
    // end of either string, so a key cut off by the end of the path is no match.
    for (const wchar_t* start = path; *start != 0; ++start) {
        const wchar_t* p = start;
        const wchar_t* k = key;
        while (*k != 0 && *p != 0 && Lower(*p) == *k) {
            ++p;
            ++k;
        }
        // The whole key was consumed, so p already points at the first character after it in the
        // path.
        if (*k == 0) {
            return p;
        }
    }
    return nullptr;
}

std::uint16_t ParseAfterKey(const wchar_t* path, const wchar_t* key) {
    const wchar_t* p = FindAfterKey(path, key);
    // An absent key and a key followed by no hexadecimal digit both give 0, since the loop below
    // does not run.
    if (p == nullptr) {
        return 0;
    }
    // Only the low 16 bits are kept, so the running value needs no more.
    std::uint32_t value = 0;
    // Example: "1a2b&…" gives 0x1, 0x1a, 0x1a2, 0x1a2b and stops at '&'. Five digits "12345" end
    // as (0x12340 | 5) & 0xFFFF = 0x2345.
    for (int digit; (digit = HexDigit(*p)) >= 0; ++p) {
        value = ((value << 4) | static_cast<std::uint32_t>(digit)) & 0xFFFFu;
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

bool HidDeviceSlot::IsSameDevice(const HidDeviceSlot& other) const {
    return vendorId == other.vendorId && productId == other.productId && interfaceNumber == other.interfaceNumber &&
           collection == other.collection && deviceType == other.deviceType && auxiliary == other.auxiliary &&
           usagePage == other.usagePage && usage == other.usage;
}

// In the built-in table, only the headset row has the control auxiliary value together with the
// consumer page. Every other control row uses the control page.
bool HidDeviceSlot::CarriesEvents() const { return auxiliary == kControlCollection && usagePage == kConsumerPage; }

std::uint16_t ParseVidFromPath(const wchar_t* path) { return ParseAfterKey(path, L"vid_"); }
std::uint16_t ParsePidFromPath(const wchar_t* path) { return ParseAfterKey(path, L"pid_"); }
std::uint16_t ParseInterfaceFromPath(const wchar_t* path) { return ParseAfterKey(path, L"&mi_"); }
std::uint16_t ParseCollectionFromPath(const wchar_t* path) { return ParseAfterKey(path, L"&col"); }

// GCC initialises the table at compile time; with clang and libstdc++ the empty
// path strings are built at start-up, so no static initialiser reads the table.
const HidDeviceSlot SupportedDeviceTable[kSupportedDeviceCount] = {
    // vendor, product, interface, collection, type, auxiliary, usage page, usage, has partner, partner row
    {kSupportedVendorId, kPidKeyboardCable, 1, 4, S::kTypeKeyboardCable, S::kControlCollection, kControlPage,
     kControlUsage, 1, 2},
    {kSupportedVendorId, kPidKeyboardCable, 1, 3, S::kTypeKeyboardCable, S::kConsumerCollection, kConsumerPage,
     kConsumerUsage, 1, 3},
    {kSupportedVendorId, kPidKeyboardReceiver, 1, 4, S::kTypeKeyboardReceiver, S::kControlCollection, kControlPage,
     kControlUsage, 1, 0},
    {kSupportedVendorId, kPidKeyboardReceiver, 1, 3, S::kTypeKeyboardReceiver, S::kConsumerCollection, kConsumerPage,
     kConsumerUsage, 1, 1},
    {kSupportedVendorId, kPidMouseCable, 1, 4, S::kTypeMouseCable, S::kControlCollection, kControlPage, kControlUsage,
     1, 6},
    {kSupportedVendorId, kPidMouseCable, 1, 3, S::kTypeMouseCable, S::kConsumerCollection, kConsumerPage,
     kConsumerUsage, 1, 7},
    {kSupportedVendorId, kPidMouseReceiver, 1, 4, S::kTypeMouseReceiver, S::kControlCollection, kControlPage,
     kControlUsage, 1, 4},
    {kSupportedVendorId, kPidMouseReceiver, 1, 3, S::kTypeMouseReceiver, S::kConsumerCollection, kConsumerPage,
     kConsumerUsage, 1, 5},
    {kSupportedVendorId, kPidMousePad, 1, 4, S::kTypeMousePad, S::kControlCollection, kControlPage, kControlUsage, 0,
     0},
    {kSupportedVendorId, kPidMousePad, 1, 3, S::kTypeMousePad, S::kConsumerCollection, kConsumerPage, kConsumerUsage, 0,
     0},
    {0, 0, 3, 0, S::kTypeHeadset, S::kControlCollection, kConsumerPage, kConsumerUsage, 0, 0},
};

// Example: "12ab:34cd" gives vendor 0x12AB and product 0x34CD. "12ab:34cd5", "12ab-34cd" and
// "0:34cd" are rejected. The outputs are written only once every check has passed.
bool ParseHeadsetIds(const char* text, std::uint16_t* vendorId, std::uint16_t* productId) {
    if (!text) return false;
    unsigned long ids[2] = {};
    const char* p = text;
    for (int i = 0; i < 2; ++i) {
        char* end = nullptr;
        // strtoul would skip leading white space and accept a sign. Requiring a hexadecimal digit
        // first rules both out.
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
        ids[i] = std::strtoul(p, &end, 16);
        // Rejects more than four digits and a zero id.
        if (end == p || end - p > 4 || ids[i] == 0) return false;
        p = end;
        // After the first id a colon must follow; it is stepped over.
        if (i == 0 && *p++ != ':') return false;
    }
    // Any character left after the second id fails the whole text.
    if (*p != '\0') return false;
    *vendorId = static_cast<std::uint16_t>(ids[0]);
    *productId = static_cast<std::uint16_t>(ids[1]);
    return true;
}

namespace {

// Without backend "sim" and valid ids, the copy equals the built-in table, so the headset row
// keeps ids 0 and no path binds it.
std::vector<HidDeviceSlot> DiscoveryDeviceRows(const char* backend, const char* headsetIds) {
    std::vector<HidDeviceSlot> rows(std::begin(SupportedDeviceTable), std::end(SupportedDeviceTable));
    std::uint16_t vid = 0, pid = 0;
    if (backend && std::strcmp(backend, "sim") == 0 && ParseHeadsetIds(headsetIds, &vid, &pid)) {
        rows[kHeadsetSlotRow].vendorId = vid;
        rows[kHeadsetSlotRow].productId = pid;
    }
    return rows;
}

}  // namespace

const HidDeviceSlot* DiscoveryDeviceTable() {
    // One table per pair of values the variables have had, kept for the life
    // of the process: a table handed out stays valid while the scan thread
    // walks it, also when the variables change under it (tests do).
    static std::mutex mutex;
    static std::map<std::pair<std::string, std::string>, std::vector<HidDeviceSlot>> tables;
    // The variables are read before the lock is taken. Only the map access needs the mutex.
    const char* backend = std::getenv("TAVRIK_HID_BACKEND");
    const char* headsetIds = std::getenv("TAVRIK_HEADSET_IDS");
    std::lock_guard lock(mutex);
    // An unset variable and an empty one map to the same key and so share one table. try_emplace
    // builds nothing when the key is already present.
    auto [at, made] = tables.try_emplace({backend ? backend : "", headsetIds ? headsetIds : ""});
    if (made) at->second = DiscoveryDeviceRows(backend, headsetIds);
    // Map nodes do not move when other keys are added, and a table's vector is never changed after
    // it is built. So this pointer stays valid.
    return at->second.data();
}
