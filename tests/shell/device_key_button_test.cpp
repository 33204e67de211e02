#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/led_color.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/shell/device_ui_fixture.h"

namespace {

using namespace devtest;

constexpr uint32_t kBlack = 0xFF000000;

// The largest difference between two pixels' channels.
int LargestDifference(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

class DeviceKeyButtonTest : public DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        WriteSolidPng("light.png", 8, 8, 0xFFFFFFFF);
        WriteSolidPng("mark.png", 8, 8, 0xFFFF0000);
        window_ = Open(R"(<Window size="200,100">
            <HorizontalLayout bkcolor="#FF000000">
              <SelectPanel name="panel">
                <DeviceKeyButton name="key_0" float="true" pos="10,10,50,50" LightImage="light.png"
                                 KEYSETIMAGE="file='mark.png' dest='0,0,10,10'" gmnametextcolor="#FF00FF00"/>
                <DeviceKeyButton name="key_1" float="true" pos="60,10,100,50" enabled="false"/>
              </SelectPanel>
            </HorizontalLayout></Window>)",
                       200, 100);
        key_ = window_->Find<CDeviceKeyButtonUI>(L"key_0");
        disabled_ = window_->Find<CDeviceKeyButtonUI>(L"key_1");
        ASSERT_NE(key_, nullptr);
        ASSERT_NE(disabled_, nullptr);
    }

    SkinWindow* window_ = nullptr;
    CDeviceKeyButtonUI* key_ = nullptr;
    CDeviceKeyButtonUI* disabled_ = nullptr;
};

TEST_F(DeviceKeyButtonTest, ReadsItsAttributesWithoutRegardToCaseAndStartsDark) {
    EXPECT_STREQ(key_->GetClass(), L"DeviceKeyButton");
    EXPECT_EQ(key_->GetLightImage(), L"light.png");
    EXPECT_EQ(key_->GetKeySetImage(), L"file='mark.png' dest='0,0,10,10'");
    // "gmnametextcolor" is taken by the key button, not reported as unknown.
    for (const CDuiString& problem : TakeUIProblems()) EXPECT_EQ(problem.Find(L"gmnametextcolor"), -1) << problem.str();
    EXPECT_EQ(key_->GetLightColor(), 255u);
    EXPECT_EQ(key_->GetLightLevel(), 200);
    EXPECT_FALSE(key_->IsLightShown());
    EXPECT_EQ(key_->IsKeySetMarkHidden(), 1);
    EXPECT_EQ(key_->IsSelected(), 0);
    EXPECT_EQ(PixelAt(window_, 30, 30), kBlack);
}

TEST_F(DeviceKeyButtonTest, OverlayIsTheLedColourAtItsLevel) {
    struct Case {
        LedColor led;
        uint32_t pixel;
    };
    const Case cases[] = {
        {{0, 255, 0, 255}, 0xFF00FF00},  // pure green is drawn green
        {{255, 0, 0, 255}, 0xFFFF0000},  // red
        {{0, 0, 255, 255}, 0xFF0000FF},  // blue
        {{255, 255, 255, 0}, kBlack},    // level 0: nothing over the black page
    };
    for (const Case& c : cases) {
        key_->SetLightColor(KeyButtonColorWord(c.led), c.led.brightness, true);
        Repaint(window_);
        EXPECT_EQ(PixelAt(window_, 30, 30), c.pixel) << int(c.led.r) << "," << int(c.led.g) << "," << int(c.led.b);
    }
    // Half level: half of green over black.
    key_->SetLightColor(KeyButtonColorWord({0, 255, 0, 0}), 128, true);
    Repaint(window_);
    const uint32_t half = PixelAt(window_, 30, 30);
    EXPECT_NEAR(int((half >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(half & 0xFF00FF, 0u);
    // A hidden overlay draws nothing.
    key_->SetLightColor(KeyButtonColorWord({0, 255, 0, 0}), 255, false);
    Repaint(window_);
    EXPECT_EQ(PixelAt(window_, 30, 30), kBlack);
}

TEST_F(DeviceKeyButtonTest, MarkerShowsOnlyOnceUnhidden) {
    Repaint(window_);
    EXPECT_EQ(PixelAt(window_, 12, 12), kBlack);
    key_->SetKeySetMarkHidden(0);
    Repaint(window_);
    EXPECT_EQ(PixelAt(window_, 12, 12), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(window_, 40, 40), kBlack);  // outside the marker's dest
    key_->SetKeySetMarkHidden(1);
    Repaint(window_);
    EXPECT_EQ(PixelAt(window_, 12, 12), kBlack);
}

TEST_F(DeviceKeyButtonTest, SelectedFlagIsStoredAsGiven) {
    key_->SetSelected(1);
    EXPECT_EQ(key_->IsSelected(), 1);
    key_->SetSelected(0);
    EXPECT_EQ(key_->IsSelected(), 0);
}

TEST_F(DeviceKeyButtonTest, DoubleClickNotifiesOnlyOnAnEnabledButton) {
    DoubleClick(window_, CentreOf(key_));
    EXPECT_EQ(window_->Count(L"dbclick", L"key_0"), 1);
    // The press that became the double click captured the button, so its
    // release still completes a click, as the first press and release did.
    EXPECT_EQ(window_->Count(L"click", L"key_0"), 2);

    DoubleClick(window_, CentreOf(disabled_));
    EXPECT_EQ(window_->Count(L"dbclick", L"key_1"), 0);
    EXPECT_EQ(window_->Count(L"click", L"key_1"), 0);
}

TEST_F(DeviceKeyButtonTest, DoubleClickEventOutsideTheButtonIsDropped) {
    TEventUI e;
    e.Type = UIEVENT_DBLCLICK;
    e.pSender = key_;
    e.ptMouse = CentreOf(disabled_);  // a point that is not in key_0
    key_->DoEvent(e);
    EXPECT_EQ(window_->Count(L"dbclick"), 0);
    EXPECT_EQ(key_->GetButtonState() & (UISTATE_PUSHED | UISTATE_CAPTURED), 0u);
}

// A lit key repainted for its light alone, without what lies under it,
// shows what a repaint of the whole window shows, a key without a cap too
// (the page under it is not mixed in again at every frame); a control lying
// over the key keeps showing over it; and a change other than the light (the marker)
// is drawn on a lit key too.
class LitKeyTest : public DeviceUiTest {
protected:
    void SetUp() override {
        DeviceUiTest::SetUp();
        // A light that fades out to its edge, and a legend with a hole.
        cairo_surface_t* light = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
        cairo_t* cr = cairo_create(light);
        cairo_pattern_t* glow = cairo_pattern_create_radial(8, 8, 1, 8, 8, 9);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(glow, 0.4, 1, 1, 1, 1);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0.2);
        cairo_set_source(cr, glow);
        cairo_paint(cr);
        cairo_pattern_destroy(glow);
        cairo_destroy(cr);
        ASSERT_EQ(cairo_surface_write_to_png(light, (dir_.Path() / "glow.png").c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(light);
        WriteSolidPng("legend.png", 4, 4, 0x80FFFF00);
        WriteSolidPng("mark.png", 8, 8, 0xFFFF0000);
        window_ = Open(R"(<Window size="200,100">
            <HorizontalLayout bkcolor="#FF102030">
              <Container name="picture">
                <DeviceKeyButton name="key_0" float="true" pos="10,10,46,46" bkcolor="#FF303030" bordersize="1"
                                 bordercolor="#FF505050" lightimage="glow.png"
                                 legendimage="file='legend.png' dest='12,12,24,24'"
                                 keysetimage="file='mark.png' dest='0,0,6,6'"/>
                <DeviceKeyButton name="key_1" float="true" pos="60,10,96,46" bkcolor="#FF303030" lightimage="glow.png"/>
                <Label name="over_key_1" float="true" pos="70,20,80,30" bkcolor="#FF00FF00"/>
                <DeviceKeyButton name="key_2" float="true" pos="110,10,146,46" lightimage="glow.png"/>
              </Container>
            </HorizontalLayout></Window>)",
                       200, 100);
        key_ = window_->Find<CDeviceKeyButtonUI>(L"key_0");
        covered_ = window_->Find<CDeviceKeyButtonUI>(L"key_1");
        clear_ = window_->Find<CDeviceKeyButtonUI>(L"key_2");
        ASSERT_NE(key_, nullptr);
        ASSERT_NE(covered_, nullptr);
        ASSERT_NE(clear_, nullptr);
    }

    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) pixels.push_back(PixelAt(window_, x, y));
        return pixels;
    }

    // New lights for both keys, repainted as a preview frame does.
    void Frame(DWORD colorWord, int level) {
        key_->SetLightColor(colorWord, level, true);
        covered_->SetLightColor(colorWord, level, true);
        clear_->SetLightColor(colorWord, level, true);
        InvalidateChangedLights(window_->pm().GetRoot());
        window_->pm().Paint();
        Pump();
    }

    SkinWindow* window_ = nullptr;
    CDeviceKeyButtonUI* key_ = nullptr;
    CDeviceKeyButtonUI* covered_ = nullptr;
    // No cap: the page shows through where its light is faint.
    CDeviceKeyButtonUI* clear_ = nullptr;
};

TEST_F(LitKeyTest, AFrameShowsWhatAWholeRepaintShows) {
    Frame(KeyButtonColorWord({255, 0, 0, 255}), 255);
    Repaint(window_);
    const unsigned long made = key_->LitLayersMade();
    struct Case {
        LedColor led;
    } cases[] = {{{0, 255, 0, 255}}, {{20, 40, 250, 128}}, {{255, 255, 255, 0}}, {{200, 100, 0, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.led.r) << "," << int(c.led.g) << "," << int(c.led.b) << " at "
                                        << int(c.led.brightness));
        Frame(KeyButtonColorWord(c.led), c.led.brightness);
        const std::vector<uint32_t> frame = Picture();
        Repaint(window_);
        EXPECT_TRUE(frame == Picture()) << "the frame differs from a repaint of the whole window";
        // The light is the colour at its level over the cap where the glow is whole.
        const uint32_t middle = PixelAt(window_, 28, 20);
        if (c.led.brightness == 255) {
            EXPECT_EQ(middle, 0xFF000000u | c.led.r << 16 | c.led.g << 8 | c.led.b);
        } else if (c.led.brightness == 0) {
            EXPECT_EQ(middle, 0xFF303030u);
        }
        EXPECT_EQ(PixelAt(window_, 80, 40) >> 24, 0xFFu);
        // The label over the second key stays over it.
        EXPECT_EQ(PixelAt(window_, 75, 25), 0xFF00FF00u);
        // Past the glow's whole middle, the capless key lets the page through.
        if (c.led.brightness == 0) {
            EXPECT_EQ(PixelAt(window_, 111, 11), 0xFF102030u);
        }
    }
    // The frames mixed the kept layers; the whole repaints did too.
    EXPECT_EQ(key_->LitLayersMade(), made);
}

TEST_F(LitKeyTest, TheMarkerShowsOnALitKey) {
    Frame(KeyButtonColorWord({0, 0, 255, 255}), 255);
    EXPECT_EQ(PixelAt(window_, 28, 20), 0xFF0000FFu);
    EXPECT_NE(PixelAt(window_, 13, 13), 0xFFFF0000u);
    key_->SetKeySetMarkHidden(0);
    window_->pm().Paint();
    EXPECT_EQ(PixelAt(window_, 13, 13), 0xFFFF0000u);
    Frame(KeyButtonColorWord({0, 255, 0, 255}), 255);
    EXPECT_EQ(PixelAt(window_, 13, 13), 0xFFFF0000u) << "the next frame lost the marker";
    EXPECT_EQ(PixelAt(window_, 28, 20), 0xFF00FF00u);
}

// A key lying partly left of or above the window (a picture scrolled or laid
// out past its edge) is mixed into the part the window shows, and only there:
// each frame shows the light whole at the key's middle and the page beside it.
TEST_F(DeviceUiTest, AKeyPartlyOutsideTheWindowIsMixedWhereItShows) {
    WriteSolidPng("light.png", 8, 8, 0xFFFFFFFF);
    struct Case {
        const char* pos;
        POINT middle;  // the key's middle in the window
    } cases[] = {{"-20,10,20,50", {0, 30}}, {"30,-20,70,20", {50, 0}}, {"-20,-20,20,20", {0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        SkinWindow* window = Open(std::string(R"(<Window size="100,60">
            <HorizontalLayout bkcolor="#FF102030">
              <Container>
                <DeviceKeyButton name="key" float="true" pos=")") +
                                      c.pos + R"(" bkcolor="#FF303030" lightimage="light.png"/>
              </Container>
            </HorizontalLayout></Window>)",
                                  100, 60);
        auto* key = window->Find<CDeviceKeyButtonUI>(L"key");
        ASSERT_NE(key, nullptr);
        const RECT item = key->GetPos();
        ASSERT_TRUE(item.left < 0 || item.top < 0) << "the key lies inside the window";
        for (const LedColor& led : {LedColor{255, 0, 0, 255}, LedColor{0, 255, 0, 255}, LedColor{0, 0, 255, 128}}) {
            key->SetLightColor(KeyButtonColorWord(led), led.brightness, true);
            InvalidateChangedLights(window->pm().GetRoot());
            window->pm().Paint();
            Pump();
            // The light at its level over the cap.
            const auto over = [&](int channel) {
                return uint32_t((channel * led.brightness + 0x30 * (255 - led.brightness) + 127) / 255);
            };
            const uint32_t lit = 0xFF000000u | over(led.r) << 16 | over(led.g) << 8 | over(led.b);
            EXPECT_LE(LargestDifference(PixelAt(window, c.middle.x, c.middle.y), lit), 1)
                << std::hex << PixelAt(window, c.middle.x, c.middle.y) << " for " << lit;
            // The corner of the key the window shows, and the page past it.
            EXPECT_LE(LargestDifference(PixelAt(window, item.right - 1, item.bottom - 1), lit), 1);
            EXPECT_EQ(PixelAt(window, item.right, item.bottom), 0xFF102030u);
            EXPECT_EQ(PixelAt(window, 99, 59), 0xFF102030u);
        }
        EXPECT_GE(key->LitLayersMade(), 1u) << "the key was not mixed from its layers";
    }
}

}  // namespace
