#pragma once
// KeysBehindMark: what the device folder knows of its keys on the devices of
// its product.
// - The mark: whether a device may lack the key list its profile file holds.
//   It is set before every write of keys to the device and cleared once the
//   device took them whole and the profile file holds them, so that neither
//   a refused write nor a crash between the two leaves the device and the
//   file apart unnoticed.
// - Whether the folder ever gave keys to a device: until it did, a device
//   keeps the keys it came with (set up on another computer, another
//   account, or before this installation), and its arrival writes none.
// - Whether a refusal of the keys on a device's arrival was said since the
//   mark was set: a device that refuses at every arrival, through every
//   start of the program, is told of once until it takes a write whole.
// The page keeps what it knows of its own device in memory and the folder's
// record in files beside the device's profiles, so that they outlive the
// program.

#include "platform/ui/dui_string.h"

class KeysBehindMark {
public:
    // The mark's file in the device's folder; it says whether the refusal
    // was said as well.
    static constexpr const wchar_t* kFileName = L"KeysBehind.json";
    // The file that says the folder gave keys to a device.
    static constexpr const wchar_t* kGivenFileName = L"KeysGiven.json";

    // The folder's record as its files hold it. A file missing, unreadable
    // or of another shape reads as a device that holds its keys, and as no
    // keys given unless the mark is set (a mark is only set as keys are
    // written); a refusal is said only of a mark that is set.
    struct FolderRecord {
        bool behind = false;
        bool given = false;
        bool refusalSaid = false;
    };
    // The one place the files are read; an empty record when no folder is
    // named.
    FolderRecord ReadFolder() const;

    // The mark is kept in `folder` (ending in a separator). The record is
    // read when the folder is first named, so that the page starts with what
    // the program left at its last run; naming the same folder again keeps
    // what this page knows of its own device, whatever another page of the
    // same kind wrote there since.
    void KeepIn(const DuiLib::CDuiString& folder);

    bool IsSet() const { return set_; }
    // Whether the folder gave keys to a device: this page, or another page
    // of the same folder since (the folder is read again while it says no).
    bool FolderGaveKeys();
    // Whether a refusal on arrival was said since the mark was set.
    bool RefusalSaid() const { return refusalSaid_; }
    // A refusal on arrival was said: kept beside the mark, which a refusal
    // leaves set, until a whole write clears both.
    void NoteRefusalSaid();
    // A write of keys begins: the device may differ from the profile file
    // from now on, and the folder has given keys. False when a file could
    // not be written (a full disk, a folder that cannot be written): what it
    // was to hold is then kept in memory only.
    bool Set();
    // The device holds what the profile file holds. False when a mark file
    // is left that could not be removed.
    bool Clear();
    // Nothing of a write reached the device: the mark as it was when the
    // write began, and the record of keys given removed only when the write
    // made it (`before` is the folder's record then).
    void PutBack(bool setBefore, const FolderRecord& before);

private:
    // Writes the file of keys given unless it is known to be there; whether
    // it is.
    bool KeepGivenInFile();
    bool WriteMarkFile() const;

    DuiLib::CDuiString folder_;
    bool set_ = false;
    bool given_ = false;
    bool refusalSaid_ = false;
    bool givenInFile_ = false;
};
