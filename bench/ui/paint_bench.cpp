// How long a device picture takes to repaint and to find its keys by name:
// the device pages recolour about a hundred key overlays every frame. And what
// a full repaint's background costs: the skin's 800 x 800 picture stretched
// over the window at scale 1.5.

#include "platform/files/utf8.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/render_engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using namespace DuiLib;

// A window built from the string it is given: GetSkinFile returns that string, which here is the
// XML text from KeyboardSkin. pm() gives the benchmarks direct access to its paint manager.
class BenchWindow : public WindowImplBase {
public:
    explicit BenchWindow(std::wstring skin) : skin_(std::move(skin)) {}
    CDuiString GetSkinFile() override { return skin_; }
    LPCTSTR GetWindowClassName() const override { return L"BenchWindow"; }
    CPaintManagerUI& pm() { return m_pm; }

private:
    std::wstring skin_;
};

// Builds 104 floating 36 x 36 buttons on a 38-pixel grid, 20 per row, giving six rows with four
// keys in the last. For example, key 77 sits at column 17, row 3, with pos 646,114,682,150. The
// furthest edges, 758 and 226, fit inside the 800 x 300 window.
std::wstring KeyboardSkin() {
    std::wstring keys;
    for (int i = 0; i < 104; ++i) {
        int x = (i % 20) * 38, y = (i / 20) * 38;
        keys += L"<Button name='key_" + std::to_wstring(i) + L"' float='true' pos='" + std::to_wstring(x) + L"," +
                std::to_wstring(y) + L"," + std::to_wstring(x + 36) + L"," + std::to_wstring(y + 36) +
                L"' bkcolor='#FF303030' text='K'/>";
    }
    return L"<Window size='800,300'><VerticalLayout bkcolor='#FF101010'>" + keys + L"</VerticalLayout></Window>";
}

// Dispatches until the queue is empty, with no cap on the count.
void Drain() {
    win::MSG msg;
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageW(&msg);
}

void BM_RecolourAndPaintKeyboard(benchmark::State& state) {
    // The headless backend is installed before the window is created and is reset to null only
    // after the window is destroyed and its messages are drained.
    SetDisplayBackend(std::make_unique<HeadlessBackend>());
    BenchWindow w(KeyboardSkin());
    w.Create(nullptr, L"bench", 0x80000000 | 0x10000000, 0, 0, 0, 0, 0);
    Drain();
    DWORD c = 0;
    for (auto _ : state) {
        ++c;
        for (int i = 0; i < 104; ++i) {
            // The name string is built and looked up every time, so the figure includes the search
            // by name as well as the recolour and the paint.
            CControlUI* key = w.pm().FindControl((L"key_" + std::to_wstring(i)).c_str());
            // Alpha is forced to FF and the low 24 bits come from c * 2654435761 + i, so each
            // key's colour depends on both the pass and the key.
            key->SetBkColor(0xFF000000 | ((c * 2654435761u + i) & 0xFFFFFF));
        }
        w.pm().Paint();
    }
    win::DestroyWindow(w.GetHWND());
    Drain();
    SetDisplayBackend(nullptr);
}
BENCHMARK(BM_RecolourAndPaintKeyboard)->Unit(benchmark::kMillisecond);

void BM_FindControlByName(benchmark::State& state) {
    SetDisplayBackend(std::make_unique<HeadlessBackend>());
    BenchWindow w(KeyboardSkin());
    w.Create(nullptr, L"bench", 0x80000000 | 0x10000000, 0, 0, 0, 0, 0);
    Drain();
    int i = 0;
    for (auto _ : state) {
        // key_77 exists in the built skin, so the lookup finds a control, and DoNotOptimize keeps
        // the result.
        benchmark::DoNotOptimize(w.pm().FindControl(L"key_77"));
        ++i;
    }
    win::DestroyWindow(w.GetHWND());
    Drain();
    SetDisplayBackend(nullptr);
}
BENCHMARK(BM_FindControlByName);

void BM_PaintWindowBackground(benchmark::State& state) {
    // mkdtemp replaces the XXXXXX in place, so folder becomes the path of the directory it
    // created.
    char folder[] = "/tmp/tavrik-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Draws an 800 x 800 diagonal gradient and saves it as bk.png in the new folder, which then
    // becomes the resource path the image string is resolved against.
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 800);
    cairo_t* pc = cairo_create(picture);
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 800, 800);
    cairo_pattern_add_color_stop_rgb(fade, 0, 0.1, 0.1, 0.2);
    cairo_pattern_add_color_stop_rgb(fade, 1, 0.3, 0.1, 0.1);
    cairo_set_source(pc, fade);
    cairo_paint(pc);
    cairo_pattern_destroy(fade);
    cairo_destroy(pc);
    const std::string file = std::string(folder) + "/bk.png";
    cairo_surface_write_to_png(picture, file.c_str());
    cairo_surface_destroy(picture);
    CPaintManagerUI::SetResourcePath(win::FromUtf8(folder).c_str());
    CPaintManagerUI pm;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1500, 960);
    cairo_t* cr = cairo_create(target);
    const RECT window{0, 0, 1500, 960};
    // Each iteration draws bk.png into the full 1500 x 960 rectangle of an ARGB32 surface.
    for (auto _ : state) CRenderEngine::DrawImageString(cr, &pm, window, window, L"file='bk.png'");
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    // Removes the folder together with the PNG.
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_PaintWindowBackground)->Unit(benchmark::kMillisecond);

}  // namespace
