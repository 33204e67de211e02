// The battery tile of the caption bar, built from the real skin in the main
// window: in every state a keyboard or a mouse can report, at every scale and
// in every language, it shows its figure, bar, charge icon and receiver logo
// whole, and it stays in the room the caption bar keeps for it, so that the
// device strip and the caption buttons do not move.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/messages.h"
#include "platform/ui/render_engine.h"
#include "platform/ui/ui_probe.h"
#include "platform/ui/win_window_api.h"
#include "shell/controls/mp_device_power_ui.h"
#include "tests/shell/discovery_fixture.h"
#include "tests/shell/main_wnd_fixture.h"

namespace discoverytest {
namespace {

using mainwndtest::Edges;

// The room the caption bar keeps for the tile, at 96 DPI: the strip on its
// left and the buttons on its right lie where they do only while the tile
// neither grows out of it nor the room grows for the tile.
constexpr int kTileRoomWidth = 120;

// What lies around the tile in the caption bar.
constexpr const wchar_t* kCaptionNeighbours[] = {
    L"caption_title",
    L"device_select_bar",
    L"device_select_prev",
    L"device_select_layout",
    L"device_select_next",
    L"gamemodebtn",
    L"cloudbtn",
    L"smarteyesbtn",
    L"skinbtn",
    L"setbtn",
    L"minbtn",
    L"closebtn",
};

// The tile's parts the probe may list as cut.
constexpr const wchar_t* kTileParts[] = {
    L"device_power_Layout", L"device_wuxian_logo", L"device_Power_progress",
    L"device_power_status", L"device_power_value", L"device_phone_type",
};

struct Scale {
    const char* how;
    int dpi;
    int screenWidth, screenHeight;  // 0: set by the system's DPI change instead of the fit
};

// The fit to the screen gives 96 or 144 DPI; the system may report any DPI
// a window accepts.
constexpr Scale kScales[] = {
    {"fit to a small screen", 96, 1280, 1024}, {"fit to a large screen", 144, 1920, 1080},
    {"system DPI change", 48, 0, 0},           {"system DPI change", 72, 0, 0},
    {"system DPI change", 120, 0, 0},          {"system DPI change", 168, 0, 0},
    {"system DPI change", 192, 0, 0},
};

struct TileState {
    int entry;
    const char* device;
    uint8_t link;  // status byte 3: reached through the receiver
    uint8_t charge;
    uint8_t battery;
};

std::vector<TileState> AllStates() {
    std::vector<TileState> states;
    for (int entry : {kMouseEntry, kKeyboardEntry})
        for (uint8_t link : {0, 1})
            for (uint8_t charge : {0, 1, 2})
                for (uint8_t battery : {100, 80, 70, 5})
                    states.push_back({entry, entry == kMouseEntry ? "mouse" : "keyboard", link, charge, battery});
    return states;
}

std::string Describe(const TileState& s, int language, int dpi) {
    static const char* const kCharge[] = {"powered", "charging", "low"};
    return std::string(s.device) + (s.link ? " on its receiver, " : " on its cable, ") + kCharge[s.charge] + ", " +
           std::to_string(s.battery) + " %, language " + std::to_string(language) + ", " + std::to_string(dpi) + " DPI";
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::string Rect(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class PowerTileFit : public DiscoveryTest {
protected:
    void TearDown() override {
        CPaintManagerUI::SetAllDPI(96);
        DiscoveryTest::TearDown();
    }

    void SetScale(const Scale& scale) {
        if (scale.screenWidth != 0) {
            display_->SetScreen(scale.screenWidth, scale.screenHeight, 96);
            window_->FitToScreen();
        } else {
            // As the system reports it: the window's logical size at the new DPI.
            const RECT suggested{0, 0, CMainWnd::kFitWidth * scale.dpi / 96, CMainWnd::kFitHeight * scale.dpi / 96};
            Send(win::WM_DPICHANGED, WPARAM(scale.dpi) | (WPARAM(scale.dpi) << 16), LPARAM(&suggested));
        }
        Layout();
    }

    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        win::SendMessageW(window_->GetHWND(), message, wParam, lParam);
        mainwndtest::Pump();
    }

    void Layout() {
        window_->GetPaintManager()->Invalidate();
        window_->GetPaintManager()->Paint();
    }

    std::vector<RECT> NeighbourRects() {
        std::vector<RECT> rects;
        for (const wchar_t* name : kCaptionNeighbours) {
            CControlUI* c = Find(name);
            rects.push_back(c ? c->GetPos() : RECT{});
        }
        return rects;
    }

    // What is wrong with the tile as it is laid out now ({} when nothing).
    std::vector<std::string> Faults(CMpDevicePowerUI* tile, const TileState& s) {
        std::vector<std::string> faults;
        const RECT tileRect = tile->GetPos();
        const CDPI* dpi = window_->GetPaintManager()->GetDPIObj();

        // The probe, over the whole window: a part cut off by an ancestor or a
        // text cut short.
        RECT client{};
        win::GetClientRect(window_->GetHWND(), &client);
        for (const BackendProbeEntry& e : CollectProbeEntries(window_->GetPaintManager()->GetRoot(), client)) {
            for (const wchar_t* part : kTileParts) {
                const std::wstring name(part);
                if (e.name == name + L"#cut" || e.name == name + L"#textcut")
                    faults.push_back("probe lists " + Narrow(e.name) + " \"" + Narrow(e.text) + "\"");
            }
        }

        // The figure, measured against its label's room.
        auto* label = static_cast<CLabelUI*>(tile->FindSubControl(L"device_power_value")->GetInterface(L"Label"));
        const std::wstring figure = std::to_wstring(s.battery) + L"%";
        if (label->GetText() != figure.c_str())
            faults.push_back("shows \"" + Narrow(label->GetText().GetData()) + "\"");
        const SIZE text = CRenderEngine::GetTextSize(nullptr, window_->GetPaintManager(), figure.c_str(),
                                                     label->GetFont(), label->GetTextStyle());
        // Its room lies inside what the power part shows.
        const RECT area = label->GetTextArea();
        const RECT shown = label->GetParent()->GetPos();
        if (text.cx > area.right - area.left || !Inside(area, shown) || !Inside(shown, tileRect))
            faults.push_back("\"" + Narrow(figure) + "\" is " + std::to_string(text.cx) + " px wide in a room " +
                             Rect(area) + " of the power part " + Rect(shown) + " of the tile " + Rect(tileRect));

        // Every picture at its own size, inside the tile, left of the next and
        // of the figure.
        std::vector<std::pair<const char*, CControlUI*>> pictures;
        CControlUI* logo = tile->FindSubControl(L"device_wuxian_logo");
        if (logo->IsVisible() != (s.link != 0)) faults.push_back("the receiver logo's visibility is wrong");
        if (logo->IsVisible()) pictures.push_back({"receiver logo", logo});
        pictures.push_back({"bar", tile->FindSubControl(L"device_Power_progress")});
        pictures.push_back({"charge icon", tile->FindSubControl(L"device_power_status")});
        long leftEdge = tileRect.left;
        for (const auto& [what, control] : pictures) {
            const RECT r = control->GetPos();
            if (!control->IsVisible() || r.right - r.left != control->GetFixedWidth() ||
                r.bottom - r.top != control->GetFixedHeight() || !Inside(r, tileRect) || r.left < leftEdge)
                faults.push_back(std::string(what) + " at " + Rect(r) + ", " +
                                 std::to_string(control->GetFixedWidth()) + " x " +
                                 std::to_string(control->GetFixedHeight()) + " wanted inside " + Rect(tileRect) +
                                 " from x " + std::to_string(leftEdge));
            leftEdge = r.right;
        }
        const RECT bounds = label->GetTextBounds();
        if (bounds.left < leftEdge)
            faults.push_back("the figure starts at x " + std::to_string(bounds.left) +
                             ", over the charge icon ending at " + std::to_string(leftEdge));

        // The tile fills the caption's room for it, which keeps its width.
        const RECT room = tile->GetParent()->GetParent()->GetPos();
        if (Edges(tileRect) != Edges(room) || room.right - room.left != dpi->Scale(kTileRoomWidth))
            faults.push_back("the tile " + Rect(tileRect) + " in the room " + Rect(room));
        return faults;
    }
};

TEST_F(PowerTileFit, EveryStateShowsWholeWhereTheTileWas) {
    Open();
    ASSERT_EQ(window_->PowerTiles().size(), 2u);
    const std::vector<TileState> states = AllStates();
    std::vector<std::string> faults;
    for (const Scale& scale : kScales) {
        for (int language : {0, 1}) {
            window_->SetLanguage(language);
            ASSERT_EQ(window_->GetLanguageIndex(), language);
            // Before any device shows, its tile hidden: where the neighbours lie.
            window_->UnselectDevice(kMouseEntry);
            window_->UnselectDevice(kKeyboardEntry);
            SetScale(scale);
            ASSERT_EQ(window_->GetPaintManager()->GetDPIObj()->GetDPI(), scale.dpi) << scale.how;
            ASSERT_FALSE(Find(L"device_power_switch")->IsVisible());
            const std::vector<RECT> neighbours = NeighbourRects();
            for (const TileState& s : states) {
                window_->ShowDevice(s.entry, 1, 1);
                CMpDevicePowerUI* tile = window_->PowerTiles()[size_t(s.entry)];
                ASSERT_EQ(tile->GetDeviceKind(), s.entry == kMouseEntry ? 2 : 1);
                const uint8_t block[6] = {s.battery, s.charge, 0, s.link, 0, 0};
                tile->SetPowerInfo(block, 6);
                Layout();
                const std::string what = Describe(s, language, scale.dpi) + " (" + scale.how + ")";
                if (!tile->IsVisible() || tile->GetPos().right <= tile->GetPos().left) {
                    faults.push_back(what + ": the tile is not shown");
                    continue;
                }
                for (const std::string& f : Faults(tile, s)) faults.push_back(what + ": " + f);
                const std::vector<RECT> now = NeighbourRects();
                for (size_t i = 0; i < now.size(); ++i)
                    if (Edges(now[i]) != Edges(neighbours[i]))
                        faults.push_back(what + ": " + Narrow(kCaptionNeighbours[i]) + " moved from " +
                                         Rect(neighbours[i]) + " to " + Rect(now[i]));
            }
        }
    }
    std::string listed;
    for (size_t i = 0; i < faults.size() && i < 40; ++i) listed += faults[i] + "\n";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n" << listed;
}

}  // namespace
}  // namespace discoverytest
