/*
 * Lets screen-editor tests click a named control in the main window when the editor's own
 * top-level window may cover it. It first polls the main window's UI probe for a control with that
 * name and a non-empty rectangle. If the editor's geometry overlaps that control, it moves the
 * editor down past the control's bottom and waits until they no longer overlap. Then it clicks the
 * control's centre.
 */
#include "tests/e2e/screen_editor_session.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tavrik::test {

namespace {

using namespace std::chrono_literals;

// Half-open rectangles, so edges that only touch do not count: a control whose right is 100 and an
// editor whose left is 100 do not overlap.
bool Overlap(const ProbeControl& a, int left, int top, int right, int bottom) {
    return a.left < right && left < a.right && a.top < bottom && top < a.bottom;
}

}  // namespace

Window ScreenEditorSession::EditorWindow() {
    const std::vector<Window> editors = driver_->ViewableTopLevel("ScreenWnd");
    // With several viewable editor windows, the last one listed is taken.
    return editors.empty() ? 0 : editors.back();
}

bool ScreenEditorSession::ClickInMainWindow(const std::string& name) {
    std::optional<ProbeControl> target;
    const bool listed = Poll(
        [&] {
            if (const Window main = FindMainWindow())
                for (const ProbeControl& c : ReadUiProbe(*driver_, main))
                    if (c.name == name && c.right > c.left && c.bottom > c.top) target = c;
            return target.has_value();
        },
        30s);
    if (!listed) return false;
    if (const Window editor = EditorWindow()) {
        int x = 0, y = 0, width = 0, height = 0;
        if (driver_->Geometry(editor, x, y, width, height) && Overlap(*target, x, y, x + width, y + height)) {
            const int screenHeight = DisplayHeight(driver_->display(), DefaultScreen(driver_->display()));
            // For example, a control bottom of 300, a screen height of 1080 and an editor height
            // of 900 give max(310, 180) = 310, which leaves a 10-pixel gap under the control; x
            // stays the same.
            const int below = std::max(target->bottom + 10, screenHeight - height);
            XMoveWindow(driver_->display(), editor, x, below);
            // Flushes the move to the server before the geometry is polled.
            XSync(driver_->display(), False);
            // A click given before the editor went would be the editor's.
            const bool moved = Poll(
                [&] {
                    int nx = 0, ny = 0, nw = 0, nh = 0;
                    return driver_->Geometry(editor, nx, ny, nw, nh) && !Overlap(*target, nx, ny, nx + nw, ny + nh);
                },
                30s);
            if (!moved) return false;
        }
    }
    driver_->Click(target->CenterX(), target->CenterY());
    return true;
}

}  // namespace tavrik::test
