// Custom controls in real windows on the X server: the window host's window
// goes where the control is on the screen, follows it and shows and hides
// with it; a preview's lit keys, painted by themselves and with what lies
// around them, reach the window in one present, and no pixel of the picture
// the server reads is written while a part put of it may still be unread.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "platform/files/folders.h"
#include "platform/screen/screen_source.h"
#include "platform/screen/x11_screen_source.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/x11/x11_backend.h"
#include "platform/ui/x11/x11_backend_impl.h"
#include "link/led_color.h"
#include "shell/controls/device_key_button_ui.h"
#include "shell/main/control_tables.h"
#include "shell/controls/wnd_ui.h"
#include "tests/shell/device_ui_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/x11/x_display.h"
#include "tests/x11/x_driver.h"

namespace {

using namespace DuiLib;
using tavrik::x11::UseX11DisplayBackend;
using tavrik::x11::X11Window;

using devtest::Pump;
using devtest::SkinWindow;

bool PumpUntil(const std::function<bool()>& done) {
    return tavrik::test::PumpUntil([] { Pump(); }, done);
}

Window XidOf(SkinWindow* w) { return static_cast<X11Window*>(w->GetBackendWindow())->xid(); }

// A container that notes, whenever the window paints it, whether a part of
// the window's picture put before may still be unread by the server.
class PaintWatch : public CContainerUI {
public:
    bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override {
        ++paints;
        auto* window = static_cast<X11Window*>(m_pManager->GetWindow()->GetBackendWindow());
        if (window->PictureUnread()) ++paintsOverUnread;
        return CContainerUI::DoPaint(hDC, rcPaint, pStopControl);
    }
    int paints = 0;
    int paintsOverUnread = 0;
};

class WatchedWindow : public SkinWindow {
public:
    using SkinWindow::SkinWindow;
    CControlUI* CreateControl(LPCTSTR pstrClass) override {
        if (DuiCompareNoCase(pstrClass, L"PaintWatch") == 0) return new PaintWatch();
        return SkinWindow::CreateControl(pstrClass);
    }
};

class WndUiX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        TAVRIK_REQUIRE_X_DISPLAY();
        static bool installed = false;  // one backend for the whole process
        if (!installed) {
            std::string error;
            ASSERT_TRUE(UseX11DisplayBackend(&error)) << error;
            installed = true;
        }
        CPaintManagerUI::SetResourcePath(win::FromUtf8(dir_.Path().string()).c_str());
        CPaintManagerUI::SetAllDPI(96);
        CResourceManager::GetInstance()->Release();
        RegisterCustomControls();
        driver_ = std::make_unique<tavrik::test::XDriver>();
        driver_->MoveTo(5, 1015);
    }
    void TearDown() override { devtest::CloseAll(windows_); }
    SkinWindow* Open(const std::string& xml, int x, int y) {
        auto* w = new SkinWindow(win::FromUtf8(xml));
        windows_.push_back(w);
        w->Create(nullptr, L"Tavrik window host test", win::WS_POPUP | win::WS_VISIBLE, 0, x, y, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return driver_->Viewable(XidOf(w)); }));
        return w;
    }
    bool PlacedAt(SkinWindow* w, int x, int y, int width, int height) {
        return PumpUntil([&] {
            int gx = 0, gy = 0, gw = 0, gh = 0;
            return driver_->Geometry(XidOf(w), gx, gy, gw, gh) && gx == x && gy == y && gw == width && gh == height;
        });
    }

    tavrik::test::TempDir dir_{"tavrik-wnd-host"};
    std::unique_ptr<tavrik::test::XDriver> driver_;
    std::vector<SkinWindow*> windows_;
};

TEST_F(WndUiX11Test, HostedWindowFollowsTheControl) {
    SkinWindow* main = Open(R"(<Window size="400,300"><HorizontalLayout bkcolor="#FF202020">
        <Wnd name="host" float="true" pos="20,30,120,90"/></HorizontalLayout></Window>)",
                            150, 120);
    SkinWindow* hosted = Open(R"(<Window size="30,30"><HorizontalLayout bkcolor="#FFFF0000"/></Window>)", 700, 600);
    auto* host = static_cast<CWndUI*>(main->pm().FindControl(L"host"));
    ASSERT_NE(host, nullptr);

    host->Attach(hosted->GetHWND());
    EXPECT_TRUE(PlacedAt(hosted, 170, 150, 100, 60));
    auto source = tavrik::screen::OpenX11ScreenSource();
    ASSERT_NE(source, nullptr);
    // Red where the control is (the capture's words are blue, green, red from the top).
    EXPECT_TRUE(
        PumpUntil([&] { return tavrik::screen::CaptureAverageColour(*source, 200, 170, 20, 20) == 0x0000FFu; }));

    // The layout moves the control: the window goes with it.
    host->SetAttribute(L"pos", L"200,100,260,140");
    EXPECT_TRUE(PlacedAt(hosted, 350, 220, 60, 40));

    host->SetVisible(false);
    EXPECT_TRUE(PumpUntil([&] { return !driver_->Viewable(XidOf(hosted)); }));
    host->SetVisible(true);
    EXPECT_TRUE(PumpUntil([&] { return driver_->Viewable(XidOf(hosted)); }));
    EXPECT_TRUE(PlacedAt(hosted, 350, 220, 60, 40));
}

// Three keys alone in the picture and one under a translucent cover, which
// is repainted with what lies around it: every frame changes all four.
TEST_F(WndUiX11Test, AFrameIsWrittenOnlyOnceTheServerHasReadTheLast) {
    devtest::WriteSolidPng(dir_.Path() / "light.png", 8, 8, 0xFFFFFFFF);
    auto* window = new WatchedWindow(
        LR"(<Window size="300,100"><PaintWatch bkcolor="#FF202020">
        <DeviceKeyButton name="key_0" float="true" pos="10,10,60,60" bkcolor="#FF303030" lightimage="light.png"/>
        <DeviceKeyButton name="key_1" float="true" pos="70,10,120,60" bkcolor="#FF303030" lightimage="light.png"/>
        <DeviceKeyButton name="key_2" float="true" pos="130,10,180,60" bkcolor="#FF303030" lightimage="light.png"/>
        <DeviceKeyButton name="key_3" float="true" pos="190,10,240,60" bkcolor="#FF303030" lightimage="light.png"/>
        <Control name="cover" float="true" pos="200,40,290,90" bkcolor="#40FFFFFF"/>
      </PaintWatch></Window>)");
    windows_.push_back(window);
    window->Create(nullptr, L"Tavrik lit keys test", win::WS_POPUP | win::WS_VISIBLE, 0, 200, 150, 0, 0);
    auto* xwindow = static_cast<X11Window*>(window->GetBackendWindow());
    ASSERT_TRUE(PumpUntil([&] { return driver_->Viewable(xwindow->xid()); }));
    auto* watch = static_cast<PaintWatch*>(window->pm().GetRoot());
    std::vector<CDeviceKeyButtonUI*> keys;
    for (const wchar_t* name : {L"key_0", L"key_1", L"key_2", L"key_3"})
        keys.push_back(static_cast<CDeviceKeyButtonUI*>(window->pm().FindControl(name)));
    auto screen = tavrik::screen::OpenX11ScreenSource();
    ASSERT_NE(screen, nullptr);

    const LedColor colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    const std::uint32_t seen[] = {0x0000FFu, 0x00FF00u, 0xFF0000u, 0x00FFFFu};  // blue, green, red words
    for (int frame = 0; frame < 8; ++frame) {
        SCOPED_TRACE(frame);
        const LedColor& led = colours[frame % 4];
        for (CDeviceKeyButtonUI* key : keys) key->SetLightColor(KeyButtonColorWord(led), led.brightness, true);
        InvalidateChangedLights(watch);
        const int paintsBefore = watch->paints;
        window->pm().Paint();
        if (frame >= 2) {
            EXPECT_GT(watch->paints, paintsBefore) << "the covered key was not painted with its cover";
        }
        EXPECT_EQ(watch->paintsOverUnread, 0) << "written while the server might be reading";
        // What the server shows of a key alone, the covered key beside its cover.
        EXPECT_TRUE(PumpUntil([&] {
            return tavrik::screen::CaptureAverageColour(*screen, 215, 165, 20, 20) == seen[frame % 4] &&
                   tavrik::screen::CaptureAverageColour(*screen, 395, 165, 20, 20) == seen[frame % 4];
        }));
    }
    EXPECT_GE(keys[0]->LitLayersMade(), 1u) << "the keys were not mixed from their layers";
}

}  // namespace
