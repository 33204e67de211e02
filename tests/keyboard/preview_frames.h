#pragma once
// Whether a device page's preview shows its lighting over a run of frames.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kbtest {

// How soon a lighting started again must show on the preview, and how long
// after that it must still show.
inline constexpr uint32_t kShownWithinMs = 200;
inline constexpr uint32_t kStillShownAfterMs = 5000;

// Runs up to `frames` frames (`frame` runs one) and tells whether each of
// `lights` shows the lighting (`shows` says so for one light now): a steady
// lighting all of them in one frame, another each of them in some frame.
// `missed` lists the lights that never did.
inline bool ShownWithinFrames(int frames, bool steady, const std::vector<int>& lights,
                              const std::function<void()>& frame, const std::function<bool(int)>& shows,
                              std::string* missed) {
    std::vector<bool> shown(lights.size(), false);
    for (int f = 0; f < frames; ++f) {
        frame();
        bool all = true;
        for (size_t k = 0; k < lights.size(); ++k) {
            shown[k] = shows(lights[k]) || (!steady && shown[k]);
            all = all && shown[k];
        }
        if (all) return true;
    }
    missed->clear();
    for (size_t k = 0; k < lights.size(); ++k)
        if (!shown[k]) *missed += " " + std::to_string(lights[k]);
    return false;
}

}  // namespace kbtest
