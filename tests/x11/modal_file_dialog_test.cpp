// A file dialog of another program shown as a modal dialog of one of the
// program's windows, on the X server: the windows keep being served, take
// no input until it ends (none is kept for later), and the dialog's window
// is tied to the owner, as zenity's is when it runs the dialog itself or
// through a program it starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/modal_file_dialog.h"
#include "platform/dialogs/serve_while_waiting.h"
#include "platform/files/utf8.h"
#include "platform/ui/UIlib.h"
#include "platform/ui/x11/x11_backend.h"
#include "platform/ui/x11/x11_backend_impl.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "tests/support/temp_home.h"
#include "tests/support/wait_bound.h"
#include "tests/x11/x_display.h"
#include "tests/x11/x_driver.h"

namespace tavrik::dialogs {
namespace {

using namespace DuiLib;
using namespace std::chrono_literals;

void Pump() {
    win::MSG msg;
    for (int i = 0; i < 10000 && win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE); ++i) {
        if (CPaintManagerUI::TranslateMessage(&msg)) continue;
        win::TranslateMessage(&msg);
        win::DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& done) {
    return test::PumpUntil([] { Pump(); }, done);
}

// Waits on the user's thread, which serves nothing.
bool Until(const std::function<bool()>& done, std::chrono::steady_clock::time_point end) {
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class Panel : public WindowImplBase {
public:
    CDuiString GetSkinFile() override { return L"panel.xml"; }
    LPCTSTR GetWindowClassName() const override { return L"ModalFileDialogPanel"; }
    void Notify(TNotifyUI& msg) override {
        if (msg.sType == L"click" && msg.pSender && msg.pSender->GetName() == L"ok") ++clicks;
        WindowImplBase::Notify(msg);
    }
    Window xid() const { return static_cast<x11::X11Window*>(GetBackendWindow())->xid(); }
    CPaintManagerUI& pm() { return m_pm; }
    std::wstring EditText() { return static_cast<CEditUI*>(m_pm.FindControl(L"name"))->GetText().str(); }
    int clicks = 0;
};

constexpr char kPanel[] = R"(<Window size="400,300">
  <VerticalLayout bkcolor="#FF2060A0">
    <Button name="ok" float="true" pos="20,20,140,60" bkcolor="#FF00C000" text="OK"/>
    <Edit name="name" float="true" pos="20,200,300,230" bkcolor="#FFFFFFFF"/>
  </VerticalLayout>
</Window>)";

std::atomic<int> g_ticks{0};
void Tick(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) { ++g_ticks; }

// How the dialog program shows its window.
struct Shower {
    const char* name;
    bool throughChild;  // by a program it starts (a wrapper script's)
};

class ModalFileDialogTest : public ::testing::TestWithParam<Shower> {
protected:
    void SetUp() override {
        TAVRIK_REQUIRE_X_DISPLAY();
        // One backend for the whole process (the message wait serves the
        // first one's descriptor).
        if (dynamic_cast<x11::X11Backend*>(&GetDisplayBackend()) == nullptr) {
            std::string error;
            ASSERT_TRUE(x11::UseX11DisplayBackend(&error)) << error;
        }
        std::ofstream(dir_.Path() / "panel.xml", std::ios::binary) << kPanel;
        CPaintManagerUI::SetResourcePath(win::FromUtf8(dir_.Path().string()).c_str());
        CPaintManagerUI::SetAllDPI(96);
        CResourceManager::GetInstance()->Release();
        driver_ = std::make_unique<test::XDriver>();
        argsFile_ = (dir_.Path() / "args").string();
        windowFile_ = (dir_.Path() / "window").string();
        setenv("FAKE_DIALOG_ARGS", argsFile_.c_str(), 1);
        setenv("FAKE_DIALOG_WINDOW", windowFile_.c_str(), 1);
        std::string program = TAVRIK_FAKE_DIALOG_WINDOW;
        if (GetParam().throughChild) {
            program = (dir_.Path() / "zenity").string();
            std::ofstream(program) << "#!/bin/sh\n'" << TAVRIK_FAKE_DIALOG_WINDOW << "' \"$@\"\nexit $?\n";
            chmod(program.c_str(), 0755);
        }
        SetFileDialogProvider(MakeZenityProvider(program));
        SetFileDialogWait(ServeMessagesUntilReadable);
    }
    void TearDown() override {
        for (Panel* p : panels_) {
            if (p->GetHWND()) win::DestroyWindow(p->GetHWND());
            delete p;
        }
        Pump();
        CResourceManager::GetInstance()->Release();
        CPaintManagerUI::Term();
    }
    Panel* Open(int x, int y) {
        auto* p = new Panel;
        panels_.push_back(p);
        p->Create(nullptr, L"Modal file dialog test", win::WS_POPUP | win::WS_VISIBLE, 0, x, y, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return driver_->Viewable(p->xid()); }));
        return p;
    }
    // The dialog's window once the dialog program has shown it (0 when it
    // did not by `end`); for the user's thread.
    Window DialogWindow(std::chrono::steady_clock::time_point end) const {
        Window dialog = 0;
        Until([&] { return static_cast<bool>(std::ifstream(windowFile_) >> dialog); }, end);
        return dialog;
    }
    std::vector<std::string> Arguments() const {
        std::ifstream in(argsFile_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::TempDir dir_{"tavrik-modal-file-dialog"};
    std::unique_ptr<test::XDriver> driver_;
    std::vector<Panel*> panels_;
    std::string argsFile_, windowFile_;
};

Window TransientFor(Display* d, Window w) {
    Window owner = 0;
    return XGetTransientForHint(d, w, &owner) ? owner : 0;
}

TEST_P(ModalFileDialogTest, WindowsAreServedRefuseInputAndOwnTheDialog) {
    Panel* owner = Open(100, 100);
    Panel* other = Open(600, 100);
    const Window ownerXid = owner->xid(), otherXid = other->xid();
    // The owner's edit has the window's keyboard.
    driver_->Click(100 + 100, 100 + 215);
    ASSERT_TRUE(PumpUntil([&] { return owner->pm().GetFocus() != nullptr; }));

    g_ticks = 0;
    const win::UINT_PTR timer = win::SetTimer(nullptr, 0, 10, Tick);
    // What the user's thread saw while the dialog was up.
    std::atomic<bool> transient{false}, ticked{false}, strangerLeftAlone{false}, clickBroughtItForward{false},
        otherClickBroughtItForward{false};
    std::thread user([&] {
        test::XDriver hand;
        Display* d = hand.display();
        const auto end = test::Deadline(20s);
        const Window dialog = DialogWindow(end);
        if (dialog == 0) return;
        transient = Until([&] { return TransientFor(d, dialog) == ownerXid; }, end);
        const int ticks = g_ticks;
        ticked = Until([&] { return g_ticks > ticks + 2; }, end);
        // Another program's window shown meanwhile is none of the dialog's.
        const Window stranger = XCreateSimpleWindow(d, DefaultRootWindow(d), 700, 500, 50, 50, 0, 0, 0);
        const long pid = getpid();
        XChangeProperty(d, stranger, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        XMapWindow(d, stranger);
        XSync(d, False);
        // A click on the owner's button, a key for its edit, a click on the
        // other window's button, the dialog put under them first: the clicks
        // are refused and bring the dialog back over them, which tells that
        // they were read (and the key before the second).
        XLowerWindow(d, dialog);
        XSync(d, False);
        hand.Click(100 + 80, 100 + 40);
        clickBroughtItForward = Until([&] { return hand.LiesAbove(dialog, ownerXid); }, end);
        XSetInputFocus(d, ownerXid, RevertToParent, CurrentTime);
        hand.Key(XK_a);
        XLowerWindow(d, dialog);
        XSync(d, False);
        hand.Click(600 + 80, 100 + 40);  // the other window's button
        otherClickBroughtItForward = Until([&] { return hand.LiesAbove(dialog, otherXid); }, end);
        strangerLeftAlone = TransientFor(d, stranger) == 0;
        XDestroyWindow(d, stranger);
        hand.RequestClose(dialog);
    });
    FileDialogRequest request;
    request.title = "Open";
    const FileDialogResult result = ShowModalFileDialog(owner->GetHWND(), request);
    user.join();
    win::KillTimer(nullptr, timer);

    EXPECT_FALSE(result.chosen) << result.path;
    const std::vector<std::string> args = Arguments();
    EXPECT_NE(std::find(args.begin(), args.end(), "--attach=" + std::to_string(ownerXid)), args.end())
        << ::testing::PrintToString(args);
    EXPECT_TRUE(transient) << "the dialog's window is not transient for its owner";
    EXPECT_TRUE(ticked) << "the timers stood still while the dialog was up";
    EXPECT_TRUE(clickBroughtItForward) << "a click on the owner left the dialog under it";
    EXPECT_TRUE(otherClickBroughtItForward) << "a click on the program's other window left the dialog under it";
    EXPECT_TRUE(strangerLeftAlone) << "another program's window was made the owner's dialog";
    EXPECT_TRUE(owner->IsEnabled());
    EXPECT_TRUE(other->IsEnabled());

    // The input refused meanwhile is gone, not kept: what comes now is all
    // the windows get.
    driver_->Click(100 + 80, 100 + 40);
    driver_->Click(600 + 80, 100 + 40);
    EXPECT_TRUE(PumpUntil([&] { return other->clicks > 0; }));
    EXPECT_EQ(owner->clicks, 1);
    EXPECT_EQ(other->clicks, 1);
    driver_->Click(100 + 100, 100 + 215);
    ASSERT_TRUE(PumpUntil([&] {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(driver_->display(), &focus, &revert);
        return focus == ownerXid;
    }));
    driver_->Key(XK_b);
    EXPECT_TRUE(PumpUntil([&] { return !owner->EditText().empty(); }));
    EXPECT_EQ(win::ToUtf8(owner->EditText()), "b");
}

// A modal window of the owner shown and closed while the dialog is up (a
// question from the program's other parts): the owner stays held until the
// dialog ends.
Panel* g_modalOwner = nullptr;
std::atomic<bool> g_modalEnded{false};
bool g_heldAfterModal = false;
void ShowAndCloseAModalWindow(win::HWND, win::UINT, win::UINT_PTR timer, win::DWORD) {
    win::KillTimer(nullptr, timer);
    Panel modal;
    modal.Create(g_modalOwner->GetHWND(), L"Modal over the held window", win::WS_POPUP | win::WS_VISIBLE, 0, 600, 400,
                 0, 0);
    modal.PostMessage(win::WM_CLOSE);
    modal.ShowModal();
    g_heldAfterModal = !g_modalOwner->IsEnabled();
    g_modalEnded = true;
}

TEST_P(ModalFileDialogTest, AModalWindowOpenedAndClosedMeanwhileLeavesTheWindowsHeld) {
    Panel* owner = Open(100, 100);
    const Window ownerXid = owner->xid();
    g_modalOwner = owner;
    g_modalEnded = false;
    g_heldAfterModal = false;
    win::SetTimer(nullptr, 0, 10, ShowAndCloseAModalWindow);
    std::atomic<bool> clickBroughtItForward{false};
    std::thread user([&] {
        test::XDriver hand;
        Display* d = hand.display();
        const auto end = test::Deadline(20s);
        const Window dialog = DialogWindow(end);
        if (dialog == 0) return;
        if (Until([&] { return g_modalEnded.load(); }, end)) {
            // The dialog under the owner, a click on its button: refused,
            // it brings the dialog back over the owner.
            XLowerWindow(d, dialog);
            XSync(d, False);
            hand.Click(100 + 80, 100 + 40);
            clickBroughtItForward = Until([&] { return hand.LiesAbove(dialog, ownerXid); }, end);
        }
        hand.RequestClose(dialog);
    });
    FileDialogRequest request;
    request.title = "Open";
    const FileDialogResult result = ShowModalFileDialog(owner->GetHWND(), request);
    user.join();
    g_modalOwner = nullptr;

    EXPECT_FALSE(result.chosen) << result.path;
    EXPECT_TRUE(g_modalEnded) << "the modal window was not shown while the dialog was up";
    EXPECT_TRUE(g_heldAfterModal) << "the modal window's end freed the window the dialog holds";
    EXPECT_TRUE(clickBroughtItForward) << "a click on the owner went to it with the dialog up";
    EXPECT_TRUE(owner->IsEnabled());
    // Nothing of the refused click is kept: the next one is the first.
    Pump();
    EXPECT_EQ(owner->clicks, 0);
    driver_->Click(100 + 80, 100 + 40);
    EXPECT_TRUE(PumpUntil([&] { return owner->clicks > 0; }));
    EXPECT_EQ(owner->clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(Showers, ModalFileDialogTest,
                         ::testing::Values(Shower{"ItsOwnWindow", false}, Shower{"AWindowOfAProgramItStarted", true}),
                         [](const ::testing::TestParamInfo<Shower>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavrik::dialogs
