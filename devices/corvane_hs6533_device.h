#pragma once
// CCorvaneHS6533Device: the page of the USB headset and its connection. Its
// lighting runs on the PC and goes to the headset as LED output reports, a
// frame from the light thread whenever the LEDs changed; its equaliser, microphone and voice changer go through the
// audio-chip library (headset_audio.cpp).

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "devices/audio_chip_library.h"
#include "devices/corvane_lit_device.h"
#include "link/hs6533_profiledata.h"

class CVoice6533ControlUI;
class CMagicControlUI;
namespace DuiLib {
class COptionUI;
}

class CCorvaneHS6533Device : public CCorvaneLitDevice {
public:
    static constexpr const wchar_t* kClassName = L"CorvaneHS6533Device";
    static constexpr int kHeadsetLeds = 13;
    static constexpr size_t kLedReportBytes = 17;
    static constexpr int kLedReportsPerFrame = 12;
    // Output values above this are sent as this.
    static constexpr uint8_t kLedValueCap = 247;

    CCorvaneHS6533Device();
    ~CCorvaneHS6533Device() override;

    static DuiLib::CControlUI* CreateControl();
    DuiLib::LPCTSTR GetClass() const override;
    DuiLib::LPVOID GetInterface(DuiLib::LPCTSTR pstrName) override;

    void InitPage() override;
    // Light thread: the LEDs as twelve LED reports, skipped while the channel is taken.
    bool SendLiveFrame() override;
    bool SendsLiveFrames() const override { return true; }
    void ConnectVia(const OwnRun& run, std::function<void()> done) override;

    // The twelve LED reports of the present LED vector, in sending order.
    std::array<std::array<uint8_t, kLedReportBytes>, kLedReportsPerFrame> BuildLedReports() const;

    // --- Audio (headset_audio.cpp) -------------------------------------------
    static constexpr int kCustomEqPreset = CHs6533Profiledata::kCustomEqPreset;
    static constexpr int kMaxCustomEqs = CHs6533Profiledata::kMaxCustomEqs;
    static constexpr int kBands = CHs6533Profiledata::kBandCount;
    // The voice changer's voices, numbered 1 to this.
    static constexpr int kMagicVoices = 4;
    static constexpr size_t kPropertyBufferBytes = 1024;
    // The built-in equaliser presets 1..12 (row 0 is preset 1).
    static const std::array<std::array<int32_t, kBands>, 12> kEqPresets;

    // Loads the library, finds the devices and reads the chip's controls once.
    void InitAudio();
    // The microphone's and the monitor's volume and mute, and the voice
    // changer, as the chip holds them: what it did not answer stays unset.
    struct ChipVolumeState {
        std::optional<int> captureMute, micInValue, monitorMute, micMonitorValue, magicEnable, magicType;
    };
    // Asked of the chip on any thread (the connect asks on the page's worker).
    ChipVolumeState ReadChipVolumeState();
    // Into the page's settings, on the UI thread.
    void TakeVolumeState(const ChipVolumeState& state);
    // Both at once, on the UI thread.
    void ReadVolumeState() { TakeVolumeState(ReadChipVolumeState()); }
    // The settings below go to the chip as commands of the user
    // (RunUserCommand): the chip's library may wait long on its device, and
    // the window goes on meanwhile. The page shows the user's choice at once,
    // and once the chip answered, the settings and the profile take what it
    // took; a refused change puts the panel back to what the chip holds,
    // unless a later change of the same setting is on its way.
    void SelectEqPreset(int n);
    // `taken`, when given, has whether the band reached the chip, on the UI
    // thread once it was written.
    void SetCustomEqBand(int band, std::function<void(bool)> taken = {});
    void ApplyCustomEq();
    // 1 saved, 0 the name exists, -1 refused.
    int SaveCustomEq();
    void DeleteCustomEq();
    void SetMicInVolume();
    void ToggleMicInMute();
    void SetMicMonitorVolume();
    void ToggleMicMonitorMute();
    void ToggleMagicVoice();
    void SelectMagicVoice(int n);
    // The virtual 7.1 switch to the chip; a refused write puts the switch back.
    void ToggleVirtualSurround();
    // The virtual 7.1 surround as the chip last took it (1 on).
    int SurroundOn() const { return m_surround; }
    // Whether the page's equaliser state names a preset (1..13); none until the
    // user chooses one when the profile names none or the chip plays another.
    bool HasEqPreset() const { return m_settings.eqType >= 1 && m_settings.eqType <= kCustomEqPreset; }

    // Where InitAudio loads the library from (default AudioChipLibrary::DefaultPath).
    void SetAudioLibraryPath(const std::wstring& path) { m_audioPath = path; }
    bool IsAudioLoaded() const { return m_audio.Loaded(); }
    // Shows a plain message with an OK button (default: the program's message box).
    void SetMessageSink(std::function<void(const wchar_t*)> sink) { m_showMessage = std::move(sink); }
    const HeadsetSystemSetStages& Settings() const { return m_settings; }
    const std::vector<int32_t>& Bands() const { return m_bands; }
    const std::vector<DuiLib::CDuiString>& CustomEqNames() const { return m_customNames; }

    CHs6533Profiledata& Profile() { return m_profile; }
    CVoice6533ControlUI* VoicePanel() const { return m_pVoicePanel; }
    CMagicControlUI* MagicPanel() const { return m_pMagicPanel; }
    DuiLib::COptionUI* SurroundOption() const { return m_pSurroundOption; }

protected:
    CBasicProfiledata& Document() override { return m_profile; }
    void BindPanels() override;
    void LoadOwnSettings() override;
    void RefreshOwnPanels() override;

private:
    enum class Flow { Render, Capture };
    // The ints at the start of a property's channel buffer; none: no channel buffer.
    using Channels = std::span<const int32_t>;
    // A property read: its value (decimal text parsed), or nothing when the read failed.
    std::optional<double> ReadProperty(Flow flow, const char16_t* name, std::optional<int32_t> channel = std::nullopt);
    std::optional<double> ReadRecord(Flow flow, const char16_t* name, Channels channels);
    bool WriteInt(Flow flow, const char16_t* name, int32_t value, std::optional<int32_t> channel = std::nullopt);
    bool WriteRecord(Flow flow, const char16_t* name, int32_t value, Channels channels);
    bool WriteScalar(Flow flow, const char16_t* name, float value, int32_t channel);
    // Read; when the read fails, write 0 (the start-up defaults). The value read, else 0.
    double ReadElseZero(Flow flow, const char16_t* name, std::optional<int32_t> channel = std::nullopt);
    void FindAudioDevices();
    void ReadFeatures(AudioDeviceRecord& record);
    void ReadControlsOnce();
    // Enable_EQ_GFX and the ten bands at start-up, into m_chipEq.
    void ReadChipEqualiser();
    // What an equaliser write came to on the page's worker: whether every
    // write succeeded, whether the equaliser went on, and the bands taken.
    struct EqWritten {
        bool ok = false;
        bool on = false;
        std::vector<std::pair<int, int32_t>> bands;
    };
    // Enable_EQ_GFX 1 and the ten bands. Any thread: the chip only.
    EqWritten WriteEqualiser(const std::vector<int32_t>& bands);
    // One band to the chip. Any thread: the chip only.
    EqWritten WriteBand(int band, int32_t value);
    // UI thread: what the chip's equaliser plays follows the write; its ok.
    bool TakeEqWrite(const EqWritten& written);
    // UI thread: `write` asks the chip on the page's worker as a command of
    // the user; `taken` has its result on the UI thread.
    void RunChipCommand(std::function<bool()> write, std::function<void(bool)> taken);
    // The same for an equaliser write (`write` on the worker), whose result
    // the chip's equaliser state takes before `taken` has its ok.
    void RunEqWrite(std::function<EqWritten()> write, std::function<void(bool)> taken);
    // RunEqWrite of the whole equaliser, its ten `bands` at once.
    void RunEqCommand(std::vector<int32_t> bands, std::function<void(bool)> taken);
    // The chip's settings a panel shows, each with the count of the user's
    // changes still on their way to the chip.
    enum class ChipSetting {
        kEqualiser,
        kMicIn,
        kMicMonitor,
        kMicInMute,
        kMonitorMute,
        kMagicVoice,
        kVoiceSelection,
        kSurround,
        kCount
    };
    void Ask(ChipSetting setting);
    // A mute switch toggled from what the user asked last: `taken` is what
    // the chip took, `asked` the last ask while one is on its way.
    void ToggleMute(ChipSetting setting, const char16_t* property, int& taken, int& asked,
                    int32_t HeadsetSystemSetStages::*select, void (CVoice6533ControlUI::*show)(bool));
    // A microphone volume: its setting, the chip's scalar property written
    // on `writeChannel`, the level read back on `readChannel`, the profile's
    // value and the panel's slider.
    struct MicVolume {
        ChipSetting setting;
        const char16_t* scalar;
        int32_t writeChannel;
        const char16_t* level;
        int32_t readChannel;
        int32_t HeadsetSystemSetStages::*value;
        void (CVoice6533ControlUI::*show)(int);
    };
    // Volume `v` (0..100) to the chip; the profile takes it once the chip did.
    void SetMicVolume(const MicVolume& volume, int v);
    // A change ended; true when no later change of the setting is on its way.
    bool LastAskEnded(ChipSetting setting);
    // The equaliser's state on the panel: the preset option (none outside
    // 1..13) and the custom list's switch; the trace says which it is.
    void ShowEqState();
    // The selected custom equaliser to the chip and the profile; false when the chip refused it
    // (nothing selected is no failure), which `then` has on the UI thread
    // once the chip answered (at once with nothing selected).
    void ApplySelectedCustomEq(std::function<void(bool)> then);
    void ShowBands(const std::vector<int32_t>& bands);
    // Stores the settings in the profile and saves it.
    void Commit();
    void ShowMessage(const wchar_t* text);

    CHs6533Profiledata m_profile;
    CVoice6533ControlUI* m_pVoicePanel = nullptr;
    CMagicControlUI* m_pMagicPanel = nullptr;
    DuiLib::COptionUI* m_pSurroundOption = nullptr;

    AudioChipLibrary m_audio;
    std::wstring m_audioPath;
    std::function<void(const wchar_t*)> m_showMessage;
    HeadsetSystemSetStages m_settings;
    int m_captureMute = 0;
    int m_monitorMute = 0;
    int m_surround = 0;
    std::vector<int32_t> m_bands;
    // What the chip's equaliser plays, as read at start-up and changed by every
    // write it took since: off, or on with these bands. Nothing without a chip.
    struct ChipEqualiser {
        bool on = false;
        std::vector<int32_t> bands = std::vector<int32_t>(size_t(kBands), 0);
    };
    std::optional<ChipEqualiser> m_chipEq;
    std::vector<DuiLib::CDuiString> m_customNames;
    std::array<int, size_t(ChipSetting::kCount)> m_asks{};
    // The mutes the user asked last, while a change of them is on its way.
    int m_askedCaptureMute = 0;
    int m_askedMonitorMute = 0;
};
