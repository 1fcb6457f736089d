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

// The whole-file writer of the table: the file holds the bytes, whatever stood at its
// sibling's place: nothing, a leftover, a link to a file elsewhere (left as it was) or to
// nothing (nothing made there). A folder in the sibling's place or in the file's stays,
// the file is unchanged, no sibling is left, and the reason is the system's.
TEST_F(ReplaceFileTest, WholeFileWriterMakesItsSiblingAfreshAndNeverFollowsALink)
{
    const std::string user = UserDir();
    const std::string elsewhere = user + "/../elsewhere";
    std::filesystem::create_directories(elsewhere);
    WriteNative(elsewhere + "/target.dat", "not ours");
    const struct {
        const char *name;
        const char *at_sibling;  // "file", "link", "dangling", "folder", "full folder", "pipe" or ""
        int result;
        const char *reason;
    } kCases[] = {
        {"a.dat", "", OV_WRITE_DONE, nullptr},
        {"b.dat", "file", OV_WRITE_DONE, nullptr},
        {"c.dat", "link", OV_WRITE_DONE, nullptr},
        {"d.dat", "dangling", OV_WRITE_DONE, nullptr},
        {"e.dat", "folder", OV_WRITE_DONE, nullptr},
        {"g.dat", "pipe", OV_WRITE_DONE, nullptr},
        {"h.dat", "full folder", OV_WRITE_NOT_OPENED,
         "'user://h.dat.tmp' is a folder, not a file, and cannot be removed: Directory not empty"},
        // The rename asks what it goes over: a folder stays, named with its kind.
        {"f/inside.dat", "in a folder of the file's name", OV_WRITE_FAILED, "'user://f/inside.dat' is a folder, not a file"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string file = user + "/" + c.name, sibling = file + ".tmp";
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        WriteNative(file, "old");
        const std::string at = c.at_sibling;
        if (at == "file")
            WriteNative(sibling, "left by a kill");
        else if (at == "link")
            std::filesystem::create_symlink(elsewhere + "/target.dat", sibling);
        else if (at == "dangling")
            std::filesystem::create_symlink(elsewhere + "/nothing.dat", sibling);
        else if (at == "folder")
            std::filesystem::create_directories(sibling);
        else if (at == "full folder")
            WriteNative(sibling + "/keep", "keep");
        else if (at == "pipe")
            ASSERT_EQ(mkfifo(sibling.c_str(), 0644), 0);
        else if (!at.empty()) {
            std::filesystem::remove(file);
            WriteNative(file + "/keep", "keep");
        }
        const std::string name = std::string("user://") + c.name;
        EXPECT_EQ(WriteReplacing(name.c_str(), "new"), c.result);
        const char *reason = ov->OV_CallExtension("LastFileError", nullptr);
        if (c.result == OV_WRITE_DONE) {
            EXPECT_EQ(ReadNative(file), "new");
            EXPECT_FALSE(std::filesystem::is_symlink(sibling));
        } else {
            EXPECT_STREQ(reason, c.reason);
            EXPECT_EQ(at == "full folder", std::filesystem::is_directory(sibling));
            if (at == "full folder") {
                EXPECT_EQ(ReadNative(file), "old");
                const std::string sibling_name = "user://" + std::string(c.name) + ".tmp";
                EXPECT_STREQ(ov->OV_CallExtension("LastFileError", "InTheWay"), sibling_name.c_str());
                EXPECT_STREQ(ov->OV_CallExtension("LastFileError", "InTheWayKind"), "a folder");
            } else {
                EXPECT_EQ(ReadNative(file + "/keep"), "keep");
            }
            EXPECT_FALSE(std::filesystem::is_regular_file(sibling));
        }
    }
    EXPECT_EQ(ReadNative(elsewhere + "/target.dat"), "not ours");
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "/nothing.dat"));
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
        fstest::WriteAll(out, "sibling=" + std::to_string(NativeExists(user + "/save.dat.tmp")) + "\n");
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
    EXPECT_NE(run.output.find("Unable to finish writing 'user://save.dat.tmp'"), std::string::npos) << run.output;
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

// Every way the engine writes a file whole (each begins with its ".tmp" sibling), as a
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

// Every writer, with every kind of leftover at its sibling's name: the save is made, the
// sibling is gone, and nothing outside the folder is written, truncated or made.
TEST_F(ReplaceFileTest, NoWriterWritesThroughWhatStandsAtItsSibling)
{
    const std::string outside = std::filesystem::absolute(ResDir() + "/../outside.txt").string();
    std::filesystem::create_directories(UserDir() + "/cache");
    int round = 0;
    for (const Writer &writer : EngineWriters()) {
        for (const testsupport::Leftover &leftover : testsupport::Leftovers()) {
            SCOPED_TRACE(std::string(writer.how) + ", " + leftover.what);
            testsupport::MakeOutside(outside);
            const std::string name = "user://cache/file-" + std::to_string(++round);
            WriteNative(Native(name.c_str()), "old");
            const std::string sibling = OVFS_TempSibling(Native(name.c_str()).c_str()).Get();
            ASSERT_EQ(leftover.make(sibling, outside), 0) << sibling;
            const std::string text = "new " + std::to_string(round);
            EXPECT_TRUE(writer.write(name.c_str(), text));
            EXPECT_EQ(ReadNative(Native(name.c_str())), text);
            struct stat st;
            EXPECT_NE(lstat(sibling.c_str(), &st), 0) << "the sibling is left";
            EXPECT_TRUE(testsupport::OutsideUntouched(outside));
        }
    }
}

// The sibling is made new, never opened: whatever took its name after the clearing (a
// hard link to a file outside, a file) makes the open fail and is left as it is.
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

}  // namespace

namespace {

// What another program puts at a writer's sibling name in the moment after the writer
// cleared it and before it makes the sibling, and the file outside it points at.
std::string s_plant;
std::string s_plant_outside;

void PlantAtTheClearedSibling(const char *native_sibling)
{
    int made = -1;
    if (s_plant == "a link")
        made = symlink(s_plant_outside.c_str(), native_sibling);
    else if (s_plant == "a dangling link")
        made = symlink((s_plant_outside + ".none").c_str(), native_sibling);
    else if (s_plant == "a hard link")
        made = link(s_plant_outside.c_str(), native_sibling);
    EXPECT_EQ(made, 0) << s_plant << " at " << native_sibling;
}

// The hook is set for one write and always taken away again.
struct PlantedOnce {
    PlantedOnce() { OVFS_SetSiblingClearedHook(PlantAtTheClearedSibling); }
    ~PlantedOnce() { OVFS_SetSiblingClearedHook(nullptr); }
};

// Every writer, with each thing put at its sibling's name right after its clearing: the
// sibling is made new or not at all, so the write is refused, told with what stands
// there; nothing outside is written, truncated or made, the file keeps its old content,
// and what was put there stays as it is.
TEST_F(ReplaceFileTest, WhatTakesTheSiblingsNameAfterItsClearingIsNeverWrittenThrough)
{
    s_plant_outside = std::filesystem::absolute(ResDir() + "/../outside-raced.txt").string();
    std::filesystem::create_directories(UserDir() + "/cache");
    int round = 0;
    for (const Writer &writer : EngineWriters()) {
        for (const char *plant : {"a link", "a dangling link", "a hard link"}) {
            SCOPED_TRACE(std::string(writer.how) + ", " + plant);
            WriteNative(s_plant_outside, "outside");
            std::filesystem::remove(s_plant_outside + ".none");
            const std::string name = "user://cache/raced-" + std::to_string(++round);
            const std::string sibling = OVFS_TempSibling(Native(name.c_str()).c_str()).Get();
            WriteNative(Native(name.c_str()), "old");
            s_plant = plant;
            bool saved;
            {
                PlantedOnce planted;
                saved = writer.write(name.c_str(), "new");
            }
            EXPECT_FALSE(saved);
            EXPECT_EQ(ReadNative(Native(name.c_str())), "old");
            EXPECT_EQ(ReadNative(s_plant_outside), "outside");
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(s_plant_outside + ".none")));
            const bool is_link = s_plant != "a hard link";
            EXPECT_EQ(std::filesystem::is_symlink(std::filesystem::symlink_status(sibling)), is_link);
            const char *reason = ov->OV_CallExtension("LastFileError", nullptr);
            const char *in_the_way = ov->OV_CallExtension("LastFileError", "InTheWay");
            if (is_link) {
                // Told with what the link leads to.
                const std::string led = s_plant == "a dangling link" ? "a link that leads nowhere" : "a link to a file";
                const std::string told = "'" + name + ".tmp' is " + led + ", not a file";
                EXPECT_STREQ(reason, told.c_str());
                EXPECT_STREQ(in_the_way, (name + ".tmp").c_str());
                EXPECT_STREQ(ov->OV_CallExtension("LastFileError", "InTheWayKind"), "a link");
            } else {
                EXPECT_STREQ(reason, "File exists");
                EXPECT_EQ(in_the_way, nullptr);
                EXPECT_EQ(ReadNative(sibling), "outside");
            }
            std::filesystem::remove(sibling);
        }
    }
    s_plant.clear();
}

}  // namespace
