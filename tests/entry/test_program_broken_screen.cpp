// A screen whose script cannot build it whole, in the built program: the script made not
// to compile and its line taken out of the program directory's list of sizes (as a
// modder may do). The menus that lead to it stay where they are and the player is told,
// in a notice naming the screen, its script and why; the automated test player that
// meets it ends with status 1 naming it.
#include "tests/entry/program_run_fixture.h"

#include <sys/wait.h>

namespace {

using namespace programrun;

// The text put in place of a screen's script: it does not compile.
const char kBroken[] = "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n";

class ProgramBrokenScreen : public ProgramRunTest {
protected:
    // The script replaced, and its line of the list of sizes taken out.
    void BreakScript(const std::string &name)
    {
        ReplaceProgramFile(name, kBroken);
        const fs::path list = dir_ / "program/file-sizes.txt";
        std::istringstream lines(ReadAll(list));
        std::string text;
        for (std::string line; std::getline(lines, line);) {
            const size_t space = line.find(' ');
            if (space == std::string::npos || line.substr(space + 1) != name)
                text += line + "\n";
        }
        fs::remove(list);
        std::ofstream(list, std::ios::binary) << text;
    }
};

// Places on the 1024 x 600 display: Extras (ui/main-menu.lua), Options (ui/extras.lua),
// OK of the notice (ui/popup-ok.lua).
const char kExtras[] = "512 396", kOptions[] = "512 180", kPopupOk[] = "512 354";

}  // namespace

// Extras, then Options with ui/options.lua broken: Extras stays on top and takes taps
// again after the notice (Options tapped a second time is refused and told again); the
// notice names the screen, the file and the reason.
TEST_F(ProgramBrokenScreen, TheMenuStaysAndThePlayerIsTold)
{
    BreakScript("ui/options.lua");
    const std::string log = LogName(1);
    const std::string said = "The screen 'Options' cannot be shown: its script ui/options.lua cannot be used:";
    const std::string refused = "ScreenMan::PushScreen Screen 'Options' is not shown: its script ui/options.lua cannot be used: ";
    // The start's notice (the screen's preload) comes first; closed, then the way to it.
    std::string script = Await(log, "Screen 'PopupOk' shown.") + Tap(kPopupOk) +
                         Await(log, "Removing 'PopupOk' from Screen Stack") + TapOn(log, "MainMenu", kExtras) +
                         Await(log, "Screen 'Extras' shown.");
    for (int i = 0; i < 2; i++)
        script += Tap(kOptions) + Await(log, refused) + Await(log, "Screen 'PopupOk' shown.") + Tap(kPopupOk) +
                  Await(log, "Removing 'PopupOk' from Screen Stack");
    const int status = RunScript(script + "wait 300\nexit\n");
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Log(1) << Output();
    const std::string text = Log(1);
    EXPECT_EQ(Count(text, refused), 2u) << text;
    EXPECT_EQ(Count(text, "PushScreen: 'Options'"), 0u) << "the broken screen is never stacked";
    EXPECT_EQ(Count(text, said), 2u) << "the notice names screen, file and reason\n" << text;
    EXPECT_EQ(Count(text, "Removing 'Extras' from Screen Stack"), 0u) << "the menu stays";
    ExpectInOrder(text, {"PushScreen: 'Extras'", refused, "PushScreen: 'PopupOk'", refused});
}

// The test player's run that meets a screen it cannot show ends with status 1, naming it:
// the play menu, its first way from the main menu.
TEST_F(ProgramBrokenScreen, TheTestPlayerEndsNamingTheScreen)
{
    BreakScript("ui/play-menu.lua");
    const int status = RunScript(kUntilThePlayerStops, "--developer --features AUTO_TESTING_MODE --seed 5 --autoplay-stop 1");
    ASSERT_TRUE(WIFEXITED(status)) << Output();
    EXPECT_EQ(WEXITSTATUS(status), 1) << Output();
    EXPECT_EQ(Count(Output(), "AI player: screen 'PlayMenu' (its script ui/play-menu.lua cannot be used: "), 1u)
        << Output();
    EXPECT_EQ(Count(Output(), "AI player: battle '"), 0u) << "no battle played";
}
