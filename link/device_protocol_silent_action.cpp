// The commands of one action of the user end together once their device is
// found silent.
#include <cassert>

#include "link/device_protocol_silent_action.h"

#include "link/device_protocol.h"

namespace {

// The SilentAction the calling thread runs under, and its channel.
thread_local const CDeviceProtocol* t_actionChannel = nullptr;
thread_local std::atomic<bool>* t_actionSilent = nullptr;

}  // namespace

CDeviceProtocol::SilentAction::SilentAction(CDeviceProtocol& channel, std::atomic<bool>& silent) {
    assert(t_actionSilent == nullptr);
    t_actionChannel = &channel;
    t_actionSilent = &silent;
}

CDeviceProtocol::SilentAction::~SilentAction() {
    t_actionChannel = nullptr;
    t_actionSilent = nullptr;
}

std::atomic<bool>* CDeviceProtocol::ThreadAction() const { return t_actionChannel == this ? t_actionSilent : nullptr; }

bool ActionFoundSilent(const CDeviceProtocol& channel) {
    return t_actionChannel == &channel && t_actionSilent != nullptr && t_actionSilent->load();
}
