// Folders of the player's swapped for links while the engine works in them: a thread
// exchanges each folder (the player's folder itself, user/, profiles/, logs/) with a
// link to a folder outside, over and over (renameat2 RENAME_EXCHANGE), while the test
// saves files through the crash-safe writers, opens files for writing, makes and
// deletes files and folders, clears leftovers, lists folders and rotates run logs, as
// the game does when it wins a battle, adds and deletes profiles, saves its settings and
// starts its log. Whatever the interleaving, nothing outside changes: no file there is
// removed, made or replaced.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/run-logs.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::FsTest;
using fstest::UserDir;
using fstest::WriteNative;

namespace {

namespace fs = std::filesystem;

class SwappedFolders : public FsTest {};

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

TEST_F(SwappedFolders, NothingOutsideChangesWhileTheFoldersAreSwappedForLinks)
{
    const std::string user = UserDir();
    const std::string outside = fs::absolute("outside").lexically_normal().string();
    // Outside holds a file of every name the engine writes, removes or clears here.
    const char *const kOutsideFiles[] = {"save-15.dat", "save-15.dat.tmp", "save-15.dat.bad.tmp", "1.xml",
                                         "1.xml.tmp",   "2.xml",           "settings.bin",        "orvex-0001.log",
                                         "orvex-0002.log", "orvex-0003.log", "sub/keep.txt"};
    for (const char *name : kOutsideFiles)
        WriteNative(outside + "/" + name, std::string("outside ") + name);
    const auto before = Snapshot(outside);

    // The folders swapped, each beside a link of its own to the outside folder.
    const std::vector<std::string> folders = {user, user + "/user", user + "/profiles", user + "/logs"};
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

}  // namespace
