// Tests of engine files: reading, writing and positioning native files, the name and
// mode checks, the lookup order of relative names across archives and directories,
// the open-file count, buffers and the request call.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/fs/fs.h"
#include "core/fs/ovfile.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::FsTest;
using fstest::LogMark;
using fstest::CountLoggedSince;
using fstest::LoggedSince;
using fstest::NativeExists;
using fstest::ReadEngineFile;
using fstest::ReadNative;
using fstest::ResDir;
using fstest::UserDir;
using fstest::WriteNative;

namespace {

class FileTest : public FsTest {};

TEST_F(FileTest, FreadReturnsBytesNotElements)
{
    std::string bytes = fstest::RandomBytes(10, 1);
    WriteNative(ResDir() + "/ten.bin", bytes);
    ov_file_t *f = OV_OpenFile("res://ten.bin", "r");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(OV_fseek(f, 4, 0), 1);
    char buf[12] = {};
    EXPECT_EQ(OV_fread(buf, 4, 3, f), 6u);  // 6 bytes were left: one and a half elements
    EXPECT_EQ(std::string(buf, 6), bytes.substr(4));
    EXPECT_EQ(OV_fread(buf, 4, 3, f), 0u);
    OV_CloseFile(f);
}

TEST_F(FileTest, FgetcGivesBytesAndZeroAtTheEnd)
{
    std::string bytes = {'\x00', '\x7f', '\x80', '\xff', 'A'};
    WriteNative(ResDir() + "/bytes.bin", bytes);
    ov_file_t *f = OV_OpenFile("res://bytes.bin", "rb");
    ASSERT_NE(f, nullptr);
    for (char c : bytes)
        EXPECT_EQ(OV_fgetc(f), (unsigned char)c);
    EXPECT_EQ(OV_fgetc(f), 0);
    EXPECT_EQ(OV_fgetc(f), 0);
    OV_CloseFile(f);
}

TEST_F(FileTest, WriteAppendAndReadBackThroughUser)
{
    ov_file_t *f = OV_OpenFile("user://save.dat", "w");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "user://save.dat");
    EXPECT_EQ(OV_WriteFile("hello ", 6, f), 6u);
    EXPECT_EQ(OV_fwrite("wor", 1, 3, f), 3u);
    EXPECT_EQ(OV_FlushFile(f), 1);
    EXPECT_EQ(ReadNative(UserDir() + "/save.dat"), "hello wor");
    OV_CloseFile(f);

    f = OV_OpenFile("user://save.dat", "a");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 9);
    EXPECT_EQ(OV_fwrite("ld", 2, 1, f), 2u);
    OV_CloseFile(f);

    std::string back;
    ASSERT_TRUE(ReadEngineFile("user://save.dat", &back));
    EXPECT_EQ(back, "hello world");
}

TEST_F(FileTest, CreatedFilesAndDirectoriesAreNotWorldWritable)
{
    mode_t old_mask = umask(022);
    ASSERT_EQ(OV_CreateDirectory("user://made/here"), 1);
    ov_file_t *f = OV_OpenFile("user://made/here/new.dat", "w");
    ASSERT_NE(f, nullptr);
    OV_CloseFile(f);
    umask(old_mask);
    struct stat st;
    ASSERT_EQ(stat((UserDir() + "/made/here/new.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0002, 0u) << std::oct << st.st_mode;
    ASSERT_EQ(stat((UserDir() + "/made/here").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0002, 0u) << std::oct << st.st_mode;
}

TEST_F(FileTest, PositionCalls)
{
    std::string bytes = fstest::RandomBytes(100, 2);
    WriteNative(ResDir() + "/p.bin", bytes);
    ov_file_t *f = OV_OpenFile("res://p.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size, 100);
    EXPECT_EQ(OV_ftell(f), 0);
    struct Step {
        long offset;
        int whence;
        long position;
    };
    const Step steps[] = {{10, 0, 10}, {5, 1, 15}, {-20, 2, 80}, {-80, 1, 0}, {0, 2, 100}};
    for (const Step &s : steps) {
        EXPECT_EQ(OV_SetFilePosition(f, s.offset, s.whence), 1) << s.offset << "," << s.whence;
        EXPECT_EQ(OV_GetFilePosition(f), s.position);
        EXPECT_EQ(OV_ftell(f), s.position);
    }
    EXPECT_EQ(OV_fseek(f, 1, 7), 0);
    EXPECT_EQ(OV_fseek(f, -1, 0), 0);
    ASSERT_EQ(OV_fseek(f, 37, 0), 1);
    EXPECT_EQ(OV_fgetc(f), (unsigned char)bytes[37]);
    OV_CloseFile(f);
}

TEST_F(FileTest, IllegalNamesAreRefusedWithPopup)
{
    const char *names[] = {"ui/../x.png", "/tmp/a", "c:/a", "res://a/..b"};
    for (const char *name : names) {
        size_t mark = LogMark();
        EXPECT_EQ(OV_OpenFile(name, "r"), nullptr) << name;
        EXPECT_TRUE(LoggedSince(mark, std::string("ov->OpenFile: Illegal file name '") + name + "'."))
            << name << "\n" << fstest::LogSince(mark);
        EXPECT_TRUE(LoggedSince(mark, "Valid name can start with either res://, user://, or relative path like ('ui/')."));
    }
}

TEST_F(FileTest, IllegalModesAreRefusedWithPopup)
{
    WriteNative(ResDir() + "/ui/x.png", "x");
    const char *modes[] = {"rt", "r+", "", "RB", "wa"};
    for (const char *mode : modes) {
        size_t mark = LogMark();
        EXPECT_EQ(OV_OpenFile("ui/x.png", mode), nullptr) << mode;
        EXPECT_TRUE(LoggedSince(mark, std::string("ov->OpenFile: Illegal mode '") + mode + "' while opening file 'ui/x.png'"))
            << mode << "\n" << fstest::LogSince(mark);
        EXPECT_TRUE(LoggedSince(mark, "Valid modes are read (\"r\"), write (\"w\"), and append (\"a\")."));
    }
    size_t mark = LogMark();
    EXPECT_EQ(OV_OpenFile("ui/x.png", nullptr), nullptr);
    EXPECT_TRUE(LoggedSince(mark, "ov->OpenFile: Illegal mode '(null)' while opening file 'ui/x.png'"));
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

TEST_F(FileTest, RelativeNamesOpenOnlyForReadingAndSilently)
{
    WriteNative(ResDir() + "/ui/x.png", "x");
    const char *modes[] = {"w", "a", "wb", "ab"};
    for (const char *mode : modes) {
        size_t mark = LogMark();
        EXPECT_EQ(OV_OpenFile("ui/x.png", mode), nullptr) << mode;
        EXPECT_EQ(LogMark(), mark) << mode << "\n" << fstest::LogSince(mark);
    }
    EXPECT_EQ(ReadNative(ResDir() + "/ui/x.png"), "x");  // untouched
    std::string back;
    ASSERT_TRUE(ReadEngineFile("ui/x.png", &back));
    EXPECT_EQ(back, "x");
}

TEST_F(FileTest, RelativeNameWithoutSearchPathsDoesNotOpen)
{
    WriteNative(ResDir() + "/a.txt", "a");
    while (OV_GetNumberOfSearchPaths() > 0)
        OV_RemoveSearchPath(OV_GetSearchPath(0));
    EXPECT_EQ(OV_OpenFile("a.txt", "r"), nullptr);
    ov_file_t *f = OV_OpenFile("res://a.txt", "r");
    EXPECT_NE(f, nullptr) << "static names need no search path";
    OV_CloseFile(f);
}

TEST_F(FileTest, DirectoriesAndMissingFilesDoNotOpen)
{
    std::filesystem::create_directories(ResDir() + "/somedir");
    EXPECT_EQ(OV_OpenFile("res://somedir", "r"), nullptr);
    EXPECT_EQ(OV_OpenFile("res://missing.txt", "r"), nullptr);
    EXPECT_EQ(OV_OpenFile("user://no/such/dir/x.txt", "w"), nullptr);
    EXPECT_FALSE(OV_FileExists("res://somedir"));
    EXPECT_FALSE(OV_FileExists(nullptr));
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// What stands at a name is asked before anything is opened: only a regular file opens,
// for reading or writing; nothing blocks (a named pipe without a writer or a reader
// would hold open() for good); in the player's folder no link is followed (a link to a
// file, to /dev/zero, or dangling), in the program directory links are followed to a
// file for reading (refused at a device) and never for writing. Each refusal says the
// path and its kind, and a write refused at a link leaves what the link leads to
// untouched (a dangling one stays so).
TEST_F(FileTest, OnlyARegularFileOpensAndNothingBlocks)
{
    WriteNative("outside.txt", "outside");
    const std::string outside = std::filesystem::absolute("outside.txt").string();
    const struct {
        const char *name;
        const char *kind;  // null: opens
        const char *write_kind;  // for writing ("w", "a"): null opens
        std::function<void(const std::string &native)> put;
        const char *link_words;  // a link told with what it leads to
    } kCases[] = {
        {"user://pipe", "a named pipe", "a named pipe", [](const std::string &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, nullptr},
        {"user://folder", "a folder", "a folder", [](const std::string &at) { std::filesystem::create_directories(at); }, nullptr},
        {"user://link-to-file", "a link", "a link", [&](const std::string &at) { std::filesystem::create_symlink(outside, at); }, "a link to a file"},
        {"user://link-to-zero", "a link", "a link", [](const std::string &at) { std::filesystem::create_symlink("/dev/zero", at); }, "a link to a device"},
        {"user://dangling", "a link", "a link",
         [](const std::string &at) { std::filesystem::create_symlink(std::filesystem::absolute("nowhere"), at); },
         "a link that leads nowhere"},
        {"user://socket", "a socket", "a socket",
         [](const std::string &at) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             snprintf(addr.sun_path, sizeof addr.sun_path, "%s", at.c_str());
             ASSERT_EQ(bind(fd, (sockaddr *)&addr, sizeof addr), 0);
             close(fd);
         },
         nullptr},
        {"res://pipe", "a named pipe", "a named pipe", [](const std::string &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, nullptr},
        {"res://link-to-zero", "a device", "a link", [](const std::string &at) { std::filesystem::create_symlink("/dev/zero", at); }, "a link to a device"},
        {"res://link-to-file", nullptr, "a link", [&](const std::string &at) { std::filesystem::create_symlink(outside, at); }, "a link to a file"},
        {"user://file", nullptr, nullptr, [](const std::string &at) { WriteNative(at, "mine"); }, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        char *native = OV_ConvertStaticPathToNativeOSPath(c.name);
        ASSERT_NE(native, nullptr);
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        c.put(native);
        nStringFree(native);
        for (const char *mode : {"r", "w", "a"}) {
            SCOPED_TRACE(mode);
            const auto start = std::chrono::steady_clock::now();
            ov_file_t *f = OV_OpenFile(c.name, mode);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
            const char *kind = mode[0] == 'r' ? c.kind : c.write_kind;
            if (!kind) {
                ASSERT_NE(f, nullptr);
                OV_CloseFile(f);
                continue;
            }
            EXPECT_EQ(f, nullptr);
            if (f)
                OV_CloseFile(f);
            EXPECT_STREQ(OV_CallExtension("LastFileError", "Kind"), "NotAFile");
            EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWay"), c.name);
            EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), kind);
            // A link is told with what it leads to.
            const std::string words = strcmp(kind, "a link") == 0 ? c.link_words : kind;
            EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayWords"), words.c_str());
            EXPECT_EQ(std::string(OV_CallExtension("LastFileError", nullptr)),
                      std::string("'") + c.name + "' is " + words + ", not a file");
            // Asked as the reader asks it (links followed in res://).
            EXPECT_STREQ(OV_CallExtension("FileKind", c.name), c.kind ? c.kind : "a file");
        }
    }
    EXPECT_EQ(ReadNative(outside), "outside");
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    EXPECT_STREQ(OV_CallExtension("FileKind", "user://missing"), "nothing");
    EXPECT_STREQ(OV_CallExtension("FileKind", "user://file"), "a file");
    EXPECT_FALSE(OV_FileExists("user://pipe"));
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// A folder of the player's linked elsewhere is never gone through: nothing is read,
// written, listed or removed beyond it, and the link is named as what is in the way. A
// name with nothing behind the link is not missing: nothing behind the link is looked at,
// and the link is the reason. The program directory's links are its own and followed.
TEST_F(FileTest, AFolderOfThePlayersLinkedElsewhereIsNeverGoneThrough)
{
    namespace fs = std::filesystem;
    fs::create_directories("elsewhere");
    WriteNative("elsewhere/in.txt", "not the player's");
    WriteNative("elsewhere/left.txt.tmp", "not the player's either");
    const std::string elsewhere = fs::absolute("elsewhere").string();
    for (const char *folder : {"user://linked", "res://linked"}) {
        char *native = OV_ConvertStaticPathToNativeOSPath(folder);
        ASSERT_NE(native, nullptr);
        fs::create_directories(fs::path(native).parent_path());
        fs::create_symlink(elsewhere, native);
        nStringFree(native);
    }
    auto expect_the_link_in_the_way = [] {
        EXPECT_STREQ(OV_CallExtension("LastFileError", "Kind"), "NotAFile");
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWay"), "user://linked");
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), "a link");
    };
    for (const char *mode : {"r", "w", "a"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(OV_OpenFile("user://linked/in.txt", mode), nullptr);
        expect_the_link_in_the_way();
    }
    EXPECT_EQ(OV_OpenFile("user://linked/new.txt", "w"), nullptr);
    expect_the_link_in_the_way();
    EXPECT_EQ(OV_OpenFile("user://linked/missing.txt", "r"), nullptr);
    expect_the_link_in_the_way();
    EXPECT_EQ(OV_CallExtension("FileKind", "user://linked/missing.txt"), nullptr);
    expect_the_link_in_the_way();
    EXPECT_EQ(OV_CallExtension("FileKind", "user://linked/in.txt"), nullptr);
    expect_the_link_in_the_way();
    EXPECT_EQ(OV_CallExtension("ClearLeftover", "user://linked/left.txt.tmp"), nullptr);
    expect_the_link_in_the_way();
    EXPECT_EQ(OV_CallExtension("ListPlayerFolder", "user://linked"), nullptr);
    EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), "a link");
    EXPECT_EQ(OV_CallExtension("ListPlayerFolder", "user://linked/"), nullptr);
    // Untouched beyond the link.
    EXPECT_EQ(ReadNative("elsewhere/in.txt"), "not the player's");
    EXPECT_EQ(ReadNative("elsewhere/left.txt.tmp"), "not the player's either");
    EXPECT_FALSE(fs::exists("elsewhere/new.txt"));
    // The program directory's own link is followed.
    std::string read;
    EXPECT_TRUE(ReadEngineFile("res://linked/in.txt", &read));
    EXPECT_EQ(read, "not the player's");
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// A file where a folder is listed is named as a file that is not a folder: the message
// says what was wanted, not what was found twice.
TEST_F(FileTest, AFileWhereAFolderIsWantedIsNamedAsSuch)
{
    WriteNative(UserDir() + "/afile", "a file");
    const std::string expected = "'user://afile' is a file, not a folder";
    EXPECT_EQ(OV_CallExtension("ListPlayerFolder", "user://afile"), nullptr);
    EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), "a file");
    EXPECT_EQ(std::string(OV_CallExtension("LastFileError", nullptr)), expected);
    EXPECT_EQ(ReadNative(UserDir() + "/afile"), "a file");
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// "LinkLeadsTo" tells what a link of the player's folder leads to, for each thing a link
// can lead to, and nothing for a name where no link stands; the thread's last failure
// stays as it was and nothing is opened.
TEST_F(FileTest, WhatALinkLeadsToIsTold)
{
    namespace fs = std::filesystem;
    WriteNative(UserDir() + "/target-file", "a file");
    fs::create_directories(UserDir() + "/target-folder");
    ASSERT_EQ(mkfifo((UserDir() + "/target-pipe").c_str(), 0644), 0);
    const struct {
        const char *target;  // beside the link; null: a folder outside the player's folder
        const char *leads;
    } kCases[] = {{"target-file", "a file"},   {"target-folder", "a folder"}, {"target-pipe", "a named pipe"},
                  {"nowhere", "nothing"},      {"target-file/below", "nothing"}, {nullptr, "a folder"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.target ? c.target : "outside");
        fs::remove(UserDir() + "/link");
        fs::create_symlink(c.target ? fs::absolute(UserDir() + "/" + c.target) : fs::current_path(), UserDir() + "/link");
        EXPECT_EQ(OV_OpenFile("user://missing", "r"), nullptr);
        const std::string before = OV_CallExtension("LastFileError", nullptr);
        EXPECT_STREQ(OV_CallExtension("LinkLeadsTo", "user://link"), c.leads);
        EXPECT_EQ(std::string(OV_CallExtension("LastFileError", nullptr)), before);
    }
    EXPECT_EQ(OV_CallExtension("LinkLeadsTo", "user://target-file"), nullptr);
    EXPECT_EQ(OV_CallExtension("LinkLeadsTo", "user://missing"), nullptr);
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// Each command does only what its name promises and passes the same gate as every
// other: "ClearLeftover" removes only a ".tmp" a write cut short left, never a player's
// file; "FileKind" refuses what every reader of the program directory refuses.
TEST_F(FileTest, CommandsKeepToTheirNamesAndTheGate)
{
    WriteNative(UserDir() + "/profiles/index.xml", "index");
    WriteNative(UserDir() + "/profiles/1.xml", "one");
    WriteNative(UserDir() + "/profiles/1.xml.tmp", "cut short");
    WriteNative(ResDir() + "/prog.xml", "prog");
    for (const char *name : {"user://profiles/index.xml", "user://profiles/1.xml", "user://profiles/.tmp",
                             "user://profiles/1.xml.tmp/", "user://.tmp"}) {
        SCOPED_TRACE(name);
        size_t mark = LogMark();
        EXPECT_EQ(OV_CallExtension("ClearLeftover", name), nullptr);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "Errno"), "22");
        EXPECT_EQ(CountLoggedSince(mark, "Refused to clear '" + std::string(name) + "'") +
                      CountLoggedSince(mark, "Refused the name '" + std::string(name) + "'"),
                  1) << fstest::LogSince(mark);
    }
    EXPECT_EQ(ReadNative(UserDir() + "/profiles/index.xml"), "index");
    EXPECT_EQ(ReadNative(UserDir() + "/profiles/1.xml"), "one");
    EXPECT_EQ(OV_CallExtension("ClearLeftover", "res://prog.xml"), nullptr);
    EXPECT_EQ(ReadNative(ResDir() + "/prog.xml"), "prog");
    EXPECT_STREQ(OV_CallExtension("ClearLeftover", "user://profiles/1.xml.tmp"), "OK");
    EXPECT_FALSE(NativeExists(UserDir() + "/profiles/1.xml.tmp"));
    // A write's fresh name is cleared as the old one; one a letter short is no sibling's.
    WriteNative(UserDir() + "/profiles/1.xml.tmp-k3x9q0ab", "cut short");
    EXPECT_STREQ(OV_CallExtension("ClearLeftover", "user://profiles/1.xml.tmp-k3x9q0ab"), "OK");
    EXPECT_FALSE(NativeExists(UserDir() + "/profiles/1.xml.tmp-k3x9q0ab"));
    WriteNative(UserDir() + "/profiles/1.xml.tmp-k3x9q0a", "the player's");
    EXPECT_EQ(OV_CallExtension("ClearLeftover", "user://profiles/1.xml.tmp-k3x9q0a"), nullptr);
    EXPECT_EQ(ReadNative(UserDir() + "/profiles/1.xml.tmp-k3x9q0a"), "the player's");
    // Only a regular file is a write's leftover: a folder (empty or not), a pipe or a link
    // at a sibling's name is the player's and stays, told with what it is.
    const std::string at = UserDir() + "/profiles/2.xml.tmp";
    const struct {
        const char *what;
        std::function<void()> make;
    } kThings[] = {
        {"a folder", [&] { std::filesystem::create_directories(at); }},
        {"a folder", [&] { WriteNative(at + "/kept.txt", "the player's"); }},
        {"a named pipe", [&] { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"a link", [&] { std::filesystem::create_symlink(UserDir() + "/profiles/1.xml", at); }},
    };
    for (const auto &thing : kThings) {
        SCOPED_TRACE(thing.what);
        std::filesystem::remove_all(at);
        thing.make();
        EXPECT_EQ(OV_CallExtension("ClearLeftover", "user://profiles/2.xml.tmp"), nullptr);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "InTheWayKind"), thing.what);
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(at)));
    }
    std::filesystem::remove_all(at);
    EXPECT_EQ(ReadNative(UserDir() + "/profiles/1.xml"), "one");

    for (const char *name : {"res://../..", "res://../../../../etc/passwd", "res://../../../../etc", "res://a/../prog.xml",
                             "res://..", "/etc/passwd", "c:/x"}) {
        SCOPED_TRACE(name);
        size_t mark = LogMark();
        EXPECT_EQ(OV_CallExtension("FileKind", name), nullptr);
        EXPECT_STREQ(OV_CallExtension("LastFileError", "Errno"), "22");
        EXPECT_TRUE(LoggedSince(mark, "Refused the name '" + std::string(name) + "' (asking what is there)"))
            << fstest::LogSince(mark);
    }
    EXPECT_STREQ(OV_CallExtension("FileKind", "res://prog.xml"), "a file");
}

TEST_F(FileTest, OpenFileCountFollowsOpensAndCloses)
{
    WriteNative(ResDir() + "/a.txt", "a");
    std::vector<ov_file_t *> open;
    for (int i = 0; i < 5; i++) {
        open.push_back(OV_OpenFile("a.txt", "r"));
        ASSERT_NE(open.back(), nullptr);
        EXPECT_EQ(OVI_OpenFileCount(), i + 1);
    }
    EXPECT_TRUE(OV_FileExists("a.txt"));
    EXPECT_EQ(OVI_OpenFileCount(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(OV_CloseFile(open[i]), 0);
        EXPECT_EQ(OVI_OpenFileCount(), 4 - i);
    }
}

TEST_F(FileTest, ClosingWithoutOpenFilesAndWithoutInnerFileIsReported)
{
    size_t mark = LogMark();
    ov_file_t *hollow = new ov_file_t{"hollow", 0, nullptr};
    EXPECT_EQ(OV_CloseFile(hollow), 0);
    EXPECT_EQ(OVI_OpenFileCount(), -1);
    EXPECT_TRUE(LoggedSince(mark, "CloseFile closing too many file handles!")) << fstest::LogSince(mark);
    EXPECT_TRUE(LoggedSince(mark, "CloseFile: inner file should always exist!"));
}

TEST_F(FileTest, NullHandlesAreHarmless)
{
    char buf[4];
    EXPECT_EQ(OV_fread(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(OV_ReadFile(buf, 4, nullptr), 0u);
    EXPECT_EQ(OV_fwrite(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(OV_fgetc(nullptr), 0);
    EXPECT_EQ(OV_fseek(nullptr, 0, 0), 0);
    EXPECT_EQ(OV_ftell(nullptr), -1);
    EXPECT_EQ(OV_FlushFile(nullptr), 0);
    EXPECT_EQ(OV_CloseFile(nullptr), 0);
    EXPECT_EQ(OVI_OpenFileCount(), 0);
}

// The relative name sfx/a.wav with the search paths res://data-sfx-wav/ and res:// is
// looked for in four places; each row leaves out the places before the one that must win.
TEST_F(FileTest, RelativeNameLookupOrderAcrossArchivesAndDirectories)
{
    enum { kPakFirst = 1, kDirFirst = 2, kPakSecond = 4, kDirSecond = 8 };
    struct Row {
        int present;
        const char *expected;  // null: not found
    };
    const Row rows[] = {
        {kPakFirst | kDirFirst | kPakSecond | kDirSecond, "first archive"},
        {kDirFirst | kPakSecond | kDirSecond, "first directory"},
        {kPakSecond | kDirSecond, "second archive"},
        {kDirSecond, "second directory"},
        {kPakFirst | kDirSecond, "first archive"},
        {kDirFirst | kPakSecond, "first directory"},
        {0, nullptr},
    };
    for (const Row &row : rows) {
        Restart();
        while (OV_GetNumberOfSearchPaths() > 0)
            OV_RemoveSearchPath(OV_GetSearchPath(0));
        OV_AddSearchPath("res://", false);
        OV_AddSearchPath("res://data-sfx-wav/", true);
        if (row.present & kPakFirst)
            fstest::WritePak(ResDir() + "/data-sfx-wav.pak", {{"sfx/a.wav", "first archive"}, {"a.wav", "wrong entry"}});
        if (row.present & kDirFirst)
            WriteNative(ResDir() + "/data-sfx-wav/sfx/a.wav", "first directory");
        if (row.present & kPakSecond)
            fstest::WritePak(ResDir() + "/sfx.pak", {{"sfx/a.wav", "wrong entry"}, {"a.wav", "second archive"}});
        if (row.present & kDirSecond)
            WriteNative(ResDir() + "/sfx/a.wav", "second directory");

        std::string got;
        bool opened = ReadEngineFile("sfx/a.wav", &got);
        if (row.expected) {
            EXPECT_TRUE(opened) << "row " << row.present;
            EXPECT_EQ(got, row.expected) << "row " << row.present;
        } else {
            EXPECT_FALSE(opened) << "row " << row.present;
        }
        // Opened archives stay open (one handle each) until the file layer closes.
        StopEngine();
        EXPECT_EQ(OVI_OpenFileCount(), 0) << "row " << row.present;
    }
}

TEST_F(FileTest, UserIsSearchedBeforeRes)
{
    WriteNative(ResDir() + "/settings.xml", "res");
    std::string got;
    ASSERT_TRUE(ReadEngineFile("settings.xml", &got));
    EXPECT_EQ(got, "res");
    WriteNative(UserDir() + "/settings.xml", "user");
    ASSERT_TRUE(ReadEngineFile("settings.xml", &got));
    EXPECT_EQ(got, "user");
}

TEST_F(FileTest, BuffersAllocateAndFree)
{
    ov_buffer_t b = OV_AllocBuffer(64);
    ASSERT_NE(b.data, nullptr);
    EXPECT_EQ(b.reserved, 0);
    EXPECT_EQ(b.used, 64);
    EXPECT_EQ(b.size, 64);
    b.data[63] = 1;
    OV_FreeBuffer(&b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.used, 0);
    EXPECT_EQ(b.size, 0);

    const int empty_sizes[] = {0, -5};
    for (int size : empty_sizes) {
        ov_buffer_t e = OV_AllocBuffer(size);
        EXPECT_EQ(e.data, nullptr);
        EXPECT_EQ(e.used, 0);
        EXPECT_EQ(e.size, 0);
    }
    OV_FreeBuffer(nullptr);
}

TEST_F(FileTest, RequestCallHasNoNetwork)
{
    ov_buffer_t reply = {nullptr, 7, 8, 9};
    int extra = 42;
    EXPECT_EQ(OV_SendHttpRequest(2, "http://host/a", "application/octet-stream", "", 0, &reply, &extra), 0);
    EXPECT_EQ(reply.data, nullptr);
    EXPECT_EQ(reply.reserved, 7);
    EXPECT_EQ(reply.used, 8);
    EXPECT_EQ(reply.size, 9);
    EXPECT_EQ(extra, 42);
}

}  // namespace

// A file's identity: which file a read of the name finds (a relative name along the search
// paths, as a read finds it) and as what it stands there, changing whenever the file is
// rewritten in place (even at its size), replaced by a new file or cut; "nothing" where
// no file is; the thread's last failure left as it was.
TEST_F(FileTest, FileIdentityChangesWithTheFileAndSaysNothingWhereNoneIs)
{
    const std::string at = ResDir() + "/ui/id.txt";
    WriteNative(at, "first");
    const std::string first = OV_CallExtension("FileIdentity", "ui/id.txt");
    EXPECT_EQ(first.rfind("res://ui/id.txt\t5\t", 0), 0u) << first;
    EXPECT_EQ(OV_CallExtension("FileIdentity", "res://ui/id.txt"), first);
    EXPECT_EQ(OV_CallExtension("FileIdentity", "ui/id.txt"), first) << "asked again, the file unchanged";

    std::vector<std::string> seen = {first};
    const std::vector<std::function<void()>> changes = {
        [&] {  // rewritten in place at the same size
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            FILE *f = fopen(at.c_str(), "r+");
            ASSERT_NE(f, nullptr);
            fputs("other", f);
            fclose(f);
        },
        [&] {  // replaced by a new file of the same bytes
            WriteNative(at + ".new", "other");
            ASSERT_EQ(rename((at + ".new").c_str(), at.c_str()), 0);
        },
        [&] { ASSERT_EQ(truncate(at.c_str(), 2), 0); },  // cut
    };
    for (const auto &change : changes) {
        change();
        const std::string now = OV_CallExtension("FileIdentity", "ui/id.txt");
        for (const std::string &before : seen)
            EXPECT_NE(now, before);
        seen.push_back(now);
    }
    OVFS_SetFileError(EACCES);
    ASSERT_EQ(remove(at.c_str()), 0);
    EXPECT_STREQ(OV_CallExtension("FileIdentity", "ui/id.txt"), "nothing");
    EXPECT_STREQ(OV_CallExtension("FileIdentity", "user://none/at/all.txt"), "nothing");
    EXPECT_EQ(OVFS_GetFileError(), EACCES) << "asking is no file operation";
    EXPECT_EQ(OV_CallExtension("FileIdentity", ""), nullptr);
}
