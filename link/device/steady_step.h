#pragma once
// A light thread's note of its last step in a steady mode: one whose step
// paints the LEDs from the current lighting alone, the same way every time,
// so that after it the next steps change nothing. The thread sleeps while
// the note holds, until the mode or what the step reads moves on (each change
// wakes it) or the LEDs are painted over. What the step reads is taken before
// the step, so a change made meanwhile keeps the thread going.

#include <cstdint>
#include <optional>

class SteadyStep {
public:
    // What a step reads: the mode it runs and the page's LightInputVersion.
    struct Input {
        uint8_t mode = 0;
        uint32_t lightVersion = 0;
    };
    // A pass ran the mode's step from `read`: noted when the step paints the
    // same every time (`steady`: a steady mode, nothing drawn over it on every
    // pass), forgotten otherwise.
    void Stepped(Input read, bool steady) {
        if (steady)
            last_ = read;
        else
            last_.reset();
    }
    // The LEDs were painted over (the lighting sync, a reopened channel): they
    // need the step again.
    void Forget() { last_.reset(); }
    // The last step painted what a step from `now` would paint.
    bool Holds(Input now) const { return last_ && last_->mode == now.mode && last_->lightVersion == now.lightVersion; }

private:
    std::optional<Input> last_;
};
