// The player's own links, made before the start: the run folder, data/ or a folder on
// the game's way beneath it (the developer's and program's folders, a folder the registry
// of player files holds) a link to a folder elsewhere (another disk). The start follows
// them once and holds what they lead to: the files behind them are read, written and
// listed, and what the run writes lands there. Nothing else the player keeps in data/
// is looked into or held. A link put in later, at a folder that was none at the
// start or over a held link, leads nowhere new: refused, or still the held folder. A
// player's folder that cannot be opened at all is said with what stands there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/fs/fs.h"
#include "core/fs/runfolder.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::FsTest;
using fstest::ReadNative;
using fstest::WriteNative;

namespace {

namespace fs = std::filesystem;

// The player's folder beneath data/: the developer's and the program's folders.
std::string PlayerPart()
{
    return std::string(OVI_GetUserDirectoryName(0)) + "/" + OVI_GetUserDirectoryName(1);
}

// A registry of the test's own, as the game's: the profiles (any name beneath
// profiles/, folders of any depth too) and the saved battle's folder.
int TestRegistry(const char *name)
{
    return strncmp(name, "user://profiles/", 16) == 0 || strncmp(name, "user://user/", 12) == 0 ? 1 : 0;
}

// The descriptors the process has open.
int OpenDescriptors()
{
    int count = 0;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        count++;
    }
    return count;
}

class HeldLinks : public FsTest {
protected:
    // A start as the program's: the engine, then the application's registry handed over.
    void StartWithRegistry()
    {
        StartEngine();
        OVE_SetPlayerPathCheck(TestRegistry);
    }
    void TearDown() override
    {
        FsTest::TearDown();
        OVFS_SetRoots(nullptr, nullptr);
    }
    // The bytes of an engine file; "-" when it does not open.
    static std::string Read(const char *name)
    {
        std::string bytes;
        return fstest::ReadEngineFile(name, &bytes) ? bytes : "-";
    }
    static bool Write(const char *name, const std::string &bytes)
    {
        return OVE_WriteFileReplacing(name, bytes.data(), bytes.size()) == OV_WRITE_DONE;
    }
};

// Moves the folder to the place elsewhere and puts a link to it in its place.
void MoveBehindALink(const std::string &folder, const std::string &elsewhere)
{
    fs::create_directories(fs::path(elsewhere).parent_path());
    fs::rename(folder, elsewhere);
    fs::create_directory_symlink(elsewhere, folder);
}

// Puts a link to target at the name in one step, over whatever link stands there.
void SwapInLink(const std::string &name, const std::string &target)
{
    const std::string fresh = name + ".fresh";
    fs::create_directory_symlink(target, fresh);
    fs::rename(fresh, name);
}

struct LinkCase {
    const char *what;
    bool absolute;     // the player data at an absolute path (a program started directly)
    const char *linked;  // the folder made a link, beneath the run folder
};

// Each folder on the way, from the run folder down to the player's profiles.
// "@" stands for the player's folder beneath data/, "@1" for its developer's folder.
const LinkCase kLinkCases[] = {
    {"the run folder", true, ""},
    {"data/", false, "data"},
    {"the developer's folder", false, "data/@1"},
    {"the player's folder", false, "data/@"},
    {"profiles/", false, "data/@/profiles"},
    {"profiles/ of a run folder elsewhere", true, "data/@/profiles"},
};

// The case's folder with the player's names put in.
std::string LinkedFolder(const LinkCase &c)
{
    std::string folder = c.linked;
    const size_t at = folder.find('@');
    if (at == std::string::npos)
        return folder;
    const bool developer = folder.compare(at, 2, "@1") == 0;
    return folder.replace(at, developer ? 2 : 1, developer ? OVI_GetUserDirectoryName(0) : PlayerPart());
}

TEST_F(HeldLinks, ThePlayersLinksMadeBeforeTheStartAreFollowedAndHeld)
{
    for (const LinkCase &c : kLinkCases) {
        SCOPED_TRACE(c.what);
        Restart();
        StopEngine();
        const std::string run = c.absolute ? fs::absolute("run").string() : std::string(".");
        const std::string away = fs::absolute("disk").string();
        const std::string player = run + "/data/" + PlayerPart();
        OVFS_SetRoots(nullptr, c.absolute ? (run + "/data").c_str() : nullptr);
        WriteNative(player + "/profiles/1.xml", "won campaign");
        WriteNative(player + "/user/save-15.dat", "saved battle");
        const std::string linked = run + (c.linked[0] ? "/" : "") + LinkedFolder(c);
        const std::string behind = away + "/" + fs::path(linked).filename().string();
        MoveBehindALink(linked, behind);
        // Where a path beneath the run folder truly is: behind the link when it passes it.
        auto real = [&](const std::string &path) {
            return path.compare(0, linked.size(), linked) == 0 ? behind + path.substr(linked.size()) : path;
        };
        StartWithRegistry();

        // The profile behind the link is read, and a win saved lands there.
        EXPECT_EQ(Read("user://profiles/1.xml"), "won campaign");
        EXPECT_TRUE(Write("user://profiles/1.xml", "won again"));
        EXPECT_EQ(ReadNative(real(player + "/profiles/1.xml")), "won again");
        EXPECT_TRUE(Write("user://profiles/index.xml", "index"));
        EXPECT_EQ(ReadNative(real(player + "/profiles/index.xml")), "index");
        const char *listed = ov->OV_CallExtension("ListPlayerFolder", "user://profiles");
        EXPECT_NE(listed ? std::string(listed).find("1.xml\n") : std::string::npos, std::string::npos);
        EXPECT_EQ(OVFS_PlayerRootProblem(), "");

        // A link put in place of a folder that was a folder at the start is refused;
        // nothing is written behind it.
        const std::string other = fs::absolute("other").string();
        fs::create_directories(other + "/user");
        fs::rename(real(player + "/user"), real(player + "/user-away"));
        fs::create_directory_symlink(other + "/user", real(player + "/user"));
        EXPECT_FALSE(Write("user://user/save-15.dat", "through the new link"));
        EXPECT_FALSE(fs::exists(other + "/user/save-15.dat"));

        // The held link pointed elsewhere during the run still leads where it led at the
        // start.
        fs::create_directories(other + "/swapped");
        SwapInLink(linked, other + "/swapped");
        EXPECT_TRUE(Write("user://profiles/1.xml", "after the swap"));
        EXPECT_EQ(ReadNative(real(player + "/profiles/1.xml")), "after the swap");
        EXPECT_TRUE(fs::is_empty(other + "/swapped"));
        StopEngine();
        fs::remove(linked);
        fs::remove_all(away);
        fs::remove_all(other);
        StartEngine();
    }
}

// A link beneath a held link is held too; one off the registry's way is not looked at,
// and one that leads back above within the registry's way is walked once, and the start
// ends.
TEST_F(HeldLinks, LinksBeneathALinkAndLoopsAreHeldOnce)
{
    StopEngine();
    const std::string away = fs::absolute("disk").string();
    WriteNative(away + "/player/profiles/1.xml", "deep");
    fs::remove_all("data/" + PlayerPart());
    fs::create_directory_symlink(away + "/player", "data/" + PlayerPart());
    fs::create_directory_symlink(away + "/saves", away + "/player/user");
    fs::create_directories(away + "/saves");
    fs::create_directory_symlink(fs::absolute("data"), away + "/player/loop");
    fs::create_directory_symlink(fs::absolute("data"), away + "/player/profiles/loop");
    StartWithRegistry();
    EXPECT_EQ(Read("user://profiles/1.xml"), "deep");
    EXPECT_TRUE(Write("user://user/save-15.dat", "saved"));
    EXPECT_EQ(ReadNative(away + "/saves/save-15.dat"), "saved");
    // The player's folder, user/ and profiles/loop, each seen by the start; not loop/,
    // which no file of the registry's lies in, nor the player's folder once more through
    // profiles/loop: the start looked into nothing behind a link, so saw no link there.
    EXPECT_EQ(OVFS_HeldLinkCount(), 3u);
}

// Only the game's own way is looked into: a link to /sys and to / beside the game's
// folder in data/, thousands of the player's folders there, and a link to /sys in the
// game's own folder that no registered file lies in, hold nothing; the profiles behind
// the player's link are held and saved there, with the same descriptors open as a start
// without any of it. A link put in during the run is the one said to be in the way.
TEST_F(HeldLinks, OnlyTheFoldersOnTheGamesWayAreLookedIntoAndHeld)
{
    const std::string away = fs::absolute("disk").string();
    auto place_profiles = [&] {
        WriteNative(away + "/profiles/1.xml", "won campaign");
        fs::remove_all("data/" + PlayerPart() + "/profiles");
        fs::create_directory_symlink(away + "/profiles", "data/" + PlayerPart() + "/profiles");
    };
    StopEngine();
    place_profiles();
    StartWithRegistry();
    const int plain = OpenDescriptors();
    ASSERT_EQ(OVFS_HeldLinkCount(), 1u);

    Restart();
    StopEngine();
    place_profiles();
    fs::create_directory_symlink("/sys", "data/sys");
    fs::create_directory_symlink("/", "data/root");
    for (int i = 0; i < 4100; i++)
        fs::create_directory("data/a" + std::to_string(i));
    fs::create_directory_symlink("/sys", "data/" + PlayerPart() + "/junk");
    StartWithRegistry();
    EXPECT_EQ(OVFS_HeldLinkCount(), 1u);
    EXPECT_EQ(OpenDescriptors(), plain);
    EXPECT_EQ(Read("user://profiles/1.xml"), "won campaign");
    EXPECT_TRUE(Write("user://profiles/1.xml", "won again"));
    EXPECT_EQ(ReadNative(away + "/profiles/1.xml"), "won again");

    const size_t mark = fstest::LogMark();
    fs::create_directories(away + "/later");
    fs::create_directory_symlink(away + "/later", "data/" + PlayerPart() + "/user");
    EXPECT_FALSE(Write("user://user/save-15.dat", "through the new link"));
    EXPECT_FALSE(fs::exists(away + "/later/save-15.dat"));
    EXPECT_TRUE(Write("user://profiles/2.xml", "new profile"));
    EXPECT_EQ(ReadNative(away + "/profiles/2.xml"), "new profile");
    EXPECT_EQ(fstest::CountLoggedSince(mark, "link"), 1) << fstest::LogSince(mark);
    EXPECT_TRUE(fstest::LoggedSince(mark, "user://user")) << fstest::LogSince(mark);
}

// The registry arrives after the start: what stands in the player's folder and on the
// way to it when it does is taken only as the start found it. A link put in meanwhile
// (where a folder stood, where nothing stood, or the player's own link re-pointed) is
// refused as any link in the way, and nothing is written behind it; the player's link
// left as it was is held.
TEST_F(HeldLinks, ALinkPutInBeforeTheRegistryArrivesIsNoLinkOfThePlayers)
{
    const struct {
        const char *what;
        bool link_at_start;   // profiles/ the player's link before the start
        bool folder_at_start; // else a folder (or, with neither, nothing)
        bool repoint;         // between the start and the registry: the link re-pointed
        bool held;            // the profiles behind a link the start saw are written
        bool player_swapped = false;  // the player's folder, on the way to profiles/, moved
                                      // to "other" and a link to it put in its place
    } cases[] = {
        {"a folder swapped for a link", false, true, true, false},
        {"a link where nothing stood", false, false, true, false},
        {"the player's link re-pointed", true, false, true, false},
        {"the player's link left as it was", true, false, false, true},
        {"the player's folder itself swapped for a link", false, true, false, false, true},
    };
    const std::string player = "data/" + PlayerPart();
    const std::string away = fs::absolute("disk").string();
    const std::string other = fs::absolute("other").string();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        StopEngine();
        fs::remove_all(player + "/profiles");
        fs::remove_all(away);
        fs::remove_all(other);
        fs::create_directories(away);
        fs::create_directories(other);
        if (c.link_at_start)
            fs::create_directory_symlink(away, player + "/profiles");
        else if (c.folder_at_start)
            fs::create_directories(player + "/profiles");
        StartEngine();
        if (c.repoint) {
            fs::remove_all(player + "/profiles.aside");
            if (fs::is_directory(fs::symlink_status(player + "/profiles")))
                fs::rename(player + "/profiles", player + "/profiles.aside");
            else
                fs::remove(player + "/profiles");
            fs::create_directory_symlink(other, player + "/profiles");
        }
        if (c.player_swapped) {
            fs::remove_all(other);
            fs::rename(player, other);
            fs::create_directory_symlink(other, player);
        }
        OVE_SetPlayerPathCheck(TestRegistry);
        const size_t mark = fstest::LogMark();
        EXPECT_EQ(Write("user://profiles/1.xml", "won campaign"), c.held);
        EXPECT_FALSE(fs::exists(other + "/1.xml")) << "written behind a link put in";
        EXPECT_FALSE(fs::exists(other + "/profiles/1.xml")) << "written behind a link put in";
        EXPECT_EQ(fs::exists(away + "/1.xml"), c.held);
        if (!c.held) {
            EXPECT_TRUE(fstest::LoggedSince(mark, "link")) << fstest::LogSince(mark);
        }
        StopEngine();
        if (c.player_swapped) {
            fs::remove(player);
            fs::rename(other, player);
        }
        fs::remove(player + "/profiles");
        fs::remove_all(player + "/profiles.aside");
        StartEngine();
    }
}

// The links held are few whatever the registry's tree holds: up to the limit each is
// held, one past it is refused as a link in the way.
TEST_F(HeldLinks, TheLinksHeldAreBoundedExactlyAtTheirLimit)
{
    const size_t most = 64;
    for (const size_t links : {most, most + 1}) {
        SCOPED_TRACE(std::to_string(links) + " links");
        Restart();
        StopEngine();
        const std::string away = fs::absolute("disk").string();
        for (size_t i = 0; i < links; i++) {
            const std::string n = std::to_string(i);
            WriteNative(away + "/" + n + "/1.xml", n);
            fs::create_directories("data/" + PlayerPart() + "/profiles");
            fs::create_directory_symlink(away + "/" + n, "data/" + PlayerPart() + "/profiles/l" + n);
        }
        const size_t mark = fstest::LogMark();
        StartWithRegistry();
        EXPECT_EQ(OVFS_HeldLinkCount(), most);
        size_t read = 0;
        for (size_t i = 0; i < links; i++)
            read += Read(("user://profiles/l" + std::to_string(i) + "/1.xml").c_str()) == std::to_string(i);
        EXPECT_EQ(read, most);
        // The limit reached is said once, naming it and the first link it refused.
        EXPECT_EQ(fstest::CountLoggedSince(mark, "At most 64 of the player's links are held in a run: the link "
                                                 "'user://profiles/l"),
                  links > most ? 1 : 0)
            << fstest::LogSince(mark);
    }
}

// A link the start did not see is not the player's, wherever it stands: in a folder
// made since the start (profiles/ absent then), in a folder past the start's look (8
// folders deep, 1,024 folders), each limit tried at it and one past; a limit reached is
// said, naming it. Nothing is written behind such a link.
TEST_F(HeldLinks, ALinkInAFolderTheStartDidNotSeeIsRefused)
{
    const std::string player = "data/" + PlayerPart();
    const std::string away = fs::absolute("disk").string();
    const struct {
        const char *what;
        std::string folder;  // where the link stands, beneath profiles/
        int fillers;         // folders beside it in profiles/, listed before it ("a0000"...)
        bool made_since;     // its folder made between the start and the registry
        bool held;
        const char *said;    // the limit's line, when it is reached
        int gone = 0;        // fillers removed between the start and the registry
    } cases[] = {
        {"a folder made since the start (profiles/ absent then)", "sub", 0, true, false, nullptr},
        {"a folder the start saw", "sub", 0, false, true, nullptr},
        // profiles/ is 1 deep beneath the player's folder: z/2/3/4/5/6 is 7 deep.
        {"7 folders deep", "z/2/3/4/5/6", 0, false, true, nullptr},
        {"8 folders deep", "z/2/3/4/5/6/7", 0, false, false,
         "The player's folder is looked into 8 folders deep at most: no link of the player's in "
         "'user://profiles/z/2/3/4/5/6/7' or below it is taken this run."},
        // The player's folder, profiles/, the fillers and z: 1,024 folders, then 1,025.
        {"the 1,024th folder looked into", "z", 1021, false, true, nullptr},
        {"the 1,025th folder", "z", 1022, false, false,
         "The player's folder is looked into 1024 folders at most: no link of the player's in 'user://profiles/z' "
         "or in a folder not looked into is taken this run."},
        // Folders removed after the start bring z within the registry's own walk: the
        // start did not see its link all the same.
        {"the 1,025th folder, folders removed before the registry", "z", 1022, false, false,
         "The player's folder is looked into 1024 folders at most: no link of the player's in 'user://profiles/z' "
         "or in a folder not looked into is taken this run.",
         10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        StopEngine();
        // Nothing else in the player's folder: the folders looked into are counted.
        fs::remove_all(player);
        fs::create_directories(player + "/profiles");
        fs::remove_all(away);
        WriteNative(away + "/kept.txt", "the player's");
        if (c.made_since)
            fs::remove_all(player + "/profiles");  // profiles/ absent at the start
        else
            fs::create_directories(player + "/profiles/" + c.folder);
        for (int i = 0; i < c.fillers; i++) {
            char name[16];
            snprintf(name, sizeof name, "a%04d", i);
            fs::create_directories(player + "/profiles/" + name);
        }
        // The link stands before the start, but where the start does not look; or is
        // put in after it, in a folder made since.
        if (!c.made_since)
            fs::create_directory_symlink(away, player + "/profiles/" + c.folder + "/link");
        const size_t mark = fstest::LogMark();
        StartEngine();
        if (c.made_since) {
            fs::create_directories(player + "/profiles/" + c.folder);
            fs::create_directory_symlink(away, player + "/profiles/" + c.folder + "/link");
        }
        for (int i = 0; i < c.gone; i++) {
            char name[16];
            snprintf(name, sizeof name, "a%04d", i);
            fs::remove(player + "/profiles/" + name);
        }
        OVE_SetPlayerPathCheck(TestRegistry);
        const std::string name = "user://profiles/" + c.folder + "/link/1.xml";
        EXPECT_EQ(OVFS_HeldLinkCount(), c.held ? 1u : 0u);
        EXPECT_EQ(Write(name.c_str(), "won campaign"), c.held);
        EXPECT_EQ(fs::exists(away + "/1.xml"), c.held) << "written behind a link the start did not see";
        EXPECT_EQ(Read((name.substr(0, name.size() - 5) + "kept.txt").c_str()), c.held ? "the player's" : "-");
        if (c.said) {
            EXPECT_EQ(fstest::CountLoggedSince(mark, c.said), 1) << fstest::LogSince(mark);
        } else {
            EXPECT_EQ(fstest::CountLoggedSince(mark, "at most"), 0) << fstest::LogSince(mark);
        }
    }
}

// A player's folder that cannot be opened: what stands there, in words; nothing is
// read or written for the run, and every failure carries the folder's reason.
TEST_F(HeldLinks, APlayersFolderThatCannotBeOpenedIsSaidWithWhatStandsThere)
{
    const struct {
        const char *what;
        std::function<void()> make;
        const char *said;
    } cases[] = {
        {"a link to a missing folder", [] { fs::create_directory_symlink("/nonexistent/orvex-disk", "data"); },
         "'./data' is a link to '/nonexistent/orvex-disk', which cannot be opened (No such file or directory)"},
        {"a file", [] { WriteNative("data", "x"); }, "'./data' is a file, not a folder"},
        {"a link to itself", [] { fs::create_directory_symlink("data", "data"); },
         "'./data' is a link to 'data', which cannot be opened (Too many levels of symbolic links)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        StopEngine();
        fs::remove_all("data");
        c.make();
        StartEngine();
        EXPECT_EQ(OVFS_PlayerRootProblem(), c.said);
        const char *reply = ov->OV_CallExtension("PlayerFolderProblem", nullptr);
        EXPECT_EQ(std::string(reply ? reply : "-"), c.said);
        EXPECT_FALSE(Write("user://profiles/1.xml", "lost"));
        EXPECT_EQ(Read("user://profiles/1.xml"), "-");
    }
    Restart();
    EXPECT_EQ(std::string(ov->OV_CallExtension("PlayerFolderProblem", nullptr)), "");
}

// A socket at the path (a fresh one, left bound: what a program's socket leaves).
void MakeSocket(const std::string &path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un at;
    memset(&at, 0, sizeof at);
    at.sun_family = AF_UNIX;
    snprintf(at.sun_path, sizeof at.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, (struct sockaddr *)&at, sizeof at), 0);
    close(fd);
}

// A player's folder that cannot be made: what stands at each folder of its way (the data
// home's game folder, or data/ itself) is said with its own words, the first that
// refused, never as a missing folder.
TEST_F(HeldLinks, APlayersFolderThatCannotBeMadeIsSaidWithTheFirstRefusal)
{
    struct Standing {
        const char *what;
        std::function<void(const std::string &)> make;
        std::string said;  // after "'<place>' "; "@" is the test's folder "home/file"
    };
    const std::vector<Standing> standing = {
        {"a file", [](const std::string &at) { WriteNative(at, "x"); }, "is a file, not a folder"},
        {"a named pipe", [](const std::string &at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
         "is a named pipe, not a folder"},
        {"a socket", [](const std::string &at) { MakeSocket(at); }, "is a socket, not a folder"},
        {"a dangling link", [](const std::string &at) { fs::create_symlink("/nonexistent/orvex-disk", at); },
         "is a link to '/nonexistent/orvex-disk', which cannot be opened (No such file or directory)"},
        {"a link to a file",
         [](const std::string &at) {
             WriteNative(fs::absolute("home/file").string(), "x");
             fs::create_symlink(fs::absolute("home/file"), at);
         },
         "is a link to '@', which is a file, not a folder"},
    };
    for (const bool above : {true, false}) {
        for (const Standing &c : standing) {
            SCOPED_TRACE(std::string(c.what) + (above ? " at the game's folder" : " at data/"));
            Restart();
            StopEngine();
            const std::string game = fs::absolute("home").string() + "/orvex-game";
            const std::string root = game + "/data";
            fs::create_directories(above ? fs::path(game).parent_path() : fs::path(game));
            const std::string at = above ? game : root;
            c.make(at);
            OVFS_SetRoots(nullptr, root.c_str());
            StartEngine();
            std::string said = c.said;
            if (said.find('@') != std::string::npos)
                said.replace(said.find('@'), 1, fs::absolute("home/file").string());
            const std::string expected = above ? "'" + root + "' cannot be made: '" + at + "' " + said
                                               : "'" + root + "' " + said;
            EXPECT_EQ(OVFS_PlayerRootProblem(), expected);
            EXPECT_FALSE(Write("user://profiles/1.xml", "lost"));
            StopEngine();
            OVFS_SetRoots(nullptr, nullptr);
            StartEngine();
        }
    }
}

}  // namespace
