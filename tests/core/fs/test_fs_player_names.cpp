// The one gate of names in the player's folder: every operation of the engine that takes
// a "user://" name refuses a name that leads out of its folder (a "..", "." or empty
// part, an absolute path), says it once and touches nothing; the registry's refusals of
// changes; and the checks a removal and a rename make of what stands at the name and on
// its way, as the opener does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::CountLoggedSince;
using fstest::FsTest;
using fstest::LogMark;
using fstest::LogSince;
using fstest::ReadNative;
using fstest::UserDir;
using fstest::WriteNative;

namespace fs = std::filesystem;

namespace {

// Every entry under the working folder with its kind and bytes: what any operation may
// have changed anywhere, inside the player's folder or out of it.
std::map<std::string, std::string> Tree()
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path &p = it->path();
        const fs::file_status st = fs::symlink_status(p);
        std::string what = fs::is_symlink(st)        ? "link"
                           : fs::is_directory(st)    ? "folder"
                           : fs::is_regular_file(st) ? "file:" + ReadNative(p)
                                                     : "other";
        tree[p.string()] = what;
        if (fs::is_symlink(p))
            it.disable_recursion_pending();
    }
    return tree;
}

// The operations of the engine that take a name, each as it is said in the log, and
// whether it succeeded.
struct Operation {
    const char *words;
    std::function<bool(const char *name)> run;
};

// Opens and closes again; true when it opened.
bool Opens(const char *name, const char *mode)
{
    ov_file_t *file = OV_OpenFile(name, mode);
    OV_CloseFile(file);
    return file != nullptr;
}

bool Replace(const char *name)
{
    return OV_CallExtension("ReplaceFile", name) != nullptr;
}

const std::vector<Operation> &Operations()
{
    static const std::vector<Operation> operations = {
        {"reading", [](const char *n) { return Opens(n, "r"); }},
        {"writing", [](const char *n) { return Opens(n, "w"); }},
        {"writing", [](const char *n) { return Opens(n, "a"); }},
        {"writing", [](const char *n) { return OVE_WriteFileReplacing(n, "new", 3) == OV_WRITE_DONE; }},
        {"writing", Replace},
        {"deleting", [](const char *n) { return OV_DeleteFile(n) != 0; }},
        {"making a folder", [](const char *n) { return OV_CreateDirectory(n) != 0; }},
        {"clearing", [](const char *n) { return OV_CallExtension("ClearLeftover", n) != nullptr; }},
        {"listing", [](const char *n) { return OV_CallExtension("ListPlayerFolder", n) != nullptr; }},
        {"asking what is there", [](const char *n) { return OV_CallExtension("FileKind", n) != nullptr; }},
    };
    return operations;
}

// A registry of the test's own: the names under "user://reg/" and that folder.
int TestRegistry(const char *name)
{
    return strncmp(name, "user://reg/", 11) == 0 ? 1 : 0;
}

class PlayerNameTest : public FsTest {
protected:
    void SetUp() override
    {
        FsTest::SetUp();
        OVE_SetPlayerPathCheck(TestRegistry);
    }
    void TearDown() override
    {
        OVE_SetPlayerPathCheck(nullptr);
        FsTest::TearDown();
    }
};

// Names that lead out of their folder, each with what is there where a plain joining of
// the name would land: a file outside the player's folder, one in another folder of it.
TEST_F(PlayerNameTest, NamesThatLeaveTheirFolderAreRefusedByEveryOperationSaidOnceAndTouchNothing)
{
    const std::string base = UserDir();
    WriteNative(base + "/../outside/a.txt", "outside");
    WriteNative(base + "/../outside/a.txt.tmp", "outside sibling");
    WriteNative(base + "/reg/b.txt", "the player's");
    WriteNative(base + "/reg/b.txt.tmp", "the player's sibling");
    WriteNative(base + "/b.txt", "not registered");
    WriteNative(base + "/b.txt.tmp", "not registered sibling");
    const std::vector<std::pair<std::string, std::string>> names = {
        {"user://reg/../../outside/a.txt", "it has a '..' part, which leads out of its folder"},
        {"user://../outside/a.txt", "it has a '..' part, which leads out of its folder"},
        {"user://reg/..", "it has a '..' part, which leads out of its folder"},
        {"user://reg/../b.txt", "it has a '..' part, which leads out of its folder"},
        {"user://reg/./b.txt", "it has a '.' part"},
        {"user://reg/.", "it has a '.' part"},
        {"user://reg//b.txt", "it has an empty part ('//')"},
        {"user:///reg/b.txt", "it is an absolute path"},
        {"user://reg/b.txt/", "it ends in '/'"},
        {"user://reg/" + std::string(600, 'x'), "it does not fit a path of the system"},
    };
    const std::map<std::string, std::string> before = Tree();
    for (const auto &name : names) {
        for (const Operation &op : Operations()) {
            SCOPED_TRACE(name.first + " " + op.words);
            const size_t mark = LogMark();
            EXPECT_FALSE(op.run(name.first.c_str()));
            EXPECT_EQ(CountLoggedSince(mark, "Refused the name '" + name.first + "' in the player's folder (" +
                                                 op.words + "): " + name.second + "."),
                      1)
                << LogSince(mark);
            EXPECT_EQ(CountLoggedSince(mark, name.first), 1) << LogSince(mark);
            EXPECT_EQ(Tree(), before);
        }
    }
    // No such name becomes a native path by any other way either.
    for (const auto &name : names)
        EXPECT_EQ(OV_ConvertStaticPathToNativeOSPath(name.first.c_str()), nullptr) << name.first;
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// The registry refuses every change and every listing of a name it does not hold, said
// once with the operation; a read of one is said and goes ahead; its own names pass.
TEST_F(PlayerNameTest, TheRegistryRefusesChangesOfNamesItDoesNotHold)
{
    const std::string base = UserDir();
    WriteNative(base + "/other/c.txt", "not the registry's");
    WriteNative(base + "/other/c.txt.tmp", "not the registry's sibling");
    struct Case {
        const char *name;
        int operation;  // index into Operations()
        bool refused;
    };
    const std::vector<Case> cases = {
        {"user://other/c.txt", 0, false},     {"user://other/c.txt", 1, true},      {"user://other/c.txt", 2, true},
        {"user://other/c.txt", 3, true},      {"user://other/c.txt", 4, true},      {"user://other/c.txt", 5, true},
        {"user://other/sub", 6, true},        {"user://other/c.txt.tmp", 7, true},  {"user://other", 8, true},
        {"user://other/c.txt", 9, false},
    };
    for (const Case &c : cases) {
        const Operation &op = Operations()[c.operation];
        SCOPED_TRACE(std::string(c.name) + " " + op.words);
        const std::map<std::string, std::string> before = Tree();
        const size_t mark = LogMark();
        const bool done = op.run(c.name);
        const std::string said = std::string("'") + c.name + "' is not a registered player file (" + op.words + ")";
        if (c.refused) {
            EXPECT_FALSE(done);
            EXPECT_EQ(CountLoggedSince(mark, said + ": refused."), 1) << LogSince(mark);
            EXPECT_EQ(Tree(), before);
        } else {
            EXPECT_TRUE(done);
            EXPECT_EQ(CountLoggedSince(mark, said), c.operation == 0 ? 1 : 0) << LogSince(mark);
            EXPECT_EQ(CountLoggedSince(mark, "refused"), 0) << LogSince(mark);
        }
    }
    // Its own names: written, listed, made, removed, without a word.
    const size_t mark = LogMark();
    EXPECT_TRUE(OV_CreateDirectory("user://reg/sub"));
    EXPECT_EQ(OVE_WriteFileReplacing("user://reg/sub/d.txt", "d", 1), OV_WRITE_DONE);
    EXPECT_NE(OV_CallExtension("ListPlayerFolder", "user://reg/sub"), nullptr);
    EXPECT_TRUE(OV_DeleteFile("user://reg/sub/d.txt"));
    EXPECT_EQ(CountLoggedSince(mark, "registered"), 0) << LogSince(mark);
    EXPECT_EQ(CountLoggedSince(mark, "Refused"), 0) << LogSince(mark);
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// A removal asks first, as the opener does: nothing is removed through a folder that is
// a link, and only a regular file is removed; each refusal names what is in the way and
// its kind.
TEST_F(PlayerNameTest, ARemovalGoesThroughNoLinkAndRemovesOnlyAFile)
{
    const std::string base = UserDir();
    WriteNative("outside/save.dat", "outside");
    fs::create_directories(base + "/reg");
    fs::create_directory_symlink(fs::absolute("outside"), base + "/reg/linked");
    ASSERT_EQ(mkfifo((base + "/reg/pipe.dat").c_str(), 0644), 0);
    fs::create_directories(base + "/reg/folder.dat");
    fs::create_symlink(fs::absolute("outside/save.dat"), base + "/reg/link.dat");
    struct Case {
        const char *name;
        const char *in_the_way;
        const char *kind;
        const char *wanted;  // a folder on the way, the file at its name
        const char *words;   // what stands there as told: a link with what it leads to
    };
    for (const Case &c :
         {Case{"user://reg/linked/save.dat", "user://reg/linked", "a link", "a folder", "a link to a folder"},
          Case{"user://reg/pipe.dat", "user://reg/pipe.dat", "a named pipe", "a file", "a named pipe"},
          Case{"user://reg/folder.dat", "user://reg/folder.dat", "a folder", "a file", "a folder"},
          Case{"user://reg/link.dat", "user://reg/link.dat", "a link", "a file", "a link to a file"}}) {
        SCOPED_TRACE(c.name);
        const std::map<std::string, std::string> before = Tree();
        const size_t mark = LogMark();
        EXPECT_FALSE(OV_DeleteFile(c.name));
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWay"), c.in_the_way);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), c.kind);
        EXPECT_EQ(CountLoggedSince(mark, std::string("Refused to delete '") + c.name + "': '" + c.in_the_way +
                                             "' is " + c.words + ", not " + c.wanted + "."),
                  1)
            << LogSince(mark);
        EXPECT_EQ(Tree(), before);
    }
    EXPECT_EQ(ReadNative("outside/save.dat"), "outside");
    // Nothing there is no refusal and says nothing.
    const size_t mark = LogMark();
    EXPECT_FALSE(OV_DeleteFile("user://reg/missing.dat"));
    EXPECT_STREQ(OV_CallExtension("LastFileError", "Kind"), "Missing");
    EXPECT_EQ(LogSince(mark), "");
}

// A rename asks what it goes over: a named pipe, a folder, a link at the name, or a
// folder of the way swapped for a link after the sibling was written, is refused with
// its kind; the thing stays and nothing outside changes.
TEST_F(PlayerNameTest, ARenameGoesOverOnlyAFileAndThroughNoLink)
{
    const std::string base = UserDir();
    WriteNative("outside/save.dat", "outside");
    fs::create_directories(base + "/reg");
    struct Case {
        const char *name;
        std::function<void()> put;
        const char *in_the_way;
        const char *kind;
    };
    const std::vector<Case> cases = {
        {"user://reg/pipe.dat", [&] { ASSERT_EQ(mkfifo((base + "/reg/pipe.dat").c_str(), 0644), 0); },
         "user://reg/pipe.dat", "a named pipe"},
        {"user://reg/folder.dat", [&] { fs::create_directories(base + "/reg/folder.dat/in"); },
         "user://reg/folder.dat", "a folder"},
        {"user://reg/link.dat",
         [&] { fs::create_symlink(fs::absolute("outside/save.dat"), base + "/reg/link.dat"); },
         "user://reg/link.dat", "a link"},
        {"user://reg/swapped/save.dat",
         [&] {
             fs::rename(base + "/reg/swapped", base + "/reg/swapped-away");
             fs::create_directory_symlink(fs::absolute("outside"), base + "/reg/swapped");
             WriteNative("outside/save.dat.tmp", "the sibling, now behind the link");
         },
         "user://reg/swapped", "a link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The sibling is written first (as a writer does), then the thing put in place.
        const std::string native = base + "/" + (c.name + 7);
        WriteNative(native + ".tmp", "new");
        ASSERT_NO_FATAL_FAILURE(c.put());
        const bool swapped = std::string(c.name).find("swapped") != std::string::npos;
        const size_t mark = LogMark();
        EXPECT_EQ(OV_CallExtension("ReplaceFile", c.name), nullptr);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWay"), c.in_the_way);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), c.kind);
        EXPECT_EQ(CountLoggedSince(mark, "ReplaceFile: "), 1) << LogSince(mark);
        // What stood there stands; outside nothing changed, the sibling behind the link
        // included; the player's own sibling is gone.
        EXPECT_STREQ(OVFS_KindWords(OVFS_KindAt(swapped ? (base + "/reg/swapped").c_str() : native.c_str(), false,
                                                nullptr)),
                     c.kind);
        EXPECT_EQ(ReadNative("outside/save.dat"), "outside");
        if (swapped)
            EXPECT_EQ(ReadNative("outside/save.dat.tmp"), "the sibling, now behind the link");
        else
            EXPECT_FALSE(fs::exists(fs::symlink_status(native + ".tmp")));
    }
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

}  // namespace
