// Developer-tool writes under user://dev-edits/: the ".bak" of the old file, refused
// names, failures that must keep the old file, and whatever stands at a temporary's name.
#include "tools/dev-edits.h"

#include "app/services/filehelpers.h"
#include "core/ov_state.h"
#include "nstring.h"
#include "orvex.h"
#include "platform/headless.h"
#include "tests/app/services/app_engine_fixture.h"
#include "tests/support/leftovers.h"
#include "tests/support/write_siblings.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char kFail[] = "Unable to save to file '%s'.\n";

// The file's text, or "<none>" when it does not open.
std::string Read(const std::string &name)
{
    long size = 0;
    char *data = ReadWholeFile(name.c_str(), &size);
    if (!data)
        return "<none>";
    std::string text(data, (size_t)size);
    free(data);
    return text;
}

class DevEditsTest : public apptest::AppEngineTest {
protected:
    void SetUp() override
    {
        AppEngineTest::SetUp();
        Start();
    }
    // An existing edit with its ".bak", as a failed write must leave them.
    void Seed(const std::string &name)
    {
        ASSERT_TRUE(WriteDevEdit(name.c_str(), std::string("older"), kFail));
        ASSERT_TRUE(WriteDevEdit(name.c_str(), std::string("old"), kFail));
        ASSERT_EQ(Read(DevEditPath(name.c_str())), "old");
        ASSERT_EQ(Read(DevEditPath(name.c_str()) + ".bak"), "older");
    }
};

TEST_F(DevEditsTest, WritesUnderDevEditsAndKeepsTheOldFileAsBak)
{
    EXPECT_EQ(DevEditPath("ui/main-menu.lua"), "user://dev-edits/ui/main-menu.lua");
    ASSERT_TRUE(WriteDevEdit("ui/deep/main-menu.lua", std::string("first\n"), kFail));
    EXPECT_EQ(Read("user://dev-edits/ui/deep/main-menu.lua"), "first\n");
    EXPECT_EQ(Read("user://dev-edits/ui/deep/main-menu.lua.bak"), "<none>");
    ASSERT_TRUE(WriteDevEdit("ui/deep/main-menu.lua", std::string("second\n"), kFail));
    EXPECT_EQ(Read("user://dev-edits/ui/deep/main-menu.lua"), "second\n");
    EXPECT_EQ(Read("user://dev-edits/ui/deep/main-menu.lua.bak"), "first\n");
    EXPECT_EQ(Read("user://dev-edits/ui/deep/main-menu.lua.tmp"), "<none>");
    EXPECT_FALSE(apptest::Logged("Unable to save"));
}

TEST_F(DevEditsTest, RefusesAbsoluteParentAndLongNames)
{
    const std::string long_name = std::string(300, 'a') + "/" + std::string(211, 'b');  // 512
    struct Row {
        std::string name;
    } rows[] = {{"/etc/x.lua"}, {"\\x.lua"}, {"C:x.lua"}, {"res://ui/x.lua"}, {"user://x.lua"},
                {"../x.lua"}, {"ui/../../x.lua"}, {"ui\\..\\x.lua"}, {".."}, {long_name}, {""}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(DevEditNameAllowed(row.name.c_str()));
        EXPECT_EQ(DevEditPath(row.name.c_str()), "");
        EXPECT_FALSE(WriteDevEdit(row.name.c_str(), std::string("x"), kFail));
        if (!row.name.empty()) {
            EXPECT_TRUE(apptest::Logged("Unable to save to file '" + row.name + "'."));
        }
    }
    EXPECT_TRUE(DevEditNameAllowed(long_name.substr(1).c_str()));  // 511 characters
    EXPECT_TRUE(DevEditNameAllowed("ui/..x/x..lua"));
    EXPECT_FALSE(DevEditNameAllowed(nullptr));
}

// The native path of a static name, as the engine converts it.
std::string Native(const std::string &name)
{
    char *native = OV_ConvertStaticPathToNativeOSPath(name.c_str());
    std::string path = native ? native : "";
    nStringFree(native);
    return path;
}

std::string ReadOutside(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    if (!f)
        return "<none>";
    std::string text;
    char block[256];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0)
        text.append(block, n);
    fclose(f);
    return text;
}

// The engine's one writer, watched: every name it is asked to write, in order, and a
// failure planted for the names that end as fail_suffix says.
void *real_writer;
std::vector<std::string> written;
std::string fail_suffix;
int result_of_failure = OV_WRITE_FAILED;
int WatchedWriter(const char *name, const void *data, size_t size)
{
    written.push_back(name ? name : "");
    const std::string n = name ? name : "";
    if (!fail_suffix.empty() && n.size() >= fail_suffix.size() &&
        n.compare(n.size() - fail_suffix.size(), fail_suffix.size(), fail_suffix) == 0)
        return result_of_failure;
    return reinterpret_cast<ov_write_file_replacing_fn>(real_writer)(name, data, size);
}

class WatchedWriterTest : public DevEditsTest {
protected:
    void SetUp() override
    {
        DevEditsTest::SetUp();
        real_writer = ov->ext[OV_EXT_WRITE_FILE_REPLACING];
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = (void *)WatchedWriter;
        written.clear();
        fail_suffix.clear();
    }
    void TearDown() override
    {
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = real_writer;
        DevEditsTest::TearDown();
    }
};

// A failed step keeps the file as it was and leaves no temporary behind: the ".bak"
// write failing keeps the ".bak" too; the file's own write failing after its ".bak" was
// made leaves that ".bak" holding the file as it still is. Planted in the writer itself
// and, for real, as a folder with contents at a temporary's name.
TEST_F(WatchedWriterTest, FailuresKeepTheOldFile)
{
    enum Failure { kBakRefused, kBakCutShort, kFileRefused, kFileCutShort, kFolderAtTemp, kFolderAtBakTemp };
    struct Row {
        const char *name;
        Failure failure;
        const char *bak_after;
    } rows[] = {{"ui/bak-refused.lua", kBakRefused, "older"},    {"ui/bak-short.lua", kBakCutShort, "older"},
                {"ui/file-refused.lua", kFileRefused, "old"},    {"ui/file-short.lua", kFileCutShort, "old"},
                {"ui/folder.lua", kFolderAtTemp, "old"},         {"ui/bak-folder.lua", kFolderAtBakTemp, "older"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Seed(row.name);
        const std::string path = DevEditPath(row.name);
        fail_suffix.clear();
        result_of_failure = OV_WRITE_FAILED;
        if (row.failure == kBakRefused || row.failure == kBakCutShort)
            fail_suffix = ".bak";
        if (row.failure == kFileRefused || row.failure == kFileCutShort)
            fail_suffix = row.name;
        if (row.failure == kBakRefused || row.failure == kFileRefused)
            result_of_failure = OV_WRITE_NOT_OPENED;
        // Every name the file's (or its ".bak"'s) sibling could take is taken by a folder.
        std::string blocked;
        if (row.failure == kFolderAtTemp)
            blocked = Native(path) + ".tmp-";
        if (row.failure == kFolderAtBakTemp)
            blocked = Native(path + ".bak") + ".tmp-";
        const std::string folder = blocked;
        {
            testsupport::PlantAtCandidate taken(
                [&](const std::string &at) {
                    if (!blocked.empty() && at.compare(0, blocked.size(), blocked) == 0)
                        std::filesystem::create_directories(at + "/in-it");
                },
                -1);
            EXPECT_FALSE(WriteDevEdit(row.name, std::string("new"), kFail));
        }
        fail_suffix.clear();
        EXPECT_TRUE(apptest::Logged("Unable to save to file '" + path + "'."));
        EXPECT_EQ(Read(path), "old");
        EXPECT_EQ(Read(path + ".bak"), row.bak_after);
        if (folder.empty()) {
            EXPECT_EQ(ReadOutside(Native(path + ".tmp")), "<none>");
            EXPECT_EQ(ReadOutside(Native(path + ".bak.tmp")), "<none>");
        }
    }
}

// Every file the edit writes goes through the engine's one writer and lies under
// user://dev-edits/; res:// is never named.
TEST_F(WatchedWriterTest, EveryWriteGoesThroughTheOneWriterUnderDevEdits)
{
    apptest::WriteFile("ui/x.lua", "shipped");
    EXPECT_TRUE(WriteDevEdit("ui/x.lua", std::string("edited"), kFail));
    EXPECT_TRUE(WriteDevEdit("ui/x.lua", std::string("edited again"), kFail));
    ASSERT_EQ(written, (std::vector<std::string>{"user://dev-edits/ui/x.lua", "user://dev-edits/ui/x.lua.bak",
                                                 "user://dev-edits/ui/x.lua"}));
    EXPECT_EQ(Read("res://ui/x.lua"), "shipped");
    EXPECT_EQ(Read("user://dev-edits/ui/x.lua"), "edited again");
    EXPECT_EQ(Read("user://dev-edits/ui/x.lua.bak"), "edited");
}

// Whatever stands at any temporary name of an edit's save (each name the writer is
// asked to write, learned from a first save, with its temporary sibling), the save is
// made and nothing outside the player's folder is written or made.
TEST_F(WatchedWriterTest, NothingAtATemporaryNameIsWrittenThrough)
{
    const std::string outside = dir_ + "/outside.txt";
    // The names the edit's save writes, learned from the writer (not listed here).
    Seed("ui/main-menu.lua");
    const std::vector<std::string> names = written;
    std::vector<std::string> temps;
    for (const std::string &name : names) {
        const std::string temp = Native(name) + ".tmp";
        if (std::find(temps.begin(), temps.end(), temp) == temps.end())
            temps.push_back(temp);
    }
    ASSERT_EQ(temps.size(), 2u);  // the file's and its ".bak"'s
    int round = 0;
    for (const std::string &temp : temps) {
        for (const testsupport::Leftover &leftover : testsupport::Leftovers()) {
            SCOPED_TRACE(temp + ": " + leftover.what);
            testsupport::MakeOutside(outside);
            ASSERT_EQ(leftover.make(temp, outside), 0) << temp;
            const std::string text = "edit " + std::to_string(++round);
            const std::string before = Read("user://dev-edits/ui/main-menu.lua");
            EXPECT_TRUE(WriteDevEdit("ui/main-menu.lua", text, kFail));
            EXPECT_EQ(Read("user://dev-edits/ui/main-menu.lua"), text);
            EXPECT_EQ(Read("user://dev-edits/ui/main-menu.lua.bak"), before);
            EXPECT_TRUE(testsupport::OutsideUntouched(outside));
            // What stood there stays (it blocks nothing), and no write's sibling is left.
            struct stat st;
            EXPECT_EQ(lstat(temp.c_str(), &st), 0) << "what stood at the name was taken away";
            EXPECT_EQ(testsupport::WriteSiblingsOf(temp.substr(0, temp.size() - 4)), std::vector<std::string>{});
            std::filesystem::remove_all(temp);
        }
    }
}

TEST_F(DevEditsTest, HeadlessAnswerTableAnswersPromptsOnlyWhenFilled)
{
    EXPECT_EQ(ov->OV_CallExtension("SaveFileDialog", "*.xml"), nullptr);
    ovdev::headless::set_answer("SaveFileDialog", "data/terrain.xml");
    ovdev::headless::set_answer("EditValue: Name", "Ok");
    EXPECT_STREQ(ov->OV_CallExtension("SaveFileDialog", "*.xml"), "data/terrain.xml");
    EXPECT_STREQ(ov->OV_CallExtension("EditValue: Name", "x"), "Ok");
    EXPECT_EQ(ov->OV_CallExtension("OpenFileDialog", "*.xml"), nullptr);
    ovdev::headless::set_answer("EditValue: Name", nullptr);
    EXPECT_EQ(ov->OV_CallExtension("EditValue: Name", "x"), nullptr);
    ovdev::headless::clear_answers();
    EXPECT_EQ(ov->OV_CallExtension("SaveFileDialog", "*.xml"), nullptr);
}

}  // namespace
