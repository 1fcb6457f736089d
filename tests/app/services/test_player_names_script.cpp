// A UI script run by the Lua manager reaches the player's folder only through the
// engine's gate: every extension command and the file call it can make with a name
// that leads out of its folder is refused and said once, and nothing anywhere changes;
// the registry's patterns take no such name.
#include "tests/app/services/app_engine_fixture.h"

#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/luaman.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using apptest::AppEngineTest;
using apptest::CountLogged;

namespace fs = std::filesystem;

namespace {

// The registry's patterns the names below are tried against (as the program registers
// them: the developer tools' tree, the download cache).
const PlayerFile kDevEdits("dev-edits/**");
const PlayerFile kCache("cache/*");

// Every entry under the working folder with its kind and bytes.
std::map<std::string, std::string> Tree()
{
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator("."); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path &p = it->path();
        if (p.string().find("/logs") != std::string::npos)
            continue;  // the run's own log
        std::string what = "folder";
        if (fs::is_symlink(p)) {
            what = "link";
            it.disable_recursion_pending();
        } else if (!fs::is_directory(p)) {
            std::ifstream in(p, std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            what = "file:" + bytes.str();
        }
        tree[p.string()] = what;
    }
    return tree;
}

class PlayerNamesScriptTest : public AppEngineTest {
protected:
    void SetUp() override
    {
        AppEngineTest::SetUp();
        Start();
        InstallPlayerPathCheck();
        L = lua_man.OpenLuaState(0);
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override
    {
        lua_man.CloseLuaState(L);
        AppEngineTest::TearDown();
    }
    lua_State *L = nullptr;
};

TEST_F(PlayerNamesScriptTest, AScriptsNamesThatLeaveTheirFolderAreRefusedSaidAndTouchNothing)
{
    // What a plain joining of each name with the player's folder would reach.
    fs::create_directories("outside");
    std::ofstream("outside/a.txt") << "outside a";
    std::ofstream("outside/b.txt") << "outside b";
    ASSERT_TRUE(ov->OV_CreateDirectory("user://dev-edits/a"));
    struct Name {
        const char *name;
        const char *why;
    };
    const std::vector<Name> names = {
        {"user://dev-edits/../../../../outside/a.txt", "it has a '..' part, which leads out of its folder"},
        {"user://../../../outside/b.txt", "it has a '..' part, which leads out of its folder"},
        {"user://dev-edits/a/../b", "it has a '..' part, which leads out of its folder"},
        {"user://dev-edits/.", "it has a '.' part"},
        {"user://dev-edits/a//b", "it has an empty part ('//')"},
        {"user:///outside/a.txt", "it is an absolute path"},
        {"user://dev-edits/a/", "it ends in '/'"},
    };
    // Each script call, and the words the engine says its operation with.
    const std::vector<std::pair<std::string, std::string>> calls = {
        {"OV_CallExtension ('ClearLeftover', name)", "clearing"},
        {"OV_CallExtension ('ListPlayerFolder', name)", "listing"},
        {"OV_CallExtension ('FileKind', name)", "asking what is there"},
        {"OV_CallExtension ('ReplaceFile', name)", "writing"},
        {"OV_FileExists (name)", "reading"},
    };
    const std::map<std::string, std::string> before = Tree();
    for (const Name &n : names) {
        for (const auto &call : calls) {
            SCOPED_TRACE(std::string(n.name) + " " + call.first);
            const std::string said = std::string("Refused the name '") + n.name + "' in the player's folder (" +
                                     call.second + "): " + n.why + ".";
            const int said_before = CountLogged(said);
            const std::string script = std::string("local name = '") + n.name + "'\nresult = " + call.first + "\n";
            ASSERT_TRUE(lua_man.ExecLuaString(L, script.c_str()));
            lua_getfield(L, LUA_GLOBALSINDEX, "result");
            // Nothing for a command; 0 (no file) for OV_FileExists.
            EXPECT_TRUE(lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 0));
            lua_pop(L, 1);
            EXPECT_EQ(CountLogged(said), said_before + 1);
            EXPECT_EQ(Tree(), before);
        }
        // No pattern of the registry takes the name.
        EXPECT_FALSE(IsRegisteredPlayerPath(n.name)) << n.name;
    }
    // The patterns still take the names that keep to their folders.
    EXPECT_TRUE(IsRegisteredPlayerPath("user://dev-edits/ui/main-menu.lua"));
    EXPECT_TRUE(IsRegisteredPlayerPath("user://cache/..picture"));
    EXPECT_FALSE(IsRegisteredPlayerPath("user://cache/.."));
    EXPECT_FALSE(IsRegisteredPlayerPath("user://cache/."));
    EXPECT_FALSE(IsRegisteredPlayerPath("user://cache/a/b"));
}

}  // namespace
