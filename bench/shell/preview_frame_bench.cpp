// One frame of a device page's lighting preview with every key changed, as
// an animated mode (Breathing, Spectrum cycle, Wave) gives it: the page's
// key overlays take new colours, the entry's frame step repaints those that
// changed, and the window paints. The real main window and skin with a
// keyboard bound on the sim bus, headless, at scale 1 and 1.5.
// Goal: the page's preview costs at most 5 % of a core at its 20 ms frame
// pace, so one frame's paint has well under 1 ms.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "link/device/corvane_usb_device.h"
#include "link/device/device_option_ui.h"
#include "link/led_color.h"
#include "link/registered_messages.h"
#include "platform/files/folders.h"
#include "platform/os/message_queue.h"
#include "platform/os/window.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/headless_backend.h"
#include "shell/controls/device_key_button_ui.h"
#include "shell/controls/lit_key_frame.h"
#include "shell/controls/process_state.h"
#include "shell/main/control_tables.h"
#include "shell/main/main_wnd.h"
#include "tools/devsim/sim_fixture.h"
#include "bench/shell/bench_main_wnd.h"

namespace {

using namespace DuiLib;
using tavrik::devsim::ProductKind;

using benchshell::Pump;
using PreviewWnd = benchshell::BenchMainWnd;

void CollectShownKeys(CControlUI* control, std::vector<CDeviceKeyButtonUI*>& keys) {
    if (!control || !control->IsVisible()) return;
    if (auto* key = dynamic_cast<CDeviceKeyButtonUI*>(control)) {
        keys.push_back(key);
        return;
    }
    auto* container = static_cast<CContainerUI*>(control->GetInterface(L"Container"));
    if (!container) return;
    for (int i = 0; i < container->GetCount(); ++i) CollectShownKeys(container->GetItemAt(i), keys);
}

// Binds the product's slot to the emulated device and selects its entry.
CCorvaneUSBDevice* Bind(PreviewWnd& window, tavrik::devsim::Emulator& device, uint16_t type) {
    for (HidDeviceSlot& slot : window.Slots()) {
        if (slot.deviceType != type) continue;
        slot.connected = 1;
        slot.devicePath = device.InterfacePath();
        win::SendMessageW(window.GetHWND(), WM_DEVICE_BOUND, 0, 0);
        Pump();
        break;
    }
    return window.GetCurrentDevice();
}

// state.range(0): the display's DPI (96: scale 1, 144: scale 1.5).
void BM_PreviewFrameEveryKeyChanged(benchmark::State& state) {
    const int dpi = int(state.range(0));
    const benchshell::HeadlessSkin skin(dpi);
    {
        tavrik::devsim::SimFixture sim;
        auto& device = sim.Plug(ProductKind::KeyboardCable);
        auto* window = new PreviewWnd;
        window->Create(nullptr, kProductString, win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 800, 572);
        Pump();
        window->GetPaintManager()->Paint();
        Pump();
        CCorvaneUSBDevice* page = Bind(*window, device, HidDeviceSlot::kTypeKeyboardCable);
        CDeviceOptionUI* entry = page ? page->GetDeviceOption() : nullptr;
        // The keyboard's picture.
        CControlUI* preview = entry ? entry->GetPreviewControl() : nullptr;
        std::vector<CDeviceKeyButtonUI*> keys;
        CollectShownKeys(preview, keys);
        if (!entry || keys.empty()) {
            state.SkipWithError("no shown key overlays on the page");
        } else {
            // The entry's clocks would repaint on their own: only the frame is measured.
            for (int timer : {TIMER_OPTION_FRAME, TIMER_OPTION_CONNECT, TIMER_OPTION_STATUS, TIMER_OPTION_KEEPALIVE})
                entry->KillOwnTimer(timer);
            window->GetPaintManager()->Paint();
            unsigned frame = 0;
            for (auto _ : state) {
                ++frame;
                for (size_t i = 0; i < keys.size(); ++i) {
                    const auto hue = uint8_t(frame * 7 + i * 13);
                    const LedColor led{uint8_t(hue), uint8_t(255 - hue), uint8_t(hue * 3), uint8_t(64 + frame % 192)};
                    keys[i]->SetLightColor(KeyButtonColorWord(led), led.brightness, true);
                }
                InvalidateChangedLights(preview);
                window->GetPaintManager()->Paint();
            }
            state.counters["keys"] = double(keys.size());
            unsigned long made = 0;
            for (CDeviceKeyButtonUI* key : keys) made += key->LitLayersMade();
            // Layers are made once per key: more means a frame made them again.
            state.counters["layers/key"] = double(made) / double(keys.size());
            const SIZE client = window->GetPaintManager()->GetClientSize();
            state.counters["width"] = double(client.cx);
            state.SetLabel(std::string("keyboard page at scale ") + (dpi == 96 ? "1"
                                                                     : dpi == 144
                                                                         ? "1.5"
                                                                         : std::to_string(dpi * 100 / 96) + "%"));
        }
        win::DestroyWindow(window->GetHWND());
        Pump();
        delete window;
        MainWindowHandle = nullptr;
    }
}
BENCHMARK(BM_PreviewFrameEveryKeyChanged)->ArgName("dpi")->Arg(96)->Arg(144)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The mix of one lit key alone, 36 x 36 pixels (a key at scale 1.5), into a
// window-sized picture: what a preview frame pays per key beyond drawing.
void BM_ComposeLitKey(benchmark::State& state) {
    constexpr int kSize = 36;
    std::vector<uint32_t> under(kSize * kSize, 0xFF303030), shape(kSize * kSize), over(kSize * kSize, 0);
    for (size_t i = 0; i < shape.size(); ++i) {
        shape[i] = uint32_t((i * 37) % 256) << 24;
        if (i % 7 == 0) over[i] = 0x80808080;
    }
    LitKeyLayers layers;
    if (!layers.Take(kSize, kSize, under, shape, over)) {
        state.SkipWithError("layers not taken");
        return;
    }
    std::vector<uint32_t> window(1500 * 400);
    int level = 0;
    for (auto _ : state) {
        layers.Compose(0x20C040, level = (level + 3) % 256, reinterpret_cast<uint8_t*>(window.data()), 1500 * 4, 300,
                       100, 0, 0, kSize, kSize);
        benchmark::DoNotOptimize(window.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
BENCHMARK(BM_ComposeLitKey);

}  // namespace
