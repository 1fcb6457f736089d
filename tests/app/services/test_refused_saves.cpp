// A save the game refused is made once its cause clears, through the real file layer:
// for every kind of player's file the program registers, every cause of a refusal (a
// full disk, a folder on the way swapped for a link, a read-only folder, a folder that
// cannot be searched, a folder at the file's name, a file at its folder's name when the
// file was first read) cleared at each moment (before the
// next frame, after frames of refused tries, only at the end of the run), the file ends
// with the latest content refused, the notice of the refusal is taken back or followed
// by one that says it is saved, and what waited never goes over a newer save. One to three
// files waiting in one folder, for each way (the folder read-only, a full disk, a file, a
// pipe or a link at the folder's name, the folder unsearchable, a pipe, a link or a folder
// at each file's name; a link at the folder's name and the unsearchable folder also with
// the files read first, not reached) and each way of clearing it, end as the player's last act left them.
// Every making of the profiles folder by each service, while it cannot be made, goes
// through the writer and is said once, never as an error; and what the player reads of
// two files' refusals is true at every order of their refusals, healings and readings.
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/manager.h"
#include "app/services/profiles.h"
#include "app/services/player-writer.h"
#include "app/services/unreached-files.h"
#include "tests/support/write_siblings.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/permissions.h"

#include <signal.h>
#include <sys/resource.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using datatest::CountContaining;
using datatest::DataTest;

namespace fs = std::filesystem;

namespace {

// The player's files of the battle, the settings and the online services, named as their
// owners name them (their libraries are not part of this program): the registry then
// holds every kind of file the game writes.
const PlayerFile kBattleFiles[] = {PlayerFile("user/save-15.dat"), PlayerFile("user/stats-v111.dat"),
                                   PlayerFile("user/config.dat")};
const PlayerFile kOnlineFiles[] = {PlayerFile("leaderboards-db.xml"), PlayerFile("talvik-news.txt"),
                                   PlayerFile("logs/playlog-*.csv")};

// The services' own registrations (the profiles and their index, the run logs and the
// download cache) are part of the program through the services themselves.
const void *const kServicesWithFiles[] = {&man, (const void *)&profile_man};

// One name of each registered kind: a numbered run gives its first, a pattern a name it
// takes ("x" for its '*', "x/y" below a "**" folder).
std::vector<std::string> OneOfEachKind()
{
    EXPECT_NE(kServicesWithFiles[0], nullptr);
    std::vector<std::string> patterns;
    std::vector<std::string> names;
    std::string last_shape;
    for (const std::string &name : RegisteredPlayerPaths(&patterns)) {
        std::string shape = name;
        for (char &c : shape)
            if (c >= '0' && c <= '9')
                c = '#';
        if (shape == last_shape)
            continue;
        last_shape = shape;
        names.push_back(name);
    }
    for (std::string pattern : patterns) {
        const size_t star = pattern.find('*');
        const bool deep = pattern.compare(star, 2, "**") == 0;
        pattern.replace(star, deep ? 2 : 1, deep ? "x/y" : "x");
        names.push_back(pattern);
    }
    return names;
}

// How a save is refused.
enum class Cause { FullDisk, LinkOnTheWay, ReadOnlyFolder, Unsearchable, FolderAtTheName, UnreachableAtTheStart };
const Cause kCauses[] = {Cause::FullDisk,     Cause::LinkOnTheWay,    Cause::ReadOnlyFolder,
                         Cause::Unsearchable, Cause::FolderAtTheName, Cause::UnreachableAtTheStart};
const char *CauseName(Cause cause)
{
    switch (cause) {
    case Cause::FullDisk:
        return "a full disk";
    case Cause::LinkOnTheWay:
        return "a link on the way";
    case Cause::ReadOnlyFolder:
        return "a read-only folder";
    case Cause::Unsearchable:
        return "a folder that cannot be searched";
    case Cause::FolderAtTheName:
        return "a folder at the name";
    case Cause::UnreachableAtTheStart:
        return "a link to a file at the folder's name when the file was first read";
    }
    return "";
}

// The refused content is larger than the full disk lets a file be.
const rlim_t kFullDiskBytes = 512;

// Runs undo when the last holder lets go (never null, so that a block that stands tests true).
std::shared_ptr<void> Until(std::function<void()> undo)
{
    return std::shared_ptr<void>(new int(0), [undo](void *p) {
        undo();
        delete static_cast<int *>(p);
    });
}

class RefusedSavesTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
    }
    void TearDown() override
    {
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
        DataTest::TearDown();
    }

    // The native path of a "user://" name.
    std::string Native(const std::string &name) const { return UserPath(name.substr(7)); }

    // Blocks the way of the file's saves by the cause; the returned object clears it again
    // when destroyed. Null when the cause cannot stand for this file (a link on the way
    // needs a folder of its own between the player's folder and the file).
    std::shared_ptr<void> Block(const std::string &name, Cause cause)
    {
        const fs::path file = Native(name);
        const fs::path folder = file.parent_path();
        const bool own_folder = name.substr(7).find('/') != std::string::npos;
        switch (cause) {
        case Cause::FullDisk: {
            struct rlimit old;
            getrlimit(RLIMIT_FSIZE, &old);
            struct rlimit small = old;
            small.rlim_cur = kFullDiskBytes;
            signal(SIGXFSZ, SIG_IGN);
            EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
            return Until([old] {
                setrlimit(RLIMIT_FSIZE, &old);
                signal(SIGXFSZ, SIG_DFL);
            });
        }
        case Cause::LinkOnTheWay: {
            if (!own_folder)
                return nullptr;
            const fs::path away = folder.string() + "-away", outside = fs::path(dir) / "outside";
            fs::create_directories(outside);
            fs::rename(folder, away);
            fs::create_directory_symlink(outside, folder);
            return Until([folder, away] {
                fs::remove(folder);
                fs::rename(away, folder);
            });
        }
        case Cause::ReadOnlyFolder:
        case Cause::Unsearchable: {
            EXPECT_EQ(chmod(folder.c_str(), cause == Cause::ReadOnlyFolder ? 0555 : 0), 0);
            auto as_a_user = std::make_shared<PermissionsEnforced>();
            return Until([folder, as_a_user]() mutable {
                as_a_user.reset();
                chmod(folder.c_str(), 0755);
            });
        }
        case Cause::FolderAtTheName:
            fs::remove(file);
            fs::create_directories(file / "kept");
            return Until([file] { fs::remove_all(file); });
        case Cause::UnreachableAtTheStart: {
            // The game's first read of the file finds a file at its folder's name: the
            // file cannot be reached, and is kept as it is.
            if (!own_folder)
                return nullptr;
            fs::remove_all(folder);
            const fs::path a_file = fs::path(dir) / "a-file-outside";
            std::ofstream(a_file) << "not a folder";
            fs::create_symlink(a_file, folder);
            long size = 0;
            bool unreadable = false;
            char *data = ReadWholeFile(name.c_str(), &size, &unreadable);
            EXPECT_EQ(data, nullptr);
            free(data);
            EXPECT_TRUE(WasUnreached(name.c_str()));
            return Until([folder] { fs::remove(folder); });
        }
        }
        return nullptr;
    }
};

// The content of the n-th save of a file: larger than the full disk lets a file be.
std::string Content(const std::string &name, int n)
{
    return "save " + std::to_string(n) + " of " + name + "\n" + std::string(kFullDiskBytes * 2, 'x');
}

std::string ReadOrNothing(const std::string &path)
{
    if (!fs::is_regular_file(fs::symlink_status(path)))
        return "(nothing)";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The warnings, errors and popups that speak of the file (by its name in the player's
// folder, or the native path of it or of a sibling).
int SaidOf(const std::string &name, const std::string &native)
{
    int said = 0;
    for (const datatest::Message &m : datatest::Messages())
        if ((m.kind == "popup" || m.level >= 1) &&
            (m.text.find(name) != std::string::npos || m.text.find(native) != std::string::npos))
            said++;
    return said;
}

// When the cause clears: before the next frame, after some frames of refused tries, or
// only at the end of the run.
const int kAtTheEnd = -1;
const int kMoments[] = {0, 1, 2, 5, 40, 300, kAtTheEnd};

}  // namespace

TEST_F(RefusedSavesTest, EveryRefusedSaveIsMadeOnceItsCauseClears)
{
    const std::vector<std::string> names = OneOfEachKind();
    for (const char *expected : {"user://user/stats-v111.dat", "user://profiles/index.xml", "user://profiles/1.xml"})
        ASSERT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected << " in " << testing::PrintToString(names);
    int round = 0, cases = 0, own_folders = 0;
    for (const std::string &name : names)
        own_folders += name.substr(7).find('/') != std::string::npos;
    for (const std::string &name : names) {
        for (Cause cause : kCauses) {
            for (int moment : kMoments) {
                const bool notice_read = ++round % 2 == 0;
                SCOPED_TRACE(name + ", " + CauseName(cause) + ", cleared " +
                             (moment == kAtTheEnd ? "at the end" : "after " + std::to_string(moment) + " frames") +
                             (notice_read ? ", the notice read" : ""));
                ReleaseHeldFiles();
                ResetFailedSaveNotice();
                datatest::ClearMessages();
                const std::string file = Native(name);
                fs::create_directories(fs::path(file).parent_path());
                ASSERT_TRUE(SaveFileReplacing(name.c_str(), "old", 3));
                std::shared_ptr<void> blocked = Block(name, cause);
                if (!blocked)
                    continue;
                cases++;
                const int said_before = SaidOf(name, file);
                // Two saves refused: the latest wins.
                const std::string first = Content(name, 1), latest = Content(name, 2);
                EXPECT_FALSE(SaveFileReplacing(name.c_str(), first.data(), first.size()));
                EXPECT_FALSE(SaveFileReplacing(name.c_str(), latest.data(), latest.size()));
                EXPECT_EQ(RefusedSavesWaiting(), 1u);
                // Said once while it waits, by one warning (no engine line of the write's
                // steps, no popup): the second refusal says nothing more.
                EXPECT_EQ(CountContaining("Unable to save '" + name + "'"), 1) << datatest::Dump();
                EXPECT_EQ(SaidOf(name, file) - said_before, 1) << datatest::Dump();
                std::string notice;
                if (notice_read) {
                    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
                    EXPECT_NE(notice.find("Your progress could not be saved"), std::string::npos) << notice;
                }
                for (int frame = 0; moment != kAtTheEnd && frame < moment; frame++)
                    RetryRefusedSaves();
                EXPECT_EQ(RefusedSavesWaiting(), 1u) << "made while its cause stands";
                EXPECT_EQ(CountContaining("Unable to save '" + name + "'"), 1) << "a refused try is said again";
                blocked.reset();
                EXPECT_EQ(ReadOrNothing(file),
                          cause == Cause::FolderAtTheName || cause == Cause::UnreachableAtTheStart ? "(nothing)" : "old");
                if (moment == kAtTheEnd) {
                    EXPECT_EQ(FinishRefusedSaves(), 0u);
                } else {
                    // Tried again within the longest wait of its back-off.
                    EXPECT_LE(datatest::RetryUntilNoneWaits(), 129);
                }
                EXPECT_EQ(RefusedSavesWaiting(), 0u);
                EXPECT_EQ(ReadOrNothing(file), latest);
                EXPECT_EQ(testsupport::WriteSiblingsOf(file, true), std::vector<std::string>{});
                EXPECT_EQ(CountContaining("Saved '" + name + "' after all"), 1) << datatest::Dump();
                // The notice no longer says the progress is unsaved: unread, it is taken
                // back; read, the player reads that it is saved.
                const bool told = TakeFailedSaveNotice(&notice);
                EXPECT_EQ(told, notice_read) << notice;
                if (told) {
                    EXPECT_EQ(notice, "Your progress is saved now: \"" + name.substr(7) +
                                          "\" in the game's save folder could be written after all.");
                }
                // Nothing more waits: the end of the run has nothing to do.
                EXPECT_EQ(FinishRefusedSaves(), 0u);
                EXPECT_EQ(ReadOrNothing(file), latest);
            }
        }
    }
    // Every cause stood for every file, but a link on the way and a file at the folder's
    // name for a file with no folder of its own.
    const int moments = (int)(sizeof kMoments / sizeof kMoments[0]);
    EXPECT_EQ(cases, moments * ((int)names.size() * 4 + own_folders * 2));
}

// A save still refused at the end of the run is said as not saved, and the file keeps
// what it held.
TEST_F(RefusedSavesTest, ASaveStillRefusedAtTheEndIsSaidAsNotSaved)
{
    const std::string name = "user://user/stats-v111.dat";
    fs::create_directories(fs::path(Native(name)).parent_path());
    ASSERT_TRUE(SaveFileReplacing(name.c_str(), "old", 3));
    std::shared_ptr<void> blocked = Block(name, Cause::ReadOnlyFolder);
    EXPECT_FALSE(SaveFileReplacing(name.c_str(), "new", 3));
    EXPECT_EQ(FinishRefusedSaves(), 1u);
    blocked.reset();
    EXPECT_EQ(RefusedSavesWaiting(), 0u);
    EXPECT_EQ(ReadNative(Native(name)), "old");
    EXPECT_EQ(CountContaining("Unable to save '" + name + "': Permission denied; the run ends before it could be saved"),
              1)
        << datatest::Dump();
}

// What waited never goes over a newer save of the same file, nor brings back a file
// deleted meanwhile; a write of another file that goes through makes every waiting save
// due at once.
TEST_F(RefusedSavesTest, WhatWaitedNeverGoesOverANewerChange)
{
    const std::string stats = "user://user/stats-v111.dat", config = "user://user/config.dat";
    const std::string index = "user://profiles/index.xml";
    fs::create_directories(fs::path(Native(stats)).parent_path());
    fs::create_directories(fs::path(Native(index)).parent_path());
    const struct {
        const char *then;  // what happens after the cause cleared, before a try
    } kCases[] = {{"newer save"}, {"deleted"}, {"another file saved"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.then);
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
        ASSERT_TRUE(SaveFileReplacing(stats.c_str(), "old", 3));
        std::shared_ptr<void> blocked = Block(stats, Cause::ReadOnlyFolder);
        EXPECT_FALSE(SaveFileReplacing(stats.c_str(), "refused", 7));
        // Tried and refused: the back-off waits more than a frame now.
        for (int frame = 0; frame < 20; frame++)
            RetryRefusedSaves();
        blocked.reset();
        const std::string then = c.then;
        if (then == "newer save") {
            EXPECT_TRUE(SaveFileReplacing(stats.c_str(), "newer", 5));
        } else if (then == "deleted") {
            EXPECT_TRUE(DeletePlayerFile(stats.c_str()));
        } else {
            EXPECT_TRUE(SaveFileReplacing(config.c_str(), "config", 6));
            RetryRefusedSaves();
            EXPECT_EQ(RefusedSavesWaiting(), 0u) << "not tried at the frame after another write went through";
        }
        for (int frame = 0; frame < 200; frame++)
            RetryRefusedSaves();
        EXPECT_EQ(FinishRefusedSaves(), 0u);
        const std::string expected = then == "newer save" ? "newer" : then == "deleted" ? "(nothing)" : "refused";
        EXPECT_EQ(ReadOrNothing(Native(stats)), expected);
    }
}

// A save made after another's (an index after the profile it lists) waits behind that
// one while it waits, even where its own write would go through: it lands in the same
// retry right after it, never first; it gives way when the one it waits behind gives way
// to a later act; the end of the run tries it after that one and tells both not saved
// when that one still is; a later save of it of its own takes its place.
TEST_F(RefusedSavesTest, ASaveMadeAfterAnotherWaitsBehindIt)
{
    const std::string profile = "user://profiles/3.xml", index = "user://profiles/index.xml";
    fs::create_directories(fs::path(Native(index)).parent_path());
    const char *const kThen[] = {"made", "deleted", "its folder removed", "refused at the end", "saved of its own"};
    for (const std::string then : kThen) {
        SCOPED_TRACE(then);
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
        datatest::ClearMessages();
        fs::create_directories(fs::path(Native(index)).parent_path());
        ASSERT_TRUE(SaveFileReplacing(index.c_str(), "old index", 9));
        std::shared_ptr<void> blocked = Block(profile, Cause::FolderAtTheName);
        EXPECT_FALSE(SaveFileReplacing(profile.c_str(), "profile", 7));
        {
            // Saved twice while it waits behind (each save of the profiles saves the
            // index): said once.
            WritesAfter order({profile});
            EXPECT_FALSE(SaveFileReplacing(index.c_str(), "older index", 11));
            EXPECT_FALSE(SaveFileReplacing(index.c_str(), "new index", 9));
        }
        EXPECT_EQ(CountContaining("The save of '" + index + "' waits behind"), 1);
        EXPECT_EQ(RefusedSavesWaiting(), 2u);
        EXPECT_EQ(CountContaining("Unable to save '" + index + "'"), 0) << "its refusal is the profile's";
        for (int frame = 0; frame < 20; frame++)
            RetryRefusedSaves();
        EXPECT_EQ(ReadOrNothing(Native(index)), "old index") << "landed before the save it waits behind";
        std::string index_after = "old index", profile_after = "(nothing)";
        if (then == "made") {
            blocked.reset();
            int frames = 0;
            while (RefusedSavesWaiting() == 2 && frames < 200) {
                RetryRefusedSaves();
                frames++;
            }
            EXPECT_EQ(RefusedSavesWaiting(), 0u) << "not made in the same retry";
            index_after = "new index";
            profile_after = "profile";
        } else if (then == "deleted") {
            blocked.reset();
            EXPECT_FALSE(DeletePlayerFile(profile.c_str()));
        } else if (then == "its folder removed") {
            blocked.reset();
            fs::remove_all(fs::path(Native(index)).parent_path());
            index_after = "(nothing)";
        } else if (then == "refused at the end") {
            EXPECT_EQ(FinishRefusedSaves(), 2u);
            EXPECT_EQ(CountContaining("Unable to save '" + index + "'"), 1) << datatest::Dump();
            blocked.reset();
        } else {
            EXPECT_TRUE(SaveFileReplacing(index.c_str(), "own index", 9));
            index_after = "own index";
            blocked.reset();
            profile_after = "profile";
        }
        for (int frame = 0; frame < 200; frame++)
            RetryRefusedSaves();
        EXPECT_EQ(FinishRefusedSaves(), 0u);
        EXPECT_EQ(ReadOrNothing(Native(index)), index_after);
        EXPECT_EQ(ReadOrNothing(Native(profile)), profile_after);
        fs::remove_all(Native(profile));
    }
}

// A refused deletion waits as a refused save does, and is made once its cause clears.
TEST_F(RefusedSavesTest, ARefusedDeletionIsMadeOnceItsCauseClears)
{
    const std::string name = "user://user/save-15.dat";
    fs::create_directories(fs::path(Native(name)).parent_path());
    ASSERT_TRUE(SaveFileReplacing(name.c_str(), "battle", 6));
    std::shared_ptr<void> blocked = Block(name, Cause::ReadOnlyFolder);
    EXPECT_FALSE(DeletePlayerFile(name.c_str()));
    TellRefusedDeletion(name.c_str());
    std::string notice;
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_NE(notice.find("could not be deleted"), std::string::npos) << notice;
    RetryRefusedSaves();
    EXPECT_TRUE(fs::exists(Native(name)));
    blocked.reset();
    for (int frame = 0; frame < 200 && RefusedSavesWaiting() > 0; frame++)
        RetryRefusedSaves();
    EXPECT_FALSE(fs::exists(fs::symlink_status(Native(name))));
    EXPECT_EQ(CountContaining("Deleted '" + name + "' after all"), 1) << datatest::Dump();
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_EQ(notice, "Your progress is saved now: \"user/save-15.dat\" in the game's save folder could be deleted "
                      "after all.");
}

namespace {

// What the player does while a refused change of the file waits.
enum class Act { Delete, SaveAnew, DeleteThenMakeAnother, RemoveTheFolder, QuitAtOnce };
const Act kActs[] = {Act::Delete, Act::SaveAnew, Act::DeleteThenMakeAnother, Act::RemoveTheFolder, Act::QuitAtOnce};
const char *ActName(Act act)
{
    switch (act) {
    case Act::Delete:
        return "the file deleted";
    case Act::SaveAnew:
        return "saved anew";
    case Act::DeleteThenMakeAnother:
        return "deleted, then another made at its name";
    case Act::RemoveTheFolder:
        return "its folder removed";
    case Act::QuitAtOnce:
        return "quit at once";
    }
    return "";
}

}  // namespace

// One record waits for a file, and every later act of the player on the file or its folder
// takes its place: for a file never on the disk (a new profile whose first save was
// refused) and one on it, every cause, every act and moments of clearing generated, the
// file ends as the last act left it: never older, a deleted file never brought back.
TEST_F(RefusedSavesTest, EveryLaterActTakesThePlaceOfWhatWaits)
{
    const struct {
        const char *name;
        bool on_disk;
    } kFiles[] = {{"user://profiles/7.xml", false}, {"user://user/save-15.dat", true}};
    const int kClearing[] = {0, 1, 3, 40, kAtTheEnd};
    int cases = 0;
    for (const auto &f : kFiles) {
        for (Cause cause : kCauses) {
            for (Act act : kActs) {
                for (int moment : kClearing) {
                    const std::string name = f.name, file = Native(name);
                    SCOPED_TRACE(name + ", " + CauseName(cause) + ", " + ActName(act) + ", cleared " +
                                 (moment == kAtTheEnd ? "at the end" : "after " + std::to_string(moment) + " frames"));
                    ReleaseHeldFiles();
                    ResetFailedSaveNotice();
                    fs::remove_all(fs::path(file).parent_path());
                    fs::create_directories(fs::path(file).parent_path());
                    if (f.on_disk) {
                        ASSERT_TRUE(SaveFileReplacing(name.c_str(), "old", 3));
                    }
                    std::shared_ptr<void> blocked = Block(name, cause);
                    ASSERT_TRUE(blocked);
                    cases++;
                    const std::string refused = Content(name, 1), another = Content(name, 2);
                    EXPECT_FALSE(SaveFileReplacing(name.c_str(), refused.data(), refused.size()));
                    ASSERT_EQ(RefusedSavesWaiting(), 1u);
                    for (int frame = 0; moment != kAtTheEnd && frame < moment; frame++)
                        RetryRefusedSaves();
                    std::string expected = refused;
                    if (act == Act::RemoveTheFolder || act == Act::QuitAtOnce)
                        blocked.reset();
                    switch (act) {
                    case Act::Delete:
                        DeletePlayerFile(name.c_str());
                        expected = f.on_disk && cause != Cause::FolderAtTheName ? "(deleted)" : "(nothing)";
                        break;
                    case Act::SaveAnew:
                        SaveFileReplacing(name.c_str(), another.data(), another.size());
                        expected = another;
                        break;
                    case Act::DeleteThenMakeAnother:
                        DeletePlayerFile(name.c_str());
                        SaveFileReplacing(name.c_str(), another.data(), another.size());
                        expected = another;
                        break;
                    case Act::RemoveTheFolder:
                        fs::remove_all(fs::path(file).parent_path());
                        // A link (or a file) at the folder's name taken away is the way cleared: the
                        // folder put back and removed before any try saw it is not told
                        // from that, and the save is made.
                        expected = cause == Cause::LinkOnTheWay || cause == Cause::UnreachableAtTheStart ? refused
                                                                                                          : "(nothing)";
                        break;
                    case Act::QuitAtOnce:
                        break;
                    }
                    blocked.reset();
                    if (act != Act::QuitAtOnce)
                        for (int frame = 0; frame < 200 && RefusedSavesWaiting() > 0; frame++)
                            RetryRefusedSaves();
                    EXPECT_EQ(FinishRefusedSaves(), 0u);
                    EXPECT_EQ(SavesStillRefusedAtTheEnd(), 0u);
                    const std::string now = ReadOrNothing(file);
                    EXPECT_EQ(now, expected == "(deleted)" ? "(nothing)" : expected);
                    // Nothing more waits, and nothing brings an older content back.
                    for (int frame = 0; frame < 3; frame++)
                        RetryRefusedSaves();
                    EXPECT_EQ(ReadOrNothing(file), now);
                }
            }
        }
    }
    EXPECT_EQ(cases, 2 * 6 * 5 * 5);
}

// A retry makes every folder on its way: the player's folder read-only before "user/"
// exists refuses the save for the folder (named, with the system's reason); once the
// right is given back the retry makes the folder and the save, and the tries said
// nothing: the refusal is said once, as a warning while the save waits.
TEST_F(RefusedSavesTest, ARetryMakesTheFolderOnItsWayAndSaysNothing)
{
    const std::string name = "user://user/stats-v111.dat";
    const fs::path root = fs::path(Native(name)).parent_path().parent_path();
    fs::remove_all(root / "user");
    datatest::ClearMessages();
    ASSERT_EQ(chmod(root.c_str(), 0555), 0);
    {
        PermissionsEnforced as_a_user;
        EXPECT_FALSE(SaveFileReplacing(name.c_str(), "stats", 5));
        std::string notice;
        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
        EXPECT_EQ(notice, "Your progress could not be saved: \"user/stats-v111.dat\" in the game's save folder cannot "
                          "be saved, as its folder \"user\" cannot be made (Permission denied). Let the game read "
                          "and write there, then play on.");
        EXPECT_EQ(CountContaining("Unable to save '" + name + "': its folder 'user://user' cannot be made "
                                  "(Permission denied)"),
                  1)
            << datatest::Dump();
        for (int frame = 0; frame < 300; frame++)
            RetryRefusedSaves();
        EXPECT_EQ(RefusedSavesWaiting(), 1u);
        EXPECT_EQ(CountContaining("Unable to"), 1) << datatest::Dump();
    }
    chmod(root.c_str(), 0755);
    for (int frame = 0; frame < 200 && RefusedSavesWaiting() > 0; frame++)
        RetryRefusedSaves();
    EXPECT_EQ(ReadOrNothing(Native(name)), "stats");
    EXPECT_EQ(CountContaining("Saved '" + name + "' after all"), 1) << datatest::Dump();
    for (const datatest::Message &m : datatest::Messages())
        EXPECT_LT(m.level, 2) << "the healed save left an error: " << m.text;
    EXPECT_EQ(FinishRefusedSaves(), 0u);
}

// A save still refused at the end for a folder that cannot be made keeps that step in its
// last word: the line at error level names the folder and the system's reason.
TEST_F(RefusedSavesTest, TheLastWordKeepsTheStepThatFailed)
{
    const std::string name = "user://user/stats-v111.dat";
    const fs::path root = fs::path(Native(name)).parent_path().parent_path();
    fs::remove_all(root / "user");
    datatest::ClearMessages();
    ASSERT_EQ(chmod(root.c_str(), 0555), 0);
    {
        PermissionsEnforced as_a_user;
        EXPECT_FALSE(SaveFileReplacing(name.c_str(), "stats", 5));
        EXPECT_EQ(FinishRefusedSaves(), 1u);
    }
    chmod(root.c_str(), 0755);
    int last_words = 0;
    for (const datatest::Message &m : datatest::Messages())
        last_words += m.level == 2 && m.text == "Unable to save '" + name +
                                                   "': its folder 'user://user' cannot be made (Permission denied); "
                                                   "the run ends before it could be saved\n";
    EXPECT_EQ(last_words, 1) << datatest::Dump();
    EXPECT_EQ(ReadOrNothing(Native(name)), "(nothing)");
}

// A save still refused as the run ends is kept for the player's notice at the exit (the
// engine says it on standard error, and in a box on a display), and counted.
TEST_F(RefusedSavesTest, ASaveStillRefusedAtTheEndIsToldAtTheExit)
{
    const std::string name = "user://user/save-15.dat";
    fs::create_directories(fs::path(Native(name)).parent_path());
    std::shared_ptr<void> blocked = Block(name, Cause::ReadOnlyFolder);
    EXPECT_FALSE(SaveFileReplacing(name.c_str(), "battle", 6));
    EXPECT_EQ(SavesStillRefusedAtTheEnd(), 0u);
    EXPECT_EQ(FinishRefusedSaves(), 1u);
    EXPECT_EQ(SavesStillRefusedAtTheEnd(), 1u);
    blocked.reset();
    ForgetRefusedSaves();
    EXPECT_EQ(SavesStillRefusedAtTheEnd(), 0u);
}

namespace {

// What refuses the saves of the files waiting in one folder: the folder read-only, a full
// disk, or something standing at the folder's name or at each waiting file's name.
enum class Way {
    ReadOnlyFolder,
    FullDisk,
    FileAtFolder,
    PipeAtFolder,
    LinkAtFolder,
    UnsearchableFolder,
    PipeAtName,
    LinkAtName,
    FolderAtName
};
const Way kWays[] = {Way::ReadOnlyFolder,     Way::FullDisk,   Way::FileAtFolder, Way::PipeAtFolder, Way::LinkAtFolder,
                     Way::UnsearchableFolder, Way::PipeAtName, Way::LinkAtName,   Way::FolderAtName};
const char *WayName(Way way)
{
    switch (way) {
    case Way::ReadOnlyFolder:
        return "a read-only folder";
    case Way::FullDisk:
        return "a full disk";
    case Way::FileAtFolder:
        return "a file at the folder's name";
    case Way::PipeAtFolder:
        return "a pipe at the folder's name";
    case Way::LinkAtFolder:
        return "a link at the folder's name";
    case Way::UnsearchableFolder:
        return "a folder that cannot be searched";
    case Way::PipeAtName:
        return "a pipe at each file's name";
    case Way::LinkAtName:
        return "a link at each file's name";
    case Way::FolderAtName:
        return "a folder at each file's name";
    }
    return "";
}
// The folder stays a folder: its removal is the player's act on every file in it.
bool FolderStays(Way way)
{
    return way != Way::FileAtFolder && way != Way::PipeAtFolder && way != Way::LinkAtFolder;
}

// The way leaves the files unreached by a read too (a file or a pipe at the folder's name
// is nothing there to a read): a file read while it stands cannot be reached.
bool BlocksReads(Way way)
{
    return way == Way::LinkAtFolder || way == Way::UnsearchableFolder;
}

// What the player does to clear the way.
enum class Clearing { CauseRemoved, FolderRemoved, FolderRemovedThenAnotherSaved, CauseRemovedThenAnotherSaved };
const Clearing kClearings[] = {Clearing::CauseRemoved, Clearing::FolderRemoved, Clearing::FolderRemovedThenAnotherSaved,
                               Clearing::CauseRemovedThenAnotherSaved};
const char *ClearingName(Clearing clearing)
{
    switch (clearing) {
    case Clearing::CauseRemoved:
        return "the cause removed";
    case Clearing::FolderRemoved:
        return "the folder removed";
    case Clearing::FolderRemovedThenAnotherSaved:
        return "the folder removed, then another save of the folder";
    case Clearing::CauseRemovedThenAnotherSaved:
        return "the cause removed, then another save of the folder";
    }
    return "";
}

}  // namespace

// One to three files wait in one folder, for every way a save is refused, every way the
// player clears it and every moment: each file ends as the player's last act left it
// (its latest refused content, or nothing when the player removed the folder it stood
// in, or what the player saved since), never older and never lost; settling one never
// drops another; each refusal is said once, as a warning; and a player who read the
// notice reads that the progress is saved once nothing waits.
TEST_F(RefusedSavesTest, FilesWaitingInOneFolderEndAsThePlayersLastActLeftThem)
{
    const std::vector<std::string> kFolderFiles = {"user://user/stats-v111.dat", "user://user/save-15.dat",
                                                   "user://user/config.dat"};
    const fs::path folder = fs::path(Native(kFolderFiles[0])).parent_path();
    const fs::path outside = fs::path(dir) / "outside";
    const int kClearingMoments[] = {0, 1, 5, 40, kAtTheEnd};
    int round = 0, cases = 0;
    for (size_t waiting = 1; waiting <= 3; waiting++) {
        for (Way way : kWays) {
          for (bool unreached_at_start : {false, true}) {
            if (unreached_at_start && !BlocksReads(way))
                continue;
            for (Clearing clearing : kClearings) {
                for (int moment : kClearingMoments) {
                    const bool notice_read = ++round % 2 == 0;
                    SCOPED_TRACE(std::to_string(waiting) + " waiting, " + WayName(way) +
                                 (unreached_at_start ? ", the files read first and not reached" : "") + ", " +
                                 ClearingName(clearing) +
                                 ", " + (moment == kAtTheEnd ? "at the end" : "after " + std::to_string(moment) + " frames") +
                                 (notice_read ? ", the notice read" : ""));
                    cases++;
                    ReleaseHeldFiles();
                    ResetFailedSaveNotice();
                    fs::remove_all(folder);
                    fs::remove_all(outside);
                    fs::create_directories(outside);
                    fs::create_directories(folder);
                    for (const std::string &name : kFolderFiles)
                        ASSERT_TRUE(SaveFileReplacing(name.c_str(), "old", 3));
                    datatest::ClearMessages();
                    // The way is blocked.
                    std::shared_ptr<void> permissions;
                    std::shared_ptr<void> disk;
                    const std::vector<std::string> names(kFolderFiles.begin(), kFolderFiles.begin() + waiting);
                    switch (way) {
                    case Way::ReadOnlyFolder:
                        permissions = Block(names[0], Cause::ReadOnlyFolder);
                        break;
                    case Way::UnsearchableFolder:
                        permissions = Block(names[0], Cause::Unsearchable);
                        break;
                    case Way::FullDisk:
                        disk = Block(names[0], Cause::FullDisk);
                        break;
                    case Way::FileAtFolder:
                    case Way::PipeAtFolder:
                    case Way::LinkAtFolder:
                        fs::remove_all(folder);
                        if (way == Way::FileAtFolder)
                            std::ofstream(folder) << "not a folder";
                        else if (way == Way::PipeAtFolder)
                            ASSERT_EQ(mkfifo(folder.c_str(), 0644), 0);
                        else
                            fs::create_directory_symlink(outside, folder);
                        break;
                    case Way::PipeAtName:
                    case Way::LinkAtName:
                    case Way::FolderAtName:
                        for (const std::string &name : names) {
                            const fs::path file = Native(name);
                            fs::remove(file);
                            std::ofstream(outside / "a-file") << "outside";
                            if (way == Way::PipeAtName)
                                ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
                            else if (way == Way::LinkAtName)
                                fs::create_symlink(outside / "a-file", file);
                            else if (way == Way::FolderAtName)
                                fs::create_directories(file / "kept");
                        }
                        break;
                    }
                    // The files read while the way is blocked (the game's first read at the
                    // start): they cannot be reached, and are kept as they are.
                    if (unreached_at_start)
                        for (const std::string &name : names) {
                            long size = 0;
                            bool unreadable = false;
                            char *data = ReadWholeFile(name.c_str(), &size, &unreadable);
                            EXPECT_EQ(data, nullptr);
                            free(data);
                            EXPECT_TRUE(WasUnreached(name.c_str())) << datatest::Dump();
                        }
                    // Two saves of each refused: the latest is what waits, and each file's
                    // refusal is said once.
                    for (int n = 1; n <= 2; n++)
                        for (const std::string &name : names) {
                            const std::string content = Content(name, n);
                            EXPECT_FALSE(SaveFileReplacing(name.c_str(), content.data(), content.size()));
                        }
                    ASSERT_EQ(RefusedSavesWaiting(), waiting) << datatest::Dump();
                    std::string notice;
                    if (notice_read) {
                        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
                    }
                    for (int frame = 0; moment != kAtTheEnd && frame < moment; frame++)
                        RetryRefusedSaves();
                    EXPECT_EQ(RefusedSavesWaiting(), waiting) << "made or dropped while its cause stands";
                    for (const std::string &name : names)
                        EXPECT_EQ(CountContaining("Unable to save '" + name + "'"), 1) << datatest::Dump();
                    // The player clears the way.
                    std::map<std::string, std::string> expected;
                    for (const std::string &name : names)
                        expected[name] = Content(name, 2);
                    for (size_t i = waiting; i < kFolderFiles.size(); i++)
                        expected[kFolderFiles[i]] = "old";
                    const bool removes_folder =
                        clearing == Clearing::FolderRemoved || clearing == Clearing::FolderRemovedThenAnotherSaved;
                    permissions.reset();
                    if (removes_folder) {
                        fs::remove_all(folder);
                        for (auto &entry : expected)
                            entry.second = FolderStays(way) ? "(nothing)" : entry.second == "old" ? "(nothing)" : entry.second;
                    } else if (way == Way::FileAtFolder || way == Way::PipeAtFolder || way == Way::LinkAtFolder) {
                        fs::remove(folder);
                        for (auto &entry : expected)
                            if (entry.second == "old")
                                entry.second = "(nothing)";
                    } else if (way == Way::UnsearchableFolder) {
                        // The files not reached at the start are there again, unread: kept
                        // as they are, and what the game made without reading them gives way.
                        if (unreached_at_start)
                            for (const std::string &name : names)
                                expected[name] = "old";
                    } else if (way != Way::ReadOnlyFolder && way != Way::FullDisk) {
                        for (const std::string &name : names)
                            fs::remove_all(Native(name));
                    }
                    disk.reset();
                    // A save of a file there again unread is refused: not written over unseen.
                    bool unread_saved = false;
                    if (clearing == Clearing::FolderRemovedThenAnotherSaved ||
                        clearing == Clearing::CauseRemovedThenAnotherSaved) {
                        // Another file of the folder saved: one not waiting, or the last
                        // waiting one saved anew when all three wait.
                        const std::string other = kFolderFiles[2];
                        const std::string content = Content(other, 3);
                        unread_saved = expected[other] == "old" && unreached_at_start && waiting == 3;
                        EXPECT_EQ(SaveFileReplacing(other.c_str(), content.data(), content.size()), !unread_saved)
                            << datatest::Dump();
                        if (!unread_saved)
                            expected[other] = content;
                    }
                    if (moment == kAtTheEnd) {
                        EXPECT_EQ(FinishRefusedSaves(), 0u) << datatest::Dump();
                    } else {
                        for (int frame = 0; frame < 300 && RefusedSavesWaiting() > 0; frame++)
                            RetryRefusedSaves();
                        EXPECT_EQ(RefusedSavesWaiting(), 0u);
                        EXPECT_EQ(FinishRefusedSaves(), 0u);
                    }
                    for (const auto &entry : expected)
                        EXPECT_EQ(ReadOrNothing(Native(entry.first)), entry.second) << entry.first << "\n" << datatest::Dump();
                    for (const datatest::Message &m : datatest::Messages())
                        EXPECT_TRUE(m.level < 2 || unread_saved)
                            << "a refusal that healed or was the player's own left an error: " << m.text;
                    // Said true: "made" only when a refused save was made.
                    const bool any_made = std::any_of(names.begin(), names.end(), [&](const std::string &name) {
                        return expected[name] == Content(name, 2);
                    }) || clearing == Clearing::FolderRemovedThenAnotherSaved || clearing == Clearing::CauseRemovedThenAnotherSaved;
                    // Nothing more waits; a player who read the refusal reads that the
                    // progress is saved now, and one who did not reads nothing more.
                    const bool told = TakeFailedSaveNotice(&notice);
                    EXPECT_EQ(told, notice_read) << notice;
                    if (told) {
                        EXPECT_EQ(notice.rfind("Your progress is saved now: ", 0), 0u) << notice;
                        if (!any_made) {
                            EXPECT_EQ(notice.find("made"), std::string::npos) << notice;
                            EXPECT_EQ(notice.find("be written"), std::string::npos) << notice;
                        }
                    }
                    for (int frame = 0; frame < 3; frame++)
                        RetryRefusedSaves();
                    for (const auto &entry : expected)
                        EXPECT_EQ(ReadOrNothing(Native(entry.first)), entry.second) << entry.first;
                }
            }
          }
        }
    }
    EXPECT_EQ(cases, 3 * (9 + 2) * 4 * 5);
}

namespace {

// Every making of a folder asked of the engine, with how the asking thread said refusals
// then: the engine's line of a folder that cannot be made is said at that level.
struct FolderMaking {
    std::string folder;
    RefusalLines lines;
};
std::vector<FolderMaking> s_makings;
int (*s_engine_makes)(const char *) = nullptr;
int MakingCounted(const char *folder)
{
    s_makings.push_back({folder ? folder : "", RefusalLinesNow()});
    return s_engine_makes(folder);
}

// What keeps the profiles folder from being made: a file at its name, or the player's
// folder read-only.
enum class FolderBlock { FileAtItsName, ReadOnlyAbove };
const FolderBlock kFolderBlocks[] = {FolderBlock::FileAtItsName, FolderBlock::ReadOnlyAbove};

// Each service's way to the profiles folder: the start's load, a new profile, a save.
enum class FolderMaker { Load, NewProfile, Save };
const FolderMaker kFolderMakers[] = {FolderMaker::Load, FolderMaker::NewProfile, FolderMaker::Save};
const char *FolderMakerName(FolderMaker maker)
{
    switch (maker) {
    case FolderMaker::Load:
        return "the start's load";
    case FolderMaker::NewProfile:
        return "a new profile";
    case FolderMaker::Save:
        return "a save of the profiles";
    }
    return "";
}

}  // namespace

// Every making of a folder of the player's files goes through the one writer: whatever
// way a service asks for the profiles folder while it cannot be made (over and over, in
// any order), the refusal is said once, as a warning, never as an error; the saves that
// need it wait and are made once the way clears, and the run that healed has said no
// error at all.
TEST_F(RefusedSavesTest, EveryFolderOfThePlayersFilesIsMadeByTheWriterAndSaidOnce)
{
    const fs::path player = fs::path(Native("user://profiles")).parent_path();
    const fs::path profiles = player / "profiles";
    for (FolderBlock block : kFolderBlocks) {
        for (FolderMaker first : kFolderMakers) {
            SCOPED_TRACE(std::string(block == FolderBlock::FileAtItsName ? "a file at its name" : "read-only above") +
                         ", first asked by " + FolderMakerName(first));
            ReleaseHeldFiles();
            ResetFailedSaveNotice();
            profile_man().Clear();
            dman().ReleaseAllDatabases();
            fs::remove_all(profiles);
            std::shared_ptr<void> blocked;
            if (block == FolderBlock::FileAtItsName) {
                std::ofstream(profiles) << "not a folder";
                blocked = Until([profiles] { fs::remove(profiles); });
            } else {
                ASSERT_EQ(chmod(player.c_str(), 0555), 0);
                auto as_a_user = std::make_shared<PermissionsEnforced>();
                blocked = Until([player, as_a_user]() mutable {
                    as_a_user.reset();
                    chmod(player.c_str(), 0755);
                });
            }
            datatest::ClearMessages();
            s_makings.clear();
            s_engine_makes = ov->OV_CreateDirectory;
            ov->OV_CreateDirectory = MakingCounted;
            auto engine_makes = Until([] { ov->OV_CreateDirectory = s_engine_makes; });
            // Every maker asked three times, the first one first, with tries between.
            profile_man().LoadProfiles();
            for (int round = 0; round < 3; round++) {
                for (FolderMaker maker : kFolderMakers) {
                    if (round == 0 && maker == first)
                        continue;
                    switch (round == 0 ? first : maker) {
                    case FolderMaker::Load:
                        profile_man().Clear();
                        dman().ReleaseAllDatabases();
                        profile_man().LoadProfiles();
                        break;
                    case FolderMaker::NewProfile:
                        // Made, its save waiting with the others.
                        profile_man().CreateNewProfile();
                        break;
                    case FolderMaker::Save:
                        EXPECT_FALSE(profile_man().SaveProfiles());
                        break;
                    }
                    for (int frame = 0; frame < 5; frame++)
                        RetryRefusedSaves();
                }
            }
            EXPECT_GT(RefusedSavesWaiting(), 0u) << datatest::Dump();
            // The engine said the folder's refusal once, as a warning, and never as an error.
            int said = 0;
            for (const FolderMaking &making : s_makings) {
                EXPECT_NE(making.lines, RefusalLines::AsErrors) << making.folder << " made outside the writer";
                said += making.folder == "user://profiles" && making.lines == RefusalLines::AsWarnings;
            }
            // A file at the folder's name is in the way: nothing is made over it (the
            // profiles' start says what stands there); a folder that cannot be made is
            // asked for, and its refusal said, once.
            EXPECT_EQ(said, block == FolderBlock::FileAtItsName ? 0 : 1) << s_makings.size() << " makings";
            for (const char *name : {"user://profiles/1.xml", "user://profiles/index.xml"})
                EXPECT_LE(CountContaining(std::string("Unable to save '") + name + "'"), 1) << datatest::Dump();
            // The way cleared: what waits is made, and nothing of it was an error.
            blocked.reset();
            for (int frame = 0; frame < 300 && RefusedSavesWaiting() > 0; frame++)
                RetryRefusedSaves();
            EXPECT_EQ(RefusedSavesWaiting(), 0u) << datatest::Dump();
            EXPECT_TRUE(fs::is_regular_file(profiles / "1.xml")) << datatest::Dump();
            for (const datatest::Message &m : datatest::Messages())
                EXPECT_LT(m.level, 2) << "an error while the saves waited: " << m.text;
        }
    }
    profile_man().Clear();
}

namespace {

// One moment of a run with two files whose saves are refused: a file's save refused, its
// way cleared (the save made on the next tries), or the player reading what waits.
enum class Moment { RefuseA, RefuseB, HealA, HealB, Read };
const char *MomentName(Moment moment)
{
    switch (moment) {
    case Moment::RefuseA:
        return "A refused";
    case Moment::RefuseB:
        return "B refused";
    case Moment::HealA:
        return "A healed";
    case Moment::HealB:
        return "B healed";
    case Moment::Read:
        return "read";
    }
    return "";
}

// Every order of the four events of the two files (each refused before it heals), with
// the player reading at none, one or two of the five places between them.
std::vector<std::vector<Moment>> EveryOrderOfMoments()
{
    std::vector<std::vector<Moment>> orders;
    std::vector<Moment> events = {Moment::HealA, Moment::HealB, Moment::RefuseA, Moment::RefuseB};
    std::sort(events.begin(), events.end());
    do {
        const auto at = [&](Moment m) { return std::find(events.begin(), events.end(), m) - events.begin(); };
        if (at(Moment::RefuseA) > at(Moment::HealA) || at(Moment::RefuseB) > at(Moment::HealB))
            continue;
        for (int reads = 0; reads < (1 << 5); reads++) {
            if (__builtin_popcount(reads) > 2)
                continue;
            std::vector<Moment> order;
            for (size_t i = 0; i <= events.size(); i++) {
                if (reads & (1 << i))
                    order.push_back(Moment::Read);
                if (i < events.size())
                    order.push_back(events[i]);
            }
            orders.push_back(order);
        }
    } while (std::next_permutation(events.begin(), events.end()));
    return orders;
}

}  // namespace

// What the player reads of refused saves is true when it is read, whatever the moments:
// a refusal healed before it was read is never shown (nothing, or that the progress is
// saved, is read instead); a refusal read is never shown again, while another still waits
// or after; "could not be saved" names a file whose save waits then; "saved now" comes
// only once nothing waits, after a refusal was read, and is read once all is made.
TEST_F(RefusedSavesTest, ANoticeIsTrueWhenItIsReadAtEveryMoment)
{
    const std::string kA = "user://user/stats-v111.dat", kB = "user://profiles/1.xml";
    int cases = 0;
    for (const std::vector<Moment> &order : EveryOrderOfMoments()) {
        std::string trace;
        for (Moment m : order)
            trace += std::string(trace.empty() ? "" : ", ") + MomentName(m);
        SCOPED_TRACE(trace);
        cases++;
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
        std::map<std::string, std::shared_ptr<void>> blocks;
        for (const std::string &name : {kA, kB}) {
            fs::remove_all(fs::path(Native(name)).parent_path());
            fs::create_directories(fs::path(Native(name)).parent_path());
        }
        std::set<std::string> read_refusals;  // files whose refusal was read, while it stands
        bool any_read = false, saved_now_read = false;
        const auto read = [&] {
            std::string notice;
            if (!TakeFailedSaveNotice(&notice))
                return;
            if (notice.rfind("Your progress is saved now: ", 0) == 0) {
                EXPECT_EQ(RefusedSavesWaiting(), 0u) << "saved now while a save waits: " << notice;
                EXPECT_TRUE(any_read) << "saved now with no refusal read: " << notice;
                EXPECT_FALSE(saved_now_read) << "told twice: " << notice;
                saved_now_read = true;
                any_read = false;
                return;
            }
            EXPECT_EQ(notice.rfind("Your progress could not be saved: ", 0), 0u) << notice;
            std::string about;
            for (const std::string &name : {kA, kB})
                if (notice.find("\"" + name.substr(7) + "\"") != std::string::npos)
                    about = name;
            ASSERT_FALSE(about.empty()) << notice;
            EXPECT_TRUE(blocks.count(about)) << "shown after its save was made: " << notice;
            EXPECT_FALSE(read_refusals.count(about)) << "shown again after it was read: " << notice;
            read_refusals.insert(about);
            any_read = true;
            saved_now_read = false;
        };
        const auto refuse = [&](const std::string &name) {
            const fs::path file = Native(name);
            fs::create_directories(file / "kept");
            blocks[name] = Until([file] { fs::remove_all(file); });
            const std::string content = Content(name, 1);
            EXPECT_FALSE(SaveFileReplacing(name.c_str(), content.data(), content.size()));
        };
        const auto heal = [&](const std::string &name) {
            blocks.erase(name);
            for (int frame = 0; frame < 300 && fs::is_regular_file(Native(name)) == false; frame++)
                RetryRefusedSaves();
            EXPECT_EQ(ReadOrNothing(Native(name)), Content(name, 1));
            read_refusals.erase(name);
        };
        for (Moment m : order) {
            switch (m) {
            case Moment::RefuseA:
                refuse(kA);
                break;
            case Moment::RefuseB:
                refuse(kB);
                break;
            case Moment::HealA:
                heal(kA);
                break;
            case Moment::HealB:
                heal(kB);
                break;
            case Moment::Read:
                read();
                break;
            }
        }
        // All is made: a player who read a refusal since the last "saved now" reads it
        // now, and then nothing more.
        const bool owed = any_read;
        saved_now_read = false;
        std::string notice;
        const bool told = TakeFailedSaveNotice(&notice);
        EXPECT_EQ(told, owed) << notice;
        if (told) {
            EXPECT_EQ(notice.rfind("Your progress is saved now: ", 0), 0u) << notice;
        }
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
    }
    EXPECT_EQ(cases, 6 * 16);
}

// A notice about a file whose save did not wait (the start's notice that the profile
// index cannot be read, a save that gives way to a file not read yet) is no longer true
// once the file is saved or deleted: never shown after, and a refusal still waiting of
// another file takes its place.
TEST_F(RefusedSavesTest, ANoticeOfAFileSavedSinceIsNeverShown)
{
    const std::string kIndex = "user://profiles/index.xml", kOther = "user://user/stats-v111.dat";
    for (bool deleted : {false, true}) {
        for (bool another_waits : {false, true}) {
            SCOPED_TRACE(std::string(deleted ? "deleted" : "saved") + (another_waits ? ", another waits" : ""));
            ReleaseHeldFiles();
            ResetFailedSaveNotice();
            for (const std::string &name : {kIndex, kOther}) {
                fs::remove_all(fs::path(Native(name)).parent_path());
                fs::create_directories(fs::path(Native(name)).parent_path());
            }
            ASSERT_TRUE(SaveFileReplacing(kIndex.c_str(), "old", 3));
            RaiseFailedSaveNotice(kIndex.c_str(), FailureInWords("its way is blocked"), FailedStep::Read);
            std::shared_ptr<void> blocked;
            if (another_waits) {
                fs::create_directories(fs::path(Native(kOther)) / "kept");
                blocked = Until([this, kOther] { fs::remove_all(Native(kOther)); });
                EXPECT_FALSE(SaveFileReplacing(kOther.c_str(), "new", 3));
            }
            if (deleted)
                EXPECT_TRUE(DeletePlayerFile(kIndex.c_str()));
            else
                EXPECT_TRUE(SaveFileReplacing(kIndex.c_str(), "newer", 5));
            std::string notice;
            const bool shown = TakeFailedSaveNotice(&notice);
            EXPECT_EQ(shown, another_waits) << notice;
            EXPECT_EQ(notice.find("profiles/index.xml"), std::string::npos) << notice;
            if (another_waits) {
                EXPECT_NE(notice.find("user/stats-v111.dat"), std::string::npos) << notice;
            }
        }
    }
}

// That a file cannot be read (nothing of it waits in the writer), once the player has read
// it, holds back no refusal told after it, and is not told again while it stands.
TEST_F(RefusedSavesTest, ANoticeThatAFileCannotBeReadHoldsBackNoRefusalAfterIt)
{
    const std::string kSave = "user://user/save-15.dat", kIndex = "user://profiles/index.xml";
    ReleaseHeldFiles();
    ResetFailedSaveNotice();
    RaiseFailedSaveNotice(kSave.c_str(), FailureInWords("it is a named pipe"), FailedStep::Read);
    std::string notice;
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_EQ(notice.rfind("Your progress cannot be read: \"user/save-15.dat\"", 0), 0u) << notice;
    RaiseFailedSaveNotice(kSave.c_str(), FailureInWords("it is a named pipe"), FailedStep::Read);
    EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
    RaiseFailedSaveNotice(kIndex.c_str(), FailureInWords("it is a named pipe"), FailedStep::Write);
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_EQ(notice.rfind("Your progress could not be saved: \"profiles/index.xml\"", 0), 0u) << notice;
    EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
}
