#pragma once
// KeysBehindMark: whether a device may lack the key list its profile file
// holds. It is set before every write of keys to the device and cleared once
// the device took them whole and the profile file holds them, so that
// neither a refused write nor a crash between the two leaves the device and
// the file apart unnoticed. The page keeps it in memory (this page's
// device) and in a file beside the device's profiles, so that it outlives
// the program.

#include "platform/ui/dui_string.h"

class KeysBehindMark {
public:
    // The mark's file in the device's folder.
    static constexpr const wchar_t* kFileName = L"KeysBehind.json";

    // The mark is kept in `folder` (ending in a separator). The file is read
    // when the folder is first named, so that the page starts with what the
    // program left at its last run; naming the same folder again keeps what
    // this page knows of its own device, whatever another page of the same
    // kind wrote there since. A file missing, unreadable or of another shape
    // reads as a device that holds its keys.
    void KeepIn(const DuiLib::CDuiString& folder);

    bool IsSet() const { return set_; }
    // The device may differ from the profile file from now on. False when
    // the file could not be written (a full disk, a folder that cannot be
    // written): the mark is then kept in memory only.
    bool Set();
    // The device holds what the profile file holds. False when a mark file
    // is left that could not be removed.
    bool Clear();

private:
    DuiLib::CDuiString folder_;
    bool set_ = false;
};
