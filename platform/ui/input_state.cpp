/*
 * Keeps, per thread, which virtual keys and mouse buttons are down. The state is filled key by key
 * or from a backend modifier mask, and it answers key queries and the mouse-message key flags.
 */
#include "platform/ui/input_state.h"

#include "platform/ui/display_backend.h"
#include "platform/ui/virtual_keys.h"

#include <bitset>

namespace DuiLib {

namespace {
// One bit per virtual-key code, kept per thread, so each thread reads only the states it set
// itself.
thread_local std::bitset<256> g_keys;
}  // namespace

// Codes of 256 and above are never stored and always read as up.
bool IsKeyDownUI(UINT vk) { return vk < 256 && g_keys[vk]; }

void SetKeyDownUI(UINT vk, bool down) {
    if (vk < 256) g_keys[vk] = down;
}

void SetModifiersUI(uint32_t m) {
    g_keys[kVkShift] = (m & kBackendShift) != 0;
    g_keys[kVkControl] = (m & kBackendControl) != 0;
    g_keys[kVkMenu] = (m & kBackendAlt) != 0;
    g_keys[kVkLButton] = (m & kBackendLeftButton) != 0;
    g_keys[kVkRButton] = (m & kBackendRightButton) != 0;
    g_keys[kVkMButton] = (m & kBackendMiddleButton) != 0;
}

WORD MouseKeyStateUI() {
    WORD w = 0;
    if (g_keys[kVkLButton]) w |= UIKEY_LBUTTON;
    if (g_keys[kVkRButton]) w |= UIKEY_RBUTTON;
    if (g_keys[kVkShift]) w |= UIKEY_SHIFT;
    if (g_keys[kVkControl]) w |= UIKEY_CONTROL;
    if (g_keys[kVkMButton]) w |= UIKEY_MBUTTON;
    return w;
}

}  // namespace DuiLib
