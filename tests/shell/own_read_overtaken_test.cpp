// What the program reads of its own accord (the re-sync after the device's
// settings-changed event, the keyboard's block read at its connect) never
// undoes a colour the user clicked while the read was under way: on the real
// main window with its real pages bound by the real scan to emulated devices,
// a read whose answer waits to be applied when the user clicks a swatch
// leaves the page, its profile file and the device all with the swatch's
// colour, as a click before the read does. The order is held by the test:
// the entry's timers run only when the test calls them, so the read's result
// waits on the page until the click is over.

#include <array>
#include <chrono>
#include <ostream>
#include <string>

#include "link/basic_profiledata.h"
#include "link/device_packet.h"
#include "tests/shell/device_commands_fixture.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/emulator.h"

namespace commandstest {
namespace {

using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

// A swatch whose colour no device or profile starts with.
constexpr int kSwatch = 2;
// Where the colour stands in every family's block.
constexpr size_t kRedByte = 6;
// A device answering its block read this late is not yet late enough for a
// command of the user to take the channel from the read (150 ms), but late
// enough that the test stops applying the connect's steps long before the
// read's answer comes.
constexpr uint32_t kBlockReadDelayMs = 100;

enum class OwnRead { kResync, kConnect };
enum class Click { kBeforeTheRead, kWhileTheReadWaits };

struct Case {
    const char* name;
    ProductKind kind;
    OwnRead read;
    Click click;
    size_t blockStride;  // of the device's blocks in its memory
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"KeyboardCableResync", ProductKind::KeyboardCable, OwnRead::kResync, Click::kWhileTheReadWaits, 64},
    {"KeyboardReceiverResync", ProductKind::KeyboardReceiver, OwnRead::kResync, Click::kWhileTheReadWaits, 64},
    {"MouseCableResync", ProductKind::MouseCable, OwnRead::kResync, Click::kWhileTheReadWaits, 128},
    {"MouseReceiverResync", ProductKind::MouseReceiver, OwnRead::kResync, Click::kWhileTheReadWaits, 128},
    {"PadResync", ProductKind::MousePad, OwnRead::kResync, Click::kWhileTheReadWaits, 64},
    {"KeyboardCableConnect", ProductKind::KeyboardCable, OwnRead::kConnect, Click::kWhileTheReadWaits, 64},
    {"KeyboardReceiverConnect", ProductKind::KeyboardReceiver, OwnRead::kConnect, Click::kWhileTheReadWaits, 64},
    {"MouseResyncAfterTheClick", ProductKind::MouseReceiver, OwnRead::kResync, Click::kBeforeTheRead, 128},
    {"PadResyncAfterTheClick", ProductKind::MousePad, OwnRead::kResync, Click::kBeforeTheRead, 64},
    {"KeyboardConnectAfterTheClick", ProductKind::KeyboardCable, OwnRead::kConnect, Click::kBeforeTheRead, 64},
};

struct Colour {
    int red, green, blue;
    bool operator==(const Colour&) const = default;
    friend void PrintTo(const Colour& c, std::ostream* out) { *out << c.red << "," << c.green << "," << c.blue; }
};

class OwnReadOvertaken : public DeviceCommandsTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        DeviceCommandsTest::SetUp();
        page_ = ConnectDevice(GetParam().kind);
        ASSERT_NE(page_, nullptr) << "the device did not connect";
        entry_ = page_->GetDeviceOption();
        ASSERT_NE(entry_, nullptr);
        light_ = page_->GetLightControl();
        ASSERT_NE(light_, nullptr);
        ASSERT_NE(OnTheDevice(), Swatch()) << "the device starts with the swatch's colour";
    }

    Colour Swatch() {
        const DWORD c = light_->GetColorOption(kSwatch);
        return {int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)};
    }
    Colour OnTheDevice() {
        auto lock = device_->Lock();
        const auto& params = device_->Memory().params;
        const size_t at = size_t(params[0]) * GetParam().blockStride + kRedByte;
        return {params[at], params[at + 1], params[at + 2]};
    }
    Colour OfThePage() {
        const LightSetting s = page_->CurrentLightSetting();
        return {s.red, s.green, s.blue};
    }
    Colour InTheFields() {
        return {std::stoi(light_->GetRedText().str()), std::stoi(light_->GetGreenText().str()),
                std::stoi(light_->GetBlueText().str())};
    }
    Colour Saved() {
        CBasicProfiledata document;
        document.LoadProfile(page_->GetProfilePath());
        const LightSetting s = document.GetLightInfo();
        return {s.red, s.green, s.blue};
    }

    // The block read has reached the device (the active profile's number,
    // then its block) and its transaction is over: what it read is the
    // device's memory before anything the test does next.
    bool BlockReadAnswered(size_t requestsBefore) {
        return tavrik::test::WaitUntil(
            [&] {
                return device_->Requests(CMD_READ_PARAMS).size() >= requestsBefore + 2 &&
                       !page_->CommandChannel().IsBusy();
            },
            std::chrono::milliseconds(tavrik::test::WaitBoundMs(5000)), std::chrono::milliseconds(1));
    }
    // Applies what waits; what that posts runs on the worker meanwhile.
    void ApplyWaiting() { entry_->DeviceTimerProc(TIMER_OPTION_DEVICE_RESULTS); }

    // The re-sync the device's settings-changed event starts, up to its
    // block read answered, its result not applied.
    void ResyncUpToItsApply() {
        const size_t before = device_->Requests(CMD_READ_PARAMS).size();
        entry_->DeviceTimerProc(TIMER_OPTION_RESYNC);
        ASSERT_TRUE(page_->DeviceQueueBusy()) << "the re-sync was not posted";
        ASSERT_TRUE(BlockReadAnswered(before)) << "the re-sync's read never ended";
    }
    // The connect, its steps applied as they end, up to its block read
    // answered, its result not applied: the block comes late, so that the
    // steps stop being applied while it is on its way.
    void ConnectUpToTheBlockReadsApply() {
        const size_t before = device_->Requests(CMD_READ_PARAMS).size();
        Fault late;
        late.kind = FaultKind::Delay;
        late.command = CMD_READ_PARAMS;
        late.skip = 1;
        late.delayMs = kBlockReadDelayMs;
        device_->Inject(late);
        entry_->DeviceTimerProc(TIMER_OPTION_CONNECT);
        ASSERT_TRUE(tavrik::test::WaitUntil(
            [&] {
                if (device_->Requests(CMD_READ_PARAMS).size() >= before + 2) return true;
                ApplyWaiting();
                return false;
            },
            std::chrono::milliseconds(tavrik::test::WaitBoundMs(5000)), std::chrono::milliseconds(1)))
            << "the connect never read the block";
        ASSERT_TRUE(BlockReadAnswered(before)) << "the connect's block read never ended";
    }
    // The page shows the swatch at once; its write goes out on the page's
    // worker, and the test waits for it to reach the device without applying
    // anything, so that the read's result still waits behind it.
    void ClickTheSwatch() {
        const size_t writes = device_->Requests(CMD_WRITE_PARAMS).size();
        commands_->OnColorOptionClick(kSwatch);
        ASSERT_EQ(OfThePage(), Swatch()) << "the page did not take the click at once";
        ASSERT_TRUE(tavrik::test::WaitUntil(
            [&] { return device_->Requests(CMD_WRITE_PARAMS).size() > writes && !page_->CommandChannel().IsBusy(); },
            std::chrono::milliseconds(tavrik::test::WaitBoundMs(5000)), std::chrono::milliseconds(1)))
            << "the click wrote nothing";
    }
    void RunOwnRead() {
        if (GetParam().read == OwnRead::kResync)
            ResyncUpToItsApply();
        else
            ConnectUpToTheBlockReadsApply();
    }

    CCorvaneUSBDevice* page_ = nullptr;
    CDeviceOptionUI* entry_ = nullptr;
    CLightControlUI* light_ = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Devices, OwnReadOvertaken, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST_P(OwnReadOvertaken, ThePageTheProfileAndTheDeviceKeepTheClickedColour) {
    if (GetParam().click == Click::kBeforeTheRead) {
        ASSERT_NO_FATAL_FAILURE(ClickTheSwatch());
        // The click's command ended before the read is asked for.
        ASSERT_TRUE(CommandsOver()) << "the click's write never ended";
        ASSERT_NO_FATAL_FAILURE(RunOwnRead());
    } else {
        ASSERT_NO_FATAL_FAILURE(RunOwnRead());
        ASSERT_NO_FATAL_FAILURE(ClickTheSwatch());
    }
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry_, tavrik::test::WaitBoundMs(10000)));
    const Colour wanted = Swatch();
    EXPECT_EQ(OnTheDevice(), wanted);
    EXPECT_EQ(OfThePage(), wanted);
    EXPECT_EQ(InTheFields(), wanted);
    EXPECT_EQ(Saved(), wanted);
}

}  // namespace
}  // namespace commandstest
