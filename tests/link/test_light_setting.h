#pragma once
// The lighting setting the effect tests and benchmarks enter a mode with, as
// the lighting page would set it.

#include <cstdint>

#include "link/light_setting.h"

namespace tavrik::test {

struct SettingColour {
    uint8_t red, green, blue;
};

inline LightSetting TestLightSetting(uint8_t mode, uint8_t colorful, uint8_t brightness, SettingColour colour,
                                     uint8_t speed = 4, uint8_t direction = 1) {
    LightSetting s;
    s.mode = mode;
    s.brightness = brightness;
    s.speed = speed;
    s.direction = direction;
    s.colorful = colorful;
    s.red = colour.red;
    s.green = colour.green;
    s.blue = colour.blue;
    return s;
}

}  // namespace tavrik::test
