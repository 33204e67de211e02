#pragma once

// The function tabs each device page of the end-to-end tests shows, with a
// control that only the tab's own page shows.

#include <string>
#include <vector>

namespace tavrik::test {

struct DeviceTab {
    std::string name;
    std::string marker;  // a control that only this tab's page shows
};

struct DevicePageTabs {
    std::string page;
    std::vector<DeviceTab> tabs;
};

// Every device page (kDevicePages' order) with its tabs.
inline const std::vector<DevicePageTabs>& DevicePagesAndTabs() {
    static const std::vector<DevicePageTabs> pages = {
        {"keyboard_device_page",
         {{"deng_Op_tab", "LightControlItem"},
          {"key_Op_tab", "KeySetControlItem"},
          {"macro_Op_tab", "MacroControlItem"},
          {"system_Op_tab", "keyboard_system_page"},
          {"screen_Op_tab", "keyboard_screen_page"}}},
        {"mouse_device_page",
         {{"deng_Op_tab", "LightControlItem"},
          {"key_Op_tab", "KeySetControlItem"},
          {"macro_Op_tab", "MacroControlItem"},
          {"system_Op_tab", "mouse_dpi_page"},
          {"cursor_Op_tab", "mouse_pointer_page"}}},
        {"mousepad_device_page", {{"deng_Op_tab", "LightControlItem"}}},
        {"hs6533_device_page",
         {{"deng_Op_tab", "LightControlItem"},
          {"6533_voice_Op_tab", "Voice6533ControlItem"},
          {"magic_Op_tab", "MagicControlItem"},
          {"Virtual7.1_Op_tab", "VirtualSetControlItem"}}},
    };
    return pages;
}

}  // namespace tavrik::test
