// End to end, on a 1920 x 1080 screen: Return and Escape in the program's
// dialogs, each opened as a user opens it, and the keys of an open drop list.
// Each dialog shows its texts whole.
// Escape ends a dialog as its Cancel or close button does and Return as its
// default button does, which shows in what the program did afterwards: what
// the emulated device received, and what the dialog shows when it is opened
// again (a second opening also proves that its owner takes clicks again).
// The lighting mode list moves its mark with Down and writes nothing to the
// keyboard until Return chooses.

#include "tests/e2e/tavrik_session.h"
#include "tests/e2e/emulator_record.h"

#include "tests/x11/tray_manager.h"

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kWriteParams = 0x06;

// The runs of consecutive command reports with `command`: one run per write
// of a table that takes several reports.
int Runs(const std::vector<std::vector<uint8_t>>& reports, uint8_t command) {
    int runs = 0;
    bool inRun = false;
    for (const auto& r : reports) {
        const bool is = r.size() > 3 && r[3] == command;
        if (is && !inRun) ++runs;
        inRun = is;
    }
    return runs;
}

// Waits until the window with the keyboard focus lists a control for which
// `wanted` holds: a key pressed before would go to the window that had it.
bool WaitForKeyboardFocus(XDriver& driver, const std::function<bool(const ProbeControl&)>& wanted) {
    return PumpUntil([] {},
                     [&] {
                         Window focus = 0;
                         int revert = 0;
                         XGetInputFocus(driver.display(), &focus, &revert);
                         for (const ProbeControl& c : ReadUiProbe(driver, focus))
                             if (wanted(c)) return true;
                         return false;
                     },
                     10s);
}

class DialogKeysTest;
struct DialogCase;
void PrintTo(const DialogCase& c, std::ostream* out);

// One dialog of the program: how a user reaches and opens it, the control
// that only it lists, and what its Cancel and default buttons leave behind.
struct DialogCase {
    const char* name;
    std::vector<std::string> products;  // the emulated devices, the first one read before anything is looked at
    bool tray;                          // a tray on the display for the program's icon
    bool focused;                       // the dialog takes the keyboard (the skin picker leaves it to its owner)
    const char* root;                   // a control only the dialog lists
    // After the start: reach the place the dialog opens from.
    void (*reach)(DialogKeysTest&);
    // Opens the dialog as the user does and, when `key` is given, changes
    // something in it before that key ends it.
    void (*open)(DialogKeysTest&, unsigned long key);
    // Checks after Escape closed the dialog and after Return did (null: the
    // dialog has no default button; Escape is then tried twice).
    void (*afterEscape)(DialogKeysTest&);
    void (*afterReturn)(DialogKeysTest&);
};

class DialogKeysTest : public TavrikSession, public ::testing::WithParamInterface<DialogCase> {
public:
    // For the table's functions.
    using TavrikSession::Click;
    using TavrikSession::driver_;
    using TavrikSession::EmulatorCommand;
    using TavrikSession::Log;
    using TavrikSession::Poll;
    using TavrikSession::WaitForControl;

    // The dialog is shown (its root listed) or gone.
    bool DialogShown(const char* root) { return !FindProbeListing(*driver_, root).empty(); }
    bool WaitDialog(const char* root, bool shown) {
        return Poll([&] { return DialogShown(root) == shown; }, 30s);
    }
    // Waits until the window that lists `root` has the keyboard focus: a key
    // pressed before would go to the window that had it.
    bool WaitKeyboardFocus(const char* root) {
        return WaitForKeyboardFocus(*driver_, [&](const ProbeControl& c) { return c.name == root; });
    }

    // Clicks a control once the screen shows it with room.
    void ClickShown(const std::string& name) {
        const auto c = WaitForControl(name, [](const ProbeControl& p) { return p.right > p.left && p.bottom > p.top; });
        ASSERT_TRUE(c) << name << " is not shown\n" << Log("tavrik.log");
        driver_->Click(c->CenterX(), c->CenterY());
    }

    std::string Text(const std::string& name) {
        const auto c = FindProbeControl(*driver_, name);
        return c ? c->text : std::string("<none>");
    }

    std::vector<std::vector<uint8_t>> Reports(const std::string& product) {
        return CommandReports(EmulatorCommand("record " + product), product);
    }

    // The emulator's one-line answer that starts with `prefix`.
    std::string Peek(const std::string& command, const std::string& prefix) {
        for (const std::string& line : EmulatorCommand(command, prefix))
            if (line.rfind(prefix, 0) == 0) return line;
        return {};
    }

    // The colour of the mouse's first DPI stage as "R G B".
    std::string StageColour() {
        std::smatch m;
        const std::string block = Peek("peek mouse block 0", "block");
        return std::regex_search(block, m, std::regex(R"( stage0 \d+ \d+ \d+ \d+ (\d+) (\d+) (\d+))"))
                   ? m[1].str() + " " + m[2].str() + " " + m[3].str()
                   : "<none>";
    }
    // The colour the open picker's R, G and B edits show.
    std::string PickerColour() {
        return Text("color_edit_r") + " " + Text("color_edit_g") + " " + Text("color_edit_b");
    }

    std::string initialColour_;
    std::unique_ptr<TestTrayManager> tray_;
    EmulatedKeyMap keyboardMap_ = EmulatorKeyMap("keyboard");
};

// --- the dialogs --------------------------------------------------------------------------

// The profile tools' restore of the defaults asks first.
void OpenResetQuestion(DialogKeysTest& t, unsigned long) {
    // The tools fold out on the first click and stay out.
    const auto tools = FindProbeControl(*t.driver_, "default_btn");
    if (!tools || tools->right <= tools->left) t.ClickShown("profile_fun_spread_btn");
    t.ClickShown("default_btn");
}
void ReachKeyboardProfile(DialogKeysTest& t) { t.EmulatorCommand("clear keyboard"); }
// Return restores (the key map is written): and it is the only restore, so
// the Escape before it restored nothing.
void ResetDone(DialogKeysTest& t) {
    EXPECT_TRUE(t.keyboardMap_.WaitForWrites(1)) << t.Log("tavrik.log");
    EXPECT_TRUE(t.Poll([&] { return FindBracketed(t.Reports("keyboard"), kWriteParams).has_value(); }, 30s))
        << t.Log("tavrik.log");
    EXPECT_EQ(t.keyboardMap_.Writes(), 1u) << "restores: Escape must not restore";
}

// The colour picker of the mouse's first DPI stage: a preset swatch clicked,
// then the key.
void ReachMouseStages(DialogKeysTest& t) {
    ASSERT_TRUE(t.Click("system_Op_tab")) << t.Log("tavrik.log");
    ASSERT_TRUE(t.WaitForControl("DPI_color_option_0", [](const ProbeControl& c) { return c.right > c.left; }));
    t.initialColour_ = t.StageColour();
    ASSERT_NE(t.initialColour_, "<none>");
    t.EmulatorCommand("clear mouse");
}
// Green before Escape, blue before Return (the stage starts with neither).
const char* SwatchFor(unsigned long key) { return key == XK_Escape ? "color_option_4" : "color_option_8"; }
const char* ColourOfSwatch(unsigned long key) { return key == XK_Escape ? "0 255 0" : "0 0 255"; }
void OpenStagePicker(DialogKeysTest& t, unsigned long key) {
    t.ClickShown("DPI_color_option_0");
    ASSERT_TRUE(t.WaitDialog("pallet_root", true)) << t.Log("tavrik.log");
    if (key == 0) return;
    ASSERT_NE(t.initialColour_, ColourOfSwatch(key)) << "the stage already has the swatch's colour";
    t.ClickShown(SwatchFor(key));
    ASSERT_TRUE(t.Poll([&] { return t.PickerColour() == ColourOfSwatch(key); }, 10s)) << t.PickerColour();
}
// Opened again, the picker starts from the stage's colour.
void PickerOpensAt(DialogKeysTest& t, const std::string& colour) {
    OpenStagePicker(t, 0);
    EXPECT_TRUE(t.Poll([&] { return t.PickerColour() == colour; }, 10s)) << t.PickerColour() << ", not " << colour;
    t.ClickShown("laterbtn");
    ASSERT_TRUE(t.WaitDialog("pallet_root", false));
}
// After Escape: the colour the stage had.
void StageKept(DialogKeysTest& t) { PickerOpensAt(t, t.initialColour_); }
// After Return: the mouse got the blue, in its only block written since.
void StageTakesTheColour(DialogKeysTest& t) {
    EXPECT_TRUE(t.Poll([&] { return t.StageColour() == ColourOfSwatch(XK_Return); }, 30s)) << t.StageColour();
    EXPECT_EQ(Runs(t.Reports("mouse"), kWriteParams), 1) << "one block write: Return's";
    PickerOpensAt(t, ColourOfSwatch(XK_Return));
}

// The settings window: the language list opened, moved and left with
// Escape, which closes the list only; the next Escape closes the window.
void OpenSettings(DialogKeysTest& t, unsigned long key) {
    t.ClickShown("setbtn");
    ASSERT_TRUE(t.WaitDialog("set_root", true)) << t.Log("tavrik.log");
    if (key == 0) return;
    const std::string language = t.Text("Language_combox_info");
    t.ClickShown("Language_combox_info");
    const auto isRow = [](const ProbeControl& c) { return c.name.rfind("Language_combox_info/", 0) == 0; };
    ASSERT_TRUE(t.Poll([&] { return !TopmostListingWith(*t.driver_, isRow).empty(); }, 10s));
    ASSERT_TRUE(WaitForKeyboardFocus(*t.driver_, isRow));
    t.driver_->Key(XK_Down);
    t.driver_->Key(XK_Escape);
    ASSERT_TRUE(t.Poll([&] { return TopmostListingWith(*t.driver_, isRow).empty(); }, 10s));
    EXPECT_TRUE(t.DialogShown("set_root")) << "Escape in the open list closed the window";
    EXPECT_EQ(t.Text("Language_combox_info"), language);
}
void SettingsKept(DialogKeysTest& t) {
    // The language stays: the window opens again in English.
    OpenSettings(t, 0);
    EXPECT_EQ(t.Text("Language_combox_info"), "English");
}

// The about window, from the tray icon's menu. The test tray docks the
// first icon at (900, 0) + (12, 12) for its centre.
constexpr int kIconX = 900 + 12, kIconY = 4 + 12;
void ReachTrayIcon(DialogKeysTest& t) {
    ASSERT_TRUE(t.Poll([&] { return t.tray_->Docked().size() == 1; }, 10s, [&] { t.tray_->Pump(); }))
        << "the icon did not dock\n"
        << t.Log("tavrik.log");
    ASSERT_TRUE(t.Poll([&] { return t.driver_->Viewable(t.tray_->Docked().front()); }, 10s, [&] { t.tray_->Pump(); }));
}
void OpenAbout(DialogKeysTest& t, unsigned long) {
    t.driver_->Click(kIconX, kIconY, 3);
    ASSERT_TRUE(t.Click("about_menu")) << t.Log("tavrik.log");
}
void Nothing(DialogKeysTest&) {}

// The skin picker under the skin button: nothing changes on Escape (the
// pictures apply on their click, not on a close).
void OpenSkinPicker(DialogKeysTest& t, unsigned long) { t.ClickShown("skinbtn"); }

// The music styles window of the music mode: the second style clicked
// before Escape, the third before Return.
void ReachMusicMode(DialogKeysTest& t) {
    ASSERT_EQ(t.EmulatorCommand("light keyboard 21 4 2"), std::vector<std::string>{"ok"});
    ASSERT_TRUE(t.WaitForControl("music_setting_btn", [](const ProbeControl& c) { return c.right > c.left; }))
        << t.Log("tavrik.log");
}
const char* StyleFor(unsigned long key) { return key == XK_Escape ? "audio_select_tab2" : "audio_select_tab3"; }
bool StyleChosen(DialogKeysTest& t, const char* style) {
    return FindProbeControl(*t.driver_, std::string(style) + "#chosen").has_value();
}
std::string initialStyle;
void OpenMusicStyles(DialogKeysTest& t, unsigned long key) {
    t.ClickShown("music_setting_btn");
    ASSERT_TRUE(t.WaitDialog("music_root", true)) << t.Log("tavrik.log");
    if (key == XK_Escape) {
        ASSERT_TRUE(t.Poll(
            [&] {
                for (const char* s :
                     {"audio_select_tab1", "audio_select_tab2", "audio_select_tab3", "audio_select_tab4"})
                    if (StyleChosen(t, s)) initialStyle = s;
                return !initialStyle.empty();
            },
            10s));
        ASSERT_NE(initialStyle, StyleFor(XK_Escape)) << "the styles start at the one Escape's turn picks";
    }
    if (key == 0) return;
    t.ClickShown(StyleFor(key));
    ASSERT_TRUE(t.Poll([&] { return StyleChosen(t, StyleFor(key)); }, 10s));
}
void ShowsStyle(DialogKeysTest& t, const std::string& style) {
    OpenMusicStyles(t, 0);
    EXPECT_TRUE(t.Poll([&] { return StyleChosen(t, style.c_str()); }, 10s)) << "the window opens at " << style;
    t.ClickShown("closebtn");
    ASSERT_TRUE(t.WaitDialog("music_root", false));
}
void MusicStyleKept(DialogKeysTest& t) { ShowsStyle(t, initialStyle); }
void MusicStyleTaken(DialogKeysTest& t) { ShowsStyle(t, StyleFor(XK_Return)); }

void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }

const DialogCase kDialogs[] = {
    {"ResetQuestion",
     {"keyboard"},
     false,
     true,
     "msg_root",
     &ReachKeyboardProfile,
     &OpenResetQuestion,
     &Nothing,
     &ResetDone},
    {"ColourPicker",
     {"mouse"},
     false,
     true,
     "pallet_root",
     &ReachMouseStages,
     &OpenStagePicker,
     &StageKept,
     &StageTakesTheColour},
    {"Settings", {"keyboard"}, false, true, "set_root", &Nothing, &OpenSettings, &SettingsKept, nullptr},
    {"About", {"keyboard"}, true, true, "about_root", &ReachTrayIcon, &OpenAbout, &Nothing, nullptr},
    {"SkinPicker", {"keyboard"}, false, false, "skin_root", &Nothing, &OpenSkinPicker, &Nothing, nullptr},
    {"MusicStyles",
     {"keyboard"},
     false,
     true,
     "music_root",
     &ReachMusicMode,
     &OpenMusicStyles,
     &MusicStyleKept,
     &MusicStyleTaken},
};

TEST_P(DialogKeysTest, EscapeCancelsAndReturnTakesTheDefault) {
    const DialogCase& c = GetParam();
    initialStyle.clear();
    if (c.tray) {
        tray_ = std::make_unique<TestTrayManager>();
        ASSERT_TRUE(tray_->ok());
    }
    StartEmulator(c.products);
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead(c.products.front())) << Log("tavrik.log");
    c.reach(*this);
    if (HasFatalFailure()) return;

    const std::vector<unsigned long> keys = c.afterReturn ? std::vector<unsigned long>{XK_Escape, XK_Return}
                                                          : std::vector<unsigned long>{XK_Escape, XK_Escape};
    for (size_t turn = 0; turn < keys.size(); ++turn) {
        const unsigned long key = keys[turn];
        SCOPED_TRACE(std::string(key == XK_Escape ? "Escape" : "Return") + ", turn " + std::to_string(turn));
        c.open(*this, key);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(WaitDialog(c.root, true)) << Log("tavrik.log");
        ASSERT_TRUE(!c.focused || WaitKeyboardFocus(c.root)) << "the dialog did not take the keyboard";
        if (turn == 0) {
            // Every text of the dialog shows whole.
            for (const ProbeControl& shown : FindProbeListing(*driver_, c.root))
                EXPECT_EQ(shown.name.find("#textcut"), std::string::npos)
                    << shown.name << " \"" << shown.text << "\" is cut at " << shown.right - shown.left << " px";
        }
        driver_->Key(key);
        const bool closed = WaitDialog(c.root, false);
        if (!closed) Screenshot(std::string("dialog_keys_") + c.name + "_open");
        ASSERT_TRUE(closed) << c.name << " stayed open\n" << Log("tavrik.log");
        if (key == XK_Return)
            c.afterReturn(*this);
        else if (turn == 0)
            c.afterEscape(*this);
        if (HasFatalFailure()) return;
        // A dialog opened again after it (for the check) is closed again.
        if (DialogShown(c.root)) {
            ASSERT_TRUE(!c.focused || WaitKeyboardFocus(c.root));
            driver_->Key(XK_Escape);
            ASSERT_TRUE(WaitDialog(c.root, false));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeysTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& info) { return std::string(info.param.name); });

// The viewable top-level windows whose listing has a control of that name.
int WindowsListing(XDriver& driver, const std::string& name) {
    Display* d = driver.display();
    Window root = DefaultRootWindow(d), parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    int found = 0;
    if (XQueryTree(d, root, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            if (!driver.Viewable(children[i])) continue;
            const std::vector<ProbeControl> listing = ReadUiProbe(driver, children[i]);
            if (std::any_of(listing.begin(), listing.end(), [&](const ProbeControl& c) { return c.name == name; }))
                ++found;
        }
    }
    if (children != nullptr) XFree(children);
    return found;
}

// The skin picker leaves the keyboard to the main window, and the keys act
// in the picker only: Return leaves it open and opens no second one (the
// main window's focused skin button would), and the next Escape closes it.
// A click on the skin button while the picker is open closes it, as a drop
// list's button does, and opens no other. The picker's openings are counted
// in the trace; each count is read once a picker opened after it shows, by
// which time every opening before it is traced.
using SkinPickerKeysTest = TavrikSession;

TEST_F(SkinPickerKeysTest, KeysAndASecondClickStayWithTheOnePicker) {
    StartEmulator({"keyboard"});
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    const auto openings = [&] {
        int n = 0;
        std::istringstream log(Log("tavrik.log"));
        for (std::string line; std::getline(log, line);) n += line == "skin picker: opened" ? 1 : 0;
        return n;
    };
    const auto shown = [&] { return !FindProbeListing(*driver_, "skin_root").empty(); };
    const auto open = [&] {
        ASSERT_TRUE(Click("skinbtn")) << Log("tavrik.log");
        ASSERT_TRUE(Poll(shown, 30s)) << "no picker\n" << Log("tavrik.log");
    };

    open();
    if (HasFatalFailure()) return;
    driver_->Key(XK_Return);
    driver_->Key(XK_Escape);
    const bool closed = Poll([&] { return !shown(); }, 30s);
    if (!closed) Screenshot("skin_picker_after_return");
    ASSERT_TRUE(closed) << "a picker stayed open after Return and Escape: " << WindowsListing(*driver_, "skin_root");
    open();
    if (HasFatalFailure()) return;
    EXPECT_EQ(openings(), 2) << "Return opened a picker";

    // The second click on the skin button.
    ASSERT_TRUE(Click("skinbtn"));
    ASSERT_TRUE(Poll([&] { return !shown(); }, 30s)) << "the click left a picker open";
    open();
    if (HasFatalFailure()) return;
    EXPECT_EQ(openings(), 3) << "the click on the skin button of an open picker opened one";
    EXPECT_EQ(WindowsListing(*driver_, "skin_root"), 1);
    Screenshot("skin_picker_single");
    driver_->Key(XK_Escape);
    EXPECT_TRUE(Poll([&] { return !shown(); }, 30s));
}

// The keyboard's lighting mode list: Down marks the next mode and Escape
// leaves the list with the mode it opened with, nothing written; Down and
// Return then choose the next mode, and it reaches the keyboard.
using DropListKeysTest = TavrikSession;

TEST_F(DropListKeysTest, TheOpenListChoosesOnlyOnReturn) {
    const std::string combo = "light_combo_modeSelect";
    StartEmulator({"keyboard"});
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");
    const auto reports = [&] { return CommandReports(EmulatorCommand("record keyboard"), "keyboard"); };
    // The page's first block is written before anything is looked at.
    ASSERT_TRUE(Poll([&] { return FindBracketed(reports(), kWriteParams).has_value(); }, 30s)) << Log("tavrik.log");
    EmulatorCommand("clear keyboard");
    // The keyboard's lighting mode.
    const auto peekMode = [&] {
        std::smatch m;
        for (const std::string& line : EmulatorCommand("peek keyboard block 0", "block"))
            if (std::regex_search(line, m, std::regex(R"( mode (\d+) )"))) return m[1].str();
        return std::string("<none>");
    };
    const std::string modeBefore = peekMode();
    ASSERT_NE(modeBefore, "<none>");

    // "<current> <count> <enabled>" of the list.
    const auto listState = [&] {
        const auto c = FindProbeControl(*driver_, combo + "#list");
        return c ? c->text : std::string();
    };
    const std::string before = listState();
    int current = -1, count = 0;
    ASSERT_TRUE(std::istringstream(before) >> current >> count) << before;
    ASSERT_GE(current, 0);
    const std::string text = FindProbeControl(*driver_, combo)->text;
    // The next mode down, or up from the last one.
    const bool down = current + 1 < count;
    const int next = down ? current + 1 : current - 1;
    const unsigned long arrow = down ? XK_Down : XK_Up;
    const std::string markedRow = combo + "/" + std::to_string(next);
    const auto isRow = [&](const ProbeControl& c) { return c.name.rfind(combo + "/", 0) == 0; };

    ASSERT_TRUE(Click(combo));
    std::vector<ProbeControl> rows;
    ASSERT_TRUE(Poll([&] { return !(rows = TopmostListingWith(*driver_, isRow)).empty(); }, 10s));
    ASSERT_TRUE(WaitForKeyboardFocus(*driver_, isRow));
    driver_->Key(arrow);
    ASSERT_TRUE(Poll(
        [&] {
            rows = TopmostListingWith(*driver_, isRow);
            for (const ProbeControl& r : rows)
                if (r.name == markedRow + "#chosen") return true;
            return false;
        },
        10s))
        << "the next row is not marked";
    Screenshot("drop_list_after_down");
    std::string nextText;
    for (const ProbeControl& r : rows)
        if (r.name == markedRow) nextText = r.text;
    ASSERT_FALSE(nextText.empty());
    ASSERT_NE(nextText, text);
    EXPECT_EQ(FindProbeControl(*driver_, combo)->text, text) << "the combo shows the mark as its choice";
    driver_->Key(XK_Escape);
    ASSERT_TRUE(Poll([&] { return TopmostListingWith(*driver_, isRow).empty(); }, 10s));
    EXPECT_EQ(FindProbeControl(*driver_, combo)->text, text);
    EXPECT_EQ(listState(), before);

    // Down and Return choose the next mode: the page shows it and the
    // keyboard gets it, in the one block written since the list first opened.
    ASSERT_TRUE(Click(combo));
    ASSERT_TRUE(Poll([&] { return !TopmostListingWith(*driver_, isRow).empty(); }, 10s));
    ASSERT_TRUE(WaitForKeyboardFocus(*driver_, isRow));
    driver_->Key(arrow);
    ASSERT_TRUE(Poll(
        [&] {
            for (const ProbeControl& r : TopmostListingWith(*driver_, isRow))
                if (r.name == markedRow + "#chosen") return true;
            return false;
        },
        10s));
    driver_->Key(XK_Return);
    EXPECT_TRUE(WaitForControl(
        combo, [&](const ProbeControl& c) { return c.text == nextText; }, 10s))
        << FindProbeControl(*driver_, combo)->text;
    std::vector<std::vector<uint8_t>> written;
    std::optional<size_t> block;
    ASSERT_TRUE(Poll(
        [&] {
            written = reports();
            return (block = FindBracketed(written, kWriteParams)).has_value();
        },
        30s))
        << Log("tavrik.log");
    EXPECT_EQ(Runs(written, kWriteParams), 1) << "lighting writes: the Escape must write none";
    // The mode written is the keyboard's now, and not the one it had.
    const std::string after = peekMode();
    EXPECT_NE(after, modeBefore);
    EXPECT_EQ(after, std::to_string(written[*block][9]));
}

}  // namespace
}  // namespace tavrik::test
