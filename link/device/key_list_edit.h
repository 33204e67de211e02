#pragma once
// KeyListEdit: the key assignments a key page edits. Two lists: the saved
// one, which the profile file and the device last took (the profile
// document always holds it, so that any save of the profile writes the keys
// the device is given), and the page's, which holds the edits applied since.
// Those edits are pending until a save keeps them or a cancel drops them;
// a profile loaded under the page drops them as well. A device that may
// lack the saved list (a write that failed, or one not known to have ended
// with the profile saved) keeps it pending too, until a save to the device,
// a whole write of another profile, the device's next connect or its return
// into the receiver's reach writes it (KeysBehindMark, ScopedKeyWrite).

#include <cstddef>
#include <functional>
#include <vector>

#include "link/base/key_list_entry.h"
#include "link/device/keys_behind_mark.h"
#include "platform/ui/dui_string.h"

class CBasicProfiledata;

class KeyListEdit {
public:
    using Keys = std::vector<KeyListEntry>;

    // `document` takes every saved list; `pageReplaced` runs whenever the
    // page's list is replaced as a whole, for the page to show it.
    KeyListEdit(CBasicProfiledata& document, std::function<void()> pageReplaced);

    // The page's list: the saved one with the pending edits.
    const Keys& Page() const { return page_; }
    const Keys& Saved() const { return saved_; }
    // Whether a save to the device has anything to write: the page's edits,
    // or the saved list the device may lack.
    bool HasPending() const { return page_ != saved_ || mark_.IsSet(); }
    // Whether the device may lack the saved list: the profile file holds it,
    // the device not yet.
    bool DeviceBehind() const { return mark_.IsSet(); }
    // The mark is kept in the device's folder `folder` (see KeysBehindMark).
    void KeepMarkIn(const DuiLib::CDuiString& folder) { mark_.KeepIn(folder); }
    // The mark, for a write of keys to the device (ScopedKeyWrite).
    KeysBehindMark& Mark() { return mark_; }

    // The document's list, as a profile load leaves it, is saved and shown:
    // nothing is pending.
    void TakeDocument();
    // The page's list replaced: the keys differing from the saved list are pending.
    void SetPage(Keys keys);
    // The edit of one key, applied; nothing for a key the list lacks.
    void SetPageEntry(int key, const KeyListEntry& entry);
    // The pending edits are saved: the page's list goes into the document and
    // is the one a cancel goes back to.
    void KeepPageAsSaved();
    // The same for `keys`, the page's list as it was when written: edits
    // made since stay pending.
    void KeepAsSaved(Keys keys) { SetSaved(std::move(keys)); }
    // Drops the pending edits: the page goes back to the saved list.
    void Revert();

    // Whether a key of the saved or of the page's list plays macro `macro`.
    bool UsesMacro(int macro) const;
    // Macro `macro` deleted: its keys take their defaults and keys of later
    // macros move down one, in both lists and in the profile files
    // `otherProfiles` (written at once: no device plays them now); the
    // page's other edits stay pending. True when the saved list changed: the
    // document holds it, the device and the profile file are yet to take it.
    bool DeleteMacro(int macro, const std::vector<DuiLib::CDuiString>& otherProfiles);
    // Keys playing a macro numbered `count` or above (the macro list is that
    // long) take their defaults in both lists. True when anything changed.
    bool DropMacrosFrom(size_t count);

private:
    // Applies `repair` to both lists; the saved list goes to the document
    // and the page is shown when they changed. Whether each changed.
    struct Repaired {
        bool saved = false;
        bool page = false;
    };
    Repaired RepairBoth(const std::function<bool(Keys&)>& repair);
    void SetSaved(Keys keys);

    CBasicProfiledata& document_;
    std::function<void()> pageReplaced_;
    Keys page_;
    Keys saved_;
    KeysBehindMark mark_;
};
