#pragma once
// The lighting bytes at the start of a device's parameter block, laid out
// alike on the keyboard, the mouse, the mouse pad and the headset: byte 1 the
// mode's code, 2 the brightness, 3 the speed code (5 - speed), 5 the
// colourful flag, 6 to 8 red, green and blue. What each device does with the
// other bytes, and with a mode code its page does not list, is its own.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/light_setting.h"

namespace device_light {

inline constexpr std::size_t kMode = 1, kBrightness = 2, kSpeed = 3, kColorful = 5, kRed = 6, kGreen = 7, kBlue = 8;
// The bytes a block must hold at least.
inline constexpr std::size_t kBytes = kBlue + 1;
// The speed codes run the other way: speed = this - code.
inline constexpr int kSpeedSteps = 5;

// The page's mode of a device's mode code: the index of the first entry of
// the page's mode list that holds it; nothing when none does.
std::optional<uint8_t> ListedMode(uint8_t code, const std::vector<int32_t>& modeCodes);
// The speed of a speed code, held to 0..kMaxProfileSpeedLevel.
uint8_t SpeedOfCode(uint8_t code);
// The block's brightness (held to 0..kMaxBrightnessLevel, so that no device
// byte indexes past the effects' level tables), speed, colourful flag and
// colour into `setting`; its mode and the rest stay. A block shorter than
// kBytes changes nothing.
void TakeLightBytes(std::span<const uint8_t> block, LightSetting& setting);

}  // namespace device_light
