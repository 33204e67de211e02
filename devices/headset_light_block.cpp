/*
 * Converts the page's copy of the headset light block into the device's form, and copies a
 * lighting setting's managed bytes into a page copy. In both, every byte the function does not
 * assign is carried over from the input block.
 */
#include "devices/headset_light_block.h"

namespace light_block {

HeadsetLightBlock ToDevice(const HeadsetLightBlock& page, const std::vector<int32_t>& modeCodes) {
    HeadsetLightBlock out = page;
    if (page[kMode] < modeCodes.size()) out[kMode] = uint8_t(modeCodes[page[kMode]]);
    out[kSpeed] = uint8_t(kSpeedBase - page[kSpeed]);
    return out;
}

HeadsetLightBlock WithLighting(const HeadsetLightBlock& block, const LightSetting& setting) {
    HeadsetLightBlock out = block;
    out[kMode] = setting.mode;
    out[kBrightness] = setting.brightness;
    out[kSpeed] = setting.speed;
    out[kColorful] = setting.colorful;
    out[kRed] = setting.red;
    out[kGreen] = setting.green;
    out[kBlue] = setting.blue;
    return out;
}

}  // namespace light_block
