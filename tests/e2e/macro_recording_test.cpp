// End to end, recording a macro: on the keyboard's macro page the user adds
// a macro, records keys typed on the desktop (XTest, seen by the program's
// keyboard hook) and clicks, and the macro file holds the steps. Two keys
// with a pause between them keep their timing; clicks on the program's own
// window (Save, which ends the recording, and another control) are no
// steps, while a click on the desktop beside the window is.

#include "tests/e2e/tavrik_session.h"
#include "tests/e2e/user_files.h"

#include <X11/keysym.h>
#include <json/json.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include <thread>

#include "platform/files/folders.h"
#include "platform/files/utf8.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

// Whether the keyboard's macro list names a macro.
bool MacroListed() {
    const auto list = ReadJsonFile(KeyboardFolder() / "macro.config");
    return list && (*list)["MacroInfo"].isArray() && !(*list)["MacroInfo"].empty();
}

// The events of the first macro of the keyboard's macro list.
Json::Value FirstMacroEvents() {
    const auto list = ReadJsonFile(KeyboardFolder() / "macro.config");
    if (!list || !(*list)["MacroInfo"].isArray() || (*list)["MacroInfo"].empty()) return Json::Value();
    const std::string guid = (*list)["MacroInfo"][0]["Guid"].asString();
    const auto macro = ReadJsonFile(KeyboardFolder() / (guid + ".mac"));
    return macro ? (*macro)["Events"] : Json::Value();
}

int DelayOf(const Json::Value& event) {
    const Json::Value& d = event["Delay"];
    return d.isString() ? std::atoi(d.asCString()) : d.asInt();
}

class MacroRecordingTest : public TavrikSession {
protected:
    // The keyboard's macro page with a new macro, recording.
    void StartRecordingANewMacro() {
        StartEmulator({"keyboard"});
        StartOnTheKeyboardPage();
        if (HasFatalFailure()) return;

        // The macro page, and a new macro after the confirmation.
        ASSERT_TRUE(Click("macro_Op_tab"));
        ASSERT_TRUE(Click("macro_btn_name_add"));
        ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
        ASSERT_TRUE(Poll([] { return MacroListed(); }, 30s)) << Log("tavrik.log");

        // The stop button shows once the page has taken the click, which
        // installs the hooks in the same turn.
        ASSERT_TRUE(Click("macro_btn_starredio"));
        ASSERT_TRUE(WaitForControl("macro_btn_stopredio", [](const ProbeControl& c) { return c.right > c.left; }))
            << Log("tavrik.log");
    }

    // Waits until the recording has added its step `count` (the program's
    // trace says so; the action list shows only a few rows). The steps come
    // in the order the hooks saw the keys and buttons.
    bool WaitForSteps(size_t count) {
        return WaitForLogMatch("tavrik.log", "recording: step " + std::to_string(count) + " added", 30s);
    }

    // Waits until the first macro's file holds `count` steps.
    Json::Value WaitForSavedSteps(size_t count) {
        Json::Value events;
        Poll(
            [&] {
                events = FirstMacroEvents();
                return events.isArray() && events.size() >= count;
            },
            30s);
        return events;
    }

    // The buttons (key usages or mouse button masks) and actions of steps.
    struct SavedStep {
        int type;
        int button;
        std::string action;
        bool operator==(const SavedStep&) const = default;
        friend void PrintTo(const SavedStep& s, std::ostream* out) {
            *out << "type " << s.type << " button " << s.button << " " << s.action;
        }
    };
    static std::vector<SavedStep> StepsOf(const Json::Value& events) {
        std::vector<SavedStep> steps;
        for (const Json::Value& e : events)
            steps.push_back({e["Type"].asInt(), e["Button"].asInt(), e["Action"].asString()});
        return steps;
    }
};

TEST_F(MacroRecordingTest, TwoKeysWithAPauseBecomeFourTimedSteps) {
    ASSERT_NO_FATAL_FAILURE(StartRecordingANewMacro());

    // Record: A, a pause, B.
    driver_->Key(XK_a);
    std::this_thread::sleep_for(600ms);
    driver_->Key(XK_b);

    ASSERT_TRUE(WaitForSteps(4)) << Log("tavrik.log");

    // Stop (the record button is back once the page has taken it), then
    // save.
    ASSERT_TRUE(Click("macro_btn_stopredio"));
    ASSERT_TRUE(WaitForControl("macro_btn_starredio", [](const ProbeControl& c) { return c.right > c.left; }));
    ASSERT_TRUE(Click("macro_btn_save"));

    // The file: key A down and up, key B down and up, with the pause.
    const Json::Value events = WaitForSavedSteps(4);
    ASSERT_EQ(events.size(), 4u) << events.toStyledString() << Log("tavrik.log");
    const struct {
        int button;
        const char* action;
    } expected[] = {{4, "down"}, {4, "up"}, {5, "down"}, {5, "up"}};
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i]["Type"].asInt(), 10);
        EXPECT_EQ(events[i]["Button"].asInt(), expected[i].button);
        EXPECT_EQ(events[i]["Action"].asString(), expected[i].action);
    }
    // The pause between A's release and B's press is kept, however late the
    // program reads and handles the keys: the server stamped A's release
    // before the driver's sync returned and B's press after the sleep. The
    // margin is what moving the server's times onto the program's clock may
    // lose when its first reading of the server's clock came late.
    EXPECT_GE(DelayOf(events[1]), 550) << events.toStyledString();
    Screenshot("macro_recording");
}

// h, a click on the page's "Fixed delay", i, Enter, then a click on Save:
// Save ends the recording and saves it, and the macro holds the six key
// steps alone.
TEST_F(MacroRecordingTest, ClicksOnTheProgramAreNoStepsAndSaveEndsTheRecording) {
    ASSERT_NO_FATAL_FAILURE(StartRecordingANewMacro());

    driver_->Key(XK_h);
    ASSERT_TRUE(Click("macro_check_time"));
    driver_->Key(XK_i);
    driver_->Key(XK_Return);
    // The keys come after the click in the hooks' order: with their six
    // steps shown, the click has been handled.
    ASSERT_TRUE(WaitForSteps(6)) << Log("tavrik.log");

    ASSERT_TRUE(Click("macro_btn_save"));
    ASSERT_TRUE(WaitForControl("macro_btn_starredio", [](const ProbeControl& c) { return c.right > c.left; }))
        << "Save ends the recording" << Log("tavrik.log");

    const Json::Value events = WaitForSavedSteps(6);
    const std::vector<SavedStep> keys = {{10, 0x0B, "down"}, {10, 0x0B, "up"},   {10, 0x0C, "down"},
                                         {10, 0x0C, "up"},   {10, 0x28, "down"}, {10, 0x28, "up"}};
    EXPECT_EQ(StepsOf(events), keys) << events.toStyledString();
    Screenshot("macro_recording_save_click");
}

// A click on the desktop beside the window is a step of the macro.
TEST_F(MacroRecordingTest, AClickBesideTheWindowIsRecorded) {
    ASSERT_NO_FATAL_FAILURE(StartRecordingANewMacro());
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(driver_->Geometry(FindMainWindow(), x, y, width, height));
    // Below the window, or above it where the screen ends below it.
    const int screenHeight = DisplayHeight(driver_->display(), DefaultScreen(driver_->display()));
    const int besideY = y + height + 10 < screenHeight ? y + height + 10 : y - 10;
    ASSERT_GE(besideY, 0) << "the window leaves no room on the screen";

    driver_->Key(XK_h);
    driver_->Click(x + width / 2, besideY);
    driver_->Key(XK_i);
    ASSERT_TRUE(WaitForSteps(6)) << Log("tavrik.log");
    ASSERT_TRUE(Click("macro_btn_stopredio"));
    ASSERT_TRUE(WaitForControl("macro_btn_starredio", [](const ProbeControl& c) { return c.right > c.left; }));

    const Json::Value events = WaitForSavedSteps(6);
    const std::vector<SavedStep> steps = {{10, 0x0B, "down"}, {10, 0x0B, "up"},   {1, 0x01, "down"},
                                          {1, 0x01, "up"},    {10, 0x0C, "down"}, {10, 0x0C, "up"}};
    EXPECT_EQ(StepsOf(events), steps) << events.toStyledString();
}

}  // namespace
}  // namespace tavrik::test
