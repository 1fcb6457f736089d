// The built program on numbers a UI file and a screen script give it that no drawing
// can take as they are: a main menu whose Play button has a text scale of 0, and an
// OnDraw that sets colours of 1.5, 1e9 and -1 and draws text at a scale of 1e-9 in a
// box 500 wide. The run folder's program directory is the built one with those two UI
// files of the shipped main menu edited. Headless, the run ends cleanly with no report
// of an undefined conversion (the sanitizer build reports them and, told to, ends the
// program) and no script failure (said in the log in developer mode); on a private Xvfb
// the window shows the colours held (1.5 and 1e9 white, -1 black) and the text drawn
// after them. Every wait is for the program's own word in its log or for the screen to
// show what is awaited, with a deadline.
//
// Then the game's own screens on layouts and data far out of range, each reached as a
// player reaches it, by taps: a menu with a ruler a billion units long; the rankings
// with a scores list or a clip area scaled by a billion; the field shop, opened on the
// bunker in the third mission, on a layout scaled by a billion with its clip corner far
// off; and a battle whose creatures and bullets take and deal a billion hit points,
// lost, whose cards count each trooper's damage past the int range.
#include "tests/entry/program_on_screen_fixture.h"

#include <X11/Xutil.h>

#include <string>

using namespace programrun;
using testsupport::WaitUntilDone;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;

// What the edited screen script draws over the menu, in program pixels (the window's on
// the first start: 1024 x 600, no scaling): three squares and a line of text on black.
const char kOnDraw[] =
    "\nfunction OnDraw ()\n"
    "\tOV_SetAlpha (1);\n"
    "\tOV_SetColor (1.5, 1.5, 1.5);\n"
    "\tOV_DrawRect (20, 20, 100, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_DrawRect (140, 20, 100, 100);\n"
    "\tOV_SetColor (-1, -1, -1);\n"
    "\tOV_DrawRect (260, 20, 100, 100);\n"
    "\tOV_DrawRect (20, 140, 400, 100);\n"
    "\tOV_SetColor (1e9, 1e9, 1e9);\n"
    "\tOV_SetTextAlign (\"LEFT\");\n"
    "\tOV_SetTextTransform (1e-9, 1e-9, 0);\n"
    "\tOV_SetTextboxWidth (500);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"Held numbers\");\n"
    "\tOV_SetTextTransform (1, 1, 0);\n"
    "\tOV_SetTextboxWidth (0);\n"
    "\tOV_DrawText (\"fonts/large.mft\", 30, 150, \"HELD\");\n"
    "end\n";

// The run folder's program directory is the built one with the main menu's two UI
// files edited.
class ProgramHeldNumbers : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        const fs::path shipped_ui = fs::path(kProgramDir) / "ui";
        std::string layout = ReadAll(shipped_ui / "main-menu.lua");
        const std::string play = "SetProperty (\"button.text\", \"Play\");\n";
        const size_t at = layout.find(play);
        ASSERT_NE(at, std::string::npos) << "the shipped main menu has a Play button";
        layout.insert(at + play.size(), "SetProperty (\"button.text_scale_idle\", 0);\n");
        ReplaceProgramFile("ui/main-menu.lua", layout);
        ReplaceProgramFile("ui/main-menu-events.lua", ReadAll(shipped_ui / "main-menu-events.lua") + kOnDraw);
    }
};

TEST_F(ProgramHeldNumbers, HeadlessRunOfTheEditedMenuEndsCleanly)
{
    const int status = RunScript(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 500\nexit\n", "--developer",
                                 std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output(), log = Log(1);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
    EXPECT_NE(log.find("Screen 'MainMenu' shown."), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to call"), std::string::npos) << log;
}

// The program on a private Xvfb, as a desktop player starts it.
class ProgramHeldNumbersOnScreen : public OnScreen<ProgramHeldNumbers> {
protected:
    // The window's picture as it stands: what it shows in the four places looked at.
    struct Seen {
        unsigned long at_1_5 = 0, at_1e9 = 0, at_minus_1 = 0;
        int text_pixels = 0;  // light pixels of the text's black field
    };
    bool Look(Seen *seen)
    {
        XImage *image = XGetImage(x_->display(), window_, 0, 0, 400, 250, AllPlanes, ZPixmap);
        if (!image)
            return false;
        auto rgb = [&](int x, int y) { return XGetPixel(image, x, y) & 0xffffff; };
        seen->at_1_5 = rgb(70, 70);
        seen->at_1e9 = rgb(190, 70);
        seen->at_minus_1 = rgb(310, 70);
        seen->text_pixels = 0;
        for (int y = 141; y < 239; y++)
            for (int x = 21; x < 419; x++) {
                const unsigned long p = rgb(x, y);
                if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200)
                    seen->text_pixels++;
            }
        XDestroyImage(image);
        return true;
    }
};

TEST_F(ProgramHeldNumbersOnScreen, ColoursAreHeldAndTheTextIsDrawn)
{
    ASSERT_NO_FATAL_FAILURE(LaunchToMainMenu());
    Seen seen;
    const bool shown = WaitUntilDone([&] {
        return Look(&seen) && seen.at_1_5 == 0xffffff && seen.at_1e9 == 0xffffff && seen.at_minus_1 == 0 &&
               seen.text_pixels > 200;
    });
    x_->Shot(std::string(kShotsDir) + "/held-numbers", "menu-colours-and-text.png");
    EXPECT_TRUE(shown) << std::hex << "1.5 shows 0x" << seen.at_1_5 << ", 1e9 0x" << seen.at_1e9 << ", -1 0x"
                       << seen.at_minus_1 << std::dec << "; " << seen.text_pixels << " light pixels of text";
    EXPECT_EQ(x_->Stop(), 0);
    const std::string out = Output();
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
}

// A ruler of the main menu a billion units long, with shipped bitmaps: it draws only the
// tiles on the screen, so the menu shows in its usual time (drawing all 31 million tiles
// a frame, the sanitizer build took minutes to show it).
using ProgramHeldRuler = ProgramRunTest;

TEST_F(ProgramHeldRuler, ABillionUnitsLongRulerOnTheMenuShowsAtOnce)
{
    const std::string ruler = "\nCreateComp (\"Ruler\", \"HeldRuler\");\n"
                              "SetProperty (\"position_type\", \"ABSOLUTE\");\n"
                              "SetProperty (\"position\", 100, 540);\n"
                              "SetProperty (\"ruler.endpoint_bitmap\", \"ui/gfx/slider-marker.png\");\n"
                              "SetProperty (\"ruler.repeat_bitmap\", \"ui/gfx/lock.png\");\n"
                              "SetProperty (\"ruler.client_width\", 1e9);\n"
                              "SetProperty (\"ruler.client_height\", 32);\n";
    ReplaceProgramFile("ui/main-menu.lua", ReadAll(fs::path(kProgramDir) / "ui/main-menu.lua") + ruler);
    const int status = RunScript(Await(LogName(1), "Screen 'MainMenu' shown.", 30000) + "wait 500\nexit\n", "",
                                 std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(AllAwaitsSeen()) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
}

// The player of these runs: the first two missions won, so the field shop's money and
// the third mission are open; the first extra mission open, so its rankings are; and the
// battle tips of the first chapter seen (a tip holds the battle until it is tapped).
const char kPlayer[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                       "\t<array id=\"features\">\n"
                       "\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n\t\t<node id=\"REPAIR_BUNKER\" tag=\"1\" />\n"
                       "\t\t<node id=\"MINIGUN_TROOPER\" tag=\"1\" />\n\t\t<node id=\"DUNE_SURVIVAL\" tag=\"1\" />\n"
                       "\t</array>\n\t<array id=\"missions\">\n"
                       "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";

// Places on the 1024 x 600 display: Play of the main menu; the EXTRAS tab, the first
// row and Rankings of the play menu; the bunker of the third mission (at 780, 400 of its
// field); a place on the lost screen with no button (a tap there speeds the count up).
const char kMenuPlay[] = "512 342", kExtrasTab[] = "804 90", kFirstRow[] = "240 150", kRankings[] = "804 471",
           kBunker[] = "780 312", kNoButton[] = "900 50";

class ProgramHeldScreens : public ProgramRunTest {
protected:
    void SetUp() override
    {
        ProgramRunTest::SetUp();
        WriteOnlyPlayer(kPlayer + FirstChapterTipsSeen());
    }
    // The shipped program file with the lines added at its end.
    void AddToProgramFile(const std::string &name, const std::string &lines)
    {
        ReplaceProgramFile(name, ReadAll(fs::path(kProgramDir) / name) + lines);
    }
    // From the start to the rankings of the first extra mission. The awaits' limits are
    // in proportion to what each waits for (the run fits their sum into the test's time):
    // the program's start and a battle's loading are long, a tap's answer is short.
    static std::string ToRankings()
    {
        const std::string log = LogName(1);
        return TapOn(log, "MainMenu", kMenuPlay) + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap(kExtrasTab) +
               Await(log, "PlayMenu: tab 'EXTRAS', mission '", 10000) + Tap(kFirstRow) +
               Await(log, "PlayMenu: tab 'EXTRAS', mission 'DUNE_SURVIVAL' chosen.", 10000) + Tap(kRankings) +
               Await(log, "Screen 'Leaderboards' shown.", 20000);
    }
    // The run of the script, then exit, in the sanitizer's terms: it ends cleanly, every
    // await saw its text, no undefined conversion was reported, and the log says `shown`.
    void ExpectCleanRun(const std::string &script, const std::string &shown)
    {
        const int status = RunScript(script + "wait 300\nexit\n", "", std::string("env ") + kHaltOnSanitizerReport);
        const std::string out = Output(), log = Log(1);
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(AllAwaitsSeen()) << out;
        EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
        EXPECT_NE(log.find(shown), std::string::npos) << log;
    }
};

// The scores list scaled by a billion: a row's name stands 0.15 of its width in, a
// position a billion times past the int range (held, the row is drawn off the screen).
TEST_F(ProgramHeldScreens, RankingsOfAScoresListScaledByABillionShow)
{
    AddToProgramFile("ui/fw/leaderboards.lua", "\nSetProperty (\"Scores:marker.area_width\", 1e9);\n"
                                               "SetProperty (\"Scores:marker.area_height\", 1e9);\n"
                                               "SetProperty (\"Scores:scale\", 1e9);\n");
    ExpectCleanRun(ToRankings(), "Screen 'Leaderboards' shown.");
}

// The clip area scaled by a billion and placed a billion of its parent's sizes away: its
// rectangle is made of held whole pixels (no row falls in its band).
TEST_F(ProgramHeldScreens, RankingsClippedFarOffByABillionShow)
{
    AddToProgramFile("ui/fw/leaderboards.lua", "\nSetProperty (\"Scissor:position\", 1e9, 1e9);\n"
                                               "SetProperty (\"Scissor:marker.area_width\", 1e9);\n"
                                               "SetProperty (\"Scissor:marker.area_height\", 1e9);\n"
                                               "SetProperty (\"Scissor:scale\", 1e9);\n");
    ExpectCleanRun(ToRankings(), "Screen 'Leaderboards' shown.");
}

// The shop's layout scaled by a billion and the lower corner of its shelf's clip a
// billion of the layout's sizes away, opened by a tap on the bunker.
TEST_F(ProgramHeldScreens, TheShopOnALayoutScaledByABillionOpensOnTheBunker)
{
    AddToProgramFile("ui/shop.lua", "\nSetProperty (\"layout:marker.area_width\", 1e9);\n"
                                    "SetProperty (\"layout:marker.area_height\", 1e9);\n"
                                    "SetProperty (\"layout:scale\", 1e9);\n"
                                    "SetProperty (\"ClipBR:position\", 1e9, 1e9);\n");
    const std::string log = LogName(1);
    ExpectCleanRun(ToThirdBattle(1) + Await(log, "The squad's starting troopers are in the field", 20000) +
                       Tap(kBunker) + Await(log, "Screen 'Shop' shown.", 20000),
                   "Screen 'Shop' shown.");
}

// The value of an attribute of one XML node's text set to value (the attribute there).
void SetAttribute(std::string *node, const std::string &key, const std::string &value)
{
    const size_t at = node->find(" " + key + "=\"");
    ASSERT_NE(at, std::string::npos) << key << " in " << *node;
    const size_t from = at + key.size() + 3, to = node->find('"', from);
    node->replace(from, to - from, value);
}

// Every creature takes and deals a billion hit points (and runs fast, so that the squad
// is overrun soon), and so does every bullet: each kill adds a billion to its trooper's
// damage, and the lost mission's cards count several billions up (held at the int
// range's top). A tap on the lost screen speeds the count to its end.
TEST_F(ProgramHeldScreens, ALostBattleCountsDamagePastTheIntRange)
{
    std::string data = ReadAll(fs::path(kProgramDir) / "entities.xml");
    int creatures = 0, bullets = 0;
    for (size_t at = data.find("<node "); at != std::string::npos; at = data.find("<node ", at + 1)) {
        const size_t end = data.find("/>", at);
        ASSERT_NE(end, std::string::npos);
        std::string node = data.substr(at, end - at);
        if (node.find("friend_group=\"ENEMIES\"") != std::string::npos) {
            ASSERT_NO_FATAL_FAILURE(SetAttribute(&node, "hit_points", "1e9"));
            ASSERT_NO_FATAL_FAILURE(SetAttribute(&node, "damage", "1e9"));
            ASSERT_NO_FATAL_FAILURE(SetAttribute(&node, "top_speed", "400"));
            creatures++;
        } else if (node.find("flags=\"PROJECTILE") != std::string::npos) {
            ASSERT_NO_FATAL_FAILURE(SetAttribute(&node, "damage", "1e9"));
            bullets++;
        }
        data.replace(at, end - at, node);
    }
    ASSERT_GT(creatures, 10);
    ASSERT_GT(bullets, 10);
    ReplaceProgramFile("entities.xml", data);
    const std::string log = LogName(1);
    ExpectCleanRun(ToThirdBattle(1) + Await(log, "Screen 'LevelLost' shown.", 240000) + Tap(kNoButton) +
                       Await(log, "LevelLost: the squad's numbers are counted up.", 20000),
                   "LevelLost: the squad's numbers are counted up.");
}

}  // namespace
