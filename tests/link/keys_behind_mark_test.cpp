// The mark that a device may lack its saved keys and the record that the
// folder gave keys to a device: their files beside the profiles, read when
// the page first names the folder, what the page knows of its own device
// afterwards, and the mark around one write (ScopedKeyWrite).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/device/keys_behind_mark.h"
#include "link/device/scoped_key_write.h"
#include "tests/support/temp_home.h"

namespace {

namespace fs = std::filesystem;

DuiLib::CDuiString FolderOf(const fs::path& dir) { return DuiLib::CDuiString((dir / "").wstring().c_str()); }

TEST(KeysBehindMark, AFileReadsAsSetOnlyWhenItSaysSo) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        bool set;
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"set", "{\"deviceBehind\": true}", true},
        {"cleared", "{\"deviceBehind\": false}", false},
        {"a number", "{\"deviceBehind\": 1}", false},
        {"an array", "[true]", false},
        {"garbage", "{\"deviceBehind\": tr", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::test::TempDir dir("keys-mark");
        if (c.content) std::ofstream(dir.Path() / KeysBehindMark::kFileName) << c.content;
        KeysBehindMark mark;
        mark.KeepIn(FolderOf(dir.Path()));
        EXPECT_EQ(mark.IsSet(), c.set);
    }
}

TEST(KeysBehindMark, SetAndClearFollowTheFileAndOutliveTheMark) {
    tavrik::test::TempDir dir("keys-mark");
    const fs::path file = dir.Path() / KeysBehindMark::kFileName;
    KeysBehindMark mark;
    mark.KeepIn(FolderOf(dir.Path()));
    ASSERT_TRUE(mark.Set());
    EXPECT_TRUE(mark.IsSet());
    EXPECT_TRUE(fs::exists(file));
    KeysBehindMark nextRun;
    nextRun.KeepIn(FolderOf(dir.Path()));
    EXPECT_TRUE(nextRun.IsSet());

    EXPECT_TRUE(nextRun.Clear());
    EXPECT_FALSE(nextRun.IsSet());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(nextRun.Clear()) << "nothing to remove is no failure";
}

// Another page of the same kind clears the folder's file: this page still
// knows that its own device lacks the keys.
TEST(KeysBehindMark, NamingTheSameFolderAgainKeepsWhatThePageKnows) {
    tavrik::test::TempDir dir("keys-mark");
    KeysBehindMark mine, other;
    mine.KeepIn(FolderOf(dir.Path()));
    other.KeepIn(FolderOf(dir.Path()));
    ASSERT_TRUE(mine.Set());
    ASSERT_TRUE(other.Clear());
    mine.KeepIn(FolderOf(dir.Path()));
    EXPECT_TRUE(mine.IsSet());
}

// A mark whose file cannot be written is still kept in memory, and says so.
TEST(KeysBehindMark, AFileThatCannotBeWrittenIsReportedAndTheMarkKeptInMemory) {
    tavrik::test::TempDir dir("keys-mark");
    fs::create_directory(dir.Path() / KeysBehindMark::kFileName);
    KeysBehindMark mark;
    mark.KeepIn(FolderOf(dir.Path()));
    EXPECT_FALSE(mark.IsSet());
    EXPECT_FALSE(mark.Set());
    EXPECT_TRUE(mark.IsSet());
    EXPECT_FALSE(mark.Clear());
    EXPECT_FALSE(mark.IsSet());
    EXPECT_TRUE(fs::is_directory(dir.Path() / KeysBehindMark::kFileName));
}

// Keys were given once a write began (a mark set, now or at an earlier run),
// whatever became of the mark; a file of another shape says nothing.
TEST(KeysBehindMark, KeysCountAsGivenOnceAWriteBeganAndOutliveTheMark) {
    struct Case {
        const char* name;
        const char* given;   // the given file's content; null: no file
        const char* behind;  // the mark file's content; null: no file
        bool keysGiven;
    };
    const Case cases[] = {
        {"a fresh folder", nullptr, nullptr, false},
        {"given", "{\"keysGiven\": true}", nullptr, true},
        {"a mark left by an earlier run", nullptr, "{\"deviceBehind\": true}", true},
        {"not given", "{\"keysGiven\": false}", nullptr, false},
        {"garbage", "{\"keysGiven\": tr", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::test::TempDir dir("keys-mark");
        if (c.given) std::ofstream(dir.Path() / KeysBehindMark::kGivenFileName) << c.given;
        if (c.behind) std::ofstream(dir.Path() / KeysBehindMark::kFileName) << c.behind;
        KeysBehindMark mark;
        mark.KeepIn(FolderOf(dir.Path()));
        EXPECT_EQ(mark.FolderGaveKeys(), c.keysGiven);
    }

    tavrik::test::TempDir dir("keys-mark");
    KeysBehindMark mark;
    mark.KeepIn(FolderOf(dir.Path()));
    ASSERT_TRUE(mark.Set());
    ASSERT_TRUE(mark.Clear());
    EXPECT_TRUE(mark.FolderGaveKeys());
    KeysBehindMark nextRun;
    nextRun.KeepIn(FolderOf(dir.Path()));
    EXPECT_FALSE(nextRun.IsSet());
    EXPECT_TRUE(nextRun.FolderGaveKeys());
}

// Another page of the folder gave keys since this one read it: the folder
// has given keys for this page too.
TEST(KeysBehindMark, KeysGivenByAnotherPageOfTheFolderCount) {
    tavrik::test::TempDir dir("keys-mark");
    KeysBehindMark mine, other;
    mine.KeepIn(FolderOf(dir.Path()));
    other.KeepIn(FolderOf(dir.Path()));
    ASSERT_FALSE(mine.FolderGaveKeys());
    ASSERT_TRUE(other.Set());
    ASSERT_TRUE(other.Clear());
    EXPECT_TRUE(mine.FolderGaveKeys());
}

// The mark around one write: set while it runs, cleared by a whole write,
// kept by one the device did not take whole, and, when nothing reached the
// device, put back as it was, the record of keys given too.
TEST(ScopedKeyWrite, EndsTheMarkAsTheWriteWent) {
    const KeyWriteResult whole{KeyWrite::kWritten, 0, KeyWrite::kWritten};
    const KeyWriteResult refused{KeyWrite::kWritten, 0, KeyWrite::kRefused};
    const KeyWriteResult unlinked{KeyWrite::kNotLinked, 0, std::nullopt};
    struct Case {
        const char* name;
        bool setBefore;
        bool cancel;
        KeyWriteResult result;
        bool setAfter;
        bool givenAfter;
    };
    const Case cases[] = {
        {"whole", false, false, whole, false, true},
        {"refused", false, false, refused, true, true},
        {"nothing sent, nothing behind", false, true, unlinked, false, false},
        {"nothing sent, behind before", true, true, unlinked, true, true},
        {"whole after being behind", true, false, whole, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tavrik::test::TempDir dir("keys-mark");
        KeysBehindMark mark;
        mark.KeepIn(FolderOf(dir.Path()));
        if (c.setBefore) {
            ASSERT_TRUE(mark.Set());
        }
        KeysWritten written;
        {
            ScopedKeyWrite write(mark);
            EXPECT_TRUE(fs::exists(dir.Path() / KeysBehindMark::kFileName)) << "set before anything is sent";
            written = c.cancel ? write.Cancel(c.result) : write.End(c.result);
        }
        EXPECT_TRUE(written.markKept);
        EXPECT_EQ(mark.IsSet(), c.setAfter);
        EXPECT_EQ(fs::exists(dir.Path() / KeysBehindMark::kFileName), c.setAfter);
        EXPECT_EQ(mark.FolderGaveKeys(), c.givenAfter);
        KeysBehindMark nextRun;
        nextRun.KeepIn(FolderOf(dir.Path()));
        EXPECT_EQ(nextRun.IsSet(), c.setAfter);
        EXPECT_EQ(nextRun.FolderGaveKeys(), c.givenAfter);
    }
}

// Two pages of one folder: another page gave keys after this one read the
// folder, and this page's write sends nothing (its macros do not fit): the
// folder's record of keys given stays, for this page, the other and the
// next run.
TEST(ScopedKeyWrite, AWriteThatSentNothingLeavesTheRecordAnotherPageWrote) {
    tavrik::test::TempDir dir("keys-mark");
    KeysBehindMark mine, other;
    mine.KeepIn(FolderOf(dir.Path()));
    other.KeepIn(FolderOf(dir.Path()));
    ASSERT_FALSE(mine.FolderGaveKeys());
    {
        ScopedKeyWrite write(other);
        EXPECT_FALSE(write.End({KeyWrite::kWritten, 0, KeyWrite::kWritten}).MarkLost());
    }
    {
        ScopedKeyWrite write(mine);
        EXPECT_FALSE(write.Cancel({KeyWrite::kMacrosTooMany, 3, std::nullopt}).MarkLost());
    }
    EXPECT_TRUE(fs::exists(dir.Path() / KeysBehindMark::kGivenFileName));
    EXPECT_FALSE(mine.IsSet());
    EXPECT_TRUE(mine.FolderGaveKeys());
    KeysBehindMark nextRun;
    nextRun.KeepIn(FolderOf(dir.Path()));
    EXPECT_TRUE(nextRun.FolderGaveKeys());
    EXPECT_FALSE(nextRun.IsSet());
}

// A refusal on arrival was said: the folder keeps it beside the mark for the
// next run, until a whole write clears both.
TEST(KeysBehindMark, ARefusalSaidOutlivesTheRunUntilAWholeWrite) {
    tavrik::test::TempDir dir("keys-mark");
    KeysBehindMark mark;
    mark.KeepIn(FolderOf(dir.Path()));
    {
        ScopedKeyWrite write(mark);
        EXPECT_TRUE(write.End({KeyWrite::kWritten, 0, KeyWrite::kRefused}).markKept);
    }
    mark.NoteRefusalSaid();
    KeysBehindMark nextRun;
    nextRun.KeepIn(FolderOf(dir.Path()));
    EXPECT_TRUE(nextRun.RefusalSaid());
    {
        // Refused again: still said.
        ScopedKeyWrite write(nextRun);
        EXPECT_TRUE(write.End({KeyWrite::kWritten, 0, KeyWrite::kRefused}).markKept);
    }
    EXPECT_TRUE(nextRun.RefusalSaid());
    {
        ScopedKeyWrite write(nextRun);
        EXPECT_TRUE(write.End({KeyWrite::kWritten, 0, KeyWrite::kWritten}).markKept);
    }
    EXPECT_FALSE(nextRun.RefusalSaid());
    KeysBehindMark third;
    third.KeepIn(FolderOf(dir.Path()));
    EXPECT_FALSE(third.RefusalSaid());
}

// A write whose mark could not be written says so when it leaves the device
// behind.
TEST(ScopedKeyWrite, AMarkThatCannotBeWrittenIsLostOnlyWhenTheDeviceIsLeftBehind) {
    tavrik::test::TempDir dir("keys-mark");
    fs::create_directory(dir.Path() / KeysBehindMark::kFileName);
    KeysBehindMark mark;
    mark.KeepIn(FolderOf(dir.Path()));
    {
        ScopedKeyWrite write(mark);
        EXPECT_TRUE(write.End({KeyWrite::kWritten, 0, KeyWrite::kRefused}).MarkLost());
    }
    ScopedKeyWrite write(mark);
    EXPECT_FALSE(write.End({KeyWrite::kWritten, 0, KeyWrite::kWritten}).MarkLost());
}

}  // namespace
