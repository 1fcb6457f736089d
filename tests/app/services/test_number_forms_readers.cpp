// Every spelling of a number (number_forms.h) through the readers of the files the game
// reads, each held to what its key means: a data file's whole and real keys, a player's
// file, a script value, a setting's size. Each gives the one answer of the rule of
// numbers in text (checked against the forms' own making in test_number_forms), held to
// its range, and says exactly where that answer is not the number as written.
#include "app/services/data-numbers.h"
#include "app/services/luaman.h"
#include "app/services/player-values.h"
#include "app/services/profile-numbers.h"
#include "core/settings-numbers.h"
#include "nnumber.h"
#include "ntextnumber.h"
#include "tests/core/number_forms.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <limits.h>
#include <math.h>

namespace {

using number_forms::Form;

TEST(NumberFormsReaders, DataFileKeysAnswerByTheRule)
{
    // A whole key from 0 to 100 (default 7), a real key from -100 to 100 (default 7).
    const DataKeyRange whole = {nullptr, "max_troopers", DATA_WHOLE, 0, 100, 7};
    const DataKeyRange real = {nullptr, "radius", DATA_REAL, -100, 100, 7};
    for (const Form &f : number_forms::All()) {
        SCOPED_TRACE("'" + f.text + "'");
        int i = 0;
        const nTextNumberStatus is = nTextReadInt(f.text.c_str(), &i, 0, 100, NTEXT_WHOLE_TEXT);
        const DataValueCheck w = DataCheckValue(whole, f.text.c_str());
        const bool default_taken = is == NTEXT_NO_NUMBER || is == NTEXT_TEXT_AFTER;
        EXPECT_EQ(w.value, default_taken ? 7.0 : (double)i);
        EXPECT_EQ(w.problem != nullptr, is != NTEXT_NUMBER) << (w.problem ? w.problem : "nothing said");
        if (w.problem) {
            EXPECT_STREQ(w.problem, nTextNumberProblem(is));
        }

        double d = 0;
        const nTextNumberStatus ds = nTextReadDoubleIn(f.text.c_str(), &d, -100, 100, NTEXT_WHOLE_TEXT);
        const DataValueCheck r = DataCheckValue(real, f.text.c_str());
        EXPECT_EQ(r.value, ds == NTEXT_NO_NUMBER || ds == NTEXT_TEXT_AFTER ? 7.0 : d);
        EXPECT_EQ(r.problem != nullptr, ds != NTEXT_NUMBER);
    }
}

TEST(NumberFormsReaders, PlayerFileNumbersAnswerByTheRule)
{
    const struct {
        ProfileNumberKind kind;
        int low, high;
    } kKinds[] = {
        {PROFILE_RATING, 0, kPlayerMaxRating},
        {PROFILE_TIME_MS, 0, kPlayerMaxTimeMs},
        {PROFILE_WHOLE, INT_MIN, INT_MAX},
    };
    for (const Form &f : number_forms::All()) {
        SCOPED_TRACE("'" + f.text + "'");
        for (const auto &k : kKinds) {
            int expected = 0;
            nTextReadInt(f.text.c_str(), &expected, k.low, k.high, NTEXT_WHOLE_TEXT);
            EXPECT_EQ(PlayerFileNumber("Profile 'forms.xml'", "!INFO", "time_active", "value", f.text.c_str(), k.kind),
                      expected);
        }
    }
}

TEST(NumberFormsReaders, ScriptValuesAnswerByTheRule)
{
    lua_State *L = luaL_newstate();
    ASSERT_NE(L, nullptr);
    for (const Form &f : number_forms::All()) {
        SCOPED_TRACE("'" + f.text + "'");
        lua_pushstring(L, f.text.c_str());
        double expected = 0;
        const nTextNumberStatus es = nTextReadDouble(f.text.c_str(), &expected, NTEXT_WHOLE_TEXT);
        nTextNumberStatus status;
        const double v = LuaNumber(L, -1, &status);
        EXPECT_EQ(status, es);
        // A text that is not wholly a number is none to a script, as Lua reads it.
        EXPECT_EQ(v, es == NTEXT_TEXT_AFTER ? 0.0 : expected);
        EXPECT_EQ(LuaToInt(L, -1), SaturatedInt(v));
        lua_pop(L, 1);
    }
    // A number Lua holds is itself; its one non-number is none.
    lua_pushnumber(L, 2147483647.5);
    nTextNumberStatus status;
    EXPECT_EQ(LuaNumber(L, -1, &status), 2147483647.5);
    EXPECT_EQ(status, NTEXT_NUMBER);
    lua_pushnumber(L, NAN);
    EXPECT_EQ(LuaNumber(L, -1, &status), 0.0);
    EXPECT_EQ(status, NTEXT_NO_NUMBER);
    lua_close(L);
}

TEST(NumberFormsReaders, SettingSizesAnswerByTheRule)
{
    const OVI_SettingRange *range = OVI_FindSettingRange("reference_resolution");
    ASSERT_NE(range, nullptr);
    const int low = (int)range->low, high = (int)range->high;
    for (const Form &f : number_forms::All()) {
        if (f.text.find('x') != std::string::npos)
            continue;  // the size's own separator
        SCOPED_TRACE("'" + f.text + "'");
        int side = 0;
        const nTextNumberStatus s = nTextReadInt(f.text.c_str(), &side, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT);
        const bool taken = s == NTEXT_NUMBER && side >= low && side <= high;
        const OVI_SettingValue width = OVI_CheckSettingValue(*range, (f.text + "x600").c_str());
        const OVI_SettingValue height = OVI_CheckSettingValue(*range, ("600x" + f.text).c_str());
        for (const OVI_SettingValue &v : {width, height}) {
            EXPECT_EQ(v.problem == nullptr, taken);
            EXPECT_TRUE(v.read);  // the default when not taken
        }
        if (taken) {
            EXPECT_EQ(width.width, side);
            EXPECT_EQ(height.height, side);
        }
    }
}

}  // namespace
