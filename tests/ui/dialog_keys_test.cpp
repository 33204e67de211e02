// Return and Escape in a skinned dialog, and the keys of an open drop list:
// Return presses the skin's default button and Escape its cancel button;
// an open list moves its mark with the arrows and chooses only on Return or
// a click.

#include "tests/ui/ui_fixture.h"

#include <string>
#include <vector>

namespace uitest {
namespace {

constexpr uint32_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkUp = 0x26, kVkDown = 0x28;

// A key pressed and released on a window of the headless display.
void KeyTo(HeadlessBackend* display, HeadlessWindow* window, uint32_t vk) {
    BackendEvent e;
    e.type = BackendEventType::KeyDown;
    e.virtualKey = vk;
    display->Inject(window, e);
    e.type = BackendEventType::KeyUp;
    display->Inject(window, e);
    Pump();
}

// A question box as the program's skins write one: a caption close button,
// an edit, Cancel and OK, OK the default.
constexpr const wchar_t* kDialog =
    LR"(<Window size='300,200' defaultbutton='ok' cancelbutton='cancel,closebtn'><VerticalLayout>
    <HorizontalLayout height='30'><Control/><Button name='closebtn' width='30'/></HorizontalLayout>
    <Edit name='name' height='24'/>
    <RichEdit name='notes' height='40' wantreturn='true'/>
    <Combo name='choice' height='24'><ListLabelElement height='20' text='a'/><ListLabelElement height='20' text='b'/>
    </Combo>
    <Control/>
    <HorizontalLayout height='34'><Control/><Button name='cancel' width='90'/><Button name='ok' width='90'/>
    </HorizontalLayout></VerticalLayout></Window>)";

// The names of the buttons of the dialog that reported a click.
std::wstring Clicked(const TestWindow* w) {
    std::wstring out;
    for (const Note& n : w->notes)
        if (n.type == L"click") out += (out.empty() ? L"" : L" ") + n.sender;
    return out;
}

struct DialogKeyCase {
    const char* name;
    const wchar_t* focus;  // the control focused before the key ("" for the window's own start)
    bool hideCancel;
    uint32_t key;
    const wchar_t* clicked;  // the buttons that report a click, in order
};

const DialogKeyCase kDialogKeyCases[] = {
    {"ReturnPressesTheDefaultButton", L"", false, kVkReturn, L"ok"},
    {"EscapePressesTheCancelButton", L"", false, kVkEscape, L"cancel"},
    {"EscapeWithoutACancelButtonPressesTheClose", L"", true, kVkEscape, L"closebtn"},
    {"ReturnInAOneLineEditPressesTheDefault", L"name", false, kVkReturn, L"ok"},
    {"EscapeInAOneLineEditPressesTheCancel", L"name", false, kVkEscape, L"cancel"},
    {"ReturnOnAFocusedButtonPressesThatButton", L"cancel", false, kVkReturn, L"cancel"},
    {"ReturnInAnEditThatTakesReturnStaysThere", L"notes", false, kVkReturn, L""},
    {"EscapeInAnEditThatTakesReturnStillCancels", L"notes", false, kVkEscape, L"cancel"},
};

void PrintTo(const DialogKeyCase& c, std::ostream* out) { *out << c.name; }

class DialogKeys : public UiTest, public ::testing::WithParamInterface<DialogKeyCase> {};

TEST_P(DialogKeys, TheKeyPressesTheButtonItsClickWould) {
    const DialogKeyCase& c = GetParam();
    TestWindow* w = Open(kDialog);
    CControlUI* ok = w->pm().FindControl(L"ok");
    ASSERT_NE(ok, nullptr);
    // The window starts with its default button focused, not its caption's.
    EXPECT_EQ(w->pm().GetFocus(), ok);
    if (c.hideCancel) w->pm().FindControl(L"cancel")->SetVisible(false);
    if (*c.focus != L'\0') w->pm().SetFocus(w->pm().FindControl(c.focus));
    w->notes.clear();
    Key(w, c.key);
    EXPECT_EQ(Clicked(w), c.clicked);
}

INSTANTIATE_TEST_SUITE_P(Dialog, DialogKeys, ::testing::ValuesIn(kDialogKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

using DialogKeysTest = UiTest;

// An edit that takes its value when it loses the focus has taken it when the
// default button acts, as on a click on the button.
TEST_F(DialogKeysTest, ReturnInAnEditLeavesTheEditBeforeTheDefaultButtonActs) {
    TestWindow* w = Open(kDialog);
    ClickOn(w, w->pm().FindControl(L"name"));
    Type(w, L"x");
    w->notes.clear();
    Key(w, kVkReturn);
    std::vector<std::wstring> order;
    for (const Note& n : w->notes)
        if (n.type == L"killfocus" || n.type == L"click") order.push_back(n.type + L" " + n.sender);
    EXPECT_EQ(order, (std::vector<std::wstring>{L"killfocus name", L"click ok"}));
}

// A window whose skin names no dialog buttons keeps the keys as before: no
// button is pressed by them, and Return goes to the focused control.
TEST_F(DialogKeysTest, AWindowWithoutDialogButtonsPressesNothing) {
    TestWindow* w = Open(
        LR"(<Window size='200,100'><VerticalLayout><Button name='closebtn' height='30'/><Button name='b' height='30'/>
        </VerticalLayout></Window>)");
    CControlUI* b = w->pm().FindControl(L"b");
    w->pm().SetFocus(b);
    w->notes.clear();
    Key(w, kVkEscape);
    EXPECT_EQ(Clicked(w), L"");
    Key(w, kVkReturn);
    EXPECT_EQ(Clicked(w), L"b");
}

// An open list in a dialog takes Escape and Return itself: the dialog stays.
TEST_F(DialogKeysTest, AnOpenListInADialogTakesTheKeys) {
    TestWindow* w = Open(kDialog);
    auto* combo = static_cast<CComboUI*>(w->pm().FindControl(L"choice"));
    ASSERT_TRUE(combo->SelectItem(0, false, false));
    for (uint32_t key : {kVkEscape, kVkReturn}) {
        SCOPED_TRACE(key);
        ClickOn(w, combo);
        ASSERT_TRUE(combo->IsDropped());
        w->notes.clear();
        // Sent to the dialog (where the key lands when the list has not
        // taken the keyboard) and to the list's own window.
        Key(w, key);
        EXPECT_FALSE(combo->IsDropped());
        EXPECT_EQ(Clicked(w), L"");
        EXPECT_TRUE(w->GetHWND() != nullptr && win::IsWindow(w->GetHWND()));
        ClickOn(w, combo);
        ASSERT_TRUE(combo->IsDropped());
        w->notes.clear();
        KeyTo(display_, display_->TopVisibleWindow(), key);
        EXPECT_FALSE(combo->IsDropped());
        EXPECT_EQ(Clicked(w), L"");
    }
}

// The keys of a drop list, from its first row chosen. "click" clicks the
// marked row of the open list.
struct ComboKeysCase {
    const char* name;
    bool open;
    std::vector<std::string> keys;
    int chosen;       // the combo's row after the keys
    int itemSelects;  // "itemselect" notifications
    bool openAfter;
};

const ComboKeysCase kComboKeysCases[] = {
    {"DownMarksTheNextRowOnly", true, {"down"}, 0, 0, true},
    {"EscapeKeepsTheChoiceTheListOpenedWith", true, {"down", "down", "escape"}, 0, 0, false},
    {"ReturnChoosesTheMarkedRow", true, {"down", "down", "return"}, 2, 1, false},
    {"ReturnOnTheCurrentRowChoosesNothingNew", true, {"down", "up", "return"}, 0, 0, false},
    {"AClickOnTheMarkedRowChoosesIt", true, {"down", "click"}, 1, 1, false},
    {"TheMarkStopsAtTheLastRow", true, {"down", "down", "down", "down", "return"}, 2, 1, false},
    {"DownOnTheClosedComboChoosesTheNextRow", false, {"down"}, 1, 1, false},
};

void PrintTo(const ComboKeysCase& c, std::ostream* out) { *out << c.name; }

class ComboKeys : public UiTest, public ::testing::WithParamInterface<ComboKeysCase> {};

TEST_P(ComboKeys, OnlyReturnOrAClickChoosesInTheOpenList) {
    const ComboKeysCase& c = GetParam();
    TestWindow* w = Open(
        LR"(<Window size='300,300'><VerticalLayout><Combo name='cb' height='24'>
        <ListLabelElement height='20' text='zero'/><ListLabelElement height='20' text='one'/>
        <ListLabelElement height='20' text='two'/></Combo><Control/></VerticalLayout></Window>)");
    auto* cb = static_cast<CComboUI*>(w->pm().FindControl(L"cb"));
    ASSERT_TRUE(cb->SelectItem(0, false, false));
    w->pm().SetFocus(cb);
    if (c.open) {
        ClickOn(w, cb);
        ASSERT_TRUE(cb->IsDropped());
    }
    w->notes.clear();
    for (const std::string& key : c.keys) {
        HeadlessWindow* target = cb->IsDropped() ? display_->TopVisibleWindow() : Surface(w);
        if (key == "click") {
            const RECT row = cb->GetItemAt(cb->GetMarkedRow())->GetPos();
            display_->Click(target, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
        } else {
            KeyTo(display_, target,
                  key == "down"     ? kVkDown
                  : key == "up"     ? kVkUp
                  : key == "return" ? kVkReturn
                                    : kVkEscape);
        }
        Pump();
    }
    EXPECT_EQ(cb->GetCurSel(), c.chosen);
    EXPECT_EQ(w->Count(L"itemselect", L"cb"), c.itemSelects);
    EXPECT_EQ(cb->IsDropped(), c.openAfter);
    // The rows show one row as chosen: the marked one while the list is
    // open, the chosen one after.
    const int shown = cb->IsDropped() ? cb->GetMarkedRow() : cb->GetCurSel();
    for (int i = 0; i < cb->GetCount(); ++i) {
        auto* row = static_cast<IListItemUI*>(cb->GetItemAt(i)->GetInterface(L"ListItem"));
        EXPECT_EQ(row->IsSelected(), i == shown) << "row " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Combo, ComboKeys, ::testing::ValuesIn(kComboKeysCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The pointer rests on a row of the open list and the keys move the mark:
// the marked row alone stands out, also when the list scrolls under the
// pointer, until the pointer moves again.
TEST_F(DialogKeysTest, AfterDownOnlyTheMarkedRowStandsOut) {
    constexpr uint32_t kRow = 0xFF101010, kHot = 0xFF00FF00, kMarked = 0xFF0000FF;
    // Six rows of which the list shows four: the mark on the fifth scrolls it.
    TestWindow* w = Open(
        LR"(<Window size='300,300'><VerticalLayout><Combo name='cb' height='24' dropboxsize='0,82'
        itembkcolor='#FF101010' itemhotbkcolor='#FF00FF00' itemselectedbkcolor='#FF0000FF'>
        <ListLabelElement height='20' text='zero'/><ListLabelElement height='20' text='one'/>
        <ListLabelElement height='20' text='two'/><ListLabelElement height='20' text='three'/>
        <ListLabelElement height='20' text='four'/><ListLabelElement height='20' text='five'/>
        </Combo><Control/></VerticalLayout></Window>)");
    auto* cb = static_cast<CComboUI*>(w->pm().FindControl(L"cb"));
    ASSERT_TRUE(cb->SelectItem(2, false, false));
    ClickOn(w, cb);
    ASSERT_TRUE(cb->IsDropped());
    HeadlessWindow* list = display_->TopVisibleWindow();
    ASSERT_NE(list, Surface(w));
    // The colour of the list where row `i` is now (beside its text).
    const auto shown = [&](int i) {
        const RECT r = cb->GetItemAt(i)->GetPos();
        return list->PixelAt(r.right - 4, (r.top + r.bottom) / 2);
    };
    // The pointer rests on the fourth row, which shows hot.
    const RECT hovered = cb->GetItemAt(3)->GetPos();
    BackendEvent move;
    move.type = BackendEventType::MouseMove;
    move.x = hovered.right - 10;
    move.y = (hovered.top + hovered.bottom) / 2;
    display_->Inject(list, move);
    Pump();
    ASSERT_EQ(shown(3), kHot);
    ASSERT_EQ(shown(2), kMarked);
    for (int marked : {3, 4}) {
        SCOPED_TRACE(marked);
        KeyTo(display_, list, kVkDown);
        ASSERT_EQ(cb->GetMarkedRow(), marked);
        for (int i = 0; i < cb->GetCount(); ++i) {
            const RECT r = cb->GetItemAt(i)->GetPos();
            // Rows scrolled out of the list are not looked at.
            if (r.top < 0 || r.bottom > 82) continue;
            EXPECT_EQ(shown(i), i == marked ? kMarked : kRow) << "row " << i;
        }
    }
    // The pointer moves on to another row: that one is hot.
    const RECT second = cb->GetItemAt(1)->GetPos();
    ASSERT_GE(second.top, 0) << "the list scrolled by more than a row";
    move.y = (second.top + second.bottom) / 2;
    display_->Inject(list, move);
    Pump();
    EXPECT_EQ(shown(1), kHot);
    EXPECT_EQ(shown(4), kMarked);
}

}  // namespace
}  // namespace uitest
