// Every line that warns is logged at warning level and counted, whoever says it: the
// engine's and a script's plain prints that begin with the warning word, a script's
// number that holds a NUL, an effect's parameters, a component property's value out of
// its range (in a developer run and in any other). Each case makes its warning happen
// and reads the console's warning count (the closing count of the log), the level of
// the stored line and the run's list of warning lines ("LogLines").
#include "app/services/prog.h"
#include "app/ui/partfx.h"
#include "core/console.h"
#include "core/ov_state.h"
#include "tests/app/services/app_engine_fixture.h"
#include "tests/app/ui/comp_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string.h>
#include <string>

namespace {

using namespace comptest;

class WarningsCounted : public CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        StartUI();
        screen_ = MakeScreen("Warns", "CreateComp ('Listbox', 'l')\n");
        ASSERT_NE(screen_->ui, nullptr);
        pbman.Init();
    }
    void TearDown() override
    {
        pbman.Shutdown();
        prog.parms.developer_mode = 1;
        ov_state.verbose_level = 0;
        ov_con.min_level = 0;
        CompTest::TearDown();
    }
    Screen *screen_ = nullptr;
};

// The level of the last stored line that holds the fragment (a popup's "OV: " repeat
// aside); -1 for none.
int LevelOfLine(const std::string &fragment)
{
    for (auto l = ov_con.lines.rbegin(); l != ov_con.lines.rend(); ++l)
        if (l->text && strncmp(l->text, "OV: ", 4) != 0 && strstr(l->text, fragment.c_str()))
            return l->level;
    return -1;
}

// Stored lines a popup printed ("OV: ...").
int PopupLines()
{
    int n = 0;
    for (const ovConsole::line_t &l : ov_con.lines)
        n += l.text && strncmp(l.text, "OV: ", 4) == 0;
    return n;
}

bool NamedAsWarning(const std::string &fragment)
{
    const char *lines = ov->OV_CallExtension("LogLines", "WARNING");
    return lines && strstr(lines, fragment.c_str());
}

TEST_F(WarningsCounted, EveryWarningIsCountedWhoeverSaysIt)
{
    UISet *set = screen_->ui;
    const struct {
        const char *who;
        int developer;  // the run's developer mode
        int verbose;    // the verbose level: 1 lets only warnings and above through
        std::function<void()> warn;
        const char *said;
    } cases[] = {
        {"the engine's plain print", 1, 0, [] { ov->OV_Printf("WARNING: the engine warns of %d things\n", 3); },
         "WARNING: the engine warns of 3 things"},
        {"a plain print at verbose level WARNING", 0, 1, [] { ov->OV_Printf("%s", "WARNING: printed at level 1\n"); },
         "WARNING: printed at level 1"},
        {"a script's own print", 1, 0, [&] { ASSERT_TRUE(Run(set, "Print ('WARNING: a script warns')")); },
         "WARNING: a script warns"},
        {"a script's print in another case", 0, 0, [&] { ASSERT_TRUE(Run(set, "Print ('Warning: said softly')")); },
         "Warning: said softly"},
        {"a script's number with a NUL", 1, 0, [&] { ASSERT_TRUE(Run(set, "OV_SetAlpha ('0.5\\0junk')")); },
         "the number '0.5\\0junk' holds a NUL"},
        {"an effect's number", 0, 0,
         [] {
             apptest::WriteFile("fxs/warns-value.lua", "FXParm ('speed', '4x', 1)");
             ASSERT_NE(pbman.GetFX("fxs/warns-value.lua"), nullptr);
         },
         "WARNING: burst parm 'speed' value '4x' is not wholly a number"},
        {"an effect's unknown parameter", 1, 0,
         [] {
             apptest::WriteFile("fxs/warns-key.lua", "FXParm ('spede', 4, 4)");
             ASSERT_NE(pbman.GetFX("fxs/warns-key.lua"), nullptr);
         },
         "WARNING: unknown burst parm 'spede'"},
        {"a property's value out of range, developer run", 1, 0,
         [&] { ASSERT_TRUE(Run(set, "SetProperty ('l:listbox.padding_top', -4e9)")); },
         "listbox.padding_top of 'l' given -4e+09 is outside its range"},
        {"a property's value out of range, player's run", 0, 0,
         [&] { ASSERT_TRUE(Run(set, "SetProperty ('l:listbox.padding_bottom', 5e9)")); },
         "listbox.padding_bottom of 'l' given 5e+09 is outside its range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.who);
        prog.parms.developer_mode = c.developer;
        ov_state.verbose_level = c.verbose;
        ov_con.min_level = (int16_t)c.verbose;
        const int warnings = ov_con.level_count[OV_WARNING];
        const int popups = PopupLines();
        c.warn();
        EXPECT_EQ(ov_con.level_count[OV_WARNING], warnings + 1) << "counted once";
        EXPECT_EQ(LevelOfLine(c.said), OV_WARNING);
        EXPECT_TRUE(NamedAsWarning(c.said));
        if (!c.developer) {
            EXPECT_EQ(PopupLines(), popups) << "no popup outside a developer run";
        }
        ov_state.verbose_level = 0;
        ov_con.min_level = 0;
    }
}

// Only a text that begins with the warning word is one: a popup's "OV: " line repeats a
// warning already counted at its own level, and a line that mentions warnings is news.
TEST_F(WarningsCounted, ALineThatOnlyMentionsAWarningIsNotOne)
{
    const int warnings = ov_con.level_count[OV_WARNING];
    ov->OV_Printf("AI player: logged at warning level or above: none\n");
    ov->OV_Printf("OV: WARNING: repeated by a popup\n");
    ASSERT_STREQ(ov_con.lines.back().text, "OV: WARNING: repeated by a popup\n");
    EXPECT_EQ(ov_con.lines.back().level, OV_INFO);
    ov->OV_Printf("%s", "The word WARNING inside a line\n");
    EXPECT_EQ(ov_con.level_count[OV_WARNING], warnings);
    // At verbose level WARNING a plain line stays unprinted and returns 0.
    ov_state.verbose_level = 1;
    EXPECT_EQ(ov->OV_Printf("%s", "plain news\n"), 0);
    EXPECT_EQ(ov->OV_Printf("plain news %d\n", 2), 0);
    EXPECT_GT(ov->OV_Printf("%s", "WARNING: not lost\n"), 0);
    ov_state.verbose_level = 0;
    EXPECT_EQ(LevelOfLine("plain news"), -1);
    EXPECT_EQ(ov_con.level_count[OV_WARNING], warnings + 1);
}

}  // namespace
