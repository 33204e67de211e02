// The headset page's audio functions through "osConfLib.so" on a simulated
// chip that the test serves on a socket (the library's sim backend).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ostream>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/device/device_option_ui.h"
#include "platform/conflib/chip_server.h"
#include "platform/files/folders.h"
#include "tests/devices/chip_backend_reset.h"
#include "tests/devices/headset_panels.h"
#include "tests/devices/held_chip_server.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace devicestest;
using tavrik::conflib::ChipServer;
using tavrik::conflib::SimulatedChip;

// One socket per test process: the library connects once and again after a server went.
std::string ChipSocketPath() { return "/tmp/tavrik-chip-test-" + std::to_string(getpid()) + ".sock"; }

class HeadsetAudio : public ::testing::Test {
public:
    void SetUp() override {
        setenv("TAVRIK_HID_BACKEND", "sim", 1);
        setenv("TAVRIK_CHIP_SOCKET", ChipSocketPath().c_str(), 1);
        ForgetChipBackend();
        std::string error;
        ASSERT_TRUE(server.Start(&error)) << error;
        page.SetDeviceName(L"HD");
        page.SetProfileId(L"profile_1");
        page.SetLightListName(L"plenta_light");
        page.SetDeviceIndex(3);
        page.SetLedCount(13);
        // Each test starts from the default profile, also when the tests share a process.
        std::filesystem::remove(win::ToFsPath((page.GetUserDataFolder() + L"profile_1.Json").str()));
        page.SetMessageSink([this](const wchar_t* text) { messages.push_back(text); });
        AddHeadsetControls(page);
    }
    void TearDown() override { page.StopLightThread(); }

    // InitPage, then the profile and the chip's state as on connection.
    void Connect() {
        page.InitPage();
        ASSERT_TRUE(page.IsAudioLoaded());
        page.LoadProfile(1);
        page.ReadVolumeState();
        page.RefreshPage(1);
        chip.ClearWriteLog();
    }
    // Whether the band the slider shows reached the chip; a page without an
    // entry asks the chip at once.
    bool BandTaken(int band) {
        bool taken = false;
        page.SetCustomEqBand(band, [&taken](bool ok) { taken = ok; });
        return taken;
    }
    CVoice6533ControlUI& Voice() { return *page.VoicePanel(); }
    CMagicControlUI& Magic() { return *page.MagicPanel(); }
    // The value last written to a property, NaN when none was.
    double Written(const std::string& name) {
        double v = NAN;
        for (const auto& w : chip.WriteLog())
            if (w.name == name) v = w.value;
        return v;
    }
    std::vector<std::string> WrittenNames() {
        std::vector<std::string> names;
        for (const auto& w : chip.WriteLog()) names.push_back(w.name);
        return names;
    }
    HeadsetSystemSetStages StoredSettings() {
        CHs6533Profiledata stored;
        stored.SetDefaultProfilePath(page.GetDefaultProfilePath());
        stored.LoadProfile(page.GetProfilePath());
        return stored.GetSystemSetStages();
    }
    void SaveCustom(const wchar_t* name, int firstBand) {
        for (int k = 0; k < 10; ++k) Voice().SetEqBandValue(k, firstBand + k);
        Voice().SetCustomEqName(name);
        ASSERT_EQ(page.SaveCustomEq(), 1);
    }

    SimulatedChip chip;
    ChipServer server{chip, ChipSocketPath()};
    CCorvaneHS6533Device page;
    std::vector<std::wstring> messages;
};

struct EdgeCase {
    const char* name;
    std::function<void(HeadsetAudio&)> run;
};

// The page's documented edge cases, each from a freshly connected page.
const EdgeCase kEdgeCases[] = {
    {"TwentyFirstCustomEqualiserIsRefused",
     [](HeadsetAudio& t) {
         for (int i = 0; i < 20; ++i) t.SaveCustom((L"eq" + std::to_wstring(i)).c_str(), i);
         t.Voice().SetCustomEqName(L"one more");
         EXPECT_EQ(t.page.SaveCustomEq(), -1);
         EXPECT_EQ(t.page.CustomEqNames().size(), 20u);
     }},
    {"NameDifferingOnlyInCaseIsRefused",
     [](HeadsetAudio& t) {
         t.SaveCustom(L"Bass", 0);
         t.Voice().SetCustomEqName(L"bASS");
         EXPECT_EQ(t.page.SaveCustomEq(), 0);
         EXPECT_EQ(t.page.CustomEqNames().size(), 1u);
     }},
    {"EmptyNameWithoutSelectedRowIsRefused", [](HeadsetAudio& t) { EXPECT_EQ(t.page.SaveCustomEq(), -1); }},
    {"BandMovedUnderAPresetSwitchesToCustomAndWritesOnlyThatBand",
     [](HeadsetAudio& t) {
         t.page.SelectEqPreset(3);
         t.SaveCustom(L"Mine", 0);
         t.page.SelectEqPreset(3);
         t.chip.ClearWriteLog();
         t.Voice().SetEqBandValue(4, 9);
         EXPECT_TRUE(t.BandTaken(4));
         EXPECT_EQ(t.page.Settings().eqType, 13);
         EXPECT_EQ(t.Voice().GetSelectedEqOption(), 13);
         EXPECT_EQ(t.Voice().GetCustomEqSelection(), -1);
         EXPECT_EQ(t.WrittenNames(), std::vector<std::string>{"EQ_Slider5"});
         EXPECT_EQ(t.Written("EQ_Slider5"), 9);
     }},
    // The profile holds no bands for the first preset until it is chosen:
    // the page, the profile and the chip take the preset's own.
    {"DeletingTheOnlyCustomEqualiserReturnsToPresetOne",
     [](HeadsetAudio& t) {
         t.SaveCustom(L"Only", 3);
         t.chip.ClearWriteLog();
         t.page.DeleteCustomEq();
         EXPECT_EQ(t.page.Settings().eqType, 1);
         EXPECT_EQ(t.Voice().GetSelectedEqOption(), 1);
         const auto& pop = CCorvaneHS6533Device::kEqPresets[0];
         for (int k = 0; k < 10; ++k) {
             EXPECT_EQ(t.Voice().GetEqBandValue(k), pop[size_t(k)]) << "slider " << k;
             EXPECT_EQ(t.Written("EQ_Slider" + std::to_string(k + 1)), pop[size_t(k)]) << "chip band " << k;
             EXPECT_EQ(t.page.Profile().GetEqPreset(1)[size_t(k)], pop[size_t(k)]) << "stored band " << k;
         }
         EXPECT_FALSE(t.page.VoicePanel()->FindSubControl(L"custom_eq_option_layout")->IsEnabled());
         EXPECT_TRUE(t.page.Profile().GetCustomEqNames().empty());
         EXPECT_EQ(t.StoredSettings().eqType, 1);
     }},
    {"DeletingEntryZeroOfThreeMovesTheOthersDownWithTheirBands",
     [](HeadsetAudio& t) {
         t.SaveCustom(L"A", 0);
         t.SaveCustom(L"B", 10);
         t.SaveCustom(L"C", -10);
         t.Voice().SelectCustomEqItem(0);
         t.page.DeleteCustomEq();
         ASSERT_EQ(t.page.CustomEqNames().size(), 2u);
         EXPECT_EQ(t.page.CustomEqNames()[0], DuiLib::CDuiString(L"B"));
         EXPECT_EQ(t.page.Profile().GetCustomEq(0)[0], 10);
         EXPECT_EQ(t.page.Profile().GetCustomEq(1)[0], -10);
         EXPECT_EQ(t.Voice().GetCustomEqSelection(), 0);
         EXPECT_EQ(t.page.Settings().customEqSelectIndex, 0);
         EXPECT_EQ(t.Voice().GetEqBandValue(9), 19);
     }},
    {"PresetFiveWritesZeroToEveryBand",
     [](HeadsetAudio& t) {
         t.page.SelectEqPreset(5);
         for (int k = 1; k <= 10; ++k) EXPECT_EQ(t.Written("EQ_Slider" + std::to_string(k)), 0) << k;
         EXPECT_EQ(t.Written("Enable_EQ_GFX"), 1);
         EXPECT_EQ(t.StoredSettings().eqType, 5);
     }},
    {"PresetOutsideTheRangeDoesNothing",
     [](HeadsetAudio& t) {
         t.page.SelectEqPreset(0);
         t.page.SelectEqPreset(14);
         EXPECT_TRUE(t.chip.WriteLog().empty());
     }},
    {"VoiceFourOrMoreFromTheChipLeavesTheVoice",
     [](HeadsetAudio& t) {
         const int before = t.page.Settings().magicType;
         t.chip.Set("MagicVoice_Selection", 4);
         t.page.ReadVolumeState();
         EXPECT_EQ(t.page.Settings().magicType, before);
         t.chip.Set("MagicVoice_Selection", 2);
         t.page.ReadVolumeState();
         EXPECT_EQ(t.page.Settings().magicType, 3);
     }},
    {"MicrophoneVolume37IsWrittenAs037AndReadBackAs37",
     [](HeadsetAudio& t) {
         t.Voice().SetMicInValue(37);
         t.page.SetMicInVolume();
         EXPECT_FLOAT_EQ(float(t.Written("VolumeScalarControl")), 0.37f);
         EXPECT_EQ(t.StoredSettings().micInValue, 37);
         t.page.ReadVolumeState();
         EXPECT_EQ(t.page.Settings().micInValue, 37);
     }},
    {"WithoutTheFeatureBitTheVoiceChangerIsNotTakenOver",
     [](HeadsetAudio& t) {
         t.chip.SetFeatures("1,0,0,0,2,0,3", "1,0,0,0,4,0,5");
         t.page.InitAudio();
         t.chip.Set("Enable_MAGICVOICE", 1);
         t.page.ReadVolumeState();
         EXPECT_EQ(t.page.Settings().magicEnable, 0);
         t.chip.SetFeatures("1,0,0,0,2,0,3", "131073,0,0,0,4,0,5");
         t.page.InitAudio();
         t.page.ReadVolumeState();
         EXPECT_EQ(t.page.Settings().magicEnable, 1);
     }},
    {"VoiceChangerOnAlsoSwitchesTheEchoOff",
     [](HeadsetAudio& t) {
         static_cast<DuiLib::COptionUI*>(t.page.MagicPanel()->FindSubControl(L"magic_enable_option"))
             ->Selected(true, false);
         t.page.ToggleMagicVoice();
         EXPECT_EQ(t.Written("Enable_MAGICVOICE"), 1);
         EXPECT_EQ(t.Written("Enable_MICECHO"), 0);
         EXPECT_EQ(t.StoredSettings().magicEnable, 1);
         t.page.SelectMagicVoice(2);
         EXPECT_EQ(t.Written("MagicVoice_Selection"), 1);
         EXPECT_EQ(t.StoredSettings().magicType, 2);
     }},
};

// Tests name the case in their messages, not its bytes.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class HeadsetAudioEdge : public HeadsetAudio, public ::testing::WithParamInterface<EdgeCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, HeadsetAudioEdge, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HeadsetAudioEdge, Holds) {
    Connect();
    GetParam().run(*this);
}

using Bands = std::array<int, 10>;

Bands Preset(int n) {
    Bands bands{};
    std::copy_n(CCorvaneHS6533Device::kEqPresets[size_t(n - 1)].begin(), 10, bands.begin());
    return bands;
}

struct FirstShowCase {
    const char* name;
    // What the profile and the chip hold before the page is shown (afresh) again.
    std::function<void(HeadsetAudio&)> before;
    int option;  // the preset option shown chosen, 0: none
    Bands sliders;
    int storedPreset;  // the profile's EqType after the show: loading rewrites nothing
};

void SetChip(HeadsetAudio& t, bool on, const Bands& bands) {
    t.chip.Set("Enable_EQ_GFX", on ? 1 : 0);
    for (int k = 0; k < 10; ++k) t.chip.Set("EQ_Slider" + std::to_string(k + 1), bands[size_t(k)]);
}

const FirstShowCase kFirstShows[] = {
    {"NoPresetStoredAndTheChipsEqualiserOff", [](HeadsetAudio&) {}, 0, Bands{}, 0},
    // The profile keeps preset 1's bands, but EqType 0 names no preset.
    {"NoPresetStoredWithPresetOnesBandsKept",
     [](HeadsetAudio& t) {
         t.Connect();
         t.page.SelectEqPreset(1);
         HeadsetSystemSetStages none = t.page.Settings();
         none.eqType = 0;
         t.page.Profile().SetSystemSetStages(none);
         t.page.SaveProfile();
         SetChip(t, false, Preset(1));
     },
     0, Bands{}, 0},
    {"NoPresetStoredWhileTheChipPlaysBands",
     [](HeadsetAudio& t) {
         SetChip(t, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
     },
     0,
     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     0},
    {"StoredPresetTheChipPlays",
     [](HeadsetAudio& t) {
         t.Connect();
         t.page.SelectEqPreset(3);
     },
     3, Preset(3), 3},
    // A chip that was never told (a fresh one, or one reset since) plays no
    // preset: the page claims none.
    {"StoredPresetTheChipWasNeverTold",
     [](HeadsetAudio& t) {
         t.Connect();
         t.page.SelectEqPreset(3);
         SetChip(t, false, Bands{});
     },
     0, Bands{}, 3},
    {"StoredPresetWhileTheChipPlaysOtherBands",
     [](HeadsetAudio& t) {
         t.Connect();
         t.page.SelectEqPreset(12);
         SetChip(t, true, Preset(2));
     },
     0, Preset(2), 12},
    {"StoredCustomEqualiserTheChipPlays",
     [](HeadsetAudio& t) {
         t.Connect();
         t.SaveCustom(L"Mine", -4);
         t.page.SelectEqPreset(13);
     },
     13,
     {-4, -3, -2, -1, 0, 1, 2, 3, 4, 5},
     13},
};

void PrintTo(const FirstShowCase& c, std::ostream* out) { *out << c.name; }

class HeadsetFirstShow : public HeadsetAudio, public ::testing::WithParamInterface<FirstShowCase> {
public:
    // As on connection, without clearing the chip's write record.
    void Show() {
        page.InitPage();
        ASSERT_TRUE(page.IsAudioLoaded());
        page.LoadProfile(1);
        page.ReadVolumeState();
        page.RefreshPage(1);
    }
    std::optional<Bands> ChipBands() {
        Bands bands{};
        for (int k = 0; k < 10; ++k) {
            const auto v = chip.Get("EQ_Slider" + std::to_string(k + 1));
            if (!v) return std::nullopt;
            bands[size_t(k)] = int(*v);
        }
        return bands;
    }
};

INSTANTIATE_TEST_SUITE_P(Cases, HeadsetFirstShow, ::testing::ValuesIn(kFirstShows),
                         [](const auto& info) { return std::string(info.param.name); });

// The preset shown, the ten sliders and what the chip plays agree from the
// first show, and showing tells the chip nothing.
TEST_P(HeadsetFirstShow, ShowsWhatTheChipPlays) {
    const FirstShowCase& c = GetParam();
    c.before(*this);
    const std::optional<double> chipOn = chip.Get("Enable_EQ_GFX");
    const std::optional<Bands> chipBands = ChipBands();
    ASSERT_TRUE(chipOn && chipBands);
    chip.ClearWriteLog();
    Show();

    EXPECT_EQ(WrittenNames(), std::vector<std::string>{});
    EXPECT_EQ(chip.Get("Enable_EQ_GFX"), chipOn);
    EXPECT_EQ(ChipBands(), chipBands);
    EXPECT_EQ(Voice().GetSelectedEqOption(), c.option);
    for (int i = 1; i <= 13; ++i) {
        auto* option =
            static_cast<DuiLib::COptionUI*>(Voice().FindSubControl((L"6533_eq_option_" + std::to_wstring(i)).c_str()));
        EXPECT_EQ(option->IsSelected(), i == c.option) << i;
    }
    EXPECT_EQ(page.HasEqPreset(), c.option != 0);
    EXPECT_EQ(page.Settings().eqType, c.option);
    Bands sliders{};
    for (int k = 0; k < 10; ++k) sliders[size_t(k)] = Voice().GetEqBandValue(k);
    EXPECT_EQ(sliders, c.sliders);
    // What the chip plays: its bands while its equaliser is on, flat while off.
    EXPECT_EQ(sliders, *chipOn != 0 ? *chipBands : Bands{});
    if (c.option >= 1 && c.option <= 12) {
        EXPECT_EQ(sliders, Preset(c.option));
    }
    EXPECT_EQ(StoredSettings().eqType, c.storedPreset);
}

// From no preset, choosing one switches the chip's equaliser on with its
// bands, shows them and stores it.
TEST_F(HeadsetAudio, ChoosingAPresetFromNoneMakesAllThreeAgree) {
    Connect();
    ASSERT_FALSE(page.HasEqPreset());
    page.SelectEqPreset(2);
    EXPECT_EQ(Voice().GetSelectedEqOption(), 2);
    EXPECT_EQ(chip.Get("Enable_EQ_GFX"), 1);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(Voice().GetEqBandValue(k), Preset(2)[size_t(k)]) << k;
        EXPECT_EQ(chip.Get("EQ_Slider" + std::to_string(k + 1)), Preset(2)[size_t(k)]) << k;
    }
    EXPECT_EQ(StoredSettings().eqType, 2);
}

// A band moved while the chip's equaliser is off (no preset chosen yet)
// switches it on with every band the sliders show: the one band alone would
// not be heard.
TEST_F(HeadsetAudio, BandMovedWithoutAPresetSwitchesTheEqualiserOnWithEveryBand) {
    Connect();
    ASSERT_EQ(chip.Get("Enable_EQ_GFX"), 0);
    chip.Set("EQ_Slider2", 6);  // kept by the chip while its equaliser is off
    Voice().SetEqBandValue(4, 9);
    EXPECT_TRUE(BandTaken(4));
    EXPECT_EQ(Voice().GetSelectedEqOption(), 13);
    EXPECT_EQ(chip.Get("Enable_EQ_GFX"), 1);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(chip.Get("EQ_Slider" + std::to_string(k + 1)), k == 4 ? 9 : 0) << k;
    // Further bands go alone.
    chip.ClearWriteLog();
    Voice().SetEqBandValue(7, -5);
    EXPECT_TRUE(BandTaken(7));
    EXPECT_EQ(WrittenNames(), std::vector<std::string>{"EQ_Slider8"});
}

TEST_F(HeadsetAudio, DeletionWritesTheBandsTheSlidersNowShow) {
    Connect();
    SaveCustom(L"A", 1);
    SaveCustom(L"B", 5);
    Voice().SelectCustomEqItem(0);
    chip.ClearWriteLog();
    page.DeleteCustomEq();
    EXPECT_EQ(Written("Enable_EQ_GFX"), 1);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(Written("EQ_Slider" + std::to_string(k + 1)), 5 + k) << k;
}

TEST_F(HeadsetAudio, Volume29SurvivesTheRoundTrip) {
    chip.Set("VolumeScalarControl", 0.29);
    chip.Set("AAVolumeScalarControl", 0.29);
    Connect();
    EXPECT_EQ(page.Settings().micInValue, 29);
    EXPECT_EQ(page.Settings().micMonitorValue, 29);
    Voice().SetMicInValue(29);
    page.SetMicInVolume();
    page.ReadVolumeState();
    EXPECT_EQ(page.Settings().micInValue, 29);
}

struct FailureCase {
    const char* name;
    const char* property;
    std::function<void(HeadsetAudio&)> act;
};

const FailureCase kFailures[] = {
    {"Preset", "EQ_Slider3", [](HeadsetAudio& t) { t.page.SelectEqPreset(2); }},
    {"CustomEqualiser", "Enable_EQ_GFX",
     [](HeadsetAudio& t) {
         t.Voice().SelectCustomEqItem(0);
         t.page.SelectEqPreset(13);
     }},
    {"MicrophoneVolume", "VolumeScalarControl",
     [](HeadsetAudio& t) {
         t.Voice().SetMicInValue(80);
         t.page.SetMicInVolume();
     }},
    {"MonitorVolume", "AAVolumeScalarControl",
     [](HeadsetAudio& t) {
         t.Voice().SetMicMonitorValue(80);
         t.page.SetMicMonitorVolume();
     }},
    {"MicrophoneMute", "MuteControl", [](HeadsetAudio& t) { t.page.ToggleMicInMute(); }},
    {"MonitorMute", "AAMuteControl", [](HeadsetAudio& t) { t.page.ToggleMicMonitorMute(); }},
    {"VoiceChanger", "Enable_MICECHO",
     [](HeadsetAudio& t) {
         static_cast<DuiLib::COptionUI*>(t.page.MagicPanel()->FindSubControl(L"magic_enable_option"))
             ->Selected(true, false);
         t.page.ToggleMagicVoice();
     }},
    {"Voice", "MagicVoice_Selection", [](HeadsetAudio& t) { t.page.SelectMagicVoice(3); }},
};

// Tests name the case in their messages, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class HeadsetAudioFailure : public HeadsetAudio, public ::testing::WithParamInterface<FailureCase> {};

INSTANTIATE_TEST_SUITE_P(Writes, HeadsetAudioFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HeadsetAudioFailure, RefusedWriteCommitsNothing) {
    Connect();
    SaveCustom(L"Stored", 2);
    page.SelectEqPreset(4);
    const HeadsetSystemSetStages before = page.Settings();
    const HeadsetSystemSetStages stored = StoredSettings();
    chip.FailWrite(GetParam().property);
    GetParam().act(*this);
    EXPECT_EQ(page.Settings(), before);
    EXPECT_EQ(StoredSettings(), stored);
    // The panels show the settings again.
    EXPECT_EQ(Voice().GetSelectedEqOption(), before.eqType);
    EXPECT_EQ(Voice().GetMicInValue(), before.micInValue);
    EXPECT_EQ(Magic().IsMagicEnabled(), before.magicEnable);
    EXPECT_EQ(Magic().GetSelectedMagicOption(), before.magicType);
}

// The virtual 7.1 switch shows the chip's surround at start-up and writes
// each change with the surround's channel record (its first int, 4, is what
// reaches the chip); a refused write puts the switch back.
TEST_F(HeadsetAudio, VirtualSurroundSwitchFollowsTheChip) {
    struct Case {
        const char* name;
        double chipAtStart;
        bool readFails;
        int shownAtStart;
    };
    const Case cases[] = {
        {"surround on in the chip", 1, false, 1},
        {"surround off in the chip", 0, false, 0},
        {"unreadable surround is written off", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chip.ClearFailures();
        chip.ClearWriteLog();
        chip.Set("VirtualSurroundEffectControl", c.chipAtStart);
        chip.FailRead("VirtualSurroundEffectControl", c.readFails);
        page.InitPage();
        page.RefreshPage(1);
        ASSERT_NE(page.SurroundOption(), nullptr);
        EXPECT_EQ(page.SurroundOn(), c.shownAtStart);
        EXPECT_EQ(page.SurroundOption()->IsSelected(), c.shownAtStart != 0);
        if (c.readFails) {
            EXPECT_EQ(Written("VirtualSurroundEffectControl"), 0);
        }
        chip.ClearFailures();

        // The user switches it over: the chip takes the new state.
        const bool on = c.shownAtStart == 0;
        page.SurroundOption()->Selected(on, false);
        page.ToggleVirtualSurround();
        EXPECT_EQ(chip.Get("VirtualSurroundEffectControl"), on ? 1 : 0);
        EXPECT_EQ(chip.WriteLog().back().channel, 4);
        EXPECT_EQ(page.SurroundOn(), on ? 1 : 0);
        EXPECT_EQ(page.SurroundOption()->IsSelected(), on);

        // A refused switch back leaves the chip's state on the switch.
        chip.FailWrite("VirtualSurroundEffectControl");
        page.SurroundOption()->Selected(!on, false);
        page.ToggleVirtualSurround();
        EXPECT_EQ(chip.Get("VirtualSurroundEffectControl"), on ? 1 : 0);
        EXPECT_EQ(page.SurroundOn(), on ? 1 : 0);
        EXPECT_EQ(page.SurroundOption()->IsSelected(), on);
    }
}

TEST_F(HeadsetAudio, StartUpWritesZeroWhereAReadFails) {
    chip.FailRead("RFX_ROOMSIZE");
    chip.FailRead("AAMuteControl");
    page.InitPage();
    double room = NAN, aaMute = NAN;
    for (const auto& w : chip.WriteLog()) {
        if (w.name == "RFX_ROOMSIZE") room = w.value;
        if (w.name == "AAMuteControl") aaMute = w.value;
    }
    EXPECT_EQ(room, 0);
    EXPECT_EQ(aaMute, 0);
    // Properties that read well are not written.
    for (const auto& w : chip.WriteLog()) EXPECT_NE(w.name, "RFX_ENVIRONMENT");
    EXPECT_TRUE(messages.empty());
}

TEST_F(HeadsetAudio, FailedInitialisationAndShortFeatureListEachShowTheirMessage) {
    chip.FailInit(5);
    chip.SetShortFeatures(true);
    page.InitPage();
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"ConfLibInit called failed!", L"UpdateAPOAvailable failed!",
                                                   L"UpdateAPOAvailable failed!"}));
    // The initialisation went on: the chip's controls were read.
    chip.Set("VolumeScalarControl", 0.5);
    page.ReadVolumeState();
    EXPECT_EQ(page.Settings().micInValue, 50);
}

TEST_F(HeadsetAudio, NoRenderDeviceStopsAfterTheDeviceList) {
    chip.SetNoRenderDevice(true);
    page.InitPage();
    EXPECT_TRUE(chip.WriteLog().empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(HeadsetAudio, WithoutTheLibraryTheControlsKeepTheProfile) {
    page.SetAudioLibraryPath(L"/nonexistent/SDK/osConfLib.so");
    page.InitPage();
    EXPECT_FALSE(page.IsAudioLoaded());
    page.LoadProfile(1);
    page.RefreshPage(1);
    const HeadsetSystemSetStages before = page.Settings();
    Voice().SetMicInValue(90);
    page.SetMicInVolume();
    page.ToggleMicInMute();
    page.SelectEqPreset(2);
    EXPECT_EQ(page.Settings(), before);
    EXPECT_EQ(Voice().GetMicInValue(), before.micInValue);
    EXPECT_TRUE(chip.WriteLog().empty());
}

// The headset's settings go to its chip beside the window: a chip that takes
// its time holds no click, the page shows each choice at once, and once the
// chip answered, the chip, the page and the profile hold the last choice.
struct HeldCase {
    const char* name;
    std::function<void(HeadsetAudio&, int)> click;
    std::array<int, 3> choices;
    std::string property;
    std::function<double(int)> onChip;
    // What the page shows, and what the settings hold; empty: nothing to look at.
    std::function<int(HeadsetAudio&)> shown;
    std::function<int(const HeadsetSystemSetStages&)> stored;
};

void PrintTo(const HeldCase& c, std::ostream* out) { *out << c.name; }

const HeldCase kHeldCases[] = {
    {"MicInVolume",
     [](HeadsetAudio& t, int v) {
         t.Voice().SetMicInValue(v);
         t.page.SetMicInVolume();
     },
     {30, 70, 45},
     "VolumeScalarControl",
     [](int v) { return double(float(v / 100.0)); },
     [](HeadsetAudio& t) { return t.Voice().GetMicInValue(); },
     [](const HeadsetSystemSetStages& s) { return s.micInValue; }},
    {"MicInMute",
     [](HeadsetAudio& t, int) { t.page.ToggleMicInMute(); },
     {1, 0, 1},
     "MuteControl",
     [](int v) { return double(v); },
     {},
     [](const HeadsetSystemSetStages& s) { return s.micInSelect == 0 ? 1 : 0; }},
    {"VoiceChanger",
     [](HeadsetAudio& t, int n) { t.page.SelectMagicVoice(n); },
     {2, 4, 3},
     "MagicVoice_Selection",
     [](int n) { return double(n - 1); },
     [](HeadsetAudio& t) { return t.Magic().GetSelectedMagicOption(); },
     [](const HeadsetSystemSetStages& s) { return s.magicType; }},
    {"EqualiserPreset",
     [](HeadsetAudio& t, int n) {
         t.Voice().SelectEqOption(n);
         t.page.SelectEqPreset(n);
     },
     {2, 5, 3},
     "EQ_Slider1",
     [](int n) { return double(CCorvaneHS6533Device::kEqPresets[size_t(n - 1)][0]); },
     [](HeadsetAudio& t) { return t.Voice().GetSelectedEqOption(); },
     [](const HeadsetSystemSetStages& s) { return s.eqType; }},
    {"Surround",
     [](HeadsetAudio& t, int on) {
         t.page.SurroundOption()->Selected(on != 0, false);
         t.page.ToggleVirtualSurround();
     },
     {1, 0, 1},
     "VirtualSurroundEffectControl",
     [](int on) { return double(on); },
     [](HeadsetAudio& t) { return t.page.SurroundOption()->IsSelected() ? 1 : 0; },
     {}},
};

class HeadsetChipTakesItsTime : public HeadsetAudio, public ::testing::WithParamInterface<HeldCase> {};

INSTANTIATE_TEST_SUITE_P(Settings, HeadsetChipTakesItsTime, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(HeadsetChipTakesItsTime, ClicksReturnBeforeTheChipAnswersAndTheLastOneStays) {
    const HeldCase& c = GetParam();
    const std::string path = ChipSocketPath() + ".held";
    HeldChipServer held(chip, path);
    ASSERT_TRUE(held.Start());
    setenv("TAVRIK_CHIP_SOCKET", path.c_str(), 1);
    ForgetChipBackend();
    chip.Set("MuteControl", 0);
    Connect();
    // The page in the device list: its commands run on its worker.
    CDeviceOptionUI entry;
    entry.SetDevice(&page);

    held.Hold(tavrik::test::WaitBoundMs(5000));
    c.click(*this, c.choices[0]);
    EXPECT_EQ(held.AnsweredWrites(), 0) << "the click waited for the chip";
    ASSERT_TRUE(held.WaitForHeld(tavrik::test::WaitBoundMs(5000)));
    EXPECT_TRUE(page.UserCommandBusy());
    // Further clicks while the chip holds the first one's answer.
    c.click(*this, c.choices[1]);
    c.click(*this, c.choices[2]);
    EXPECT_EQ(held.AnsweredWrites(), 0) << "a click waited for the chip";
    if (c.shown) {
        EXPECT_EQ(c.shown(*this), c.choices[2]);
    }

    held.Release();
    EXPECT_TRUE(tavrik::test::WaitUntil(
        [&] {
            entry.DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
            return !page.DeviceQueueBusy();
        },
        std::chrono::milliseconds(tavrik::test::WaitBoundMs(10000)), std::chrono::milliseconds(1)));
    ASSERT_TRUE(chip.Get(c.property).has_value());
    EXPECT_NEAR(*chip.Get(c.property), c.onChip(c.choices[2]), 1e-6);
    if (c.shown) {
        EXPECT_EQ(c.shown(*this), c.choices[2]);
    }
    if (c.stored) {
        EXPECT_EQ(c.stored(page.Settings()), c.choices[2]);
        EXPECT_EQ(c.stored(StoredSettings()), c.choices[2]);
    }
    EXPECT_FALSE(page.UserCommandBusy());
    EXPECT_TRUE(messages.empty());
    page.StopDeviceQueue();
    page.SetDeviceOption(nullptr);
}

// The connect asks the chip on the page's worker: a chip that holds its
// answers holds neither the connect's caller nor the window, and once it
// answers the page's settings take what it holds.
TEST_F(HeadsetAudio, TheConnectAsksTheChipBesideTheWindow) {
    const std::string path = ChipSocketPath() + ".held";
    HeldChipServer held(chip, path);
    ASSERT_TRUE(held.Start());
    setenv("TAVRIK_CHIP_SOCKET", path.c_str(), 1);
    ForgetChipBackend();
    page.InitPage();
    ASSERT_TRUE(page.IsAudioLoaded());
    CDeviceOptionUI entry;
    entry.SetDevice(&page);
    // What the chip holds differs from what the profile gives the page.
    page.LoadProfile(1);
    const int micIn = page.Settings().micInValue == 37 ? 38 : 37;
    const int muted = page.Settings().micInSelect == 0 ? 0 : 1;
    chip.Set("VolumeScalarControl", micIn / 100.0);
    chip.Set("MuteControl", muted);

    held.Hold(tavrik::test::WaitBoundMs(5000), true);
    bool connected = false;
    page.ConnectVia(page.OwnWork(), [&connected] { connected = true; });
    ASSERT_TRUE(held.WaitForHeld(tavrik::test::WaitBoundMs(5000))) << "the connect asked the chip on the UI thread";
    EXPECT_FALSE(connected);

    held.Release();
    EXPECT_TRUE(tavrik::test::WaitUntil(
        [&] {
            entry.DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS);
            return connected;
        },
        std::chrono::milliseconds(tavrik::test::WaitBoundMs(10000)), std::chrono::milliseconds(1)));
    EXPECT_EQ(page.Settings().micInValue, micIn);
    EXPECT_EQ(page.Settings().micInSelect, muted == 0 ? 1 : 0);
    EXPECT_TRUE(messages.empty());
    page.StopDeviceQueue();
    page.SetDeviceOption(nullptr);
}

}  // namespace
