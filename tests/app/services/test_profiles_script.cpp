// The profile script functions, called through Lua: registration by the manager's
// start-up, every function with an active profile and without one, argument
// conversions (numbers as texts, texts as numbers, wrong types read as null or 0 without
// raising) and "AddProfile" when no file name is free.
#include "app/services/dataman.h"
#include "app/services/luaman.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

using datatest::DataTest;

namespace {

const char *const kNames[] = {
    "AddProfile", "SetProfile", "GetProfile", "DeleteProfile", "IsProfileNameValid", "ProfileNameRefusal", "GetNumberOfProfiles",
    "GetProfileValue", "ProfileValueExists", "ProfileTagExists", "SetProfileValue", "AddProfileTag",
    "RemoveProfileValue", "RemoveProfileCategory", "RemoveProfileTag", "IsProfileValueAcknowledged",
    "SetProfileValueAcknowledged", "SaveProfiles", "LoadProfiles", "GetValueNameByIndex",
    "GetNumberOfValuesInCategory", "SetGlobalValue", "GetGlobalValue", "SetStatisticsInt", "ChangeStatisticsInt",
    "GetStatisticsInt", "GetProfileNumber",
};

// One script call and what it gives back, written as Run renders it.
struct Step {
    const char *call;
    const char *result;
};

class ProfileScriptTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        profile_man().Clear();
        mkdir(UserPath("profiles").c_str(), 0755);
    }
    void TearDown() override
    {
        if (L_)
            lua_man.CloseLuaState(L_);
        profile_man().Clear();
        DataTest::TearDown();
    }
    void Open() { L_ = lua_man.OpenLuaState(0); }
    // Runs "return <call>" protected and renders the results: "nothing" for none, else
    // each as nil, true, false, a number or a quoted text, separated by commas; an error
    // as "error: <text>".
    std::string Run(const std::string &call)
    {
        int top = lua_gettop(L_);
        std::string chunk = "return " + call;
        if (luaL_loadstring(L_, chunk.c_str()) != 0 || lua_pcall(L_, 0, LUA_MULTRET, 0) != 0) {
            std::string error = "error: " + std::string(LuaErrorText(L_));
            lua_settop(L_, top);
            return error;
        }
        std::string out;
        for (int i = top + 1; i <= lua_gettop(L_); i++) {
            if (!out.empty())
                out += ",";
            switch (lua_type(L_, i)) {
            case LUA_TNIL: out += "nil"; break;
            case LUA_TBOOLEAN: out += lua_toboolean(L_, i) ? "true" : "false"; break;
            case LUA_TNUMBER: {
                char number[32];
                snprintf(number, sizeof number, "%.14g", lua_tonumber(L_, i));
                out += number;
                break;
            }
            case LUA_TSTRING: out += "'" + std::string(lua_tostring(L_, i)) + "'"; break;
            default: out += lua_typename(L_, lua_type(L_, i)); break;
            }
        }
        lua_settop(L_, top);
        return out.empty() ? "nothing" : out;
    }
    // The id of the active profile's category longer than a kilobyte, or "".
    static std::string LongCategory()
    {
        DMDatabase *db = prof ? prof->LockDatabase() : nullptr;
        for (int a = 0; db && a < db->GetNumberOfArrays(); a++)
            if (db->GetArray(a)->id && strlen(db->GetArray(a)->id) > 1024)
                return db->GetArray(a)->id;
        return "";
    }
    void RunSteps(const Step *steps, size_t count)
    {
        for (size_t i = 0; i < count; i++)
            EXPECT_EQ(Run(steps[i].call), steps[i].result) << "step " << i << ": " << steps[i].call;
    }
    lua_State *L_ = nullptr;
};

// A start-up adds the functions not there yet (all of them after the scripting manager's
// last stop), each once.
TEST_F(ProfileScriptTest, StartUpRegistersEveryFunctionAndLoads)
{
    const int before = lua_man.GetNumberOfFunctions();
    int there = 0;
    Open();
    for (const char *name : kNames)
        there += LuaManager::DoesLuaFunctionExist(L_, name) ? 1 : 0;
    lua_man.CloseLuaState(L_);
    L_ = nullptr;
    profile_man().Initialize();
    EXPECT_EQ(lua_man.GetNumberOfFunctions(), before + (int)std::size(kNames) - there);
    ASSERT_NE(prof, nullptr);
    Open();
    for (const char *name : kNames)
        EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(L_, name)) << name;
    EXPECT_EQ(Run("GetProfile(), GetNumberOfProfiles()"), "0,1");
}

TEST_F(ProfileScriptTest, EveryFunctionWithAnActiveProfile)
{
    profile_man().Initialize();
    Open();
    const Step steps[] = {
        {"GetProfile()", "0"},
        {"GetNumberOfProfiles()", "1"},
        {"GetProfileValue('!INFO', 'name', 'value')", "'Player'"},
        {"IsProfileNameValid('Player ')", "false"},
        {"IsProfileNameValid('  Ann ')", "true"},
        {"IsProfileNameValid()", "false"},
        {"AddProfile('  Ann  ')", "1"},  // trimmed, made active
        {"GetProfile()", "1"},
        {"GetProfileValue('!INFO', 'name', 'value')", "'Ann'"},
        {"SetProfile(0)", "true"},
        {"GetProfile()", "0"},
        {"SetProfile(2)", "false"},
        {"SetProfile(-1)", "false"},
        {"SetProfile(1e300)", "false"},  // saturates, stays outside the list
        {"SetProfile('1')", "true"},     // a text holding a number counts as that number
        {"GetProfile()", "1"},
        // Values: set, read, missing; numbers given as texts; null id or value ignored.
        {"SetProfileValue('C', 'a', 'k', 'v')", "nothing"},
        {"GetProfileValue('C', 'a', 'k')", "'v'"},
        {"GetProfileValue('C', 'a', 'x')", "nothing"},
        {"ProfileValueExists('C', 'a', 'k')", "true"},
        {"ProfileValueExists('C', 'a', 'x')", "false"},
        {"SetProfileValue('C', 5, 'k', 7)", "nothing"},
        {"GetProfileValue('C', '5', 'k')", "'7'"},
        {"SetProfileValue('C', 'b', 'k')", "nothing"},
        {"SetProfileValue('C', nil, 'k', 'v')", "nothing"},
        {"GetNumberOfValuesInCategory('C')", "2"},
        {"GetNumberOfValuesInCategory('none')", "0"},
        {"GetValueNameByIndex('C', 0)", "'a'"},
        {"GetValueNameByIndex('C', 1)", "'5'"},
        {"GetValueNameByIndex('C', 2)", "nothing"},
        {"GetValueNameByIndex('C', -1)", "nothing"},
        // Tags: a node without "tag" is not tagged; removing a tag removes the node.
        {"ProfileTagExists('C', 'a')", "false"},
        {"AddProfileTag('C', 'a')", "nothing"},
        {"ProfileTagExists('C', 'a')", "true"},
        {"GetProfileValue('C', 'a', 'tag')", "'1'"},
        {"RemoveProfileTag('C', 'a')", "true"},
        {"GetProfileValue('C', 'a', 'k')", "nothing"},
        {"RemoveProfileTag('C', 'a')", "false"},
        {"RemoveProfileValue('C', '5')", "true"},
        {"RemoveProfileValue('C', '5')", "false"},
        {"GetNumberOfValuesInCategory('C')", "0"},
        // Acknowledgements: a boolean or a number (0 is false); missing flag is false.
        {"IsProfileValueAcknowledged('N', 'intro')", "false"},
        {"SetProfileValueAcknowledged('N', 'intro', true)", "nothing"},
        {"IsProfileValueAcknowledged('N', 'intro')", "true"},
        {"SetProfileValueAcknowledged('N', 'intro', 0)", "nothing"},
        {"IsProfileValueAcknowledged('N', 'intro')", "false"},
        {"SetProfileValueAcknowledged('N', 'intro', 1)", "nothing"},
        {"IsProfileValueAcknowledged('N', 'intro')", "true"},
        {"SetProfileValueAcknowledged('N', 'intro')", "nothing"},
        {"IsProfileValueAcknowledged('N', 'intro')", "false"},
        {"RemoveProfileCategory('N')", "true"},
        {"RemoveProfileCategory('N')", "false"},
        // Statistics come back as texts; numbers saturate at the int32 limits.
        {"GetStatisticsInt('kills')", "'0'"},
        {"ChangeStatisticsInt('kills', 5)", "nothing"},
        {"GetStatisticsInt('kills')", "'5'"},
        {"SetStatisticsInt('kills', -3)", "nothing"},
        {"GetStatisticsInt('kills')", "'-3'"},
        {"SetStatisticsInt('big', 1e300)", "nothing"},
        {"ChangeStatisticsInt('big', 1)", "nothing"},
        {"GetStatisticsInt('big')", "'2147483647'"},
        {"ChangeStatisticsInt('low', -1e300)", "nothing"},
        {"GetStatisticsInt('low')", "'-2147483648'"},
        // Global values of the index.
        {"GetGlobalValue('K')", "nothing"},
        {"SetGlobalValue('K', 'v')", "nothing"},
        {"GetGlobalValue('K')", "'v'"},
        // Wrong types read as null or 0, never raise.
        {"GetProfileValue({}, {}, {})", "nothing"},
        {"SetProfileValue({}, print, {}, {})", "nothing"},
        {"ProfileValueExists(true, false, {})", "false"},
        {"GetStatisticsInt({})", "'0'"},
        {"GetValueNameByIndex({}, {})", "nothing"},
        {"SetProfile({})", "true"},
        {"GetProfile()", "0"},
    };
    RunSteps(steps, sizeof steps / sizeof steps[0]);
}

// "GetProfileNumber" reads by the game's rule, held to what the number counts, and says
// each bad value once (one line per value and reading, however often it is read); wrong
// argument types read as null without raising.
TEST_F(ProfileScriptTest, ProfileNumbersByTheGamesRule)
{
    profile_man().Initialize();
    Open();
    struct Case {
        const char *text;
        const char *rating, *count;
        int lines;            // said: a line for each distinct reading of a bad value
        const char *problem;  // what the first line says, and what it read as
    } cases[] = {
        {"3", "3", "3", 0, nullptr},
        {" 12 ", "5", "12", 1, "out of range; read as 5"},
        {"0x5", "0", "0", 1, "not a decimal number; read as 0"},
        {"1e1", "5", "10", 1, "out of range; read as 5"},  // one number: ten
        {"inf", "0", "0", 1, "not a decimal number; read as 0"},
        {"1e999", "5", "1000000000", 2, "out of range; read as 1000000000"},
        {"1e99", "5", "1000000000", 2, "out of range; read as 1000000000"},
        {"1e9", "5", "1000000000", 1, "out of range; read as 5"},
        {"0.5", "0", "0", 1, "not a whole number; read as 0"},
        {"1e-400", "0", "0", 1, "not a whole number; read as 0"},
        {"-4", "0", "0", 1, "out of range; read as 0"},
        {"2abc", "2", "2", 1, "not wholly a number; read as 2"},
        {"99999999999", "5", "1000000000", 2, "out of range; read as 1000000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        prof->SetValue("missions", "M", "n", c.text);
        for (int again = 0; again < 2; again++) {
            EXPECT_EQ(Run("GetProfileNumber('missions', 'M', 'n', 'rating')"), c.rating);
            EXPECT_EQ(Run("GetProfileNumber('missions', 'M', 'n', 'count')"), c.count);
            EXPECT_EQ(Run("GetProfileNumber('missions', 'M', 'n')"), c.count);
        }
        const std::string said = "value '" + std::string(c.text) + "' of missions 'M' key 'n' is ";
        EXPECT_EQ(datatest::CountContaining(said), c.lines) << datatest::Dump();
        if (c.problem) {
            EXPECT_EQ(datatest::CountContaining(said + c.problem + ".\n"), 1) << datatest::Dump();
        }
    }
    EXPECT_EQ(Run("GetProfileNumber('missions', 'M', 'absent', 'rating')"), "0");
    EXPECT_EQ(Run("GetProfileNumber({}, print, nil, 3)"), "0");
    EXPECT_EQ(Run("GetProfileNumber()"), "0");
}

TEST_F(ProfileScriptTest, SaveDeleteAndLoadThroughScripts)
{
    profile_man().Initialize();
    Open();
    const Step steps[] = {
        {"AddProfile('Ann')", "1"},
        {"SaveProfiles()", "nothing"},
        {"DeleteProfile(7)", "nothing"},  // outside the list: nothing
        {"GetNumberOfProfiles()", "2"},
        {"DeleteProfile(1)", "nothing"},  // saved: marked, its file stays until the next save
        {"GetNumberOfProfiles()", "1"},
        {"GetProfile()", "0"},
    };
    RunSteps(steps, sizeof steps / sizeof steps[0]);
    EXPECT_TRUE(ExistsNative(UserPath("profiles/2.xml")));
    EXPECT_EQ(profile_man().GetNumberOfMarkedProfiles(), 1);
    EXPECT_EQ(Run("LoadProfiles()"), "nothing");  // forgets the mark; the index still lists Ann
    EXPECT_EQ(Run("GetNumberOfProfiles()"), "2");
    EXPECT_EQ(Run("DeleteProfile(1)"), "nothing");
    EXPECT_EQ(Run("SaveProfiles()"), "nothing");
    EXPECT_FALSE(ExistsNative(UserPath("profiles/2.xml")));
    EXPECT_EQ(Run("LoadProfiles()"), "nothing");
    EXPECT_EQ(Run("GetNumberOfProfiles(), GetProfileValue('!INFO', 'name', 'value')"), "1,'Player'");
}

TEST_F(ProfileScriptTest, EveryFunctionWithoutAnActiveProfile)
{
    RegisterProfileScriptFunctions();
    Open();
    ASSERT_EQ(prof, nullptr);
    const Step steps[] = {
        {"GetProfile()", "-1"},
        {"GetNumberOfProfiles()", "0"},
        {"SetProfile(0)", "false"},
        {"DeleteProfile(0)", "nothing"},
        {"IsProfileNameValid('Ann')", "true"},
        {"GetProfileValue('!INFO', 'name', 'value')", "nothing"},
        {"ProfileValueExists('!INFO', 'name', 'value')", "false"},
        {"ProfileTagExists('C', 'a')", "false"},
        {"SetProfileValue('C', 'a', 'k', 'v')", "nothing"},
        {"AddProfileTag('C', 'a')", "nothing"},
        {"RemoveProfileValue('C', 'a')", "false"},
        {"RemoveProfileCategory('C')", "false"},
        {"RemoveProfileTag('C', 'a')", "false"},
        {"IsProfileValueAcknowledged('C', 'a')", "false"},
        {"SetProfileValueAcknowledged('C', 'a', true)", "nothing"},
        {"GetValueNameByIndex('C', 0)", "nothing"},
        {"GetNumberOfValuesInCategory('C')", "0"},
        {"SetStatisticsInt('s', 3)", "nothing"},
        {"ChangeStatisticsInt('s', 3)", "nothing"},
        {"GetStatisticsInt('s')", "'0'"},
        {"GetProfileNumber('missions', 'M', 'rating', 'rating')", "0"},
        {"GetGlobalValue('K')", "nothing"},
        {"SetGlobalValue('K', 'v')", "nothing"},
        {"GetGlobalValue('K')", "'v'"},
    };
    RunSteps(steps, sizeof steps / sizeof steps[0]);
    EXPECT_EQ(ListTree(UserPath("profiles")).size(), 0u);  // nothing was written
    // Adding a profile gives the manager its first, active profile.
    EXPECT_EQ(Run("AddProfile(' Ann')"), "0");
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(Run("GetProfile(), GetProfileValue('!INFO', 'name', 'value')"), "0,'Ann'");
}

TEST_F(ProfileScriptTest, AddProfileGivesMinusOneWhenAllNamesAreTaken)
{
    for (int n = 1; n <= PROFILE_MAX_FILES; n++)
        ASSERT_TRUE(WriteNative(UserPath("profiles/" + std::to_string(n) + ".xml"), "<root/>"));
    profile_man().Initialize();
    Open();
    EXPECT_EQ(Run("AddProfile('Zed')"), "-1");
    EXPECT_EQ(Run("GetNumberOfProfiles(), GetProfile()"), "64,0");
    EXPECT_EQ(datatest::CountMessages("Too many profiles files in <userdata>/profiles folder.\n"), 1);
}

}  // namespace

// A script gives the profile, its statistics and the index their largest texts (a value,
// a statistic's name, a category and a setting of two megabytes each): the save writes
// them held to what the reader reads whole, and the next load reads both files whole,
// keeps nothing aside and gives back exactly what was held. A second save holds nothing.
TEST_F(ProfileScriptTest, LargestTextsOfAScriptReadBackAsHeld)
{
    profile_man().Initialize();
    Open();
    const char kScript[] =
        "big = string.rep('N', 2 * 1024 * 1024)\n"
        "SetProfileValue('C', 'a', 'k', big)\n"
        "SetStatisticsInt(big, 7)\n"
        "AddProfileTag(big, 'b')\n"
        "SetGlobalValue('G', big)\n"
        "SaveProfiles()\n"
        "held = { GetProfileValue('C', 'a', 'k'), GetValueNameByIndex('STATS', 0), GetGlobalValue('G') }\n";
    datatest::ClearMessages();
    ASSERT_EQ(luaL_dostring(L_, kScript), 0) << LuaErrorText(L_);
    EXPECT_EQ(datatest::CountContaining("so that it reads back whole"), 4) << datatest::Dump().substr(0, 4000);
    // Held, and held no shorter than a megabyte less the tag around it.
    EXPECT_EQ(Run("#held[1] < #big and #held[1] > 1048000, #held[2] > 1048000, #held[3] > 1048000"), "true,true,true");
    EXPECT_EQ(Run("GetStatisticsInt(held[2])"), "'7'");
    const std::string category = LongCategory();
    EXPECT_GT(category.size(), 1048000u);
    datatest::ClearMessages();
    ASSERT_EQ(luaL_dostring(L_, "LoadProfiles()"), 0) << LuaErrorText(L_);
    EXPECT_EQ(datatest::CountContaining("Parsing error"), 0) << datatest::Dump().substr(0, 4000);
    for (const std::string &file : ListTree(UserPath("profiles")))
        EXPECT_EQ(file.find(".bad"), std::string::npos) << file;
    const Step read_back[] = {
        {"GetProfileValue('C', 'a', 'k') == held[1]", "true"},
        {"GetValueNameByIndex('STATS', 0) == held[2]", "true"},
        {"GetStatisticsInt(held[2])", "'7'"},
        {"GetGlobalValue('G') == held[3]", "true"},
    };
    RunSteps(read_back, sizeof read_back / sizeof read_back[0]);
    EXPECT_TRUE(LongCategory() == category);
    EXPECT_TRUE(prof->TagExists(category.c_str(), "b"));
    datatest::ClearMessages();
    ASSERT_EQ(luaL_dostring(L_, "SaveProfiles()"), 0) << LuaErrorText(L_);
    EXPECT_EQ(datatest::CountContaining("reads back whole"), 0) << datatest::Dump().substr(0, 4000);
}
