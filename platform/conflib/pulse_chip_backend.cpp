// The library's backend on a real PC: the default PulseAudio sink is the
// render device and the default source the capture device. The microphone's
// volume and mute are the source's; the side-tone ("AA...") controls are the
// card's ALSA "Mic Playback Volume" and "Mic Playback Switch". Linux has no
// counterpart of the chip's sound processing (equaliser, surround, room,
// noise cancelling, voice changer): those properties are kept in a simulated
// chip, read back and without effect, and the capture features offer no
// voice changer.
#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/conflib/chip_backend.h"

namespace tavrik::conflib {
namespace {

// These fixed ids are what the backend reports for its one render and one capture device, and Read
// and Write route by them.
constexpr int32_t kSinkId = 1;
constexpr int32_t kSourceId = 2;
// The simple mixer element of the card's "Mic Playback Volume" and "Mic Playback Switch".
constexpr char kMicElement[] = "Mic";
// How long a call waits for the sound server's answer: a server that stops
// answering fails the call instead of holding its caller (the headset page's
// worker, and with it the page's close) for ever.
constexpr pa_usec_t kAnswerWaitUs = 5 * PA_USEC_PER_SEC;

// An unset or empty variable gives the fallback.
std::string EnvOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

// One PulseAudio connection on a threaded main loop; every call waits for its answer.
class Pulse {
public:
    // Starts the loop thread and connects with the loop lock held, so no callback runs before the
    // wait. ready_ is true only if the context reaches READY before it fails or the wait runs out;
    // otherwise every Run returns at once and every query finds nothing.
    Pulse() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) return;
        pa_threaded_mainloop_lock(loop_);
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Tavrik audio chip");
        if (context_) {
            pa_context_set_state_callback(context_, &Pulse::OnState, this);
            // PA_CONTEXT_NOAUTOSPAWN keeps the connection from starting a sound server when none
            // is running.
            if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
                ready_ = WaitFor([this] {
                             const pa_context_state_t s = pa_context_get_state(context_);
                             return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
                         }) &&
                         pa_context_get_state(context_) == PA_CONTEXT_READY;
            }
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~Pulse() {
        // The loop is stopped before the context is torn down, so no callback runs on the loop
        // thread during teardown.
        if (loop_) pa_threaded_mainloop_stop(loop_);
        if (context_) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_) pa_threaded_mainloop_free(loop_);
    }
    bool Ready() const { return ready_; }

    // A snapshot of one source: scalar is the channel average over PA_VOLUME_NORM (1.0 is
    // nominal), card comes from the "alsa.card" property and stays -1 without it, and channels
    // sizes later volume writes.
    struct Source {
        double scalar = 0;
        bool mute = false;
        int card = -1;
        pa_channel_map map{};
        uint8_t channels = 0;
    };

    // found is set only by OnSink when an entry arrives, so a missing sink, a timeout or a
    // connection that is not ready all give false.
    bool SinkExists(const std::string& name) {
        bool found = false;
        Run([&](pa_context* c) {
            return pa_context_get_sink_info_by_name(c, name.c_str(), &Pulse::OnSink, Bind(&found));
        });
        return found;
    }
    std::optional<Source> GetSource(const std::string& name) {
        std::optional<Source> out;
        Run([&](pa_context* c) {
            return pa_context_get_source_info_by_name(c, name.c_str(), &Pulse::OnSource, Bind(&out));
        });
        return out;
    }
    // Sets every channel to the same volume; the channel count comes from s, which should be this
    // source's own snapshot. Example: 0.5 becomes lround(0.5 * PA_VOLUME_NORM) on each channel.
    bool SetSourceVolume(const std::string& name, const Source& s, double scalar) {
        pa_cvolume v;
        pa_cvolume_set(&v, s.channels, pa_volume_t(std::lround(scalar * PA_VOLUME_NORM)));
        bool ok = false;
        Run([&](pa_context* c) {
            return pa_context_set_source_volume_by_name(c, name.c_str(), &v, &Pulse::OnSuccess, Bind(&ok));
        });
        return ok;
    }
    bool SetSourceMute(const std::string& name, bool mute) {
        bool ok = false;
        Run([&](pa_context* c) {
            return pa_context_set_source_mute_by_name(c, name.c_str(), mute, &Pulse::OnSuccess, Bind(&ok));
        });
        return ok;
    }

private:
    // The userdata each callback receives: which Pulse's loop to signal, and where the caller's
    // result variable lives.
    struct Call {
        Pulse* self;
        void* result;
    };
    // One call_ slot serves every request; this works because Run holds the lock and waits for
    // each operation before the next starts, and the result variable is a local that outlives that
    // wait.
    void* Bind(void* result) {
        call_ = {this, result};
        return &call_;
    }
    // The operation starts with the loop locked, so its callback cannot run before the wait
    // begins; a null operation returns without waiting and leaves the result untouched.
    void Run(const std::function<pa_operation*(pa_context*)>& start) {
        if (!ready_) return;
        pa_threaded_mainloop_lock(loop_);
        if (pa_operation* op = start(context_)) {
            // Unanswered: cancelled, its callback never comes, and the call
            // finds nothing.
            if (!WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; })) pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    // With the loop locked: waits until `done` holds, no longer than the
    // answer wait; whether it held.
    bool WaitFor(const std::function<bool()>& done) {
        // timeout lives on this stack frame, and the timer is freed before return, so OnTimeout
        // cannot write to it afterwards.
        Timeout timeout{this, false};
        pa_time_event* timer =
            pa_context_rttime_new(context_, pa_rtclock_now() + kAnswerWaitUs, &Pulse::OnTimeout, &timeout);
        bool held;
        while (!(held = done()) && !timeout.passed) pa_threaded_mainloop_wait(loop_);
        if (timer) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
        return held;
    }
    struct Timeout {
        Pulse* self;
        bool passed;
    };
    // Runs on the loop thread with the lock held; it marks the wait as over and wakes the waiter,
    // which then stops looping.
    static void OnTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
        auto* timeout = static_cast<Timeout*>(data);
        timeout->passed = true;
        pa_threaded_mainloop_signal(timeout->self->loop_, 0);
    }
    // Each context state change wakes WaitFor so that it rechecks its condition.
    static void OnState(pa_context*, void* self) { pa_threaded_mainloop_signal(static_cast<Pulse*>(self)->loop_, 0); }
    // List callbacks come once per entry with eol zero and once more with eol nonzero, negative on
    // error; the waiter is woken only at that end, so the result is complete when Run returns.
    static void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
        auto* call = static_cast<Call*>(data);
        if (!eol && info) *static_cast<bool*>(call->result) = true;
        if (eol) pa_threaded_mainloop_signal(call->self->loop_, 0);
    }
    static void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* call = static_cast<Call*>(data);
        if (!eol && info) {
            Source s;
            // Example: a channel average equal to PA_VOLUME_NORM gives 1.0, half of it 0.5.
            s.scalar = double(pa_cvolume_avg(&info->volume)) / PA_VOLUME_NORM;
            s.mute = info->mute != 0;
            s.map = info->channel_map;
            s.channels = info->volume.channels;
            // atoi yields 0 for text that is not a number.
            if (const char* card = pa_proplist_gets(info->proplist, "alsa.card")) s.card = std::atoi(card);
            *static_cast<std::optional<Source>*>(call->result) = s;
        }
        if (eol) pa_threaded_mainloop_signal(call->self->loop_, 0);
    }
    // Operation callbacks come once, so the result is written and the waiter woken together.
    static void OnSuccess(pa_context*, int success, void* data) {
        auto* call = static_cast<Call*>(data);
        *static_cast<bool*>(call->result) = success != 0;
        pa_threaded_mainloop_signal(call->self->loop_, 0);
    }

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    bool ready_ = false;
    Call call_{};
};

// The side-tone controls of one ALSA card.
class SideTone {
public:
    // Opens the mixer on "hw:N" for the card; if any step fails, or the "Mic" element has no
    // playback volume, element_ stays null and every method reports nothing or false.
    explicit SideTone(int card) {
        if (card < 0 || snd_mixer_open(&mixer_, 0) < 0) return;
        const std::string name = "hw:" + std::to_string(card);
        if (snd_mixer_attach(mixer_, name.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0 ||
            snd_mixer_load(mixer_) < 0)
            return;
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, kMicElement);
        element_ = snd_mixer_find_selem(mixer_, id);
        if (element_ && !snd_mixer_selem_has_playback_volume(element_)) element_ = nullptr;
    }
    ~SideTone() {
        // The mixer is closed even when attach or load failed after it was opened.
        if (mixer_) snd_mixer_close(mixer_);
    }
    bool Exists() const { return element_ != nullptr; }
    // Reads only the front-left channel and maps it into 0..1. Example: range 0..31 with value 31
    // gives 1.0; a flat range gives nothing.
    std::optional<double> Scalar() const {
        long min = 0, max = 0, v = 0;
        if (!element_ || snd_mixer_selem_get_playback_volume_range(element_, &min, &max) < 0 || max <= min ||
            snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, &v) < 0)
            return std::nullopt;
        return double(v - min) / double(max - min);
    }
    // The inverse of Scalar, applied to every channel. Example: 0.5 on range 0..31 sets 0 +
    // lround(15.5) = 16.
    bool SetScalar(double scalar) {
        long min = 0, max = 0;
        if (!element_ || snd_mixer_selem_get_playback_volume_range(element_, &min, &max) < 0) return false;
        return snd_mixer_selem_set_playback_volume_all(element_, min + std::lround(scalar * double(max - min))) >= 0;
    }
    // A switch value of 0 means off, so Mute is true when the switch is off; an element without a
    // switch gives nothing.
    std::optional<bool> Mute() const {
        int on = 1;
        if (!element_ || !snd_mixer_selem_has_playback_switch(element_) ||
            snd_mixer_selem_get_playback_switch(element_, SND_MIXER_SCHN_FRONT_LEFT, &on) < 0)
            return std::nullopt;
        return on == 0;
    }
    bool SetMute(bool mute) {
        return element_ && snd_mixer_selem_has_playback_switch(element_) &&
               snd_mixer_selem_set_playback_switch_all(element_, mute ? 0 : 1) >= 0;
    }
    // ALSA reports decibels in hundredths of a dB.
    std::optional<std::pair<long, long>> DecibelRange() const {
        long min = 0, max = 0;
        if (!element_ || snd_mixer_selem_get_playback_dB_range(element_, &min, &max) < 0) return std::nullopt;
        return std::make_pair(min, max);
    }

private:
    snd_mixer_t* mixer_ = nullptr;
    snd_mixer_elem_t* element_ = nullptr;
};

// %.6g keeps up to six significant digits: 0.5 gives "0.5", 1.0/3 gives "0.333333".
std::string Text(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

// Routes each ChipBackend call: the sink id goes only to dsp_; the source's volume and mute go to
// PulseAudio, its "AA" and "GetAA" names to the card's ALSA mixer, and its other names to dsp_.
class PulseChipBackend final : public ChipBackend {
public:
    // The environment may name a sink and source; "@DEFAULT_SINK@" and "@DEFAULT_SOURCE@" are
    // PulseAudio's aliases for the defaults.
    PulseChipBackend()
        : sink_(EnvOr("TAVRIK_CONFLIB_SINK", "@DEFAULT_SINK@")),
          source_(EnvOr("TAVRIK_CONFLIB_SOURCE", "@DEFAULT_SOURCE@")) {
        // No voice changer: the capture device's first feature lacks its bit.
        dsp_.SetFeatures("1,0,0,0,2,0,3", "1,0,0,0,4,0,5");
    }

    // Nothing to set up: the sound server connection is made when the backend is constructed.
    int Init() override { return 0; }
    // Flow 0 is render and any other flow is capture; each has at most one device, present only
    // while the sound server knows it.
    int DeviceCount(int flow) override {
        if (!pulse_.Ready()) return 0;
        if (flow == 0) return pulse_.SinkExists(sink_) ? 1 : 0;
        return pulse_.GetSource(source_) ? 1 : 0;
    }
    std::optional<ChipDevice> Device(int flow, unsigned index) override {
        // Only index 0 exists, and only while DeviceCount finds the device.
        if (index != 0 || DeviceCount(flow) == 0) return std::nullopt;
        return flow == 0 ? ChipDevice{kSinkId, 1, kSinkId, 1} : ChipDevice{kSourceId, 2, kSourceId, 1};
    }
    std::optional<std::string> Read(int32_t id, const std::string& name, int32_t channel) override {
        if (id == kSinkId) return dsp_.Read(kRenderDeviceId, name, channel);
        if (id != kSourceId) return std::nullopt;
        if (name == "VolumeScalarControl" || name == "MuteControl" || name == "VolumeControl") {
            const auto s = pulse_.GetSource(source_);
            if (!s) return std::nullopt;
            if (name == "MuteControl") return std::string(s->mute ? "1" : "0");
            if (name == "VolumeScalarControl") return Text(s->scalar);
            // VolumeControl is reported as a percentage: a scalar of 0.734 gives "73".
            return Text(std::lround(s->scalar * 100));
        }
        // These constants describe the 0..100 percentage scale of VolumeControl.
        if (name == "GetMaxVol") return std::string("100");
        if (name == "GetMinVol") return std::string("0");
        if (name == "GetVolStep") return std::string("1");
        // Names starting with "AA" or "GetAA" go to the ALSA mixer; a source without an ALSA card
        // gives nothing.
        if (name.rfind("AA", 0) == 0 || name.rfind("GetAA", 0) == 0) return ReadSideTone(name);
        return dsp_.Read(kCaptureDeviceId, name, channel);
    }
    bool Write(int32_t id, const std::string& name, int32_t channel, double value) override {
        if (id == kSinkId) return dsp_.Write(kRenderDeviceId, name, channel, value);
        if (id != kSourceId) return false;
        if (name == "VolumeScalarControl") {
            const auto s = pulse_.GetSource(source_);
            // The source is fetched first for its channel count; values from 0 to 1.5 are
            // accepted, so 1.2 sets 120% of PA_VOLUME_NORM.
            return s && value >= 0 && value <= 1.5 && pulse_.SetSourceVolume(source_, *s, value);
        }
        if (name == "MuteControl") return pulse_.SetSourceMute(source_, value != 0);
        // Only the scalar and mute forms are writable; both percentage forms are refused.
        if (name == "VolumeControl") return false;
        // The side-tone scalar is limited to 0..1, the range Scalar reports.
        if (name == "AAVolumeScalarControl") return value >= 0 && value <= 1 && SideToneOfSource().SetScalar(value);
        if (name == "AAMuteControl") return SideToneOfSource().SetMute(value != 0);
        if (name == "AAVolumeControl") return false;
        return dsp_.Write(kCaptureDeviceId, name, channel, value);
    }

private:
    // Builds a new SideTone on each call, so the mixer is reopened and reloaded every time and
    // follows the source's current card.
    SideTone SideToneOfSource() {
        const auto s = pulse_.GetSource(source_);
        return SideTone(s ? s->card : -1);
    }
    std::optional<std::string> ReadSideTone(const std::string& name) {
        SideTone tone = SideToneOfSource();
        if (!tone.Exists()) return std::nullopt;
        if (name == "AAVolumeScalarControl") {
            const auto v = tone.Scalar();
            return v ? std::optional(Text(*v)) : std::nullopt;
        }
        if (name == "AAVolumeControl") {
            const auto v = tone.Scalar();
            return v ? std::optional(Text(std::lround(*v * 100))) : std::nullopt;
        }
        if (name == "AAMuteControl") {
            const auto m = tone.Mute();
            return m ? std::optional(std::string(*m ? "1" : "0")) : std::nullopt;
        }
        const auto range = tone.DecibelRange();
        // The dB range is divided by 100 into decibels: -2300 gives "-23".
        if (name == "GetAAMaxVol") return range ? std::optional(Text(range->second / 100.0)) : std::nullopt;
        if (name == "GetAAMinVol") return range ? std::optional(Text(range->first / 100.0)) : std::nullopt;
        if (name == "GetAAVolStep") return std::string("1");
        return std::nullopt;
    }

    Pulse pulse_;
    std::string sink_;
    std::string source_;
    // Holds the sound-processing properties that PulseAudio has no counterpart for; they read back
    // as written and the sink's properties live here too.
    SimulatedChip dsp_;
};

}  // namespace

// Each call builds a backend with its own sound server connection.
std::unique_ptr<ChipBackend> MakePulseChipBackend() { return std::make_unique<PulseChipBackend>(); }

}  // namespace tavrik::conflib
