// Crash-safe replacement through the engine's table: the "ReplaceFile" extension
// command puts a written ".tmp" sibling in place of a file, refuses names it cannot
// write and cleans up after a failure; closing a file whose bytes did not reach a
// full disk reports the failure.
#include <gtest/gtest.h>

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/console.h"
#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"
#include "small_disk.h"
#include "tests/support/leftovers.h"
#include "tests/support/write_siblings.h"

using fstest::FsTest;
using fstest::LogMark;
using fstest::LoggedSince;
using fstest::NativeExists;
using fstest::ReadNative;
using fstest::ResDir;
using fstest::UserDir;
using fstest::WriteNative;

namespace {

class ReplaceFileTest : public FsTest {};

const char *Replace(const char *name)
{
    return ov->OV_CallExtension("ReplaceFile", name);
}

// Writes bytes to an engine file through the table, checking the writes and the close.
void WriteEngineFile(const char *name, const std::string &bytes)
{
    ov_file_t *f = ov->OV_OpenFile(name, "w");
    ASSERT_NE(f, nullptr) << name;
    ASSERT_EQ(ov->OV_WriteFile(bytes.data(), (unsigned)bytes.size(), f), bytes.size());
    ASSERT_EQ(ov->OV_CloseFile(f), 0);
}

// Native path of a static name.
std::string Native(const char *name)
{
    char *native = OV_ConvertStaticPathToNativeOSPath(name);
    std::string out = native ? native : "";
    nStringFree(native);
    return out;
}

TEST_F(ReplaceFileTest, SiblingTakesThePlaceOfTheFile)
{
    const struct {
        const char *name;
        bool exists_before;
    } kCases[] = {
        {"user://profiles.xml", true},
        {"user://new/in/a/folder.dat", false},
        {"res://data/seq.bms", true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string native = Native(c.name);
        std::string sibling = std::string(c.name) + ".tmp";
        if (c.exists_before)
            WriteNative(native, "the old content");
        else
            std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        std::string fresh = fstest::RandomBytes(70000, 7);
        WriteEngineFile(sibling.c_str(), fresh);

        const char *reply = Replace(c.name);
        ASSERT_NE(reply, nullptr);
        EXPECT_STREQ(reply, "OK");
        EXPECT_EQ(ReadNative(native), fresh);
        EXPECT_FALSE(NativeExists(native + ".tmp"));
    }
}

TEST_F(ReplaceFileTest, RefusedNamesAnswerNullAndTouchNothing)
{
    WriteNative(UserDir() + "/keep.dat", "kept");
    WriteNative(UserDir() + "/keep.dat.tmp", "sibling");
    const char *kNames[] = {
        nullptr,
        "",
        "keep.dat",                 // relative names are opened for reading only
        "http://host/keep.dat",     // the download cache is not written through here
        "user://../keep.dat",       // climbs out
        "/tmp/keep.dat",            // native paths are not engine names
        "ftp://keep.dat",           // unknown prefix
        "user://missing.dat",       // no sibling was written
    };
    for (const char *name : kNames) {
        SCOPED_TRACE(name ? name : "(null)");
        size_t mark = LogMark();
        EXPECT_EQ(Replace(name), nullptr);
        // A name of the player's folder that climbs out is refused by the names' gate.
        EXPECT_TRUE(LoggedSince(mark, "ReplaceFile") || LoggedSince(mark, "Refused the name"))
            << fstest::LogSince(mark);
        EXPECT_EQ(ReadNative(UserDir() + "/keep.dat"), "kept");
        EXPECT_EQ(ReadNative(UserDir() + "/keep.dat.tmp"), "sibling");
    }
    EXPECT_FALSE(NativeExists(UserDir() + "/missing.dat"));
}

TEST_F(ReplaceFileTest, FailedRenameRemovesTheSiblingAndKeepsTheTarget)
{
    // A folder is not replaced by a file: asked before the rename, and said with its kind.
    WriteNative(UserDir() + "/slot/inside.dat", "inside");
    WriteEngineFile("user://slot.tmp", "new content");
    size_t mark = LogMark();
    EXPECT_EQ(Replace("user://slot"), nullptr);
    EXPECT_TRUE(LoggedSince(mark, "is a folder, not a file: it is not replaced.")) << fstest::LogSince(mark);
    EXPECT_TRUE(LoggedSince(mark, "slot")) << fstest::LogSince(mark);
    EXPECT_FALSE(NativeExists(UserDir() + "/slot.tmp"));
    EXPECT_EQ(ReadNative(UserDir() + "/slot/inside.dat"), "inside");
}

TEST_F(ReplaceFileTest, AFolderNamedLikeTheSiblingIsLeftAlone)
{
    WriteNative(UserDir() + "/odd.dat", "kept");
    WriteNative(UserDir() + "/odd.dat.tmp/x", "x");
    EXPECT_EQ(Replace("user://odd.dat"), nullptr);
    EXPECT_EQ(ReadNative(UserDir() + "/odd.dat"), "kept");
    EXPECT_EQ(ReadNative(UserDir() + "/odd.dat.tmp/x"), "x");
}

TEST_F(ReplaceFileTest, SecondReplaceWithoutANewSiblingFails)
{
    WriteEngineFile("user://once.dat.tmp", "first");
    ASSERT_STREQ(Replace("user://once.dat"), "OK");
    EXPECT_EQ(Replace("user://once.dat"), nullptr);
    EXPECT_EQ(ReadNative(UserDir() + "/once.dat"), "first");
}

// On a full disk, 1000 bytes go into the stream's buffer and "succeed"; the close has
// to write them and must report that it could not. With the sibling the old file stays.
// The writer of extension slot OV_EXT_WRITE_FILE_REPLACING.
int WriteReplacing(const char *name, const std::string &bytes)
{
    auto write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext[OV_EXT_WRITE_FILE_REPLACING]);
    return write(name, bytes.data(), bytes.size());
}

// What may stand at a sibling's name, put there by a player, another program or an
// older run: made at the path, the links leading to target (a file) or to nothing; and
// whether it is still there as it was made.
struct Standing {
    const char *what;
    std::function<void(const std::string &at, const std::string &target)> make;
    std::function<bool(const std::string &at, const std::string &target)> stays;
};
std::vector<Standing> ThingsThatStand()
{
    namespace fs = std::filesystem;
    return {
        {"a file", [](const std::string &at, const std::string &) { WriteNative(at, "left by a kill"); },
         [](const std::string &at, const std::string &) { return ReadNative(at) == "left by a kill"; }},
        {"a link to a file", [](const std::string &at, const std::string &t) { fs::create_symlink(t, at); },
         [](const std::string &at, const std::string &t) { return fs::is_symlink(at) && fs::read_symlink(at) == t; }},
        {"a dangling link", [](const std::string &at, const std::string &t) { fs::create_symlink(t + ".none", at); },
         [](const std::string &at, const std::string &) { return fs::is_symlink(at); }},
        {"an empty folder", [](const std::string &at, const std::string &) { fs::create_directories(at); },
         [](const std::string &at, const std::string &) { return fs::is_directory(at) && fs::is_empty(at); }},
        {"a folder with content", [](const std::string &at, const std::string &) { WriteNative(at + "/keep", "keep"); },
         [](const std::string &at, const std::string &) { return ReadNative(at + "/keep") == "keep"; }},
        {"a named pipe", [](const std::string &at, const std::string &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
         [](const std::string &at, const std::string &) {
             return fs::is_fifo(fs::symlink_status(at));
         }},
    };
}

// The whole-file writer of the table makes its sibling new under a fresh name: whatever
// stands at the name an older run used ("<file>.tmp") or at the name a write is about
// to take (put there at that very step) is passed over, never removed, opened or written
// through, and the save is made. Generated over what stands x where.
TEST_F(ReplaceFileTest, WholeFileWriterSavesWhateverStandsAtASiblingsName)
{
    const std::string user = UserDir();
    const std::string elsewhere = user + "/../elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string target = elsewhere + "/target.dat";
    WriteNative(target, "not ours");
    int round = 0;
    for (const Standing &thing : ThingsThatStand()) {
        for (const bool at_candidate : {false, true}) {
            SCOPED_TRACE(std::string(thing.what) + (at_candidate ? " at the name about to be taken" : " at '.tmp'"));
            const std::string leaf = "s" + std::to_string(++round) + ".dat";
            const std::string file = user + "/" + leaf;
            WriteNative(file, "old");
            std::string planted = file + ".tmp";
            int result;
            if (at_candidate) {
                testsupport::PlantAtCandidate plant([&](const std::string &at) {
                    planted = at;
                    thing.make(at, target);
                });
                result = WriteReplacing(("user://" + leaf).c_str(), "new");
                EXPECT_GE(plant.Candidates().size(), 2u) << "a taken name is passed over for another";
            } else {
                thing.make(planted, target);
                result = WriteReplacing(("user://" + leaf).c_str(), "new");
            }
            EXPECT_EQ(result, OV_WRITE_DONE) << ov->OV_CallExtension("LastFileError", nullptr);
            EXPECT_EQ(ReadNative(file), "new");
            EXPECT_TRUE(thing.stays(planted, target)) << planted;
            EXPECT_EQ(testsupport::WriteSiblingsOf(file, true), std::vector<std::string>{planted})
                << "only what was put there is beside the file";
        }
    }
    EXPECT_EQ(ReadNative(target), "not ours");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target + ".none")));
}

// A name taken at every try gives up, told, the file unchanged and nothing removed.
TEST_F(ReplaceFileTest, WholeFileWriterGivesUpWhenEveryNameIsTaken)
{
    const std::string file = UserDir() + "/taken.dat";
    WriteNative(file, "old");
    std::vector<std::string> planted;
    {
        testsupport::PlantAtCandidate plant(
            [&](const std::string &at) {
                planted.push_back(at);
                WriteNative(at, "taken");
            },
            -1);
        EXPECT_EQ(WriteReplacing("user://taken.dat", "new"), OV_WRITE_NOT_OPENED);
    }
    EXPECT_GT(planted.size(), 1u);
    EXPECT_STREQ(ov->OV_CallExtension("LastFileError", nullptr), "File exists");
    EXPECT_EQ(ReadNative(file), "old");
    for (const std::string &at : planted)
        EXPECT_EQ(ReadNative(at), "taken");
}

// The rename asks what it goes over: a folder at the file's own name stays, named with
// its kind, the file's write refused and no sibling left.
TEST_F(ReplaceFileTest, WholeFileWriterLeavesAFolderAtTheFilesName)
{
    const std::string file = UserDir() + "/f/inside.dat";
    WriteNative(file + "/keep", "keep");
    EXPECT_EQ(WriteReplacing("user://f/inside.dat", "new"), OV_WRITE_FAILED);
    EXPECT_STREQ(ov->OV_CallExtension("LastFileError", nullptr), "'user://f/inside.dat' is a folder, not a file");
    EXPECT_EQ(ReadNative(file + "/keep"), "keep");
    EXPECT_TRUE(testsupport::WriteSiblingsOf(file, true).empty());
    EXPECT_EQ(WriteReplacing("http://host/x.dat", "new"), OV_WRITE_NOT_OPENED);
    EXPECT_EQ(WriteReplacing("x.dat", "new"), OV_WRITE_NOT_OPENED);
}

TEST_F(ReplaceFileTest, CloseReportsBytesThatDidNotReachAFullDisk)
{
    const std::string old_content = "the saved data before the disk filled up";
    std::string user = UserDir();
    std::filesystem::create_directories(user);
    fstest::SmallDiskRun run = fstest::RunOnSmallDisk(user, 16384, 512, [&](int out) {
        WriteNative(user + "/save.dat", old_content);
        // Fill the disk (with a file-size limit the filler just stops at the limit).
        ov_file_t *filler = ov->OV_OpenFile("user://filler", "w");
        std::string block(4096, 'f');
        for (int i = 0; i < 64 && ov->OV_WriteFile(block.data(), (unsigned)block.size(), filler) == block.size(); i++) {
        }
        ov->OV_CloseFile(filler);

        size_t mark = LogMark();
        ov_file_t *f = OVFS_OpenTempSiblingFile("user://save.dat");
        if (!f)
            return 10;
        std::string bytes(1000, 'n');
        unsigned written = ov->OV_WriteFile(bytes.data(), (unsigned)bytes.size(), f);
        bool saved = OVFS_FinishTempSiblingFile(f, "user://save.dat", written == bytes.size());
        fstest::WriteAll(out, "saved=" + std::to_string(saved) + "\n");
        fstest::WriteAll(out, "content=" + ReadNative(user + "/save.dat") + "\n");
        fstest::WriteAll(out, "sibling=" + std::to_string(testsupport::WriteSiblingsOf(user + "/save.dat", true).size()) + "\n");
        fstest::WriteAll(out, fstest::LogSince(mark));
        return 0;
    });
    SCOPED_TRACE(fstest::SmallDiskKindName(run.kind));
    RecordProperty("full_disk", fstest::SmallDiskKindName(run.kind));
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("saved=0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("content=" + old_content + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("sibling=0\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unable to finish writing 'user://save.dat.tmp-"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unable to write file 'user://save.dat'"), std::string::npos) << run.output;
}

// A small write sits in the stream's buffer until the flush, where the full disk shows:
// the flush's own reason is what the close and "LastFileError" report, not a generic
// input/output error.
TEST_F(ReplaceFileTest, FullDiskIsReportedWithItsOwnReason)
{
    std::string user = UserDir();
    std::filesystem::create_directories(user);
    fstest::SmallDiskRun run = fstest::RunOnSmallDisk(user, 16384, 512, [&](int out) {
        ov_file_t *filler = ov->OV_OpenFile("user://filler", "w");
        std::string block(4096, 'f');
        for (int i = 0; i < 64 && ov->OV_WriteFile(block.data(), (unsigned)block.size(), filler) == block.size(); i++) {
        }
        ov->OV_CloseFile(filler);

        size_t mark = LogMark();
        ov_file_t *f = ov->OV_OpenFile("user://small.dat", "w");
        if (!f)
            return 10;
        std::string bytes(600, 'n');
        unsigned written = ov->OV_WriteFile(bytes.data(), (unsigned)bytes.size(), f);
        int flushed = ov->OV_FlushFile(f);
        int closed = ov->OV_CloseFile(f);
        const char *reason = ov->OV_CallExtension("LastFileError", nullptr);
        fstest::WriteAll(out, "written=" + std::to_string(written) + " flushed=" + std::to_string(flushed) +
                                  " closed=" + std::to_string(closed) + "\n");
        fstest::WriteAll(out, std::string("reason=") + (reason ? reason : "(none)") + "\n");
        fstest::WriteAll(out, fstest::LogSince(mark));
        return 0;
    });
    SCOPED_TRACE(fstest::SmallDiskKindName(run.kind));
    ASSERT_TRUE(run.exited);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string reason =
        run.kind == fstest::SmallDiskKind::kTmpfs ? "No space left on device" : "File too large";
    EXPECT_NE(run.output.find("written=600 flushed=0 closed=-1\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("reason=" + reason + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Unable to finish writing 'user://small.dat': " + reason), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("Input/output error"), std::string::npos) << run.output;
}

// "LastFileError" names why the thread's last file operation failed, and a new open
// clears it; another thread's failure is not this thread's.
TEST_F(ReplaceFileTest, LastFileErrorNamesTheReasonOfTheLastFailure)
{
    auto last = [] {
        const char *r = ov->OV_CallExtension("LastFileError", nullptr);
        return std::string(r ? r : "(none)");
    };
    EXPECT_EQ(ov->OV_OpenFile("user://no-such-folder/x.dat", "w"), nullptr);
    EXPECT_EQ(last(), "No such file or directory");
    std::filesystem::create_directories(UserDir() + "/folder.dat");
    EXPECT_EQ(ov->OV_OpenFile("user://folder.dat", "r"), nullptr);
    EXPECT_EQ(last(), "'user://folder.dat' is a folder, not a file");
    EXPECT_EQ(Replace("user://never-written.dat"), nullptr);
    EXPECT_EQ(last(), "No such file or directory");
    EXPECT_EQ(ov->OV_DeleteFile("user://no-such-file"), 0);
    EXPECT_EQ(last(), "No such file or directory");

    WriteEngineFile("user://fine.dat", "abc");
    EXPECT_EQ(last(), "(none)");
    std::string other;
    std::thread([&] {
        ov->OV_OpenFile("user://no-such-folder/y.dat", "w");
        const char *r = ov->OV_CallExtension("LastFileError", nullptr);
        other = r ? r : "(none)";
    }).join();
    EXPECT_EQ(other, "No such file or directory");
    EXPECT_EQ(last(), "(none)");
}

// "LastFileError" "Kind" answers the same failure as a word to test: "Missing" only
// when nothing is at the name, "NotAFile" for a folder in its place, "Other" for a file
// in the place of a folder of its path; nothing once an open succeeded.
TEST_F(ReplaceFileTest, LastFileErrorKindTellsAMissingFileFromOthers)
{
    auto kind = [] {
        const char *r = ov->OV_CallExtension("LastFileError", "Kind");
        return std::string(r ? r : "(none)");
    };
    std::filesystem::create_directories(UserDir() + "/folder.dat");
    WriteEngineFile("user://plain.dat", "abc");
    const struct {
        const char *name;
        const char *kind;
    } kCases[] = {
        {"user://no-such-file.dat", "Missing"},
        {"user://no-such-folder/x.dat", "Missing"},
        {"user://folder.dat", "NotAFile"},
        {"user://plain.dat/x.dat", "Other"},
        {"user://plain.dat", "(none)"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        ov_file_t *f = ov->OV_OpenFile(c.name, "r");
        EXPECT_EQ(f != nullptr, std::string(c.kind) == "(none)");
        if (f)
            ov->OV_CloseFile(f);
        EXPECT_EQ(kind(), c.kind);
    }
}

TEST_F(ReplaceFileTest, CloseOfAWellWrittenFileSucceeds)
{
    ov_file_t *f = ov->OV_OpenFile("user://fine.dat", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ov->OV_WriteFile("abc", 3, f), 3u);
    EXPECT_EQ(ov->OV_CloseFile(f), 0);
    f = ov->OV_OpenFile("user://fine.dat", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ov->OV_CloseFile(f), 0);
}

}  // namespace

namespace {

// Every way the engine writes a file whole (each begins with a new sibling), as a
// call that writes the text as the file's new content; true when the file was saved.
struct Writer {
    const char *how;
    std::function<bool(const char *name, const std::string &text)> write;
};
std::vector<Writer> EngineWriters()
{
    return {
        {"the table's replacing writer",
         [](const char *name, const std::string &text) {
             return OVE_WriteFileReplacing(name, text.data(), text.size()) == OV_WRITE_DONE;
         }},
        {"an engine file on the sibling",
         [](const char *name, const std::string &text) {
             ov_file_t *f = OVFS_OpenTempSiblingFile(name);
             if (!f)
                 return false;
             bool written = ov->OV_WriteFile(text.data(), (unsigned)text.size(), f) == text.size();
             return OVFS_FinishTempSiblingFile(f, name, written);
         }},
        {"a stream on the sibling",
         [](const char *name, const std::string &text) {
             const std::string native = Native(name);
             FILE *f = OVFS_OpenTempSibling(native.c_str(), "wb");
             if (!f)
                 return false;
             bool written = fwrite(text.data(), 1, text.size(), f) == text.size();
             return OVFS_FinishTempSibling(f, native.c_str(), written);
         }},
        {"the download cache",
         [](const char *name, const std::string &text) {
             return OVFS_WriteCacheFile(name, text.data(), (unsigned)text.size());
         }},
    };
}

// Every writer, with every kind of leftover at the sibling's name an older run used and
// at the name the write is about to take (put there at that very step): the save is
// made, what stood there stays as it was, no sibling of the write's is left and nothing
// outside the folder is written, truncated or made.
TEST_F(ReplaceFileTest, NoWriterWritesThroughWhatStandsAtASiblingsName)
{
    const std::string outside = std::filesystem::absolute(ResDir() + "/../outside.txt").string();
    std::filesystem::create_directories(UserDir() + "/cache");
    int round = 0;
    for (const Writer &writer : EngineWriters()) {
        for (const testsupport::Leftover &leftover : testsupport::Leftovers()) {
            for (const bool at_candidate : {false, true}) {
                SCOPED_TRACE(std::string(writer.how) + ", " + leftover.what +
                             (at_candidate ? " at the name about to be taken" : " at '.tmp'"));
                testsupport::MakeOutside(outside);
                const std::string name = "user://cache/file-" + std::to_string(++round);
                const std::string native = Native(name.c_str());
                WriteNative(native, "old");
                std::string planted = OVFS_TempSibling(native.c_str()).Get();
                const std::string text = "new " + std::to_string(round);
                if (at_candidate) {
                    testsupport::PlantAtCandidate plant([&](const std::string &at) {
                        planted = at;
                        EXPECT_EQ(leftover.make(at, outside), 0) << at;
                    });
                    EXPECT_TRUE(writer.write(name.c_str(), text));
                } else {
                    ASSERT_EQ(leftover.make(planted, outside), 0) << planted;
                    EXPECT_TRUE(writer.write(name.c_str(), text));
                }
                EXPECT_EQ(ReadNative(native), text);
                struct stat st;
                EXPECT_EQ(lstat(planted.c_str(), &st), 0) << "what stood there is left";
                EXPECT_EQ(testsupport::WriteSiblingsOf(native, true), std::vector<std::string>{planted});
                EXPECT_TRUE(testsupport::OutsideUntouched(outside));
            }
        }
    }
}

// The sibling is made new, never opened: whatever holds its name (a hard link to a file
// outside, a file) makes the open fail and is left as it is.
TEST_F(ReplaceFileTest, ANewSiblingIsNeverAnOpenedOne)
{
    const std::string outside = std::filesystem::absolute(ResDir() + "/../outside-new.txt").string();
    WriteNative(outside, "outside");
    std::filesystem::create_directories(UserDir());
    const std::string at = UserDir() + "/taken.dat.tmp";
    for (bool hard_link : {true, false}) {
        SCOPED_TRACE(hard_link ? "a hard link" : "a file");
        std::filesystem::remove(at);
        if (hard_link)
            ASSERT_EQ(link(outside.c_str(), at.c_str()), 0);
        else
            WriteNative(at, "there");
        ov_file_t *f = OVFS_OpenFile("user://taken.dat.tmp", "wbx");
        EXPECT_EQ(f, nullptr);
        if (f)
            OVFS_CloseFile(f);
        EXPECT_EQ(OVFS_GetFileError(), EEXIST);
        EXPECT_EQ(ReadNative(outside), "outside");
        EXPECT_EQ(ReadNative(at), hard_link ? "outside" : "there");
    }
    std::filesystem::remove(at);
    ov_file_t *f = OVFS_OpenFile("user://taken.dat.tmp", "wbx");
    ASSERT_NE(f, nullptr) << "nothing at the name: made";
    EXPECT_TRUE(OVFS_CloseFile(f));
}

// Each write takes a name of its own: two writes of one file leave no sibling and use
// different names, each a name of the writers' rule.
TEST_F(ReplaceFileTest, EachWriteTakesAFreshName)
{
    std::filesystem::create_directories(UserDir());
    std::vector<std::string> names;
    {
        testsupport::PlantAtCandidate watch(nullptr);
        for (int i = 0; i < 3; i++)
            ASSERT_EQ(WriteReplacing("user://fresh.dat", "take " + std::to_string(i)), OV_WRITE_DONE);
        names = watch.Candidates();
    }
    ASSERT_EQ(names.size(), 3u);
    const std::string native = Native("user://fresh.dat");
    for (const std::string &name : names) {
        EXPECT_EQ(name.compare(0, native.size(), native), 0) << name;
        EXPECT_GT(OV_WriteSiblingEnd(name.c_str()), 4u) << name;
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    EXPECT_TRUE(testsupport::WriteSiblingsOf(native, true).empty());
    EXPECT_EQ(ReadNative(native), "take 2");
}

}  // namespace
