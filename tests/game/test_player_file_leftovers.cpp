// Whatever a crash or anyone else left at the temporary name of a player's file (a hard
// or symbolic link to a file outside, a link to a folder or to nothing, a named pipe, a
// folder, a stale file), the one writer makes the save and writes nothing through it.
// The names are the registry's own: each singleton name, and the first and the last of
// each numbered run.
#include "tests/game/game_fixture.h"
#include "tests/support/leftovers.h"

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

TEST_F(PlayerFileLeftovers, NothingAtATemporaryNameIsWrittenThrough)
{
    using testsupport::Leftovers;
    const std::string outside = fs::absolute("outside.txt").string();
    const std::vector<std::string> names = NamesToTry();
    ASSERT_GE(names.size(), Leftovers().size()) << "too few registered names to try every leftover";
    // Every name meets one leftover, and every leftover is met by several names.
    for (size_t i = 0; i < names.size(); i++) {
        const std::string &name = names[i];
        const testsupport::Leftover &leftover = Leftovers()[i % Leftovers().size()];
        SCOPED_TRACE(name + ": " + leftover.what);
        testsupport::MakeOutside(outside);
        const std::string native = Native(name);
        ASSERT_FALSE(native.empty());
        fs::create_directories(fs::path(native).parent_path());
        const std::string temp = native + ".tmp";
        ASSERT_EQ(leftover.make(temp, outside), 0) << temp;
        const std::string text = "saved as " + name;
        EXPECT_TRUE(SaveFileReplacing(name.c_str(), text.data(), text.size(), false));
        EXPECT_EQ(Bytes(native), text);
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << "the temporary is left";
        EXPECT_TRUE(testsupport::OutsideUntouched(outside));
    }
}

}  // namespace
