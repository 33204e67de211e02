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
// The page keeps both in memory (this page's device) and in files beside the
// device's profiles, so that they outlive the program.

#include "platform/ui/dui_string.h"

class KeysBehindMark {
public:
    // The mark's file in the device's folder.
    static constexpr const wchar_t* kFileName = L"KeysBehind.json";
    // The file that says the folder gave keys to a device.
    static constexpr const wchar_t* kGivenFileName = L"KeysGiven.json";

    // Both facts at one moment, to put them back when a write sent nothing.
    struct State {
        bool set = false;
        bool given = false;
    };

    // The mark is kept in `folder` (ending in a separator). The files are
    // read when the folder is first named, so that the page starts with what
    // the program left at its last run; naming the same folder again keeps
    // what this page knows of its own device, whatever another page of the
    // same kind wrote there since. A file missing, unreadable or of another
    // shape reads as a device that holds its keys, and as no keys given
    // unless the mark is set (a mark is only set as keys are written).
    void KeepIn(const DuiLib::CDuiString& folder);

    bool IsSet() const { return state_.set; }
    // Whether the folder gave keys to a device: this page, or another page
    // of the same folder since (the file is read again while it says no).
    bool KeysGiven();
    State Now() const { return state_; }
    // A write of keys begins: the device may differ from the profile file
    // from now on, and the folder has given keys. False when a file could
    // not be written (a full disk, a folder that cannot be written): what it
    // was to hold is then kept in memory only.
    bool Set();
    // The device holds what the profile file holds. False when a mark file
    // is left that could not be removed.
    bool Clear();
    // Nothing of a write reached the device: both facts as they were.
    void PutBack(State before);

private:
    // Writes the file of keys given unless it is known to be there; whether
    // it is.
    bool KeepGivenInFile();

    DuiLib::CDuiString folder_;
    State state_;
    bool givenInFile_ = false;
};
