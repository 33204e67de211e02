// Every exchange of the keyboard page with its keyboard: device tables,
// profile block, key map, macro table, clock, status and live colours.
#include <algorithm>
#include <optional>

#include "keyboard/corvane_keyboard_device.h"
#include "keyboard/keyboard_clock.h"
#include "keyboard/keyboard_key_map.h"
#include "link/device/keyboard_messages.h"
#include "link/device/macro_blob.h"
#include "link/device_packet.h"
#include "link/macro_event_pack.h"
#include "pages/macro_files.h"
#include "platform/os/clock.h"
#include "link/session_bracket.h"
#include "platform/os/message_queue.h"
#include "shell/controls/mp_device_power_ui.h"

namespace {

constexpr uint32_t kColorPageSize = 512;
constexpr win::DWORD kStreamBackoffMs = 200;
constexpr uint8_t kCustomColorMode = 19;

int MacroCount(const DuiLib::CDuiString& folder) {
    const auto list = LoadMacroList(folder);
    return list ? int(list->size()) : 0;
}

}  // namespace

int CCorvaneKeyboardDevice::SendBracketed(const std::function<int()>& data) {
    // Nothing goes out on a closed channel.
    if (!m_commandChannel.IsOpen()) return PROTOCOL_NOT_SENT;
    return ::SendBracketed(m_commandChannel, data);
}

void CCorvaneKeyboardDevice::ReadDeviceTablesVia(const OwnRun& run, std::function<void(int)> then) {
    run([this, known = m_deviceInfo, then = std::move(then)]() -> DeviceApply {
        const TablesRead tables = ReadTables(known);
        return [this, tables, then] {
            const int taken = TakeTables(tables);
            if (then) then(taken);
        };
    });
}

CCorvaneKeyboardDevice::TablesRead CCorvaneKeyboardDevice::ReadTables(DeviceInfoBlock known) {
    TablesRead read;
    if (!m_commandChannel.IsOpen()) return read;
    read.info = known;
    FirstFailure f;
    f.Note(m_commandChannel.BeginSession());
    read.infoRead = f.Note(m_commandChannel.ReadDeviceInfo(&read.info)) == PROTOCOL_OK;
    // More keys than the tables hold: the size is refused and nothing is read.
    if (f.Note(m_commandChannel.SetDataSize(uint16_t(read.info.KeyCount() * 3))) == PROTOCOL_OK) {
        f.Note(m_commandChannel.ReadLayoutTable(read.layout.data()));
        f.Note(m_commandChannel.ReadLedMap(read.leds.data()));
    }
    // Whatever happened, the bracket opened above is closed.
    read.end = m_commandChannel.EndSession();
    read.result = f.result;
    return read;
}

int CCorvaneKeyboardDevice::TakeTables(const TablesRead& read) {
    if (read.infoRead) {
        m_deviceInfo = read.info;
        m_screenWidth = m_deviceInfo.ScreenWidth();
        m_screenHeight = m_deviceInfo.ScreenHeight();
        m_rotate = m_deviceInfo.TransposeFrames() ? 1 : 0;
        m_frameLimit = m_deviceInfo.MaxFrames();
    }
    if (read.result != PROTOCOL_OK) return read.result;
    m_layoutTable = read.layout;
    m_ledTable = read.leds;
    MapKeyPositions();
    // A write of keys under way goes on with the tables it began with.
    m_keyMapTables.Take({true, m_layoutTable, m_positions.keyIndex});
    return read.end == PROTOCOL_OK ? PROTOCOL_OK : read.end;
}

void CCorvaneKeyboardDevice::MapKeyPositions() {
    TakePositionMaps(::MapKeyPositions(m_layoutTable, m_ledTable, m_deviceInfo.KeyCount()));
}

void CCorvaneKeyboardDevice::TakePositionMaps(const KeyPositionMaps& maps) {
    {
        // The listener thread looks key events up in them.
        win::CriticalSectionGuard lock(m_effectLock);
        m_positions = maps;
    }
    m_keyPositionMap.clear();
    m_ledPositionMap.clear();
    for (size_t p = 0; p < kKeyPositionCount; ++p) {
        m_keyPositionMap[int(p)] = maps.keyIndex[p];
        m_ledPositionMap[int(p)] = maps.ledIndex[p];
        m_streamLedMap[p].store(maps.ledIndex[p]);
    }
    m_streamKeyCount.store(std::min<int>(m_deviceInfo.KeyCount(), kMaxDeviceKeys));
}

int CCorvaneKeyboardDevice::ReadActiveBlock(KeyboardDeviceBlock* block, uint8_t* profile) {
    uint8_t active = 0;
    int r = m_commandChannel.ReadParamBlock(&active, 1, 0);
    if (r != PROTOCOL_OK) return r;
    KeyboardDeviceBlock read{};
    r = m_commandChannel.ReadParamBlock(read.data(), uint32_t(read.size()), uint32_t(active) * kDeviceBlockStride);
    if (r != PROTOCOL_OK) return r;
    read[device_block::kActiveProfile] = active;
    read[device_block::kCleared] = 0;
    *block = read;
    *profile = active;
    return PROTOCOL_OK;
}

CCorvaneKeyboardDevice::ResyncKnown CCorvaneKeyboardDevice::KnownForResync() const {
    return {m_defaultLightValues, CurrentLightSetting().mode, m_deviceInfo.KeyCount()};
}

CCorvaneKeyboardDevice::ActiveBlockRead CCorvaneKeyboardDevice::ReadResyncBlock(const ResyncKnown& known) {
    m_commandChannel.SetSyncFlag(0);
    ActiveBlockRead read;
    if (!m_commandChannel.IsOpen()) return read;
    read.result = ReadActiveBlock(&read.block, &read.active);
    if (read.result != PROTOCOL_OK) return read;
    // The mode as the UI thread will merge it; the colours' group is the block's.
    LightSetting current;
    current.mode = known.mode;
    const LightSetting merged = MergeDeviceBlock(read.block, known.modes, current, {}).light;
    if (merged.mode == kCustomColorMode) read.colors = ReadCustomColorGroup(merged.customGroup, known.keyCount);
    return read;
}

int CCorvaneKeyboardDevice::TakeResyncBlock(const ActiveBlockRead& read, int* profile, const OwnRun& run) {
    if (read.result != PROTOCOL_OK) return PROTOCOL_NOT_SENT;
    m_activeProfile = read.active;
    if (profile) *profile = read.active;
    m_blockCopy = read.block;
    m_hasBlockCopy = true;

    const DeviceBlockSettings merged =
        MergeDeviceBlock(read.block, m_defaultLightValues, CurrentLightSetting(), m_systemStages);
    CCorvaneUSBDevice::SetLightSetting(merged.light);
    // Colours not read with the block (the page's mode changed since its read
    // was posted) stand as a failed read: the document's are shown.
    const CustomColorsRead colors = read.colors.value_or(CustomColorsRead{});
    SetRunningState(merged.light, false, &colors);
    // The keyboard shows the group it holds: its working colours take it.
    if (merged.light.mode == kCustomColorMode)
        run([write = ColorBufferWriter(CustomColorBuffer())]() -> DeviceApply {
            write();
            return {};
        });
    m_systemStages = merged.stages;
    m_frameInterval = merged.frameInterval;

    m_profile.SetFrameIntervalTime(m_frameInterval);
    const auto words = m_systemStages.ToWords();
    m_profile.SetSystemStages(words[0], words[1], words[2], words[3]);
    m_profile.SetLightInfo(merged.light);
    m_profile.SaveProfile();
    return PROTOCOL_OK;
}

int CCorvaneKeyboardDevice::EnsureBlockCopy() {
    if (m_hasBlockCopy) return PROTOCOL_OK;
    // The bytes the page does not manage must be the keyboard's own: without
    // a copy yet, take the active block as it stands (nothing merged).
    KeyboardDeviceBlock block{};
    uint8_t active = 0;
    const int r = ReadActiveBlock(&block, &active);
    if (r != PROTOCOL_OK) return r;
    m_blockCopy = block;
    m_hasBlockCopy = true;
    m_activeProfile = active;
    return PROTOCOL_OK;
}

DeviceTask CCorvaneKeyboardDevice::ProfileBlockWrite(int profile, int firstByte, int, int, int,
                                                     std::function<void(int)> written) {
    std::optional<KeyboardDeviceBlock> copy;
    if (m_hasBlockCopy) copy = m_blockCopy;
    return [this, copy, light = m_profile.GetLightInfo(), stages = m_profile.GetSystemStages(),
            modes = m_defaultLightValues, interval = m_frameInterval, profile, firstByte,
            written = std::move(written)]() -> DeviceApply {
        // The bytes the page does not manage must be the keyboard's own:
        // without a copy yet, the active block as it stands (nothing merged).
        ActiveBlockRead read;
        if (!copy) {
            read.result = ReadActiveBlock(&read.block, &read.active);
            if (read.result != PROTOCOL_OK) return BlockWritten(written, read.result);
        }
        const KeyboardDeviceBlock block = BuildDeviceBlock(copy ? *copy : read.block, light, stages, modes, interval,
                                                           LocalKeyboardClock(), uint8_t(firstByte));
        const int sent = SendBracketed([&] {
            return m_commandChannel.WriteParamBlock(block.data(), uint32_t(block.size()),
                                                    uint32_t(profile) * kDeviceBlockStride);
        });
        // The copy read for the write is the page's before `written` hears of it.
        return [this, fresh = !copy, read, handOn = BlockWritten(written, sent)] {
            if (fresh && !m_hasBlockCopy) {
                m_blockCopy = read.block;
                m_hasBlockCopy = true;
                m_activeProfile = read.active;
            }
            handOn();
        };
    };
}

std::vector<int> CCorvaneKeyboardDevice::UsedMacrosOf(const std::vector<KeyListEntry>& keys) {
    const auto list = LoadMacroList(GetUserDataFolder());
    if (!list) return {};
    const auto tables = m_keyMapTables.ForWrite();
    return PlanKeyMap(tables->layout, tables->keyIndex, keys, int(list->size())).usedMacros;
}

int CCorvaneKeyboardDevice::WriteKeyAssignments(int profile, const std::vector<KeyListEntry>& keys) {
    if (!m_commandChannel.IsOpen()) return PROTOCOL_NOT_SENT;
    const auto tables = m_keyMapTables.ForWrite();
    // A map built on an unread layout table would clear every key.
    if (!tables->read) return PROTOCOL_NOT_SENT;
    // The keyboard is asked for its information before it takes a key map,
    // but nothing of the answer goes into the map (built on the tables read
    // at the connect): a lost or refused answer leaves the keys to the map
    // and its bracket, which alone say whether the keyboard holds them. Read
    // into a block of its own: the arrival's write runs beside the UI thread,
    // which keeps the page's.
    DeviceInfoBlock info;
    m_commandChannel.ReadDeviceInfo(&info);
    const KeyMapPlan plan = PlanKeyMap(tables->layout, tables->keyIndex, keys, MacroCount(GetUserDataFolder()));
    return SendBracketed([&] { return m_commandChannel.WriteKeyMap(plan.map.data(), uint32_t(profile)); });
}

int CCorvaneKeyboardDevice::WriteMacros(const std::vector<int>& macros) {
    const DuiLib::CDuiString folder = GetUserDataFolder();
    const auto list = LoadMacroList(folder);
    if (!list || list->empty()) return 0;
    // The capacity comes from a fresh information read; a keyboard that does
    // not answer it cannot take the table either.
    if (!m_commandChannel.IsOpen()) return -1;
    DeviceInfoBlock info;
    if (const int read = m_commandChannel.ReadDeviceInfo(&info); read != PROTOCOL_OK) return MacroTableFailure(read);

    std::vector<std::vector<DeviceMacroEvent>> packed;
    std::vector<size_t> counts;
    for (int index : macros) {
        std::vector<DeviceMacroEvent> events;
        if (index >= 0 && size_t(index) < list->size()) {
            for (const Json::Value& e : LoadMacroEventsJson(MacroFilePath(folder, (*list)[size_t(index)].guid))) {
                DeviceMacroEvent d;
                PackMacroEvent(e, d);
                events.push_back(d);
            }
        }
        counts.push_back(events.size());
        packed.push_back(std::move(events));
    }
    const size_t total = MacroBlobSize(counts);
    const size_t capacity = info.MacroCapacityBytes();
    if (total > capacity) return int((total - capacity) / 4 + 1);
    const std::vector<uint8_t> blob = BuildMacroBlob(packed);
    if (blob.empty()) return -1;

    const int r = SendBracketed([&] { return m_commandChannel.WriteMacros(blob.data(), uint32_t(blob.size())); });
    return r == PROTOCOL_OK ? 0 : MacroTableFailure(r);
}

int CCorvaneKeyboardDevice::WriteClock(int profile) {
    const KeyboardClock clock = LocalKeyboardClock();
    return SendBracketed([&] {
        return m_commandChannel.WriteClock(clock.data(), uint32_t(clock.size()),
                                           uint32_t(profile) * kDeviceBlockStride);
    });
}

void CCorvaneKeyboardDevice::WriteClockVia(const OwnRun& run) {
    run([this]() -> DeviceApply {
        WriteClock(0);
        return {};
    });
}

DeviceTask CCorvaneKeyboardDevice::StatusPoll() { return StatusPollTask(true); }

int CCorvaneKeyboardDevice::CheckDongleLink() {
    return m_commandChannel.IsOpen() && m_commandChannel.IsReceiverMode() && m_commandChannel.QueryLink() ? 1 : 0;
}

void CCorvaneKeyboardDevice::StreamLedFrame() {
    if (!IsLightingEnabled()) return;
    std::array<uint8_t, kKeyTableBytes> frame{};
    const int leds = std::min<int>(m_leds.GetLedCount(), int(kKeyPositionCount));
    for (int i = 0; i < leds; ++i) {
        const size_t j = m_streamLedMap[size_t(i)].load();
        if (j == kNoKeyPosition || 3 * j + 2 >= frame.size()) continue;
        const LedColor led = m_leds.GetLed(i);
        frame[3 * j] = uint8_t(led.r * led.brightness / 256);
        frame[3 * j + 1] = uint8_t(led.g * led.brightness / 256);
        frame[3 * j + 2] = uint8_t(led.b * led.brightness / 256);
    }
    const uint8_t mode = CurrentLightSetting().mode;
    if (mode != 21 && mode != 22) return;
    const uint32_t length = uint32_t(m_streamKeyCount.load()) * 3;
    if (m_commandChannel.StreamColors(frame.data(), length) != PROTOCOL_OK) PauseStream(kStreamBackoffMs);
}
