// The eight record handlers with injected hook records and the page's clock,
// and the keyboard hook procedure's answers.
#include "tests/pages/macro_page_fixture.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "link/registered_messages.h"
#include "pages/device_hook.h"
#include "pages/macro_action_row.h"
#include "platform/hooks/injected_input_source.h"
#include "platform/hooks/key_trap.h"
#include "platform/ui/win_window_api.h"
#include "tests/x11/hook_recorder.h"

namespace macrotest {
namespace {

// Two different scan codes, so a press of B after A is a second key, not a repeat of the first.
constexpr uint32_t kScanA = 0x1E;
constexpr uint32_t kScanB = 0x30;

class RecordTest : public MacroPageTest {
protected:
    void SetUp() override {
        MacroPageTest::SetUp();
        // The lambda reads now_ through this at each call, so tests move the page's clock by
        // changing now_; an after-each-test hook restores the system clock.
        SetMacroClock([this] { return now_; });
        // One list entry, so row 0 of the macro list is "m" with id g1.
        WriteList({{"m", "g1"}});
    }

    // Opens the page with macro "m" (holding `oldSteps` steps) selected.
    CMacroControlUI* OpenRecording(int oldSteps = 0) {
        // Without old steps, no g1.mac is written before the page loads.
        if (oldSteps > 0) WriteMacro("g1", Steps(oldSteps));
        CMacroControlUI* page = OpenPage();
        Macros()->SelectItem(0);
        page->LoadSelectedMacro();
        return page;
    }

    // The handlers by place: End, Before, After, Replace.
    enum Place { End, Before, After, Replace };
    // Only scanCode, flags and time are set; the handler gets the record's address in LPARAM,
    // which is valid only for the call.
    void Key(Place place, bool down, uint32_t scan, uint32_t flags = 0) {
        win::KBDLLHOOKSTRUCT record;
        record.scanCode = scan;
        record.flags = flags;
        record.time = Happened();
        // 0x100 and 0x101 are the Windows WM_KEYDOWN and WM_KEYUP values.
        const WPARAM w = down ? 0x100 : 0x101;
        const LPARAM l = reinterpret_cast<LPARAM>(&record);
        switch (place) {
            case End:
                page_->OnRecordKey(w, l);
                break;
            case Before:
                page_->OnRecordKeyBefore(w, l);
                break;
            case After:
                page_->OnRecordKeyAfter(w, l);
                break;
            case Replace:
                page_->OnRecordKeyReplace(w, l);
                break;
        }
    }
    // The default point, 2000 by 2000, lies beyond the page window's 900 by 600 size.
    void Mouse(Place place, WPARAM message, int x = 2000, int y = 2000, uint32_t data = 0) {
        MouseHookRecord record;
        record.x = x;
        record.y = y;
        record.mouseData = data;
        record.time = Happened();
        const LPARAM l = reinterpret_cast<LPARAM>(&record);
        switch (place) {
            case End:
                page_->OnRecordMouse(message, l);
                break;
            case Before:
                page_->OnRecordMouseBefore(message, l);
                break;
            case After:
                page_->OnRecordMouseAfter(message, l);
                break;
            case Replace:
                page_->OnRecordMouseReplace(message, l);
                break;
        }
    }
    std::vector<std::string> Delays() {
        std::vector<std::string> d;
        for (int i = 0; i < Actions()->GetCount(); ++i) {
            // Checks that the row's delay edit shows the same text as the stored step before it
            // collects the stored delay.
            EXPECT_EQ(WideToUtf8(DelayText(i)), Step(i)["Delay"].asString()) << "row " << i;
            d.push_back(Step(i)["Delay"].asString());
        }
        return d;
    }
    // Copies each wide character to one byte, which is enough for the ASCII digits and control
    // names passed here.
    static std::string WideToUtf8(const std::wstring& w) { return std::string(w.begin(), w.end()); }

    // The records' time: when the event happened, by default when the page
    // handles it.
    uint32_t Happened() const { return happened_.value_or(now_); }

    // Tests move this forward to stand for time passing between handled events.
    uint32_t now_ = 100000;  // the page's clock
    // When empty, each record carries now_; LateCases set it to give events times earlier than
    // when they are handled.
    std::optional<uint32_t> happened_;
};

// Three steps 3 ms and then 70 s apart, by key or by button, in each delay mode.
struct DelayCase {
    const char* name;
    bool mouse;
    int delayMode;
    std::vector<std::string> delays;
};

// Worked trace in recorded mode: events are handled 500, 3 and 70000 ms apart. The first step gets
// 3 ms, raised to 10, the second gets 70000, capped at 65535, and the last row gets 10. With no
// delay only the last row keeps 10, and fixed mode gives each row the 200 typed in the edit.
const DelayCase kDelayCases[] = {
    {"KeyRecorded", false, kDelayRecorded, {"10", "65535", "10"}},
    {"MouseRecorded", true, kDelayRecorded, {"10", "65535", "10"}},
    {"KeyNone", false, kDelayNone, {"0", "0", "10"}},
    {"MouseNone", true, kDelayNone, {"0", "0", "10"}},
    {"KeyFixed", false, kDelayFixed, {"200", "200", "200"}},
    {"MouseFixed", true, kDelayFixed, {"200", "200", "200"}},
};

// Tests name the case in their messages, not its bytes.
void PrintTo(const DelayCase& c, std::ostream* out) { *out << c.name; }

class DelayCases : public RecordTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayCases, StepsGetTheTimeUntilTheNext) {
    const DelayCase& c = GetParam();
    CMacroControlUI* page = OpenRecording();
    // Read only in fixed mode, when the recording begins.
    Edit(L"macro_fixed_time_edit")->SetText(L"200");
    page->BeginRecording(c.delayMode);
    // The first event comes 500 ms after the start, yet as the only row of an empty macro it gets
    // 10.
    now_ += 500;
    if (c.mouse)
        Mouse(End, 0x201);
    else
        Key(End, true, kScanA);
    ASSERT_EQ(Actions()->GetCount(), 1);
    EXPECT_EQ(Step(0)["Delay"].asString(), "10") << "the first step of an empty macro";
    // A 3 ms gap, below the 10 that recorded mode expects as its floor.
    now_ += 3;
    if (c.mouse)
        Mouse(End, 0x202);
    else
        Key(End, false, kScanA);
    // A 70000 ms gap, more than the 65535 that recorded mode stores.
    now_ += 70000;
    if (c.mouse)
        Mouse(End, 0x204);
    else
        Key(End, true, kScanB);
    EXPECT_EQ(Delays(), c.delays);
    EXPECT_EQ(Actions()->GetCurSel(), 2) << "the new row is selected";
    // The third event is a right button down or key B; the type and button numbers are the page's
    // own codes.
    EXPECT_EQ(Step(2)["Type"].asInt(), c.mouse ? 1 : 10);
    EXPECT_EQ(Step(2)["Button"].asInt(), c.mouse ? 0x02 : 0x05);
}

// Names each instance after its case, so a failure reads as
// Modes/DelayCases.StepsGetTheTimeUntilTheNext/KeyRecorded.
INSTANTIATE_TEST_SUITE_P(Modes, DelayCases, ::testing::ValuesIn(kDelayCases),
                         [](const ::testing::TestParamInfo<DelayCase>& info) { return std::string(info.param.name); });

// On a busy machine the page handles the hooks' events late and bunched: the
// delays come from when the steps happened (their records' times), the first
// step's from the time the recording began.
struct LateCase {
    const char* name;
    bool mouse;
    int oldSteps;
    bool afterFirst;            // inserted after the first old step, else appended
    std::vector<int> happened;  // ms after the recording began
    std::vector<std::string> delays;
};

// Worked trace for KeysPressedApart: events at 100, 700 and 1900 ms give 700-100=600 and
// 1900-700=1200, and the last row gets 10. The 5000 ms wait before handling changes nothing. In
// InsertedAfterTheSelectedStep, the selected old row 0 gets 300 from the start, the new rows get
// 150 and 10, and the old last row keeps 20.
const LateCase kLateCases[] = {
    {"KeysPressedApart", false, 0, false, {100, 700, 1900}, {"600", "1200", "10"}},
    {"ButtonsPressedApart", true, 0, false, {100, 700, 1900}, {"600", "1200", "10"}},
    {"AppendedAfterOldSteps", false, 2, false, {1234}, {"20", "1234", "10"}},
    {"InsertedAfterTheSelectedStep", true, 2, true, {300, 450}, {"300", "150", "10", "20"}},
    // A key pressed just before the recording began, handed over after it.
    {"BeforeTheStart", false, 2, false, {-50, 40}, {"20", "10", "90", "10"}},
};

void PrintTo(const LateCase& c, std::ostream* out) { *out << c.name; }

class LateCases : public RecordTest, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateCases, DelaysComeFromTheTimesTheStepsHappened) {
    const LateCase& c = GetParam();
    CMacroControlUI* page = OpenRecording(c.oldSteps);
    // The After handlers need a selected step to insert after.
    if (c.afterFirst) Actions()->SelectItem(0);
    page->BeginRecording(kDelayRecorded);
    // Captured before the clock moves, so happened times are measured from the recording's start.
    const uint32_t start = now_;
    now_ += 5000;  // every step is handled at once, long after the last happened
    // Index i picks the i-th event: key A down, A up, B down, or left down, left up, right down.
    // No case has more than three times.
    const uint32_t scans[] = {kScanA, kScanA, kScanB};
    const WPARAM buttons[] = {0x201, 0x202, 0x204};
    const Place place = c.afterFirst ? After : End;
    for (size_t i = 0; i < c.happened.size(); ++i) {
        // A negative time wraps through uint32_t to before start. In BeforeTheStart, -50 and 40
        // give the new rows 90 and 10, and the last old row gets 10.
        happened_ = start + uint32_t(c.happened[i]);
        if (c.mouse)
            Mouse(place, buttons[i]);
        else
            Key(place, i != 1, scans[i]);
    }
    EXPECT_EQ(Delays(), c.delays);
}

INSTANTIATE_TEST_SUITE_P(HandledLate, LateCases, ::testing::ValuesIn(kLateCases),
                         [](const ::testing::TestParamInfo<LateCase>& info) { return std::string(info.param.name); });

// The first old step keeps its 20; the last one gets the 1234 ms from the start to the key, and
// the new row gets 10.
TEST_F(RecordTest, AppendingGivesTheLastOldStepTheTimeFromTheStart) {
    CMacroControlUI* page = OpenRecording(2);
    page->BeginRecording(kDelayRecorded);
    now_ += 1234;
    Key(End, true, kScanA);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"20", "1234", "10"}));
}

// Selecting row 0 and inserting before it puts the down and the up at rows 0 and 1. The down gets
// the 60 ms to the up, the up gets 10, and both old rows keep 20.
TEST_F(RecordTest, InsertingBeforeTheFirstStepChangesNoOtherRow) {
    CMacroControlUI* page = OpenRecording(2);
    Actions()->SelectItem(0);
    page->BeginRecording(kDelayRecorded);
    now_ += 40;
    Key(Before, true, kScanA);
    now_ += 60;
    Key(Before, false, kScanA);
    ASSERT_EQ(Actions()->GetCount(), 4);
    EXPECT_EQ(Step(0)["Type"].asInt(), 10);
    EXPECT_EQ(Step(0)["Action"].asString(), "down");
    EXPECT_EQ(Step(1)["Action"].asString(), "up");
    EXPECT_EQ(Delays(), (std::vector<std::string>{"60", "10", "20", "20"}));
    EXPECT_EQ(Actions()->GetCurSel(), 2) << "the step the inserts go before";
}

TEST_F(RecordTest, InsertingAfterTheSelectedStepGivesItTheDelay) {
    CMacroControlUI* page = OpenRecording(2);
    Actions()->SelectItem(0);
    page->BeginRecording(kDelayNone);
    // 0x207 is the middle button down; with no delay, the selected row 0 gets 0 and the inserted
    // row gets 10.
    Mouse(After, 0x207);
    ASSERT_EQ(Actions()->GetCount(), 3);
    EXPECT_EQ(Step(1)["Button"].asInt(), 0x04);
    EXPECT_EQ(Delays(), (std::vector<std::string>{"0", "10", "20"}));
    EXPECT_EQ(Actions()->GetCurSel(), 1);
    // With nothing selected, the After and Before handlers add no row.
    Actions()->UnSelectAllItems();
    Mouse(After, 0x208);
    Key(Before, true, kScanA);
    EXPECT_EQ(Actions()->GetCount(), 3) << "the inserts need a selected step";
}

TEST_F(RecordTest, AReplaceKeepsTheActionAndDelay) {
    CMacroControlUI* page = OpenRecording(2);
    Actions()->SelectItem(1);  // a release of the left button
    page->BeginRecording(kDelayNone);
    // A key press replaces the selected release: the type and button change, while the action
    // stays up and the delay stays 20.
    Key(Replace, true, kScanB);
    EXPECT_EQ(Step(1)["Action"].asString(), "up");
    EXPECT_EQ(Step(1)["Type"].asInt(), 10);
    EXPECT_EQ(Step(1)["Button"].asInt(), 0x05);
    EXPECT_EQ(Step(1)["Delay"].asString(), "20");
    // A right button down then replaces the key in the same way.
    Mouse(Replace, 0x204);
    EXPECT_EQ(Step(1)["Type"].asInt(), 1);
    EXPECT_EQ(Step(1)["Button"].asInt(), 0x02);
    EXPECT_EQ(Step(1)["Action"].asString(), "up");
    EXPECT_EQ(Actions()->GetCount(), 2);
}

TEST_F(RecordTest, AHeldKeyGivesOnePressAndOneRelease) {
    CMacroControlUI* page = OpenRecording();
    page->BeginRecording(kDelayNone);
    // Four downs of a held key, with no up between them, record one press.
    for (int i = 0; i < 4; ++i) Key(End, true, kScanA);
    Key(End, false, kScanA);
    ASSERT_EQ(Actions()->GetCount(), 2);
    EXPECT_EQ(Step(0)["Action"].asString(), "down");
    EXPECT_EQ(Step(1)["Action"].asString(), "up");
    // Right Ctrl (extended) is the modifier bit 0x10; a key the tables lack adds nothing.
    Key(End, true, 0x1D, win::LLKHF_EXTENDED);
    Key(End, true, 0x7F);
    ASSERT_EQ(Actions()->GetCount(), 3);
    EXPECT_EQ(Step(2)["Type"].asInt(), 9);
    EXPECT_EQ(Step(2)["Button"].asInt(), 0x10);
}

TEST_F(RecordTest, ASecondRecordingKeepsItsFirstPress) {
    CMacroControlUI* page = OpenRecording();
    page->BeginRecording(kDelayNone);
    Key(End, true, kScanA);
    Mouse(End, 0x201);
    // After EndRecording, the next recording records A's press again even though no release came
    // between, so each recording adds two rows.
    page->EndRecording();
    page->BeginRecording(kDelayNone);
    Key(End, true, kScanA);
    Mouse(End, 0x201);
    EXPECT_EQ(Actions()->GetCount(), 4);
}

// Where a button goes down or up: on a control of the page, an empty place
// of its window, another window of the program, or the desktop.
enum Where { kOnStop, kOnSave, kOnFixedDelay, kOnEmptyPlace, kOnOtherWindow, kOnHiddenWindow, kOnDesktop };

struct ClickCase {
    const char* name;
    std::vector<std::pair<WPARAM, Where>> events;
    std::vector<int> steps;  // the buttons (masks) of the steps recorded, in order
};

// Each event lands at the centre of a named control or at a fixed point. A release is judged by
// its press when one was recorded, otherwise by where it lands.
const ClickCase kClickCases[] = {
    {"StopIsNoStep", {{0x201, kOnStop}, {0x202, kOnStop}}, {}},
    {"SaveIsNoStep", {{0x201, kOnSave}, {0x202, kOnSave}}, {}},
    {"AnotherControlIsNoStep", {{0x201, kOnFixedDelay}, {0x202, kOnFixedDelay}}, {}},
    {"AnEmptyPlaceOfTheWindowIsNoStep", {{0x201, kOnEmptyPlace}, {0x202, kOnEmptyPlace}}, {}},
    {"TheRightButtonOnTheWindowIsNoStep", {{0x204, kOnSave}, {0x205, kOnSave}}, {}},
    {"TheMiddleButtonOnTheWindowIsNoStep", {{0x207, kOnEmptyPlace}, {0x208, kOnEmptyPlace}}, {}},
    {"AnotherWindowOfTheProgramIsNoStep", {{0x201, kOnOtherWindow}, {0x202, kOnOtherWindow}}, {}},
    {"TheDesktopIsAStep", {{0x201, kOnDesktop}, {0x202, kOnDesktop}}, {0x01, 0x01}},
    {"WhereAHiddenWindowWouldBeIsAStep", {{0x204, kOnHiddenWindow}, {0x205, kOnHiddenWindow}}, {0x02, 0x02}},
    // The release follows its press: a drag out of a window, or into one.
    {"APressOnTheWindowReleasedOnTheDesktopIsNoStep", {{0x201, kOnSave}, {0x202, kOnDesktop}}, {}},
    {"APressOnTheDesktopReleasedOnTheWindowIsAStep", {{0x201, kOnDesktop}, {0x202, kOnSave}}, {0x01, 0x01}},
    // A release whose press came before the recording goes by its place.
    {"AReleaseOnTheWindowAloneIsNoStep", {{0x202, kOnStop}}, {}},
    {"AReleaseOnTheDesktopAloneIsAStep", {{0x202, kOnDesktop}}, {0x01}},
    {"ClicksOnTheDesktopAroundOneOnTheWindow",
     {{0x201, kOnDesktop},
      {0x202, kOnDesktop},
      {0x201, kOnSave},
      {0x202, kOnSave},
      {0x204, kOnDesktop},
      {0x205, kOnDesktop}},
     {0x01, 0x01, 0x02, 0x02}},
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.name; }

class ClickCases : public RecordTest, public ::testing::WithParamInterface<ClickCase> {
protected:
    // The screen point of a place.
    win::POINT At(Where where) {
        // Takes a named control's centre in client coordinates and converts it to screen
        // coordinates; a missing or hidden control fails the expectation and gives the window's
        // client origin.
        const auto centreOf = [this](const wchar_t* name) {
            CControlUI* control = window_->Find<CControlUI>(name);
            EXPECT_TRUE(control && control->IsVisible()) << WideToUtf8(name);
            win::POINT at = control ? CentreOf(control) : win::POINT{};
            win::ClientToScreen(window_->GetHWND(), &at);
            return at;
        };
        switch (where) {
            case kOnStop:
                return centreOf(L"macro_btn_stopredio");
            case kOnSave:
                return centreOf(L"macro_btn_save");
            case kOnFixedDelay:
                return centreOf(L"macro_check_time");
            case kOnEmptyPlace:
                // Just inside the page window's bottom-right corner.
                return {kPageWidth - 2, kPageHeight - 2};
            case kOnOtherWindow:
                return {kOtherLeft + 10, kOtherTop + 10};
            case kOnHiddenWindow:
                return {kHiddenLeft + 10, kHiddenTop + 10};
            case kOnDesktop:
                break;
        }
        // The desktop point lies outside the page window and outside the other two, which span
        // 1000 to 1200 across.
        return {1500, 900};
    }

    static constexpr int kPageWidth = 900, kPageHeight = 600;  // the page's window, at the screen's origin
    static constexpr int kOtherLeft = 1000, kOtherTop = 100;
    static constexpr int kHiddenLeft = 1000, kHiddenTop = 500;
};

TEST_P(ClickCases, AClickOnTheProgramsOwnWindowsIsNoStep) {
    const ClickCase& c = GetParam();
    CMacroControlUI* page = OpenRecording();
    // Two more windows of the program beside the page's: one shown, one hidden.
    SkinWindow* other = Open("<Window size=\"200,200\"><VerticalLayout/></Window>", 200, 200);
    // The shown window spans 1000 to 1200 across and 100 to 300 down.
    win::MoveWindow(other->GetHWND(), kOtherLeft, kOtherTop, 200, 200, TRUE);
    SkinWindow* hidden = Open("<Window size=\"200,200\"><VerticalLayout/></Window>", 200, 200);
    win::MoveWindow(hidden->GetHWND(), kHiddenLeft, kHiddenTop, 200, 200, TRUE);
    // Hidden, so clicks where it sits fall through to the desktop and count as steps.
    win::ShowWindow(hidden->GetHWND(), win::SW_HIDE);
    page->BeginRecording(kDelayNone);
    // Repaints after BeginRecording so the controls the clicks aim at are laid out; the assert
    // checks that the page window's right edge is at kPageWidth.
    Repaint(window_);
    ASSERT_EQ(window_->GetWindowRect().right, kPageWidth);
    for (const auto& [message, where] : c.events) {
        const win::POINT at = At(where);
        Mouse(End, message, at.x, at.y);
    }
    std::vector<int> steps;
    // Collects each row's button mask, in row order, to compare with the case.
    for (int i = 0; i < Actions()->GetCount(); ++i) steps.push_back(Step(i)["Button"].asInt());
    EXPECT_EQ(steps, c.steps);
    // Ending the recording brings back the start button and hides the stop button.
    page->EndRecording();
    EXPECT_TRUE(window_->Find<CControlUI>(L"macro_btn_starredio")->IsVisible());
    EXPECT_FALSE(window_->Find<CControlUI>(L"macro_btn_stopredio")->IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Places, ClickCases, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordTest, ForwardAndBackComeFromTheMouseData) {
    CMacroControlUI* page = OpenRecording();
    page->BeginRecording(kDelayNone);
    // 0x20B and 0x20C are the X button down and up, and the high word of mouseData tells which
    // button; the test expects 2 to record mask 0x10 and 1 to record mask 0x08.
    Mouse(End, 0x20B, 2000, 2000, 2u << 16);
    Mouse(End, 0x20C, 2000, 2000, 1u << 16);
    // A high word of 0 and the wheel message add no row, so the count stays at 2.
    Mouse(End, 0x20B, 2000, 2000, 0);
    Mouse(End, 0x20A, 2000, 2000, 120u << 16);
    ASSERT_EQ(Actions()->GetCount(), 2);
    EXPECT_EQ(Step(0)["Button"].asInt(), 0x10);
    EXPECT_EQ(Step(0)["Action"].asString(), "down");
    EXPECT_EQ(Step(1)["Button"].asInt(), 0x08);
    EXPECT_EQ(Step(1)["Action"].asString(), "up");
}

TEST_F(RecordTest, TheReplaceHandlersFollowTheirOwn250Rules) {
    // 250 old steps, the count the key handlers check; row 1 is a release.
    CMacroControlUI* page = OpenRecording(250);
    Actions()->SelectItem(1);
    page->BeginRecording(kDelayNone);
    Mouse(Replace, 0x204);
    EXPECT_EQ(Step(1)["Button"].asInt(), 0x02) << "the mouse replace has no limit";
    EXPECT_EQ(Actions()->GetCount(), 250);
    // At 250 rows the key replace appends a row with empty user data and leaves row 1 as the mouse
    // replace made it.
    Key(Replace, true, kScanA);
    EXPECT_EQ(Step(1)["Type"].asInt(), 1) << "the key replace replaces nothing at 250";
    ASSERT_EQ(Actions()->GetCount(), 251);
    EXPECT_TRUE(Actions()->GetItemAt(250)->GetUserData().IsEmpty());
    Key(End, true, kScanB);
    EXPECT_EQ(Actions()->GetCount(), 252);
    // Saving writes 250 events even though the list shows 252 rows.
    page->SaveSelectedMacro();
    EXPECT_EQ(ReadMacro("g1")["Events"].size(), 250u);
}

TEST_F(RecordTest, TheFixedDelayIsReadWithinItsBounds) {
    CMacroControlUI* page = OpenRecording();
    const struct {
        const wchar_t* typed;
        int fixed;
        const wchar_t* shown;
        size_t messages;
    } rows[] = {{L"70000", 65535, L"65535", 0}, {L"3", 10, L"10", 1}, {L"", 10, L"10", 2}, {L"200", 200, L"200", 2}};
    for (const auto& r : rows) {
        Edit(L"macro_fixed_time_edit")->SetText(r.typed);
        page->BeginRecording(kDelayFixed);
        EXPECT_EQ(page->GetFixedDelay(), r.fixed);
        EXPECT_EQ(Edit(L"macro_fixed_time_edit")->GetText().str(), r.shown);
        ASSERT_EQ(Messages().size(), r.messages);
        // Ends each recording so that the next BeginRecording reads the edit again.
        page->EndRecording();
    }
    EXPECT_EQ(Messages().back(), L"message_text_31");
}

// The keyboard hook procedure with injected input: HC_ACTION sends the mode's
// message and swallows every key but the lock keys; another code passes on.
TEST_F(RecordTest, TheKeyboardProcedureSendsSwallowsAndPassesOn) {
    // The input source the hooks grab; its KeyboardGrabbed reports whether the grab is held.
    tavrik::hooks::InjectedInput input;
    OpenPage();
    // Clears earlier reports, so the size checks below count only this test's messages.
    tavrik::test::ClearHooked();
    // The window the hooks report to; the recorder lists the messages it receives.
    win::HWND target = tavrik::test::CreateMouseReportWindow();
    {
        CDeviceHook hook;
        // SetHook returns 1 on success and 0 on failure, as the later call shows.
        ASSERT_EQ(hook.SetHook(CDeviceHook::kRecordAtEnd, target, true, true), 1);
        win::KBDLLHOOKSTRUCT a{0x41, kScanA, 0, 0, 0};
        // A code other than HC_ACTION returns 0 and sends nothing.
        EXPECT_EQ(CDeviceHook::KeyboardProc(-1, 0x100, reinterpret_cast<LPARAM>(&a)), 0);
        EXPECT_TRUE(tavrik::test::Hooked().mouse.empty()) << "no message for another code";
        // HC_ACTION with an ordinary key returns 1, swallowing it, and sends the record-at-end key
        // message.
        EXPECT_EQ(CDeviceHook::KeyboardProc(win::HC_ACTION, 0x100, reinterpret_cast<LPARAM>(&a)), 1);
        ASSERT_EQ(tavrik::test::Hooked().mouse.size(), 1u);
        EXPECT_EQ(tavrik::test::Hooked().mouse[0].message, HookMessageId(kHookKeyKbMacro));
        win::KBDLLHOOKSTRUCT caps{0x14, 0x3A, 0, 0, 0};
        EXPECT_EQ(CDeviceHook::KeyboardProc(win::HC_ACTION, 0x100, reinterpret_cast<LPARAM>(&caps)), 0);
        EXPECT_EQ(tavrik::test::Hooked().mouse.size(), 2u) << "a lock key is reported and passed on";
        EXPECT_TRUE(CDeviceHook::IsKeyboardHookInstalled());
        EXPECT_TRUE(input.KeyboardGrabbed());
    }
    EXPECT_FALSE(CDeviceHook::IsKeyboardHookInstalled()) << "the owner's end removes the hooks";
    EXPECT_FALSE(input.KeyboardGrabbed());
    // Makes the next keyboard grab fail, so SetHook returns 0 and installs neither hook.
    input.SetKeyboardGrabbable(false);
    CDeviceHook hook;
    EXPECT_EQ(hook.SetHook(CDeviceHook::kRecordBefore, target, true, true), 0);
    EXPECT_FALSE(CDeviceHook::IsLibraryHookInstalled()) << "a failed keyboard hook installs nothing";
    // The mode still holds the last successful one, set by the hook in the block above.
    EXPECT_EQ(CDeviceHook::GetMode(), CDeviceHook::kRecordAtEnd);
    win::DestroyWindow(target);
}

// Each mode reports a key through the keyboard procedure and a button through
// the input-trap library with the messages of its own place; the library
// reads the same mode numbers. Only the recording modes count as recording.
TEST_F(RecordTest, EachModeReportsKeysAndButtonsWithItsOwnMessages) {
    tavrik::hooks::InjectedInput input;
    OpenPage();
    win::HWND target = tavrik::test::CreateMouseReportWindow();
    const struct {
        int mode;
        int keyMessage;
        int buttonMessage;  // -1: the mouse reports nothing
    } modes[] = {
        {CDeviceHook::kKeyCapture, kHookKeySingleKey, -1},
        {CDeviceHook::kRecordAtEnd, kHookKeyKbMacro, kHookKeyMsMacro},
        {CDeviceHook::kRecordBefore, kHookKeyKbMacroPrevious, kHookKeyMsMacroPrevious},
        {CDeviceHook::kRecordAfter, kHookKeyKbMacroLater, kHookKeyMsMacroLater},
        {CDeviceHook::kRecordReplace, kHookKeyKbMacroSingle, kHookKeyMsMacroSingle},
    };
    // Each pass installs one mode's hook on a fresh CDeviceHook, which removes the hook at the end
    // of the pass.
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        tavrik::test::ClearHooked();
        CDeviceHook hook;
        ASSERT_EQ(hook.SetHook(m.mode, target, true, true), 1);
        // Key capture reports no button and is not recording; every recording mode is recording.
        EXPECT_EQ(CDeviceHook::IsRecording(), m.buttonMessage >= 0);
        win::KBDLLHOOKSTRUCT a{0x41, kScanA, 0, 0, 0};
        CDeviceHook::KeyboardProc(win::HC_ACTION, 0x100, reinterpret_cast<LPARAM>(&a));
        // Injects one button event through the input source.
        ASSERT_TRUE(input.Inject({tavrik::hooks::ButtonEvent(true, 1, 5, 6)}));
        // Pumps messages so that reports sent to the target window are recorded before they are
        // read.
        tavrik::test::PumpMessages();
        // The key message comes first, then the button's message if the mode reports buttons.
        std::vector<win::UINT> expected{HookMessageId(m.keyMessage)};
        if (m.buttonMessage >= 0) expected.push_back(HookMessageId(m.buttonMessage));
        std::vector<win::UINT> reported;
        for (const auto& report : tavrik::test::Hooked().mouse) reported.push_back(report.message);
        EXPECT_EQ(reported, expected);
    }
    win::DestroyWindow(target);
}

}  // namespace
}  // namespace macrotest
