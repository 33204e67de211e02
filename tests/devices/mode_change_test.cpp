// A lighting mode change of the mouse, the mouse pad and the headset starts
// from dark. The spectrum cycle lights every LED; after it, an LED that the
// new mode never lights on a page that ran nothing but that mode stays off,
// pass after pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devices/corvane_mouse_device.h"
#include "link/device_tables.h"
#include "tests/devices/lit_device_test_support.h"
#include "tests/link/test_light_setting.h"

namespace {

using tavrik::devsim::ProductKind;

constexpr uint32_t kPassMs = 2;
constexpr int kSpectrumPasses = 200;
// A page that ran another mode before counts its passes towards the next step
// from where that mode left them: its steps may come up to this many passes
// earlier or later than a fresh page's.
constexpr int kStepPhasePasses = 8;
// The spectrum cycle's mode number on all three devices.
constexpr uint8_t kSpectrumMode = 1;

bool Dark(const LedColor& c) { return c.brightness == 0 || (c.r == 0 && c.g == 0 && c.b == 0); }

// A playlist step of kind 3 draws nothing: the playlist modes start from dark too.
std::vector<LedEffectStep> SilentPlaylist() {
    LedEffectStep step;
    step.setting.mode = 3;
    step.setting.brightness = 4;
    step.setting.speed = 4;
    step.time = 100000;
    return {step};
}

// A page of one kind, driven pass by pass as its light thread drives it.
class DrivenPage {
public:
    virtual ~DrivenPage() = default;
    virtual CDeviceFamilyPage& Page() = 0;
    virtual void Pass(uint32_t now) = 0;
    virtual void SetPlaylist(const std::vector<LedEffectStep>& steps) = 0;

    // The mode as the profile operations set it (brightness 4, speed 4).
    void Enter(uint8_t mode, uint8_t colorful) {
        Page().SetLightSetting(tavrik::test::TestLightSetting(mode, colorful, 4, {200, 100, 50}));
        Page().ApplyLightProfile();
        SetPlaylist(SilentPlaylist());
    }
    void Run(int passes) {
        for (int i = 0; i < passes; ++i) Pass(now_ += kPassMs);
    }
    // The clock moves on as over `passes` passes, none of which runs.
    void Wait(int passes) { now_ += uint32_t(passes) * kPassMs; }
    std::vector<LedColor> Leds() {
        std::vector<LedColor> leds;
        for (int i = 0; i < Page().Leds().GetLedCount(); ++i) leds.push_back(Page().Leds().GetLed(i));
        return leds;
    }

private:
    uint32_t now_ = 1000;
};

template <class Base>
class PlaylistAccess : public Base {
public:
    void Playlist(const std::vector<LedEffectStep>& steps) {
        std::lock_guard<win::CCriticalSection> guard(this->EffectListLock);
        this->m_effectList = steps;
        this->m_nEffectListCount = int(steps.size());
        this->m_nEffectListIndex = 0;
    }
};

class MousePage : public DrivenPage {
public:
    MousePage() {
        page_.SetDeviceName(DeviceOptionTable[kDeviceKindMouse].kindName.c_str());
        page_.SetProfileId(L"profile_1");
        page_.SetLedCount(DeviceModelTable[kDeviceKindMouse].ledCount);
    }
    CDeviceFamilyPage& Page() override { return page_; }
    void Pass(uint32_t now) override { page_.RunLightPass(count_, last_, now); }
    void SetPlaylist(const std::vector<LedEffectStep>& steps) override { page_.Playlist(steps); }

private:
    PlaylistAccess<CCorvaneMouseDevice> page_;
    uint32_t count_ = 0;
    uint32_t last_ = 1000;
};

template <class Lit>
class LitPage : public DrivenPage {
public:
    explicit LitPage(int row) {
        page_.SetDeviceName(DeviceOptionTable[row].kindName.c_str());
        page_.SetProfileId(L"profile_1");
        page_.SetLedCount(DeviceModelTable[row].ledCount);
    }
    CDeviceFamilyPage& Page() override { return page_; }
    void Pass(uint32_t now) override { page_.RunLightPass(passes_, now); }
    void SetPlaylist(const std::vector<LedEffectStep>& steps) override { page_.Playlist(steps); }

private:
    PlaylistAccess<Lit> page_;
    uint32_t passes_ = 0;
};

enum class Device { Mouse, MousePad, Headset };

std::unique_ptr<DrivenPage> Make(Device d) {
    switch (d) {
        case Device::Mouse:
            return std::make_unique<MousePage>();
        case Device::MousePad:
            return std::make_unique<LitPage<CCorvaneMousePadDevice>>(kDeviceKindMousePad);
        case Device::Headset:
            break;
    }
    return std::make_unique<LitPage<CCorvaneHS6533Device>>(kDeviceKindHeadset);
}

struct ModeCase {
    Device device;
    uint8_t mode;
    uint8_t colorful;
    int passes;
    // The mode lights chosen LEDs and leaves some dark over its passes (the
    // case has LEDs to look at); else it lights the whole device.
    bool partial;
};

void PrintTo(const ModeCase& c, std::ostream* out) {
    const char* names[] = {"mouse", "mouse pad", "headset"};
    *out << names[int(c.device)] << " mode " << int(c.mode) << (c.colorful ? " colourful" : "") << ", " << c.passes
         << " passes";
}

// Mouse: 0 wave, 2 breathing, 3 static, 4 flash, 5 running light, 6
// triggered fade, 7/8 palettes, 9 off, 10 and above the playlist.
// Mouse pad and headset: 0 wave, 2 breathing, 3 static, 4 flash, 5 the
// playlist, 6 ring chase, 7 running light, 8 off.
const ModeCase kModes[] = {
    {Device::Mouse, 0, 1, 60, false},    {Device::Mouse, 2, 0, 60, false},    {Device::Mouse, 3, 0, 20, false},
    {Device::Mouse, 4, 1, 60, false},    {Device::Mouse, 5, 1, 40, true},     {Device::Mouse, 5, 0, 40, true},
    {Device::Mouse, 6, 1, 40, true},     {Device::Mouse, 7, 0, 60, false},    {Device::Mouse, 8, 0, 60, false},
    {Device::Mouse, 9, 0, 20, true},     {Device::Mouse, 10, 0, 20, true},    {Device::MousePad, 0, 1, 60, false},
    {Device::MousePad, 2, 0, 60, false}, {Device::MousePad, 3, 0, 20, false}, {Device::MousePad, 4, 1, 60, false},
    {Device::MousePad, 5, 0, 20, true},  {Device::MousePad, 6, 1, 30, true},  {Device::MousePad, 7, 1, 60, true},
    {Device::MousePad, 7, 0, 60, true},  {Device::MousePad, 8, 0, 20, true},  {Device::Headset, 0, 0, 60, false},
    {Device::Headset, 2, 1, 60, false},  {Device::Headset, 5, 0, 20, true},   {Device::Headset, 6, 1, 30, true},
    {Device::Headset, 7, 1, 60, true},   {Device::Headset, 7, 0, 60, true},
};

TEST(DeviceModeChange, LedsTheNewModeNeverLightsStayDark) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(::testing::PrintToString(c));
        // The LEDs the mode lights at some pass on a page that ran nothing
        // else, entered at the same time.
        const std::unique_ptr<DrivenPage> fresh = Make(c.device);
        fresh->Wait(kSpectrumPasses);
        fresh->Enter(c.mode, c.colorful);
        std::vector<bool> reached(size_t(fresh->Page().Leds().GetLedCount()), false);
        for (int p = 0; p < c.passes + kStepPhasePasses; ++p) {
            fresh->Run(1);
            const std::vector<LedColor> leds = fresh->Leds();
            for (size_t i = 0; i < leds.size(); ++i)
                if (!Dark(leds[i])) reached[i] = true;
        }
        const auto unreached = std::count(reached.begin(), reached.end(), false);
        // A mode over the whole device reaches every LED through its passes;
        // the others (a running light, a ring chase, a triggered fade, off)
        // light chosen LEDs only.
        if (c.partial)
            EXPECT_GT(unreached, 0) << "the mode lights every LED";
        else
            EXPECT_EQ(unreached, 0) << "a whole-device mode leaves LEDs dark through its passes";

        const std::unique_ptr<DrivenPage> page = Make(c.device);
        page->Enter(kSpectrumMode, 1);
        page->Run(kSpectrumPasses);
        for (const LedColor& led : page->Leds()) ASSERT_FALSE(Dark(led)) << "the spectrum left an LED dark";
        page->Enter(c.mode, c.colorful);
        std::string kept;
        for (int p = 0; p < c.passes && kept.empty(); ++p) {
            page->Run(1);
            const std::vector<LedColor> leds = page->Leds();
            for (size_t i = 0; i < leds.size() && kept.empty(); ++i)
                if (!reached[i] && !Dark(leds[i])) kept = "LED " + std::to_string(i) + " at pass " + std::to_string(p);
        }
        EXPECT_EQ(kept, "") << "an LED the mode never lights kept the spectrum's colour";
    }
}

}  // namespace
