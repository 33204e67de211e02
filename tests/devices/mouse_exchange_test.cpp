// What the mouse page exchanges with the emulated mouse on its cable and
// through its receiver: the connect read, the position map, the parameter
// block both ways, the key map, and the macro and recoil tables.
#include <algorithm>
#include <functional>
#include <map>

#include "pages/macro_files.h"
#include "tests/devices/mouse_test_support.h"
#include "tests/link/key_write_verdicts.h"
#include "tests/support/own_steps.h"

namespace {

using namespace mousetest;
using tavrik::devsim::Fault;
using tavrik::devsim::FaultKind;
using tavrik::devsim::MouseFactoryKeyOf;
using tavrik::devsim::ViewKeyMap;
using tavrik::devsim::ViewMacros;
using tavrik::devsim::ViewMouseBlock;
using tavrik::devsim::ViewShoot;

// The recoil upload's result; a page without an entry runs it at once.
int Uploaded(CCorvaneMouseDevice& page) {
    // The -1000 start is left untouched if the callback never runs, so a page that defers the
    // upload instead of running it at once gives a result that matches none of the results the
    // tests expect.
    int result = -1000;
    // The callback captures `result` by reference, so it must be called before this function
    // returns.
    page.UploadShootData([&result](int r) { result = r; });
    return result;
}

// Each TEST_P below runs once per product kind it is instantiated with, on a freshly built mouse
// and page.
class MouseExchange : public ::testing::TestWithParam<ProductKind> {
protected:
    // Members are initialised in declaration order, so `bound` must stay first: `device` and
    // `page` are references into it and would bind to an unbuilt object if it moved below them.
    BoundMouse bound{GetParam()};
    Emulator& device = bound.device;
    CCorvaneMouseDevice& page = *bound.page;

    // The write is made under the emulator's lock because the emulator answers requests on another
    // thread. The tests use byte 5 for the key count the mouse reports.
    void SetInfo(size_t at, uint8_t value) {
        auto lock = device.Lock();
        device.Memory().info[at] = value;
    }
    // The layout holds three bytes per key (code, param1, param2), so key 4 occupies bytes 12 to
    // 14.
    void SetLayoutKey(size_t key, KeyFunction f) {
        auto lock = device.Lock();
        auto& layout = device.Memory().layout;
        layout[3 * key] = f.code;
        layout[3 * key + 1] = f.param1;
        layout[3 * key + 2] = f.param2;
    }
    // A profile of the page holding `entry` as its device entry, loaded.
    void LoadProfileEntry(const Json::Value& entry) {
        Json::Value root;
        root["Device"].append(entry);
        // The file name carries profile number 1, which is the number loaded on the next line.
        WriteJson(bound.Folder() / "profile_1.Json", root);
        page.LoadProfile(1);
    }
    // Macros named m0, m1 ... with these event counts, in "macro.config".
    void WriteMacros(const std::vector<int>& eventCounts) {
        // The folder comes from the page itself, so the macro files land exactly where the page
        // later looks for them.
        const DuiLib::CDuiString folder = page.GetUserDataFolder();
        std::vector<MacroInfo> list;
        for (size_t i = 0; i < eventCounts.size(); ++i) {
            MacroFile file;
            file.guid = "guid-" + std::to_string(i);
            file.name = "m" + std::to_string(i);
            // Even-numbered events are presses and odd ones releases, each with key number i + 1
            // and a delay of 10·e. Macro 2 therefore has press key 3 at 0 ms, release key 3 at 10
            // ms, and so on.
            for (int e = 0; e < eventCounts[i]; ++e)
                file.events.push_back({e % 2 == 0, int(i) + 1, kMacroKey, uint32_t(10 * e)});
            ASSERT_TRUE(SaveMacroFile(MacroFilePath(folder, file.guid), file));
            list.push_back({file.name, file.guid});
        }
        // The list's order sets each macro's index, so index i is macro "m<i>". That index is what
        // MacroKey puts in param1 and what WriteMacros takes.
        ASSERT_TRUE(SaveMacroList(folder, list));
    }
    KeyListEntry MacroKey(int position, int macro) {
        KeyListEntry e;
        // The macro index goes in param1 of a 0x70 function.
        e.current.function = {0x70, uint8_t(macro), 0};
        // The default is the position's reference function, so the page has a fallback if the
        // macro is unknown.
        e.defaults.function = MouseReferenceFunctionTable[position];
        return e;
    }
    // One entry per button position, with current and default both set to the reference function,
    // so nothing differs from the factory assignment.
    std::vector<KeyListEntry> DefaultKeys() {
        std::vector<KeyListEntry> keys(kMouseButtonCount);
        for (int p = 0; p < kMouseButtonCount; ++p)
            keys[size_t(p)].current.function = keys[size_t(p)].defaults.function = MouseReferenceFunctionTable[p];
        return keys;
    }
};

// Both the cabled mouse and the mouse behind a receiver run every MouseExchange test. The test
// names take the kind's name.
INSTANTIATE_TEST_SUITE_P(Mouse, MouseExchange, ::testing::Values(ProductKind::MouseCable, ProductKind::MouseReceiver),
                         [](const auto& info) { return KindName(info.param); });

TEST_P(MouseExchange, ConnectReadsInformationAndLayoutInOneSessionAndMapsEveryButton) {
    // Going through the worker exercises the same path a real connect takes.
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    // The light thread is stopped before the record is compared, so only the connect's own
    // commands are checked against the exact sequence.
    page.StopLightThread();
    EXPECT_EQ(Commands(device), (std::vector<uint8_t>{CMD_BEGIN, CMD_READ_INFO, CMD_READ_LAYOUT, CMD_END}));
    const auto map = page.GetPositionMap();
    // With the factory layout, position p is found at MouseFactoryKeyOf(p).
    for (size_t p = 0; p < map.size(); ++p) EXPECT_EQ(map[p], int(MouseFactoryKeyOf(p))) << "position " << p;
    EXPECT_EQ(page.DeviceInfo().KeyCount(), tavrik::devsim::kMouseFactoryKeys);
    EXPECT_EQ(page.DeviceInfo().SensorModel(), tavrik::devsim::kMouseSensor);
    // The layout read asked for exactly key count x 3 bytes.
    const auto layout = device.Requests(CMD_READ_LAYOUT);
    // The layout may be read in several requests, so their counts are summed. For the factory 12
    // keys the total must be 36 bytes.
    size_t asked = 0;
    for (const auto& r : layout) asked += r.Count();
    EXPECT_EQ(asked, size_t(tavrik::devsim::kMouseFactoryKeys) * 3);
}

TEST_P(MouseExchange, AFailedLayoutReadStillEndsTheSessionAndKeepsThePreviousMap) {
    // This first good read sets the map that the failing read below must leave alone.
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    const auto before = page.GetPositionMap();
    SetLayoutKey(MouseFactoryKeyOf(0), {0x10, 0x02, 0});  // would move the left button away
    device.ClearRecord();
    // A status failure is injected on the layout read, after the information read has already
    // succeeded.
    device.Inject(Fault{FaultKind::Status, 1, CMD_READ_LAYOUT, 0, 0, 0xFF});
    EXPECT_NE(page.ReadDeviceInfo(), 1);
    // The session is still closed with CMD_END even though the layout read failed.
    EXPECT_EQ(Commands(device), (std::vector<uint8_t>{CMD_BEGIN, CMD_READ_INFO, CMD_READ_LAYOUT, CMD_END}));
    // The layout change above is never applied, because a failed read leaves the earlier map in
    // place.
    EXPECT_EQ(page.GetPositionMap(), before);
}

TEST_P(MouseExchange, AKeyCountBeyondTheTableIsRefusedWithoutReadingTheLayout) {
    // A key count of 171 is more than the page's table holds.
    SetInfo(5, 171);
    device.ClearRecord();
    EXPECT_NE(page.ReadDeviceInfo(), 1);
    // The count is checked before any layout request goes out, yet the session is still closed
    // with CMD_END.
    EXPECT_EQ(CountOf(device, CMD_READ_LAYOUT), 0u);
    EXPECT_EQ(Commands(device).back(), CMD_END);
    // After the refused read there is no valid table to write from, so no key map request is sent.
    EXPECT_NE(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    EXPECT_EQ(CountOf(device, CMD_WRITE_KEYMAP), 0u);
}

struct MapCase {
    const char* name;
    std::vector<std::pair<size_t, KeyFunction>> layoutChanges;
    // Only positions listed here are checked against a changed key. Every other position must sit
    // at its factory key.
    std::map<int, int> expected;  // position -> device key (others as the factory layout)
};

TEST_P(MouseExchange, PositionMapFollowsTheLayout) {
    // This function matches no row that a position expects, so it can be used to remove a row from
    // a key.
    const KeyFunction tilt{0x11, 0, 1};
    const std::vector<MapCase> cases = {
        {"rows at other keys", {{3, {0x13, 3, 0}}, {2, {0x10, 0x01, 0}}}, {{0, 2}, {7, 3}}},
        // The first key holding a row wins.
        {"a row twice", {{10, {0x10, 0x01, 0}}}, {}},
        {"a missing row", {{MouseFactoryKeyOf(10), tilt}}, {{10, kNoDeviceKey}}},
        {"a row whose parameter differs", {{MouseFactoryKeyOf(9), {0x16, 0x90, 2}}}, {{9, kNoDeviceKey}}},
    };
    // Each case starts from the factory memory, so changes from earlier cases do not carry over.
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = device.Lock();
            device.Memory() = tavrik::devsim::DefaultMemory(GetParam());
        }
        for (const auto& [key, f] : c.layoutChanges) SetLayoutKey(key, f);
        // The map is rebuilt from the layout on every successful read.
        ASSERT_EQ(page.ReadDeviceInfo(), 1);
        const auto map = page.GetPositionMap();
        for (int p = 0; p < kMouseButtonCount; ++p) {
            const auto it = c.expected.find(p);
            // In "rows at other keys", position 0's row written to key 2 moves position 0 there
            // and position 7's row at key 3 moves position 7. In "a row twice", the factory key
            // comes before key 10, so it keeps position 0.
            const int want = it != c.expected.end() ? it->second : int(MouseFactoryKeyOf(size_t(p)));
            EXPECT_EQ(map[size_t(p)], want) << "position " << p;
        }
    }
}

TEST_P(MouseExchange, AReconnectWithFewerKeysForgetsButtonsBeyondThem) {
    // The fire button (the last position) sits at the last of 12 keys, the
    // back button at key 5.
    SetLayoutKey(5, MouseReferenceFunctionTable[4]);
    SetLayoutKey(11, MouseReferenceFunctionTable[10]);
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    ASSERT_EQ(page.GetPositionMap()[10], 11);
    // The mouse now reports 9 keys, so keys 9 to 11 no longer exist.
    SetInfo(5, 9);
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    const auto map = page.GetPositionMap();
    // Position 10, whose row is at key 11, and position 6 have no key among the first 9 and become
    // kNoDeviceKey. Position 4 keeps key 5.
    const std::array<int, kMouseButtonCount> expected = {3, 8, 1, 6, 5, 4, kNoDeviceKey, 2, 7, 0, kNoDeviceKey};
    EXPECT_EQ(map, expected);
    // Nothing is written for the buttons the mouse no longer has, and the map
    // the mouse takes is 9 keys long.
    ASSERT_EQ(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    auto lock = device.Lock();
    const auto keymap = ViewKeyMap(device.Memory());
    // The key map written is as long as the key count just read (9), not the factory 12.
    ASSERT_EQ(keymap.size(), 9u);
    for (size_t p = 0; p < map.size(); ++p) {
        if (map[p] != kNoDeviceKey) {
            // Each mapped position received its reference function at its own key.
            EXPECT_EQ(keymap[size_t(map[p])], MouseReferenceFunctionTable[p]);
        }
    }
}

// --- Parameter block -----------------------------------------------------------------

Json::Value LightInfo(int mode, int light, int speed, int fx, int multi, int r, int g, int b) {
    // These are the keys under which the page reads a profile's lighting entry.
    Json::Value v;
    v["SelectItem"] = mode;
    v["Light"] = light;
    v["Speed"] = speed;
    v["Fx"] = fx;
    v["MultiColor"] = multi;
    v["Red"] = r;
    v["Green"] = g;
    v["Blue"] = b;
    return v;
}

// One DPI stage entry. X and Y are kept separately, and each stage has its own colour.
Json::Value Stage(int active, int xy, int x, int y, int r, int g, int b) {
    Json::Value v;
    v["StageActive"] = active;
    v["StageXY"] = xy;
    v["StageDPIX"] = x;
    v["StageDPIY"] = y;
    v["StageColorR"] = r;
    v["StageColorG"] = g;
    v["StageColorB"] = b;
    return v;
}

struct BlockCase {
    const char* name;
    // Mode codes differ by device index, as the "a mode with no code" case shows with index 2.
    int deviceIndex;    // whose mode codes are used
    Json::Value entry;  // the profile's device entry
    int width, height;
    // Any byte missing from this map must be 0 after the write.
    std::map<size_t, uint8_t> bytes;  // every byte not listed is 0
};

Json::Value Entry(Json::Value light, std::vector<Json::Value> stages, int activeStage, int report) {
    Json::Value e;
    e["LightInfo"] = light;
    e["DPIStages"]["StageActive"] = activeStage;
    e["DPIStages"]["StageDPIs"] = Json::Value(Json::arrayValue);
    for (auto& s : stages) e["DPIStages"]["StageDPIs"].append(s);
    e["ReportStages"]["StageActive"] = report;
    // The double-click time is the same in every entry, so it does not vary between cases.
    e["SystemStages"]["DoubleClickTime"] = 500;
    return e;
}

TEST_P(MouseExchange, BlockWritesAreByteExact) {
    // An inactive stage whose every value is 0 adds no nonzero bytes.
    const Json::Value off = Stage(0, 0, 0, 0, 0, 0, 0);
    Json::Value corrected = Entry(LightInfo(3, 2, 1, 0, 0, 9, 8, 7), {off, off, off, off, off}, 0, 0);
    // Only the first selected correction is sent. The first entry is not selected and the third
    // comes after the second, so bytes 64 and 65 carry the second entry's 5 and 6.
    corrected["CorrectInfo"].append(Json::Value(Json::objectValue));
    corrected["CorrectInfo"][0]["CorrectSelect"] = 0;
    corrected["CorrectInfo"][0]["CorrectMinSq"] = 33;
    corrected["CorrectInfo"][0]["CorrectPixThresh"] = 44;
    Json::Value second;
    second["CorrectSelect"] = 2;
    second["CorrectMinSq"] = 5;
    second["CorrectPixThresh"] = 6;
    corrected["CorrectInfo"].append(second);
    Json::Value third = second;
    third["CorrectMinSq"] = 50;
    corrected["CorrectInfo"].append(third);

    // The speed goes out as 5 minus speed (speed 2 gives byte 3 = 3, speed 0 gives 5). Stages are
    // 9 bytes each from byte 14: active, XY, X and Y as little-endian words, then R, G and B. For
    // example, 300 = 0x012C lands at bytes 25 and 26 as 0x2C, 0x01. The width and height go
    // little-endian at 60 to 63: 1920 = 0x0780 gives 0x80, 0x07.
    const std::vector<BlockCase> cases = {
        {"a user mode sends the first code",
         1,
         Entry(LightInfo(12, 4, 2, 1, 1, 1, 2, 3), {off, off, off, off, off}, 0, 0),
         0,
         0,
         {{1, 1}, {2, 4}, {3, 3}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 3}, {59, 1}}},
        {"mode 9 sends its code 0",
         1,
         Entry(LightInfo(9, 0, 4, 0, 0, 0, 0, 0), {off, off, off, off, off}, 0, 0),
         0,
         0,
         {{3, 1}, {59, 1}}},
        // The pad's list holds codes for modes 0..8 only: mode 9 goes out as itself.
        {"a mode with no code",
         2,
         Entry(LightInfo(9, 1, 0, 0, 0, 0, 0, 0), {off, off, off, off, off}, 0, 0),
         0,
         0,
         {{1, 9}, {2, 1}, {3, 5}, {59, 1}}},
        {"stages, active stage and polling",
         1,
         Entry(LightInfo(0, 4, 2, 0, 0, 0, 0, 0),
               {Stage(1, 0, 7, 7, 255, 0, 0), Stage(1, 1, 300, 0x1234, 0, 255, 0), Stage(0, 0, 31, 31, 1, 2, 3), off,
                off},
               2, 3),
         0,
         0,
         {{1, 1},    {2, 4},   {3, 3},  {11, 3},    {12, 2}, {14, 1},    {16, 7},    {18, 7},
          {20, 255}, {23, 1},  {24, 1}, {25, 0x2C}, {26, 1}, {27, 0x34}, {28, 0x12}, {30, 255},
          {34, 31},  {36, 31}, {38, 1}, {39, 2},    {40, 3}, {59, 1}}},
        {"screen size",
         1,
         Entry(LightInfo(0, 0, 0, 0, 0, 0, 0, 0), {off, off, off, off, off}, 0, 0),
         1920,
         1080,
         {{1, 1}, {3, 5}, {59, 1}, {60, 0x80}, {61, 0x07}, {62, 0x38}, {63, 0x04}}},
        {"the first selected correction",
         1,
         corrected,
         0,
         0,
         {{1, 4}, {2, 2}, {3, 4}, {6, 9}, {7, 8}, {8, 7}, {59, 1}, {64, 5}, {65, 6}}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The device index must be set before the name lists are loaded, because the lists it
        // loads hold the mode codes.
        page.SetDeviceIndex(c.deviceIndex);
        page.LoadNameLists();
        LoadProfileEntry(c.entry);
        device.ClearRecord();
        // The first argument selects the block written (see BlockWriteGoesToTheProfilesPlace).
        ASSERT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, c.width, c.height), 1);
        EXPECT_EQ(Commands(device), (std::vector<uint8_t>{CMD_BEGIN, CMD_WRITE_PARAMS, CMD_END}));
        auto lock = device.Lock();
        // Block 0 is read back because that is where the write above went.
        const auto block = ViewMouseBlock(device.Memory(), 0);
        // kMouseBlockWrite bytes are compared. The bytes after them up to kMouseBlockRead must
        // keep the emulator's own marker values, untouched by the write.
        for (size_t i = 0; i < tavrik::devsim::kMouseBlockWrite; ++i) {
            const auto it = c.bytes.find(i);
            EXPECT_EQ(int(block.bytes[i]), it != c.bytes.end() ? int(it->second) : 0) << "byte " << i;
        }
        // Past the 66 bytes the mouse's own bytes stay.
        for (size_t i = tavrik::devsim::kMouseBlockWrite; i < tavrik::devsim::kMouseBlockRead; ++i)
            EXPECT_EQ(block.bytes[i], tavrik::devsim::MouseKeptByteMarker(0, i));
    }
}

TEST_P(MouseExchange, BlockWriteGoesToTheProfilesPlace) {
    LoadProfileEntry(Entry(LightInfo(4, 3, 1, 0, 0, 0, 0, 0), {}, 0, 0));
    // The first argument, 2, sends this write to block 2 instead of block 0.
    ASSERT_EQ(tavrik::test::WriteBlockThroughWorker(page, 2, 0, 1, 0, 0), 1);
    auto lock = device.Lock();
    // Mode 4 goes out as code 5, and speed 1 as code 4 (5 − 1).
    EXPECT_EQ(ViewMouseBlock(device.Memory(), 2).modeCode, 5);
    EXPECT_EQ(ViewMouseBlock(device.Memory(), 2).speedCode, 4);
    // Block 0 is left at its factory mode code, so only the chosen block is rewritten.
    EXPECT_EQ(ViewMouseBlock(device.Memory(), 0).modeCode, 1);  // the factory block 0
}

struct ReadCase {
    const char* name;
    // These are the values planted in the device's active block.
    uint8_t code, brightness, speedCode;
    // These are what the page must report after reading the planted values.
    uint8_t mode, wantBrightness, speed;
};

TEST_P(MouseExchange, ReadParamBlockTakesTheActiveBlockAndHoldsDeviceBytesToTheirRanges) {
    LoadProfileEntry(Entry(LightInfo(0, 1, 1, 1, 0, 0, 0, 0), {}, 0, 0));
    // The read inverts the write's coding: code 4 gives mode 3 and speed code 2 gives speed 3. A
    // brightness of 200 is held to 5, speed code 0 gives 5, and speed code 5 gives 0.
    const std::vector<ReadCase> cases = {
        {"a known code", 4, 3, 2, 3, 3, 3},
        {"brightness 200", 1, 200, 1, 0, 5, 4},
        {"speed code 0", 2, 0, 0, 1, 0, 5},
        {"an unknown code stands for its own index", 0x33, 2, 5, 0x33, 2, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = device.Lock();
            auto& params = device.Memory().params;
            // Byte 0 of the parameters names the active block, so the read must take block 2
            // rather than block 0.
            params[0] = 2;
            // Blocks lie 128 bytes apart, so block 2 starts at byte 256.
            uint8_t* b = params.data() + 2 * 128;
            b[1] = c.code;
            b[2] = c.brightness;
            b[3] = c.speedCode;
            b[5] = 1;
            b[6] = 10, b[7] = 20, b[8] = 30;
            b[9] = 0x77;
            // Byte 12 is the active DPI stage, the same place the block write fills.
            b[12] = 3;
        }
        int profile = -1;
        // The active block's number is passed back through the pointer.
        ASSERT_EQ(page.ReadParamBlock(&profile), 1);
        EXPECT_EQ(profile, 2);
        const LightSetting s = page.GetLightSetting();
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.brightness, c.wantBrightness);
        EXPECT_EQ(s.speed, c.speed);
        EXPECT_EQ(s.colorful, 1);
        // The profile's Fx is 1 while the device's byte 4 is left 0, and the page keeps the
        // profile's value.
        EXPECT_EQ(s.direction, 1);  // the profile's, not the device's
        EXPECT_EQ((std::array<int, 3>{s.red, s.green, s.blue}), (std::array<int, 3>{10, 20, 30}));
        EXPECT_EQ(page.GetLightingCopy().mode, c.mode);
        const MouseDeviceBlock block = page.GetLastDeviceBlock();
        // The page keeps a copy of the device's block, which begins with the active block number.
        EXPECT_EQ(block[0], 2);
        EXPECT_EQ(block[9], 0);
        // The profile file now holds the device's lighting and active stage.
        CMouseProfiledata saved;
        // A separate profile object reloads the saved file, which shows the read was written back
        // to disk and not just kept in memory.
        saved.SetDefaultProfilePath(page.GetDefaultProfilePath());
        saved.LoadProfile(page.GetProfilePath());
        EXPECT_EQ(saved.GetLightInfo().mode, c.mode);
        saved.GetDpiStages();
        // The device's active stage (byte 12 = 3) has replaced the profile's 0.
        EXPECT_EQ(saved.GetActiveDpiStage(), 3);
    }
}

// The receiver's link to its mouse.
class MouseLink : public MouseExchange {};
// Only the receiver has a link that can be lost, so MouseLink runs on it alone.
INSTANTIATE_TEST_SUITE_P(Mouse, MouseLink, ::testing::Values(ProductKind::MouseReceiver),
                         [](const auto& info) { return KindName(info.param); });

TEST_P(MouseLink, NothingIsReadOrWrittenWithoutALink) {
    // With the link down, each call below must fail before sending any request.
    device.SetLinked(false);
    device.ClearRecord();
    int profile = -1;
    EXPECT_EQ(page.ReadParamBlock(&profile), 0);
    // A failed read leaves the caller's profile number untouched.
    EXPECT_EQ(profile, -1);
    EXPECT_NE(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), 1);
    EXPECT_NE(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    EXPECT_NE(page.ReadDeviceInfo(), 1);
    EXPECT_NE(Uploaded(page), 1);
    // Not even a session opening went out for any of the five calls.
    EXPECT_TRUE(Commands(device).empty());
}

TEST_P(MouseExchange, StatusPollAndLinkCheck) {
    ASSERT_TRUE(tavrik::test::PollThroughWorker(page));
    // A poll is a single status read with no session around it.
    EXPECT_EQ(Commands(device), (std::vector<uint8_t>{CMD_READ_STATUS}));
    const bool receiver = GetParam() == ProductKind::MouseReceiver;
    // The cabled mouse reports 0 here, while the linked receiver reports 1.
    EXPECT_EQ(page.CheckDongleLink(), receiver ? 1 : 0);
    // A hidden page reads nothing.
    device.ClearRecord();
    // While the window is hidden the poll sends nothing, but still returns normally.
    page.SetWindowHidden(1);
    ASSERT_TRUE(tavrik::test::PollThroughWorker(page));
    EXPECT_TRUE(Commands(device).empty());
    page.SetWindowHidden(0);
    if (receiver) {
        // When unlinked, the poll skips the status read altogether.
        device.SetLinked(false);
        EXPECT_EQ(page.CheckDongleLink(), 0);
        ASSERT_TRUE(tavrik::test::PollThroughWorker(page));
        EXPECT_TRUE(Commands(device).empty());
    }
}

// --- Key map and macros --------------------------------------------------------------

TEST_P(MouseExchange, MacrosAreNumberedByFirstUseAndAnUnknownMacroFallsBackToTheDefault) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    // This writes three macros with 2, 3 and 4 events, numbered 0 to 2.
    WriteMacros({2, 3, 4});
    std::vector<KeyListEntry> keys = DefaultKeys();
    keys[1] = MacroKey(1, 2);
    keys[3] = MacroKey(3, 0);
    keys[4] = MacroKey(4, 2);
    // Index 7 is past the three macros, so this key falls back to its default function.
    keys[5] = MacroKey(5, 7);  // the list has 3 macros
    page.KeyEdits()->SetPage(keys);

    // Macros are listed in order of first use, each only once, and unknown ones are left out: 2
    // (position 1), then 0 (position 3). Position 4 repeats 2 and position 5's 7 is dropped.
    EXPECT_EQ(page.UsedMacrosOf(page.KeyEdits()->Page()), (std::vector<int>{2, 0}));
    // The key map is written with slot numbers rather than list indices, so macro 2 goes out as
    // slot 0 and macro 0 as slot 1.
    ASSERT_EQ(page.WriteKeyAssignments(0, page.KeyEdits()->Page()), 1);
    {
        auto lock = device.Lock();
        const auto keymap = ViewKeyMap(device.Memory());
        ASSERT_EQ(keymap.size(), size_t(tavrik::devsim::kMouseFactoryKeys));
        auto at = [&](int position) { return keymap[MouseFactoryKeyOf(size_t(position))]; };
        // Position 1's macro 2 is slot 0 on the mouse.
        EXPECT_EQ(at(1), (KeyFunction{0x70, 0, 0}));
        EXPECT_EQ(at(3), (KeyFunction{0x70, 1, 0}));
        EXPECT_EQ(at(4), (KeyFunction{0x70, 0, 0}));
        // Position 5, which named an unknown macro, got its default function.
        EXPECT_EQ(at(5), MouseReferenceFunctionTable[5]);
        EXPECT_EQ(at(0), MouseReferenceFunctionTable[0]);
        // The key no button reaches keeps its own default.
        EXPECT_EQ(keymap[10], (KeyFunction{0x11, 0, 1}));
    }
    // The page's own list is not changed by the write.
    EXPECT_EQ(page.KeyEdits()->Page()[5].current.function, (KeyFunction{0x70, 7, 0}));

    // WriteMacros returns 0 when the table was written.
    ASSERT_EQ(page.WriteMacros(page.UsedMacrosOf(page.KeyEdits()->Page())), 0);
    auto lock = device.Lock();
    const auto table = ViewMacros(device.Memory());
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->macros.size(), 2u);
    // Slot 0 holds macro 2 with its 4 events, and slot 1 holds macro 0 with 2.
    ASSERT_EQ(table->macros[0].size(), 4u);  // macro 2
    EXPECT_EQ(table->macros[1].size(), 2u);  // macro 0
    // Macro 2's second event: released key 3 after 10 ms.
    EXPECT_EQ(table->macros[0][1], (std::array<uint8_t, 4>{10, 0, kMacroKey, 3}));
    // A press sets bit 0x80 of the type byte, so the first event is kMacroKey | 0x80 at delay 0.
    EXPECT_EQ(table->macros[0][0], (std::array<uint8_t, 4>{0, 0, uint8_t(kMacroKey | 0x80), 3}));
}

TEST_P(MouseExchange, NoKeyMapIsWrittenFromATableThatDoesNotMatchTheMouse) {
    // Never read.
    EXPECT_NE(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    // The page refuses to write before any key table has been read.
    EXPECT_EQ(CountOf(device, CMD_WRITE_KEYMAP), 0u);
    // Read for 12 keys, while the mouse now reports 14.
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    // The mouse now reports 14 keys while the page's table was read for 12, so the write is
    // refused.
    SetInfo(5, 14);
    EXPECT_NE(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    EXPECT_EQ(CountOf(device, CMD_WRITE_KEYMAP), 0u);
    // Read again: written.
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    // Once the table matches the mouse's key count again, the write goes through.
    EXPECT_EQ(page.WriteKeyAssignments(0, DefaultKeys()), 1);
    EXPECT_GT(CountOf(device, CMD_WRITE_KEYMAP), 0u);
}

// A mouse that took the whole key map holds the keys, whatever became of the
// information read before it: the key count the table was read for stands.
TEST_P(MouseExchange, TheKeyMapAndItsSessionAloneSayWhetherTheMouseHoldsTheKeys) {
    page.LoadProfile(1);
    // Verdicts are only checked once the key count has been read.
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    tavrik::test::ExpectKeyVerdicts(page, device);
}

TEST_P(MouseExchange, WritesReportTheFirstFailureAndStillEndTheSession) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    const struct {
        const char* name;
        uint8_t command;
        std::function<int()> write;
    } cases[] = {
        {"block", CMD_WRITE_PARAMS, [&] { return tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0); }},
        {"key map", CMD_WRITE_KEYMAP, [&] { return page.WriteKeyAssignments(0, DefaultKeys()); }},
        {"recoil", CMD_WRITE_SHOOT, [&] { return Uploaded(page); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearRecord();
        // A status failure is injected on this write's data command.
        device.Inject(Fault{FaultKind::Status, 1, c.command, 0, 0, 0xFF});
        // The refusal is reported as PROTOCOL_STATUS_FAILED rather than a general failure.
        EXPECT_EQ(c.write(), PROTOCOL_STATUS_FAILED);
        // A refused write still closes its session.
        EXPECT_EQ(Commands(device).back(), CMD_END);
        // The retry succeeds, so the injected fault does not persist into the next write.
        EXPECT_EQ(c.write(), 1);
    }
}

// A mouse that stops answering: the write ends at its first unanswered
// transaction, and nothing more goes out, not even the closing bracket.
TEST_P(MouseExchange, AWriteEndsAtItsFirstUnansweredTransaction) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    const struct {
        const char* name;
        uint8_t silent;
        uint8_t last;
    } cases[] = {
        {"opening", CMD_BEGIN, CMD_BEGIN},
        {"data", CMD_WRITE_PARAMS, CMD_WRITE_PARAMS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearRecord();
        // With no reply to the chosen command, the write stops right there.
        device.Inject(Fault{FaultKind::NoReply, 1, c.silent, 0, 0, 0});
        // PROTOCOL_NOT_SENT is returned whether the silence came at the opening or at the data.
        EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), PROTOCOL_NOT_SENT);
        const std::vector<uint8_t> sent = Commands(device);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), c.last);
        // No CMD_END follows the unanswered command.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), CMD_END), 0);
        // The next write starts a new session and succeeds.
        EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), PROTOCOL_OK);
    }
}

TEST_P(MouseExchange, ButtonsMissingOnTheMouseAreLeftOutOfTheMapAndTheUsedMacros) {
    // The function at position 3's factory key is replaced, so position 3 has no key left.
    SetLayoutKey(MouseFactoryKeyOf(3), {0x11, 0, 1});
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    WriteMacros({1, 1});
    std::vector<KeyListEntry> keys = DefaultKeys();
    // Macro 1 sits on the missing button, so it is not counted as used.
    keys[3] = MacroKey(3, 1);
    keys[6] = MacroKey(6, 0);
    page.KeyEdits()->SetPage(keys);
    // Only position 6's macro 0 remains, as slot 0.
    EXPECT_EQ(page.UsedMacrosOf(page.KeyEdits()->Page()), (std::vector<int>{0}));
    ASSERT_EQ(page.WriteKeyAssignments(0, page.KeyEdits()->Page()), 1);
    auto lock = device.Lock();
    const auto keymap = ViewKeyMap(device.Memory());
    // The replaced key keeps the function the mouse holds, because no button reaches it.
    EXPECT_EQ(keymap[MouseFactoryKeyOf(3)], (KeyFunction{0x11, 0, 1}));
    // Position 6 points at slot 0, where macro 0 was placed.
    EXPECT_EQ(keymap[MouseFactoryKeyOf(6)], (KeyFunction{0x70, 0, 0}));
}

TEST_P(MouseExchange, MacroTableLengthAndCapacity) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    // There are 60 events in all across the three macros.
    WriteMacros({10, 20, 30});
    ASSERT_EQ(page.WriteMacros({0, 1, 2}), 0);
    {
        auto lock = device.Lock();
        const auto table = ViewMacros(device.Memory());
        ASSERT_TRUE(table.has_value());
        // The total is 240 event bytes (60 × 4) plus 34 more.
        EXPECT_EQ(table->totalLength, 274u);
    }
    WriteMacros({100});
    // With byte 6 of the information set to 3, the single macro of 100 events below no longer
    // fits.
    SetInfo(6, 3);
    device.ClearRecord();
    // The table is refused with result 10 before any CMD_WRITE_MACROS goes out.
    EXPECT_EQ(page.WriteMacros({0}), 10);
    EXPECT_EQ(CountOf(device, CMD_WRITE_MACROS), 0u);
    // Nothing to write.
    EXPECT_EQ(page.WriteMacros({}), 0);
}

// A table the mouse refuses reports its refusal, and the session is closed
// after it; one it does not answer reports no answer, which is no refusal
// (the mouse may be gone), and nothing more is sent to a mouse that went
// quiet.
TEST_P(MouseExchange, AFailedMacroTableReportsWhetherTheMouseRefusedIt) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    WriteMacros({3});
    const struct {
        const char* name;
        Fault fault;
        int expected;
        uint8_t last;
    } cases[] = {
        {"refused", Fault{FaultKind::Status, 1, CMD_WRITE_MACROS, 0, 0, 0xFF}, PROTOCOL_STATUS_FAILED, CMD_END},
        {"no answer", Fault{FaultKind::NoReply, 1, CMD_WRITE_MACROS, 0, 0, 0}, PROTOCOL_WRITE_FAILED, CMD_WRITE_MACROS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is injected on the table's own write command.
        device.Inject(c.fault);
        // A refusal gives PROTOCOL_STATUS_FAILED, and no answer gives PROTOCOL_WRITE_FAILED.
        EXPECT_EQ(page.WriteMacros({0}), c.expected);
        // After a refusal CMD_END closes the session. After silence, the unanswered command is the
        // last one sent.
        EXPECT_EQ(Commands(device).back(), c.last);
    }
}

TEST_P(MouseLink, AReceiverLosingItsMouseDuringTheMacroWriteReportsTheMissingLink) {
    ASSERT_EQ(page.ReadDeviceInfo(), 1);
    WriteMacros({3});
    // The link goes as soon as the information block was answered.
    device.SetCommandHook([](Emulator& e, const uint8_t* request, uint8_t*) {
        // Request byte 3 is the command, so the link drops on the information read that
        // WriteMacros sends first.
        if (request[3] == CMD_READ_INFO) e.SetLinked(false);
        return false;
    });
    device.ClearRecord();
    EXPECT_EQ(page.WriteMacros({0}), PROTOCOL_NOT_LINKED);
    // The information read went out once, and the lost link stopped the macro table before it was
    // sent.
    EXPECT_EQ(CountOf(device, CMD_READ_INFO), 1u);
    EXPECT_EQ(CountOf(device, CMD_WRITE_MACROS), 0u);
    // With the hook gone the receiver stays unlinked, so the next call fails at once.
    device.SetCommandHook(nullptr);
    // Unlinked from the start: the same.
    EXPECT_EQ(page.WriteMacros({0}), PROTOCOL_NOT_LINKED);
}

// --- Recoil table -------------------------------------------------------------------------

// A gun file of `count` events: event i is ("down" for even i) button i, delay 7i, type 4 + i % 2.
Json::Value GunFile(int count) {
    Json::Value doc;
    doc["Events"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value e;
        // Even events are "down", which shows up as bit 0x80 in the sent type byte.
        e["Action"] = i % 2 == 0 ? "down" : "up";
        e["Button"] = i;
        e["Delay"] = 7 * i;
        // The type alternates between 4 and 5.
        e["Type"] = 4 + i % 2;
        doc["Events"].append(e);
    }
    // The name is carried in the file but has no effect on the events sent.
    doc["Name"] = "kept";
    return doc;
}

TEST_P(MouseExchange, RecoilTableDecodesToTheFourFiles) {
    // The third gun has no file, and the fourth has 200 events, more than the page sends.
    const int counts[4] = {6, 180, 0, 200};
    // Each file is named after its gun's index, 0 to 3.
    for (int gun = 0; gun < 4; ++gun)
        if (counts[gun] > 0)
            WriteJson(bound.Folder() / ("ShootData_" + std::to_string(gun) + ".Shoot"), GunFile(counts[gun]));
    // The upload returns 1 once the recoil table has been written.
    ASSERT_EQ(Uploaded(page), 1);
    auto lock = device.Lock();
    const auto table = ViewShoot(device.Memory());
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->macros.size(), 4u);
    for (int gun = 0; gun < 4; ++gun) {
        SCOPED_TRACE(gun);
        // A gun sends at most 180 events; a missing file none.
        const size_t want = size_t(std::min(counts[gun], 180));
        // The fourth gun is cut to its first 180 events, and the gun with no file sends none.
        ASSERT_EQ(table->macros[size_t(gun)].size(), want);
        for (size_t i = 0; i < want; ++i) {
            const int delay = 7 * int(i);
            // Event 179 has a delay of 1253 = 0x04E5, so its bytes are 0xE5, 0x04, 5 (odd, so
            // "up") and 179. Event 0 has type 4 | 0x80 = 0x84.
            const std::array<uint8_t, 4> expected = {uint8_t(delay & 0xFF), uint8_t(delay >> 8),
                                                     uint8_t((4 + i % 2) | (i % 2 == 0 ? 0x80 : 0)), uint8_t(i)};
            EXPECT_EQ(table->macros[size_t(gun)][i], expected) << "event " << i;
        }
    }
    // The total is 16 + 24 + 4 × 366 (6 + 180 + 0 + 180 events) = 1504 bytes.
    EXPECT_EQ(table->totalLength, 16u + 6u * 4u + 4u * (6u + 180u + 180u));
}

}  // namespace
