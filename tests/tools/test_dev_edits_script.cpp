// scripts/dev-edits.sh on a fixture run folder and a fixture content/: the listing
// changes nothing, --apply copies the edits (never ".bak", ".tmp" or the terrain export).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/command_output.h"
#include "tests/support/scratch_files.h"

namespace {

std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Write(const std::string &path, const std::string &text)
{
    // A failed assertion here returns from Write only, so SetUp goes on to the next file while the
    // test is already marked failed.
    ASSERT_EQ(testsupport::MakeFoldersAbove(path), "");
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the script with the arguments; its output, and its exit status in *status.
std::string RunScript(const std::string &args, int *status)
{
    // The arguments are pasted into a shell line unquoted, so callers quote their own paths, as
    // args_ does with single quotes.
    return testsupport::CommandOutput(std::string("bash ") + DEV_EDITS_SCRIPT + " " + args, status);
}

class DevEditsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/orvex-dev-edits-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The edits the script must find under the run folder: one file that differs from content,
        // one that content lacks, and a backup, two temporaries and the terrain export that it
        // must skip.
        const std::string edits = dir_ + "/run/data/Dev/Game/dev-edits/";
        Write(edits + "ui/main-menu.lua", "-- edited\n");
        Write(edits + "ui/main-menu.lua.bak", "-- before\n");
        Write(edits + "ui/new.lua.tmp", "half");
        // A temporary whose name goes on past ".tmp", so a skip that matched only the name's end
        // would still let it through.
        Write(edits + "ui/new.lua.tmp-k3x9q0ab", "half");
        Write(edits + "obstacles/rock.xml", "<rock/>\n");
        Write(edits + "terrain-export.xml", "<terrain/>\n");
        Write(dir_ + "/content/ui/main-menu.lua", "-- shipped\n");
        // The folders in single quotes, so the shell keeps each path as one argument.
        args_ = "--run-dir '" + dir_ + "/run' --content '" + dir_ + "/content'";
    }
    void TearDown() override
    {
        ASSERT_EQ(testsupport::RemoveTree(dir_), "");
    }
    std::string dir_, args_;
};

TEST_F(DevEditsScriptTest, ListsTheEditsAgainstContentWithoutChangingIt)
{
    int status = 0;
    // Without --apply the script only lists; the content checks below prove that nothing was
    // written.
    std::string out = RunScript(args_, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("changed: ui/main-menu.lua"), std::string::npos) << out;
    EXPECT_NE(out.find("-- shipped"), std::string::npos) << out;
    EXPECT_NE(out.find("+-- edited"), std::string::npos) << out;
    EXPECT_NE(out.find("new: obstacles/rock.xml"), std::string::npos) << out;
    EXPECT_NE(out.find("manual merge: "), std::string::npos) << out;
    EXPECT_EQ(out.find(".bak"), std::string::npos) << out;
    EXPECT_EQ(out.find(".tmp"), std::string::npos) << out;
    EXPECT_EQ(Read(dir_ + "/content/ui/main-menu.lua"), "-- shipped\n");
    EXPECT_EQ(Read(dir_ + "/content/obstacles/rock.xml"), "<none>");
}

TEST_F(DevEditsScriptTest, ApplyCopiesTheEditsIntoContent)
{
    int status = 0;
    // After the copy, content holds the edited text and the new obstacle, while the skipped files
    // appear nowhere.
    std::string out = RunScript("--apply " + args_, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(Read(dir_ + "/content/ui/main-menu.lua"), "-- edited\n");
    EXPECT_EQ(Read(dir_ + "/content/obstacles/rock.xml"), "<rock/>\n");
    EXPECT_EQ(Read(dir_ + "/content/ui/main-menu.lua.bak"), "<none>");
    EXPECT_EQ(Read(dir_ + "/content/ui/new.lua.tmp"), "<none>");
    EXPECT_EQ(Read(dir_ + "/content/ui/new.lua.tmp-k3x9q0ab"), "<none>");
    EXPECT_EQ(Read(dir_ + "/content/terrain-export.xml"), "<none>");
    EXPECT_NE(out.find("manual merge: "), std::string::npos) << out;
    // A second listing finds nothing left to apply.
    out = RunScript(args_, &status);
    EXPECT_NE(out.find("unchanged: ui/main-menu.lua"), std::string::npos) << out;
}

TEST_F(DevEditsScriptTest, RefusesAMissingContentFolderAndUnknownArguments)
{
    int status = 0;
    // A content folder that does not exist must end the run with a nonzero status; its output is
    // not examined.
    RunScript("--run-dir '" + dir_ + "/run' --content '" + dir_ + "/nowhere'", &status);
    EXPECT_NE(status, 0);
    RunScript("--bogus", &status);
    EXPECT_NE(status, 0);
}

}  // namespace
