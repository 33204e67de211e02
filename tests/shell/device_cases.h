#pragma once
// The devices the page's commands are tried on: the keyboard and the mouse,
// each on its cable and through its receiver.

#include "tools/devsim/products.h"

namespace keyeditortest {

struct DeviceCase {
    const char* name;
    tavrik::devsim::ProductKind kind;
    bool mouse;
};

inline constexpr DeviceCase kDevices[] = {
    {"KeyboardCable", tavrik::devsim::ProductKind::KeyboardCable, false},
    {"KeyboardReceiver", tavrik::devsim::ProductKind::KeyboardReceiver, false},
    {"MouseCable", tavrik::devsim::ProductKind::MouseCable, true},
    {"MouseReceiver", tavrik::devsim::ProductKind::MouseReceiver, true},
};

}  // namespace keyeditortest
