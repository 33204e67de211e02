// A profile switch is one action of the user that queues several commands
// (the block, the keys): a device that is silent when it comes costs the
// switch the wait of its first request, not one per command, and the user is
// told once, the page and the profile left as after any failed write. A
// device that answers late, within the waits, is never cut off: it takes
// the whole switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "link/device/device_option_ui.h"
#include "link/device_packet.h"
#include "tests/shell/device_cases.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/support/wait_bound.h"

namespace keyeditortest {
namespace {

using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

struct Case {
    std::string name;
    ProductKind kind;
    FaultKind fault;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Each device silent, then late.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const auto& [word, fault] : {std::pair{"Silent", FaultKind::NoReply}, std::pair{"Late", FaultKind::Delay}})
        for (const DeviceCase& device : kDevices)
            cases.push_back({word + std::string(device.name), device.kind, fault});
    return cases;
}

class ProfileSwitchOnAHungDevice : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<Case> {
protected:
    // The command reports the device has been sent.
    size_t Sent() {
        size_t sent = 0;
        for (const auto& r : device_->Record())
            if (r.kind == win::HidP_Output && r.interfaceNumber == tavrik::devsim::kCommandInterface) ++sent;
        return sent;
    }
};

TEST_P(ProfileSwitchOnAHungDevice, EndsTogetherWhenSilentAndWritesEverythingWhenLate) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.kind));
    CDeviceOptionUI* const entry = DeviceEntry();
    ASSERT_NE(entry, nullptr);
    const bool silent = c.fault == FaultKind::NoReply;
    // Short waits for the silent device; the late one answers well inside
    // of them.
    ProtocolTimeouts waits;
    waits.wiredRead = waits.receiverRead = uint32_t(tavrik::test::WaitBoundMs(silent ? 600 : 3000));
    SetTimeouts(waits);
    if (HasFatalFailure()) return;
    const std::wstring before = page_->GetProfileId().str();
    wnd_->asked.clear();
    const size_t sentBefore = Sent();
    const size_t paramWrites = device_->Requests(CMD_WRITE_PARAMS).size();
    const size_t keyMapWrites = device_->Requests(CMD_WRITE_KEYMAP).size();

    Fault fault;
    fault.kind = c.fault;
    // Every request of the silent device; the first ones of the late one,
    // later than a thread giving way keeps the channel.
    fault.count = silent ? 1000000 : 4;
    fault.delayMs = silent ? 0 : 3 * CDeviceProtocol::kLateReplyMs;
    device_->Inject(fault);
    static_cast<CComboUI*>(bar_->FindSubControl(L"device_profile_combo"))->SelectItem1(1, false, false);
    wnd_->ApplySelectedProfile();
    EXPECT_TRUE(page_->UserCommandBusy()) << "the switch waited for the device";
    ASSERT_TRUE(mainwndtest::FinishDeviceQueue(entry, tavrik::test::WaitBoundMs(60000)));
    EXPECT_FALSE(page_->UserCommandBusy());
    // The page and the profile are the switch's either way.
    EXPECT_NE(page_->GetProfileId().str(), before);
    EXPECT_EQ(page_->GetProfileId().str(), bar_->GetCurrentProfileUUID().str());

    if (silent) {
        // The first request went unanswered; nothing of the switch's other
        // commands followed it.
        EXPECT_EQ(Sent() - sentBefore, 1u);
        EXPECT_EQ(wnd_->asked, std::vector<std::wstring>{L"message_text_7"});
    } else {
        EXPECT_GT(device_->Requests(CMD_WRITE_PARAMS).size(), paramWrites);
        EXPECT_GT(device_->Requests(CMD_WRITE_KEYMAP).size(), keyMapWrites);
        EXPECT_TRUE(wnd_->asked.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ProfileSwitchOnAHungDevice, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace keyeditortest
