#pragma once

// The main window for the shell's benchmarks: headless, with the built skin,
// its default device panels and no scan thread, so that a benchmark binds
// the emulated devices' slots itself.

#include <iterator>
#include <memory>

#include "link/registered_messages.h"
#include "platform/files/utf8.h"
#include "platform/os/message_queue.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/headless_backend.h"
#include "shell/controls/process_state.h"
#include "shell/main/control_tables.h"
#include "shell/main/main_wnd.h"

namespace benchshell {

class BenchMainWnd : public CMainWnd {
public:
    void OnWindowInit() override {
        MainWindowHandle = GetHWND();
        m_slots.assign(std::begin(SupportedDeviceTable), std::end(SupportedDeviceTable));
        CreateDefaultDevicePanels();
    }
    void RaiseWindow(int) override {}
};

// A headless display of that DPI with the built skin and the program's
// controls and messages registered, while it lives.
class HeadlessSkin {
public:
    explicit HeadlessSkin(int dpi = 96) {
        auto backend = std::make_unique<DuiLib::HeadlessBackend>();
        backend->SetScreen(1920, 1080, dpi);
        DuiLib::SetDisplayBackend(std::move(backend));
        // The program's windows take the desktop's scale as it starts.
        DuiLib::CPaintManagerUI::SetAllDPI(dpi);
        DuiLib::CPaintManagerUI::SetResourcePath(win::FromUtf8(TAVRIK_BIN_DIR "/skin/").c_str());
        DuiLib::CResourceManager::GetInstance()->LoadResource(L"res.xml", nullptr);
        RegisterCustomControls();
        RegisterActivationMessage();
        RegisterGuidMessages();
    }
    ~HeadlessSkin() {
        DuiLib::CResourceManager::GetInstance()->Release();
        DuiLib::CPaintManagerUI::Term();
        DuiLib::CPaintManagerUI::SetAllDPI(96);
        DuiLib::SetDisplayBackend(nullptr);
    }
    HeadlessSkin(const HeadlessSkin&) = delete;
    HeadlessSkin& operator=(const HeadlessSkin&) = delete;
};

// Runs what the window's queue holds now.
inline void Pump() {
    win::MSG msg;
    for (int i = 0; i < 10000 && win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE); ++i) {
        if (msg.message == win::WM_QUIT) continue;
        if (DuiLib::CPaintManagerUI::TranslateMessage(&msg)) continue;
        win::DispatchMessageW(&msg);
    }
}

}  // namespace benchshell
