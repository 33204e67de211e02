#include "tests/ui/ui_fixture.h"

#include <atomic>
#include <functional>
#include <thread>

namespace uitest {
namespace {

class WindowTest : public UiTest {};

class PageHandler : public CNotifyPump {
public:
    void OnClick(TNotifyUI& msg) { clicks.push_back(msg.pSender->GetName().str()); }
    std::vector<std::wstring> clicks;
    DUI_DECLARE_MESSAGE_MAP()
};

DUI_BEGIN_MESSAGE_MAP(PageHandler, CNotifyPump)
DUI_ON_MSGTYPE(DUI_MSGTYPE_CLICK, PageHandler::OnClick)
DUI_END_MESSAGE_MAP()

// A control that counts its timer events.
class CTickerUI : public CControlUI {
public:
    void DoEvent(TEventUI& e) override {
        if (e.Type == UIEVENT_TIMER) {
            ids.push_back(static_cast<UINT>(e.wParam));
            if (onTick) onTick(static_cast<UINT>(e.wParam));
            return;
        }
        CControlUI::DoEvent(e);
    }
    std::vector<UINT> ids;
    std::function<void(UINT)> onTick;
};

// A modal dialog whose skin has one button that closes it with a code.
class Dialog : public WindowImplBase {
public:
    explicit Dialog(UINT code) : code_(code) {}
    CDuiString GetSkinFile() override {
        return L"<Window size='120,60'><VerticalLayout><Button name='done' height='30'/></VerticalLayout></Window>";
    }
    LPCTSTR GetWindowClassName() const override { return L"Dialog"; }
    void OnClick(TNotifyUI& msg) override {
        if (msg.pSender->GetName() == L"done") Close(code_);
    }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) override {
        if (uMsg == win::WM_USER + 50) {
            bHandled = TRUE;
            sends.push_back(static_cast<int>(wParam));
            return 7;
        }
        bHandled = FALSE;
        return 0;
    }
    std::vector<int> sends;

private:
    UINT code_;
};

// What waits for the next paint runs once the window shows what was changed
// before it, and once only; with nothing invalid the paint is asked for all
// the same.
TEST_F(WindowTest, WhatWaitsForTheNextPaintSeesItsPicture) {
    TestWindow* w = Open(LR"(<Window size="200,100"><VerticalLayout name="root" bkcolor="#FF0000FF"/></Window>)");
    ASSERT_NE(w->GetHWND(), nullptr);
    Pump();
    ASSERT_EQ(Surface(w)->PixelAt(100, 50), 0xFF0000FFu);
    std::vector<uint32_t> seen;
    w->pm().GetRoot()->SetBkColor(0xFFFF0000);
    w->pm().AfterNextPaint([&] { seen.push_back(Surface(w)->PixelAt(100, 50)); });
    EXPECT_TRUE(seen.empty()) << "ran before the paint";
    Pump();
    EXPECT_EQ(seen, std::vector<uint32_t>{0xFFFF0000u});
    Pump();
    EXPECT_EQ(seen.size(), 1u) << "ran more than once";

    int later = 0;
    w->pm().AfterNextPaint([&] { ++later; });
    Pump();
    EXPECT_EQ(later, 1) << "no paint was asked for";
}

TEST_F(WindowTest, ControlTimersArmedFromAnotherThread) {
    TestWindow* w = Open(L"<Window size='50,50'><VerticalLayout/></Window>");
    auto* ticker = new CTickerUI;
    static_cast<CContainerUI*>(w->pm().GetRoot())->Add(ticker);
    std::thread worker([&] {
        w->pm().SetTimer(ticker, 5, 5);
        w->pm().SetTimer(ticker, 6, 5);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return ticker->ids.size() >= 4; }));
    EXPECT_NE(std::find(ticker->ids.begin(), ticker->ids.end(), 5u), ticker->ids.end());
    EXPECT_NE(std::find(ticker->ids.begin(), ticker->ids.end(), 6u), ticker->ids.end());
    // A window timer with the same small id is the window's, not the control's.
    EXPECT_TRUE(w->pm().KillTimer(ticker, 5));
    EXPECT_FALSE(w->pm().KillTimer(ticker, 5));
    w->pm().KillTimer(ticker);
    Pump();
    size_t seen = ticker->ids.size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Pump();
    EXPECT_EQ(ticker->ids.size(), seen);
    // A control taken out of the tree gets no timer events, even when a
    // worker arms one for it afterwards.
    auto* root = static_cast<CContainerUI*>(w->pm().GetRoot());
    root->Remove(ticker, true);
    size_t before = ticker->ids.size();
    std::thread late([&] { w->pm().SetTimer(ticker, 8, 1); });
    late.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Pump();
    EXPECT_EQ(ticker->ids.size(), before);
    root->Add(ticker);
    // Removing the control kills its timers with it.
    w->pm().SetTimer(ticker, 9, 1);
    static_cast<CContainerUI*>(w->pm().GetRoot())->Remove(ticker);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Pump();  // nothing may reach the deleted control
}

TEST_F(WindowTest, NestedModalLoopsServeTimersAndCrossThreadSends) {
    TestWindow* owner = Open(L"<Window size='200,100'><VerticalLayout name='root'/></Window>");
    auto* ticker = new CTickerUI;
    static_cast<CContainerUI*>(owner->pm().GetRoot())->Add(ticker);

    Dialog outer(11), inner(22);
    std::atomic<LRESULT> sendResult{0};
    UINT innerResult = 0;
    std::thread sender;
    bool checkedInside = false;
    ticker->onTick = [&](UINT id) {
        if (id == 1) {
            // Inside the outer modal loop: open the inner one over it.
            owner->pm().KillTimer(ticker, 1);
            inner.Create(outer.GetHWND(), L"inner", win::WS_POPUP, 0, 0, 0, 0, 0);
            sender = std::thread([&] { sendResult = win::SendMessageW(inner.GetHWND(), win::WM_USER + 50, 3, 0); });
            owner->pm().SetTimer(ticker, 2, 5);
            innerResult = inner.ShowModal();
            EXPECT_TRUE(win::IsWindowEnabled(outer.GetHWND()));
            outer.Close(11);
        } else if (id == 2) {
            // Inside the inner loop: the owner's timers still run.
            owner->pm().KillTimer(ticker, 2);
            checkedInside = true;
            EXPECT_FALSE(win::IsWindowEnabled(outer.GetHWND()));
            EXPECT_FALSE(win::IsWindowEnabled(owner->GetHWND()));
            EXPECT_TRUE(PumpUntil([&] { return !inner.sends.empty(); }));
            inner.Close(5);
            inner.Close(6);  // the first close code wins
        }
    };
    outer.Create(owner->GetHWND(), L"outer", win::WS_POPUP, 0, 0, 0, 0, 0);
    owner->pm().SetTimer(ticker, 1, 5);
    UINT outerResult = outer.ShowModal();
    if (sender.joinable()) sender.join();
    EXPECT_TRUE(checkedInside);
    EXPECT_EQ(innerResult, 5u);
    EXPECT_EQ(inner.sends, std::vector<int>{3});
    EXPECT_EQ(sendResult.load(), 7);
    EXPECT_EQ(outerResult, 11u);
    EXPECT_TRUE(win::IsWindowEnabled(owner->GetHWND()));
    EXPECT_FALSE(win::IsWindow(outer.GetHWND()));
}

TEST_F(WindowTest, ModalResultFromAButtonAndInputToTheOwnerIsBlocked) {
    TestWindow* owner = Open(L"<Window size='200,100'><VerticalLayout><Button name='b'/></VerticalLayout></Window>");
    Dialog dlg(42);
    dlg.Create(owner->GetHWND(), L"dlg", win::WS_POPUP, 0, 0, 0, 0, 0);
    auto* ticker = new CTickerUI;
    static_cast<CContainerUI*>(owner->pm().GetRoot())->Add(ticker);
    ticker->onTick = [&](UINT) {
        owner->pm().KillTimer(ticker, 1);
        display_->Click(Surface(owner), 100, 20);  // the owner is disabled: ignored
        HeadlessWindow* d = Surface(&dlg);
        display_->Click(d, 60, 15);
    };
    owner->pm().SetTimer(ticker, 1, 5);
    EXPECT_EQ(dlg.ShowModal(), 42u);
    Pump();
    EXPECT_EQ(owner->Count(L"click", L"b"), 0);
}

// The holds on a window count: it takes input once the last has ended and it
// is enabled. The backend and the window hear of each change, and only of a
// change.
TEST_F(WindowTest, InputHoldsCountAndCombineWithEnable) {
    TestWindow* w = Open(L"<Window size='200,100'><VerticalLayout><Button name='b'/></VerticalLayout></Window>");
    std::vector<WPARAM> enables;
    w->onMessage = [&](UINT message, WPARAM wParam) {
        if (message == win::WM_ENABLE) enables.push_back(wParam);
    };
    struct Step {
        const char* what;
        std::function<void()> run;
        bool enabled;
        std::vector<WPARAM> told;  // the WM_ENABLE it sends
    };
    const std::vector<Step> steps = {
        {"a first hold", [&] { w->AddInputHold(); }, false, {0}},
        {"a second hold", [&] { w->AddInputHold(); }, false, {}},
        {"one released", [&] { w->ReleaseInputHold(); }, false, {}},
        {"the last released", [&] { w->ReleaseInputHold(); }, true, {1}},
        {"a release of none", [&] { w->ReleaseInputHold(); }, true, {}},
        {"disabled", [&] { w->Enable(false); }, false, {0}},
        {"held while disabled", [&] { w->AddInputHold(); }, false, {}},
        {"enabled while held", [&] { w->Enable(true); }, false, {}},
        {"released", [&] { w->ReleaseInputHold(); }, true, {1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        enables.clear();
        step.run();
        EXPECT_EQ(w->IsEnabled(), step.enabled);
        EXPECT_EQ(win::IsWindowEnabled(w->GetHWND()) != FALSE, step.enabled);
        EXPECT_EQ(Surface(w)->IsEnabled(), step.enabled);
        EXPECT_EQ(enables, step.told);
    }
    EXPECT_EQ(w->GetInputHolds(), 0);
    w->onMessage = nullptr;

    // A hold kept for a scope ends with it, and with its window.
    {
        CInputHold hold(w);
        CInputHold moved = std::move(hold);
        EXPECT_FALSE(hold.IsHeld());
        EXPECT_TRUE(moved.IsHeld());
        EXPECT_EQ(w->GetInputHolds(), 1);
    }
    EXPECT_TRUE(w->IsEnabled());
    Dialog gone(1);
    gone.Create(nullptr, L"gone", win::WS_POPUP, 0, 0, 0, 0, 0);
    CInputHold onGone(&gone);
    EXPECT_TRUE(onGone.IsHeld());
    win::DestroyWindow(gone.GetHWND());
    onGone.Release();  // nothing left to release
    EXPECT_FALSE(onGone.IsHeld());
}

// A window held by something else (a file dialog) stays held when a modal
// window of its own is shown over it and closed: a click on it then is
// refused still.
TEST_F(WindowTest, AModalWindowsEndLeavesTheOwnersOtherHold) {
    TestWindow* owner = Open(L"<Window size='200,100'><VerticalLayout><Button name='b'/></VerticalLayout></Window>");
    CInputHold other(owner);
    Dialog dlg(3);
    dlg.Create(owner->GetHWND(), L"dlg", win::WS_POPUP, 0, 0, 0, 0, 0);
    auto* ticker = new CTickerUI;
    static_cast<CContainerUI*>(owner->pm().GetRoot())->Add(ticker);
    bool heldInside = false;
    ticker->onTick = [&](UINT) {
        owner->pm().KillTimer(ticker, 1);
        heldInside = !owner->IsEnabled();
        display_->Click(Surface(&dlg), 60, 15);
    };
    owner->pm().SetTimer(ticker, 1, 5);
    EXPECT_EQ(dlg.ShowModal(), 3u);
    EXPECT_TRUE(heldInside);
    EXPECT_FALSE(owner->IsEnabled()) << "the modal window's end freed a window that another holds";
    EXPECT_FALSE(Surface(owner)->IsEnabled());
    display_->Click(Surface(owner), 100, 20);
    Pump();
    EXPECT_EQ(owner->Count(L"click", L"b"), 0);
    other.Release();
    EXPECT_TRUE(owner->IsEnabled());
    display_->Click(Surface(owner), 100, 20);
    Pump();
    EXPECT_EQ(owner->Count(L"click", L"b"), 1);
}

// Where the focus goes when a modal window ends: back to the window the user
// worked in as it opened (a floating window beside its owner, say), else to
// the modal window's owner. A click or a key in a window counts though the
// display did not activate it, as this one never does on a click: a window
// manager may give a clicked window the focus late, or leave it on another
// where it served an earlier request of the program's just after the click.
TEST_F(WindowTest, AModalWindowGivesTheFocusBackToTheWindowTheUserWorkedIn) {
    enum class Step {
        kNothing,
        kClickInTheOwner,
        kKeyInTheOwner,
        kOwnerActivated,
        kClickInTheFloatingWindowAfterTheOwnerWasActivated,
        kFocusToAnotherProgram,
        kFloatingWindowGone,
    };
    struct Case {
        const char* what;
        Step step;  // after the floating window was activated, before the question
        bool backToOwner;
    };
    const Case cases[] = {
        {"nothing more", Step::kNothing, false},
        {"a click in the owner, which the display did not activate", Step::kClickInTheOwner, true},
        {"a key typed in the owner", Step::kKeyInTheOwner, true},
        {"the owner activated", Step::kOwnerActivated, true},
        {"a click in the floating window after the owner was activated",
         Step::kClickInTheFloatingWindowAfterTheOwnerWasActivated, false},
        {"the focus gone to another program", Step::kFocusToAnotherProgram, true},
        {"the floating window gone", Step::kFloatingWindowGone, true},
    };
    const std::wstring skin =
        L"<Window size='200,100'><VerticalLayout><Button name='b' height='40'/></VerticalLayout></Window>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow* owner = Open(skin);
        auto* beside = new TestWindow(skin);
        windows_.push_back(beside);
        beside->Create(owner->GetHWND(), L"beside", win::WS_POPUP | win::WS_VISIBLE, 0, 300, 20, 0, 0);
        Pump();
        beside->Activate();
        ASSERT_EQ(display_->ActiveWindow(), Surface(beside));
        switch (c.step) {
            case Step::kNothing:
                break;
            case Step::kClickInTheOwner:
                ClickOn(owner, owner->pm().FindControl(L"b"));
                break;
            case Step::kKeyInTheOwner:
                Key(owner, 'A');
                break;
            case Step::kOwnerActivated:
                owner->Activate();
                break;
            case Step::kClickInTheFloatingWindowAfterTheOwnerWasActivated:
                owner->Activate();
                ClickOn(beside, beside->pm().FindControl(L"b"));
                break;
            case Step::kFocusToAnotherProgram: {
                BackendEvent away;
                away.type = BackendEventType::Deactivated;
                display_->Inject(Surface(beside), away);
                break;
            }
            case Step::kFloatingWindowGone:
                win::DestroyWindow(beside->GetHWND());
                break;
        }
        Dialog question(1);
        question.Create(owner->GetHWND(), L"question", win::WS_POPUP, 0, 0, 0, 0, 0);
        question.Close(1);  // served once the loop runs
        EXPECT_EQ(question.ShowModal(), 1u);
        EXPECT_EQ(display_->ActiveWindow(), c.backToOwner ? Surface(owner) : Surface(beside))
            << "the focus is not back on the " << (c.backToOwner ? "owner" : "floating window");
    }
}

TEST_F(WindowTest, CaptionDragAndDefaultCaptionButtons) {
    TestWindow* w = Open(
        LR"(<Window size='300,200' caption='0,0,0,30'><VerticalLayout>
        <HorizontalLayout height='30'><Control/><Button name='minbtn' width='30'/><Button name='maxbtn' width='30'/>
        <Button name='restorebtn' width='30' visible='false'/></HorizontalLayout><Control/></VerticalLayout></Window>)");
    display_->Click(Surface(w), 10, 10);
    EXPECT_EQ(Surface(w)->MoveRequests(), 1);
    display_->Click(Surface(w), 10, 100);  // below the caption: no move
    EXPECT_EQ(Surface(w)->MoveRequests(), 1);
    ClickOn(w, w->pm().FindControl(L"maxbtn"));
    EXPECT_TRUE(w->IsZoomed());
    EXPECT_FALSE(w->pm().FindControl(L"maxbtn")->IsVisible());
    EXPECT_TRUE(w->pm().FindControl(L"restorebtn")->IsVisible());
    EXPECT_EQ(w->GetClientSize().cx, 1920);  // the work area of the headless screen
    ClickOn(w, w->pm().FindControl(L"restorebtn"));
    EXPECT_FALSE(w->IsZoomed());
    EXPECT_EQ(w->GetClientSize().cx, 300);
    ClickOn(w, w->pm().FindControl(L"minbtn"));
    EXPECT_TRUE(w->IsIconic());
}

TEST_F(WindowTest, DpiScalesWindowAndLayout) {
    TestWindow* w =
        Open(L"<Window size='100,80'><VerticalLayout><Control name='c' height='20'/></VerticalLayout></Window>");
    EXPECT_EQ(w->pm().GetDPIObj()->GetScale(), 100);
    CPaintManagerUI::SetAllDPI(144);
    Pump();
    EXPECT_EQ(w->pm().GetDPIObj()->GetScale(), 150);
    EXPECT_EQ(w->GetClientSize().cx, 150);
    EXPECT_EQ(w->GetClientSize().cy, 120);
    EXPECT_EQ(w->pm().FindControl(L"c")->GetHeight(), 30);
    CPaintManagerUI::SetAllDPI(96);
    Pump();
    EXPECT_EQ(w->GetClientSize().cx, 100);
}

TEST_F(WindowTest, ScreenUpdatePausedWhileOff) {
    TestWindow* w = Open(L"<Window size='40,40'><VerticalLayout name='v' bkcolor='#FF00FF00'/></Window>");
    EXPECT_EQ(Surface(w)->PixelAt(5, 5), 0xFF00FF00u);
    w->pm().SetScreenWndUpdate(false);
    w->pm().FindControl(L"v")->SetBkColor(0xFFFF0000);
    Pump();
    EXPECT_EQ(Surface(w)->PixelAt(5, 5), 0xFF00FF00u);
    w->pm().SetScreenWndUpdate(true);
    Pump();
    EXPECT_EQ(Surface(w)->PixelAt(5, 5), 0xFFFF0000u);
}

TEST_F(WindowTest, AsyncNotifyArrivesLaterAndVirtualWindowsRoute) {
    TestWindow* w = Open(
        LR"(<Window size='100,100'><VerticalLayout>
        <Button name='inpage' height='20' virtualwnd='page'/><Button name='outside' height='20'/></VerticalLayout></Window>)");
    PageHandler page;
    w->AddVirtualWnd(L"page", &page);
    ClickOn(w, w->pm().FindControl(L"inpage"));
    ClickOn(w, w->pm().FindControl(L"outside"));
    EXPECT_EQ(page.clicks, std::vector<std::wstring>{L"inpage"});
    EXPECT_EQ(w->Count(L"click", L"inpage"), 1);  // the window's notifier still sees it
    CControlUI* out = w->pm().FindControl(L"outside");
    w->pm().SendNotify(out, L"custom", 1, 2, true);
    EXPECT_EQ(w->Count(L"custom", L"outside"), 0);
    Pump();
    EXPECT_EQ(w->Count(L"custom", L"outside"), 1);
    w->RemoveVirtualWnd(L"page");
}

}  // namespace
}  // namespace uitest
