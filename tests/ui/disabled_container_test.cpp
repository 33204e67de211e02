// A container that is disabled takes everything it holds along: its
// controls are drawn disabled and answer neither the pointer nor the keys,
// whatever their own flag says; enabled again, each is as it was.
#include "tests/ui/ui_fixture.h"

namespace uitest {
namespace {

constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kGreen = 0xFF00FF00u, kHot = 0xFF0000FFu, kBack = 0xFF202020u;

class DisabledContainerTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        w_ = Open(
            LR"(<Window size='300,160'><VerticalLayout name='root' bkcolor='#FF202020'>
            <Edit name='before' height='24'/>
            <HorizontalLayout name='group' height='40'>
              <Slider name='slider' width='100' height='20' min='0' max='100' value='0' thumbsize='0,10'/>
              <Button name='button' width='60' height='30' bkcolor='#FF00FF00' hotbkcolor='#FF0000FF'/>
              <Edit name='edit' width='80' height='24'/>
              <Button name='off' width='40' height='30' enabled='false'/>
            </HorizontalLayout>
            <Edit name='after' height='24'/>
            </VerticalLayout></Window>)");
        group_ = w_->pm().FindControl(L"group");
        slider_ = static_cast<CSliderUI*>(w_->pm().FindControl(L"slider"));
        button_ = w_->pm().FindControl(L"button");
        edit_ = w_->pm().FindControl(L"edit");
        ASSERT_NE(group_, nullptr);
        ASSERT_NE(slider_, nullptr);
        ASSERT_NE(button_, nullptr);
        ASSERT_NE(edit_, nullptr);
    }

    POINT Centre(CControlUI* c) {
        const RECT r = c->GetPos();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void Send(BackendEventType type, POINT at, int wheel = 0) {
        BackendEvent e;
        e.type = type;
        e.button = BackendButton::Left;
        e.x = at.x;
        e.y = at.y;
        e.wheelDelta = wheel;
        display_->Inject(Surface(w_), e);
        Pump();
    }
    // A drag over the slider from its left end to its middle.
    void DragSlider() {
        const RECT r = slider_->GetPos();
        const int y = (r.top + r.bottom) / 2;
        Send(BackendEventType::ButtonDown, {r.left, y});
        Send(BackendEventType::MouseMove, {(r.left + r.right) / 2, y});
        Send(BackendEventType::ButtonUp, {(r.left + r.right) / 2, y});
    }
    uint32_t PixelOf(CControlUI* c) {
        const POINT p = Centre(c);
        return Surface(w_)->PixelAt(p.x, p.y);
    }
    // What the group's controls answer now, as one line for the expectation.
    struct Answers {
        bool enabled;       // IsEnabled of each control
        bool clicked;       // a click on the button reached it
        bool focusByClick;  // a click on the edit focused it
        bool focusByTab;    // Tab from the edit before the group reached the group's button
        bool dragged;       // a drag moved the slider
        bool wheeled;       // the wheel moved the slider
        bool operator==(const Answers&) const = default;
    };
    Answers Ask() {
        Answers a{};
        a.enabled = slider_->IsEnabled() && button_->IsEnabled() && edit_->IsEnabled();
        const int clicks = w_->Count(L"click", L"button");
        ClickOn(w_, button_);
        a.clicked = w_->Count(L"click", L"button") > clicks;
        ClickOn(w_, w_->pm().FindControl(L"after"));
        ClickOn(w_, edit_);
        a.focusByClick = w_->pm().GetFocus() == edit_;
        ClickOn(w_, w_->pm().FindControl(L"before"));
        Key(w_, kVkTab);
        a.focusByTab = w_->pm().GetFocus() == button_;
        slider_->SetValue(0);
        const int changes = w_->Count(L"valuechanged", L"slider");
        DragSlider();
        a.dragged = slider_->GetValue() != 0 || w_->Count(L"valuechanged", L"slider") > changes;
        slider_->SetValue(50);
        Send(BackendEventType::Wheel, Centre(slider_), -120);
        a.wheeled = slider_->GetValue() != 50;
        // The pointer leaves the group, so the button shows no hot colour.
        Send(BackendEventType::MouseMove, {290, 150});
        return a;
    }

    TestWindow* w_ = nullptr;
    CControlUI* group_ = nullptr;
    CSliderUI* slider_ = nullptr;
    CControlUI* button_ = nullptr;
    CControlUI* edit_ = nullptr;
};

TEST_F(DisabledContainerTest, ItsControlsAnswerNothingAndAreDrawnDisabledUntilItIsEnabledAgain) {
    const Answers on{true, true, true, true, true, true};
    const Answers off{false, false, false, false, false, false};
    EXPECT_EQ(PixelOf(button_), kGreen);
    EXPECT_EQ(Ask(), on);

    group_->SetEnabled(false);
    Pump();
    EXPECT_EQ(Ask(), off);
    // Drawn faint: the button's colour over the window's background.
    const uint32_t faint = PixelOf(button_);
    EXPECT_NE(faint, kGreen);
    EXPECT_GT(faint & 0xFF00u, kBack & 0xFF00u) << std::hex << faint;
    // The controls keep their own flags.
    EXPECT_TRUE(button_->IsEnabledFlag());
    EXPECT_TRUE(slider_->IsEnabledFlag());

    group_->SetEnabled(true);
    Pump();
    EXPECT_EQ(PixelOf(button_), kGreen);
    EXPECT_EQ(Ask(), on);
    // A control that was off on its own stays off.
    EXPECT_FALSE(w_->pm().FindControl(L"off")->IsEnabled());
}

TEST_F(DisabledContainerTest, DisablingItDropsTheFocusADragAndTheHotLookThatItsControlsHad) {
    // The edit has the keyboard focus.
    ClickOn(w_, edit_);
    ASSERT_EQ(w_->pm().GetFocus(), edit_);
    group_->SetEnabled(false);
    EXPECT_EQ(w_->pm().GetFocus(), nullptr);
    Type(w_, L"x");
    EXPECT_EQ(std::wstring(edit_->GetText()), L"");
    group_->SetEnabled(true);

    // A drag that began on the slider ends where the group went off.
    const RECT r = slider_->GetPos();
    const int y = (r.top + r.bottom) / 2;
    slider_->SetValue(0);
    Send(BackendEventType::ButtonDown, {r.left, y});
    Send(BackendEventType::MouseMove, {r.left + 20, y});
    const int held = slider_->GetValue();
    ASSERT_GT(held, 0);
    group_->SetEnabled(false);
    Send(BackendEventType::MouseMove, {r.right, y});
    Send(BackendEventType::ButtonUp, {r.right, y});
    EXPECT_EQ(slider_->GetValue(), held);
    EXPECT_EQ(w_->Count(L"valuechanged", L"slider"), 0);
    group_->SetEnabled(true);
    Pump();
    // Enabled again, the slider is not still held: a move changes nothing.
    Send(BackendEventType::MouseMove, {r.left + 5, y});
    EXPECT_EQ(slider_->GetValue(), held);

    // The button under the pointer is hot; off, it is not; on again, it is.
    Send(BackendEventType::MouseMove, Centre(button_));
    EXPECT_EQ(PixelOf(button_), kHot);
    group_->SetEnabled(false);
    Pump();
    EXPECT_NE(PixelOf(button_), kHot);
    EXPECT_NE(PixelOf(button_), kGreen);
    group_->SetEnabled(true);
    Pump();
    EXPECT_EQ(PixelOf(button_), kHot);
}

// What the user cannot change while the container is off, the program still
// can: a combo or list shows the row it is given, and a row turned off itself
// still cannot be chosen.
TEST_F(UiTest, AListOrComboInADisabledContainerStillTakesTheProgramsChoice) {
    auto* w = Open(
        LR"(<Window size='300,200'><VerticalLayout name='group' enabled='false'>
        <Combo name='cb' height='24'><ListLabelElement text='zero'/><ListLabelElement text='one'/>
          <ListLabelElement text='off' enabled='false'/></Combo>
        <List name='list' height='100'><ListLabelElement text='a'/><ListLabelElement text='b'/></List>
        </VerticalLayout></Window>)");
    auto* combo = static_cast<CComboUI*>(w->pm().FindControl(L"cb"));
    auto* list = static_cast<CListUI*>(w->pm().FindControl(L"list"));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(combo->IsEnabled());

    EXPECT_TRUE(combo->SelectItem(1));
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_FALSE(combo->SelectItem(2));
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_TRUE(list->SelectItem(1));
    EXPECT_EQ(list->GetCurSel(), 1);
}

class OpenComboListTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        w_ = Open(
            LR"(<Window size='300,300'><VerticalLayout name='outer'><VerticalLayout name='group' height='30'>
            <Combo name='cb' height='24'><ListLabelElement height='20' text='zero'/>
              <ListLabelElement height='20' text='one'/><ListLabelElement height='20' text='two'/></Combo>
            </VerticalLayout><Control/></VerticalLayout></Window>)");
        cb_ = static_cast<CComboUI*>(w_->pm().FindControl(L"cb"));
        ASSERT_NE(cb_, nullptr);
        ASSERT_TRUE(cb_->SelectItem(0, false, false));
    }
    // Opens the list; where row `index` shows on the screen.
    POINT OpenAtRow(int index) {
        ClickOn(w_, cb_);
        EXPECT_TRUE(cb_->IsDropped());
        HeadlessWindow* drop = display_->TopVisibleWindow();
        EXPECT_NE(drop, Surface(w_));
        const RECT row = cb_->GetItemAt(index)->GetPos();
        const BackendRect place = drop->GetRect();
        return {place.left + (row.left + row.right) / 2, place.top + (row.top + row.bottom) / 2};
    }
    // A click at a point of the screen, on whatever window shows there.
    void ClickAtScreen(POINT at) {
        HeadlessWindow* under = display_->WindowAt(at.x, at.y);
        ASSERT_NE(under, nullptr);
        const BackendRect place = under->GetRect();
        display_->Click(under, at.x - place.left, at.y - place.top);
    }

    TestWindow* w_ = nullptr;
    CComboUI* cb_ = nullptr;
};

// The rows of an open list lie in the list's own window, outside the combo's
// containers: a combo that goes off, itself or with a container above it,
// closes the list, and a click where a row was chooses nothing, be it made
// before or after the close is carried out.
TEST_F(OpenComboListTest, ARowClickedAfterTheComboWentOffChoosesNothing) {
    for (const wchar_t* turnedOff : {L"cb", L"group", L"outer"}) {
        SCOPED_TRACE(testing::Message() << std::wstring(turnedOff));
        CControlUI* off = w_->pm().FindControl(turnedOff);
        ASSERT_NE(off, nullptr);
        const POINT row = OpenAtRow(1);
        off->SetEnabled(false);
        ClickAtScreen(row);
        Pump();
        EXPECT_FALSE(cb_->IsDropped());
        ClickAtScreen(row);
        Pump();
        EXPECT_EQ(cb_->GetCurSel(), 0);
        EXPECT_EQ(w_->Count(L"itemselect", L"cb"), 0);
        off->SetEnabled(true);
        Pump();
    }
}

// A choice in the open list whose handling turns the combo's container off
// is taken, and the list closes from inside its own click.
TEST_F(OpenComboListTest, AChoiceThatTurnsTheContainerOffIsTakenAndClosesTheList) {
    CControlUI* group = w_->pm().FindControl(L"group");
    w_->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType == L"itemselect" && msg.pSender == cb_) group->SetEnabled(false);
    };
    const POINT row = OpenAtRow(2);
    ClickAtScreen(row);
    Pump();
    EXPECT_FALSE(group->IsEnabled());
    EXPECT_FALSE(cb_->IsDropped());
    EXPECT_EQ(cb_->GetCurSel(), 2);
    EXPECT_EQ(w_->Count(L"itemselect", L"cb"), 1);
}

}  // namespace
}  // namespace uitest
