#pragma once

// The virtual key codes the controls and windows act on, as they come in
// WM_KEYDOWN's wParam, in a key event's chKey and in the key state.

#include "platform/ui/ui_types.h"

namespace DuiLib {

inline constexpr WPARAM kVkLButton = 0x01;
inline constexpr WPARAM kVkRButton = 0x02;
inline constexpr WPARAM kVkMButton = 0x04;
inline constexpr WPARAM kVkBack = 0x08;
inline constexpr WPARAM kVkTab = 0x09;
inline constexpr WPARAM kVkReturn = 0x0D;
inline constexpr WPARAM kVkShift = 0x10;
inline constexpr WPARAM kVkControl = 0x11;
inline constexpr WPARAM kVkMenu = 0x12;
inline constexpr WPARAM kVkEscape = 0x1B;
inline constexpr WPARAM kVkSpace = 0x20;
inline constexpr WPARAM kVkPrior = 0x21;
inline constexpr WPARAM kVkNext = 0x22;
inline constexpr WPARAM kVkEnd = 0x23;
inline constexpr WPARAM kVkHome = 0x24;
inline constexpr WPARAM kVkLeft = 0x25;
inline constexpr WPARAM kVkUp = 0x26;
inline constexpr WPARAM kVkRight = 0x27;
inline constexpr WPARAM kVkDown = 0x28;
inline constexpr WPARAM kVkDelete = 0x2E;

}  // namespace DuiLib
