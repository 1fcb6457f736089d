// A screen whose script does not compile, in the built program run headless and tapped
// as a player taps: the screen is never shown, the player stays on the screen they tapped
// on and is told in a notice naming the screen, its script and why; after its OK, that
// screen takes taps again and leads on.
#include "tests/entry/program_run_fixture.h"

#include <sys/wait.h>

#include <string>

namespace {

using namespace programrun;

// The extras menu's Back, on the 1024 x 600 display.
const char kBackOnExtras[] = "152 39";

class ProgramBrokenScreen : public ProgramRunTest {};

TEST_F(ProgramBrokenScreen, ATappedScreenThatCannotBeBuiltIsNotShownAndThePlayerGoesOn)
{
    // The start tells of the script that does not compile in a notice over the main menu
    // (its screens are made at the start); its OK taken, the menus are the player's.
    const std::string log = LogName(1);
    const std::string past_the_start = Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.") +
                                       Tap(kOkOnNotice) + Await(log, "Removing 'PopupOk' from Screen Stack") +
                                       "wait 300\n";
    const struct {
        const char *screen;
        const char *script;
        std::string to_it;  // the taps from the start that ask for the screen
        const char *way_on;  // a tap on the screen the player stays on, and what it does
        const char *led_on;  // (none: the broken screen asked for again)
    } cases[] = {
        {"Options", "ui/options.lua",
         past_the_start + Tap(kExtrasOnMainMenu) + TapOn(log, "Extras", kOptionsOnExtras), kBackOnExtras,
         "Removing 'Extras' from Screen Stack"},
        {"Extras", "ui/extras.lua", past_the_start + Tap(kExtrasOnMainMenu), kExtrasOnMainMenu, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("broken-screen", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        // Its line taken out of the list of sizes, as a modder may: the start does not
        // judge it, the screen meets it when it is asked for.
        ReplaceProgramFile(c.script, "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n");
        UnlistProgramFile(c.script);
        const std::string told = std::string("Telling the player: The screen '") + c.screen +
                                 "' cannot be shown: its script " + c.script + " ";
        // After the notice's OK the screen below takes taps: Extras' Back leaves it for the
        // main menu; on the main menu the broken screen's button is refused and told once
        // more.
        std::string script = c.to_it + Await(log, told) + Await(log, "Screen 'PopupOk' shown.") + Tap(kOkOnNotice) +
                             Await(log, "Removing 'PopupOk' from Screen Stack") + "wait 300\n" + Tap(c.way_on);
        script += Await(log, c.led_on ? c.led_on : told);
        script += "exit\n";
        const int status = RunScript(script);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string said = Log(1);
        EXPECT_EQ(Count(said, std::string("Screen '") + c.screen + "' shown."), 0u) << said;
        EXPECT_EQ(Count(said, told), c.led_on ? 1u : 2u) << said;
        EXPECT_NE(said.find("Restore the game's files, or put back the shipped script."), std::string::npos) << said;
    }
}

}  // namespace
