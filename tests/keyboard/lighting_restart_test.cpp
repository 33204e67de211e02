// Every way the keyboard's lighting starts again (a mode change, a profile
// loaded, switched to, made with New, Copy or Import, reset, the defaults
// restored, a reconnect, a resync, a device or language switch) shows the
// mode on the page's preview within a few frames and still shows it seconds
// later, through the real light thread on the page built from the shipped
// skin and bound to the emulated keyboard. In a steady mode the thread sleeps
// over the step that painted the LEDs: a restart that darkens them must have
// it paint them again.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/keyboard/driven_tick_source.h"
#include "tests/keyboard/keyboard_page_fixture.h"
#include "tests/keyboard/preview_frames.h"
#include "tests/link/test_light_setting.h"
#include "tests/support/own_steps.h"
#include "tests/support/temp_home.h"

namespace {

using namespace kbtest;
namespace fs = std::filesystem;

constexpr int kLedCount = 170;
constexpr int kFirstStripLed = 126;
constexpr uint32_t kFrameMs = kPreviewFrameMs;
constexpr LedColor kCustomColour{40, 180, 90, 255};

constexpr uint8_t kStaticMode = 1;
constexpr uint8_t kBreathingMode = 2;
constexpr uint8_t kSpectrumMode = 3;
constexpr uint8_t kCustomColourMode = 19;
constexpr uint8_t kLightsOffMode = 20;

// A lighting the user picks on the lighting page.
struct Lighting {
    const char* name;
    uint8_t mode;
    uint8_t colorful;
};

const Lighting kLightings[] = {
    {"Static in one colour", kStaticMode, 0}, {"Static colourful", kStaticMode, 1},
    {"custom colours", kCustomColourMode, 0}, {"lights off", kLightsOffMode, 0},
    {"Breathing", kBreathingMode, 0},
};

bool Lit(const CDeviceKeyButtonUI& key) { return key.GetLightLevel() != 0 && key.GetLightColor() != 0; }

class LightingRestart;

struct RestartPath {
    const char* name;
    std::function<void(LightingRestart&, const Lighting&)> run;
};

void PrintTo(const RestartPath& path, std::ostream* out) { *out << path.name; }

class LightingRestart : public KeyboardPage, public ::testing::WithParamInterface<RestartPath> {
public:
    void SetUp() override {
        KeyboardPage::SetUp();
        page_ = BuildShipped(&device_);
        ASSERT_NE(page_, nullptr);
        page_->InitPage();
        bar_ = page_->GetProfileBar();
        ASSERT_NE(bar_, nullptr);
        lightTicks_.HoldWakes();
        page_->SetTickSources(&lightTicks_, &streamTicks_);
        ASSERT_NO_FATAL_FAILURE(Connect());
    }
    void TearDown() override {
        if (page_) {
            page_->StopLightThreads();
            tavrik::test::CloseCommandChannel(page_->CommandChannel());
        }
        KeyboardPage::TearDown();
    }

    // The connect sequence of a keyboard plugged in: it starts the threads.
    void Connect() {
        page_->CommandChannel().m_timeouts = FastTimeouts();
        ASSERT_TRUE(tavrik::test::OpenCommandChannel(page_->CommandChannel(), device_));
        ASSERT_TRUE(tavrik::test::ConnectThroughWorker(*page_));
    }
    void Disconnect() { tavrik::test::CloseCommandChannel(page_->CommandChannel()); }

    // The lighting picked on the lighting page (brightness 5, speed 4), as
    // the main window commits it; custom colours come from the profile.
    void Pick(const Lighting& lighting) {
        if (lighting.mode == kCustomColourMode) {
            page_->Document().SetCustomLightColors(std::vector<LedColor>(kLedCount, kCustomColour), 0);
            page_->Document().SetCustomLightGroupIndex(0);
        }
        page_->CommitLighting(tavrik::test::TestLightSetting(lighting.mode, lighting.colorful, 5, {200, 100, 50}));
    }

    // What the main window's switch to profile `index` of the bar asks of the page.
    void Choose(int index) {
        bar_->SelectProfile(index, false);
        page_->SetProfileId(bar_->GetCurrentProfileUUID());
        page_->LoadProfile(1);
        page_->RefreshPage(1);
        page_->WriteCurrentProfileBlock();
        page_->LoadCustomColors();
    }
    int LastProfile() { return bar_->GetProfileCount() - 1; }

    // The preview's frames over `ms`: the light thread's passes, then the
    // frame the entry's timer draws.
    void RunFrames(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kFrameMs) {
            lightTicks_.RunFrame(kFrameMs);
            page_->SendLedFrame();
        }
    }

    // Whether every key and strip LED of the preview shows the page's
    // lighting within `ms` of frames (ShownWithinFrames).
    bool ShownWithin(uint32_t ms, std::string* missed) {
        const LightSetting s = page_->CurrentLightSetting();
        const bool steady = s.mode == kStaticMode || s.mode == kCustomColourMode || s.mode == kLightsOffMode;
        const std::vector<LedColor> custom =
            page_->Document().GetCustomLightColors(page_->Document().GetCustomLightGroupIndex(), kLedCount);
        const auto shows = [&](int p) {
            const CDeviceKeyButtonUI& key = *page_->GetLightButtons()[size_t(p)];
            if (s.mode == kLightsOffMode) return !Lit(key);
            if (s.mode == kCustomColourMode)
                return Lit(key) && key.GetLightColor() == KeyButtonColorWord(custom[size_t(p)]);
            if (s.colorful) return Lit(key);
            return Lit(key) && key.GetLightColor() == KeyButtonColorWord({s.red, s.green, s.blue, 255});
        };
        return ShownWithinFrames(
            int(ms / kFrameMs), steady, PictureLeds(), [this] { RunFrames(kFrameMs); }, shows, missed);
    }

    // The keys and strip LEDs of the layout shown.
    std::vector<int> PictureLeds() {
        std::vector<int> leds;
        for (int p = 0; p < kLedCount; ++p)
            if (page_->GetLightButtons()[size_t(p)] != nullptr) leds.push_back(p);
        return leds;
    }

    tavrik::test::TempHome home_;
    tavrik::devsim::SimFixture sim_;
    Emulator& device_ = sim_.Plug(ProductKind::KeyboardCable);
    DrivenTickSource lightTicks_;
    DrivenTickSource streamTicks_;
    CCorvaneKeyboardDevice* page_ = nullptr;
    CDeviceProfileUI* bar_ = nullptr;
    int layout_ = 0;
};

const RestartPath kPaths[] = {
    {"ModeChange",
     [](LightingRestart& t, const Lighting& back) {
         t.Pick({"Spectrum", kSpectrumMode, 1});
         t.RunFrames(3 * kFrameMs);
         t.Pick(back);
     }},
    {"ProfileLoad",
     [](LightingRestart& t, const Lighting&) {
         t.page_->LoadProfile(1);
         t.page_->RefreshPage(1);
     }},
    {"ProfileSwitch",
     [](LightingRestart& t, const Lighting&) {
         const int from = t.bar_->GetSelectedIndex();
         t.bar_->CopySelectedProfile();
         t.Choose(t.LastProfile());
         t.RunFrames(3 * kFrameMs);
         t.Choose(from);
     }},
    {"ToolsNew",
     [](LightingRestart& t, const Lighting&) {
         ASSERT_TRUE(t.bar_->NewProfile());
         t.Choose(t.bar_->GetSelectedIndex());
     }},
    {"ToolsCopyChosen",
     [](LightingRestart& t, const Lighting&) {
         t.bar_->CopySelectedProfile();
         t.Choose(t.LastProfile());
     }},
    {"ToolsReset",
     [](LightingRestart& t, const Lighting&) {
         t.bar_->ResetSelectedProfile();
         t.page_->LoadProfile(0);
         t.page_->RefreshPage(0);
         t.page_->WriteCurrentProfileBlock();
     }},
    {"ToolsDefaults",
     [](LightingRestart& t, const Lighting&) {
         t.page_->RestoreDefaultProfile();
         t.page_->WriteCurrentProfileBlock();
     }},
    {"ToolsImportChosen",
     [](LightingRestart& t, const Lighting&) {
         const fs::path file = t.home_.Root() / "exported.Json";
         fs::copy_file(win::ToFsPath(t.page_->GetProfilePath().str()), file, fs::copy_options::overwrite_existing);
         t.bar_->ImportProfile(file.wstring().c_str(), L"imported");
         t.Choose(t.LastProfile());
     }},
    {"Reconnect",
     [](LightingRestart& t, const Lighting&) {
         t.Disconnect();
         t.RunFrames(2 * kFrameMs);
         t.Connect();
     }},
    {"ResyncFromTheKeyboard",
     [](LightingRestart& t, const Lighting&) { ASSERT_TRUE(tavrik::test::ResyncThroughWorker(*t.page_)); }},
    {"DeviceSwitch",
     [](LightingRestart& t, const Lighting&) {
         t.page_->SetPageShown(false);
         t.RunFrames(2 * kFrameMs);
         t.page_->SetPageShown(true);
     }},
    {"LanguageSwitch",
     [](LightingRestart& t, const Lighting&) {
         t.layout_ = 1 - t.layout_;
         t.page_->ShowKeyLayout(t.layout_);
         t.page_->UpdateKeyLabels();
     }},
};

INSTANTIATE_TEST_SUITE_P(Paths, LightingRestart, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LightingRestart, ThePreviewShowsTheModeAgainWithinAFewFramesAndKeepsShowingIt) {
    const std::vector<int> leds = PictureLeds();
    ASSERT_GT(leds.size(), 100u);
    ASSERT_GE(leds.back(), kFirstStripLed) << "the preview has no strip";
    std::string missed;
    for (const Lighting& lighting : kLightings) {
        SCOPED_TRACE(lighting.name);
        Pick(lighting);
        ASSERT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "before the restart, not shown:" << missed;
        ASSERT_NO_FATAL_FAILURE(GetParam().run(*this, lighting));
        EXPECT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "after the restart, not shown:" << missed;
        RunFrames(kStillShownAfterMs);
        EXPECT_TRUE(ShownWithin(kShownWithinMs, &missed)) << "5 s after the restart, not shown:" << missed;
    }
}

}  // namespace
