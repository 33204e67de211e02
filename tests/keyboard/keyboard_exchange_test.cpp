// What the keyboard page exchanges with an emulated keyboard, by cable and
// through the receiver: tables, profile block, key map, macros, clock,
// status and live colours, and how it fares when the keyboard misbehaves.
#include <algorithm>
#include <fstream>

#include "keyboard/key_position_table.h"
#include "keyboard/keyboard_clock.h"
#include "link/device/keys_behind_mark.h"
#include "pages/macro_files.h"
#include "tests/keyboard/keyboard_test_support.h"
#include "tests/link/key_write_verdicts.h"
#include "tests/support/own_steps.h"
#include "tests/support/wait_bound.h"

namespace {

using namespace kbtest;
using tavrik::devsim::FaultKind;
using tavrik::devsim::KeptByteMarker;
using tavrik::devsim::kKeptBlockBytes;
using tavrik::devsim::ViewBlock;
using tavrik::devsim::ViewClock;

// Each test gets its own connection of the parameter's product, a fresh page and a fresh emulated
// keyboard, so no test sees another's traffic or memory; device and page are references into that
// one connection.
class KeyboardExchange : public ::testing::TestWithParam<ProductKind> {
protected:
    ConnectedKeyboard kb{GetParam()};
    Emulator& device = kb.device;
    CCorvaneKeyboardDevice& page = kb.page;

    // Writes the folder's macro list with one entry per pair, named "macro " plus its id, and a
    // macro file only for pairs that have events, so an empty event list leaves an entry with no
    // file. The ASSERT inside this void helper ends only the helper, not the calling test.
    void WriteMacroList(const std::vector<std::pair<std::string, std::vector<MacroEvent>>>& macros) {
        std::vector<MacroInfo> list;
        for (const auto& [guid, events] : macros) {
            list.push_back({"macro " + guid, guid});
            if (!events.empty()) SaveMacroFile(MacroFilePath(page.GetUserDataFolder(), guid), {events, guid, guid});
        }
        ASSERT_TRUE(SaveMacroList(page.GetUserDataFolder(), list));
    }
};

INSTANTIATE_TEST_SUITE_P(Connections, KeyboardExchange,
                         ::testing::Values(ProductKind::KeyboardCable, ProductKind::KeyboardReceiver),
                         [](const auto& info) {
                             // The returned names become the suffixes of the test names, one run
                             // per connection.
                             return info.param == ProductKind::KeyboardCable ? "Cable" : "Receiver";
                         });

TEST_P(KeyboardExchange, ConnectSequenceIsByteExactAndLeavesTheMergedBlockAndTheClock) {
    // The two local clock reads bracket the connect, so the clock it writes must fall between
    // them.
    const KeyboardClock before = LocalKeyboardClock();
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    const KeyboardClock after = LocalKeyboardClock();

    // The expected stream is built with the connection's own chunk size, so the same expectation
    // holds for cable and receiver.
    const size_t c = kb.Chunk();
    // The information, layout and LED map reads share one bracket, the two block reads go out with
    // none, and the block write and the clock write each get a BEGIN/END pair of their own.
    std::vector<uint8_t> expected = {CMD_BEGIN};
    Packets(expected, CMD_READ_INFO, 37, c);
    Packets(expected, CMD_READ_LAYOUT, 510, c);
    Packets(expected, CMD_READ_LEDMAP, 170, c);
    expected.push_back(CMD_END);
    Packets(expected, CMD_READ_PARAMS, 1, c);
    Packets(expected, CMD_READ_PARAMS, 49, c);
    expected.push_back(CMD_BEGIN);
    Packets(expected, CMD_WRITE_PARAMS, 49, c);
    expected.push_back(CMD_END);
    expected.insert(expected.end(), {CMD_BEGIN, CMD_WRITE_CLOCK, CMD_END});
    // A folder that never gave keys to a keyboard writes none: the keyboard
    // keeps the keys it came with.
    EXPECT_EQ(Commands(device), expected);

    // The device lock is held to the end of the test, so the memory read below cannot change while
    // it is checked.
    auto lock = device.Lock();
    const auto block = ViewBlock(device.Memory(), 0);
    const auto factory = tavrik::devsim::FactoryBlock(0);
    // The emulator seeds the kept bytes with markers; finding them unchanged shows the block write
    // sent back what the keyboard held there.
    for (size_t i : kKeptBlockBytes) EXPECT_EQ(block.bytes[i], KeptByteMarker(0, i)) << "kept byte " << i;
    // The keyboard's own settings came back: mode, brightness, speed, colours, interval.
    for (size_t i : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 18u, 19u, 20u, 21u, 25u, 43u, 44u, 45u})
        EXPECT_EQ(block.bytes[i], factory[i]) << "byte " << i;
    EXPECT_EQ(block.bytes[47], 1);
    const KeyboardClock written = {block.bytes[35], block.bytes[36], block.bytes[37], block.bytes[38],
                                   block.bytes[39], block.bytes[40], block.bytes[41]};
    // std::array compares lexicographically, so this puts byte 6 first and byte 0 last and leaves
    // byte 3 out, letting the LE checks below order two clock values byte by byte in that
    // sequence.
    auto order = [](const KeyboardClock& k) { return std::array<uint8_t, 6>{k[6], k[5], k[4], k[2], k[1], k[0]}; };
    EXPECT_LE(order(before), order(written));
    EXPECT_LE(order(written), order(after));
    const auto clock = ViewClock(device.Memory(), 0);
    ASSERT_TRUE(clock.has_value());
    const KeyboardClock set = {device.Memory().clock[0], device.Memory().clock[1], device.Memory().clock[2],
                               device.Memory().clock[3], device.Memory().clock[4], device.Memory().clock[5],
                               device.Memory().clock[6]};
    // The clock register set by the clock write must be no earlier than the copy placed in the
    // block and no later than the local clock read after the connect.
    EXPECT_LE(order(written), order(set));
    EXPECT_LE(order(set), order(after));
    // False here means every bracket the connect opened was closed.
    EXPECT_FALSE(device.Memory().inSession);

    // The document holds the keyboard's settings.
    const LightSetting light = page.Document().GetLightInfo();
    EXPECT_EQ(light.mode, 1);
    EXPECT_EQ(light.brightness, 4);
    EXPECT_EQ(light.speed, 3);
    EXPECT_EQ(page.Document().GetFrameIntervalTime(), 100);
    // The screen as the keyboard's information block gives it.
    EXPECT_EQ(page.GetFrameLimit(), tavrik::devsim::kKeyboardScreenFrames);
    EXPECT_EQ(page.GetScreenWidth(), tavrik::devsim::kKeyboardScreenWidth);
    EXPECT_EQ(page.GetScreenHeight(), tavrik::devsim::kKeyboardScreenHeight);
}

TEST_P(KeyboardExchange, TablesGiveEveryPositionItsDeviceKeyAndLed) {
    ASSERT_EQ(ReadTablesThroughWorker(page), 1);
    const KeyPositionMaps& maps = page.GetPositionMaps();
    auto lock = device.Lock();
    const auto& m = device.Memory();
    std::vector<bool> ledSeen(170, false);
    for (size_t p = 0; p < kKeyPositionCount; ++p) {
        SCOPED_TRACE(p);
        // Every position, blank ones included, must map to one of the 170 device keys; the layout
        // holds three bytes per key, so key k's function sits at bytes 3k to 3k+2.
        const uint8_t k = maps.keyIndex[p];
        ASSERT_LT(k, 170);
        const KeyFunction f{m.layout[3 * k], m.layout[3 * k + 1], m.layout[3 * k + 2]};
        EXPECT_EQ(f, KeyPositionTable[p]);
        EXPECT_EQ(maps.ledIndex[p], m.ledMap[k]);
    }
    EXPECT_EQ(maps.keyIndex[18], maps.keyIndex[169]);  // blank positions share the plain key
}

TEST_P(KeyboardExchange, RefusedDataSizeClosesTheBracketAndChangesNothing) {
    ASSERT_EQ(ReadTablesThroughWorker(page), 1);
    // A copy of the maps taken before the failing read, to show the failure leaves them as they
    // were.
    const KeyPositionMaps before = page.GetPositionMaps();
    {
        auto lock = device.Lock();
        // The scoped lock is released before the page reads, so the device can answer.
        device.Memory().info[5] = 171;
    }
    // Clearing the record leaves only the second read's traffic for the comparison below.
    device.ClearRecord();
    EXPECT_EQ(ReadTablesThroughWorker(page), 0);
    // Only the information packets and the closing bracket go out, so the refusal comes before any
    // table read.
    std::vector<uint8_t> expected = {CMD_BEGIN};
    Packets(expected, CMD_READ_INFO, 37, kb.Chunk());
    expected.push_back(CMD_END);
    EXPECT_EQ(Commands(device), expected);
    EXPECT_EQ(page.GetPositionMaps().keyIndex, before.keyIndex);
    EXPECT_EQ(page.GetPositionMaps().ledIndex, before.ledIndex);
}

TEST_P(KeyboardExchange, NoReplyToTheLayoutReadKeepsTheTablesAndClosesTheBracket) {
    // No table read has succeeded yet, so the maps still hold kNoKeyPosition everywhere, and the
    // failed read must leave them that way.
    device.Inject({FaultKind::NoReply, 1, CMD_READ_LAYOUT, 0, 0, 0});
    EXPECT_EQ(ReadTablesThroughWorker(page), 0);
    for (uint8_t k : page.GetPositionMaps().keyIndex) EXPECT_EQ(k, kNoKeyPosition);
    EXPECT_EQ(Commands(device).back(), CMD_END);
    auto lock = device.Lock();
    EXPECT_FALSE(device.Memory().inSession);
    // The lock is released before the page talks to the device again.
    lock.unlock();
    // Without a layout table the key map would clear every key: nothing is sent.
    device.ClearRecord();
    EXPECT_EQ(page.WriteKeyAssignments(0, page.KeyEdits()->Page()), 0);
    EXPECT_TRUE(device.Record().empty());
}

TEST_P(KeyboardExchange, KeyMapReachesEachPositionsDeviceKey) {
    ASSERT_EQ(ReadTablesThroughWorker(page), 1);
    // Five macro entries without files, so macro numbers 0 to 4 exist and 9 does not.
    WriteMacroList({{"m0", {}}, {"m1", {}}, {"m2", {}}, {"m3", {}}, {"m4", {}}});
    std::vector<KeyListEntry> keys(kKeyPositionCount);
    // Every entry starts at its position's default function, so only positions 1 to 5 differ from
    // the defaults.
    for (size_t p = 0; p < keys.size(); ++p) keys[p].current.function = keys[p].defaults.function = KeyPositionTable[p];
    keys[1].current.function = {0x70, 4, 1};
    keys[2].current.function = {0x30, 0xE9, 0x00};
    keys[3].current.function = {0x71, 1, 3};
    keys[4].current.function = {0x70, 4, 2};
    keys[5].current.function = {0x70, 9, 0};  // no macro 9: the default goes out
    page.KeyEdits()->SetPage(keys);
    // Key 1 and key 4 name macro 4 and key 3 names macro 1, so the used list follows position
    // order: 4, then 1.
    EXPECT_EQ(page.UsedMacrosOf(page.KeyEdits()->Page()), (std::vector<int>{4, 1}));
    device.ClearRecord();
    EXPECT_EQ(page.WriteKeyAssignments(0, page.KeyEdits()->Page()), 1);
    EXPECT_EQ(Commands(device).front(), CMD_READ_INFO);

    auto lock = device.Lock();
    const auto map = tavrik::devsim::ViewKeyMap(device.Memory());
    const auto& k = page.GetPositionMaps().keyIndex;
    // The macro number goes out as its slot in the used list: macro 4 is slot 0, so {0x70, 4, 1}
    // is written as {0x70, 0, 1} and {0x70, 4, 2} as {0x70, 0, 2}; macro 1 is slot 1, so key 3's
    // bytes come out unchanged.
    EXPECT_EQ(map[k[1]], (KeyFunction{0x70, 0, 1}));
    EXPECT_EQ(map[k[2]], (KeyFunction{0x30, 0xE9, 0x00}));
    EXPECT_EQ(map[k[3]], (KeyFunction{0x71, 1, 3}));
    EXPECT_EQ(map[k[4]], (KeyFunction{0x70, 0, 2}));
    EXPECT_EQ(map[k[5]], KeyPositionTable[5]);
    EXPECT_EQ(map[k[0]], KeyPositionTable[0]);
    // Keys no position reaches keep the keyboard's defaults.
    const auto& m = device.Memory();
    // Device key 169's function is layout bytes 507 to 509, the last three of the 510.
    EXPECT_EQ(map[169], (KeyFunction{m.layout[507], m.layout[508], m.layout[509]}));
}

TEST_P(KeyboardExchange, MacroTableAsTheKeyboardReadsIt) {
    const MacroEvent press{true, 4, kMacroKey, 70000};  // longer than a device delay
    const MacroEvent release{false, 4, kMacroKey, 25};
    // The list order is a, b, c; WriteMacros({2, 0, 1}) lays them out in the table as c, a, b.
    WriteMacroList({{"a", {press, release}}, {"b", {}}, {"c", {release}}});
    EXPECT_EQ(page.WriteMacros({2, 0, 1}), 0);
    auto lock = device.Lock();
    const auto table = tavrik::devsim::ViewMacros(device.Memory());
    ASSERT_TRUE(table.has_value());
    ASSERT_EQ(table->macros.size(), 3u);
    // c's single release keeps its delay of 25 in the first two bytes, low byte first.
    EXPECT_EQ(table->macros[0], (std::vector<std::array<uint8_t, 4>>{{25, 0, 0x0A, 4}}));
    // a's press delay of 70000 does not fit in two bytes and goes out as 0xFFFF; press and release
    // differ only in the 0x80 bit of the third byte.
    EXPECT_EQ(table->macros[1], (std::vector<std::array<uint8_t, 4>>{{0xFF, 0xFF, 0x8A, 4}, {25, 0, 0x0A, 4}}));
    // b has no macro file, so its table entry is empty.
    EXPECT_TRUE(table->macros[2].empty());
    EXPECT_FALSE(device.Memory().inSession);
}

TEST_P(KeyboardExchange, MacroWritesThatSendNothing) {
    // No list: nothing to write.
    EXPECT_EQ(page.WriteMacros({0}), 0);
    // With no macro list the call returns before any traffic.
    EXPECT_TRUE(device.Record().empty());
    // An empty list: nothing to write either.
    WriteMacroList({});
    EXPECT_EQ(page.WriteMacros({}), 0);
    // One macro of 60 events against 256 bytes: 262 bytes, two events too many.
    {
        auto lock = device.Lock();
        device.Memory().info[6] = 2;
    }
    WriteMacroList({{"long", std::vector<MacroEvent>(60, MacroEvent{true, 4, kMacroKey, 10})}});
    // The size check comes before the bracket opens, so a table that does not fit sends not even
    // BEGIN.
    EXPECT_EQ(page.WriteMacros({0}), 2);
    EXPECT_TRUE(device.Requests(CMD_WRITE_MACROS).empty());
    EXPECT_TRUE(device.Requests(CMD_BEGIN).empty());
    // A closed channel cannot take the table.
    tavrik::test::CloseCommandChannel(page.CommandChannel());
    // A closed channel gives -1, apart from the 0 of an empty write and the 2 of an oversized one.
    EXPECT_EQ(page.WriteMacros({0}), -1);
}

// Once the folder has given keys to a keyboard of the product, every
// connect gives the saved ones after the clock: this keyboard may have
// missed them while another took them.
TEST_P(KeyboardExchange, ConnectOfAFolderThatGaveKeysWritesTheSavedKeysAfterTheClock) {
    KeysBehindMark given;
    given.KeepIn(page.GetUserDataFolder());
    // Both steps on the mark, kept in the page's own folder, must succeed before the connect reads
    // it.
    ASSERT_TRUE(given.Set());
    ASSERT_TRUE(given.Clear());
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    // The arrival's write runs beside the UI thread; a page without its
    // entry ends it here.
    ASSERT_TRUE(tavrik::test::WaitUntil(
        [&] {
            // Ending the write is asked for on every poll, and the wait gives up after five
            // seconds.
            page.EndArrivalKeyWrite();
            return !page.ArrivalKeyWriteRunning();
        },
        std::chrono::seconds(5)));

    const std::vector<uint8_t> sent = Commands(device);
    const std::vector<uint8_t> clock = {CMD_BEGIN, CMD_WRITE_CLOCK, CMD_END};
    // The key write is found as everything after the first clock bracket in the recorded commands.
    const auto clockAt = std::search(sent.begin(), sent.end(), clock.begin(), clock.end());
    ASSERT_NE(clockAt, sent.end());
    // No macros: the key map alone.
    const size_t c = kb.Chunk();
    // The expected tail: an information read, then the whole key map of 510 bytes, three per
    // device key, in one bracket.
    std::vector<uint8_t> keys;
    Packets(keys, CMD_READ_INFO, 37, c);
    keys.push_back(CMD_BEGIN);
    Packets(keys, CMD_WRITE_KEYMAP, 510, c);
    keys.push_back(CMD_END);
    // The cast to long gives the iterator offset a signed type.
    EXPECT_EQ(std::vector<uint8_t>(clockAt + long(clock.size()), sent.end()), keys);
}

// A keyboard that took the whole key map holds the keys, whatever became of
// the information read before it.
TEST_P(KeyboardExchange, TheKeyMapAndItsBracketAloneSayWhetherTheKeyboardHoldsTheKeys) {
    // A loaded profile gives the key edits a page before the tables are read.
    page.LoadProfile(1);
    ASSERT_EQ(ReadTablesThroughWorker(page), 1);
    tavrik::test::ExpectKeyVerdicts(page, device);
}

TEST_P(KeyboardExchange, FailuresAreReturnedAndTheBracketIsClosed) {
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    const struct {
        const char* name;
        uint8_t command;
        int expected;
        std::function<int()> call;
    } cases[] = {
        {"block write", CMD_WRITE_PARAMS, -102,
         [&] { return tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0); }},
        {"clock", CMD_WRITE_CLOCK, -102, [&] { return page.WriteClock(0); }},
        {"macros", CMD_WRITE_MACROS, -102, [&] { return page.WriteMacros({0}); }},
        {"key map", CMD_WRITE_KEYMAP, -102, [&] { return page.WriteKeyAssignments(0, page.KeyEdits()->Page()); }},
    };
    // One macro with one event, so the macro case has a table to send and reaches
    // CMD_WRITE_MACROS.
    WriteMacroList({{"a", {MacroEvent{true, 4, kMacroKey, 10}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearRecord();
        // A status fault on each case's own command, so every call fails at a different
        // transaction; each must still return its error, end with END and leave no session open.
        device.Inject({FaultKind::Status, 1, c.command, 0, 0, 0xFF});
        EXPECT_EQ(c.call(), c.expected);
        EXPECT_EQ(Commands(device).back(), CMD_END);
        auto lock = device.Lock();
        EXPECT_FALSE(device.Memory().inSession);
    }
}

// A keyboard that stops answering: the write ends at its first unanswered
// transaction, and nothing more goes out, not even the closing bracket.
TEST_P(KeyboardExchange, AWriteEndsAtItsFirstUnansweredTransaction) {
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    const struct {
        const char* name;
        uint8_t silent;
        std::vector<uint8_t> sent;
    } cases[] = {
        {"opening", CMD_BEGIN, {CMD_BEGIN}},
        {"data", CMD_WRITE_PARAMS, {CMD_BEGIN, CMD_WRITE_PARAMS}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device.ClearRecord();
        device.Inject({FaultKind::NoReply, 1, c.silent, 0, 0, 0});
        EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), PROTOCOL_NOT_SENT);
        EXPECT_EQ(Commands(device), c.sent);
        // The same write succeeds right after, so one silent transaction does not leave the
        // channel unusable.
        EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), PROTOCOL_OK);
    }
}

TEST_P(KeyboardExchange, BlockWriteWithoutACopyReadsTheKeyboardsBlockFirst) {
    // With no block copy the write first reads the keyboard's block, and that read gets no reply
    // here.
    device.Inject({FaultKind::NoReply, 1, CMD_READ_PARAMS, 0, 0, 0});
    EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), 0);
    EXPECT_TRUE(device.Requests(CMD_WRITE_PARAMS).empty());  // nothing sent on a failed read
    EXPECT_FALSE(page.HasBlockCopy());

    // The second write reads the block, keeps the copy and writes it back with the kept bytes
    // intact.
    EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), 1);
    EXPECT_TRUE(page.HasBlockCopy());
    auto lock = device.Lock();
    const auto block = ViewBlock(device.Memory(), 0);
    for (size_t i : kKeptBlockBytes) EXPECT_EQ(block.bytes[i], KeptByteMarker(0, i)) << "kept byte " << i;
}

TEST_P(KeyboardExchange, UnplugMidSequenceLeavesThePageWithItsDocument) {
    // The keyboard is unplugged partway through the layout read, and the connect still reports
    // success.
    device.Inject({FaultKind::Unplug, 1, CMD_READ_LAYOUT, 2, 0, 0});
    ASSERT_TRUE(tavrik::test::ConnectThroughWorker(page));
    for (uint8_t k : page.GetPositionMaps().keyIndex) EXPECT_EQ(k, kNoKeyPosition);
    EXPECT_FALSE(page.HasBlockCopy());
    // The document's settings stand (the shipped defaults).
    EXPECT_EQ(page.GetLightSetting().mode, 2);
    // With the keyboard gone the clock write does not report success.
    EXPECT_EQ(page.WriteClock(0) == 1, false);
}

TEST_P(KeyboardExchange, ClosedChannelSendsNothingAndReportsIt) {
    tavrik::test::CloseCommandChannel(page.CommandChannel());
    device.ClearRecord();
    // Each call below reports 0, and the empty record at the end shows none of them sent anything.
    EXPECT_EQ(ReadTablesThroughWorker(page), 0);
    // A re-sync reads no block: the page takes none.
    ASSERT_TRUE(tavrik::test::ResyncThroughWorker(page));
    EXPECT_FALSE(page.HasBlockCopy());
    EXPECT_EQ(tavrik::test::WriteBlockThroughWorker(page, 0, 0, 1, 0, 0), 0);
    EXPECT_EQ(page.WriteClock(0), 0);
    EXPECT_EQ(page.WriteKeyAssignments(0, page.KeyEdits()->Page()), 0);
    EXPECT_TRUE(device.Record().empty());
}

TEST_P(KeyboardExchange, LiveFrameLandsAtEachPositionsLed) {
    ASSERT_EQ(ReadTablesThroughWorker(page), 1);
    LightSetting music{};
    // A live frame goes out in this mode, as the packet count further down shows.
    music.mode = 21;
    page.SetLightSetting(music);
    // LED index i gets red i, green 200, blue 10 and a fourth value of 128 that scales the colours
    // on the way out.
    for (int i = 0; i < 170; ++i) page.SetLedColor(i, PackLedColor({uint8_t(i), 200, 10, 128}));
    page.StreamLedFrame();
    auto lock = device.Lock();
    const auto frame = tavrik::devsim::ViewLiveFrame(device.Memory());
    ASSERT_EQ(frame.size(), 510u);
    // Every seventeenth position is checked at the LED its map gives, three frame bytes per LED.
    for (size_t p = 0; p < 170; p += 17) {
        const uint8_t j = page.GetPositionMaps().ledIndex[p];
        EXPECT_EQ(frame[3 * j + 1], 100) << p;  // 200 x 128 / 256
        // Blue scales the same way: 10 x 128 / 256 = 5.
        EXPECT_EQ(frame[3 * j + 2], 5) << p;
    }
    // The packet count before the mode change, which must not grow after it.
    const size_t packets = device.Memory().livePackets;
    // Released so the page can stream, and taken again before the count is read.
    lock.unlock();
    // Outside the music and screen modes nothing goes out.
    music.mode = 2;
    page.SetLightSetting(music);
    page.StreamLedFrame();
    lock.lock();
    EXPECT_EQ(device.Memory().livePackets, packets);
}

TEST(KeyboardReceiver, UnlinkedKeyboardAnswersEveryWrite) {
    ConnectedKeyboard kb(ProductKind::KeyboardReceiver);
    ASSERT_TRUE(SaveMacroList(kb.page.GetUserDataFolder(), {{"a", "a"}}));
    // An unlinked receiver: each write fails with -101 and the link check returns 0 until the link
    // is back.
    kb.device.SetLinked(false);
    EXPECT_EQ(kb.page.WriteMacros({0}), -101);
    EXPECT_EQ(kb.page.WriteClock(0), -101);
    EXPECT_EQ(kb.page.CheckDongleLink(), 0);
    kb.device.SetLinked(true);
    EXPECT_EQ(kb.page.CheckDongleLink(), 1);
    // Once linked again the same macro write goes through and returns 0.
    EXPECT_EQ(kb.page.WriteMacros({0}), 0);
}

}  // namespace

namespace {

using namespace kbtest;

TEST(KeyboardProfile, PathsAndNameLists) {
    CCorvaneKeyboardDevice page;
    SetUpPage(page);
    // The paths are set before the profile load below uses them.
    page.UpdateProfilePaths();
    EXPECT_EQ(page.GetProfilePath(), page.GetUserDataFolder() + L"profile_1.Json");
    // The document falls back on the keyboard's shipped defaults.
    page.LoadProfile(1);
    EXPECT_EQ(page.KeyEdits()->Page().size(), kKeyPositionCount);
    EXPECT_EQ(page.GetStoredFrameInterval(), 100);
    EXPECT_EQ(page.GetLightSetting().mode, 2);

    // A non-ASCII name checks that names survive the trip through the list file into wide strings.
    ASSERT_TRUE(SaveMacroList(page.GetUserDataFolder(), {{"Ä macro", "g1"}, {"second", "g2"}}));
    page.LoadNameLists();
    EXPECT_EQ(page.GetMacroNames(), (std::vector<DuiLib::CDuiString>{L"Ä macro", L"second"}));
    // 31 mode values, with index 21 holding mode 21.
    ASSERT_EQ(page.GetModeValues().size(), 31u);
    EXPECT_EQ(page.GetModeValues()[21], 21);
    EXPECT_EQ(page.GetDefaultLightVisible()[0], 0);
    EXPECT_EQ(page.GetDefaultLightNames()[1], L"light_mode_1");
    EXPECT_EQ(page.GetAreaLightNames().size(), 3u);
    // No light names for device index 4: the lists stay as they were.
    page.SetDeviceIndex(4);
    page.LoadNameLists();
    EXPECT_EQ(page.GetModeValues().size(), 31u);
    EXPECT_EQ(page.GetAreaLightNames().size(), 3u);
}

}  // namespace
