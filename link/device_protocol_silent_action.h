#pragma once
// Whether the user's action the calling thread runs under (a
// CDeviceProtocol::SilentAction of `channel`) found its device silent: the
// channel sends nothing more for it, which says nothing of the device's link.

class CDeviceProtocol;

bool ActionFoundSilent(const CDeviceProtocol& channel);
