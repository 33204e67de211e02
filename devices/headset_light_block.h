#pragma once

// The 21-byte light block that the headset and the mouse pad keep per
// profile. The page's copy holds the light mode as its index in the page's
// mode list and the speed as an index 0..4; the device holds the mode's code
// and 5 - speed index. Bytes the program does not manage travel unchanged.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "link/device_light_bytes.h"
#include "link/light_setting.h"

inline constexpr std::size_t kHeadsetLightBlockBytes = 21;
using HeadsetLightBlock = std::array<uint8_t, kHeadsetLightBlockBytes>;

namespace light_block {

inline constexpr std::size_t kProfile = 0;
using device_light::kBlue;
using device_light::kBrightness;
using device_light::kColorful;
using device_light::kGreen;
using device_light::kMode;
using device_light::kRed;
using device_light::kSpeed;
// The device's speed byte is this minus the speed index.
inline constexpr uint8_t kSpeedBase = device_light::kSpeedSteps;

// The block as the device holds it: byte 1 the code of the mode index (an
// index outside the list goes unchanged), byte 3 5 - speed index.
HeadsetLightBlock ToDevice(const HeadsetLightBlock& page, const std::vector<int32_t>& modeCodes);
// `block` as the page holds it with the bytes the program manages (mode
// index, brightness, speed index, colourful flag, colour) taken from the
// lighting setting; the others stay.
HeadsetLightBlock WithLighting(const HeadsetLightBlock& block, const LightSetting& setting);

}  // namespace light_block
