/*
 * Gives the lit mouse pad its page control. The constructor hands the lit-device base the pad's
 * type, effect shape and picture, and points the profile document at the page's own profile.
 * Connecting reads the device information inside the runner's job into a copy. The returned apply
 * step keeps that copy only if the read succeeded, then loads and shows profile 1 and starts the
 * light thread. The destructor stops the device queue and light thread and closes the event
 * channel.
 */
#include "devices/corvane_mouse_pad_device.h"

#include "link/device_packet.h"

using namespace DuiLib;

namespace {
constexpr wchar_t kPicture[] = L"mousepad_device_key_light";
}  // namespace

CCorvaneMousePadDevice::CCorvaneMousePadDevice() : CCorvaneLitDevice(kTypeMousePad, kMousePadEffectShape, kPicture) {
    PointProfileDocument(m_profile);
}

CCorvaneMousePadDevice::~CCorvaneMousePadDevice() {
    StopDeviceQueue();
    StopLightThread();
    CloseEventChannel();
}

CControlUI* CCorvaneMousePadDevice::CreateControl() { return CreatePage<CCorvaneMousePadDevice>(); }

LPCTSTR CCorvaneMousePadDevice::GetClass() const { return kClassName; }

LPVOID CCorvaneMousePadDevice::GetInterface(LPCTSTR pstrName) {
    if (DuiCompareNoCase(pstrName, kClassName) == 0) return this;
    return CCorvaneLitDevice::GetInterface(pstrName);
}

void CCorvaneMousePadDevice::ConnectVia(const OwnRun& run, std::function<void()> done) {
    // The info is captured by value so the job reads into its own copy. m_deviceInfo changes only
    // in the apply step, and only when the read succeeded.
    run([this, info = m_deviceInfo, done]() mutable -> DeviceApply {
        const bool read = ReadInfoInto(info);
        return [this, read, info, done] {
            if (read) m_deviceInfo = info;
            LoadProfile(1);
            RefreshPage(1);
            StartLightThread();
            if (done) done();
        };
    });
}

void CCorvaneMousePadDevice::ReadDeviceInfo() {
    DeviceInfoBlock info = m_deviceInfo;
    if (ReadInfoInto(info)) m_deviceInfo = info;
}

bool CCorvaneMousePadDevice::ReadInfoInto(DeviceInfoBlock& known) {
    if (!m_commandChannel.IsOpen()) return false;
    // The read is bracketed by a session, which is ended whatever the read returned.
    m_commandChannel.BeginSession();
    const bool read = m_commandChannel.ReadDeviceInfo(&known) == PROTOCOL_OK;
    m_commandChannel.EndSession();
    return read;
}
