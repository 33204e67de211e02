// End to end: what the user asks of a keyboard or mouse (a colour swatch, a
// DPI stage, Save to device, a profile switch, Reset after its question) is
// written beside the window. On a device whose every reply comes late, and on
// one that stops answering the writes, a tab clicked as the command's write
// reaches the device is shown within half a second (scaled): the window is
// not held. The late device is never cut off: it ends holding what the
// command wrote, and nothing is said. The silent device's key writes end in
// the program's one message for a device that could not be written, shown
// once; its lighting and DPI writes say nothing; the page and the profile
// keep the user's choice.

#include "tests/e2e/page_clicks.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/user_files.h"
#include "tests/support/wait_bound.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr uint8_t kWriteParams = 0x06;
constexpr uint8_t kWriteMacros = 0x15;
constexpr uint8_t kReadStatus = 0x1A;
// Only ends a run whose window never shows it, and lets a window that waits
// out the device be measured rather than cut short.
constexpr milliseconds kHungBound = 30s;
// An unanswered transaction waits out two reads of 5 s; a profile switch or
// a Reset has two such writes (the block, then the keys), and the status
// poll that shows the worker went past them comes every 5 s.
constexpr milliseconds kSilentCommand = 2 * 10s + 5s + 10s;
// The most exchanges a command here makes (a profile switch: the block, the
// key map in its reports, the macro table, each bracketed).
constexpr int kCommandExchanges = 60;

enum class Family { kKeyboard, kMouse };
enum class Link { kCable, kReceiver };
enum class Answers { kLate, kNever };

struct Setup {
    Family family;
    Link link;
    Answers answers;
};

void PrintTo(const Setup& s, std::ostream* out) {
    *out << (s.family == Family::kKeyboard ? "keyboard" : "mouse") << " on its "
         << (s.link == Link::kCable ? "cable" : "receiver") << ", "
         << (s.answers == Answers::kLate ? "every reply late" : "writes unanswered");
}

enum class Command { kSwatch, kDpiStage, kSaveToDevice, kProfileSwitch, kReset };

struct CommandCase {
    const char* name;
    Command command;
    bool mouseOnly;
    // The silent device's key write says it could not be written.
    bool saysFailure;
};

// In this order on one device: each leaves the page on a tab of its own.
const CommandCase kCommands[] = {
    {"a colour swatch", Command::kSwatch, false, false},
    {"a DPI stage", Command::kDpiStage, true, false},
    {"Save to device after a key edit", Command::kSaveToDevice, false, true},
    {"a profile switch", Command::kProfileSwitch, false, true},
    {"Reset, after its question", Command::kReset, false, true},
};

// The tabs a tab click goes between, each with a control its page shows.
struct Tab {
    const char* button;
    const char* marker;
};
constexpr Tab kLightingTab{"deng_Op_tab", "LightControlItem"};
constexpr Tab kKeysTab{"key_Op_tab", "KeySetControlItem"};
constexpr Tab kSystemTab{"system_Op_tab", "DPI_select_check_0"};

std::string EnglishText(const std::string& id) {
    const std::string texts = ReadTextFile(ProgramFolder() + "skin/lan_en.xml");
    std::smatch m;
    if (!std::regex_search(texts, m, std::regex("<Text id=\"" + id + "\" value=\"([^\"]*)\"/>"))) return "";
    return m[1].str();
}

// The bytes of a hex text.
std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

class UserCommandClicksTest : public PageClicksSession, public ::testing::WithParamInterface<Setup> {
protected:
    bool Mouse() const { return GetParam().family == Family::kMouse; }
    bool Late() const { return GetParam().answers == Answers::kLate; }
    std::string Product() const {
        const std::string base = Mouse() ? "mouse" : "keyboard";
        return GetParam().link == Link::kReceiver ? base + "-receiver" : base;
    }
    std::string Trace() const { return Mouse() ? "mouse" : "keyboard"; }
    std::string PageName() const { return Mouse() ? "mouse_device_page" : "keyboard_device_page"; }
    // Every reply of the late device comes this much later.
    milliseconds Delay() const { return GetParam().link == Link::kReceiver ? 200ms : 400ms; }
    std::filesystem::path ProfileList() const { return KeyboardFolder().parent_path() / Trace() / "ProfileList.ini"; }

    int SelectedProfile() const {
        const auto list = ReadJsonFile(ProfileList());
        return list && (*list)["profileselect"].isInt() ? (*list)["profileselect"].asInt() : -1;
    }
    // `count` bytes of a memory space of the device from `offset`.
    std::vector<uint8_t> Peek(const std::string& space, int offset, int count) {
        const std::string prefix = "peek " + Product() + " " + space + " ";
        for (const std::string& line :
             EmulatorCommand(prefix + std::to_string(offset) + " " + std::to_string(count), prefix))
            if (line.rfind(prefix, 0) == 0) return Bytes(line.substr(prefix.size()));
        return {};
    }
    // Whether the device holds the bytes of the last write of its parameter
    // block among the reports: a write cut off leaves a part of it unwritten.
    bool HoldsLastBlockWrite(const std::vector<std::vector<uint8_t>>& reports) {
        std::map<int, std::vector<uint8_t>> written;  // by offset, the last bytes written there
        for (const std::vector<uint8_t>& r : reports)
            if (r[3] == kWriteParams && r[4] > 0 && 8u + r[4] <= r.size())
                written[r[5] | r[6] << 8] = std::vector<uint8_t>(r.begin() + 8, r.begin() + 8 + r[4]);
        if (written.empty()) return false;
        for (const auto& [offset, bytes] : written)
            if (Peek("params", offset, int(bytes.size())) != bytes) return false;
        return true;
    }

    // The tab shown: clicked, its page in sight.
    void ShowTab(const Tab& tab) {
        if (!InSight(Probe(), tab.marker)) {
            ASSERT_TRUE(Click(tab.button)) << Log("tavrik.log");
        }
        ASSERT_TRUE(Poll([&] { return InSight(Probe(), tab.marker).has_value(); }, 60s)) << Log("tavrik.log");
    }
    void ClickInSight(const std::string& name) {
        std::optional<ProbeControl> control;
        ASSERT_TRUE(Poll([&] { return (control = InSight(Probe(), name)).has_value(); }, 60s))
            << name << " is not in sight\n"
            << Log("tavrik.log");
        driver_->Click(control->CenterX(), control->CenterY());
    }

    // A second profile, which the device takes whole (the program's list
    // switches between the two), and the profile tools left open. The add's
    // commands are over before the first command is given, or that one
    // would join them.
    void AddProfile() {
        EmulatedKeyMap keyMap = EmulatorKeyMap(Product());
        Take(Product());
        const size_t overBefore = CommandsEnded();
        ASSERT_TRUE(Click("profile_fun_spread_btn")) << Log("tavrik.log");
        ASSERT_TRUE(Click("device_add_btn")) << Log("tavrik.log");
        ASSERT_TRUE(Confirm()) << Log("tavrik.log");
        ASSERT_TRUE(keyMap.WaitForWrites(1)) << Log("tavrik.log");
        ASSERT_TRUE(Poll([&] { return SelectedProfile() == 1; }, 30s)) << ProfileList();
        ASSERT_TRUE(Poll([&] { return CommandsEnded() > overBefore; }, 30s)) << "the add's commands never ended\n"
                                                                             << Log("tavrik.log");
    }

    // The command as the user gives it, up to its last click; `given` says
    // what the page and the device are to show of it.
    struct Given {
        std::optional<Rgb> colour;  // a swatch: the colour the page shows
        int stage = -1;             // a DPI stage: the stage the device's block makes active
        int profile = -1;           // a profile switch: the profile the list selects
        std::string keyMap;         // Save to device: the key map before, which the write changes
    };
    void Give(const CommandCase& c, const std::map<std::string, Rgb>& swatches, Given& given) {
        switch (c.command) {
            case Command::kSwatch: {
                ASSERT_NO_FATAL_FAILURE(ShowTab(kLightingTab));
                const std::string swatch = SwatchToClick(swatches);
                ASSERT_FALSE(swatch.empty()) << "no swatch in sight gives another colour than the page shows";
                given.colour = swatches.at(swatch);
                Take(Product());
                ASSERT_NO_FATAL_FAILURE(ClickInSight(swatch));
                break;
            }
            case Command::kDpiStage: {
                ASSERT_NO_FATAL_FAILURE(ShowTab(kSystemTab));
                // A stage in use that is not the active one (block byte 12;
                // each stage's 9 bytes from byte 14 begin with its in-use flag).
                const std::vector<uint8_t> block = Peek("params", 0, 59);
                ASSERT_EQ(block.size(), 59u);
                for (int stage = 0; stage < 5 && given.stage < 0; ++stage)
                    if (stage != block[12] && block[size_t(14 + 9 * stage)] != 0) given.stage = stage;
                ASSERT_GE(given.stage, 0) << "no other stage in use";
                Take(Product());
                ASSERT_NO_FATAL_FAILURE(ClickInSight("DPI_select_check_" + std::to_string(given.stage)));
                break;
            }
            case Command::kSaveToDevice:
                ASSERT_NO_FATAL_FAILURE(ShowTab(kKeysTab));
                ASSERT_TRUE(Click("key_1")) << Log("tavrik.log");
                ASSERT_TRUE(PickKeyboardKey("F")) << Log("tavrik.log");
                given.keyMap = EmulatorKeyMap(Product()).Read();
                Take(Product());
                ASSERT_TRUE(Click("key_butt_prosave")) << Log("tavrik.log");
                break;
            case Command::kProfileSwitch:
                given.profile = SelectedProfile() == 0 ? 1 : 0;
                Take(Product());
                ASSERT_TRUE(Click("device_profile_combo")) << Log("tavrik.log");
                ASSERT_TRUE(Click("device_profile_combo/" + std::to_string(given.profile))) << Log("tavrik.log");
                break;
            case Command::kReset:
                if (!InSight(Probe(), "device_reset_btn")) {
                    ASSERT_TRUE(Click("profile_fun_spread_btn")) << Log("tavrik.log");
                }
                ASSERT_NO_FATAL_FAILURE(ClickInSight("device_reset_btn"));
                // The question's confirm, clicked as a user does, without
                // waiting for the window to show that the question went.
                {
                    const std::optional<ProbeControl> confirm = WaitForControl("confirm_btn");
                    ASSERT_TRUE(confirm) << Log("tavrik.log");
                    Take(Product());
                    driver_->Click(confirm->CenterX(), confirm->CenterY());
                }
                break;
        }
    }

    // A write of the kinds the commands make.
    static bool IsWrite(const std::vector<uint8_t>& r) {
        return r[3] == kWriteParams || r[3] == kWriteKeyMap || r[3] == kWriteMacros;
    }
    static bool HasWrite(const std::vector<std::vector<uint8_t>>& reports) {
        return std::any_of(reports.begin(), reports.end(), IsWrite);
    }

    // Whether the late device holds, whole, what the command wrote.
    bool Holds(const CommandCase& c, const Given& given, const std::vector<std::vector<uint8_t>>& reports,
               const EmulatedKeyMap& keyMap) {
        const bool block = WholeWrites(reports, kWriteParams) >= 1 && HoldsLastBlockWrite(reports);
        const bool keys = WholeWrites(reports, kWriteKeyMap) >= 1;
        switch (c.command) {
            case Command::kSwatch:
                return block && WritesColour(reports, *given.colour);
            case Command::kDpiStage: {
                const std::vector<uint8_t> now = Peek("params", 0, 13);
                return block && now.size() == 13 && now[12] == given.stage;
            }
            case Command::kSaveToDevice:
                return keys && keyMap.Read() != given.keyMap;
            case Command::kProfileSwitch:
                return block && keys && SelectedProfile() == given.profile;
            case Command::kReset:
                return block && keys;
        }
        return false;
    }

    // The program's trace lines as the user's commands begin (the first
    // one given) and end (every one ended, the profile row free again); the
    // busy cursor shows between them once they ran a moment.
    size_t CommandsRun() const { return LogCount("tavrik.log", "device " + Trace() + ": the user's commands run"); }
    size_t CommandsEnded() const { return LogCount("tavrik.log", "device " + Trace() + ": the user's commands ended"); }

    void RunCommand(const CommandCase& c, const std::map<std::string, Rgb>& swatches) {
        const size_t runBefore = CommandsRun();
        ASSERT_NO_FATAL_FAILURE(RunCommandOnce(c, swatches));
        // The next command finds the page as a user would: this one over.
        EXPECT_TRUE(Poll(
            [&] {
                const size_t run = CommandsRun();
                return run > runBefore && CommandsEnded() == run;
            },
            Late() ? DeviceWait(10s, kCommandExchanges, Delay()) : kSilentCommand))
            << c.name << ": the program never ended the command\n"
            << Log("tavrik.log");
    }

    void RunCommandOnce(const CommandCase& c, const std::map<std::string, Rgb>& swatches) {
        Given given;
        ASSERT_NO_FATAL_FAILURE(Give(c, swatches, given));
        const Clock::time_point given_at = Clock::now();

        // The command's write reaches the device (after the list's delayed
        // switch for a profile, and the late reply to its opening; on the
        // silent device perhaps after a key write of the program's own that
        // waits out the device).
        std::vector<std::vector<uint8_t>> received;
        ASSERT_TRUE(Poll(
            [&] {
                const auto more = Take(Product());
                received.insert(received.end(), more.begin(), more.end());
                return HasWrite(received);
            },
            Late() ? DeviceWait(10s, 4, Delay()) : kSilentCommand))
            << "the command wrote nothing:" << Commands(received) << "\n"
            << Log("tavrik.log");
        const milliseconds writtenAfter = std::chrono::duration_cast<milliseconds>(Clock::now() - given_at);

        // At once, another tab of the page than the one shown (a Reset may
        // have shown the lighting tab itself).
        const std::vector<ProbeControl> controls = Probe();
        const Tab next = InSight(controls, kKeysTab.marker) ? kLightingTab : kKeysTab;
        ASSERT_FALSE(InSight(controls, next.marker)) << next.button << "'s page is shown already";
        const std::optional<ProbeControl> tab = InSight(controls, next.button);
        ASSERT_TRUE(tab) << next.button << " is not in sight";
        driver_->Click(tab->CenterX(), tab->CenterY());
        const Clock::time_point tabClicked = Clock::now();
        std::optional<milliseconds> tabShown;
        if (Poll([&] { return InSight(Probe(), next.marker).has_value(); }, kHungBound))
            tabShown = std::chrono::duration_cast<milliseconds>(Clock::now() - tabClicked);

        // The page shows the user's choice.
        std::optional<milliseconds> choiceShown;
        if (given.colour) {
            ASSERT_NO_FATAL_FAILURE(ShowTab(kLightingTab));
            if (Poll([&] { return ShownColour() == given.colour; }, kHungBound))
                choiceShown = std::chrono::duration_cast<milliseconds>(Clock::now() - given_at);
        }

        const milliseconds bound = WaitBound(kShownWithin);
        const std::string measured = std::string(c.name) + ": its write on the device " +
                                     std::to_string(writtenAfter.count()) + " ms after it was given, the tab " +
                                     next.button + " clicked then shown " + Ms(tabShown) + " after its click" +
                                     (given.colour ? ", the colour on the page " + Ms(choiceShown) : "") + "; bound " +
                                     std::to_string(bound.count()) + " ms";
        std::cout << measured << std::endl;
        EXPECT_TRUE(tabShown && *tabShown <= bound) << measured;
        if (given.colour) {
            EXPECT_TRUE(choiceShown.has_value()) << measured;
        }
        if (!(tabShown && *tabShown <= bound))
            Screenshot("user_command_clicks_" + Product() + "_" + std::to_string(int(c.command)));

        if (Late()) {
            // Never cut off: the device ends holding what the command wrote,
            // however late its replies; nobody is told anything.
            const EmulatedKeyMap keyMap = EmulatorKeyMap(Product());
            EXPECT_TRUE(Poll(
                [&] {
                    const auto more = Take(Product());
                    received.insert(received.end(), more.begin(), more.end());
                    return Holds(c, given, received, keyMap);
                },
                DeviceWait(10s, kCommandExchanges, Delay())))
                << c.name << ": the device received" << Commands(received) << "\n"
                << Log("tavrik.log");
            ExpectNothingSaid();
            return;
        }

        // The silent device: a key write says once that the device could not
        // be written, when the command ends; a lighting or DPI write says
        // nothing. The worker is past the command once the status poll after
        // it reached the device.
        if (c.saysFailure) {
            const std::string failed = EnglishText("message_text_7");
            ASSERT_FALSE(failed.empty());
            std::optional<ProbeControl> message;
            EXPECT_TRUE(Poll(
                [&] {
                    message = FindProbeControl(*driver_, "MessageText");
                    return message.has_value();
                },
                kSilentCommand))
                << c.name << ": nothing said\n"
                << Log("tavrik.log");
            if (!message) return;
            EXPECT_EQ(message->text, failed);
            ASSERT_TRUE(Confirm()) << Log("tavrik.log");
        }
        EXPECT_TRUE(Poll(
            [&] {
                const auto more = Take(Product());
                received.insert(received.end(), more.begin(), more.end());
                const auto lastWrite = std::find_if(received.rbegin(), received.rend(), IsWrite);
                return std::any_of(received.rbegin(), lastWrite,
                                   [](const std::vector<uint8_t>& r) { return r[3] == kReadStatus; });
            },
            kSilentCommand))
            << "no status poll after the command:" << Commands(received) << "\n"
            << Log("tavrik.log");
        ExpectNothingSaid();

        // The page and the profile keep the user's choice.
        if (given.colour) {
            ASSERT_NO_FATAL_FAILURE(ShowTab(kLightingTab));
            EXPECT_EQ(ShownColour(), given.colour);
        }
        if (given.profile >= 0) {
            EXPECT_EQ(SelectedProfile(), given.profile);
        }
    }
};

TEST_P(UserCommandClicksTest, TheWindowGoesOnWhileTheDeviceIsWritten) {
    const std::map<std::string, Rgb> swatches = SwatchColours();
    ASSERT_FALSE(swatches.empty()) << "no colour swatches in the installed skin";
    ASSERT_NO_FATAL_FAILURE(StartEmulator({Product()}));
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead(Trace())) << Log("tavrik.log");
    ASSERT_TRUE(Poll([&] { return ShownDevicePage() == PageName(); }, 60s)) << Log("tavrik.log");
    ASSERT_NO_FATAL_FAILURE(ShowTab(kLightingTab));
    ASSERT_NO_FATAL_FAILURE(AddProfile());

    if (Late()) {
        ASSERT_NO_FATAL_FAILURE(Command("fault " + Product() + " delay 1000000 0 " + std::to_string(Delay().count())));
    } else {
        for (uint8_t write : {kWriteParams, kWriteKeyMap})
            ASSERT_NO_FATAL_FAILURE(Command("fault " + Product() + " noreply 1000000 " + std::to_string(write)));
    }
    for (const CommandCase& c : kCommands) {
        if (c.mouseOnly && !Mouse()) continue;
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(RunCommand(c, swatches));
    }
    // The device never left its receiver's reach: a link check of the
    // program's own that gave the channel to a command learnt nothing.
    EXPECT_EQ(LogCount("tavrik.log", "out of the receiver's reach"), 0u) << Log("tavrik.log");
}

// Short names: the session's folder, which holds the emulator's socket, is
// named after the test, and a socket's path has little room.
INSTANTIATE_TEST_SUITE_P(Devices, UserCommandClicksTest,
                         ::testing::Values(Setup{Family::kKeyboard, Link::kCable, Answers::kLate},
                                           Setup{Family::kKeyboard, Link::kReceiver, Answers::kLate},
                                           Setup{Family::kMouse, Link::kCable, Answers::kLate},
                                           Setup{Family::kMouse, Link::kReceiver, Answers::kLate},
                                           Setup{Family::kKeyboard, Link::kCable, Answers::kNever},
                                           Setup{Family::kKeyboard, Link::kReceiver, Answers::kNever},
                                           Setup{Family::kMouse, Link::kCable, Answers::kNever},
                                           Setup{Family::kMouse, Link::kReceiver, Answers::kNever}),
                         [](const ::testing::TestParamInfo<Setup>& info) {
                             const Setup& s = info.param;
                             return std::string(s.family == Family::kKeyboard ? "Kb" : "Ms") +
                                    (s.link == Link::kCable ? "Cable" : "Rcv") +
                                    (s.answers == Answers::kLate ? "Late" : "Silent");
                         });

}  // namespace
}  // namespace tavrik::test
