#pragma once
// Test support: how a write of the saved keys to an emulated keyboard or
// mouse ends when one command of it fails, by a save to the device and by
// the device's arrival. The key map and the session around it say whether
// the device holds the keys; the information read that opens the write is
// sent but decides nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "link/device/key_list_edit.h"
#include "link/device/keys_behind_mark.h"
#include "link/device_packet.h"
#include "platform/files/folders.h"
#include "tests/support/own_steps.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/emulator.h"

namespace tavrik::test {

struct KeyVerdictCase {
    const char* name;
    devsim::Fault fault;
    // How the key map's write ends; the mark stays and the user is told
    // unless it is written.
    KeyWrite keyMap;
};

inline std::vector<KeyVerdictCase> KeyVerdictCases() {
    using devsim::Fault;
    using devsim::FaultKind;
    return {
        {"information read unanswered", Fault{FaultKind::NoReply, 1, CMD_READ_INFO, 0, 0, 0}, KeyWrite::kWritten},
        {"information read refused", Fault{FaultKind::Status, 1, CMD_READ_INFO, 0, 0, 0xFF}, KeyWrite::kWritten},
        {"key map refused", Fault{FaultKind::Status, 1, CMD_WRITE_KEYMAP, 0, 0, 0xFF}, KeyWrite::kRefused},
        {"key map unanswered", Fault{FaultKind::NoReply, 1, CMD_WRITE_KEYMAP, 0, 0, 0}, KeyWrite::kNoAnswer},
        {"session begin refused", Fault{FaultKind::Status, 1, CMD_BEGIN, 0, 0, 0xFF}, KeyWrite::kRefused},
        {"session end refused", Fault{FaultKind::Status, 1, CMD_END, 0, 0, 0xFF}, KeyWrite::kRefused},
    };
}

enum class KeyWritePath { kSave, kArrival };

// The saved keys written by `path`: a save to the device, or the device's
// arrival (its write on a thread of its own, ended here as the page's entry
// would end it).
inline KeysWritten WriteSavedKeysBy(CCorvaneUSBDevice& page, KeyWritePath path) {
    if (path == KeyWritePath::kSave) return WriteSavedKeysThroughWorker(page);
    page.WriteKeysOnArrival();
    std::optional<KeysWritten> written;
    EXPECT_TRUE(WaitUntil(
        [&] {
            page.EndArrivalKeyWrite();
            written = page.TakeKeyRepair();
            return written.has_value();
        },
        std::chrono::seconds(5)))
        << "the arrival's write never ended";
    return written.value_or(KeysWritten{});
}

// The key map the device holds at page 0: 3 bytes for each of its keys.
inline std::vector<uint8_t> KeyMapOf(devsim::Emulator& device) {
    auto lock = device.Lock();
    const std::vector<uint8_t>& map = device.Memory().keyMap;
    return {map.begin(), map.begin() + 3 * std::ptrdiff_t(device.Memory().info[5])};
}

// Every case by both paths on `page`, bound to `device`, with its profile
// loaded and the device's tables read.
inline void ExpectKeyVerdicts(CCorvaneUSBDevice& page, devsim::Emulator& device) {
    KeyListEdit* keys = page.KeyEdits();
    ASSERT_NE(keys, nullptr);
    ASSERT_FALSE(keys->Saved().empty());
    const std::filesystem::path markFile = win::ToFsPath((page.GetUserDataFolder() + KeysBehindMark::kFileName).str());
    // The map a whole write leaves (this save makes the folder one that gave
    // keys, so that arrivals write them too).
    ASSERT_EQ(WriteSavedKeysThroughWorker(page).device.Outcome(), KeyWrite::kWritten);
    const std::vector<uint8_t> written = KeyMapOf(device);
    // What the device's map is overwritten with before each case.
    constexpr uint8_t kStale = 0xEE;
    ASSERT_FALSE(written.empty());
    ASSERT_NE(written, std::vector<uint8_t>(written.size(), kStale));

    for (const KeyVerdictCase& c : KeyVerdictCases()) {
        for (const KeyWritePath path : {KeyWritePath::kSave, KeyWritePath::kArrival}) {
            SCOPED_TRACE(std::string(c.name) + (path == KeyWritePath::kSave ? ", saved" : ", on arrival"));
            {
                auto lock = device.Lock();
                std::fill_n(device.Memory().keyMap.begin(), 512, kStale);
            }
            device.ClearRecord();
            device.Inject(c.fault);
            const KeysWritten result = WriteSavedKeysBy(page, path);
            // The information read still goes out.
            EXPECT_FALSE(device.Requests(CMD_READ_INFO).empty());
            EXPECT_EQ(result.device.keyMap, c.keyMap);
            // Nothing is said of a map the device took; a refusal is said on
            // arrival too, a map unanswered only to the user who saved it.
            EXPECT_EQ(result.device.Outcome(), c.keyMap);
            EXPECT_EQ(result.device.Refused(), c.keyMap == KeyWrite::kRefused);
            const bool behind = c.keyMap != KeyWrite::kWritten;
            EXPECT_EQ(result.device.LeavesDeviceBehind(), behind);
            // The mark, and with it a lit Save to device.
            EXPECT_EQ(keys->Mark().IsSet(), behind);
            EXPECT_EQ(std::filesystem::exists(markFile), behind);
            EXPECT_EQ(keys->HasPending(), behind);
            if (behind) {
                // The next case starts from a device that holds its keys.
                ASSERT_EQ(WriteSavedKeysThroughWorker(page).device.Outcome(), KeyWrite::kWritten);
            } else {
                EXPECT_EQ(KeyMapOf(device), written) << "the device holds the keys";
            }
        }
    }
}

}  // namespace tavrik::test
