// The colour picker over the main window: its edits, its collected colours
// and their file, its results, and what it does without its default file.

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <json/json.h>

#include "link/data_folders.h"
#include "link/json_file_util.h"
#include "platform/files/folders.h"
#include "platform/os/message_queue.h"
#include "platform/os/messages.h"
#include "platform/files/utf8.h"
#include "shell/main/color_select_wnd.h"
#include "tests/shell/main_wnd_fixture.h"
#include "tests/ui/palette_check.h"

namespace mainwndtest {
namespace {

constexpr UINT kRunStep = 0x8001;  // WM_APP + 1: run the next step

// Runs steps on the UI thread while the picker's modal loop runs.
class StepWindow : public CWindowWnd {
public:
    // Each posted kRunStep message runs and removes at most one step from the front of this queue.
    // A step that needs another to follow must call PostNext again. A kRunStep arriving with the
    // queue empty falls through to the base handler.
    std::deque<std::function<void()>> steps;
    void PostNext() { win::PostMessageW(GetHWND(), kRunStep, 0, 0); }

protected:
    LPCTSTR GetWindowClassName() const override { return L"PickerSteps"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == kRunStep && !steps.empty()) {
            auto step = std::move(steps.front());
            steps.pop_front();
            step();
            return 0;
        }
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }
};

// A picker whose installed default is somewhere else.
class PickerWithDefault : public CColorSelectWnd {
public:
    // Only DefaultFilePath is replaced, so loading and saving the user file stay those of the real
    // picker. OpenAndClose uses this to point the default at a missing file or at the installed
    // one.
    explicit PickerWithDefault(CDuiString path) : path_(std::move(path)) {}
    CDuiString DefaultFilePath() const override { return path_; }

private:
    CDuiString path_;
};

std::string FileBytes(const CDuiString& path) { return CJsonFileUtil::ReadFileText(path); }

class ColorPickerTest : public MainWndTest {
protected:
    void SetUp() override {
        MainWndTest::SetUp();
        OpenMainWindow();
        // The step window must exist before any Pick, because PostNext needs its handle to post
        // the first step.
        steps_.Create(nullptr, L"steps", UI_WS_POPUP, 0, 0, 0, 10, 10);
        std::error_code ignored;
        // Each test starts with no saved user file, so every picker loads from its default file.
        // The error_code overload keeps a failed remove from throwing out of SetUp.
        std::filesystem::remove(win::ToFsPath(CColorSelectWnd::UserFilePath().str()), ignored);
    }
    void TearDown() override {
        // The window is destroyed only if SetUp got as far as creating it.
        if (steps_.GetHWND() != nullptr) win::DestroyWindow(steps_.GetHWND());
        MainWndTest::TearDown();
    }

    // Runs the picker as the main window's commands do; `whileOpen` runs
    // inside its modal loop with the picker.
    bool Pick(DWORD& color, std::function<void(CColorSelectWnd&)> whileOpen) {
        // The step is queued and posted before PickColor because PickColor runs the picker's modal
        // loop. The posted message is handled inside that loop, while the picker window exists and
        // the main window holds its handle. Every whileOpen here ends by closing the picker, which
        // lets PickColor return.
        steps_.steps.push_back([this, whileOpen] {
            auto* picker = dynamic_cast<CColorSelectWnd*>(CWindowWnd::FromHandle(window_->GetColorPickerWnd()));
            // An ASSERT inside the lambda returns only from the step, so a missing picker skips
            // whileOpen rather than ending the test.
            ASSERT_NE(picker, nullptr);
            Paint(*picker);
            whileOpen(*picker);
        });
        steps_.PostNext();
        return window_->PickColor(color);
    }

    static void Paint(CColorSelectWnd& picker) {
        picker.GetPaintManager()->Invalidate();
        picker.GetPaintManager()->Paint();  // the first paint sends "windowinit"
    }
    static CControlUI* In(CColorSelectWnd& picker, const wchar_t* name) {
        return picker.GetPaintManager()->FindControl(name);
    }
    static COptionUI* OptionIn(CColorSelectWnd& picker, const std::wstring& name) {
        return static_cast<COptionUI*>(picker.GetPaintManager()->FindControl(name.c_str()));
    }
    static void Notify(CColorSelectWnd& picker, const wchar_t* name, const wchar_t* type) {
        CControlUI* c = In(picker, name);
        ASSERT_NE(c, nullptr) << win::ToUtf8(name);
        // The notification goes straight through the paint manager, as the control would send it,
        // without any input reaching the window.
        picker.GetPaintManager()->SendNotify(c, type);
    }
    static void Select(CColorSelectWnd& picker, const std::wstring& option) {
        COptionUI* o = OptionIn(picker, option);
        ASSERT_NE(o, nullptr) << win::ToUtf8(option);
        o->Selected(true);  // sends "selectchanged"
    }

    StepWindow steps_;
};

TEST_F(ColorPickerTest, EditsAreReadAsBytesAndShowTheValueUsed) {
    struct Case {
        const wchar_t* red;
        const wchar_t* green;
        const wchar_t* blue;
        DWORD color;
        const wchar_t* shown[3];
    } cases[] = {
        {L"300", L"-7", L"abc", 0xFFFF0000, {L"255", L"0", L"abc"}},
        {L"", L"128", L"7", 0xFF008007, {L"0", L"128", L"7"}},
    };
    // Killfocus is sent on the green field only, yet the picker reads all three fields. In the
    // first case 300 becomes 255 and -7 becomes 0, and the edits show these values. The blue text
    // abc gives a blue byte of 0 but stays shown as typed. In the second case an empty red field
    // gives 0 and then shows "0".
    for (const Case& c : cases) {
        // The starting colour is overwritten because every case leaves by okbtn.
        DWORD color = 0xFF123456;
        const bool chosen = Pick(color, [&](CColorSelectWnd& picker) {
            In(picker, L"color_edit_r")->SetText(c.red);
            In(picker, L"color_edit_g")->SetText(c.green);
            In(picker, L"color_edit_b")->SetText(c.blue);
            Notify(picker, L"color_edit_g", L"killfocus");
            EXPECT_EQ(picker.GetColor(), c.color);
            EXPECT_EQ(In(picker, L"color_show_btn")->GetBkColor(), c.color);
            const wchar_t* edits[] = {L"color_edit_r", L"color_edit_g", L"color_edit_b"};
            for (int i = 0; i < 3; ++i) EXPECT_EQ(In(picker, edits[i])->GetText(), c.shown[i]) << i;
            Notify(picker, L"okbtn", L"click");
        });
        EXPECT_TRUE(chosen);
        EXPECT_EQ(color, c.color);
        // After the picker closes, the main window no longer holds a picker handle.
        EXPECT_EQ(window_->GetColorPickerWnd(), nullptr);
    }
}

// The picker selects its colour in the palette: opened on white the marker
// is in the top-left corner; every colour set shows its hue and marker; a
// click in the square takes the colour under the pointer, shown in the
// edits.
TEST_F(ColorPickerTest, ThePaletteShowsThePickersColour) {
    constexpr int kField = 210;  // the skin's palette height
    DWORD color = 0xFFFFFFFF;
    const bool chosen = Pick(color, [&](CColorSelectWnd& picker) {
        auto* palette = static_cast<CColorPaletteUI*>(In(picker, L"Pallet"));
        ASSERT_NE(palette, nullptr);
        auto* surface = static_cast<HeadlessWindow*>(picker.GetBackendWindow());
        auto pixel = [&](int x, int y) { return surface->PixelAt(x, y); };
        // Opened on white, in the hue the palette starts in (red).
        palettecheck::ExpectShows(*palette, kField, {"opened on white", 0, 0xFFFFFFFF, 0, 0, 1}, pixel);
        for (const palettecheck::Case& c : palettecheck::Cases()) {
            // Setting c.before first lets a case's expectation depend on the colour shown before
            // c.color.
            picker.SetColor(c.before);
            picker.SetColor(c.color);
            Paint(picker);
            palettecheck::ExpectShows(*palette, kField, c, pixel);
        }
        // A click in the square: the colour under the pointer.
        picker.SetColor(0xFF0080FF);
        Paint(picker);
        const RECT r = palette->GetPos();
        const int w = r.right - r.left;
        display_->Click(surface, r.left + 100, r.top + 50);
        Pump();
        // The expected colour is rebuilt from the click position, using the second palette case's
        // hue. Saturation is x over the width minus one, and value is 1 minus y over the field
        // height minus one. For a width of 201, x 100 gives 100/200 = 0.5 saturation, and y 50
        // gives 1 - 50/209 ≈ 0.761 value.
        const DWORD picked = HsvToArgbUI(palettecheck::Cases()[1].hue, 100.0 / (w - 1), 1 - 50.0 / (kField - 1));
        EXPECT_EQ(picker.GetColor(), picked);
        EXPECT_EQ(palette->GetMarkerPoint().x, r.left + 100);
        EXPECT_EQ(palette->GetMarkerPoint().y, r.top + 50);
        const wchar_t* edits[] = {L"color_edit_r", L"color_edit_g", L"color_edit_b"};
        // Edit i shows the byte shifted right by 16 - 8i: red for i 0, green for i 1, blue for i
        // 2, each as decimal text.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(In(picker, edits[i])->GetText(),
                      CDuiString(std::to_wstring((picked >> (16 - 8 * i)) & 0xFF).c_str()))
                << i;
        // laterbtn leaves without choosing, so PickColor returns false.
        Notify(picker, L"laterbtn", L"click");
    });
    EXPECT_FALSE(chosen);
}

TEST_F(ColorPickerTest, ResultsOfTheWaysOut) {
    struct Case {
        const char* how;
        std::function<void(CColorSelectWnd&)> leave;
        bool chosen;
    } cases[] = {
        {"okbtn", [](CColorSelectWnd& p) { Notify(p, L"okbtn", L"click"); }, true},
        {"closebtn", [](CColorSelectWnd& p) { Notify(p, L"closebtn", L"click"); }, false},
        {"laterbtn", [](CColorSelectWnd& p) { Notify(p, L"laterbtn", L"click"); }, false},
        {"SC_CLOSE", [](CColorSelectWnd& p) { win::SendMessageW(p.GetHWND(), win::WM_SYSCOMMAND, win::SC_CLOSE, 0); },
         false},
        {"closed by the main window", [this](CColorSelectWnd&) { window_->CloseChildWindows(); }, false},
    };
    // Only okbtn keeps the blue selected inside the picker. Every other way out leaves the
    // caller's colour as it was passed in.
    for (const Case& c : cases) {
        DWORD color = 0xFF102030;
        const bool chosen = Pick(color, [&](CColorSelectWnd& picker) {
            Select(picker, L"color_option_8");  // blue from the skin
            c.leave(picker);
        });
        EXPECT_EQ(chosen, c.chosen) << c.how;
        EXPECT_EQ(color, c.chosen ? 0xFF0000FFu : 0xFF102030u) << c.how;
        // The program goes on: no quit is waiting, the main window lives.
        win::MSG msg;
        // PM_NOREMOVE only looks for a WM_QUIT. A quit left in the queue would end the main
        // window's message loop later.
        EXPECT_FALSE(win::PeekMessageW(&msg, nullptr, win::WM_QUIT, win::WM_QUIT, win::PM_NOREMOVE)) << c.how;
        EXPECT_TRUE(win::IsWindow(window_->GetHWND())) << c.how;
    }
    // A second picker does not open while one is open.
    DWORD color = 0xFF102030;
    Pick(color, [&](CColorSelectWnd& picker) {
        DWORD inner = 0xFF000001;
        // The nested PickColor is refused while a picker is open, and it leaves its colour
        // argument untouched.
        EXPECT_FALSE(window_->PickColor(inner));
        EXPECT_EQ(inner, 0xFF000001u);
        Notify(picker, L"okbtn", L"click");
    });
    EXPECT_EQ(window_->GetColorPickerWnd(), nullptr);
}

TEST_F(ColorPickerTest, CollectedColoursAreStoredAndComeBackWithNoSlotSelected) {
    DWORD color = 0xFF000000;
    Pick(color, [&](CColorSelectWnd& picker) {
        Select(picker, L"collect_color_option_3");  // an empty slot: the next colour goes there
        Select(picker, L"color_option_0");          // red
        COptionUI* slot = OptionIn(picker, L"collect_color_option_3");
        EXPECT_EQ(slot->GetBkColor(), 0xFFFF0000u);
        EXPECT_EQ(slot->GetUserData(), L"1");
        Notify(picker, L"closebtn", L"click");
    });
    // Closing with closebtn still saved the picker's state. The slot chosen earlier holds red as
    // ARGB hex, an unused slot keeps white, and the preset index 0 of the red preset is stored.
    const Json::Value info = CJsonFileUtil::LoadJson(CColorSelectWnd::UserFilePath())["coloroptioninfo"];
    EXPECT_EQ(info["palletDialogcollectcoloroption"][3]["color"].asString(), "FFFF0000");
    EXPECT_EQ(info["palletDialogcollectcoloroption"][3]["UserData"].asString(), "1");
    EXPECT_EQ(info["palletDialogcollectcoloroption"][2]["color"].asString(), "FFFFFFFF");
    EXPECT_EQ(info["palletDialogcoloroption"][0]["color"].asString(), "FFFF0000");
    EXPECT_EQ(info["palletDialogcoloroption_selectitem"].asInt(), 0);

    Pick(color, [&](CColorSelectWnd& picker) {
        COptionUI* slot = OptionIn(picker, L"collect_color_option_3");
        EXPECT_EQ(slot->GetBkColor(), 0xFFFF0000u);
        EXPECT_EQ(slot->GetUserData(), L"1");
        // On reopening no collected slot is selected, while the stored preset index comes back. A
        // preset chosen now therefore changes no collected slot.
        EXPECT_EQ(picker.GetCollectedIndex(), -1);
        EXPECT_EQ(picker.GetPresetIndex(), 0);
        // A colour changed now lands in no slot.
        Select(picker, L"color_option_4");
        EXPECT_EQ(slot->GetBkColor(), 0xFFFF0000u);
        EXPECT_EQ(OptionIn(picker, L"collect_color_option_0")->GetBkColor(), 0xFFFFFFFFu);
        Notify(picker, L"closebtn", L"click");
    });
}

// Opens a picker whose default file is `defaults` and closes it.
void OpenAndClose(StepWindow& steps, HWND owner, const CDuiString& defaults) {
    // The picker lives on this function's stack, and the queued step captures it by reference.
    // ShowModal returns only after that step has painted and closed the picker, so the reference
    // is never used after the picker goes out of scope.
    PickerWithDefault picker(defaults);
    ASSERT_NE(picker.Create(owner, L"PalletDialog", UI_WS_POPUP | UI_WS_VISIBLE, UI_WS_EX_TOOLWINDOW, 0, 0, 800, 572),
              nullptr);
    steps.steps.push_back([&] {
        picker.GetPaintManager()->Invalidate();
        picker.GetPaintManager()->Paint();
        picker.Close(0);
    });
    steps.PostNext();
    picker.ShowModal();
}

TEST_F(ColorPickerTest, MissingDefaultWritesNothingAndADamagedFileIsSetAside) {
    const CDuiString user = CColorSelectWnd::UserFilePath();
    const std::filesystem::path userPath = win::ToFsPath(user.str());
    const CDuiString missing = GetUserDataPath() + L"no_such_default.config";
    const CDuiString installed = GetDefaultDataPath() + L"color_option_info.config";
    const std::string broken = "{ \"coloroptioninfo\": [ broken";

    // With no user file and a missing default, the picker has nothing to load and writes no user
    // file.
    OpenAndClose(steps_, window_->GetHWND(), missing);
    EXPECT_FALSE(std::filesystem::exists(userPath)) << "nothing is written without a default";

    // The temporary stream is destroyed at the end of the statement, which flushes and closes it
    // before the picker reads the file.
    std::ofstream(userPath) << broken;
    // The damaged user file is renamed with a .bad suffix. With the default still missing, no new
    // user file replaces it.
    OpenAndClose(steps_, window_->GetHWND(), missing);
    EXPECT_EQ(FileBytes(user + L".bad"), broken);
    EXPECT_FALSE(std::filesystem::exists(userPath));

    std::ofstream(userPath) << broken;
    // With the installed default, the damaged file is set aside again, overwriting the earlier
    // .bad, and the user file is rewritten to match the default.
    OpenAndClose(steps_, window_->GetHWND(), installed);
    EXPECT_EQ(FileBytes(user + L".bad"), broken);
    // The installed file must load to a non-null value first. Otherwise two failed loads could
    // compare equal and the last check would pass without anything being written.
    ASSERT_FALSE(CJsonFileUtil::LoadJson(installed).isNull());
    EXPECT_EQ(CJsonFileUtil::LoadJson(user), CJsonFileUtil::LoadJson(installed));
}

}  // namespace
}  // namespace mainwndtest
