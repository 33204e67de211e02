// End to end: the real Tavrik against the emulated keyboard. S is given
// "Keyboard key / C" on the keys tab of one profile, not saved, and the
// profile bar's list switches to a profile in which S is S: the key page then
// shows S as that profile has it, with nothing left to apply or save (its
// apply and save buttons do nothing), and the next save to the device writes
// S as S into the keyboard's key map and the profile's file.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/key_position_table.h"
#include "tests/e2e/emulator_record.h"
#include "tests/e2e/tavrik_session.h"
#include "tests/e2e/user_files.h"

namespace tavrik::test {
namespace {

using namespace std::chrono_literals;

constexpr KeyFunction kKeyS{0x20, 0x00, 0x16};
constexpr KeyFunction kKeyD{0x20, 0x00, 0x07};
// The key map's text of a plain key ("peek keyboard keymap": device key,
// then code and parameters in hex).
constexpr const char* kMapS = ":200016";
constexpr const char* kMapC = ":200006";
constexpr const char* kMapD = ":200007";
constexpr const char* kMapE = ":200008";

int PositionOf(KeyFunction function) {
    const auto at = std::find(KeyPositionTable.begin(), KeyPositionTable.end(), function);
    return at == KeyPositionTable.end() ? -1 : int(at - KeyPositionTable.begin());
}

class KeyEditorProfileSwitchTest : public TavrikSession {
protected:
    // The profile list's ids in order and the one selected.
    std::vector<std::string> ProfileIds() {
        std::vector<std::string> ids;
        if (const auto list = ReadJsonFile(KeyboardFolder() / "ProfileList.ini"))
            for (const Json::Value& entry : (*list)["profilelist"]) ids.push_back(entry["profileUUID"].asString());
        return ids;
    }
    int SelectedProfile() {
        const auto list = ReadJsonFile(KeyboardFolder() / "ProfileList.ini");
        return list && (*list)["profileselect"].isInt() ? (*list)["profileselect"].asInt() : -1;
    }
    // The key's "KeyList" entry in profile `index`'s file: whether it holds
    // its default, and its assignment.
    std::optional<Json::Value> SavedKey(int index, int key) {
        const std::vector<std::string> ids = ProfileIds();
        if (index < 0 || size_t(index) >= ids.size()) return std::nullopt;
        const auto profile = ReadJsonFile(KeyboardFolder() / (ids[size_t(index)] + ".Json"));
        if (!profile) return std::nullopt;
        return (*profile)["Device"][0]["KeyList"][Json::ArrayIndex(key)];
    }
    bool SavedAsDefault(int index, int key) {
        const auto entry = SavedKey(index, key);
        return entry && (*entry)["Assignment"].isInt() && (*entry)["Assignment"] == (*entry)["DefaultAssignment"];
    }

    // The device takes profile `index` (the list's delayed switch has run to
    // its last write, the key map).
    bool WaitForProfileTaken(int index) {
        return keyMap_.WaitForWrites(1) && Poll([&] { return SelectedProfile() == index; }, 30s);
    }
    // Chooses row `index` of the profile bar's list, as a user does.
    bool ChooseProfile(int index) {
        EmulatorCommand("clear keyboard");
        if (!Click("device_profile_combo")) return false;
        if (!Click("device_profile_combo/" + std::to_string(index))) return false;
        return WaitForProfileTaken(index);
    }

    EmulatedKeyMap keyMap_ = EmulatorKeyMap("keyboard");
};

TEST_F(KeyEditorProfileSwitchTest, TheKeyPageShowsTheNewProfilesKeyAndNoStaleEditIsSaved) {
    const int keyS = PositionOf(kKeyS);
    const int keyD = PositionOf(kKeyD);
    ASSERT_GE(keyS, 0);
    ASSERT_GE(keyD, 0);
    StartEmulator({"keyboard"});
    tavrik_ = StartTavrik("tavrik.log");
    ASSERT_TRUE(tavrik_->Started());
    ASSERT_NE(WaitForShownWindow(), 0u) << Log("tavrik.log");
    ASSERT_TRUE(WaitForDeviceRead("keyboard")) << Log("tavrik.log");

    // A second profile (the shipped one: S is S), which the keyboard takes;
    // then back to the first.
    EmulatorCommand("clear keyboard");
    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    ASSERT_TRUE(Click("device_add_btn"));
    ASSERT_TRUE(Click("confirm_btn")) << Log("tavrik.log");
    ASSERT_TRUE(WaitForProfileTaken(1)) << Log("tavrik.log");
    ASSERT_EQ(ProfileIds().size(), 2u);
    ASSERT_TRUE(Click("profile_fun_spread_btn"));
    ASSERT_TRUE(ChooseProfile(0)) << Log("tavrik.log");
    const std::string shippedMap = keyMap_.Last();
    ASSERT_EQ(Occurrences(shippedMap, kMapS), 1u) << shippedMap;
    for (const char* key : {kMapC, kMapD, kMapE})
        ASSERT_EQ(Occurrences(shippedMap, key), 1u) << key << " " << shippedMap;

    // S becomes "Keyboard key / C" on the keys tab, applied and not saved.
    ASSERT_TRUE(Click("key_Op_tab"));
    ASSERT_TRUE(Click("key_" + std::to_string(keyS)));
    ASSERT_TRUE(WaitForControl("keyset_function_combo", [](const ProbeControl& c) { return c.text == "Default"; }))
        << "S does not show its default";
    ASSERT_TRUE(PickKeyboardKey("C")) << Log("tavrik.log");

    // The other profile: S shows what it has there.
    ASSERT_TRUE(ChooseProfile(1)) << Log("tavrik.log");
    const bool shown =
        WaitForControl("keyset_function_combo", [](const ProbeControl& c) { return c.text == "Default"; }).has_value();
    driver_->MoveTo(1, 1);
    Screenshot("key_editor_after_profile_switch");
    EXPECT_TRUE(shown) << "the key page still shows the edit of the profile left behind";
    EXPECT_TRUE(WaitForControl("keyset_default_page", [](const ProbeControl& c) { return c.right > c.left; }));

    // Nothing is pending: apply and save do nothing. A save of an edit made
    // here (D becomes E) is then the only key map written, with S as S.
    EmulatorCommand("clear keyboard");
    ASSERT_TRUE(Click("key_butt_keysave"));
    ASSERT_TRUE(Click("key_butt_prosave"));
    ASSERT_TRUE(Click("key_" + std::to_string(keyD)));
    ASSERT_TRUE(PickKeyboardKey("E")) << Log("tavrik.log");
    ASSERT_TRUE(Click("key_butt_prosave"));
    ASSERT_TRUE(keyMap_.WaitForWrites(1)) << keyMap_.Last();
    const std::string map = keyMap_.Last();
    EXPECT_EQ(keyMap_.Writes(), 1u);
    EXPECT_EQ(Occurrences(map, kMapD), 0u) << map;
    EXPECT_EQ(Occurrences(map, kMapS), 1u) << map;
    EXPECT_EQ(Occurrences(map, kMapC), 1u) << map;
    EXPECT_EQ(Occurrences(map, kMapE), 2u) << map;

    // The files: the new profile keeps S as S beside the saved D; the
    // profile left behind never saved its edit.
    EXPECT_TRUE(Poll([&] { return SavedKey(1, keyD) && !SavedAsDefault(1, keyD); }, 30s));
    EXPECT_TRUE(SavedAsDefault(1, keyS)) << (SavedKey(1, keyS) ? SavedKey(1, keyS)->toStyledString() : "no file");
    EXPECT_TRUE(SavedAsDefault(0, keyS)) << (SavedKey(0, keyS) ? SavedKey(0, keyS)->toStyledString() : "no file");
}

}  // namespace
}  // namespace tavrik::test
