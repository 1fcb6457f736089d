// Folders of the player's swapped for links while the engine works in them: a thread
// exchanges each folder on the way to the files the engine acts on (the run folder, the
// player data itself, the player's folder, user/, profiles/, logs/) with a link to a
// folder outside, over and over (renameat2 RENAME_EXCHANGE), while the test saves files
// through the crash-safe writers, opens files for writing, makes and deletes files and
// folders, clears leftovers, lists folders and rotates run logs, as the game does when
// it wins a battle, adds and deletes profiles, saves its settings and starts its log.
// Whatever the interleaving, nothing outside changes: no file there is removed, made or
// replaced. The run folder and the player data are held from the start of the run, so
// what goes through lands in the player's own folders.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fs.h"
#include "core/fs/runfolder.h"
#include "core/ov_state.h"
#include "core/run-logs.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::FsTest;
using fstest::UserDir;
using fstest::WriteNative;

namespace {

namespace fs = std::filesystem;

// Where the player data lies: beneath the working folder ("./data", the run folder the
// program was started in), or at an absolute path (a run folder found elsewhere).
enum class Root { Relative, Absolute };

class SwappedFolders : public FsTest, public ::testing::WithParamInterface<Root> {
protected:
    void TearDown() override
    {
        FsTest::TearDown();
        OVFS_SetRoots(nullptr, nullptr);
    }
};

// Every folder from the run folder (for an absolute root; a relative root's run folder
// is the working folder, not swapped here) down to the folder holding each native path.
std::vector<std::string> FoldersOnTheWay(const std::vector<std::string> &natives, const std::string &run_folder)
{
    std::vector<std::string> folders;
    for (const std::string &native : natives) {
        const std::string rest = native.substr(run_folder.size());
        for (size_t slash = rest.find('/', 1); slash != std::string::npos; slash = rest.find('/', slash + 1)) {
            const std::string folder = run_folder + rest.substr(0, slash);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    }
    if (run_folder != "." && std::find(folders.begin(), folders.end(), run_folder) == folders.end())
        folders.insert(folders.begin(), run_folder);
    return folders;
}

// Every entry below the folder: its kind, inode and bytes. A file removed, made or
// replaced (a new inode) shows as a difference.
std::map<std::string, std::string> Snapshot(const std::string &folder)
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st;
        const std::string path = it->path().string();
        if (lstat(path.c_str(), &st) != 0)
            continue;
        std::string entry = std::to_string(st.st_mode & S_IFMT) + ":" + std::to_string(st.st_ino);
        if (S_ISREG(st.st_mode))
            entry += ":" + fstest::ReadNative(path);
        tree[path.substr(folder.size())] = entry;
    }
    return tree;
}

// Exchanges the two names in one step.
bool Exchange(const std::string &a, const std::string &b)
{
    return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Rotates the run logs of the player's logs folder as the log console does at a start:
// the folder made and opened through the resolver, a new log made, the oldest removed.
void RotateLogs(const std::string &logs)
{
    if (!OVFS_MakeDirectories(logs.c_str(), nullptr, nullptr))
        return;
    const int dir = OVFS_OpenFolder(logs.c_str(), nullptr);
    if (dir < 0)
        return;
    ovRunLogNames *names = new ovRunLogNames;
    int error = 0, number = 0;
    if (OVI_ListRunLogs(dir, names, &error)) {
        const int fd = OVI_MakeRunLog(dir, names, &number, &error, nullptr);
        if (fd >= 0) {
            close(fd);
            OVI_RemoveOldRunLogs(dir, *names, number, 2);
        }
    }
    delete names;
    close(dir);
}

TEST_P(SwappedFolders, NothingOutsideChangesWhileTheFoldersAreSwappedForLinks)
{
    std::string run_folder = ".";
    if (GetParam() == Root::Absolute) {
        run_folder = fs::absolute("run").lexically_normal().string();
        StopEngine();
        OVFS_SetRoots(nullptr, (run_folder + "/data").c_str());
        StartEngine();
    }
    const std::string user = UserDir();
    const std::string outside = fs::absolute("outside").lexically_normal().string();
    // Outside holds a file of every name the engine writes, removes or clears here.
    const char *const kOutsideFiles[] = {"save-15.dat", "save-15.dat.tmp", "save-15.dat.bad.tmp", "1.xml",
                                         "1.xml.tmp",   "2.xml",           "settings.bin",        "orvex-0001.log",
                                         "orvex-0002.log", "orvex-0003.log", "sub/keep.txt"};
    for (const char *name : kOutsideFiles)
        WriteNative(outside + "/" + name, std::string("outside ") + name);
    const auto before = Snapshot(outside);

    // The folders swapped, each beside a link of its own to the outside folder: every one
    // on the way to the files acted on below.
    std::vector<std::string> natives;
    for (const char *name : {"user://user/save-15.dat", "user://profiles/1.xml", "user://settings.bin",
                             "user://logs/orvex-0001.log"}) {
        char *native = OV_ConvertStaticPathToNativeOSPath(name);
        ASSERT_NE(native, nullptr) << name;
        natives.push_back(native);
        free(native);
    }
    const std::vector<std::string> folders = FoldersOnTheWay(natives, run_folder);
    // The player data itself is on the way, and so is the run folder when it has a path.
    char *root = OV_ConvertStaticPathToNativeOSPath("user://");
    ASSERT_NE(root, nullptr);
    const std::string data = fs::path(root).parent_path().parent_path().parent_path().string();
    free(root);
    EXPECT_NE(std::find(folders.begin(), folders.end(), data), folders.end()) << data;
    EXPECT_EQ(std::find(folders.begin(), folders.end(), run_folder) != folders.end(), GetParam() == Root::Absolute);
    for (const std::string &folder : folders) {
        fs::create_directories(folder);
        ASSERT_EQ(symlink(outside.c_str(), (folder + "-link").c_str()), 0) << folder;
    }
    ASSERT_EQ(OVE_WriteFileReplacing("user://user/save-15.dat", "old", 3), OV_WRITE_DONE);

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop)
            for (const std::string &folder : folders)
                if (Exchange(folder, folder + "-link"))
                    swaps++;
    });

    const std::string logs = user + "/logs";
    const std::string profiles = user + "/profiles";
    const std::string save = std::string(120, 's');
    // Until the swaps have met both outcomes many times: acts that went through and
    // acts refused because a link stood on the way. The bound only says a run is stuck.
    long done = 0, refused = 0;
    const long kEach = 400, kStuck = 2000000;
    long round = 0;
    for (; round < kStuck && (done < kEach || refused < kEach || swaps < kEach); round++) {
        int ok = 0, tried = 0;
        auto count = [&](bool good) {
            tried++;
            ok += good ? 1 : 0;
        };
        count(OVE_WriteFileReplacing("user://user/save-15.dat", save.data(), save.size()) == OV_WRITE_DONE);
        count(OVE_WriteFileReplacing("user://profiles/1.xml", "<root/>", 7) == OV_WRITE_DONE);
        count(OVE_WriteFileReplacing("user://settings.bin", "CONF", 4) == OV_WRITE_DONE);
        if (ov_file_t *f = ov->OV_OpenFile("user://profiles/2.xml", "w")) {
            ov->OV_WriteFile("<root/>", 7, f);
            count(ov->OV_CloseFile(f) == 0);
        } else {
            count(false);
        }
        count(ov->OV_DeleteFile("user://profiles/2.xml") != 0);
        FILE *stream = OVFS_OpenTempSibling((profiles + "/index.xml").c_str(), "wb");
        if (stream) {
            fputs("<root/>", stream);
            count(OVFS_FinishTempSibling(stream, (profiles + "/index.xml").c_str(), true));
        } else {
            count(false);
        }
        count(ov->OV_CreateDirectory("user://profiles/sub") != 0);
        count(ov->OV_CallExtension("ClearLeftover", "user://user/save-15.dat.tmp") != nullptr);
        count(ov->OV_CallExtension("ListPlayerFolder", "user://profiles") != nullptr);
        count(ov->OV_CallExtension("FileKind", "user://profiles/1.xml") != nullptr);
        RotateLogs(logs);
        done += ok;
        refused += tried - ok;
    }
    stop = true;
    swapper.join();
    // Each folder back in its place.
    for (const std::string &folder : folders) {
        struct stat st;
        ASSERT_EQ(lstat(folder.c_str(), &st), 0);
        if (S_ISLNK(st.st_mode)) {
            ASSERT_TRUE(Exchange(folder, folder + "-link")) << folder;
        }
    }

    ASSERT_LT(round, kStuck) << "done " << done << ", refused " << refused << ", swaps " << swaps;
    EXPECT_EQ(Snapshot(outside), before);
    for (const std::string &folder : folders)
        EXPECT_EQ(fs::read_symlink(folder + "-link"), outside) << folder;
    // What went through landed in the player's folders.
    EXPECT_TRUE(fs::is_regular_file(user + "/user/save-15.dat"));
    EXPECT_TRUE(fs::is_regular_file(profiles + "/1.xml"));
}

INSTANTIATE_TEST_SUITE_P(Roots, SwappedFolders, ::testing::Values(Root::Relative, Root::Absolute),
                         [](const ::testing::TestParamInfo<Root> &root) {
                             return root.param == Root::Relative ? "Relative" : "Absolute";
                         });

}  // namespace
