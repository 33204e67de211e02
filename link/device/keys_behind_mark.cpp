#include "link/device/keys_behind_mark.h"

#include <json/json.h>

#include "link/json_file_util.h"
#include "platform/files/folders.h"

namespace {

// The files: {"deviceBehind": true} while the device may lack the saved
// list, no file once it holds it; {"keysGiven": true} once the folder gave
// keys to a device.
constexpr const char* kBehindMember = "deviceBehind";
constexpr const char* kGivenMember = "keysGiven";

bool ReadFlag(const DuiLib::CDuiString& path, const char* member) {
    const Json::Value file = CJsonFileUtil::LoadJson(path);
    return file.isObject() && file[member].isBool() && file[member].asBool();
}

bool WriteFlag(const DuiLib::CDuiString& path, const char* member) {
    Json::Value file(Json::objectValue);
    file[member] = true;
    return CJsonFileUtil::SaveJson(path, file);
}

bool RemoveFile(const DuiLib::CDuiString& path) {
    return win::DeleteFileW(path.GetData()) || !win::PathFileExistsW(path.GetData());
}

}  // namespace

void KeysBehindMark::KeepIn(const DuiLib::CDuiString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    state_.set = ReadFlag(folder_ + kFileName, kBehindMember);
    state_.given = false;
    KeysGiven();
}

bool KeysBehindMark::KeysGiven() {
    if (!state_.given && !folder_.IsEmpty()) {
        givenInFile_ = ReadFlag(folder_ + kGivenFileName, kGivenMember);
        state_.given = state_.set || givenInFile_;
    }
    return state_.given;
}

bool KeysBehindMark::Set() {
    state_.set = true;
    state_.given = true;
    if (folder_.IsEmpty()) return true;
    const bool given = KeepGivenInFile();
    return WriteFlag(folder_ + kFileName, kBehindMember) && given;
}

bool KeysBehindMark::Clear() {
    state_.set = false;
    if (folder_.IsEmpty()) return true;
    // Without the mark, only the other file says that keys were given.
    if (state_.given) KeepGivenInFile();
    return RemoveFile(folder_ + kFileName);
}

void KeysBehindMark::PutBack(State before) {
    if (!before.given) {
        state_.given = false;
        if (!folder_.IsEmpty()) givenInFile_ = !RemoveFile(folder_ + kGivenFileName);
    }
    if (!before.set) Clear();
}

bool KeysBehindMark::KeepGivenInFile() {
    if (!givenInFile_) givenInFile_ = WriteFlag(folder_ + kGivenFileName, kGivenMember);
    return givenInFile_;
}
