#include "link/device/keys_behind_mark.h"

#include <json/json.h>

#include "link/json_file_util.h"
#include "platform/files/folders.h"

namespace {

// The file: {"deviceBehind": true} while the device may lack the saved
// list; no file once it holds it.
constexpr const char* kBehindMember = "deviceBehind";

}  // namespace

void KeysBehindMark::KeepIn(const DuiLib::CDuiString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    const Json::Value mark = CJsonFileUtil::LoadJson(folder_ + kFileName);
    set_ = mark.isObject() && mark[kBehindMember].isBool() && mark[kBehindMember].asBool();
}

bool KeysBehindMark::Set() {
    set_ = true;
    if (folder_.IsEmpty()) return true;
    Json::Value mark(Json::objectValue);
    mark[kBehindMember] = true;
    return CJsonFileUtil::SaveJson(folder_ + kFileName, mark);
}

bool KeysBehindMark::Clear() {
    set_ = false;
    if (folder_.IsEmpty()) return true;
    const DuiLib::CDuiString path = folder_ + kFileName;
    return win::DeleteFileW(path.GetData()) || !win::PathFileExistsW(path.GetData());
}
