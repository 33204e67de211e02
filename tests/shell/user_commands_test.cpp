// What the user asks of a keyboard or mouse (by cable and through its
// receiver) runs beside the window: the click returns while the device has
// not answered, the page shows the choice at once and, once the command ran
// a moment, the busy cursor until the device took it, further clicks are
// taken in order, none lost and none twice, and a device that stops
// answering ends the command at its first unanswered transaction, with
// nothing said. Each kind of command the user
// gives these devices is one row: the lighting, a DPI stage, the report
// rate, the recoil table and the host lighting's switch.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "keyboard/keyboard_device_block.h"
#include "link/device/device_option_ui.h"
#include "link/device_packet.h"
#include "pages/light_control_ui.h"
#include "platform/ui/controls.h"
#include "tests/shell/device_cases.h"
#include "tests/shell/key_editor_fixture.h"
#include "tests/shell/shoot_gun_files.h"
#include "tests/support/wait_bound.h"
#include "tools/devsim/mouse_model.h"

namespace keyeditortest {
namespace {

using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;

class UserCommandsOnThePage;

// One kind of command: how the user gives it with choice n, what the page
// then shows and what the device holds of it (kNothing: nothing to look
// at), and the requests it makes: the first, the one that carries the
// choice and the one that ends it.
struct CommandCase {
    const char* name;
    bool keyboard;
    bool mouse;
    uint8_t first;
    uint8_t data;
    uint8_t last;
    std::array<int, 4> choices;
    void (UserCommandsOnThePage::*click)(int);
    int (UserCommandsOnThePage::*shown)();
    int (UserCommandsOnThePage::*held)();
};

constexpr int kNothing = -1;

struct Case {
    DeviceCase device;
    CommandCase command;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.device.name << "/" << c.command.name; }

class UserCommandsOnThePage : public KeyEditorAcrossProfiles, public ::testing::WithParamInterface<Case> {
public:
    // The user moves the brightness slider to `level`.
    void ClickBrightness(int level) {
        page_->GetLightControl()->SetBrightness(level);
        wnd_->OnBrightnessChanged();
    }
    int ShownBrightness() {
        EXPECT_EQ(page_->GetLightControl()->GetBrightness(), page_->CurrentLightSetting().brightness);
        return page_->CurrentLightSetting().brightness;
    }
    int DeviceBrightness() {
        auto lock = device_->Lock();
        if (!GetParam().device.mouse) return tavrik::devsim::ViewBlock(device_->Memory(), 0).brightness();
        return tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).brightness;
    }

    // The user ticks the DPI stage's select check.
    void ClickDpiStage(int stage) { Choose(L"DPI_select_check_", stage); }
    int ShownDpiStage() { return Chosen(L"DPI_select_check_", 5); }
    int DeviceDpiStage() {
        auto lock = device_->Lock();
        return tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).activeStage;
    }

    // The user picks a report rate.
    void ClickReportRate(int n) { Choose(L"polling_rate_option_", n); }
    int ShownReportRate() { return Chosen(L"polling_rate_option_", 4); }
    int DeviceReportRate() {
        auto lock = device_->Lock();
        if (!GetParam().device.mouse)
            return tavrik::devsim::ViewBlock(device_->Memory(), 0).bytes[device_block::kPollingRate];
        return tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).polling;
    }

    // The user saves the recoil page: the first gun's file holds n events.
    void ClickRecoilSave(int n) {
        shelltest::WriteShootGuns(win::ToFsPath(page_->GetUserDataFolder().GetData()),
                                  [n](int gun) { return gun == 0 ? n : 1; });
        wnd_->OnSaveShootData();
    }
    int DeviceRecoilEvents() {
        auto lock = device_->Lock();
        const auto table = tavrik::devsim::ViewShoot(device_->Memory());
        return table ? int(table->macros[0].size()) : kNothing;
    }

    // The user switches the host lighting on (off first when it is on).
    void ClickLightingOn(int) {
        wnd_->ToggleLightingControl();
        if (!page_->IsLightingEnabled()) wnd_->ToggleLightingControl();
    }
    int ShownLighting() { return page_->IsLightingEnabled(); }

    int NothingKept() { return kNothing; }
    int NothingShown() { return kNothing; }

protected:
    void SetUp() override {
        KeyEditorAcrossProfiles::SetUp();
        PlugAndOpen(GetParam().device.kind);
        if (HasFatalFailure()) return;
        entry_ = DeviceEntry();
        ASSERT_NE(entry_, nullptr);
        ASSERT_NE(page_->GetLightControl(), nullptr);
        wnd_->asked.clear();
    }

    void Choose(const wchar_t* prefix, int n) {
        auto* option = static_cast<COptionUI*>(
            page_->FindSubControl((prefix + std::to_wstring(n)).c_str())->GetInterface(L"Option"));
        if (option->IsSelected()) option->Selected(false, false);
        option->Selected(true, true);
    }
    int Chosen(const wchar_t* prefix, int count) {
        for (int i = 0; i < count; ++i) {
            CControlUI* c = page_->FindSubControl((prefix + std::to_wstring(i)).c_str());
            if (c != nullptr && static_cast<COptionUI*>(c->GetInterface(L"Option"))->IsSelected()) return i;
        }
        return kNothing;
    }

    void Click(int n) { (this->*GetParam().command.click)(n); }
    int Shown() { return (this->*GetParam().command.shown)(); }
    int Held() { return (this->*GetParam().command.held)(); }
    size_t Requests(uint8_t command) { return device_->Requests(command).size(); }
    bool Finish() { return mainwndtest::FinishDeviceQueue(entry_, tavrik::test::WaitBoundMs(20000)); }
    // Reply waits of `ms`, scaled as every bound of the tests.
    void Waits(int ms) {
        ProtocolTimeouts waits;
        waits.wiredRead = waits.receiverRead = uint32_t(tavrik::test::WaitBoundMs(ms));
        SetTimeouts(waits);
    }

    CDeviceOptionUI* entry_ = nullptr;
};

TEST_P(UserCommandsOnThePage, ClicksReturnBeforeTheDeviceAnswersAndTheLastOneStays) {
    const CommandCase& c = GetParam().command;
    // Waits the device's late replies stay well inside of.
    Waits(10000);
    ASSERT_TRUE(Finish());
    // The first command's first request is answered late, the rest at once.
    Fault late;
    late.kind = FaultKind::Delay;
    late.count = 1;
    late.command = c.first;
    late.delayMs = uint32_t(tavrik::test::WaitBoundMs(1500));
    device_->Inject(late);
    const size_t firsts = Requests(c.first);
    const size_t lasts = Requests(c.last);
    for (int n : c.choices) Click(n);

    // Every click returned while the first one waits for its reply.
    if (c.last != c.first) {
        EXPECT_EQ(Requests(c.last), lasts) << "a click waited for the device";
    }
    EXPECT_TRUE(page_->UserCommandBusy()) << "a click waited for the device";
    // A moment later the commands still run: the busy cursor shows.
    entry_->DeviceTimerProc(TIMER_OPTION_BUSY_CURSOR);
    EXPECT_EQ(page_->GetCursor(), DuiLib::UICURSOR_APPSTARTING);
    // The page shows the last choice at once.
    if (c.shown != &UserCommandsOnThePage::NothingShown) {
        EXPECT_EQ(Shown(), c.choices.back());
    }

    ASSERT_TRUE(Finish());
    // One command per click, in their order: the device has the last.
    EXPECT_EQ(Requests(c.first) - firsts, c.choices.size());
    EXPECT_EQ(Requests(c.last) - lasts, c.choices.size());
    if (c.held != &UserCommandsOnThePage::NothingKept) {
        EXPECT_EQ(Held(), c.choices.back());
    }
    EXPECT_FALSE(page_->UserCommandBusy());
    EXPECT_EQ(page_->GetCursor(), 0);
    EXPECT_EQ(entry_->TimerPeriod(TIMER_OPTION_BUSY_CURSOR), 0u) << "the busy cursor would come after its commands";
    EXPECT_TRUE(wnd_->asked.empty());
}

TEST_P(UserCommandsOnThePage, ACommandToASilentDeviceEndsAtItsFirstUnansweredTransaction) {
    const CommandCase& c = GetParam().command;
    Waits(600);
    const int before = Held();
    int chosen = c.choices[0];
    for (int n : c.choices)
        if (n != before) {
            chosen = n;
            break;
        }
    Fault silent;
    silent.kind = FaultKind::NoReply;
    silent.count = 1000000;
    silent.command = c.first;
    device_->Inject(silent);
    const size_t firsts = Requests(c.first);
    const size_t datas = Requests(c.data);
    const size_t lasts = Requests(c.last);
    Click(chosen);
    // The click returned while the device has not answered.
    EXPECT_TRUE(page_->UserCommandBusy()) << "a click waited for the device";
    ASSERT_TRUE(Finish());
    // The first request went out once, unanswered: nothing followed it.
    EXPECT_EQ(Requests(c.first) - firsts, 1u);
    if (c.data != c.first) {
        EXPECT_EQ(Requests(c.data), datas);
    }
    if (c.last != c.first) {
        EXPECT_EQ(Requests(c.last), lasts);
    }
    EXPECT_EQ(Held(), before);
    // The page and the profile keep the choice, as after any failed write,
    // and nothing is said.
    if (c.shown != &UserCommandsOnThePage::NothingShown) {
        EXPECT_EQ(Shown(), chosen);
    }
    EXPECT_FALSE(page_->UserCommandBusy());
    EXPECT_EQ(page_->GetCursor(), 0);
    EXPECT_TRUE(wnd_->asked.empty());

    // Answering again, the device takes the next click.
    device_->ClearFaults();
    const int again = before != kNothing ? before : chosen;
    Click(again);
    ASSERT_TRUE(Finish());
    if (c.held != &UserCommandsOnThePage::NothingKept) {
        EXPECT_EQ(Held(), again);
    }
    EXPECT_EQ(Requests(c.last) - lasts, c.last == c.first ? 2u : 1u);
    EXPECT_TRUE(wnd_->asked.empty());
}

using U = UserCommandsOnThePage;
const CommandCase kCommands[] = {
    {"Brightness",
     true,
     true,
     CMD_BEGIN,
     CMD_WRITE_PARAMS,
     CMD_END,
     {1, 4, 2, 3},
     &U::ClickBrightness,
     &U::ShownBrightness,
     &U::DeviceBrightness},
    {"DpiStage",
     false,
     true,
     CMD_BEGIN,
     CMD_WRITE_PARAMS,
     CMD_END,
     {2, 0, 4, 1},
     &U::ClickDpiStage,
     &U::ShownDpiStage,
     &U::DeviceDpiStage},
    {"ReportRate",
     true,
     true,
     CMD_BEGIN,
     CMD_WRITE_PARAMS,
     CMD_END,
     {2, 0, 3, 1},
     &U::ClickReportRate,
     &U::ShownReportRate,
     &U::DeviceReportRate},
    {"RecoilTable",
     false,
     true,
     CMD_BEGIN,
     CMD_WRITE_SHOOT,
     CMD_END,
     {3, 1, 4, 2},
     &U::ClickRecoilSave,
     &U::NothingShown,
     &U::DeviceRecoilEvents},
    {"LightingOn",
     true,
     false,
     CMD_LIGHT_ON,
     CMD_LIGHT_ON,
     CMD_LIGHT_ON,
     {1, 1, 1, 1},
     &U::ClickLightingOn,
     &U::ShownLighting,
     &U::NothingKept},
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const DeviceCase& d : kDevices)
        for (const CommandCase& c : kCommands)
            if (d.mouse ? c.mouse : c.keyboard) cases.push_back({d, c});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Commands, UserCommandsOnThePage, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.device.name) + "_" + info.param.command.name;
                         });

// A page opened on its device with reply waits that the late replies here
// stay well inside of, its connect's own work over.
class OnALateDevice : public KeyEditorAcrossProfiles {
protected:
    void Open(ProductKind kind) {
        PlugAndOpen(kind);
        if (HasFatalFailure()) return;
        entry_ = DeviceEntry();
        ASSERT_NE(entry_, nullptr);
        ProtocolTimeouts slow;
        slow.wiredRead = slow.receiverRead = uint32_t(tavrik::test::WaitBoundMs(10000));
        SetTimeouts(slow);
        ASSERT_TRUE(Finish());
    }
    bool Finish() { return mainwndtest::FinishDeviceQueue(entry_, tavrik::test::WaitBoundMs(20000)); }
    // The device answers its next request of `command` late.
    void LateOnce(uint8_t command) {
        Fault late;
        late.kind = FaultKind::Delay;
        late.count = 1;
        late.command = command;
        late.delayMs = uint32_t(tavrik::test::WaitBoundMs(1500));
        device_->Inject(late);
    }

    CDeviceOptionUI* entry_ = nullptr;
};

// Save to device on a late device: while its write runs, the profile row
// (whose switch would change what the write ends in) and the save buttons
// are held, but the page's function tabs take clicks.
class KeySaveOnThePage : public OnALateDevice, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(KeySaveOnThePage, HoldsTheProfileRowAndLeavesTheTabsFree) {
    ASSERT_NO_FATAL_FAILURE(Open(GetParam().kind));
    page_->SelectFunctionTab(kKeysTab);
    const int key = EditedKeys().first;
    ASSERT_GE(key, 0);
    Pick(key, L"C");
    if (HasFatalFailure()) return;
    LateOnce(CMD_BEGIN);
    wnd_->SaveKeyAssignments();
    ASSERT_TRUE(page_->UserCommandBusy());
    EXPECT_FALSE(Enabled(L"device_profile_combo"));
    EXPECT_FALSE(Enabled(L"device_add_btn"));
    EXPECT_FALSE(Enabled(L"key_butt_prosave"));
    for (const wchar_t* tab : {L"deng_Op_tab", L"key_Op_tab", L"system_Op_tab"}) EXPECT_TRUE(Enabled(tab)) << tab;

    ASSERT_TRUE(Finish());
    EXPECT_TRUE(Enabled(L"device_profile_combo"));
    EXPECT_TRUE(Enabled(L"device_add_btn"));
}

INSTANTIATE_TEST_SUITE_P(Devices, KeySaveOnThePage, ::testing::ValuesIn(kDevices),
                         [](const ::testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

// A link check of the page's own (the online check, or the connect's)
// waits for the receiver's late reply as the user changes the brightness:
// the check gives the channel up to the command and learnt nothing from it.
// The device is not taken for out of its receiver's reach: the page stays
// in the list, and the command reaches the device.
struct LinkCheckCase {
    const char* name;
    DeviceCase device;
    DuiLib::UINT timer;
};

const LinkCheckCase kLinkChecks[] = {
    {"KeyboardOnline", kDevices[1], TIMER_OPTION_ONLINE},
    {"KeyboardConnect", kDevices[1], TIMER_OPTION_CONNECT},
    {"MouseOnline", kDevices[3], TIMER_OPTION_ONLINE},
    {"MouseConnect", kDevices[3], TIMER_OPTION_CONNECT},
};

void PrintTo(const LinkCheckCase& c, std::ostream* out) { *out << c.name; }

class LinkCheckBesideACommand : public OnALateDevice, public ::testing::WithParamInterface<LinkCheckCase> {};

TEST_P(LinkCheckBesideACommand, ACheckThatGaveWayLeavesThePageShown) {
    const LinkCheckCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(c.device.kind));
    CDeviceOptionUI* const entry = entry_;
    wnd_->GetPaintManager()->KillTimer(entry);
    ASSERT_TRUE(entry->IsShown());
    const auto deviceBrightness = [&] {
        auto lock = device_->Lock();
        if (!c.device.mouse) return int(tavrik::devsim::ViewBlock(device_->Memory(), 0).brightness());
        return int(tavrik::devsim::ViewMouseBlock(device_->Memory(), 0).brightness);
    };
    const int level = deviceBrightness() == 1 ? 2 : 1;

    LateOnce(CMD_LINK_QUERY);
    const size_t queries = device_->Requests(CMD_LINK_QUERY).size();
    entry->DeviceTimerProc(c.timer);
    ASSERT_TRUE(tavrik::test::WaitUntil([&] { return device_->Requests(CMD_LINK_QUERY).size() > queries; },
                                        std::chrono::milliseconds(5000)));
    // Late by now: the check keeps the channel only that long.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * CDeviceProtocol::kLateReplyMs));
    page_->GetLightControl()->SetBrightness(level);
    wnd_->OnBrightnessChanged();

    ASSERT_TRUE(Finish());
    mainwndtest::Pump();
    EXPECT_TRUE(entry->IsShown()) << "a check that gave way took the device for out of reach";
    EXPECT_EQ(deviceBrightness(), level);
    EXPECT_TRUE(wnd_->asked.empty());
    wnd_->GetPaintManager()->KillTimer(entry);
}

INSTANTIATE_TEST_SUITE_P(Checks, LinkCheckBesideACommand, ::testing::ValuesIn(kLinkChecks),
                         [](const ::testing::TestParamInfo<LinkCheckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace keyeditortest
