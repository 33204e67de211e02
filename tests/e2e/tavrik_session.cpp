#include "tests/e2e/tavrik_session.h"

#include "link/base/product_ids.h"
#include "tests/e2e/emulator_start.h"
#include "platform/os/handle.h"
#include "platform/os/registry.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <X11/keysym.h>

namespace tavrik::test {

using namespace std::chrono_literals;

namespace {

// Bounds a wait for what the window's thread shows after a click or a
// device's arrival. It only ends a run whose window hangs: the first showing
// of a page decodes its pictures and paints the whole window, which takes
// up to a minute on a loaded machine under the sanitizers (scaled).
constexpr std::chrono::milliseconds kWindowBound = 60s;

}  // namespace

void TavrikSession::SetUp() {
    TAVRIK_REQUIRE_X_DISPLAY();
    driver_ = std::make_unique<XDriver>();
    ASSERT_TRUE(driver_->ok());
    // A parameterised test's name holds a '/': the folder must stay one
    // level, or removing it leaves its parent behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    folder_ =
        std::filesystem::temp_directory_path() / ("tavrik-e2e-session-" + std::to_string(::getpid()) + "-" + name);
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The emulator serves only from a folder that is the user's alone.
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    socket_ = (folder_ / "devsim.sock").string();
    commands_ = (folder_ / "devsim.in").string();
    answers_ = (folder_ / "devsim.out").string();
    ASSERT_EQ(::mkfifo(commands_.c_str(), 0600), 0);
}

void TavrikSession::TearDown() {
    if (tavrik_) tavrik_->Stop();
    tavrik_.reset();
    input_.close();
    if (devsim_) devsim_->Stop();
    devsim_.reset();
    driver_.reset();
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void TavrikSession::StartEmulator(const std::vector<std::string>& products, const std::string& program) {
    std::vector<std::string> args{"--socket", socket_};
    args.insert(args.end(), products.begin(), products.end());
    devsim_ = std::make_unique<ChildProcess>(program, args, std::map<std::string, std::string>{},
                                             (folder_ / "devsim.log").string(), commands_, answers_);
    ASSERT_TRUE(devsim_->Started());
    input_.open(commands_);
    ASSERT_TRUE(input_.is_open());
    // Every command's answer is its own only after the start lines.
    ASSERT_TRUE(Poll([&] { return EmulatorReady(answers_); }, 10s)) << "the emulator did not start";
}

std::unique_ptr<ChildProcess> TavrikSession::StartTavrik(const std::string& logName,
                                                         const std::map<std::string, std::string>& environment,
                                                         const std::string& program, const std::string& workingFolder) {
    std::map<std::string, std::string> variables{{"TAVRIK_HID_BACKEND", "sim"},
                                                 {"TAVRIK_DEVSIM_SOCKET", socket_},
                                                 {"TAVRIK_DEBUG", "1"},
                                                 {"TAVRIK_UI_PROBE", "1"}};
    for (const auto& [name, value] : environment) variables[name] = value;
    tavrikLog_ = logName;
    return std::make_unique<ChildProcess>(program, std::vector<std::string>{}, variables, (folder_ / logName).string(),
                                          "/dev/null", "/dev/null", workingFolder);
}

std::map<std::string, std::string> TavrikSession::ZenityOnPath(const std::string& script) {
    const auto bin = folder_ / "bin";
    std::filesystem::create_directories(bin);
    const auto program = bin / "zenity";
    std::ofstream(program) << "#!/bin/sh\n" << script;
    ::chmod(program.c_str(), 0755);
    const char* path = std::getenv("PATH");
    return {{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}, {"XDG_CURRENT_DESKTOP", "X-Test"}};
}

std::vector<std::string> TavrikSession::EmulatorCommand(const std::string& line, const std::string& lastLinePrefix) {
    // The answers so far end with a line of their own; this command's
    // answer is what follows.
    const size_t before = ReadTextFile(answers_).size();
    input_ << line << std::endl;
    std::vector<std::string> lines;
    const bool answered = Poll(
        [&] {
            lines.clear();
            std::istringstream text(ReadTextFile(answers_).substr(before));
            for (std::string l; std::getline(text, l);) {
                lines.push_back(l);
                if (l.rfind(lastLinePrefix, 0) == 0 || l.rfind("error:", 0) == 0) return true;
            }
            return false;
        },
        10s);
    return answered ? lines : std::vector<std::string>{};
}

EmulatedKeyMap TavrikSession::EmulatorKeyMap(const std::string& product) {
    return EmulatedKeyMap(
        [this](const std::string& line, const std::string& last) { return EmulatorCommand(line, last); }, product);
}

Window TavrikSession::FindMainWindow() {
    for (Window w : driver_->TopLevelWindows())
        if (driver_->Utf8Property(w, "_NET_WM_NAME") == kMainWindowTitle) return w;
    return 0;
}

Window TavrikSession::WaitForShownWindow(std::chrono::milliseconds timeout) {
    Window window = 0;
    Poll(
        [&] {
            window = FindMainWindow();
            return window != 0 && driver_->Viewable(window);
        },
        timeout);
    return window != 0 && driver_->Viewable(window) ? window : 0;
}

std::optional<ProbeControl> TavrikSession::WaitForControl(const std::string& name,
                                                          const std::function<bool(const ProbeControl&)>& accept,
                                                          std::chrono::milliseconds timeout) {
    return WaitForProbeControl(*driver_, name, timeout, accept);
}

bool TavrikSession::Click(const std::string& name) { return ClickProbeControl(*driver_, name, 30s); }

bool TavrikSession::Confirm() {
    return Click("confirm_btn") && Poll([&] { return !FindProbeControl(*driver_, "confirm_btn"); }, 30s);
}

std::vector<ProbeControl> TavrikSession::Probe() {
    const Window main = FindMainWindow();
    return main ? ReadUiProbe(*driver_, main) : std::vector<ProbeControl>{};
}

std::string TavrikSession::ShownDevicePage() {
    const std::vector<ProbeControl> controls = Probe();
    // With no device shown the no-device panel covers the device pages: the
    // page selected beneath it (the first one built) is not what is seen.
    for (const ProbeControl& c : controls)
        if (c.name == "No_device_Link") return {};
    for (const std::string& page : kDevicePages)
        for (const ProbeControl& c : controls)
            if (c.name == page) return page;
    return {};
}

TavrikSession::StripAnswer TavrikSession::ClickStrip(int x, int y) {
    const std::string before = ShownDevicePage();
    const size_t answers = Occurrences(Log(tavrikLog_), "strip: ");
    driver_->Click(x, y);
    // Every click on an entry or an arrow ends in one "strip:" line of the
    // trace: the entry it selected, or none in that direction.
    std::string answer;
    const bool answered = Poll(
        [&] {
            const std::string log = Log(tavrikLog_);
            if (Occurrences(log, "strip: ") <= answers) return false;
            const size_t at = log.rfind("strip: ");
            answer = log.substr(at, log.find('\n', at) - at);
            return true;
        },
        kWindowBound);
    if (!answered) return StripAnswer::kNone;
    if (answer.find(" selected") == std::string::npos || answer.find("no entry") != std::string::npos)
        return StripAnswer::kAtEnd;
    // Another device is selected: its page shows with the next paint.
    return Poll(
               [&] {
                   const std::string now = ShownDevicePage();
                   return !now.empty() && now != before;
               },
               kWindowBound)
               ? StripAnswer::kSelected
               : StripAnswer::kNone;
}

TavrikSession::StripAnswer TavrikSession::ClickStrip(const std::string& name) {
    const std::optional<ProbeControl> c = WaitForControl(
        name, [](const ProbeControl& p) { return p.right > p.left && p.bottom > p.top; }, kWindowBound);
    return c ? ClickStrip(c->CenterX(), c->CenterY()) : StripAnswer::kNone;
}

bool TavrikSession::ShowDevicePage(const std::string& page) {
    // A device's page first: the strip is clicked once it shows one.
    if (!Poll([&] { return !ShownDevicePage().empty(); }, kWindowBound)) return false;
    if (ShownDevicePage() == page) return true;
    // The entries the strip shows whole first; a click on another device's
    // entry shows its page.
    const std::vector<ProbeControl> controls = Probe();
    std::vector<ProbeControl> entries;
    for (const ProbeControl& c : controls) {
        const bool chosen = std::any_of(controls.begin(), controls.end(), [&](const ProbeControl& o) {
            return o.name == "device_select#chosen" && o.left == c.left && o.top == c.top;
        });
        if (c.name == "device_select" && c.right - c.left >= 8 && !chosen) entries.push_back(c);
    }
    for (const ProbeControl& entry : entries) {
        if (ClickStrip(entry.CenterX(), entry.CenterY()) == StripAnswer::kNone) return false;
        if (ShownDevicePage() == page) return true;
    }
    // Then through the devices with the strip's arrows, the strip following:
    // forwards to the last device, then back to the first.
    for (const char* arrow : {"device_select_next", "device_select_prev"}) {
        for (int step = 0; step < 8; ++step) {
            const StripAnswer answer = ClickStrip(arrow);
            if (answer == StripAnswer::kNone) return false;
            if (ShownDevicePage() == page) return true;
            if (answer == StripAnswer::kAtEnd) break;
        }
    }
    return false;
}

bool TavrikSession::Poll(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                         const std::function<void()>& pump) {
    return PumpUntil(pump, done, timeout);
}

bool TavrikSession::TypeDigits(const ProbeControl& field, const std::string& digits) {
    driver_->Click(field.CenterX(), field.CenterY());
    driver_->Key(XK_End);
    for (size_t i = 0; i < field.text.size(); ++i) driver_->Key(XK_BackSpace);
    for (char digit : digits) driver_->Key(XK_0 + (digit - '0'));
    return WaitForControl(field.name, [&](const ProbeControl& c) { return c.text == digits; }).has_value();
}

bool TavrikSession::PickKeyboardKey(const std::string& name) {
    if (!ChooseFromList("keyset_function_combo", "Keyboard key")) return false;
    std::optional<ProbeControl> option;
    if (!Poll(
            [&] {
                for (const ProbeControl& c : Probe())
                    if (c.name.rfind("keyboard_key_", 0) == 0 && c.name.find('#') == std::string::npos &&
                        c.text == name && c.bottom - c.top > 4)
                        option = c;
                return option.has_value();
            },
            10s))
        return false;
    driver_->Click(option->CenterX(), option->CenterY());
    return WaitForControl("keyset_keyboard_text_edit", [&](const ProbeControl& c) { return c.text == name; })
        .has_value();
}

void TavrikSession::ChooseStartLanguage(win::DWORD id) {
    win::HKEY key = nullptr;
    ASSERT_EQ(win::RegCreateKeyExW(win::HKEY_CURRENT_USER, (std::wstring(L"SOFTWARE\\") + kProductString).c_str(), 0,
                                   nullptr, 0, win::KEY_ALL_ACCESS, nullptr, &key, nullptr),
              win::ERROR_SUCCESS);
    win::RegSetValueExW(key, L"LANGUAGE", 0, win::REG_DWORD, reinterpret_cast<const win::BYTE*>(&id), sizeof(id));
    win::RegCloseKey(key);
}

bool TavrikSession::ChooseFromList(const std::string& combo, const std::string& text) {
    if (!Click(combo)) return false;
    const auto isRow = [&](const ProbeControl& c) { return c.name.rfind(combo + "/", 0) == 0; };
    std::vector<ProbeControl> drop;
    // A list shows a few of its rows: the drop window is found through any.
    const auto findDrop = [&] { return !(drop = TopmostListingWith(*driver_, isRow)).empty(); };
    if (!Poll(findDrop, std::chrono::seconds(10))) return false;
    std::optional<ProbeControl> row;
    for (int turn = 0; turn < 64 && !row; ++turn) {
        if (!findDrop()) return false;
        for (const ProbeControl& c : drop)
            if (isRow(c) && c.text == text && c.bottom - c.top > 4) row = c;
        if (row) break;
        const std::vector<ProbeControl> before = drop;
        const ProbeControl& any = drop.back();
        driver_->Click(any.CenterX(), any.CenterY(), 5);  // the wheel, a step down
        // The rows move with the step: the next look, and so a click on a
        // row, waits for the list to show that (at the list's end nothing
        // moves, and no row of that text is left).
        // A text's colour follows the pointer (a row turns hot under the
        // wheel) before the rows move: only the places and texts count.
        const auto places = [](const std::vector<ProbeControl>& listing) {
            std::vector<ProbeControl> kept;
            for (const ProbeControl& c : listing)
                if (!c.name.ends_with("#ink")) kept.push_back(c);
            return kept;
        };
        const auto same = [&](const std::vector<ProbeControl>& a, const std::vector<ProbeControl>& b) {
            const std::vector<ProbeControl> x = places(a), y = places(b);
            return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                return p.name == q.name && p.text == q.text && p.left == q.left && p.top == q.top &&
                       p.right == q.right && p.bottom == q.bottom;
            });
        };
        if (!Poll([&] { return findDrop() && !same(drop, before); }, std::chrono::seconds(10))) return false;
    }
    if (!row) return false;
    driver_->Click(row->CenterX(), row->CenterY());
    // Chosen once the combo shows the row and the list has gone: while the
    // list is up it holds the pointer, and a move or a click meant for the
    // window would reach the list (a row of the text shown already leaves
    // the combo as it was).
    return WaitForControl(
               combo, [&](const ProbeControl& c) { return c.text == text; }, std::chrono::seconds(10))
               .has_value() &&
           Poll([&] { return TopmostListingWith(*driver_, isRow).empty(); }, std::chrono::seconds(10));
}

void TavrikSession::StartOnTheKeyboardPage() {
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForControl("light_combo_modeSelect", [](const ProbeControl& c) { return !c.text.empty(); }))
        << Log("tavrik.log");
}

bool TavrikSession::WaitForDeviceRead(const std::string& device, int times, std::chrono::milliseconds timeout) {
    const std::string line = "device " + device + ": read, page shows its data";
    return Poll([&] { return LogCount(tavrikLog_, line) >= size_t(times); }, timeout);
}

size_t TavrikSession::LogCount(const std::string& name, const std::string& text) const {
    return Occurrences(Log(name), text);
}

bool TavrikSession::WaitForLogMatch(const std::string& name, const std::string& pattern,
                                    std::chrono::milliseconds timeout) {
    const std::regex wanted(pattern);
    return Poll(
        [&] {
            const std::string log = Log(name);
            return std::regex_search(log, wanted);
        },
        timeout);
}

void TavrikSession::Screenshot(const std::string& name) {
    std::filesystem::create_directories(TAVRIK_E2E_SHOTS);
    SaveScreenshot(std::string(TAVRIK_E2E_SHOTS) + "/" + name + ".png");
}

}  // namespace tavrik::test
