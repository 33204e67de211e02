#pragma once
// The recoil page's four gun files in a mouse's data folder, as the page
// saves them: gun g holds `events(g)` events, event i with button i, delay
// 3i and type 5.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <json/json.h>

namespace shelltest {

inline void WriteShootGuns(const std::filesystem::path& folder, const std::function<int(int)>& events) {
    for (int gun = 0; gun < 4; ++gun) {
        Json::Value doc;
        for (int i = 0; i < events(gun); ++i) {
            Json::Value e;
            e["Action"] = "up";
            e["Button"] = i;
            e["Delay"] = 3 * i;
            e["Type"] = 5;
            doc["Events"].append(e);
        }
        std::ofstream(folder / ("ShootData_" + std::to_string(gun) + ".Shoot"))
            << Json::writeString(Json::StreamWriterBuilder(), doc);
    }
}

}  // namespace shelltest
