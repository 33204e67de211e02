#pragma once

// The field whose value Enter applied last, and the text it showed then.
// Enter applies a field that keeps the focus, and the focus leaving it
// applies it again: a second apply of the same value would write the device
// and the profile once more (and start a lighting effect over), so the focus
// leaving a field that still shows what Enter applied, or Enter pressed in it
// again, applies nothing.

#include "platform/ui/control.h"

class EnteredField {
public:
    // After Enter applied `field` (which may have corrected its text).
    void Remember(DuiLib::CControlUI* field) {
        field_ = field;
        text_ = field->GetText();
    }
    // Whether `field` still shows the text Enter applied from it.
    bool Unchanged(DuiLib::CControlUI* field) const {
        return field != nullptr && field == field_ && field->GetText() == text_;
    }
    // The same as Unchanged, for the field losing the focus: what Enter
    // applied is forgotten, so that the next visit applies on leaving again.
    bool TakeUnchanged(DuiLib::CControlUI* field) {
        const bool unchanged = Unchanged(field);
        field_ = nullptr;
        text_.Empty();
        return unchanged;
    }

private:
    // Only compared with a notification's sender, never followed: the field
    // may be gone by then.
    DuiLib::CControlUI* field_ = nullptr;
    DuiLib::CDuiString text_;
};
