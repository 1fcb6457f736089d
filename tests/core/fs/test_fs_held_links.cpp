// The player's own links, made before the start: the run folder, data/ or a folder
// beneath it a link to a folder elsewhere (another disk). The start follows them once and
// holds what they lead to: the files behind them are read, written and listed, and what
// the run writes lands there. A link put in later, at a folder that was none at the
// start or over a held link, leads nowhere new: refused, or still the held folder. A
// player's folder that cannot be opened at all is said with what stands there.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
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

class HeldLinks : public FsTest {
protected:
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
        StartEngine();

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

// A link beneath a held link is held too; one that leads back above is held once, and
// the start ends.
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
    StartEngine();
    EXPECT_EQ(Read("user://profiles/1.xml"), "deep");
    EXPECT_TRUE(Write("user://user/save-15.dat", "saved"));
    EXPECT_EQ(ReadNative(away + "/saves/save-15.dat"), "saved");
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

}  // namespace
