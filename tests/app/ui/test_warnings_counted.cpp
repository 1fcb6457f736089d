// Every line that warns is logged at warning level and counted, whoever says it: the
// engine's, a script's and the console's plain prints with a line that begins with the
// warning word (on any line of the print, after any blanks), a script's
// number that holds a NUL, an effect's parameters, a component property's value out of
// its range or with a NUL inside (in a developer run and in any other), each said once,
// whole. Each case makes its warning happen
// and reads the console's warning count (the closing count of the log), the level of
// the stored line and the run's list of warning lines ("LogLines").
#include "app/services/prog.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "core/console.h"
#include "core/ov_state.h"
#include "tests/app/services/app_engine_fixture.h"
#include "tests/app/ui/comp_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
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
        {"a property's value with a NUL, developer run", 1, 0,
         [&] { ASSERT_TRUE(Run(set, "SetProperty ('l:alpha', '0.2\\0junk')")); },
         "alpha of 'l' given '0.2\\0junk' is not wholly a number"},
        {"a property's value with a NUL, player's run", 0, 0,
         [&] { ASSERT_TRUE(Run(set, "SetProperty ('l:color.g', '0.3\\0junk')")); },
         "color.g of 'l' given '0.3\\0junk' is not wholly a number"},
        {"an effect's number with a NUL", 1, 0,
         [] {
             apptest::WriteFile("fxs/warns-nul.lua", std::string("FXParm ('alpha', '0.4\\0q', 1)"));
             ASSERT_NE(pbman.GetFX("fxs/warns-nul.lua"), nullptr);
         },
         "WARNING: burst parm 'alpha' value '0.4\\0q' is not wholly a number; read as 0"},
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
        EXPECT_EQ(PopupLines(), popups) << "said once, as a warning line, in every mode";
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

// The line of a print that begins with the warning word, generated over who prints it
// (the engine's print with the text as its format or as an argument, a script's Print,
// a line typed at the console), where the line stands in the print, the blanks before
// it, the word's spellings and the verbose level. The line that warns is stored and
// counted at warning level and named among the run's warnings; every other line of the
// print (and a spelling that is not the word) stays news, or unprinted at verbose level
// WARNING.
TEST_F(WarningsCounted, ALineThatBeginsWithTheWordWarnsOnAnyLineOfAnyPrint)
{
    UISet *set = screen_->ui;
    ASSERT_TRUE(ov_con.enabled);
    enum Printer { kFormat, kArgument, kScript, kConsole };
    const char *const printer_names[] = {"OV_Printf (format)", "OV_Printf (argument)", "Print", "console"};
    const struct {
        const char *before, *after;  // the print's lines around the one tested ("%d": the case)
    } places[] = {
        {"", ""},
        {"", "\nplain after [c%d]"},
        {"plain before [c%d]\n", ""},
        {"plain before [c%d]\n", "\nplain after [c%d]"},
        {"plain before [c%d]\n", "\n"},
    };
    const char *const blanks[] = {"", " ", "\t", " \t  "};
    const struct {
        const char *line;  // "%d": the case
        bool warns;
    } words[] = {
        {"WARNING: case [c%d] warns", true},
        {"WARNING [c%d]", true},
        {"WARNING-[c%d]", true},
        {"Warning: case [c%d] is news", false},
        {"warning: case [c%d] is news", false},
        {"Warnings: 0 [c%d]", false},
        {"WARNINGS: 2 [c%d]", false},
        {"OV: WARNING: case [c%d] repeated", false},
        {"case [c%d] mentions WARNING", false},
    };
    // A C text as a Lua string literal (a line feed and a tab written as escapes, so
    // that a console line can hold them).
    auto lua_literal = [](const std::string &text) {
        std::string out = "'";
        for (char c : text)
            out += c == '\n' ? std::string("\\n") : c == '\t' ? std::string("\\t") : c == '\'' ? std::string("\\'") : std::string(1, c);
        return out + "'";
    };
    auto with_case = [](const char *pattern, int n) {
        std::string out;
        for (const char *p = pattern; *p; p++) {
            if (p[0] == '%' && p[1] == 'd') {
                out += std::to_string(n);
                p++;
            } else {
                out += *p;
            }
        }
        return out;
    };
    auto type_line = [](const std::string &line) {
        ov_event_t ev;
        for (unsigned char c : line + (char)OV_KEY_RETURN) {
            memset(&ev, 0, sizeof ev);
            ev.type = OV_EVENT_CHAR;
            ev.character = c;
            OVI_SendEvent(&ev);
        }
    };
    // The application's event hook: the screen manager runs a console line.
    prog.EventProc = [](ov_event_t event) { return sman.ProcessEvent(event); };
    int n = 0;
    for (int printer = kFormat; printer <= kConsole; printer++)
        for (const auto &place : places)
            for (const char *blank : blanks)
                for (const auto &word : words)
                    for (int verbose = 0; verbose <= 1; verbose++) {
                        n++;
                        const std::string tested = std::string(blank) + with_case(word.line, n);
                        const std::string text = with_case(place.before, n) + tested + with_case(place.after, n);
                        const std::string mark = "[c" + std::to_string(n) + "]";
                        SCOPED_TRACE(std::string(printer_names[printer]) + ", verbose " + std::to_string(verbose) +
                                     ": " + lua_literal(text));
                        prog.parms.developer_mode = printer == kConsole;
                        ov_state.verbose_level = verbose;
                        ov_con.min_level = (int16_t)verbose;
                        const int warnings = ov_con.level_count[OV_WARNING];
                        switch (printer) {
                        case kFormat: ov->OV_Printf(text.c_str()); break;
                        case kArgument: ov->OV_Printf("%s", text.c_str()); break;
                        case kScript: ASSERT_TRUE(Run(set, "Print (" + lua_literal(text) + ")")); break;
                        case kConsole:
                            if (!ov_con.visible)
                                ov_con.Toggle();
                            ASSERT_TRUE(ov_con.visible);
                            type_line("Print (" + lua_literal(text) + ")");
                            break;
                        }
                        ov_state.verbose_level = 0;
                        ov_con.min_level = 0;
                        // The console says the line it runs, at warning level.
                        const int entered = printer == kConsole ? 1 : 0;
                        EXPECT_EQ(ov_con.level_count[OV_WARNING], warnings + (word.warns ? 1 : 0) + entered);
                        // The stored lines of the print (not the console's repeats of what was typed).
                        std::vector<std::pair<std::string, int>> stored;
                        for (auto l = ov_con.lines.rbegin(); l != ov_con.lines.rend() && stored.size() < 8; ++l)
                            if (l->text && strstr(l->text, mark.c_str()) && strncmp(l->text, "Entered '", 9) != 0 &&
                                strncmp(l->text, "ExecLuaString: '", 16) != 0)
                                stored.emplace_back(l->text, l->level);
                        int lines_tested = 0;
                        for (const auto &s : stored) {
                            const bool is_tested = s.first.compare(0, tested.size(), tested) == 0;
                            lines_tested += is_tested;
                            EXPECT_EQ(s.second, is_tested && word.warns ? OV_WARNING : OV_INFO) << s.first;
                        }
                        const size_t print_lines = 1 + (place.before[0] ? 1 : 0) + (place.after[0] && strcmp(place.after, "\n") ? 1 : 0);
                        EXPECT_EQ(lines_tested, verbose == 0 || word.warns ? 1 : 0);
                        EXPECT_EQ(stored.size(), verbose == 0 ? print_lines : word.warns ? 1u : 0u);
                        if (word.warns) {
                            EXPECT_TRUE(NamedAsWarning(tested));
                        }
                        if (HasFailure())
                            return;
                    }
    if (ov_con.visible)
        ov_con.Toggle();
    prog.EventProc = nullptr;
}

}  // namespace
