/*
 * Tests CLoopbackCapture and CAudioManager against the simulated audio server installed as the
 * loopback backend. The cases cover the order of the format, started and data callbacks; recovery
 * through a delayed restart after each failing step; hanging connects that must block neither
 * Start nor Stop; changes of the default device; stops while packets flow; and the analyser's
 * spectra. Most cases go through audio_test::SimCapture, whose manager drives the capture and
 * whose target window collects the copied blocks, and they wait on conditions with PumpUntil. The
 * last suite feeds one chirp in different packet cuts and expects identical spectra.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "capture_test_support.h"
#include "keyboard/audio/audio_manager.h"
#include "keyboard/audio/loopback_capture.h"

namespace {

using audio_test::PumpUntil;
using namespace tavrik::audio;

// A sink that keeps what the capture tells it and restarts like the analyser.
class RecordingSink : public IPlaybackCaptureEvent {
public:
    // Keeps a reference to the capture so that a restart can start it again; the capture must
    // outlive the sink.
    explicit RecordingSink(CLoopbackCapture& capture) : capture_(capture) {}

    std::vector<std::string> events;
    std::vector<WaveFormat> formats;
    std::vector<std::int16_t> values;

    void OnCaptureStarted(unsigned periodMs) override { events.push_back("started " + std::to_string(periodMs)); }
    void OnCaptureStopped() override { events.push_back("stopped"); }
    void OnCaptureFormat(const WaveFormat& format) override {
        events.push_back("format");
        formats.push_back(format);
    }
    void OnCaptureData(const std::uint8_t* data, std::size_t bytes) override {
        // A run of data callbacks is recorded as one "data" entry, so the order of the other
        // events stays readable.
        if (events.empty() || events.back() != "data") {
            events.push_back("data");
        }
        // Samples are read little-endian, two bytes each; an odd last byte is dropped.
        for (std::size_t i = 0; i + 1 < bytes; i += 2) {
            values.push_back(static_cast<std::int16_t>(data[i] | (data[i + 1] << 8)));
        }
    }
    void OnCaptureRestart() override {
        events.push_back("restart");
        // Starting again from inside the callback checks that the capture accepts a start from its
        // own notification.
        capture_.Start();
    }

private:
    CLoopbackCapture& capture_;
};

TEST(LoopbackCapture, StartsAtOnceAndDeliversFormatThenDataInOrder) {
    auto server = std::make_shared<SimulatedAudioServer>();
    SetLoopbackBackend(server);
    server->SetDeviceFormat(44100, 2);
    std::vector<std::int16_t> ramp(30000);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = static_cast<std::int16_t>(i);
    }
    // The check at the end expects the server to repeat the ramp: value i is i modulo 30000, and
    // every ramp value fits in an int16.
    server->PlaySamples(ramp);
    CLoopbackCapture capture;
    CaptureTiming timing = audio_test::FastTiming();
    timing.queuedPackets = 100000;  // this test checks order, not overload
    capture.SetTiming(timing);
    RecordingSink sink(capture);
    ASSERT_TRUE(capture.Init(&sink));
    ASSERT_TRUE(capture.Start());
    EXPECT_TRUE(capture.IsRunning());
    // A second Start reports success without a second worker; the count of one connection below
    // bears this out.
    EXPECT_TRUE(capture.Start()) << "a running capture starts no second worker";

    ASSERT_TRUE(PumpUntil([&] { return sink.values.size() >= 10000; }));
    capture.Stop();
    EXPECT_FALSE(capture.IsRunning());
    // Both counts are read right after Stop, so Stop must join the worker before it returns.
    EXPECT_EQ(server->LiveSources(), 0) << "the worker and its source are gone once Stop returns";
    EXPECT_EQ(server->Connections(), 1);

    ASSERT_GE(sink.events.size(), 3u);
    // The format comes first, then the started notice with its period in milliseconds, and only
    // then data.
    EXPECT_EQ(std::vector<std::string>(sink.events.begin(), sink.events.begin() + 3),
              (std::vector<std::string>{"format", "started 20", "data"}));
    ASSERT_EQ(sink.formats.size(), 1u);
    // The recording is 16-bit PCM at the device's rate and channel count, and it is the same
    // format the server was asked to record.
    EXPECT_EQ(sink.formats[0], MakeWaveFormat(kWaveFormatPcm, 44100, 2, 16));
    EXPECT_EQ(server->LastRecordingFormat(), sink.formats[0]);
    for (std::size_t i = 0; i < sink.values.size(); ++i) {
        ASSERT_EQ(sink.values[i], static_cast<std::int16_t>(i % ramp.size())) << "value " << i;
    }
    SetLoopbackBackend(nullptr);
}

TEST(LoopbackCapture, NotInitialisedDoesNotStart) {
    CLoopbackCapture capture;
    EXPECT_FALSE(capture.Start());
    // Init without a sink fails, so the capture stays uninitialised and Stop below has nothing to
    // end.
    EXPECT_FALSE(capture.Init(nullptr));
    EXPECT_FALSE(capture.IsInitialised());
    capture.Stop();  // harmless
}

// Every failure on the way to a running capture, and every break of one,
// ends in a restart after the delay; Start never waits for the worker.
struct FailureCase {
    const char* name;
    SimCaptureStep step;
    // When false, the step is set to fail before Start; when true, it fails only after spectra
    // have arrived.
    bool afterData;  // the failure strikes a capture that already runs
    // The count of recordings the server has started once data flows again.
    int recordingsAfterRecovery;
};

// Tests name the case in their messages, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CaptureRecovers : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CaptureRecovers, AfterTheDelay) {
    const FailureCase& c = GetParam();
    audio_test::SimCapture sim;
    sim.server->PlaySine(1500, 1000);
    if (!c.afterData) {
        // The failure is armed before Start, so the very first attempt meets it.
        sim.server->FailNext(c.step, 2);
    }
    ASSERT_TRUE(sim.manager.Start());
    if (c.afterData) {
        ASSERT_TRUE(sim.AwaitSpectra(3));
        sim.server->FailNext(c.step);
        // A failing device check is only reached when the server announces a change.
        if (c.step == SimCaptureStep::DeviceCheck) {
            sim.server->AnnounceServerChange();
        }
    }
    ASSERT_TRUE(PumpUntil([&] { return sim.server->RecordingsStarted() >= c.recordingsAfterRecovery; }))
        << "recordings " << sim.server->RecordingsStarted();
    ASSERT_TRUE(sim.AwaitSpectra(5)) << "data flows again";
    EXPECT_EQ(sim.server->RecordingsStarted(), c.recordingsAfterRecovery);
    // Each restart must release the source of the attempt before it, so at most one source remains
    // live.
    EXPECT_LE(sim.server->LiveSources(), 1);
}

// A failing connect, format or start step comes before any recording begins, so those cases expect
// one recording; a failing read comes after a recording has started, so each failed try counts one
// more.
INSTANTIATE_TEST_SUITE_P(Steps, CaptureRecovers,
                         ::testing::Values(FailureCase{"connect", SimCaptureStep::Connect, false, 1},
                                           FailureCase{"format", SimCaptureStep::MixFormat, false, 1},
                                           FailureCase{"start", SimCaptureStep::StartRecording, false, 1},
                                           FailureCase{"read", SimCaptureStep::Read, false, 3},
                                           FailureCase{"read_running", SimCaptureStep::Read, true, 2},
                                           FailureCase{"device_check", SimCaptureStep::DeviceCheck, true, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureRecovery, HangingConnectNeitherBlocksStartNorStop) {
    audio_test::SimCapture sim;
    CaptureTiming timing = audio_test::FastTiming();
    // With a time-out longer than the test, only the stop event can end the connect.
    timing.connectTimeoutMs = 120000;  // longer than the test may run
    sim.manager.SetTiming(timing);
    sim.server->SetHangOnConnect(true);
    ASSERT_TRUE(sim.manager.Start());
    EXPECT_TRUE(sim.manager.IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return sim.server->ConnectAttempts() == 1; }));
    sim.manager.Stop();  // the hanging connect gives up on the stop event
    EXPECT_FALSE(sim.manager.IsRunning());
    // The connect never completed, so the stop leaves no connection behind.
    EXPECT_EQ(sim.server->Connections(), 0);
}

TEST(CaptureRecovery, HangingConnectTimesOutAndTheCaptureRunsOnceTheServerAnswers) {
    audio_test::SimCapture sim;
    sim.server->SetHangOnConnect(true);
    ASSERT_TRUE(sim.manager.Start());
    // The default timing lets the hanging connect time out, and the capture tries again without a
    // new Start.
    ASSERT_TRUE(PumpUntil([&] { return sim.server->ConnectAttempts() >= 2; })) << "tried again after the time-out";
    EXPECT_EQ(sim.server->Connections(), 0);
    sim.server->SetHangOnConnect(false);
    ASSERT_TRUE(sim.AwaitSpectra(3));
    EXPECT_EQ(sim.server->Connections(), 1);
}

TEST(CaptureRecovery, StopDuringTheRestartDelayCancelsTheRestart) {
    audio_test::SimCapture sim;
    CaptureTiming timing = audio_test::FastTiming();
    // Both delays are longer than the test, so the restart stays pending while the test looks at
    // it.
    timing.backoffFirstMs = 120000;
    timing.backoffMaxMs = 120000;
    sim.manager.SetTiming(timing);
    sim.server->FailNext(SimCaptureStep::Connect);
    ASSERT_TRUE(sim.manager.Start());
    ASSERT_TRUE(PumpUntil([&] { return sim.manager.Capture().IsRestartPending(); }));
    // The failed worker has already been joined while its restart waits, so the capture counts as
    // not running.
    EXPECT_FALSE(sim.manager.IsRunning()) << "the ended worker was joined";
    sim.manager.Stop();
    EXPECT_FALSE(sim.manager.Capture().IsRestartPending());
    EXPECT_EQ(sim.manager.Capture().Window(), nullptr);
    // An explicit start does not wait for the delay.
    ASSERT_TRUE(sim.manager.Start());
    ASSERT_TRUE(sim.AwaitSpectra(2));
}

// Only the letter case of the device name changes: the device is checked once, and the capture
// keeps its single connection and recording.
TEST(CaptureDevice, CaseOnlyRenameKeepsTheCapture) {
    audio_test::SimCapture sim;
    sim.server->SetDefaultDevice("Speakers");
    ASSERT_TRUE(sim.manager.Start());
    ASSERT_TRUE(sim.AwaitSpectra(2));
    sim.server->SetDefaultDevice("SPEAKERS");
    ASSERT_TRUE(PumpUntil([&] { return sim.server->DeviceChecks() == 1; }));
    ASSERT_TRUE(sim.AwaitSpectra(5));
    EXPECT_EQ(sim.server->Connections(), 1);
    EXPECT_EQ(sim.server->RecordingsStarted(), 1);
    EXPECT_EQ(sim.server->LastConnectedDevice(), "Speakers");
}

TEST(CaptureDevice, NewDefaultDeviceRestartsTheCaptureThere) {
    audio_test::SimCapture sim;
    sim.server->SetDefaultDevice("Speakers");
    ASSERT_TRUE(sim.manager.Start());
    ASSERT_TRUE(sim.AwaitSpectra(2));
    sim.server->SetDefaultDevice("Headphones");
    // A different default device costs one more connection, made to the new device.
    ASSERT_TRUE(PumpUntil([&] { return sim.server->Connections() == 2; }));
    EXPECT_EQ(sim.server->LastConnectedDevice(), "Headphones");
    ASSERT_TRUE(sim.AwaitSpectra(3));
    EXPECT_EQ(sim.server->LiveSources(), 1);
}

TEST(CaptureStop, WhilePacketsFlowJoinsTheWorkerAndNothingFollows) {
    audio_test::SimCapture sim;
    // A 1 ms period keeps packets arriving, so Stop lands while data is still flowing.
    sim.server->SetPeriodMs(1);
    sim.server->PlaySine(3000, 2000);
    ASSERT_TRUE(sim.manager.Start());
    ASSERT_TRUE(sim.AwaitSpectra(20));
    sim.manager.Stop();
    EXPECT_FALSE(sim.manager.IsRunning());
    EXPECT_EQ(sim.server->LiveSources(), 0);
    std::size_t spectra = sim.target.Spectra();
    // Running whatever was queued after Stop must add no spectrum of the stopped capture.
    audio_test::PumpPending();
    EXPECT_EQ(sim.target.Spectra(), spectra) << "nothing of the stopped capture arrives";
    EXPECT_FALSE(sim.manager.Capture().IsRestartPending());
}

TEST(CaptureStop, StopAndStartAgainWhilePacketsFlow) {
    audio_test::SimCapture sim;
    sim.server->SetPeriodMs(1);
    for (int round = 1; round <= 5; ++round) {
        ASSERT_TRUE(sim.manager.Start());
        ASSERT_TRUE(sim.AwaitSpectra(3));
        sim.manager.Stop();
        EXPECT_EQ(sim.server->LiveSources(), 0);
        // Each round opens one new connection and closes it, so the count equals the round number.
        EXPECT_EQ(sim.server->Connections(), round);
    }
}

TEST(Analyser, SpectrumOfTheSimulatedToneAtItsBin) {
    audio_test::SimCapture sim;
    // Mono 48 kHz: bin k lies at k x 48000 / 1024 Hz; bin 32 is 1500 Hz.
    sim.server->SetDeviceFormat(48000, 1);
    sim.server->PlaySine(1500, 400);
    ASSERT_TRUE(sim.manager.Start());
    // 1024 values take a few 240-value packets; then every spectrum shows the tone.
    ASSERT_TRUE(sim.AwaitSpectra(8));
    const auto* last = sim.target.LastSpectrum();
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->values.size(), kSpectrumBins);
    // The wParam of each spectrum block carries the target window's handle.
    EXPECT_EQ(last->wParam, reinterpret_cast<win::WPARAM>(sim.target.Handle()));
    EXPECT_NEAR(last->values[32], 16 * 400, 2);
    // Whole-number samples repeat their rounding every period: faint
    // harmonics, nothing more.
    for (std::size_t k = 0; k < kSpectrumBins; ++k) {
        if (k != 32) {
            // Every other bin must stay at or below a five-hundredth of the tone's peak, which is
            // 12.
            EXPECT_LE(last->values[k], 16 * 400 / 500) << "bin " << k;
        }
    }
    EXPECT_EQ(sim.manager.CaptureFormat(), MakeWaveFormat(kWaveFormatPcm, 48000, 1, 16));
}

// A packet of several analysis steps gives the spectra that packets of one
// step each would have given, one per step, a shorter rest included.
struct StepCase {
    const char* name;
    std::vector<std::size_t> packetMs;  // one long capture cut into packets of these lengths
    // The count of spectra the packets should give.
    std::size_t spectra;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class AnalyserSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(AnalyserSteps, EachStepOfAPacketIsAnalysedAsAPacketOfItsOwn) {
    const StepCase& c = GetParam();
    const WaveFormat format = MakeWaveFormat(kWaveFormatPcm, 48000, 2, 16);
    const std::size_t stepBytes = AnalysisStepBytes(format);
    // Each stereo 16-bit frame is 4 bytes. The counts in the table suppose a 5 ms step: 20 ms
    // gives four spectra, and 7 ms gives one whole step and a 2 ms rest.
    ASSERT_EQ(stepBytes, 48000u * kAnalysisStepMs / 1000 * 4);
    std::size_t total = 0;
    for (std::size_t ms : c.packetMs) total += ms * 48000 / 1000 * 4;
    // A chirp: every step's spectrum differs from the one before.
    std::vector<std::uint8_t> sound(total);
    for (std::size_t i = 0; i + 1 < total; i += 2) {
        // i / 4 is the frame index, so both channels of a frame get the same value; the frequency
        // rises from 300 Hz by 40000 Hz per second.
        const double t = double(i / 4) / 48000;
        const auto v = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * (300 + 40000 * t) * t));
        sound[i] = static_cast<std::uint8_t>(v & 0xFF);
        sound[i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    // A fresh manager and window for each feed keep any state from carrying over, and the format
    // is given directly, with no capture running.
    const auto analyse = [&](const std::vector<std::size_t>& cuts) {
        audio_test::CopyDataWindow target;
        CAudioManager manager;
        manager.SetTargetWindow(target.Handle());
        manager.OnCaptureFormat(format);
        std::size_t at = 0;
        for (std::size_t bytes : cuts) {
            manager.OnCaptureData(sound.data() + at, bytes);
            at += bytes;
        }
        std::vector<std::vector<std::int32_t>> spectra;
        // Only spectrum blocks count; any other block sent to the window is skipped.
        for (const auto& b : target.blocks)
            if (b.code == COPYDATA_SPECTRUM) spectra.push_back(b.values);
        return spectra;
    };
    std::vector<std::size_t> packets, steps;
    for (std::size_t ms : c.packetMs) packets.push_back(ms * 48000 / 1000 * 4);
    // Cuts the sound into whole steps with any shorter rest last: 7 ms, which is 1344 bytes,
    // becomes 960 and 384.
    for (std::size_t left = total; left > 0; left -= std::min(left, stepBytes))
        steps.push_back(std::min(left, stepBytes));
    const auto whole = analyse(packets);
    EXPECT_EQ(whole.size(), c.spectra);
    // Any packet cut must give exactly the spectra of the cut into single steps.
    EXPECT_EQ(whole, analyse(steps));
}

INSTANTIATE_TEST_SUITE_P(Packets, AnalyserSteps,
                         ::testing::Values(StepCase{"OneStep", {5}, 1}, StepCase{"FourSteps", {20}, 4},
                                           StepCase{"SeveralPackets", {20, 20, 10}, 10},
                                           StepCase{"AShorterRest", {7}, 2}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return info.param.name; });

}  // namespace
