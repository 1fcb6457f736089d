// Whatever a crash or anyone else left at the temporary name of a player's file (a hard
// or symbolic link to a file outside, a link to a folder or to nothing, a named pipe, a
// folder, a stale file), the one writer makes the save and writes nothing through it.
// The names are the registry's own: each singleton name, and the first and the last of
// each numbered run.
#include "tests/game/game_fixture.h"
#include "tests/support/leftovers.h"
#include "tests/support/write_siblings.h"

#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/player-writer.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Native(const std::string &name)
{
    char *native = OV_ConvertStaticPathToNativeOSPath(name.c_str());
    std::string path = native ? native : "";
    nStringFree(native);
    return path;
}

std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<none>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The registry's names with every run of digits as '#': one shape per numbered run.
std::string Shape(const std::string &name)
{
    std::string shape;
    for (char c : name)
        if (!(c >= '0' && c <= '9'))
            shape += c;
        else if (shape.empty() || shape.back() != '#')
            shape += '#';
    return shape;
}

// Each singleton name, and the first and last name of each numbered run.
std::vector<std::string> NamesToTry()
{
    std::map<std::string, std::vector<std::string>> runs;
    std::vector<std::string> order;
    for (const std::string &name : RegisteredPlayerPaths()) {
        const std::string shape = Shape(name);
        if (runs[shape].empty())
            order.push_back(shape);
        runs[shape].push_back(name);
    }
    std::vector<std::string> names;
    for (const std::string &shape : order) {
        names.push_back(runs[shape].front());
        if (runs[shape].size() > 1)
            names.push_back(runs[shape].back());
    }
    return names;
}

class PlayerFileLeftovers : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
        InstallPlayerPathCheck();
    }
};

// Every registered file x every leftover x where it stands (the name an older run used,
// "<file>.tmp", or the name a write is about to take, put there at that very step): the
// save is made, nothing is written through, and what stood there stays. The start's
// clearing that follows takes only what a cut write of ours can have left, a regular
// file at a sibling's name: a player's folder, pipe or link stays.
TEST_F(PlayerFileLeftovers, NothingAtATemporaryNameIsWrittenThroughOrTaken)
{
    using testsupport::Leftovers;
    const std::string outside = fs::absolute("outside.txt").string();
    const std::vector<std::string> names = NamesToTry();
    ASSERT_GE(names.size(), Leftovers().size()) << "too few registered names to try every leftover";
    // Every name meets one leftover at each place, and every leftover is met by several names.
    for (size_t i = 0; i < names.size(); i++) {
        for (const bool at_candidate : {false, true}) {
            const std::string &name = names[i];
            const testsupport::Leftover &leftover = Leftovers()[(i + at_candidate) % Leftovers().size()];
            SCOPED_TRACE(name + ": " + leftover.what + (at_candidate ? " at the name about to be taken" : " at '.tmp'"));
            testsupport::MakeOutside(outside);
            const std::string native = Native(name);
            ASSERT_FALSE(native.empty());
            fs::create_directories(fs::path(native).parent_path());
            std::string temp = native + ".tmp";
            const std::string text = "saved as " + name + (at_candidate ? " again" : "");
            if (at_candidate) {
                testsupport::PlantAtCandidate plant([&](const std::string &at) {
                    temp = at;
                    EXPECT_EQ(leftover.make(at, outside), 0) << at;
                });
                EXPECT_TRUE(SaveFileReplacing(name.c_str(), text.data(), text.size(), false));
            } else {
                ASSERT_EQ(leftover.make(temp, outside), 0) << temp;
                EXPECT_TRUE(SaveFileReplacing(name.c_str(), text.data(), text.size(), false));
            }
            EXPECT_EQ(Bytes(native), text);
            struct stat before;
            ASSERT_EQ(lstat(temp.c_str(), &before), 0) << "what stood at the name is left";
            EXPECT_EQ(testsupport::WriteSiblingsOf(native, true), std::vector<std::string>{temp});
            EXPECT_TRUE(testsupport::OutsideUntouched(outside));

            RemoveUnfinishedWrites(nullptr);
            struct stat after;
            const bool stays = lstat(temp.c_str(), &after) == 0;
            EXPECT_EQ(stays, !S_ISREG(before.st_mode)) << "only a regular file is a cut write's";
            if (stays) {
                EXPECT_EQ(before.st_ino, after.st_ino);
            }
            EXPECT_EQ(Bytes(native), text);
            EXPECT_TRUE(testsupport::OutsideUntouched(outside));
            fs::remove_all(temp);
        }
    }
}

}  // namespace
