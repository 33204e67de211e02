/*
 * Translates between the keyboard's parameter block and the page's light setting, stages and frame
 * interval. `MergeDeviceBlock` reads a block into settings. `BuildDeviceBlock` writes settings
 * over a copy of a block, so bytes it does not set keep the keyboard's values. Mode numbers pass
 * through `modeValues` in both directions.
 */
#include "keyboard/keyboard_device_block.h"

#include <algorithm>

#include "link/device_light_bytes.h"

using namespace device_block;

// Block offsets must match `device_light`, so `TakeLightBytes` reads the same bytes
// `BuildDeviceBlock` writes.
static_assert(kMode == device_light::kMode && kBrightness == device_light::kBrightness &&
              kSpeed == device_light::kSpeed && kColorful == device_light::kColorful && kRed == device_light::kRed &&
              kGreen == device_light::kGreen && kBlue == device_light::kBlue);

// When `ListedMode` gives no mode, the raw code stands as the mode.
uint8_t ModeFromCode(uint8_t code, const std::vector<int32_t>& modeValues) {
    return device_light::ListedMode(code, modeValues).value_or(code);
}

// A mode past the list's end is written unchanged; for example, mode 21 with a 20-entry list stays
// 21.
uint8_t CodeFromMode(uint8_t mode, const std::vector<int32_t>& modeValues) {
    return mode < modeValues.size() ? uint8_t(modeValues[mode]) : mode;
}

DeviceBlockSettings MergeDeviceBlock(const KeyboardDeviceBlock& b, const std::vector<int32_t>& modeValues,
                                     const LightSetting& current, const KeyboardSystemStages& stages) {
    DeviceBlockSettings s;
    s.light = current;
    const uint8_t mode = ModeFromCode(b[kMode], modeValues);
    // `BuildDeviceBlock` writes the host code for modes 21 and 22, so reading it back keeps the
    // page's current mode.
    if (mode != kHostLightingCode) s.light.mode = mode;
    s.runningMode = s.light.mode;
    device_light::TakeLightBytes(b, s.light);
    s.light.direction = b[kDirection];
    s.light.subMode = b[kSubMode];
    s.light.customGroup = b[kCustomGroup];
    s.stages = stages;
    s.stages.key6Flag = b[kKey6Flag];
    s.stages.winFlag = b[kWinFlag];
    s.stages.wFlag = b[kWFlag];
    s.stages.keyShake = b[kKeyShake];
    // Stored high byte first: high 1 and low 44 give 300.
    s.frameInterval = b[kFrameIntervalHigh] * 256 + b[kFrameIntervalLow];
    return s;
}

KeyboardDeviceBlock BuildDeviceBlock(const KeyboardDeviceBlock& copy, const LightSetting& light,
                                     const KeyboardSystemStages& stages, const std::vector<int32_t>& modeValues,
                                     int frameInterval, const KeyboardClock& clock, uint8_t firstByte) {
    KeyboardDeviceBlock b = copy;
    b[kWFlag] = uint8_t(stages.wFlag);
    b[kKey6Flag] = uint8_t(stages.key6Flag);
    b[kWinFlag] = uint8_t(stages.winFlag);
    b[kPollingRate] = uint8_t(stages.pollingRate);
    b[kKeyShake] = uint8_t(stages.keyShake);
    b[kMode] = CodeFromMode(light.mode, modeValues);
    b[kBrightness] = light.brightness;
    // Speed is inverted: speed s becomes steps minus s, and any speed above the step count becomes
    // 0.
    b[kSpeed] = uint8_t(kKeyboardSpeedSteps - std::min<int>(light.speed, kKeyboardSpeedSteps));
    if (b[kMode] == 16) b[kSpeed] = 1;
    b[kDirection] = light.direction;
    b[kColorful] = light.colorful;
    b[kRed] = light.red;
    b[kGreen] = light.green;
    b[kBlue] = light.blue;
    b[kCleared] = 0;
    b[kSubMode] = light.subMode;
    b[kCustomGroup] = light.customGroup;
    b[kActiveProfile] = firstByte;
    // The PC's own effects: the keyboard shows what the PC streams.
    if (b[kMode] == 21 || b[kMode] == 22) b[kMode] = kHostLightingCode;
    // Copies the clock bytes starting at `kClock`; the block must have room for all of them.
    std::copy(clock.begin(), clock.end(), b.begin() + kClock);
    b[kWritten] = 1;
    // The inverse of the merge: 300 is written as low byte 44 and high byte 1.
    b[kFrameIntervalLow] = uint8_t(frameInterval & 0xFF);
    b[kFrameIntervalHigh] = uint8_t((frameInterval >> 8) & 0xFF);
    return b;
}
