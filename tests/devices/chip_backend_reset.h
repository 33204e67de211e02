#pragma once

#include "devices/audio_chip_library.h"
#include "platform/os/library.h"

namespace devicestest {

// "osConfLib.so" keeps the chip backend that its first call chose from the
// variables set then (the emulator's chip with TAVRIK_HID_BACKEND=sim, else
// the PC's sound server) for as long as it is loaded, which is the whole
// process. A test that sets those variables has it choose again from them.
inline void ForgetChipBackend() {
    const win::HMODULE library =
        win::LoadLibraryExW(AudioChipLibrary::DefaultPath().c_str(), nullptr, win::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr) return;
    if (auto unInit = reinterpret_cast<int (*)()>(win::GetProcAddress(library, "ConfLibUnInit"))) unInit();
    win::FreeLibrary(library);
}

}  // namespace devicestest
