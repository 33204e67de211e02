// Whether a control is enabled follows its containers wherever it stands:
// after any turn of their flags, and after it is moved into another
// container or taken out of one.
#include "tests/ui/ui_fixture.h"

namespace uitest {
namespace {

class EnabledAboveTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        w_ = Open(
            LR"(<Window size='200,200'><VerticalLayout name='root'>
            <VerticalLayout name='outer' height='80'><VerticalLayout name='middle'>
              <VerticalLayout name='inner'><Control name='leaf' height='10'/></VerticalLayout>
            </VerticalLayout></VerticalLayout>
            <VerticalLayout name='on' height='40'><VerticalLayout name='moved' height='20'>
              <Control name='child' height='10'/></VerticalLayout></VerticalLayout>
            <VerticalLayout name='off' height='40' enabled='false'><VerticalLayout name='deep'/></VerticalLayout>
            </VerticalLayout></Window>)");
    }
    CControlUI* Find(const wchar_t* name) {
        CControlUI* c = w_->pm().FindControl(name);
        EXPECT_NE(c, nullptr) << std::wstring(name);
        return c;
    }
    CContainerUI* Box(const wchar_t* name) { return static_cast<CContainerUI*>(Find(name)); }
    // IsEnabled of each control, as a row of 1 and 0.
    static std::string Enabled(std::initializer_list<const CControlUI*> controls) {
        std::string row;
        for (const CControlUI* c : controls) row += c->IsEnabled() ? '1' : '0';
        return row;
    }
    std::string Enabled(std::initializer_list<const wchar_t*> names) {
        std::string row;
        for (const wchar_t* name : names) row += Enabled({Find(name)});
        return row;
    }

    TestWindow* w_ = nullptr;
};

// Each step turns one flag; the four nested controls answer in turn, a
// control's own flag standing whatever its containers do.
TEST_F(EnabledAboveTest, NestedContainersTurnedOffAndOnInAnyOrder) {
    struct Step {
        const wchar_t* name;
        bool enable;
        const char* outerMiddleInnerLeaf;
    };
    const Step steps[] = {
        {L"middle", false, "1000"}, {L"leaf", false, "1000"},  {L"outer", false, "0000"}, {L"middle", true, "0000"},
        {L"outer", true, "1110"},   {L"inner", false, "1100"}, {L"leaf", true, "1100"},   {L"middle", false, "1000"},
        {L"inner", true, "1000"},   {L"middle", true, "1111"}, {L"outer", false, "0000"}, {L"outer", true, "1111"},
    };
    ASSERT_EQ(Enabled({L"outer", L"middle", L"inner", L"leaf"}), "1111");
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << std::wstring(step.name) << (step.enable ? " on" : " off"));
        Find(step.name)->SetEnabled(step.enable);
        EXPECT_EQ(Enabled({L"outer", L"middle", L"inner", L"leaf"}), step.outerMiddleInnerLeaf);
        EXPECT_EQ(Find(step.name)->IsEnabledFlag(), step.enable);
    }
}

// A container (with its child) moved between containers answers by where it
// stands now; taken out and kept, by its own flag alone, whatever its former
// container does afterwards.
TEST_F(EnabledAboveTest, AControlMovedIntoADisabledContainerAndBackOut) {
    CControlUI* moved = Find(L"moved");
    const CControlUI* child = Find(L"child");
    struct Move {
        const wchar_t* into;  // nullptr: taken out and kept
        const char* movedChild;
    };
    const Move moves[] = {
        {L"off", "00"}, {L"on", "11"}, {L"deep", "00"}, {nullptr, "11"}, {L"off", "00"}, {nullptr, "11"}, {L"on", "11"},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(testing::Message() << (move.into ? std::wstring(move.into) : L"out"));
        auto* from = static_cast<CContainerUI*>(moved->GetParent());
        if (from) {
            ASSERT_TRUE(from->Remove(moved, true));
        }
        EXPECT_EQ(moved->GetParent(), nullptr);
        if (move.into) {
            ASSERT_TRUE(Box(move.into)->Add(moved));
        }
        EXPECT_EQ(Enabled({moved, child}), move.movedChild);
        // The container it left goes off and on again: nothing of that
        // reaches it any more.
        if (from) {
            const bool was = from->IsEnabledFlag();
            from->SetEnabled(!was);
            EXPECT_EQ(Enabled({moved, child}), move.movedChild);
            from->SetEnabled(was);
        }
    }
    // Where it stands now, it follows its container's turns.
    Box(L"on")->SetEnabled(false);
    EXPECT_EQ(Enabled({moved, child}), "00");
    Box(L"root")->SetEnabled(false);
    Box(L"on")->SetEnabled(true);
    EXPECT_EQ(Enabled({moved, child}), "00");
    Box(L"root")->SetEnabled(true);
    EXPECT_EQ(Enabled({moved, child}), "11");
}

// A container that holds controls is moved into a disabled one, and out of
// it into an enabled one, together with all it holds.
TEST_F(EnabledAboveTest, AContainerMovedWithAllItHolds) {
    CContainerUI* outer = Box(L"outer");
    ASSERT_TRUE(Box(L"root")->Remove(outer, true));
    ASSERT_TRUE(Box(L"deep")->Add(outer));
    EXPECT_EQ(Enabled({L"outer", L"middle", L"inner", L"leaf"}), "0000");
    Find(L"leaf")->SetEnabled(false);
    ASSERT_TRUE(Box(L"deep")->Remove(outer, true));
    ASSERT_TRUE(Box(L"on")->Add(outer));
    EXPECT_EQ(Enabled({L"outer", L"middle", L"inner", L"leaf"}), "1110");
}

}  // namespace
}  // namespace uitest
