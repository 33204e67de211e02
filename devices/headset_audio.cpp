// The headset page's audio: the equaliser with its presets and custom
// settings, the microphone and its monitor, and the voice changer, through
// the audio-chip library. A change the chip refused leaves the settings and
// the profile as they were, and the panels show them again.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "devices/corvane_hs6533_device.h"
#include "devices/magic_control_ui.h"
#include "devices/voice6533_control_ui.h"
#include "link/device/device_trace.h"
#include "platform/ui/button.h"
#include "shell/controls/message_boxes.h"

using namespace DuiLib;

// Preset n (1-based) is row n-1, in SelectEqPreset and in DeleteCustomEq's fall-back to preset 1.
// The fifth row is flat, all zeros.
const std::array<std::array<int32_t, CCorvaneHS6533Device::kBands>, 12> CCorvaneHS6533Device::kEqPresets = {{
    {7, 11, 2, -3, -1, 4, 9, 12, 9, 5},
    {7, 11, 6, -3, -11, -1, 6, 13, 6, 13},
    {10, 4, 0, -3, -4, -3, -2, -1, 0, 0},
    {2, 1, -2, -3, -5, -7, 0, 4, 9, 8},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {7, 14, -13, -6, -1, 8, 13, 7, 2, 6},
    {14, 10, 4, 0, -4, -3, -1, 1, 2, 3},
    {2, 1, -2, -3, -5, -1, 7, 11, 15, 13},
    {8, 2, -4, -8, 1, 3, 8, 11, 14, 16},
    {-3, 4, 10, 0, -11, 3, 9, 13, 6, 0},
    {18, 14, 8, 2, -3, -6, -1, 2, 5, 6},
    {2, 1, -2, -4, -8, 4, 12, 16, 18, 15},
}};

namespace {

// Order of preference: FindAudioDevices takes the first type for which any active render device
// exists, even if a device of a later type comes earlier in the list.
constexpr int kRenderTypes[] = {1, 12, 7, 4};
constexpr int32_t kCaptureType = 2;
constexpr int32_t kActive = 1;
// A feature reply with fewer parts is refused; parts 0, 4 and 6 are kept as the record's features.
constexpr size_t kFeatureParts = 7;
constexpr size_t kFeatureBytes = 2048;
// Feature value 0 of the capture device: the voice changer is available.
constexpr int32_t kVoiceChangerBit = 0x20000;
// Used as the channel for the microphone volume both when read and when written.
constexpr int32_t kAllChannels = -1;
constexpr int32_t kMonitorReadChannel = 0;
constexpr int32_t kMonitorChangedChannel = 1;
constexpr int32_t kSurroundChannels[3] = {4, -1, 0};

// Entry k is the chip property of band k, the same k as in m_bands and the panel's sliders.
const char16_t* const kEqBandNames[CCorvaneHS6533Device::kBands] = {
    u"EQ_Slider1", u"EQ_Slider2", u"EQ_Slider3", u"EQ_Slider4", u"EQ_Slider5",
    u"EQ_Slider6", u"EQ_Slider7", u"EQ_Slider8", u"EQ_Slider9", u"EQ_Slider10"};

// A cleared channel buffer with the record's ints at its start.
void FillChannels(std::vector<uint8_t>& buffer, std::span<const int32_t> channels) {
    // The whole buffer is zeroed, so the bytes after the record are 0. Only as many ints as fit
    // are copied; the three-int surround record sets 12 bytes and leaves the rest zero.
    std::fill(buffer.begin(), buffer.end(), 0);
    std::copy_n(channels.begin(), std::min(channels.size(), buffer.size() / sizeof(int32_t)),
                reinterpret_cast<int32_t*>(buffer.data()));
}

// The text of a value buffer, ended at the buffer's end whatever the library wrote.
std::string BufferText(const std::vector<uint8_t>& buffer, size_t bytes) {
    std::string text;
    // The library's reply is read as UTF-16. Reading stops at the first zero or at the byte limit,
    // and non-ASCII characters become '?'. A 1024-byte limit gives at most 512 characters.
    const auto* chars = reinterpret_cast<const char16_t*>(buffer.data());
    const size_t n = std::min(bytes, buffer.size()) / sizeof(char16_t);
    for (size_t i = 0; i < n && chars[i]; ++i) text.push_back(chars[i] < 0x80 ? char(chars[i]) : '?');
    return text;
}

std::vector<std::string> SplitFeatures(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty parts are dropped, so "8,,9" gives {"8","9"} and shifts later indices. An empty text
    // gives no parts, because the first end equals start.
    while (start <= text.size()) {
        const size_t end = std::min(text.find(',', start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

}  // namespace

// A message callback, when set, replaces the message box on the main window.
void CCorvaneHS6533Device::ShowMessage(const wchar_t* text) {
    if (m_showMessage) {
        m_showMessage(text);
        return;
    }
    ShowMessageBox(m_hMainWnd, nullptr, text, 0, 0, 0);
}

// --- Property access ------------------------------------------------------------------

std::optional<double> CCorvaneHS6533Device::ReadProperty(Flow flow, const char16_t* name,
                                                         std::optional<int32_t> channel) {
    // One channel becomes a one-int record; no channel gives an empty record, which ReadRecord
    // passes as a null channel pointer.
    return ReadRecord(flow, name, channel ? Channels(&*channel, 1) : Channels());
}

// Empty when the library is not loaded, when the call returns nonzero, or when the reply does not
// start with a number. A reply of "0.29" gives 0.29. The last argument is 0 on every read here and
// 1 on every write.
std::optional<double> CCorvaneHS6533Device::ReadRecord(Flow flow, const char16_t* name, Channels channels) {
    if (!m_audio.Loaded()) return std::nullopt;
    const AudioDeviceRecord& device = flow == Flow::Render ? AudioChipLibrary::Render() : AudioChipLibrary::Capture();
    // Buffers of the call's own: the page's worker and the UI thread both ask the chip.
    std::vector<uint8_t> value(kPropertyBufferBytes, 0);
    std::vector<uint8_t> ch(kPropertyBufferBytes, 0);
    FillChannels(ch, channels);
    if (m_audio.Property(device.desc, name, value.data(), channels.empty() ? nullptr : ch.data(), 0) != 0)
        return std::nullopt;
    const std::string text = BufferText(value, value.size());
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod consumed nothing, so an empty or non-numeric reply is not taken as 0.
    if (end == text.c_str()) return std::nullopt;
    return v;
}

bool CCorvaneHS6533Device::WriteInt(Flow flow, const char16_t* name, int32_t v, std::optional<int32_t> channel) {
    return WriteRecord(flow, name, v, channel ? Channels(&*channel, 1) : Channels());
}

// The int goes into the start of a zeroed value buffer. The write counts only when the property
// call returns 0.
bool CCorvaneHS6533Device::WriteRecord(Flow flow, const char16_t* name, int32_t v, Channels channels) {
    if (!m_audio.Loaded()) return false;
    const AudioDeviceRecord& device = flow == Flow::Render ? AudioChipLibrary::Render() : AudioChipLibrary::Capture();
    std::vector<uint8_t> value(kPropertyBufferBytes, 0);
    std::vector<uint8_t> ch(kPropertyBufferBytes, 0);
    FillChannels(ch, channels);
    std::memcpy(value.data(), &v, sizeof v);
    return m_audio.Property(device.desc, name, value.data(), channels.empty() ? nullptr : ch.data(), 1) == 0;
}

// Unlike WriteRecord, a float is written and the channel is always passed, even kAllChannels.
bool CCorvaneHS6533Device::WriteScalar(Flow flow, const char16_t* name, float v, int32_t channel) {
    if (!m_audio.Loaded()) return false;
    const AudioDeviceRecord& device = flow == Flow::Render ? AudioChipLibrary::Render() : AudioChipLibrary::Capture();
    std::vector<uint8_t> value(kPropertyBufferBytes, 0);
    std::vector<uint8_t> ch(kPropertyBufferBytes, 0);
    std::memcpy(value.data(), &v, sizeof v);
    std::memcpy(ch.data(), &channel, sizeof channel);
    return m_audio.Property(device.desc, name, value.data(), ch.data(), 1) == 0;
}

// An unreadable property is written 0 and reported as 0; whether that write was taken is not
// checked.
double CCorvaneHS6533Device::ReadElseZero(Flow flow, const char16_t* name, std::optional<int32_t> channel) {
    if (const auto value = ReadProperty(flow, name, channel)) return *value;
    WriteInt(flow, name, 0, channel);
    return 0;
}

// --- Start-up ---------------------------------------------------------------------------

void CCorvaneHS6533Device::InitAudio() {
    // Cleared first, so if loading fails or no render device exists, m_chipEq stays empty and
    // LoadOwnSettings shows only the profile.
    m_chipEq.reset();
    if (!m_audio.Load(m_audioPath)) return;
    // A failed Init only shows a message; setup goes on.
    if (m_audio.Init() != 0) ShowMessage(L"ConfLibInit called failed!");
    m_audio.CreateDeviceList();
    // Without any render device, no devices are chosen and no controls are read.
    if (m_audio.DeviceCount(kConfLibRender) == 0) return;
    FindAudioDevices();
    ReadControlsOnce();
    ReadVolumeState();
}

// Both records are reset first, so a device not found leaves its record empty. ReadFeatures then
// skips it, because it needs a type of at least 1.
void CCorvaneHS6533Device::FindAudioDevices() {
    AudioDeviceRecord& render = AudioChipLibrary::Render();
    AudioDeviceRecord& capture = AudioChipLibrary::Capture();
    render = {};
    capture = {};
    const unsigned renders = m_audio.DeviceCount(kConfLibRender);
    bool found = false;
    for (int type : kRenderTypes) {
        // The !found test ends the scan at the first match; the break after it leaves the
        // preference loop.
        for (unsigned i = 0; i < renders && !found; ++i) {
            AudioDeviceDesc d{};
            if (m_audio.DeviceById(kConfLibRender, i, &d) && d.type == type && d.state == kActive) {
                render.desc = d;
                found = true;
            }
        }
        if (found) break;
    }
    const unsigned captures = m_audio.DeviceCount(kConfLibCapture);
    for (unsigned i = 0; i < captures; ++i) {
        AudioDeviceDesc d{};
        // A capture device is taken by type alone; its state is not checked, unlike the render
        // device.
        if (m_audio.DeviceById(kConfLibCapture, i, &d) && d.type == kCaptureType) {
            capture.desc = d;
            break;
        }
    }
    ReadFeatures(capture);
    ReadFeatures(render);
}

// Skips a record with no device chosen. A call that fails or a reply that is too short leaves
// features as reset. A reply of "8,1,2,3,9,5,7" gives features {8, 9, 7}, and atoi turns a
// non-numeric part into 0.
void CCorvaneHS6533Device::ReadFeatures(AudioDeviceRecord& record) {
    if (record.desc.type < 1) return;
    std::vector<uint8_t> buffer(kFeatureBytes, 0);
    if (m_audio.Property(record.desc, u"GetSupportFeature", buffer.data(), nullptr, 0) != 0) return;
    // Only the first 1024 bytes count, whatever the library wrote beyond them.
    const std::vector<std::string> parts = SplitFeatures(BufferText(buffer, kPropertyBufferBytes));
    if (parts.size() < kFeatureParts) {
        ShowMessage(L"UpdateAPOAvailable failed!");
        return;
    }
    record.features = {std::atoi(parts[0].c_str()), std::atoi(parts[4].c_str()), std::atoi(parts[6].c_str())};
}

// Seeds every control the page uses; each one that cannot be read is written 0. The surround
// becomes 1 for any nonzero read and 0 after a taken write of 0. Otherwise m_surround keeps its
// value.
void CCorvaneHS6533Device::ReadControlsOnce() {
    // The surround takes its three-int channel record for the read and the write.
    if (const auto surround = ReadRecord(Flow::Render, u"VirtualSurroundEffectControl", kSurroundChannels))
        m_surround = *surround != 0 ? 1 : 0;
    else if (WriteRecord(Flow::Render, u"VirtualSurroundEffectControl", 0, kSurroundChannels))
        m_surround = 0;
    // Read with channel 0 but written with no channel record.
    if (!ReadProperty(Flow::Capture, u"Enable_ENC_LFX", 0)) WriteInt(Flow::Capture, u"Enable_ENC_LFX", 0);
    ReadElseZero(Flow::Capture, u"VolumeControl", kAllChannels);
    // m_chipEq is set only here, so from now on LoadOwnSettings compares the profile against the
    // chip.
    ReadChipEqualiser();
    for (const char16_t* room : {u"Enable_RFX_GFX", u"RFX_ENVIRONMENT", u"RFX_ROOMSIZE"})
        ReadElseZero(Flow::Render, room);
    ReadElseZero(Flow::Capture, u"MuteControl");
    ReadElseZero(Flow::Capture, u"VolumeScalarControl", kAllChannels);
    ReadElseZero(Flow::Capture, u"AAVolumeControl", kMonitorReadChannel);
    ReadElseZero(Flow::Capture, u"AAMuteControl");
    ReadElseZero(Flow::Capture, u"AAVolumeScalarControl", kMonitorReadChannel);
    ReadElseZero(Flow::Capture, u"Enable_MAGICVOICE");
    ReadElseZero(Flow::Capture, u"MagicVoice_Selection");
}

// The equaliser counts as on for any nonzero reading. Each band is rounded to the nearest int, so
// 2.6 becomes 3. An unreadable band is written 0 and read as 0.
void CCorvaneHS6533Device::ReadChipEqualiser() {
    ChipEqualiser eq;
    eq.on = ReadElseZero(Flow::Render, u"Enable_EQ_GFX") != 0;
    for (size_t k = 0; k < size_t(kBands); ++k)
        eq.bands[k] = int32_t(std::lround(ReadElseZero(Flow::Render, kEqBandNames[k])));
    m_chipEq = eq;
}

// Only the fields whose read succeeded are set, so TakeVolumeState changes only those. Several
// reads here are made only to query the chip, and their results are dropped.
CCorvaneHS6533Device::ChipVolumeState CCorvaneHS6533Device::ReadChipVolumeState() {
    ChipVolumeState state;
    if (!m_audio.Loaded()) return state;
    for (const char16_t* name : {u"GetMaxVol", u"GetMinVol", u"GetVolStep"}) ReadProperty(Flow::Capture, name);
    ReadProperty(Flow::Capture, u"VolumeControl", kAllChannels);
    if (const auto mute = ReadProperty(Flow::Capture, u"MuteControl")) state.captureMute = int(*mute);
    // Rounded: a stored 29 is the chip's 0.29, which truncation would read as 28.
    if (const auto v = ReadProperty(Flow::Capture, u"VolumeScalarControl", kAllChannels))
        state.micInValue = int(std::lround(*v * 100));
    // The monitor values are read only when the chip answers GetAAMaxVol.
    if (ReadProperty(Flow::Capture, u"GetAAMaxVol")) {
        ReadProperty(Flow::Capture, u"GetAAMinVol");
        ReadProperty(Flow::Capture, u"GetAAVolStep");
        ReadProperty(Flow::Capture, u"AAVolumeControl", kMonitorReadChannel);
        if (const auto mute = ReadProperty(Flow::Capture, u"AAMuteControl")) state.monitorMute = int(*mute);
        if (const auto v = ReadProperty(Flow::Capture, u"AAVolumeScalarControl", kMonitorReadChannel))
            state.micMonitorValue = int(std::lround(*v * 100));
        for (const char16_t* band : kEqBandNames) ReadProperty(Flow::Render, band);
    }
    const auto magic = ReadProperty(Flow::Capture, u"Enable_MAGICVOICE");
    // The voice changer's on state is kept only when the capture device's first feature has the
    // voice changer bit.
    if (magic && (AudioChipLibrary::Capture().features[0] & kVoiceChangerBit)) state.magicEnable = int(*magic);
    if (const auto voice = ReadProperty(Flow::Capture, u"MagicVoice_Selection")) {
        const int v = int(*voice);
        // The chip counts voices from 0 and the page from 1, so chip 2 becomes magicType 3. Values
        // out of range are ignored.
        if (v >= 0 && v < kMagicVoices) state.magicType = v + 1;
    }
    return state;
}

// A mute of 0 selects the option (select 1); any other mute clears it.
void CCorvaneHS6533Device::TakeVolumeState(const ChipVolumeState& state) {
    if (state.captureMute) {
        m_captureMute = *state.captureMute;
        m_settings.micInSelect = m_captureMute == 0 ? 1 : 0;
    }
    if (state.micInValue) m_settings.micInValue = *state.micInValue;
    if (state.monitorMute) {
        m_monitorMute = *state.monitorMute;
        m_settings.micMonitorSelect = m_monitorMute == 0 ? 1 : 0;
    }
    if (state.micMonitorValue) m_settings.micMonitorValue = *state.micMonitorValue;
    if (state.magicEnable) m_settings.magicEnable = *state.magicEnable;
    if (state.magicType) m_settings.magicType = *state.magicType;
}

// --- Profile and panels -----------------------------------------------------------------

void CCorvaneHS6533Device::LoadOwnSettings() {
    m_settings = m_profile.GetSystemSetStages();
    // Taken for a preset outside 1..13 too: a missing band entry is so created.
    std::vector<int32_t> stored = m_settings.eqType == kCustomEqPreset
                                      ? m_profile.GetCustomEq(m_settings.customEqSelectIndex)
                                      : m_profile.GetEqPreset(m_settings.eqType);
    m_customNames = m_profile.GetCustomEqNames();
    // Loading a profile tells the chip nothing: the page shows what the chip
    // plays. The stored preset is shown when the chip plays its bands; any
    // other way (no preset stored, the equaliser off, other bands) no preset
    // is chosen and the sliders show the chip's bands, flat while it is off.
    // Without a chip the page can only show the profile.
    if (!m_chipEq || (HasEqPreset() && m_chipEq->on && m_chipEq->bands == stored)) {
        m_bands = std::move(stored);
        return;
    }
    if (HasEqPreset()) m_settings.eqType = 0;
    m_bands = m_chipEq->on ? m_chipEq->bands : std::vector<int32_t>(size_t(kBands), 0);
}

// Each panel is updated only if present. The custom list is rebuilt from m_customNames and its
// selection restored before the equaliser state and bands. Refused chip writes call this to put
// the panels back.
void CCorvaneHS6533Device::RefreshOwnPanels() {
    if (m_pSurroundOption) m_pSurroundOption->Selected(m_surround != 0, false);
    if (m_pMagicPanel) {
        m_pMagicPanel->SetMagicEnabled(m_settings.magicEnable != 0);
        m_pMagicPanel->SelectMagicOption(m_settings.magicType);
    }
    if (!m_pVoicePanel) return;
    m_pVoicePanel->SetMicInOption(m_settings.micInSelect != 0);
    m_pVoicePanel->SetMicInValue(m_settings.micInValue);
    m_pVoicePanel->SetMicMonitorOption(m_settings.micMonitorSelect != 0);
    m_pVoicePanel->SetMicMonitorValue(m_settings.micMonitorValue);
    m_pVoicePanel->RemoveAllCustomEqItems();
    for (const CDuiString& name : m_customNames) m_pVoicePanel->AddCustomEqItem(name);
    m_pVoicePanel->SelectCustomEqItem(m_settings.customEqSelectIndex);
    ShowEqState();
    ShowBands(m_bands);
}

void CCorvaneHS6533Device::ShowEqState() {
    if (m_pVoicePanel) {
        m_pVoicePanel->SelectEqOption(m_settings.eqType);
        m_pVoicePanel->EnableCustomEqLayout(m_settings.eqType == kCustomEqPreset);
    }
    if (HasEqPreset())
        DeviceTrace(L"device %ls: equaliser state: preset %d", GetDeviceName().GetData(), int(m_settings.eqType));
    else
        DeviceTrace(L"device %ls: equaliser state: no preset", GetDeviceName().GetData());
}

// Sets as many sliders as values given; with a shorter vector the remaining sliders keep their
// values.
void CCorvaneHS6533Device::ShowBands(const std::vector<int32_t>& bands) {
    if (!m_pVoicePanel) return;
    for (size_t k = 0; k < bands.size(); ++k) m_pVoicePanel->SetEqBandValue(int(k), bands[k]);
}

// Stores the settings in the profile and saves it; nothing goes to the chip.
void CCorvaneHS6533Device::Commit() {
    m_profile.SetSystemSetStages(m_settings);
    SaveProfile();
}

// --- Equaliser ----------------------------------------------------------------------------

CCorvaneHS6533Device::EqWritten CCorvaneHS6533Device::WriteEqualiser(const std::vector<int32_t>& bands) {
    // Turns the equaliser on, then writes at most kBands bands. A refused band does not stop the
    // rest. ok holds only if every write was taken, and bands lists just the taken ones. If the
    // enable is taken but band 3 refused, ok is false, on is true and nine bands are listed.
    EqWritten written;
    written.ok = WriteInt(Flow::Render, u"Enable_EQ_GFX", 1);
    written.on = written.ok;
    for (size_t k = 0; k < bands.size() && k < size_t(kBands); ++k) {
        const EqWritten band = WriteBand(int(k), bands[k]);
        written.ok = band.ok && written.ok;
        written.bands.insert(written.bands.end(), band.bands.begin(), band.bands.end());
    }
    return written;
}

// The band index is not checked here; callers keep it within 0..kBands-1.
CCorvaneHS6533Device::EqWritten CCorvaneHS6533Device::WriteBand(int band, int32_t value) {
    EqWritten written;
    written.ok = WriteInt(Flow::Render, kEqBandNames[band], value);
    if (written.ok) written.bands.emplace_back(band, value);
    return written;
}

// Every taken write is copied into the cached chip equaliser even when the command as a whole
// failed, so the cache follows what the chip took. Without a cache nothing is recorded.
bool CCorvaneHS6533Device::TakeEqWrite(const EqWritten& written) {
    if (m_chipEq) {
        if (written.on) m_chipEq->on = true;
        for (const auto& [band, value] : written.bands) m_chipEq->bands[size_t(band)] = value;
    }
    return written.ok;
}

// write runs in RunUserCommand's job. The returned apply step calls taken with write's result.
void CCorvaneHS6533Device::RunChipCommand(std::function<bool()> write, std::function<void(bool)> taken) {
    RunUserCommand([write = std::move(write), taken = std::move(taken)]() -> DeviceApply {
        const bool ok = write();
        return [taken, ok] { taken(ok); };
    });
}

void CCorvaneHS6533Device::RunEqCommand(std::vector<int32_t> bands, std::function<void(bool)> taken) {
    RunEqWrite([this, bands = std::move(bands)] { return WriteEqualiser(bands); }, std::move(taken));
}

void CCorvaneHS6533Device::RunEqWrite(std::function<EqWritten()> write, std::function<void(bool)> taken) {
    // Shared so the take step can see what the write step recorded, since RunChipCommand passes on
    // only a bool. That bool is ignored, and TakeEqWrite gives the same ok.
    auto written = std::make_shared<EqWritten>();
    RunChipCommand(
        [write = std::move(write), written] {
            *written = write();
            return written->ok;
        },
        [this, written, taken = std::move(taken)](bool) {
            const bool ok = TakeEqWrite(*written);
            if (taken) taken(ok);
        });
}

// Counts the commands still pending for a setting. Each Ask is matched by exactly one LastAskEnded
// in that command's take step, which is true only for the last one pending. With two quick preset
// clicks the count goes 2, then 1 (false), then 0 (true), so only the last result redraws the
// panels.
void CCorvaneHS6533Device::Ask(ChipSetting setting) { ++m_asks[size_t(setting)]; }

bool CCorvaneHS6533Device::LastAskEnded(ChipSetting setting) { return --m_asks[size_t(setting)] == 0; }

void CCorvaneHS6533Device::SelectEqPreset(int n) {
    // Accepts 1..kCustomEqPreset; anything else is ignored.
    if (n <= 0 || n > kCustomEqPreset) return;
    if (n == kCustomEqPreset) {
        // Kept so a refused custom curve can restore the settings before the panels are redrawn.
        const HeadsetSystemSetStages before = m_settings;
        m_settings.eqType = kCustomEqPreset;
        ShowEqState();
        ApplySelectedCustomEq([this, before](bool ok) {
            if (ok) {
                SaveProfile();
                return;
            }
            m_settings = before;
            RefreshOwnPanels();
        });
        return;
    }
    // Row n-1, per the table's 1-based numbering.
    const auto& preset = kEqPresets[size_t(n - 1)];
    const std::vector<int32_t> bands(preset.begin(), preset.end());
    // The sliders show the preset at once; a refusal puts them back only once no other equaliser
    // command is pending.
    ShowBands(bands);
    Ask(ChipSetting::kEqualiser);
    RunEqCommand(bands, [this, bands, n](bool ok) {
        const bool last = LastAskEnded(ChipSetting::kEqualiser);
        if (!ok) {
            if (last) RefreshOwnPanels();
            return;
        }
        m_bands = bands;
        m_settings.eqType = n;
        if (last) ShowEqState();
        m_profile.SetSystemSetStages(m_settings);
        // The preset's bands are stored so LoadOwnSettings can later see that the chip plays them.
        m_profile.SetEqPreset(n, m_bands);
        SaveProfile();
    });
}

void CCorvaneHS6533Device::SetCustomEqBand(int band, std::function<void(bool)> taken) {
    // Ignored for a band out of range or without the voice panel.
    if (band < 0 || band >= kBands || !m_pVoicePanel) return;
    if (m_settings.eqType != kCustomEqPreset) {
        m_settings.eqType = kCustomEqPreset;
        // Moving a slider leaves no custom entry selected.
        m_pVoicePanel->SelectCustomEqItem(-1);
        ShowEqState();
    }
    // With the chip's equaliser off (no preset chosen yet) one band alone
    // would not be heard: the equaliser goes on with every band the sliders
    // show. Asked here, as the page shows it now.
    if (m_chipEq && !m_chipEq->on) {
        std::vector<int32_t> bands;
        for (int k = 0; k < kBands; ++k) bands.push_back(m_pVoicePanel->GetEqBandValue(k));
        RunEqCommand(std::move(bands), std::move(taken));
        return;
    }
    // The slider value is taken now, not when the job runs. With the chip's equaliser on, or
    // without a cache, only this band is written.
    RunEqWrite([this, band, value = m_pVoicePanel->GetEqBandValue(band)] { return WriteBand(band, value); },
               std::move(taken));
}

void CCorvaneHS6533Device::ApplyCustomEq() {
    ApplySelectedCustomEq([this](bool ok) {
        // Only a refusal acts, putting the panels back.
        if (!ok) RefreshOwnPanels();
    });
}

// Without a panel or a selection, nothing is written and then is told of success. On success the
// bands and index are stored and committed. On failure then is called only when no other equaliser
// command is pending.
void CCorvaneHS6533Device::ApplySelectedCustomEq(std::function<void(bool)> then) {
    const int s = m_pVoicePanel ? m_pVoicePanel->GetCustomEqSelection() : -1;
    if (s < 0) {
        then(true);
        return;
    }
    std::vector<int32_t> bands = m_profile.GetCustomEq(s);
    // Longer stored curves are cut to kBands. Shorter ones stay short, so only those sliders and
    // bands change.
    if (bands.size() > size_t(kBands)) bands.resize(size_t(kBands));
    ShowBands(bands);
    Ask(ChipSetting::kEqualiser);
    RunEqCommand(bands, [this, bands, s, then = std::move(then)](bool ok) {
        const bool last = LastAskEnded(ChipSetting::kEqualiser);
        if (ok) {
            m_bands = bands;
            m_settings.customEqSelectIndex = s;
            Commit();
        }
        // A later equaliser command shows its own once it ended.
        if (ok || last) then(ok);
    });
}

// Returns -1 without a panel, for an empty name with nothing selected, or when the list is full; 0
// when the name is already listed (case-insensitive); and 1 once saved. An empty name overwrites
// the selected entry's bands; a new name is appended as the last entry. Nothing is written to the
// chip.
int CCorvaneHS6533Device::SaveCustomEq() {
    if (!m_pVoicePanel) return -1;
    const CDuiString name = m_pVoicePanel->GetCustomEqName();
    std::vector<int32_t> bands;
    for (int k = 0; k < kBands; ++k) bands.push_back(m_pVoicePanel->GetEqBandValue(k));
    if (name.IsEmpty()) {
        const int s = m_pVoicePanel->GetCustomEqSelection();
        if (s < 0) return -1;
        m_bands = bands;
        m_settings.customEqSelectIndex = s;
        m_profile.SetSystemSetStages(m_settings);
        m_profile.SetCustomEq(s, bands);
        SaveProfile();
        return 1;
    }
    const int count = m_pVoicePanel->GetCustomEqCount();
    if (count >= kMaxCustomEqs) return -1;
    for (int i = 0; i < count; ++i)
        if (DuiCompareNoCase(m_pVoicePanel->GetCustomEqItemText(i), name) == 0) return 0;
    m_pVoicePanel->AddCustomEqItem(name);
    m_customNames.push_back(name);
    m_bands = bands;
    // The entry just appended is the last one, at count-1.
    const int s = m_pVoicePanel->GetCustomEqCount() - 1;
    m_settings.customEqSelectIndex = s;
    m_pVoicePanel->SelectCustomEqItem(s);
    m_profile.SetSystemSetStages(m_settings);
    m_profile.SetCustomEq(s, bands);
    m_profile.SetCustomEqNames(m_customNames);
    SaveProfile();
    return 1;
}

void CCorvaneHS6533Device::DeleteCustomEq() {
    if (!m_pVoicePanel) return;
    const int s = m_pVoicePanel->GetCustomEqSelection();
    if (s < 0) return;
    m_pVoicePanel->RemoveCustomEqItem(s);
    const int remaining = m_pVoicePanel->GetCustomEqCount();
    // Every later entry moves down with its own bands.
    for (int i = s; i < remaining; ++i) m_profile.SetCustomEq(i, m_profile.GetCustomEq(i + 1));
    m_customNames.clear();
    // With entries left, the first one is selected and its bands shown. eqType is not changed in
    // this branch.
    if (remaining > 0) {
        for (int i = 0; i < remaining; ++i) m_customNames.push_back(m_pVoicePanel->GetCustomEqItemText(i));
        m_settings.customEqSelectIndex = 0;
        m_pVoicePanel->SelectCustomEqItem(0);
        m_profile.SetSystemSetStages(m_settings);
        m_bands = m_profile.GetCustomEq(0);
    } else {
        // Back to the first preset as choosing it gives it: its own bands,
        // not what the profile holds for it (nothing, until it was chosen).
        const auto& first = kEqPresets[0];
        m_settings.eqType = 1;
        ShowEqState();
        m_profile.SetSystemSetStages(m_settings);
        m_bands.assign(first.begin(), first.end());
        m_profile.SetEqPreset(1, m_bands);
    }
    ShowBands(m_bands);
    m_profile.SetCustomEqNames(m_customNames);
    SaveProfile();
    // The chip plays what the sliders now show.
    RunEqCommand(m_bands, {});
}

// --- Microphone and monitor ---------------------------------------------------------------

void CCorvaneHS6533Device::SetMicInVolume() {
    if (!m_pVoicePanel) return;
    // The microphone's scalar and level both use every channel.
    SetMicVolume({ChipSetting::kMicIn, u"VolumeScalarControl", kAllChannels, u"VolumeControl", kAllChannels,
                  &HeadsetSystemSetStages::micInValue, &CVoice6533ControlUI::SetMicInValue},
                 m_pVoicePanel->GetMicInValue());
}

void CCorvaneHS6533Device::SetMicMonitorVolume() {
    if (!m_pVoicePanel) return;
    SetMicVolume(
        {ChipSetting::kMicMonitor, u"AAVolumeScalarControl", kMonitorReadChannel, u"AAVolumeControl",
         kMonitorChangedChannel, &HeadsetSystemSetStages::micMonitorValue, &CVoice6533ControlUI::SetMicMonitorValue},
        m_pVoicePanel->GetMicMonitorValue());
}

// Writes v percent as a 0..1 scalar, so 29 becomes 0.29f. The level is read back afterwards, and
// only the scalar write decides the result. When the last pending command ends, the panel shows
// the stored value, so a refused write moves the slider back.
void CCorvaneHS6533Device::SetMicVolume(const MicVolume& volume, int v) {
    Ask(volume.setting);
    RunChipCommand(
        [this, volume, v] {
            if (!WriteScalar(Flow::Capture, volume.scalar, float(v / 100.0), volume.writeChannel)) return false;
            ReadProperty(Flow::Capture, volume.level, volume.readChannel);
            return true;
        },
        [this, volume, v](bool ok) {
            // Members named through `this` beside a member pointer: GCC
            // takes the closure for the page there otherwise.
            if (ok) {
                this->m_settings.*volume.value = v;
                Commit();
            }
            CVoice6533ControlUI* const panel = this->m_pVoicePanel;
            if (LastAskEnded(volume.setting) && panel) (panel->*volume.show)(this->m_settings.*volume.value);
        });
}

void CCorvaneHS6533Device::ToggleMicInMute() {
    ToggleMute(ChipSetting::kMicInMute, u"MuteControl", m_captureMute, m_askedCaptureMute,
               &HeadsetSystemSetStages::micInSelect, &CVoice6533ControlUI::SetMicInOption);
}

void CCorvaneHS6533Device::ToggleMicMonitorMute() {
    ToggleMute(ChipSetting::kMonitorMute, u"AAMuteControl", m_monitorMute, m_askedMonitorMute,
               &HeadsetSystemSetStages::micMonitorSelect, &CVoice6533ControlUI::SetMicMonitorOption);
}

void CCorvaneHS6533Device::ToggleMute(ChipSetting setting, const char16_t* property, int& taken, int& asked,
                                      int32_t HeadsetSystemSetStages::*select,
                                      void (CVoice6533ControlUI::*show)(bool)) {
    // A toggle goes from what the user asked last, which the chip may not
    // have taken yet.
    const int mute = (m_asks[size_t(setting)] > 0 ? asked : taken) ? 0 : 1;
    // A mute of 1 is muted. With the chip unmuted, a click asks 1; a second click before the
    // result starts from that asked 1 and asks 0.
    asked = mute;
    Ask(setting);
    // The panel shows the asked state at once. When the last pending command ends it shows what
    // the chip took, so a refusal reverts it.
    if (m_pVoicePanel) (m_pVoicePanel->*show)(mute == 0);
    RunChipCommand([this, property, mute] { return WriteInt(Flow::Capture, property, mute); },
                   [this, setting, chip = &taken, select, show, mute](bool ok) {
                       if (ok) {
                           *chip = mute;
                           // Members named through `this` beside a member pointer: GCC
                           // takes the closure for the page there otherwise.
                           this->m_settings.*select = mute == 0 ? 1 : 0;
                           Commit();
                       }
                       CVoice6533ControlUI* const panel = this->m_pVoicePanel;
                       if (LastAskEnded(setting) && panel) (panel->*show)(*chip == 0);
                   });
}

// --- Voice changer --------------------------------------------------------------------------

void CCorvaneHS6533Device::ToggleMagicVoice() {
    if (!m_pMagicPanel) return;
    // The check box already shows the user's new choice; the options follow it at once.
    const int on = m_pMagicPanel->IsMagicEnabled();
    m_pMagicPanel->EnableMagicOptions(on != 0);
    Ask(ChipSetting::kMagicVoice);
    RunChipCommand(
        [this, on] {
            bool ok = WriteInt(Flow::Capture, u"Enable_MAGICVOICE", on);
            // When the voice changer is turned on, the echo is turned off. Both writes are tried,
            // and the command succeeds only if both are taken.
            if (on) ok = WriteInt(Flow::Capture, u"Enable_MICECHO", 0) && ok;
            return ok;
        },
        [this, on](bool ok) {
            if (ok) {
                m_settings.magicEnable = on;
                Commit();
            }
            // The panel is reset only after a refusal, and only when no other voice changer
            // command is pending.
            if (LastAskEnded(ChipSetting::kMagicVoice) && !ok && m_pMagicPanel)
                m_pMagicPanel->SetMagicEnabled(m_settings.magicEnable != 0);
        });
}

void CCorvaneHS6533Device::SelectMagicVoice(int n) {
    if (n <= 0 || n > kMagicVoices) return;
    if (m_pMagicPanel) m_pMagicPanel->SelectMagicOption(n);
    Ask(ChipSetting::kVoiceSelection);
    // The chip counts voices from 0, so n = 3 is written as 2, matching the +1 in
    // ReadChipVolumeState.
    RunChipCommand([this, n] { return WriteInt(Flow::Capture, u"MagicVoice_Selection", n - 1); },
                   [this, n](bool ok) {
                       if (ok) {
                           m_settings.magicType = n;
                           Commit();
                       }
                       if (LastAskEnded(ChipSetting::kVoiceSelection) && m_pMagicPanel)
                           m_pMagicPanel->SelectMagicOption(m_settings.magicType);
                   });
}

// --- Virtual 7.1 ----------------------------------------------------------------------------

// The chip keeps the surround: the switch shows what the chip took.
void CCorvaneHS6533Device::ToggleVirtualSurround() {
    if (!m_pSurroundOption) return;
    const int on = m_pSurroundOption->IsSelected() ? 1 : 0;
    Ask(ChipSetting::kSurround);
    RunChipCommand(
        [this, on] { return WriteRecord(Flow::Render, u"VirtualSurroundEffectControl", on, kSurroundChannels); },
        [this, on](bool ok) {
            // m_surround changes only on success; the switch is redrawn from it once the last
            // pending command ends.
            if (ok) m_surround = on;
            if (LastAskEnded(ChipSetting::kSurround) && m_pSurroundOption)
                m_pSurroundOption->Selected(m_surround != 0, false);
        });
}
