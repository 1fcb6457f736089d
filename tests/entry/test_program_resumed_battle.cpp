// A saved battle resumed through the main menu's Continue, in the built program run
// headless: when its mission's level file has since gone missing, been emptied, left an
// empty root, been cut before its root closes or lost its waves, the battle is not
// resumed. The player is told why in the message popup (a file the game could not read
// said as such, a level without a battle said to hold none), no battle is shown, the profile records nothing of the
// mission and the saved battle is kept as it was; once the level file reads again the
// same saved battle is resumed. When the battle's screen is refused (its script cannot be
// used), the player is told once, the question goes (as Escape takes it away too) and the
// main menu answers, the saved battle kept byte for byte. Something other than the file at
// the saved battle's name (a pipe, a link, a folder) is told on the main menu with what
// stands there, left as it is, and the player plays on; once it is taken away and the
// file is back, the next start offers the battle under Continue.
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/entry/program_run_fixture.h"
#include "tests/entry/refused_screens.h"
#include "tests/entry/saved_battle.h"

using namespace programrun;

namespace {

// The test player's run of the first mission, on a seed it wins.
const char kPlayFirstMission[] =
    "--developer --features AUTO_TESTING_MODE --seed 1 --autoplay-mission CHAPTER1:MISSION1_1 --autoplay-limit 900";
const char kLevel[] = "missions/1_1.xml";
const char kSavedBattle[] = "user/save-15.dat";
// Places on the 1024 x 600 display: Continue of the main menu (ui/main-menu.lua) and Yes
// of the question that follows (ui/popup-load-game.lua).
const char kMenuContinue[] = "512 288", kYes[] = "416 360";

class ProgramResumedBattle : public ProgramRunTest {
protected:
    // The script of the run-th start up to the question's Yes.
    static std::string ContinueTheBattle(int run)
    {
        const std::string log = LogName(run);
        return TapOn(log, "MainMenu", kMenuContinue) + TapOn(log, "PopupLoadGame", kYes);
    }
    std::string SavedBattle() const { return ReadAll(Player() / kSavedBattle); }
};

}  // namespace

TEST_F(ProgramResumedBattle, ASavedBattleWhoseLevelFileCannotBeReadIsNotResumed)
{
    // The battle's first save put in place, then the program killed before the next step
    // on it (the next save or the deletion at the battle's end): a battle left to resume.
    const std::string killer =
        AtFileSteps(ORVEX_STEP_KILLER, dir_, kSavedBattle, "ORVEX_KILL_AT_STEP=2");
    RunScript(kUntilThePlayerStops, kPlayFirstMission, killer);
    ASSERT_NE(ReadAll(dir_ / "steps.txt").find("killed before step 2"), std::string::npos)
        << ReadAll(dir_ / "steps.txt") << Output();
    const std::string saved = SavedBattle();
    ASSERT_FALSE(saved.empty()) << "no battle was saved";
    const std::string level = ReadAll(fs::path(kProgramDir) / kLevel);
    // The profiles as they stand, but for the time each was active (every run adds its
    // own).
    const auto profiles = [this] {
        std::string all;
        for (const fs::directory_entry &e : fs::directory_iterator(Player() / "profiles"))
            all += ReadAll(e.path());
        return std::regex_replace(all, std::regex("\"time_active\" value=\"[0-9]+\""), "\"time_active\"");
    };
    const std::string before = profiles();

    int run = 1;
    for (const RefusedLevel &c : RefusedLevels(level)) {
        SCOPED_TRACE(c.what);
        run++;
        ReplaceProgramFile(kLevel, c.text);
        if (c.text == "-")
            fs::remove(dir_ / "app/native" / kLevel);
        const std::string log = LogName(run);
        EXPECT_EQ(RunScript(ContinueTheBattle(run) + Await(log, "Screen 'PopupOk' shown.", 20000) + "exit\n"), 0)
            << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(run);
        const std::string said =
            std::string("Telling the player: This mission cannot be played: ") + kLevel + " " + c.said + ".";
        EXPECT_EQ(Count(Log(run), said), 1u) << Log(run);
        EXPECT_EQ(Count(Log(run), "The saved battle of mission 'CHAPTER1:MISSION1_1' is not resumed: " +
                                      std::string(c.named) + " '" + kLevel + "' " + c.said + "."),
                  1u)
            << Log(run);
        EXPECT_EQ(Log(run).find("Screen 'Game' shown."), std::string::npos) << "the battle was resumed";
        EXPECT_EQ(SavedBattle(), saved) << "the saved battle was not kept as it was";
        EXPECT_EQ(profiles(), before) << "the profile recorded something of the mission";
    }

    // The level file whole again: the same battle is resumed.
    run++;
    ReplaceProgramFile(kLevel, level);
    const std::string log = LogName(run);
    EXPECT_EQ(RunScript(ContinueTheBattle(run) + Await(log, "Screen 'Game' shown.", 30000) + "exit\n"), 0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(run);
    EXPECT_EQ(Log(run).find("cannot be played"), std::string::npos) << Log(run);
}

TEST_F(ProgramResumedBattle, ABattleWhoseScreenIsRefusedIsKeptAndThePlayerGoesOn)
{
    const char kScript[] = "ui/game.lua", kPlay[] = "512 342";
    WriteOnlyPlayer(refusedscreens::kPlayer);
    savedbattle::LaySavedBattle(Player());
    const std::string saved = SavedBattle();
    int run = 0;
    for (const refusedscreens::Fault &fault : refusedscreens::kFaults) {
        SCOPED_TRACE(fault.what);
        run++;
        ReplaceProgramFile(kScript, fault.text[0] == '-' ? "" : fault.text);
        if (fault.text[0] == '-')
            fs::remove(dir_ / "program" / kScript);
        UnlistProgramFile(kScript);
        const std::string log = LogName(run);
        const auto closed = [&](const std::string &screen) { return Await(log, "Removing '" + screen + "' from Screen Stack", 10000); };
        const std::string menu_answers = "wait 300\n" + refusedscreens::HeldTap(kPlay) + Await(log, "Screen 'PlayMenu' shown.", 10000);
        // Past the start's notice of the script; the question left by Escape, then asked
        // again and answered Yes: refused and told; then the menu answers.
        const std::string script =
            Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.", 10000) +
            "key return press\n" + closed("PopupOk") + "wait 300\n" + refusedscreens::HeldTap(kMenuContinue) +
            Await(log, "Screen 'PopupLoadGame' shown.", 10000) +
            "key escape press\n" + closed("PopupLoadGame") + "wait 300\n" + refusedscreens::HeldTap(kMenuContinue) +
            Await(log, "Screen 'PopupLoadGame' shown.", 10000) + "wait 300\n" + refusedscreens::HeldTap(kYes) +
            closed("PopupLoadGame") + Await(log, "Screen 'PopupOk' shown.", 10000) + "key return press\n" +
            closed("PopupOk") + menu_answers + "exit\n";
        EXPECT_EQ(RunScript(script), 0) << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(run);
        EXPECT_EQ(Count(Log(run), "Telling the player: The screen 'Battle' cannot be shown: its script ui/game.lua "), 1u)
            << Log(run);
        EXPECT_EQ(Log(run).find("Screen 'Game' shown."), std::string::npos) << "the battle was shown";
        EXPECT_EQ(SavedBattle(), saved) << "the saved battle was not kept as it was";
    }
}

namespace {

// What may stand at the saved battle's name, how it is put there (a saved battle laid
// elsewhere in the run folder for a link to lead to), and the words the player reads.
struct InTheWay {
    const char *name;
    const char *words;
    std::function<void(const fs::path &at, const fs::path &elsewhere)> put;
};

const InTheWay kInTheWay[] = {
    {"pipe", "a named pipe", [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
    {"link_to_a_saved_battle", "a link to a file",
     [](const fs::path &at, const fs::path &elsewhere) {
         savedbattle::LaySavedBattle(elsewhere);
         fs::create_symlink(elsewhere / kSavedBattle, at);
     }},
    {"dangling_link", "a link that leads nowhere",
     [](const fs::path &at, const fs::path &elsewhere) { fs::create_symlink(elsewhere / "nothing", at); }},
    {"folder", "a folder",
     [](const fs::path &at, const fs::path &) {
         fs::create_directories(at);
         std::ofstream(at / "keep") << "x";
     }},
};

// What stands at a path, as the test compares it before and after a run: its kind, where
// a link leads, what a folder holds.
std::string WhatStands(const fs::path &at)
{
    const fs::file_status st = fs::symlink_status(at);
    if (fs::is_symlink(st))
        return "link to " + fs::read_symlink(at).string();
    if (fs::is_directory(st))
        return "folder holding " + ReadAll(at / "keep");
    return std::to_string((int)st.type());
}

class ProgramSavedBattleInTheWay : public ProgramResumedBattle, public ::testing::WithParamInterface<size_t> {};

}  // namespace

TEST_P(ProgramSavedBattleInTheWay, IsToldKeptAndOfferedOnceTheWayIsClear)
{
    const InTheWay &thing = kInTheWay[GetParam()];
    WriteOnlyPlayer(refusedscreens::kPlayer);
    const fs::path at = Player() / kSavedBattle, elsewhere = dir_ / "elsewhere";
    fs::create_directories(at.parent_path());
    ASSERT_NO_FATAL_FAILURE(thing.put(at, elsewhere));
    const std::string before = WhatStands(at);
    const std::string linked = ReadAll(elsewhere / kSavedBattle);

    // The start: the notice on the main menu; read, then no Continue under the player's
    // tap (the tap at Play behind it is answered, Continue's never was).
    const std::string log = LogName(1);
    const std::string menu = Await(log, "Screen 'MainMenu' shown.") + Await(log, "Screen 'PopupOk' shown.", 20000) +
                             "key return press\n" + Await(log, "Removing 'PopupOk' from Screen Stack", 10000) +
                             "wait 300\n" + refusedscreens::HeldTap(kMenuContinue) + "wait 300\n" +
                             refusedscreens::HeldTap("512 342") + Await(log, "Screen 'PlayMenu' shown.", 10000) +
                             "exit\n";
    EXPECT_EQ(RunScript(menu), 0) << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(1);
    // Told once, with what stands there and what to do.
    const std::string told = std::string("Telling the player: Your progress cannot be read: \"") + kSavedBattle +
                             "\" in the game's save folder cannot be reached: it is " + thing.words + ", not a file";
    EXPECT_EQ(Count(Log(1), told), 1u) << Log(1);
    const size_t at_told = Log(1).find(told);
    if (at_told != std::string::npos) {
        const std::string line = Log(1).substr(at_told, Log(1).find('\n', at_told) - at_told);
        EXPECT_NE(line.find("Remove it, then play on."), std::string::npos) << line;
    }
    EXPECT_EQ(Log(1).find("Screen 'PopupLoadGame' shown."), std::string::npos)
        << "a battle offered that cannot be read";
    // Left as it is, no damaged file, and the player's progress held (the profile saved).
    EXPECT_EQ(WhatStands(at), before);
    EXPECT_EQ(ReadAll(elsewhere / kSavedBattle), linked) << "written through the link";
    EXPECT_FALSE(fs::exists(fs::symlink_status(Player() / (std::string(kSavedBattle) + ".bad"))));
    std::istringstream lines(Log(1));
    for (std::string line; std::getline(lines, line);) {
        if (line.find(kSavedBattle) == std::string::npos)
            continue;
        for (const char *untrue : {"damaged", "is there but", "kept aside"})
            EXPECT_EQ(line.find(untrue), std::string::npos) << line;
    }
    EXPECT_NE(ReadAll(Player() / "profiles/1.xml").find("value=\"Player\""), std::string::npos)
        << "the player's profile was lost";
    EXPECT_EQ(Log(1).find("Unable to save 'user://profiles/"), std::string::npos) << Log(1);

    // The way cleared and the saved battle back: the next start offers it, and says nothing
    // of what stood there.
    fs::remove_all(at);
    savedbattle::LaySavedBattle(Player());
    const std::string next = LogName(2);
    EXPECT_EQ(RunScript(TapOn(next, "MainMenu", kMenuContinue) + Await(next, "Screen 'PopupLoadGame' shown.", 10000) +
                        "exit\n"),
              0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output() << Log(2);
    EXPECT_EQ(Log(2).find("cannot be read"), std::string::npos) << Log(2);
}

INSTANTIATE_TEST_SUITE_P(EveryThing, ProgramSavedBattleInTheWay,
                         ::testing::Range(size_t{0}, sizeof kInTheWay / sizeof kInTheWay[0]),
                         [](const ::testing::TestParamInfo<size_t> &p) {
                             return std::string(kInTheWay[p.param].name);
                         });
