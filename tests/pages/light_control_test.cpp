// The lighting page's accessors, mode list and shown setting, on its template
// and on a page without its controls.
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/edit.h"
#include "tests/pages/light_control_fixture.h"
#include "tests/ui/palette_check.h"

namespace {

using namespace lighttest;

// One row of the accessor table: "set" acts on the page and "get" reads a value back as text. On
// the template that value must equal "expected". On a page opened by OpenBare, "set" must not
// throw and "get" must return "neutral".
struct Accessor {
    const char* name;
    std::function<void(CLightControlUI&)> set;
    std::function<std::wstring(CLightControlUI&)> get;
    std::wstring expected;  // after set, on the template
    std::wstring neutral;   // without the control
};

// Integer getters go through this so that every row compares wide strings. For example,
// Num(0xFF102030) gives the decimal text L"4279246896".
std::wstring Num(long long v) { return std::to_wstring(v); }

// Rows of a combo inside a hidden group cannot be selected: show the group.
void ShowGroup(CLightControlUI& p, const wchar_t* name) {
    // On a bare page FindSubControl finds nothing, so the null check makes ShowGroup a no-op there
    // instead of a crash.
    if (CControlUI* c = p.FindSubControl(name)) c->SetVisible(true);
}

// The function-local static builds the table once, on the first call, and each later call returns
// the same rows. Rows with an empty setter only read what the template starts with. In "swatch
// 99", an index past the swatches reads 0 on both pages.
const std::vector<Accessor>& Accessors() {
    static const std::vector<Accessor> table = {
        {"mode", [](CLightControlUI& p) { p.SetLightMode(0); },
         [](CLightControlUI& p) { return Num(p.GetLightMode()); }, L"-1",
         L"-1"},  // the template's mode list is empty until the device fills it
        {"custom group",
         [](CLightControlUI& p) {
             // The custom combo sits inside this group; without showing it first, SetCustomMode(2)
             // could not select the row and the read would not give 2.
             ShowGroup(p, L"lightcustom_layout");
             p.SetCustomMode(2);
         },
         [](CLightControlUI& p) { return Num(p.GetCustomMode()); }, L"2", L"-1"},
        {"custom group 0",
         [](CLightControlUI& p) {
             // Mode 0 is tested apart from mode 2 because 0 must read back as "0", not as the "-1"
             // that a page with no selection gives.
             ShowGroup(p, L"lightcustom_layout");
             p.SetCustomMode(0);
         },
         [](CLightControlUI& p) { return Num(p.GetCustomMode()); }, L"0", L"-1"},
        {"sub-mode",
         [](CLightControlUI& p) {
             // Like the custom group: the sub-mode combo lives in this layout, which has to be
             // visible before row 1 can be selected.
             ShowGroup(p, L"light_combo_ZZCCmodeSelectLayout");
             p.SetZZCCMode(1);
         },
         [](CLightControlUI& p) { return Num(p.GetZZCCMode()); }, L"1", L"-1"},
        {"brightness", [](CLightControlUI& p) { p.SetBrightness(4); },
         [](CLightControlUI& p) { return Num(p.GetBrightness()); }, L"4", L"0"},
        {"speed", [](CLightControlUI& p) { p.SetSpeed(3); }, [](CLightControlUI& p) { return Num(p.GetSpeed()); }, L"3",
         L"0"},
        {"red", [](CLightControlUI& p) { p.SetRedText(L"12"); },
         [](CLightControlUI& p) { return std::wstring(p.GetRedText()); }, L"12", L""},
        {"green", [](CLightControlUI& p) { p.SetGreenText(L"0"); },
         [](CLightControlUI& p) { return std::wstring(p.GetGreenText()); }, L"0", L""},
        {"blue", [](CLightControlUI& p) { p.SetBlueText(L"255"); },
         [](CLightControlUI& p) { return std::wstring(p.GetBlueText()); }, L"255", L""},
        {"palette", [](CLightControlUI& p) { p.SetPaletteColor(0xFF102030); },
         [](CLightControlUI& p) { return Num(p.GetPaletteColor()); }, Num(0xFF102030), Num(0xFF000000)},
        {"swatch 0", [](CLightControlUI&) {}, [](CLightControlUI& p) { return Num(p.GetColorOption(0)); },
         Num(0xFFFF0000), L"0"},
        {"swatch 99", [](CLightControlUI&) {}, [](CLightControlUI& p) { return Num(p.GetColorOption(99)); }, L"0",
         L"0"},
        {"seven colour", [](CLightControlUI& p) { p.SetSevenColor(1); },
         [](CLightControlUI& p) { return Num(p.IsSevenColor()); }, L"1", L"0"},
        {"seven colour off", [](CLightControlUI& p) { p.SetSevenColor(0); },
         [](CLightControlUI& p) { return Num(p.IsSevenColor()); }, L"0", L"0"},
        {"music swatch 7", [](CLightControlUI&) {}, [](CLightControlUI& p) { return Num(p.GetLightAudioColor(7)); },
         Num(0xFFFFFFFF), L"0"},
        {"music palette", [](CLightControlUI&) {}, [](CLightControlUI& p) { return Num(p.GetAudioPaletteColor()); },
         Num(0xFFFF0000), Num(0xFF000000)},
        {"music edit",
         [](CLightControlUI& p) {
             // The row expects edit text 2 to show "7", the fourth value in the braces. On the
             // bare page the same call leaves that text empty.
             p.SetAudioLightInfo(AudioLightSetting{0, 9, 8, 7, 0, 0, 0, 0, 0});
         },
         [](CLightControlUI& p) { return std::wstring(p.GetAudioEditText(2)); }, L"7", L""},
        {"music read",
         [](CLightControlUI& p) {
             // Here the neutral is "2", not a default. Even without its controls the page returns
             // the mode it was given, so the setting is held by the page and not only by a combo.
             p.SetAudioLightInfo(AudioLightSetting{2, 9, 8, 7, 1, 2, 3, 0, 1});
         },
         [](CLightControlUI& p) { return Num(p.GetAudioLightInfo(0).mode); }, L"2", L"2"},
    };
    // The reference stays valid after return because the table is static.
    return table;
}

// An empty subclass so the tests below are grouped under their own suite name while using the
// lighting fixture.
class LightControlTest : public LightPageTest {};

TEST_F(LightControlTest, TemplateBuildsWithEveryControlAndNoProblem) {
    // Discards problems left by earlier work, so that the loop below reports only those raised
    // while this template is built.
    TakeUIProblems();
    ASSERT_NE(OpenTemplate(), nullptr);
    for (const CDuiString& problem : TakeUIProblems()) ADD_FAILURE() << problem.str();
    const wchar_t* const names[] = {L"light_combo_modeSelect",
                                    L"light_combo_custommodeSelect",
                                    L"light_combo_ZZCCmodeSelect",
                                    L"deng_light_slider",
                                    L"deng_speed_slider",
                                    L"deng_edit_R",
                                    L"deng_edit_G",
                                    L"deng_edit_B",
                                    L"deng_Color_Pallet",
                                    L"deng_colordp_btn",
                                    L"color_option_0",
                                    L"color_option_7",
                                    L"deng_7color_check",
                                    L"deng_FXL_check",
                                    L"deng_FXR_check",
                                    L"deng_same_mode",
                                    L"light_combo_audiomodeSelect",
                                    L"deng_audioColor_Pallet",
                                    L"deng_audiocolordp_btn",
                                    L"deng_audioedit_R",
                                    L"deng_audioedit_G",
                                    L"deng_audioedit_B",
                                    L"deng_7audiocolor_check",
                                    L"audio_BkColor_check",
                                    L"audio_FgColor_check",
                                    L"audiocolor_option_0",
                                    L"audiocolor_option_7",
                                    L"light_audiocolor_layout",
                                    L"audiocolorpallet_layout",
                                    L"lighteffect_layout",
                                    L"deng_color_layout",
                                    L"colorpallet_layout",
                                    L"deng_light_layout",
                                    L"deng_speed_layout",
                                    L"deng_fx_layout",
                                    L"lightcustom_layout",
                                    L"light_combo_ZZCCmodeSelectLayout",
                                    L"light_color_layout",
                                    L"light_combo_AudiomodeSelectLayout",
                                    L"light_color_tablayout"};
    // Streaming the name makes a missing control show up by name, not only as a null pointer.
    for (const wchar_t* name : names) EXPECT_NE(Child(name), nullptr) << name;
    // The music mode combo comes with its four rows from the template, unlike the main mode list,
    // which stays empty until InitModeList fills it.
    EXPECT_EQ(Child<CComboUI>(L"light_combo_audiomodeSelect")->GetCount(), 4);
}

// Each row opens a fresh template, so a value set by one row cannot leak into the next. OpenBare
// then replaces window_ with a page that has no controls.
TEST_F(LightControlTest, AccessorsWithAndWithoutTheirControls) {
    for (const Accessor& a : Accessors()) {
        SCOPED_TRACE(a.name);
        CLightControlUI* page = OpenTemplate();
        ASSERT_NE(page, nullptr);
        a.set(*page);
        EXPECT_EQ(a.get(*page), a.expected);
        CLightControlUI* bare = OpenBare();
        ASSERT_NE(bare, nullptr);
        // The bare page has none of the controls the setter would touch, so the setter must
        // quietly do nothing.
        EXPECT_NO_THROW(a.set(*bare));
        EXPECT_EQ(a.get(*bare), a.neutral);
    }
}

TEST_F(LightControlTest, ColourButtonAndDirectionOptions) {
    CLightControlUI* page = OpenTemplate();
    ASSERT_NE(page, nullptr);
    // The colour button takes a colour directly, and SetPaletteColor (checked next) also repaints
    // it with the palette's colour.
    page->SetColorButtonColor(0xFF445566);
    EXPECT_EQ(Child(L"deng_colordp_btn")->GetBkColor(), 0xFF445566u);
    page->SetPaletteColor(0xFF010203);
    EXPECT_EQ(Child(L"deng_colordp_btn")->GetBkColor(), 0xFF010203u);
    // 7 checks that any non-zero flag counts as left, not just 1. Left and right are always
    // opposite, so 0 selects only the right option.
    for (int flag : {1, 0, 7}) {
        page->SetDirection(flag);
        EXPECT_EQ(Child<COptionUI>(L"deng_FXL_check")->IsSelected(), flag != 0) << flag;
        EXPECT_EQ(Child<COptionUI>(L"deng_FXR_check")->IsSelected(), flag == 0) << flag;
    }
    // Setting the direction from code must not raise "selectchanged", which the window counts for
    // each notification it receives.
    EXPECT_EQ(window_->Count(L"selectchanged"), 0);
}

TEST_F(LightControlTest, ModeListKeepsNumberingPastHiddenItems) {
    CLightControlUI* page = OpenTemplate();
    ASSERT_NE(page, nullptr);
    std::vector<CDuiString> names;
    std::vector<int32_t> visible;
    // Builds 31 mode names light_mode_0 to light_mode_30, with only item 28 marked hidden.
    for (int i = 0; i < 31; ++i) {
        names.push_back(CDuiString(L"light_mode_") + std::to_wstring(i).c_str());
        visible.push_back(i == 28 ? 0 : 1);
    }
    // The last two arguments become the maximum values of the brightness and speed sliders, as
    // checked below.
    page->InitModeList(names, visible, 5, 4);
    auto* combo = Child<CComboUI>(L"light_combo_modeSelect");
    // The hidden item is kept in the combo rather than dropped, so the combo still has 31 rows and
    // row n stays mode n.
    ASSERT_EQ(combo->GetCount(), 31);
    EXPECT_FALSE(combo->GetItemAt(28)->IsVisible());
    EXPECT_TRUE(combo->GetItemAt(29)->IsVisible());
    // The name goes into the row's user data and is marked as resource text, so the shown text is
    // looked up from the name rather than used as given.
    EXPECT_EQ(combo->GetItemAt(5)->GetUserData(), L"light_mode_5");
    EXPECT_EQ(combo->GetItemAt(5)->GetFixedHeight(), 30);
    EXPECT_TRUE(combo->GetItemAt(5)->IsResourceText());
    // Mode 29 lies past the hidden row 28 and still reads back as 29; hiding an item shifts no
    // numbers.
    page->SetLightMode(29);
    EXPECT_EQ(page->GetLightMode(), 29);
    // Filling the list and selecting a mode from code sends no "itemselect".
    EXPECT_EQ(window_->Count(L"itemselect"), 0);
    EXPECT_EQ(Child<CSliderUI>(L"deng_light_slider")->GetMaxValue(), 5);
    EXPECT_EQ(Child<CSliderUI>(L"deng_speed_slider")->GetMaxValue(), 4);

    // Filling again replaces the items.
    page->InitModeList({L"a", L"b"}, {1, 1}, 4, 4);
    // A second InitModeList clears the old 31 rows first instead of appending, leaving 2.
    EXPECT_EQ(combo->GetCount(), 2);
    // Without its controls the page does nothing.
    EXPECT_NO_THROW(OpenBare()->InitModeList(names, visible, 5, 5));
}

TEST_F(LightControlTest, ShowsALightSetting) {
    CLightControlUI* page = OpenTemplate();
    ASSERT_NE(page, nullptr);
    // Every mode needs only a name here; all 31 are visible, so any mode in the setting can be
    // selected.
    std::vector<CDuiString> names(31, L"light_mode_1");
    page->InitModeList(names, std::vector<int32_t>(31, 1), 5, 5);
    LightSetting s{};
    // Mode 17 shows the sub-mode list, so its row can be selected.
    s.mode = 17, s.brightness = 5, s.speed = 1, s.direction = 1, s.colorful = 1;
    // The three bytes become the palette colour with full alpha: 255, 0, 128 gives 0xFFFF0080,
    // checked below.
    s.red = 255, s.green = 0, s.blue = 128;
    s.subMode = 2;
    // One call spreads the whole setting over the mode combo, sliders, colour fields, palette,
    // colour button, seven-colour check, sub-mode combo and direction options.
    page->SetLightInfo(s);
    EXPECT_EQ(page->GetLightMode(), 17);
    EXPECT_EQ(page->GetBrightness(), 5);
    EXPECT_EQ(page->GetSpeed(), 1);
    EXPECT_EQ(page->GetRedText(), L"255");
    EXPECT_EQ(page->GetGreenText(), L"0");
    EXPECT_EQ(page->GetBlueText(), L"128");
    EXPECT_EQ(page->GetPaletteColor(), 0xFFFF0080u);
    EXPECT_EQ(Child(L"deng_colordp_btn")->GetBkColor(), 0xFFFF0080u);
    EXPECT_TRUE(page->IsSevenColor());
    EXPECT_EQ(page->GetZZCCMode(), 2);
    EXPECT_TRUE(Child<COptionUI>(L"deng_FXL_check")->IsSelected());
    // Showing the setting selects combo rows without sending "itemselect" to the window.
    EXPECT_EQ(window_->Count(L"itemselect"), 0);
}

// Every way the page is given a colour selects it in its palette: the
// square in the colour's hue with the marker at its saturation and value,
// the hue bar marked, and no "colorchanged" (which would write the device).
TEST_F(LightControlTest, ThePaletteShowsTheColourThePageIsGiven) {
    // Splits a colour into the setting's bytes. For example, 0xFF102030 gives red 0x10, green 0x20
    // and blue 0x30; the alpha byte is dropped.
    auto light = [](CLightControlUI& page, DWORD color) {
        LightSetting s{};
        s.mode = 1;  // Static: a mode that uses the colour, so the square is not drawn faint
        s.brightness = 5;
        s.red = uint8_t(color >> 16), s.green = uint8_t(color >> 8), s.blue = uint8_t(color);
        page.SetLightInfo(s);
    };
    // The music setting takes the colour as its foreground channels, with colour type 1.
    auto music = [](CLightControlUI& page, DWORD color) {
        AudioLightSetting s{};
        s.mode = 1;
        s.colorType = 1;
        s.fgRed = uint8_t(color >> 16), s.fgGreen = uint8_t(color >> 8), s.fgBlue = uint8_t(color);
        page.SetAudioLightInfo(s);
    };
    // Each way of giving the page a colour names the palette control it should move.
    struct Way {
        const char* name;
        const wchar_t* palette;
        std::function<void(CLightControlUI&, DWORD)> show;
    } ways[] = {
        {"SetPaletteColor", L"deng_Color_Pallet", [](CLightControlUI& p, DWORD c) { p.SetPaletteColor(c); }},
        {"SetLightInfo", L"deng_Color_Pallet", light},
        {"SetAudioLightInfo", L"deng_audioColor_Pallet", music},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // A 1000-pixel window, so the palette fits inside it, as the assertion on its right edge
        // below requires.
        CLightControlUI* page = OpenTemplate(1, 1000);
        ASSERT_NE(page, nullptr);
        page->InitModeList(std::vector<CDuiString>(31, L"m"), std::vector<int32_t>(31, 1), 5, 5);
        // The music palette is on the second tab of the colour tab layout; it stays hidden unless
        // that tab is selected.
        if (way.palette == std::wstring(L"deng_audioColor_Pallet"))
            Child<CTabLayoutUI>(L"light_color_tablayout")->SelectItem(1);
        auto* palette = Child<CColorPaletteUI>(way.palette);
        ASSERT_NE(palette, nullptr);
        // Each case first shows its "before" colour and then its own colour, so the palette has to
        // move from the earlier selection and not just start from its initial state.
        for (const palettecheck::Case& c : palettecheck::Cases()) {
            way.show(*page, c.before);
            way.show(*page, c.color);
            // Pixels are read from the painted window, so it has to be repainted after the colour
            // changes.
            Repaint(window_);
            ASSERT_TRUE(palette->IsVisible());
            ASSERT_LE(palette->GetPos().right, 1000);
            palettecheck::ExpectShows(*palette, 100 - 10, c, [&](int x, int y) { return PixelAt(window_, x, y); });
        }
        // Counted once, after every case of this way, so any single programmatic change that
        // raised "colorchanged" fails the row.
        EXPECT_EQ(window_->Count(L"colorchanged"), 0);
    }
}

TEST_F(LightControlTest, SameModeButtonNeedsSeveralDevices) {
    CLightControlUI* page = OpenTemplate();
    ASSERT_NE(page, nullptr);
    page->InitModeList(std::vector<CDuiString>(31, L"m"), std::vector<int32_t>(31, 1), 5, 5);
    page->SetLightMode(1);  // a mode the sync follows
    page->ShowSameModeOption(true);
    // ShowSameModeOption(true) alone is not enough; the button stays hidden until the page also
    // knows there are several devices.
    EXPECT_FALSE(Visible(L"deng_same_mode"));
    page->SetMultiDeviceFlag(1);
    EXPECT_TRUE(Visible(L"deng_same_mode"));
    page->SetLightMode(4);  // one it does not
    EXPECT_FALSE(Visible(L"deng_same_mode"));
    // Mode 20 is, like mode 1, one the sync follows, so the button shows again.
    page->SetLightMode(20);
    EXPECT_TRUE(Visible(L"deng_same_mode"));
    page->SetMultiDeviceFlag(0);
    // Clearing the multi-device flag hides the button even though the option and a followed mode
    // are still set.
    EXPECT_FALSE(Visible(L"deng_same_mode"));
}

// A refresh of the page (the device reported a change of its settings)
// while the user types in a colour field: the field with the focus keeps
// the text he typed until it is applied; any other field, and one whose
// text was applied or is as the page showed it, shows the new setting.
TEST_F(LightControlTest, ARefreshLeavesTheTextBeingTypedInAColourField) {
    // What happens after focusing the field: keep the focus, apply the field through
    // ColourFieldApplied, or drop the focus.
    enum class Then { KeepFocus, Apply, LeaveField };
    struct Row {
        const char* name;
        const wchar_t* field;
        bool typed;
        Then then;
        bool kept;
    };
    // Only a row that both typed text and still holds the focus without applying it expects the
    // typed "41" to survive the refresh.
    const Row rows[] = {
        {"typed", L"deng_edit_G", true, Then::KeepFocus, true},
        {"focused, nothing typed", L"deng_edit_G", false, Then::KeepFocus, false},
        {"typed and applied", L"deng_edit_G", true, Then::Apply, false},
        {"typed and left", L"deng_edit_G", true, Then::LeaveField, false},
        {"music typed", L"deng_audioedit_G", true, Then::KeepFocus, true},
        {"music focused, nothing typed", L"deng_audioedit_G", false, Then::KeepFocus, false},
        {"music typed and applied", L"deng_audioedit_G", true, Then::Apply, false},
        {"music typed and left", L"deng_audioedit_G", true, Then::LeaveField, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLightControlUI* page = OpenTemplate(1, 1000);
        ASSERT_NE(page, nullptr);
        page->InitModeList(std::vector<CDuiString>(31, L"m"), std::vector<int32_t>(31, 1), 5, 5);
        const bool music = std::wstring(row.field) == L"deng_audioedit_G";
        // Static, or the keyboard's music mode with a colour style: the
        // colour fields looked at are shown and in use.
        const auto show = [&](uint8_t r, uint8_t g, uint8_t b) {
            // Mode 21 for the music rows, 1 otherwise. Both the light and the music setting get
            // the same colour, so either field has a value to show.
            LightSetting s{};
            s.mode = music ? 21 : 1;
            s.brightness = 5;
            s.red = r, s.green = g, s.blue = b;
            page->SetLightInfo(s);
            page->SetAudioLightInfo(AudioLightSetting{1, 0, 0, 0, r, g, b, 0, 1});
        };
        // The first setting puts "30" in the green field, which the typed text will replace.
        show(10, 30, 50);
        Repaint(window_);
        auto* field = Child<CEditUI>(row.field);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->GetText().str(), L"30");
        window_->pm().SetFocus(field);
        ASSERT_TRUE(field->IsFocused());
        if (row.typed) {
            // Selects all of "30", so the injected characters replace it rather than append to it.
            field->SetSelAll();
            for (const wchar_t ch : std::wstring(L"41")) {
                // Each character goes as a Char event through the display backend to the window's
                // surface, as keyboard input would; Pump then lets the window handle them.
                BackendEvent e;
                e.type = BackendEventType::Char;
                e.character = static_cast<char32_t>(ch);
                display_->Inject(Surface(window_), e);
            }
            Pump();
            ASSERT_EQ(field->GetText().str(), L"41");
        }
        if (row.then == Then::Apply)
            page->ColourFieldApplied(music ? CLightControlUI::ColourField::AudioGreen
                                           : CLightControlUI::ColourField::Green);
        // Dropping focus with nothing applied still counts as leaving the field: the refresh below
        // overwrites "41".
        if (row.then == Then::LeaveField) window_->pm().SetFocus(nullptr);

        // The refresh that the device would send, with each channel one higher.
        show(11, 31, 51);
        EXPECT_EQ(field->GetText().str(), row.kept ? L"41" : L"31");
        // The other fields and the colour show the setting.
        const wchar_t* const red = music ? L"deng_audioedit_R" : L"deng_edit_R";
        const wchar_t* const blue = music ? L"deng_audioedit_B" : L"deng_edit_B";
        EXPECT_EQ(Child(red)->GetText().str(), L"11");
        EXPECT_EQ(Child(blue)->GetText().str(), L"51");
        const wchar_t* const button = music ? L"deng_audiocolordp_btn" : L"deng_colordp_btn";
        // The button shows the new colour even when the green field kept "41": 11, 31 and 51 are
        // 0x0B, 0x1F and 0x33, giving 0xFF0B1F33.
        EXPECT_EQ(Child(button)->GetBkColor(), 0xFF0B1F33u);
        // A setter shows its text whatever the field holds.
        if (!music) {
            // An explicit setter overrides the kept text, even in a focused field holding typed
            // input.
            page->SetGreenText(L"7");
            EXPECT_EQ(field->GetText().str(), L"7");
        }
    }
}

}  // namespace
