// The key picture of a keyboard page bound to an emulated keyboard, in the
// real main window, as the function tab changes: the Screen tab opened from
// the Lighting tab shows the keys unlit at once, though its editor takes the
// focus and the main window's frames rest; the Lighting tab lights them
// again. What counts is what the window shows: the picture it presented,
// against a repaint of the whole window.

#include <string>
#include <vector>

#include "keyboard/screen_wnd.h"
#include "link/device/device_option_ui.h"
#include "link/effect_tables.h"
#include "link/led_color.h"
#include "link/led_state.h"
#include "platform/ui/win_window_api.h"
#include "shell/controls/device_key_button_ui.h"
#include "tests/shell/device_commands_fixture.h"

namespace commandstest {
namespace {

using ScreenTabKeys = DeviceCommandsTest;

constexpr int kBoundMs = 10000;
constexpr uint8_t kStaticMode = 1;
constexpr uint8_t kWaveMode = 10;

// One light key of the picture: its LED and the part of it the window shows.
struct ShownKey {
    int led;
    CDeviceKeyButtonUI* button;
    RECT area;
};

// The pixels the window last presented over each key.
using KeyPictures = std::vector<std::vector<uint32_t>>;

class ScreenTabKeysView {
public:
    ScreenTabKeysView(CommandsWnd* window, CCorvaneKeyboardDevice* keyboard) : window_(window) {
        const SIZE client = window->GetPaintManager()->GetClientSize();
        const auto& lights = keyboard->GetLightButtons();
        for (size_t i = 0; i < lights.size(); ++i) {
            CDeviceKeyButtonUI* button = lights[i];
            RECT area;
            if (button == nullptr || !button->IsVisible() || button->GetLightImage().IsEmpty()) continue;
            if (!IntersectRectUI(area, button->GetPos(), RECT{0, 0, client.cx, client.cy})) continue;
            keys_.push_back({int(i), button, area});
        }
    }

    const std::vector<ShownKey>& Keys() const { return keys_; }

    KeyPictures Presented() const {
        const auto* surface = static_cast<HeadlessWindow*>(window_->GetBackendWindow());
        KeyPictures pictures;
        for (const ShownKey& key : keys_) {
            std::vector<uint32_t>& pixels = pictures.emplace_back();
            for (int y = key.area.top; y < key.area.bottom; ++y)
                for (int x = key.area.left; x < key.area.right; ++x) pixels.push_back(surface->PixelAt(x, y));
        }
        return pictures;
    }

    // What a paint of the whole window shows for the keys' present light.
    KeyPictures Repainted() const {
        window_->GetPaintManager()->Invalidate();
        window_->GetPaintManager()->Paint();
        return Presented();
    }

    // The LEDs of the keys whose pictures differ.
    std::string Differing(const KeyPictures& a, const KeyPictures& b) const {
        std::string list;
        for (size_t k = 0; k < keys_.size(); ++k)
            if (a[k] != b[k]) list += " " + std::to_string(keys_[k].led);
        return list;
    }

private:
    CommandsWnd* window_;
    std::vector<ShownKey> keys_;
};

TEST_F(ScreenTabKeys, TheScreenTabShowsTheKeysUnlitAtOnceAndTheLightingTabLightsThemAgain) {
    CountingKeyboard* keyboard = ConnectKeyboard();
    ASSERT_NE(keyboard, nullptr);
    keyboard->SetScreenGeometry(240, 135, 0);
    CDeviceOptionUI* entry = keyboard->GetDeviceOption();
    ASSERT_NE(entry, nullptr);
    CPaintManagerUI* pm = commands_->GetPaintManager();
    const auto choose = [&](const wchar_t* tab) {
        CControlUI* option = pm->FindControl(tab);
        ASSERT_NE(option, nullptr);
        pm->SendNotify(option, L"selectchanged");
    };
    // The user brings the main window forward (a click on it activates it).
    commands_->ShowWindow(true, true);
    ASSERT_TRUE(PumpFor([&] { return keyboard->IsWindowActive() != 0; }, kBoundMs));
    const ScreenTabKeysView view(commands_, keyboard);
    ASSERT_FALSE(view.Keys().empty()) << "the window shows no light key of the picture";

    struct Case {
        const char* name;
        uint8_t mode;
        bool steady;  // every frame the same
    };
    const Case cases[] = {{"static blue", kStaticMode, true}, {"wave", kWaveMode, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LightSetting setting;
        setting.mode = c.mode;
        setting.brightness = 4;
        setting.speed = 2;
        setting.blue = 255;
        SetBaseline(setting, 0);
        ASSERT_EQ(keyboard->GetFunctionTab(), 1) << "each case starts on the Lighting tab";

        // The Lighting tab's frames light the keys as the LEDs say. A steady
        // lighting's picture is taken once it is settled: every key shows the
        // new setting's own colour, not the light the page had before the
        // light thread's first frame of it, which the keys would never show
        // again.
        const LedColor settled{setting.red, setting.green, setting.blue, BrightnessLevelOf(setting.brightness)};
        const auto litAsTheLeds = [&] {
            bool any = false;
            for (const ShownKey& key : view.Keys()) {
                const LedColor led = keyboard->Leds().GetLed(key.led);
                const bool same = key.button->GetLightColor() == KeyButtonColorWord(led) &&
                                  key.button->GetLightLevel() == led.brightness;
                if (c.steady && !(same && PackLedColor(led) == PackLedColor(settled))) return false;
                any = any || (same && led.brightness != 0 && key.button->GetLightColor() != 0);
            }
            return any;
        };
        ASSERT_TRUE(PumpFor(litAsTheLeds, kBoundMs)) << "the Lighting tab never lit the keys";
        const KeyPictures lit = view.Repainted();

        choose(L"screen_Op_tab");
        ScreenWnd* editor = keyboard->GetScreenEditorWindow();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(win::IsWindowVisible(editor->GetHWND()));
        ASSERT_EQ(keyboard->IsWindowActive(), 0) << "the editor takes the focus from the main window";
        // The next frame finds the window inactive and the frames rest: all
        // the window was to paint for the new tab is painted by then.
        ASSERT_TRUE(PumpFor([&] { return entry->TimerPeriod(TIMER_OPTION_FRAME) == 0; }, kBoundMs))
            << "the frames go on while the window is inactive";
        const KeyPictures shown = view.Presented();
        for (const ShownKey& key : view.Keys()) {
            ASSERT_TRUE(key.button->IsLightShown()) << "key " << key.led;
            ASSERT_EQ(key.button->GetLightLevel(), 0) << "key " << key.led << " keeps a light on the Screen tab";
            ASSERT_EQ(key.button->GetLightColor(), 0u) << "key " << key.led;
        }
        const KeyPictures unlit = view.Repainted();
        ASSERT_NE(view.Differing(lit, unlit), "") << "lit and unlit keys look alike: the check could not fail";
        EXPECT_EQ(view.Differing(shown, unlit), "") << "keys still showing the Lighting tab's light";

        // Back to the Lighting tab: the click on the main window activates it.
        commands_->ShowWindow(true, true);
        ASSERT_TRUE(PumpFor([&] { return keyboard->IsWindowActive() != 0; }, kBoundMs));
        choose(L"deng_Op_tab");
        ASSERT_EQ(keyboard->GetFunctionTab(), 1);
        EXPECT_FALSE(keyboard->HasScreenEditor());
        // A steady lighting shows the keys it lit before; another lights some key.
        const auto litAgain = [&] {
            const KeyPictures now = view.Presented();
            return c.steady ? view.Differing(now, lit).empty() : view.Differing(now, unlit) != "";
        };
        EXPECT_TRUE(PumpFor(litAgain, kBoundMs)) << "the Lighting tab left the keys unlit";
    }
}

}  // namespace
}  // namespace commandstest
