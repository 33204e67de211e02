/*
 * Decodes the shared lighting bytes: a mode code becomes its list index, a speed code is inverted
 * and clamped, and TakeLightBytes copies the rest.
 */
#include "link/device_light_bytes.h"

#include <algorithm>

namespace device_light {

std::optional<uint8_t> ListedMode(uint8_t code, const std::vector<int32_t>& modeCodes) {
    const auto found = std::find(modeCodes.begin(), modeCodes.end(), int32_t(code));
    if (found == modeCodes.end()) return std::nullopt;
    return uint8_t(found - modeCodes.begin());
}

// Code 2 gives speed 5 - 2 = 3; code 7 gives -2, held at 0.
uint8_t SpeedOfCode(uint8_t code) { return uint8_t(std::clamp(kSpeedSteps - int(code), 0, kMaxProfileSpeedLevel)); }

void TakeLightBytes(std::span<const uint8_t> block, LightSetting& setting) {
    // Checked before any index is read, so kBlue never reads past the block's end.
    if (block.size() < kBytes) return;
    setting.brightness = std::min<uint8_t>(block[kBrightness], kMaxBrightnessLevel);
    setting.speed = SpeedOfCode(block[kSpeed]);
    setting.colorful = block[kColorful];
    setting.red = block[kRed];
    setting.green = block[kGreen];
    setting.blue = block[kBlue];
}

}  // namespace device_light
