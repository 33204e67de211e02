// The hot control of a window after a modal window that one of its buttons
// opened has gone: only the control the pointer is over then shows hot,
// wherever the pointer went while the modal window had it.

#include "tests/ui/ui_fixture.h"

#include <string>

namespace uitest {
namespace {

// The owner at (10, 20): the gear at its top right opens the question, the
// other button lies where the question comes.
constexpr const wchar_t* kOwner =
    LR"(<Window size='300,200'><VerticalLayout>
    <HorizontalLayout height='30'><Control/><Button name='gear' width='30'/></HorizontalLayout>
    <Control height='60'/>
    <HorizontalLayout height='40'><Control width='60'/><Button name='other' width='100'/><Control/></HorizontalLayout>
    <Control/></VerticalLayout></Window>)";
constexpr int kOwnerX = 10, kOwnerY = 20;
// The question, on the screen: over "other" and past the owner's bottom.
constexpr int kQuestionX = 40, kQuestionY = 90, kQuestionWidth = 200, kQuestionHeight = 200;

struct HoverCase {
    const char* name;
    // Where the pointer is when the question closes, on the screen; none:
    // it never left the gear (the question was answered with a key).
    bool moves;
    int x, y;
    const wchar_t* hot;  // the owner's control drawn hot afterwards ("" none)
};

const HoverCase kHoverCases[] = {
    {"ThePointerOverAnotherControlMakesThatOneHot", true, kOwnerX + 110, kOwnerY + 110, L"other"},
    {"ThePointerBesideTheOwnerLeavesNoneHot", true, kOwnerX + 150, kOwnerY + 250, L""},
    {"ThePointerOverAnEmptyPlaceOfTheOwnerLeavesNoneHot", true, kOwnerX + 190, kOwnerY + 180, L""},
    {"ThePointerStillOnTheButtonKeepsItHot", false, 0, 0, L"gear"},
};

void PrintTo(const HoverCase& c, std::ostream* out) { *out << c.name; }

class HoverAfterCover : public UiTest, public ::testing::WithParamInterface<HoverCase> {};

bool Hot(CControlUI* c) { return (static_cast<CButtonUI*>(c)->GetButtonState() & UISTATE_HOT) != 0; }

TEST_P(HoverAfterCover, OnlyTheControlUnderThePointerIsHot) {
    const HoverCase& c = GetParam();
    TestWindow* w = Open(kOwner);
    CControlUI* gear = w->pm().FindControl(L"gear");
    CControlUI* other = w->pm().FindControl(L"other");
    ASSERT_NE(gear, nullptr);
    ASSERT_NE(other, nullptr);
    int questions = 0;
    w->onNotify = [&](TNotifyUI& msg) {
        if (msg.sType != L"click" || msg.pSender != gear) return;
        ++questions;
        auto* question = new TestWindow(LR"(<Window><Button name='ok'/></Window>)");
        windows_.push_back(question);
        question->Create(w->GetHWND(), L"question", win::WS_POPUP, 0, kQuestionX, kQuestionY, kQuestionWidth,
                         kQuestionHeight);
        question->ShowWindow(true, true);
        if (c.moves) {
            // The pointer leaves the owner for the question and moves on in it.
            BackendEvent leave;
            leave.type = BackendEventType::MouseLeave;
            display_->Inject(Surface(w), leave);
            BackendEvent move;
            move.type = BackendEventType::MouseMove;
            move.x = c.x - kQuestionX;
            move.y = c.y - kQuestionY;
            display_->Inject(Surface(question), move);
        }
        question->Close(1);
        question->ShowModal();
    };
    // The pointer rests on the gear, which shows hot, and clicks it.
    const RECT g = gear->GetPos();
    BackendEvent onGear;
    onGear.type = BackendEventType::MouseMove;
    onGear.x = (g.left + g.right) / 2;
    onGear.y = (g.top + g.bottom) / 2;
    display_->Inject(Surface(w), onGear);
    Pump();
    ASSERT_TRUE(Hot(gear));
    ClickOn(w, gear);
    Pump();
    ASSERT_EQ(questions, 1);
    EXPECT_EQ(Hot(gear), std::wstring(c.hot) == L"gear");
    EXPECT_EQ(Hot(other), std::wstring(c.hot) == L"other");
}

INSTANTIATE_TEST_SUITE_P(Question, HoverAfterCover, ::testing::ValuesIn(kHoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
