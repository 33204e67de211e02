/*
 * Keeps the mark and the record of keys given in two JSON files in the device's folder. Memory is
 * updated before each file, so a file that cannot be written or removed leaves memory holding the
 * state. With no folder named, only memory changes, and Set and Clear report success. KeepIn reads
 * the files on a change of folder, and FolderGaveKeys reads them again while it says no.
 */
#include "link/device/keys_behind_mark.h"

#include <json/json.h>

#include "link/json_file_util.h"
#include "platform/files/folders.h"

namespace {

// The files: {"deviceBehind": true, "refusalSaid": <bool>} while the device
// may lack the saved list, no file once it holds it; {"keysGiven": true}
// once the folder gave keys to a device.
constexpr const char* kBehindMember = "deviceBehind";
constexpr const char* kSaidMember = "refusalSaid";
constexpr const char* kGivenMember = "keysGiven";

bool FlagOf(const Json::Value& file, const char* member) {
    return file.isObject() && file[member].isBool() && file[member].asBool();
}

bool RemoveFile(const DuiLib::CDuiString& path) {
    // Counts as removed when the delete succeeds or the file is already gone.
    return win::DeleteFileW(path.GetData()) || !win::PathFileExistsW(path.GetData());
}

}  // namespace

KeysBehindMark::FolderRecord KeysBehindMark::ReadFolder() const {
    FolderRecord record;
    if (folder_.IsEmpty()) return record;
    const Json::Value mark = CJsonFileUtil::LoadJson(folder_ + kFileName);
    record.behind = FlagOf(mark, kBehindMember);
    record.refusalSaid = record.behind && FlagOf(mark, kSaidMember);
    // A set mark already means keys were given, so the second file is read only when the mark is
    // not set.
    record.given = record.behind || FlagOf(CJsonFileUtil::LoadJson(folder_ + kGivenFileName), kGivenMember);
    return record;
}

void KeysBehindMark::KeepIn(const DuiLib::CDuiString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    const FolderRecord record = ReadFolder();
    set_ = record.behind;
    refusalSaid_ = record.refusalSaid;
    given_ = record.given;
    // Unknown for the new folder, so the next write of the given file is not skipped.
    givenInFile_ = false;
}

bool KeysBehindMark::FolderGaveKeys() {
    if (!given_) given_ = ReadFolder().given;
    return given_;
}

void KeysBehindMark::NoteRefusalSaid() {
    refusalSaid_ = true;
    if (set_ && !folder_.IsEmpty()) WriteMarkFile();
}

bool KeysBehindMark::Set() {
    set_ = true;
    given_ = true;
    if (folder_.IsEmpty()) return true;
    // Both files are written even when the first fails; the result is false if either failed.
    const bool given = KeepGivenInFile();
    return WriteMarkFile() && given;
}

bool KeysBehindMark::Clear() {
    set_ = false;
    refusalSaid_ = false;
    if (folder_.IsEmpty()) return true;
    // Without the mark, only the other file says that keys were given.
    if (given_) KeepGivenInFile();
    return RemoveFile(folder_ + kFileName);
}

void KeysBehindMark::PutBack(bool setBefore, const FolderRecord& before) {
    if (!before.given) {
        given_ = false;
        // givenInFile_ stays true only when the file could not be removed, so a later Set does not
        // rewrite a file still there.
        if (!folder_.IsEmpty()) givenInFile_ = !RemoveFile(folder_ + kGivenFileName);
    }
    if (!setBefore) Clear();
}

bool KeysBehindMark::KeepGivenInFile() {
    if (!givenInFile_) {
        Json::Value file(Json::objectValue);
        file[kGivenMember] = true;
        givenInFile_ = CJsonFileUtil::SaveJson(folder_ + kGivenFileName, file);
    }
    return givenInFile_;
}

bool KeysBehindMark::WriteMarkFile() const {
    Json::Value file(Json::objectValue);
    file[kBehindMember] = true;
    file[kSaidMember] = refusalSaid_;
    return CJsonFileUtil::SaveJson(folder_ + kFileName, file);
}
