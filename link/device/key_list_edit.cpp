/*
 * Keeps two key lists for a key page: the saved list, which every SetSaved also puts into the
 * profile document, and the page's list, which SetPage replaces and announces through the page's
 * callback. A macro delete or a shortened macro list repairs both lists through RepairBoth.
 * RepairBoth works on copies and stores a list only when it changed, the saved list before the
 * page's. DeleteMacro also rewrites each other profile file whose keys the delete changes.
 */
#include "link/device/key_list_edit.h"

#include <utility>

#include "link/base/key_tables.h"
#include "link/basic_profiledata.h"

namespace {

// Points `keys` away from the deleted macro `macro`: its keys take their
// defaults, keys of later macros move down one number. True when anything
// changed.
bool ForgetDeletedMacro(std::vector<KeyListEntry>& keys, int macro) {
    bool changed = false;
    for (KeyListEntry& entry : keys) {
        if (!IsMacroFunction(entry.current.function.code)) continue;
        const int number = entry.current.function.param1;
        // For a delete of macro 2, a key playing 2 takes its defaults, a key playing 5 now plays
        // 4, and a key playing 1 keeps it.
        if (number == macro) {
            entry.current = entry.defaults;
            changed = true;
        } else if (number > macro) {
            entry.current.function.param1 = uint8_t(number - 1);
            changed = true;
        }
    }
    return changed;
}

bool PlaysMacro(const std::vector<KeyListEntry>& keys, int macro) {
    for (const KeyListEntry& entry : keys)
        if (IsMacroFunction(entry.current.function.code) && entry.current.function.param1 == macro) return true;
    return false;
}

}  // namespace

KeyListEdit::KeyListEdit(CBasicProfiledata& document, std::function<void()> pageReplaced)
    : document_(document), pageReplaced_(std::move(pageReplaced)) {}

void KeyListEdit::TakeDocument() {
    saved_ = document_.GetKeyList();
    SetPage(saved_);
}

void KeyListEdit::SetPage(Keys keys) {
    page_ = std::move(keys);
    if (pageReplaced_) pageReplaced_();
}

void KeyListEdit::SetPageEntry(int key, const KeyListEntry& entry) {
    // A negative key or one at or past the end is ignored, and the callback does not run, since
    // the list is not replaced as a whole.
    if (key < 0 || size_t(key) >= page_.size()) return;
    page_[size_t(key)] = entry;
}

void KeyListEdit::KeepPageAsSaved() { SetSaved(page_); }

void KeyListEdit::Revert() { SetPage(saved_); }

bool KeyListEdit::UsesMacro(int macro) const { return PlaysMacro(saved_, macro) || PlaysMacro(page_, macro); }

bool KeyListEdit::DeleteMacro(int macro, const std::vector<DuiLib::CDuiString>& otherProfiles) {
    for (const DuiLib::CDuiString& path : otherProfiles) {
        document_.LoadOtherProfile(path);
        Keys other = document_.GetOtherKeyList();
        // A file with no key playing `macro` or a later macro is loaded but never saved.
        if (!ForgetDeletedMacro(other, macro)) continue;
        document_.SetOtherKeyList(other);
        document_.SaveOtherProfile(path);
    }
    return RepairBoth([macro](Keys& keys) { return ForgetDeletedMacro(keys, macro); }).saved;
}

bool KeyListEdit::DropMacrosFrom(size_t count) {
    const Repaired repaired = RepairBoth([count](Keys& keys) {
        bool changed = false;
        for (KeyListEntry& entry : keys) {
            // With count 3, keys playing macros 0 to 2 keep them and a key playing 3 or above
            // takes its defaults; unlike a delete, no number shifts.
            if (!IsMacroFunction(entry.current.function.code) || entry.current.function.param1 < count) continue;
            entry.current = entry.defaults;
            changed = true;
        }
        return changed;
    });
    return repaired.saved || repaired.page;
}

KeyListEdit::Repaired KeyListEdit::RepairBoth(const std::function<bool(Keys&)>& repair) {
    Repaired repaired;
    // The saved list first: a cancel afterwards goes back to keys that point
    // at the same macros as the page's.
    if (Keys saved = saved_; repair(saved)) {
        SetSaved(std::move(saved));
        repaired.saved = true;
    }
    if (Keys page = page_; repair(page)) {
        SetPage(std::move(page));
        repaired.page = true;
    }
    return repaired;
}

void KeyListEdit::SetSaved(Keys keys) {
    saved_ = std::move(keys);
    document_.SetKeyList(saved_);
}
