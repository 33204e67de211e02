/*
 * Wraps a HID device handle opened by path. It reads the device's capabilities and preparsed data,
 * then reads and writes reports with timeouts and a cancel event. Open records the access settings
 * and the path, and Reopen opens from them, so a handle can be reopened with the same settings.
 * Each read, write, flush and unpack registers through Enter and Leave under m_stateMutex. Closing
 * sets m_closing, wakes or cancels waiting I/O, and waits on m_idle until no call is in flight
 * before it frees the buffers, the preparsed data and the handle. Input reports are read into an
 * internal buffer, which UnpackInputReport decodes afterwards.
 */
#include "link/hid_device.h"

#include <algorithm>

#include "platform/hid/hid_api.h"
#include "platform/hid/hidp.h"
#include "platform/os/clock.h"
#include "platform/os/event.h"

// Creates an auto-reset event that starts unsignalled, so each SetEvent ends only one wait.
CHidDevice::CHidDevice() { m_cancelEvent = win::CreateEventW(nullptr, win::FALSE, win::FALSE, nullptr); }

CHidDevice::~CHidDevice() {
    // Close waits for calls in flight, and those calls wait on m_cancelEvent, so the event is
    // closed only after Close returns.
    Close();
    FreePathList();
    if (m_cancelEvent != nullptr) win::CloseHandle(m_cancelEvent);
}

bool CHidDevice::IsOpen() const {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A handle that is being closed counts as closed.
    return m_handle != nullptr && !m_closing;
}

// ---- open and close ----------------------------------------------------------

bool CHidDevice::Open(const wchar_t* path, win::BOOL readAccess, win::BOOL writeAccess, win::BOOL overlapped,
                      win::BOOL exclusive) {
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        // The old handle is closed, after its calls in flight finish, before the settings change
        // under it.
        CloseLocked(lock);
        m_readAccess = readAccess;
        m_writeAccess = writeAccess;
        m_overlapped = overlapped;
        m_exclusive = exclusive;
        // A null path is stored as empty, which makes Reopen return false without opening
        // anything.
        m_devicePath = path != nullptr ? path : L"";
    }
    // The lock is released first because Reopen takes the same non-recursive mutex.
    return Reopen();
}

bool CHidDevice::Reopen() {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    CloseLocked(lock);
    if (m_devicePath.empty()) return false;

    win::DWORD access = 0;
    if (m_readAccess) access |= win::GENERIC_READ;
    if (m_writeAccess) access |= win::GENERIC_WRITE;
    // In exclusive mode only read sharing is offered, so another open that asks for write access
    // fails.
    const win::DWORD share = m_exclusive ? win::FILE_SHARE_READ : (win::FILE_SHARE_READ | win::FILE_SHARE_WRITE);
    const win::DWORD flags = m_overlapped ? win::FILE_FLAG_OVERLAPPED : 0;
    win::HANDLE handle =
        win::CreateFileW(m_devicePath.c_str(), access, share, nullptr, win::OPEN_EXISTING, flags, nullptr);
    // Both INVALID_HANDLE_VALUE and null count as failure. m_handle stays null, so IsOpen reports
    // false.
    if (handle == win::INVALID_HANDLE_VALUE || handle == nullptr) return false;
    m_handle = handle;
    // A cancel signal left over from before the reopen must not end the
    // first read or write on the new handle.
    win::ResetEvent(m_cancelEvent);
    if (!ReadCapabilities()) {
        // This frees the preparsed data that ReadCapabilities may already have obtained.
        CloseLocked(lock);
        return false;
    }
    return true;
}

void CHidDevice::Close() {
    std::unique_lock<std::mutex> lock(m_stateMutex);
    CloseLocked(lock);
}

void CHidDevice::CloseLocked(std::unique_lock<std::mutex>& lock) {
    if (m_closing) {
        // Another thread is closing: wait until it is done.
        m_idle.wait(lock, [this] { return !m_closing; });
        return;
    }
    // With neither a handle nor preparsed data, as after a failed open, there is nothing to do.
    if (m_handle == nullptr && m_preparsed == nullptr) return;
    m_closing = true;
    if (m_readPending > 0 || m_writePending > 0) {
        win::SetEvent(m_cancelEvent);
        // The event ends one wait; a read and a write may both be waiting.
        if (m_handle != nullptr) win::CancelIo(m_handle);
    }
    // The buffers, items and preparsed data stay until no call uses them.
    m_idle.wait(lock, [this] { return m_readPending == 0 && m_writePending == 0 && m_unpackPending == 0; });
    FreeReportBuffers();
    if (m_preparsed != nullptr) {
        win::HidD_FreePreparsedData(m_preparsed);
        m_preparsed = nullptr;
    }
    if (m_handle != nullptr) {
        win::CloseHandle(m_handle);
        m_handle = nullptr;
    }
    m_closing = false;
    // This also wakes any other closer waiting in the branch above.
    m_idle.notify_all();
}

void CHidDevice::FreeReportBuffers() {
    m_inputReport.clear();
    // shrink_to_fit returns the memory itself, not just the size.
    m_inputReport.shrink_to_fit();
    m_inputItems.clear();
    m_inputItems.shrink_to_fit();
    m_inputButtonCaps.clear();
    m_inputValueCaps.clear();
}

bool CHidDevice::ReadCapabilities() {
    if (!win::HidD_GetPreparsedData(m_handle, &m_preparsed)) {
        // A failed call leaves nothing for CloseLocked to free.
        m_preparsed = nullptr;
        return false;
    }
    // Failure here leaves m_preparsed set, and the caller's CloseLocked frees it.
    if (!win::HidD_GetAttributes(m_handle, &m_attributes)) return false;
    if (win::HidP_GetCaps(m_preparsed, &m_caps) != win::HIDP_STATUS_SUCCESS) return false;

    // The buffer is sized to the longest input report and zero-filled.
    m_inputReport.assign(m_caps.InputReportByteLength, 0);

    uint16_t buttonCount = m_caps.NumberInputButtonCaps;
    m_inputButtonCaps.assign(buttonCount, win::HIDP_BUTTON_CAPS());
    // The count is passed in and out: the call lowers it to the number of entries it wrote, and a
    // failure sets it to 0. For example, 4 reserved and 3 written leaves 3 entries.
    if (buttonCount > 0 && win::HidP_GetSpecificButtonCaps(win::HidP_Input, 0, 0, 0, m_inputButtonCaps.data(),
                                                           &buttonCount, m_preparsed) != win::HIDP_STATUS_SUCCESS)
        buttonCount = 0;
    m_inputButtonCaps.resize(std::min<size_t>(buttonCount, m_inputButtonCaps.size()));

    uint16_t valueCount = m_caps.NumberInputValueCaps;
    m_inputValueCaps.assign(valueCount, win::HIDP_VALUE_CAPS());
    if (valueCount > 0 && win::HidP_GetSpecificValueCaps(win::HidP_Input, 0, 0, 0, m_inputValueCaps.data(), &valueCount,
                                                         m_preparsed) != win::HIDP_STATUS_SUCCESS)
        valueCount = 0;
    m_inputValueCaps.resize(std::min<size_t>(valueCount, m_inputValueCaps.size()));

    // The items are built only after both capability lists are trimmed.
    m_inputItems = MakeInputItems(m_inputButtonCaps, m_inputValueCaps, m_preparsed);
    return true;
}

// ---- calls in flight -----------------------------------------------------------

win::HANDLE CHidDevice::Enter(Pending kind) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // A null return tells the caller not to start, and not to call Leave either. Every non-null
    // return must be paired with a Leave of the same kind.
    if (m_handle == nullptr || m_closing) return nullptr;
    switch (kind) {
        case Pending::Read:
            ++m_readPending;
            break;
        case Pending::Write:
            ++m_writePending;
            break;
        case Pending::Unpack:
            ++m_unpackPending;
            break;
    }
    return m_handle;
}

void CHidDevice::Leave(Pending kind) {
    std::lock_guard<std::mutex> lock(m_stateMutex);
    switch (kind) {
        case Pending::Read:
            --m_readPending;
            break;
        case Pending::Write:
            --m_writePending;
            break;
        case Pending::Unpack:
            --m_unpackPending;
            break;
    }
    // The last call to leave wakes a closer waiting in CloseLocked.
    if (m_readPending == 0 && m_writePending == 0 && m_unpackPending == 0) m_idle.notify_all();
}

// ---- report I/O ----------------------------------------------------------------

bool CHidDevice::Read(void* buffer, win::DWORD length, win::DWORD* bytesRead, win::DWORD timeoutMs) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (buffer == nullptr) return false;
    win::HANDLE handle = Enter(Pending::Read);
    if (handle == nullptr) return false;
    win::DWORD transferred = 0;
    // Passing m_cancelEvent lets CloseLocked end this wait.
    const win::HidIoResult result = win::ReadReport(handle, buffer, length, &transferred, timeoutMs, m_cancelEvent);
    Leave(Pending::Read);
    const bool ok = result == win::HidIoResult::Ok;
    if (bytesRead != nullptr) *bytesRead = ok ? transferred : 0;
    return ok;
}

bool CHidDevice::ReadReportWithId(uint8_t reportId, void* buffer, win::DWORD length, win::DWORD* bytesRead,
                                  win::DWORD timeoutMs) {
    win::DWORD got = 0;
    if (bytesRead != nullptr) *bytesRead = 0;
    const uint64_t start = win::GetTickCount64();
    for (;;) {
        // The wait is the whole read's, however many other reports came:
        // once it is spent, only reports queued already are looked at.
        win::DWORD left = timeoutMs;
        // INFINITE is passed through unchanged. With a 100 ms wait and 40 ms already spent on
        // reports with other IDs, the next Read waits 60 ms.
        if (timeoutMs != win::INFINITE) {
            const uint64_t spent = win::GetTickCount64() - start;
            left = spent >= timeoutMs ? 0 : static_cast<win::DWORD>(timeoutMs - spent);
        }
        if (!Read(buffer, length, &got, left)) return false;
        // Empty reads and reports with other IDs are dropped, and the loop reads again. Only a
        // failed Read ends it with false.
        if (got > 0 && static_cast<const uint8_t*>(buffer)[0] == reportId) {
            if (bytesRead != nullptr) *bytesRead = got;
            return true;
        }
    }
}

bool CHidDevice::Write(const void* buffer, win::DWORD length, win::DWORD* bytesWritten, win::DWORD timeoutMs) {
    if (bytesWritten != nullptr) *bytesWritten = 0;
    if (buffer == nullptr) return false;
    win::HANDLE handle = Enter(Pending::Write);
    if (handle == nullptr) return false;
    win::DWORD transferred = 0;
    const win::HidIoResult result = win::WriteReport(handle, buffer, length, &transferred, timeoutMs, m_cancelEvent);
    Leave(Pending::Write);
    const bool ok = result == win::HidIoResult::Ok;
    if (bytesWritten != nullptr) *bytesWritten = ok ? transferred : 0;
    return ok;
}

void CHidDevice::FlushInput() {
    win::HANDLE handle = Enter(Pending::Read);
    if (handle == nullptr) return;
    // The flush is counted as a read, so Close waits for it to finish.
    win::HidD_FlushQueue(handle);
    Leave(Pending::Read);
}

bool CHidDevice::ReadInputReport(win::DWORD* bytesRead, win::DWORD timeoutMs) {
    if (bytesRead != nullptr) *bytesRead = 0;
    win::HANDLE handle = Enter(Pending::Read);
    if (handle == nullptr) return false;
    win::DWORD transferred = 0;
    const win::HidIoResult result =
        win::ReadReport(handle, m_inputReport.data(), static_cast<win::DWORD>(m_inputReport.size()), &transferred,
                        timeoutMs, m_cancelEvent);
    Leave(Pending::Read);
    const bool ok = result == win::HidIoResult::Ok;
    if (bytesRead != nullptr) *bytesRead = ok ? transferred : 0;
    return ok;
}

bool CHidDevice::UnpackInputReport(win::DWORD length, uint16_t* eventCode) {
    if (eventCode != nullptr) *eventCode = 0;
    // The Unpack count keeps the buffer, the items and the preparsed data alive while the report
    // is decoded. The returned handle itself is not used.
    if (Enter(Pending::Unpack) == nullptr) return false;
    const win::DWORD available = static_cast<win::DWORD>(m_inputReport.size());
    // The length is clamped to the buffer and to 16 bits. For example, 70 bytes against a 64-byte
    // buffer gives 64.
    const uint16_t n = static_cast<uint16_t>(std::min<win::DWORD>({length, available, 0xFFFF}));
    const bool ok =
        UnpackReport(m_inputReport.data(), n, win::HidP_Input, m_inputItems.data(), InputItemCount(), m_preparsed);
    // The event code is the first usage of the first item. It stays 0 when there is none.
    if (eventCode != nullptr && !m_inputItems.empty() && !m_inputItems[0].usages.empty())
        *eventCode = m_inputItems[0].usages[0];
    Leave(Pending::Unpack);
    return ok;
}
