// The mark that a device may lack its saved keys: its file beside the
// profiles, read when the page first names the folder, and what the page
// knows of its own device afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/device/keys_behind_mark.h"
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

}  // namespace
