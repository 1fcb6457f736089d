// The reason of a failure in the player's folder names the part of the path that
// stopped it: a file where a folder of the path should be ("'user://a/b' is a file, not
// a folder"), or a folder of the path that refuses to be searched ("'user://a/b' cannot
// be searched (Permission denied)"), for every operation on a file beyond it. Each
// folder on the way is tried in turn, generated from the file's own path, from the
// player data down. The permission cases run with the thread's file-permission
// capabilities dropped, so that root meets a mode 000 folder as an ordinary user does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"
#include "tests/support/permissions.h"

using fstest::FsTest;
using fstest::NativeExists;
using fstest::ReadNative;
using fstest::UserDir;
using fstest::WriteNative;

namespace {

namespace fs = std::filesystem;

// The file every case is about, and the folders on its way as native paths, from the
// player data down to the folder that holds it.
const char kFile[] = "user://saves/slot/file.dat";

std::vector<std::string> FoldersOnTheWay(const std::string &native_file)
{
    std::vector<std::string> folders;
    const std::string root = OVI_GetPathRoot(OV_PATH_USER);
    for (fs::path at = fs::path(native_file).parent_path(); at.string().size() >= root.size(); at = at.parent_path())
        folders.insert(folders.begin(), at.string());
    return folders;
}

// A folder as the messages name it: its static name beneath user://; "" above it.
std::string Named(const std::string &native_folder)
{
    const std::string base = UserDir();
    if (native_folder.compare(0, base.size() + 1, base + "/") == 0)
        return "user://" + native_folder.substr(base.size() + 1);
    return "";
}

// Whether the text names the folder as one that cannot be searched: exactly, beneath
// user://; above it (the player data, the developer's folder), by its last part.
bool NamesUnsearchable(const std::string &text, const std::string &native_folder)
{
    const std::string named = Named(native_folder);
    const std::string tail = "' cannot be searched (Permission denied)";
    if (!named.empty())
        return text == "'" + named + tail;
    const std::string end = "/" + fs::path(native_folder).filename().string() + tail;
    return text[0] == '\'' && text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string LastText()
{
    const char *text = OV_CallExtension("LastFileError", nullptr);
    return text ? text : "(none)";
}

// Every operation on the file (or, for a listing and a folder made, on the folder that
// holds it); true when it went through.
struct Operation {
    const char *what;
    std::function<bool()> run;
};

std::vector<Operation> Operations()
{
    return {
        {"read", [] { return OV_OpenFile(kFile, "r") != nullptr; }},
        {"write", [] { return OV_OpenFile(kFile, "w") != nullptr; }},
        {"append", [] { return OV_OpenFile(kFile, "a") != nullptr; }},
        {"replace", [] { return OVE_WriteFileReplacing(kFile, "new", 3) == OV_WRITE_DONE; }},
        {"delete", [] { return OV_DeleteFile(kFile) != 0; }},
        {"clear", [] { return OV_CallExtension("ClearLeftover", "user://saves/slot/file.dat.tmp") != nullptr; }},
        {"list", [] { return OV_CallExtension("ListPlayerFolder", "user://saves/slot") != nullptr; }},
        {"make folder", [] { return OV_CreateDirectory("user://saves/slot/deeper") != 0; }},
    };
}

class BlockedWayTest : public FsTest {
protected:
    void SetUp() override
    {
        FsTest::SetUp();
        char *native = OV_ConvertStaticPathToNativeOSPath(kFile);
        ASSERT_NE(native, nullptr);
        file_ = native;
        nStringFree(native);
        folders_ = FoldersOnTheWay(file_);
        ASSERT_GE(folders_.size(), 5u);  // data, developer, program, saves, slot
        ASSERT_EQ(folders_.back(), fs::path(file_).parent_path().string());
    }
    std::string file_;
    std::vector<std::string> folders_;
};

// A file in the place of each folder on the way: every operation fails naming that part
// as a file where a folder is wanted, and the file in the way keeps its bytes. Asked
// what stands at the name, the engine says nothing is there.
TEST_F(BlockedWayTest, AFileInThePlaceOfAFolderIsNamed)
{
    for (size_t i = 0; i < folders_.size(); i++) {
        const std::string &folder = folders_[i];
        SCOPED_TRACE(folder);
        // The player data and the folders above the program's are held by the run; a
        // file in their place is met by the start, not by a file's operation.
        if (Named(folder).empty())
            continue;
        fs::remove_all(folder);
        WriteNative(folder, "in the way");
        const std::string expected = "'" + Named(folder) + "' is a file, not a folder";
        for (const Operation &op : Operations()) {
            SCOPED_TRACE(op.what);
            EXPECT_FALSE(op.run());
            EXPECT_EQ(LastText(), expected);
            const char *in_the_way = OV_CallExtension("LastFileError", "InTheWay");
            EXPECT_EQ(in_the_way ? std::string(in_the_way) : "(none)", Named(folder));
            EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), "a file");
        }
        EXPECT_STREQ(OV_CallExtension("FileKind", kFile), "nothing");
        EXPECT_EQ(ReadNative(folder), "in the way");
        fs::remove(folder);
    }
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// Each folder on the way, in turn, of mode 000 (and then of mode 0600: readable, not
// searchable): every operation on the file beyond it fails naming that folder as one
// that cannot be searched, never the file (the folder that holds the file, listed
// itself, is read or refused as the system says); asked what stands at the name, the engine
// has no answer and names the folder. Nothing beyond is touched, and once the folder
// may be searched again the file reads.
TEST_F(BlockedWayTest, AFolderThatCannotBeSearchedIsNamedNotTheFile)
{
    WriteNative(file_, "the player's");
    for (const mode_t mode : {mode_t(0), mode_t(0600)}) {
        for (const std::string &folder : folders_) {
            SCOPED_TRACE(folder + " of mode " + std::to_string(mode));
            ASSERT_EQ(chmod(folder.c_str(), mode), 0);
            {
                PermissionsEnforced as_a_user;
                for (const Operation &op : Operations()) {
                    SCOPED_TRACE(op.what);
                    const bool lists_the_holder = folder == folders_.back() && std::string(op.what) == "list";
                    if (lists_the_holder) {
                        // The folder itself is what is listed: its names need no search,
                        // and a folder that refuses to be read says so itself.
                        EXPECT_EQ(op.run(), (mode & S_IRUSR) != 0);
                        if (!(mode & S_IRUSR)) {
                            EXPECT_EQ(LastText(), "Permission denied");
                        }
                    } else {
                        EXPECT_FALSE(op.run());
                        EXPECT_TRUE(NamesUnsearchable(LastText(), folder)) << LastText();
                        EXPECT_STREQ(OV_CallExtension("LastFileError", "Kind"), "Other");
                        const char *named = OV_CallExtension("LastFileError", "Unsearchable");
                        ASSERT_NE(named, nullptr);
                        EXPECT_TRUE(NamesUnsearchable("'" + std::string(named) + "' cannot be searched "
                                                      "(Permission denied)", folder)) << named;
                    }
                }
                EXPECT_EQ(OV_CallExtension("FileKind", kFile), nullptr);
                EXPECT_TRUE(NamesUnsearchable(LastText(), folder)) << LastText();
            }
            ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
            EXPECT_EQ(ReadNative(file_), "the player's");
            EXPECT_FALSE(NativeExists(file_ + ".tmp"));
            EXPECT_FALSE(NativeExists(folders_.back() + "/deeper"));
        }
    }
    // The file itself of mode 000 is the file's own refusal, said as the system says it.
    ASSERT_EQ(chmod(file_.c_str(), 0), 0);
    {
        PermissionsEnforced as_a_user;
        EXPECT_EQ(OV_OpenFile(kFile, "r"), nullptr);
        EXPECT_EQ(LastText(), "Permission denied");
        EXPECT_EQ(OV_CallExtension("LastFileError", "Unsearchable"), nullptr);
        EXPECT_STREQ(OV_CallExtension("FileKind", kFile), "a file");
    }
    ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

}  // namespace
