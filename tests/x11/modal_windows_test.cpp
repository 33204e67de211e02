// Which window a modal one holds, as each display backend tells it: the
// same owner chains give the same answers on the X server and headless.

#include <gtest/gtest.h>

#include "platform/ui/headless_backend.h"
#include "platform/ui/x11/x11_backend_impl.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/ui/x11/x11_backend.h"
#include "tests/x11/x_display.h"

namespace tavrik::x11 {
namespace {

using DuiLib::BackendShowCommand;
using DuiLib::IBackendWindow;

enum class Kind { kHeadless, kX11 };

// What happens after the question is set modal.
enum class Scene {
    kOneModal,
    kLaterModal,        // "second" is set modal after it
    kLaterModalHidden,  // ... and hidden again
    kModalHidden,       // the question is hidden
    kModalGone,         // the question is destroyed
};

// The windows: "main"; "editor", a floating window owned by main; the
// modal "question", owned by main; "list", the question's drop list; "row
// tip", owned by the list; "picker", owned by none and never taking the
// focus (a skin picker); "second", another window of main's that a later
// modal loop runs in.
struct Case {
    const char* name;
    Scene scene;
    const char* asked;
    const char* holder;  // "" for none
};

constexpr Case kCases[] = {
    {"TheModalWindowItself", Scene::kOneModal, "question", ""},
    {"AWindowItOwns", Scene::kOneModal, "list", ""},
    {"AWindowItOwnsThroughAnother", Scene::kOneModal, "row tip", ""},
    {"ItsOwner", Scene::kOneModal, "main", "question"},
    {"AWindowBesideItsOwner", Scene::kOneModal, "editor", "question"},
    {"AWindowThatNeverTakesTheFocus", Scene::kOneModal, "picker", "question"},
    {"ALaterModalWindowHoldsTheEarlierOne", Scene::kLaterModal, "question", "second"},
    {"ALaterModalWindowHoldsWhatTheEarlierOneOwns", Scene::kLaterModal, "row tip", "second"},
    {"ALaterModalWindowHiddenLeavesTheEarlierOneHolding", Scene::kLaterModalHidden, "editor", "question"},
    {"AHiddenModalWindowHoldsNothing", Scene::kModalHidden, "main", ""},
    {"AModalWindowThatWentHoldsNothing", Scene::kModalGone, "list", ""},
};

// The cases by name in the test list.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::kX11 ? "X11" : "headless"); }

class ModalWindowsTest : public ::testing::TestWithParam<std::tuple<Kind, Case>> {
protected:
    void SetUp() override {
        if (std::get<Kind>(GetParam()) == Kind::kHeadless) {
            headless_ = std::make_unique<DuiLib::HeadlessBackend>();
            backend_ = headless_.get();
            return;
        }
        TAVRIK_REQUIRE_X_DISPLAY();
        std::string error;
        std::unique_ptr<DuiLib::IDisplayBackend> opened = OpenX11Backend({}, &error);
        ASSERT_NE(opened, nullptr) << error;
        x11_.reset(static_cast<X11Backend*>(opened.release()));
        backend_ = x11_.get();
    }
    void TearDown() override {
        // The windows go before their backend.
        windows_.clear();
        x11_.reset();
        headless_.reset();
    }

    IBackendWindow* Open(const std::string& name, const std::string& owner, bool noActivate = false) {
        DuiLib::BackendWindowParams params;
        params.title = L"Tavrik modal windows test";
        params.rect = {100, 100, 300, 250};
        params.owner = owner.empty() ? nullptr : windows_.at(owner).get();
        params.noActivate = noActivate;
        std::unique_ptr<IBackendWindow>& window = windows_[name] = backend_->CreateWindow(params, nullptr);
        window->Show(BackendShowCommand::ShowNoActivate);
        return window.get();
    }
    // The name of the window that holds the named one, "" for none.
    std::string Holder(const std::string& name) {
        const IBackendWindow* window = windows_.at(name).get();
        const IBackendWindow* holder =
            headless_ ? static_cast<IBackendWindow*>(
                            headless_->ModalHolding(static_cast<const DuiLib::HeadlessWindow*>(window)))
                      : static_cast<IBackendWindow*>(x11_->ModalHolding(static_cast<const X11Window*>(window)));
        for (const auto& [other, w] : windows_)
            if (w.get() == holder) return other;
        return holder == nullptr ? "" : "a window that is not the test's";
    }

    std::unique_ptr<DuiLib::HeadlessBackend> headless_;
    std::unique_ptr<X11Backend> x11_;
    DuiLib::IDisplayBackend* backend_ = nullptr;
    std::map<std::string, std::unique_ptr<IBackendWindow>> windows_;
};

TEST_P(ModalWindowsTest, TheModalWindowHoldsWhatItDoesNotOwn) {
    const Case& c = std::get<Case>(GetParam());
    Open("main", "");
    Open("editor", "main");
    IBackendWindow* question = Open("question", "main");
    Open("list", "question");
    Open("row tip", "list");
    Open("picker", "", true);
    IBackendWindow* second = Open("second", "main");
    question->SetModal(true);
    switch (c.scene) {
        case Scene::kOneModal:
            break;
        case Scene::kLaterModal:
            second->SetModal(true);
            break;
        case Scene::kLaterModalHidden:
            second->SetModal(true);
            second->Show(BackendShowCommand::Hide);
            break;
        case Scene::kModalHidden:
            question->Show(BackendShowCommand::Hide);
            break;
        case Scene::kModalGone:
            windows_.erase("question");
            break;
    }
    EXPECT_EQ(Holder(c.asked), c.holder);
}

INSTANTIATE_TEST_SUITE_P(Backends, ModalWindowsTest,
                         ::testing::Combine(::testing::Values(Kind::kHeadless, Kind::kX11),
                                            ::testing::ValuesIn(kCases)),
                         [](const ::testing::TestParamInfo<std::tuple<Kind, Case>>& info) {
                             return std::string(std::get<Kind>(info.param) == Kind::kX11 ? "X11_" : "Headless_") +
                                    std::get<Case>(info.param).name;
                         });

}  // namespace
}  // namespace tavrik::x11
