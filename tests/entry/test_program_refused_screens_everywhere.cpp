// Every scripted screen the game ships, on every route its walks take to it, with its
// script not compiling, failing when it runs and not there: never shown, the player told
// once by the name they know it by, and left on a screen that answers.
//
// The screens are read from the program itself: the screens its clean run registers with
// a script ("Creating Screen 'X' ('ui/x.lua')", or a code screen's preload loading its
// "Loading UI 'ui/x.lua'"). A few walks of the real program, taps and keys at the device,
// are played clean first; each screen a walk's log shows ("Screen 'X' shown.") is
// counted to the step of the walk during which it came. Then each walk is played again
// with each fault planted: a screen that came on a branch of the walk (a step the walk
// comes back from) is refused where the player stands, and the walk goes on with its next
// step from there, so all of a walk's branch screens share one run; a screen of the
// walk's own road ends its run with the answer that the screen the player stands on gives
// to a tap and a key (the road's last screen, when every branch screen comes before it,
// in the branch screens' run). A screen no walk reaches fails the check, so a new screen cannot
// pass by it. The screens nothing can stand without end the run as a damaged install's
// start does (test_program_refused_screens).
#include "tests/entry/program_run_fixture.h"
#include "tests/entry/refused_screens.h"
#include "tests/entry/saved_battle.h"

#include <sys/wait.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace programrun;
using namespace refusedscreens;
using savedbattle::LaySavedBattle;

// Taps on the 1024 x 600 display (the 1024 x 768 layouts at 0.78125, centred from x 112).
const char kPlayOnMainMenu[] = "512 342", kBack[] = "152 39",
           kThirdRow[] = "240 250", kFirstRow[] = "240 150", kPlayOnPlayMenu[] = "783 537",
           kBriefing[] = "512 300", kContinue[] = "512 408", kResumeOnPause[] = "512 204",
           kTimelineFirstEvent[] = "240 118", kPlayOnTimeline[] = "768 468";


// One step of a walk: the device's input and the log text that says it was taken. A
// branch step has its way back (to where the step began); a step of the walk's road has
// instead the answer, after a refusal on it, of the screen the player then stands on: a
// tap and a key, and the log text that shows it. A step the battle takes by itself (no
// input of its own: a loss, an offer after waves) may come at the developer's
// fast-forward: on from the step's start until what it awaits, or the refusal's notice,
// is logged, so that minutes of battle are played in seconds on the battle's own road.
struct Step {
    std::string in, awaits, back, answer;
    bool fast = false;
};

struct Walk {
    const char *name;
    const char *args;
    std::vector<Step> steps;
    bool wins;  // the walk wins its battle: the win is recorded whatever screen is refused
    // What the walk's player folder holds besides the fixture's player (null: nothing).
    void (*lay_out)(const fs::path &player) = nullptr;
    // The player's profile arrays (empty: kPlayer) and the mission the walk's win records.
    std::string player = "";
    const char *won = "MISSION1_3";
    // The first step whose screens are this walk's own: the steps before it are its way
    // there, which an earlier walk takes and refuses on.
    size_t from = 0;
    // The walk loses its mission: the loss is recorded whatever screen is refused.
    bool loses = false;
};

// The log of the run's start (every run here is a fresh run folder's first).
const std::string kLog = std::string(kUserDir) + "/logs/orvex-0001.log";
// The player's profile as the game writes it.
const std::string kProfile = std::string(kUserDir) + "/profiles/1.xml";
// What a battle brings by itself (a loss, an offer, a refusal told) comes after the
// battle's length, played at the developer's fast-forward, in wall time that follows the
// machine's load: at normal speed four minutes on a quiet machine were not enough beside
// two dozen other tests. Its limit only says the run is stuck; the
// run's awaits are fitted to the test's deadline together (FitAwaits).
constexpr int kBattleMs = 900000;
// The developer's fast-forward switch (Control + Q, the two down together): the battle
// updated many steps a frame, its rules and draws as at normal speed.
const char kFastForward[] = "key lctrl down\nkey 'Q' press\nkey lctrl up\n";

std::string Seen(const std::string &text)
{
    return Await(kLog, text);
}
std::string Shown(const std::string &screen)
{
    return Seen("Screen '" + screen + "' shown.");
}

// A branch: the tap that opens the screen and the tap that leaves it.
Step Branch(const char *at, const std::string &screen, const char *back)
{
    return Step{HeldTap(at), Shown(screen), HeldTap(back) + Seen("Removing '" + screen + "' from Screen Stack"), ""};
}

// A player who won the campaign up to the mission given (every mission before it, each
// chapter before its chapter opened), with it open and chosen, the field shop's money
// and the features given (node lines of the "features" array) unlocked.
std::string CampaignPlayer(int chapter, int mission, const std::string &features)
{
    const std::string last = "MISSION" + std::to_string(chapter) + "_" + std::to_string(mission);
    std::string missions, chapters;
    for (int c = 1; c <= chapter; c++) {
        for (int m = 1; m <= (c < chapter ? 10 : mission - 1); m++)
            missions += "\t\t<node id=\"MISSION" + std::to_string(c) + "_" + std::to_string(m) +
                        "\" rating=\"3\" times_played=\"1\" />\n";
        if (c > 1)
            chapters += "\t\t<node id=\"CHAPTER" + std::to_string(c) + "\" tag=\"1\" />\n";
    }
    return "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
           "\t<array id=\"features\">\n\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n" + features + "\t</array>\n"
           "\t<array id=\"missions\">\n" + missions + "\t\t<node id=\"" + last + "\" tag=\"1\" />\n\t</array>\n"
           "\t<array id=\"chapters\">\n" + chapters + "\t</array>\n"
           "\t<array id=\"current_game\">\n\t\t<node id=\"active_chapter\" value=\"CHAPTER" + std::to_string(chapter) +
           "\" />\n\t\t<node id=\"active_mission\" value=\"" + last + "\" />\n\t</array>\n";
}

// The battle's own screens, on walks into the third mission: the pause menu's questions
// and help, the shop on the bunker, the developer's loss; the squad's arms asked for at
// the start (the player owns an upgrade of the mission's minigunners) and a weapon's
// choice from them.
std::vector<Walk> BattleScreenWalks()
{
    // To the play menu and the third mission's row; refused, the main menu answers Extras.
    const std::vector<Step> to_third_mission = {
        {HeldTap(kPlayOnMainMenu), Shown("PlayMenu"), "", HeldTap(kExtrasOnMainMenu) + Shown("Extras")},
        {HeldTap(kThirdRow), Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen."), "", ""},
    };
    // Into the battle (refused, the play menu answers a row), then what stands answers.
    const std::string into_battle = HeldTap(kPlayOnPlayMenu);
    const std::string battle_shown = Seen("LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Shown("Game");
    const std::string play_menu_answers =
        HeldTap(kFirstRow) + Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_1' chosen.");
    const std::string battle_answers = "key escape press\n" + Shown("PauseMenu");

    Walk pause{"battle_questions", "--developer", to_third_mission, false};
    pause.from = 4;  // the pause menu's questions on
    pause.steps.insert(pause.steps.end(), {
        {into_battle, battle_shown + Seen("The squad's starting troopers are in the field"), "", play_menu_answers},
        {"key escape press\n", Shown("PauseMenu"), "", "key 'C' press\n" + Shown("AchievementUnlocked")},
        Branch("512 264", "LevelRestart", "635 360"),  // its Cancel
        Branch("512 324", "LevelLeave", "635 372"),    // its No
        Branch("512 444", "Tutorial", kBack),          // Help
        {HeldTap(kResumeOnPause), Seen("Removing 'PauseMenu' from Screen Stack"), "", ""},
        // The bunker opens the shop; its "Back to battle" closes it.
        Branch("780 312", "Shop", "512 462"),
        // The developer's loss; refused, the battle is left for the play menu, which answers
        // once it is shown.
        {"key 'L' press\n", Shown("GameOver"), "", Shown("PlayMenu") + play_menu_answers},
    });

    Walk arming{"battle_arming", "--developer", to_third_mission, false};
    arming.from = 3;  // the arms asked for on
    arming.player = kPlayer;
    arming.player.insert(arming.player.find("\t</array>", arming.player.find("\"features\"")),
                         "\t\t<node id=\"REARM_MinigunTrooper_MinigunPower\" tag=\"1\" />\n");
    arming.steps.insert(arming.steps.end(), {
        {into_battle, battle_shown, "", play_menu_answers},
        // Asked for at the start; refused, the battle answers Escape.
        {"", Shown("ArmTroopers"), "", battle_answers},
        Branch("439 336", "ChooseUpgrade", "512 496"),  // the first weapon; its Equip
        {HeldTap("512 516"), Seen("The squad's starting troopers are in the field"), "", ""},  // Select
    });
    // Each chapter's page, after its last mission won by the developer's key: a player
    // who won the rest of the campaign up to it, with the chapter's medals to close first.
    std::vector<Walk> walks{pause, arming};
    static const char *const kEnds[][2] = {
        {"chapter_1_end", "MISSION1_10"}, {"chapter_2_end", "MISSION2_10"}, {"chapter_3_end", "MISSION3_10"}};
    for (int chapter = 1; chapter <= 3; chapter++) {
        const std::string n = std::to_string(chapter), last = kEnds[chapter - 1][1];
        Walk end{kEnds[chapter - 1][0], "--developer", {}, true};
        end.won = kEnds[chapter - 1][1];
        end.player = CampaignPlayer(chapter, 10, "");
        // The medals the win brings (the last chapter's more), each closed by its Continue.
        std::string medals;
        for (int i = 0; i < (chapter == 3 ? 4 : 2); i++)
            medals += Shown("AchievementUnlocked") + HeldTap(kContinue);
        // The result's Continue, then the unlock pages' own, then the chapter's page.
        std::string pages = Shown("LevelWon");
        for (int i = 1; i <= 3; i++)
            pages += HeldTap(i == 1 ? "512 540" : "512 498") +
                     Seen("FeatureUnlocked: feature " + std::to_string(i) + " of 3,") +
                     (i == 1 ? Shown("FeatureUnlocked") : "");
        end.steps = {
            {HeldTap(kPlayOnMainMenu), Seen("mission '" + last + "' chosen.") + Shown("PlayMenu"), "",
             HeldTap(kExtrasOnMainMenu) + Shown("Extras")},
            {into_battle, battle_shown, "", play_menu_answers},
            {"key 'C' press\n", medals + pages, "", ""},
            // Refused, the play menu (on the tab the campaign goes on with) answers its Back
            // once it is shown.
            {HeldTap("512 498"), Shown("Chapter_" + n + "_Completed"), "",
             Shown("PlayMenu") + HeldTap(kBack) + Seen("Removing 'PlayMenu' from Screen Stack")},
        };
        end.from = 3;  // the chapter's page
        walks.push_back(end);
    }
    return walks;
}

// The menus' player: a saved battle to go back to, and a second profile, a new player's
// (the first mission never played), listed after the fixture's.
void LayMenusPlayer(const fs::path &player)
{
    LaySavedBattle(player);
    std::ofstream(player / "profiles/2.xml") << kXmlHead
                                             << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Recruit\" />\n\t</array>\n"
                                             << "</root>\n";
    std::ofstream(player / "profiles/index.xml", std::ios::trunc)
        << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n\t</array>\n"
        << "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
}

// The walks of the menus' further screens: the main menu's Continue, the
// profiles' questions, the developer's tools, the medals, and the first mission's
// opening page, which comes to a player who never played it (the second profile, chosen
// in Profiles).
std::vector<Walk> MenuSideWalks()
{
    const char kContinueOnMainMenu[] = "512 288", kNoOnQuestion[] = "608 360",
               kNewOnProfiles[] = "408 411", kDeleteOnProfiles[] = "616 411", kCancelOnNewProfile[] = "416 372",
               kNoOnDeleteProfile[] = "416 360", kSecondProfile[] = "512 205", kOkOnProfiles[] = "512 474",
               kMedalsOnPlayMenu[] = "724 471", kBackOnLevelEditor[] = "871 557";
    // A tool of the developer's menu, opened by its button, left by Escape as its hint says
    // (the level editor's Escape hides its panel: it is left by its Back).
    auto tool = [&](const char *at, const std::string &screen) {
        return Step{HeldTap(at), Shown(screen), "key escape press\n" + Seen("Removing '" + screen + "' from Screen Stack"), ""};
    };
    Walk menus{"sidemenus", "--developer", {}, false, LayMenusPlayer};
    menus.steps = {
        Branch(kContinueOnMainMenu, "PopupLoadGame", kNoOnQuestion),
        // Extras (a push); refused, the main menu answers its Play.
        {HeldTap(kExtrasOnMainMenu), Shown("Extras"), "", HeldTap(kPlayOnMainMenu) + Shown("PlayMenu")},
        // Profiles; refused, Extras answers its Options.
        {HeldTap("512 234"), Shown("Profiles"), "", HeldTap("512 180") + Shown("Options")},
        Branch(kNewOnProfiles, "NewProfile", kCancelOnNewProfile),
        Branch(kDeleteOnProfiles, "DeleteProfile", kNoOnDeleteProfile),
        {HeldTap(kSecondProfile), Seen("Profiles listed: 'Player', 'Recruit'; chosen: 'Recruit'."), "", ""},
        {HeldTap(kOkOnProfiles), Seen("Removing 'Profiles' from Screen Stack"), "", ""},
        // The developer's menu; refused, Extras answers its Credits.
        {HeldTap("512 468"), Shown("DevMenu"), "", HeldTap("512 396") + Shown("Credits")},
        Branch("328 132", "LevelEditor", kBackOnLevelEditor),
        tool("328 192", "ObstacleEditor"),
        tool("328 252", "Timeline"),
        tool("328 312", "ScreenBrowser"),
        tool("328 432", "AnalyzeMission"),
        {HeldTap(kBack), Seen("Removing 'DevMenu' from Screen Stack"), "", ""},
        {HeldTap(kBack), Seen("Removing 'Extras' from Screen Stack"), "", ""},
        // The play menu, the new player's; refused, the main menu answers its Extras.
        {HeldTap(kPlayOnMainMenu), Shown("PlayMenu"), "", HeldTap(kExtrasOnMainMenu) + Shown("Extras")},
        Branch(kMedalsOnPlayMenu, "Achievements", kBack),
        // The first mission's opening page; refused, the play menu answers a row.
        {HeldTap(kPlayOnPlayMenu), Shown("Chapter_1_Begin"), "",
         HeldTap(kFirstRow) + Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_1' chosen.")},
    };
    return {menus};
}

// The developer's Timeline tool: its first event played runs the timeline's transition;
// refused, the tool stays and answers its Escape.
std::vector<Walk> TimelineWalks()
{
    Walk timeline{"timeline", "--developer", {}, false};
    timeline.steps = {
        {HeldTap(kExtrasOnMainMenu), Shown("Extras"), "", ""},
        {HeldTap("512 468"), Shown("DevMenu"), "", ""},
        {HeldTap("328 252"), Shown("Timeline"), "", ""},
        // The first event's row, then Play: the event started says the row was taken.
        {HeldTap(kTimelineFirstEvent) + HeldTap(kPlayOnTimeline),
         Seen("Timeline starting event 'FRONT_END' after transition") + Shown("TimelineTransition") +
             Seen("Removing 'TimelineTransition' from Screen Stack"),
         "", "key escape press\n" + Seen("Removing 'Timeline' from Screen Stack")},
    };
    timeline.from = 3;  // the transition
    return {timeline};
}

// The tips given (a "tutorials_completed" array) with every power-up's tip seen besides,
// the power-ups read from the shipped list: a power-up's first drop holds the battle with
// its tip until a tap, which a walk that gives its squad no orders never makes, and which
// one drops follows the battle's draws.
std::string PowerupTipsSeen(std::string tips)
{
    const std::string list = ReadAll(fs::path(kProgramDir) / "powerups.xml"), node = "<node id=\"";
    for (size_t at = list.find(node); at != std::string::npos; at = list.find(node, at + 1)) {
        const size_t from = at + node.size();
        const std::string id = list.substr(from, list.find('"', from) - from);
        if (id.rfind("POWERUP_", 0) == 0)
            tips.insert(tips.rfind("\t</array>"), "\t\t<node id=\"" + id + "\" tag=\"1\" />\n");
    }
    return tips;
}

// The upgrade offered in the fifth mission after its first two waves, played without
// help: a player who won the four before it and has seen every tip of the chapter (none
// holds the battle). Refused, the battle goes on and answers Escape.
std::vector<Walk> UpgradeWalks()
{
    Walk upgrade{"battle_upgrade", "--developer", {}, false};
    upgrade.player = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                     "\t<array id=\"features\">\n\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n\t</array>\n"
                     "\t<array id=\"missions\">\n";
    for (int m = 1; m <= 4; m++)
        upgrade.player += "\t\t<node id=\"MISSION1_" + std::to_string(m) + "\" rating=\"3\" times_played=\"1\" />\n";
    upgrade.player += "\t\t<node id=\"MISSION1_5\" tag=\"1\" />\n\t</array>\n";
    std::string tips = FirstChapterTipsSeen();
    for (const char *tip : {"ENEMY_SPLITTER", "ENEMY_DEN", "ENEMY_BOSS", "TACTICAL", "PICK_UPGRADE"})
        tips.insert(tips.rfind("\t</array>"), std::string("\t\t<node id=\"") + tip + "\" tag=\"1\" />\n");
    upgrade.player += PowerupTipsSeen(tips);
    upgrade.steps = {
        {HeldTap(kPlayOnMainMenu), Shown("PlayMenu"), "", ""},
        {HeldTap("240 314"), Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_5' chosen."), "", ""},
        {HeldTap(kPlayOnPlayMenu),
         Seen("LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Shown("Game") +
             Seen("The squad's starting troopers are in the field"),
         "", ""},
        {"", Await(kLog, "Screen 'PickUpgrade' shown.", kBattleMs), "", "key escape press\n" + Shown("PauseMenu"), true},
    };
    upgrade.from = 3;  // the offer
    return {upgrade};
}

// Every tip of the campaign seen (none holds a battle of the later chapters).
std::string CampaignTipsSeen()
{
    std::string tips = FirstChapterTipsSeen();
    for (const char *tip : {"ENEMY_SPLITTER", "ENEMY_DEN", "ENEMY_BOSS", "TACTICAL", "PICK_UPGRADE", "ENEMY_CRABFLY",
                            "ENEMY_EGG", "ENEMY_HIVE", "ENEMY_JUGGER", "ENEMY_RAIDER", "ENEMY_STALKER",
                            "BUNKER_UNDER_FIRE"})
        tips.insert(tips.rfind("\t</array>"), std::string("\t\t<node id=\"") + tip + "\" tag=\"1\" />\n");
    return tips;
}

// A mission lost as a player loses it, the squad given no orders: the ninth of the
// second chapter, whose waves a squad left where it stands does not survive (played at
// the developer's fast-forward until its result). Refused, the result leaves the battle
// for the play menu, which answers its Back; the loss is recorded either way.
std::vector<Walk> LossWalks()
{
    Walk lost{"battle_lost", "--developer", {}, false};
    lost.player = CampaignPlayer(2, 9, "") + PowerupTipsSeen(CampaignTipsSeen());
    lost.loses = true;
    lost.steps = {
        {HeldTap(kPlayOnMainMenu), Seen("mission 'MISSION2_9' chosen.") + Shown("PlayMenu"), "", ""},
        {HeldTap(kPlayOnPlayMenu),
         Seen("LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Shown("Game") +
             Seen("The squad's starting troopers are in the field"),
         "", ""},
        // Refused, the loss is counted on the disk by the time the play menu stands (not
        // only at the exit), and the menu answers its Back.
        {"", Await(kLog, "Screen 'LevelLost' shown.", kBattleMs), "",
         Shown("PlayMenu") + Await(kProfile, "<node id=\"times_lost\" value=\"1\" />") + HeldTap(kBack) +
             Seen("Removing 'PlayMenu' from Screen Stack"),
         true},
    };
    lost.from = 2;  // the result
    return {lost};
}

// The walks. Each begins at the main menu once the start's notice (of the scripts taken
// out of the list of sizes) is read.
std::vector<Walk> Walks()
{
    Walk menus{"menus", "--developer", {}, false};
    menus.steps = {
        // The main menu's Extras (a push); refused, the main menu answers its Play.
        {HeldTap(kExtrasOnMainMenu), Shown("Extras"), "",
         HeldTap(kPlayOnMainMenu) + Shown("PlayMenu")},
        Branch("512 180", "Options", kBack),
        Branch("512 234", "Profiles", "512 474"),  // its OK
        Branch("512 288", "Leaderboards", kBack),
        Branch("512 342", "Zedivevor", kBack),
        Branch("512 396", "Credits", "512 300"),  // a tap anywhere
        Branch("512 468", "DevMenu", kBack),
        {HeldTap(kBack), Seen("Removing 'Extras' from Screen Stack"), "", ""},
    };
    Walk battle{"battle", "--developer", {}, true};
    battle.steps = {
        // The play menu (a switch); refused, the main menu answers its Extras.
        {HeldTap(kPlayOnMainMenu), Shown("PlayMenu"), "", HeldTap(kExtrasOnMainMenu) + Shown("Extras")},
        {HeldTap(kThirdRow), Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen."), "", ""},
        // The battle road; refused, the play menu answers a row.
        {HeldTap(kPlayOnPlayMenu),
         Seen("LoaderTransition: the battle is ready") + HeldTap(kBriefing) + Shown("Game") +
             Seen("The squad's starting troopers are in the field"),
         "", HeldTap(kFirstRow) + Seen("PlayMenu: tab 'CHAPTER1', mission 'MISSION1_1' chosen.")},
        // The pause menu (Escape); refused, the battle answers the developer's win key.
        {"key escape press\n", Shown("PauseMenu"), "", "key 'C' press\n" + Shown("AchievementUnlocked")},
        {HeldTap(kResumeOnPause), Seen("Removing 'PauseMenu' from Screen Stack"), "", ""},
        // The developer's win: the medal's notice, the result screen, the unlock page.
        {"key 'C' press\n", Shown("AchievementUnlocked"), "", ""},
        {HeldTap(kContinue), Shown("LevelWon"), "", ""},
        {HeldTap("512 540"), Shown("FeatureUnlocked"), "", ""},  // the result's Continue
    };
    std::vector<Walk> walks{menus, battle};
    for (const Walk &w : BattleScreenWalks()) walks.push_back(w);
    for (const Walk &w : MenuSideWalks())
        walks.push_back(w);
    for (const Walk &w : TimelineWalks())
        walks.push_back(w);
    for (const Walk &w : UpgradeWalks())
        walks.push_back(w);
    for (const Walk &w : LossWalks())
        walks.push_back(w);
    return walks;
}

// What the clean runs found: the scripted screens the program registers (name to
// script) and, for each walk, the step during which each screen first came.
struct Found {
    std::map<std::string, std::string> scripts;
    std::vector<std::map<std::string, size_t>> came;  // per walk: screen -> step
    std::vector<bool> walked;                          // per walk: its clean run was played
    std::string failure;                               // why the clean runs cannot be used
};

// Clean(kEveryWalk): the clean runs of all the walks.
constexpr size_t kEveryWalk = ~size_t(0);

}  // namespace

class ProgramRefusedScreensEverywhere : public ProgramRunTest {
protected:
    void Fresh(const Walk &w)
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
        dir_ = testsupport::MakeRunFolder("refused-everywhere", kProgramDir);
        ASSERT_FALSE(dir_.empty());
        // The first chapter's tips seen, unless the walk's player says which it has seen.
        const std::string player = w.player.empty() ? std::string(kPlayer) : w.player;
        WriteOnlyPlayer(player.find("\"tutorials_completed\"") == std::string::npos ? player + FirstChapterTipsSeen()
                                                                                    : player);
        if (w.lay_out)
            w.lay_out(Player());
    }
    void Break(const std::string &script, const Fault &fault)
    {
        ReplaceProgramFile(script, fault.text[0] == '-' ? "" : fault.text);
        if (fault.text[0] == '-')
            fs::remove(dir_ / "program" / script);
        UnlistProgramFile(script);
    }
    // The script of a walk's steps; those from `from` on, with the screens refused as
    // given: a branch refused goes on with the next step, a step of the road refused
    // ends with its answer. `cut`, when not the end: the run ends after that step.
    static std::string Script(const Walk &w, const std::set<size_t> &refused_steps, size_t cut,
                              const std::map<size_t, std::string> &told)
    {
        // Past the start's own notice of a script taken out of the list of sizes.
        std::string s = Shown("MainMenu");
        if (!refused_steps.empty())
            s += Shown("PopupOk") + "key return press\n" + Seen("Removing 'PopupOk' from Screen Stack") + "wait 300\n";
        for (size_t i = 0; i < w.steps.size() && i <= cut; i++) {
            const Step &step = w.steps[i];
            const std::string fast = step.fast ? kFastForward : "";
            s += step.in + fast;
            if (!refused_steps.count(i)) {
                s += step.awaits + fast + step.back;
                continue;
            }
            // Told, the notice shown, closed by its key. A step the battle takes by itself
            // (no input of its own) may come minutes after the last input: its deadline is
            // the battle's.
            s += (step.in.empty() ? Await(kLog, told.at(i), kBattleMs) : Seen(told.at(i))) + fast + Shown("PopupOk") + "key return press\n" +
                 Seen("Removing 'PopupOk' from Screen Stack") + "wait 300\n";
            if (step.back.empty()) {
                s += step.answer;
                break;
            }
        }
        return s + "wait 300\nexit\n";
    }
    static std::string Told(const std::string &title, const std::string &script, const Fault &f)
    {
        std::string said = f.said;
        const size_t at = said.find("%s");
        if (at != std::string::npos)
            said.replace(at, 2, script);
        return "Telling the player: The screen '" + title + "' cannot be shown: its script " + script + " " + said;
    }
    // The clean run of the walk given (each played once in a process), or of every walk.
    const Found &Clean(size_t walk = kEveryWalk);
    void PlayWithFault(size_t walk, const Fault &f);
};

namespace {

// The registered screens with a script, as the program's log says it loads them: a
// scripted screen's creation names its script; a code screen's preload is followed (on
// the same thread) by the load of its script.
std::map<std::string, std::string> ScriptedScreens(const std::string &log)
{
    std::map<std::string, std::string> scripts;
    std::map<std::string, std::string> preloading;  // thread prefix -> screen
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t stamp = line.find("] ");
        if (stamp == std::string::npos)
            continue;
        std::string text = line.substr(stamp + 2);
        std::string thread;
        if (text.size() && text[0] == '[') {
            const size_t end = text.find("]> ");
            if (end != std::string::npos) {
                thread = text.substr(0, end);
                text = text.substr(end + 3);
            }
        }
        auto quoted = [&](size_t from) {
            const size_t a = text.find('\'', from), b = a == std::string::npos ? a : text.find('\'', a + 1);
            return b == std::string::npos ? std::string() : text.substr(a + 1, b - a - 1);
        };
        if (text.rfind("Creating Screen '", 0) == 0) {
            const std::string name = quoted(0);
            const size_t open = text.find("('");
            if (open != std::string::npos)
                scripts[name] = quoted(open);
        } else if (text.rfind("..Preloading Screen '", 0) == 0) {
            preloading[thread] = quoted(0);
        } else if (text.rfind("Loading UI '", 0) == 0 && preloading.count(thread)) {
            if (!scripts.count(preloading[thread]))
                scripts[preloading[thread]] = quoted(0);
            preloading.erase(thread);
        }
    }
    return scripts;
}

// The screens a log shows, each at the first place it is shown.
std::map<std::string, size_t> ShownAt(const std::string &log)
{
    std::map<std::string, size_t> at;
    const std::string mark = "Screen '";
    for (size_t p = log.find(mark); p != std::string::npos; p = log.find(mark, p + 1)) {
        const size_t end = log.find("' shown.", p);
        const size_t line_end = log.find('\n', p);
        if (end == std::string::npos || end > line_end)
            continue;
        const std::string name = log.substr(p + mark.size(), end - p - mark.size());
        if (!at.count(name))
            at[name] = p;
    }
    return at;
}

bool Indispensable(const std::string &screen)
{
    for (const char *name : {"Loading", "MainMenu", "PopupOk", "Transition"})
        if (screen == name)
            return true;
    return false;
}

// The title a screen's shipped layout gives it (its "Title" text box), empty when none.
std::string LayoutTitle(const std::string &layout)
{
    const size_t title = layout.find("CreateComp (\"Textbox\", \"Title\")");
    if (title == std::string::npos)
        return "";
    const std::string key = "\"textbox.text\", \"";
    const size_t text = layout.find(key, title), next = layout.find("CreateComp", title + 1);
    if (text == std::string::npos || (next != std::string::npos && text > next))
        return "";
    const size_t end = layout.find('"', text + key.size());
    return layout.substr(text + key.size(), end - text - key.size());
}

// The title the shipped registration of the screen gives it (the third word of its
// "CreateScreen"), empty when none.
std::string RegisteredTitle(const std::string &autoexec, const std::string &screen)
{
    const std::string call = "CreateScreen (\"" + screen + "\", \"";
    const size_t at = autoexec.find(call);
    if (at == std::string::npos)
        return "";
    const size_t end = autoexec.find(')', at), third = autoexec.find(", \"", at + call.size());
    if (third == std::string::npos || third > end)
        return "";
    const size_t from = third + 3;
    return autoexec.substr(from, autoexec.find('"', from) - from);
}

}  // namespace

const Found &ProgramRefusedScreensEverywhere::Clean(size_t walk)
{
    static Found found;
    ProgramRefusedScreensEverywhere &run = *this;
    const std::vector<Walk> walks = Walks();
    found.came.resize(walks.size());
    found.walked.resize(walks.size());
    for (size_t k = 0; k < walks.size(); k++) {
        if (found.walked[k] || (walk != kEveryWalk && k != walk))
            continue;
        found.walked[k] = true;
        const Walk &w = walks[k];
        run.Fresh(w);
        const int status = run.RunScript(Script(w, {}, w.steps.size(), {}), w.args);
        const std::string log = run.Log(1);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !run.AllAwaitsSeen()) {
            found.failure += std::string("the clean walk '") + w.name + "' did not go through:\n" + run.Output();
            continue;
        }
        if (found.scripts.empty())
            found.scripts = ScriptedScreens(log);
        // Each screen counted to the first step whose awaited text comes after it.
        std::vector<size_t> step_end;
        size_t from = 0;
        for (const Step &step : w.steps) {
            std::istringstream awaits(step.awaits + step.back);
            size_t last = from;
            for (std::string line; std::getline(awaits, line);) {
                const size_t text = line.find(kLog + " ");
                if (text == std::string::npos)
                    continue;
                const size_t at = log.find(line.substr(text + kLog.size() + 1), last);
                if (at != std::string::npos)
                    last = at;
            }
            step_end.push_back(last);
            from = last;
        }
        std::map<std::string, size_t> came;
        const size_t start = log.find("Screen 'MainMenu' shown.");
        for (const auto &[screen, at] : ShownAt(log)) {
            if (Indispensable(screen) || at < start)
                continue;
            for (size_t i = 0; i < step_end.size(); i++) {
                if (at <= step_end[i]) {
                    if (i >= w.from)
                        came[screen] = i;
                    break;
                }
            }
        }
        found.came[k] = came;
    }
    return found;
}

// Every scripted screen the program registers is shown by a walk (none is left out of
// the check), and its notice names it as its shipped layout's title does.
TEST_F(ProgramRefusedScreensEverywhere, EveryScriptedScreenIsOnAWalk)
{
    const Found &found = Clean();
    ASSERT_TRUE(found.failure.empty()) << found.failure;
    ASSERT_GT(found.scripts.size(), 20u) << "the registry read from the log";
    std::set<std::string> reached;
    for (const auto &came : found.came)
        for (const auto &[screen, step] : came)
            reached.insert(screen);
    // The screens no walk reaches yet, by name: a screen not on a walk and not here, or
    // here and reached after all, fails the check.
    // The news screen comes only with a news item fetched from the news service, and
    // this platform has no network: no walk can reach it. The question before quitting,
    // refused, ends the game as the quit the player asked for (no walk goes on past it):
    // test_program_refused_screens takes the main menu's Quit and the window's close to it.
    // The reinforcement pick comes from the field shop's Reinforcement, sold once a trooper
    // has fallen, or from a reinforcement drop tapped: a squad given no orders loses its
    // base before any trooper, and whether a trooper sent out falls, or where a drop
    // lands, follows the battle's draws: no walk reaches it for certain.
    static const std::set<std::string> kNotYetWalked = {"ExitConfirmation", "PickReinforcement", "TalvikNews"};
    std::string unreached, listed_but_reached;
    for (const auto &[screen, script] : found.scripts)
        if (!Indispensable(screen) && !reached.count(screen) && !kNotYetWalked.count(screen))
            unreached += " " + screen + " (" + script + ")";
    for (const std::string &screen : kNotYetWalked)
        if (reached.count(screen) || !found.scripts.count(screen))
            listed_but_reached += " " + screen;
    EXPECT_EQ(unreached, "") << "screens no walk shows";
    EXPECT_EQ(listed_but_reached, "") << "screens listed as not walked that a walk shows, or that are gone";
}

// A walk played with the fault planted in each screen it shows: its branch screens all in
// one run, each screen of its road in a run of its own.
void ProgramRefusedScreensEverywhere::PlayWithFault(size_t walk, const Fault &f)
{
    const Found &found = Clean(walk);
    ASSERT_TRUE(found.failure.empty()) << found.failure;
    const Walk w = Walks()[walk];
    const std::map<std::string, size_t> &came = found.came[walk];
    // The runs: the branch screens together; each screen of the road alone, but the last
    // may join the branch screens (below).
    std::vector<std::map<size_t, std::string>> runs(1);  // step -> screen refused there
    for (const auto &[screen, step] : came) {
        if (!found.scripts.count(screen))
            continue;  // a screen of code alone: nothing to plant
        if (!w.steps[step].back.empty())
            runs[0][step] = screen;
        else
            runs.push_back({{step, screen}});
    }
    // The road's last screen refused carries the branch screens refused with it when they
    // all come before it: the walk to it goes through each of them as the branch run's
    // does, and the branch run would go on past it only over steps with nothing refused.
    size_t deepest = 0;
    for (size_t i = 1; i < runs.size(); i++)
        if (deepest == 0 || runs[i].begin()->first > runs[deepest].begin()->first)
            deepest = i;
    if (deepest != 0 && !runs[0].empty() && runs[0].rbegin()->first < runs[deepest].begin()->first) {
        runs[deepest].insert(runs[0].begin(), runs[0].end());
        runs[0].clear();
    }
    for (const auto &run : runs) {
        if (run.empty())
            continue;
        std::string names;
        for (const auto &[step, screen] : run)
            names += " " + screen;
        SCOPED_TRACE(std::string(w.name) + ", refused:" + names);
        Fresh(w);
        std::set<size_t> steps;
        std::map<size_t, std::string> told;
        std::map<std::string, std::string> titles;
        std::map<size_t, std::string> awaited;
        for (const auto &[step, screen] : run) {
            const std::string script = found.scripts.at(screen);
            // The player knows it by the title its registration gives (a page that sets
            // its title at run time shows that one), else by its layout's title.
            std::string title = RegisteredTitle(ReadAll(fs::path(kProgramDir) / "ui/autoexec.lua"), screen);
            if (title.empty())
                title = LayoutTitle(ReadAll(fs::path(kProgramDir) / script));
            if (title.empty())
                title = screen;
            titles[screen] = title;
            steps.insert(step);
            told[step] = Told(title, script, f);
            // Awaited without the name: a screen whose layout has no title is named as
            // the button that opens it says, which the check reads from the log.
            awaited[step] = told[step].substr(told[step].find("' cannot be shown: "));
        }
        // Planted after the titles were read from the shipped layouts.
        std::set<std::string> planted;
        for (const auto &[step, screen] : run)
            if (planted.insert(found.scripts.at(screen)).second)
                Break(found.scripts.at(screen), f);
        const size_t last = run.rbegin()->first;
        const bool road = w.steps[last].back.empty();
        const int status = RunScript(Script(w, steps, road ? last : w.steps.size(), awaited), w.args);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << Output();
        EXPECT_TRUE(AllAwaitsSeen()) << Output();
        const std::string log = Log(1);
        for (const auto &[step, screen] : run) {
            EXPECT_EQ(Count(log, awaited.at(step)), 1u) << screen << " told once\n" << log;
            // Named as its layout's title says, or else as the program names it to the
            // player in its log ("the screen the player knows as").
            const std::string known = "ScreenMan: '" + screen + "' is the screen the player knows as '";
            const size_t at = log.find(known);
            const std::string name =
                titles.at(screen) != screen || at == std::string::npos
                    ? titles.at(screen)
                    : log.substr(at + known.size(), log.find("'.", at + known.size()) - at - known.size());
            EXPECT_EQ(Count(log, "Telling the player: The screen '" + name + awaited.at(step)), 1u)
                << screen << " named '" << name << "'\n" << log;
            EXPECT_EQ(Count(log, "Screen '" + screen + "' shown."), 0u) << screen << " never shown";
        }
        // A win before or at the refusal is recorded whatever screen was refused.
        bool past_win = false;
        for (size_t i = 0; i <= last && i < w.steps.size(); i++)
            past_win = past_win || w.steps[i].in == "key 'C' press\n";
        if (w.wins && past_win) {
            const std::string profile = ReadAll(Player() / "profiles/1.xml");
            EXPECT_NE(profile.find("<node id=\"" + std::string(w.won) + "\" tag=\"1\" rating=\""), std::string::npos)
                << profile;
        }
        // The loss is recorded with its result screen refused: the lost mission is the
        // last played and counted as lost once.
        if (w.loses) {
            const std::string profile = ReadAll(Player() / "profiles/1.xml");
            EXPECT_NE(profile.find("<node id=\"times_lost\" value=\"1\" />"), std::string::npos) << profile;
            EXPECT_NE(profile.find("<node id=\"previous_mission\" value=\"MISSION2_9\" />"), std::string::npos) << profile;
        }
    }
}

class RefusedOnEveryWalk : public ProgramRefusedScreensEverywhere,
                           public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(RefusedOnEveryWalk, NeverShownToldOnceAndThePlayerGoesOn)
{
    PlayWithFault(std::get<0>(GetParam()), kFaults[std::get<1>(GetParam())]);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<size_t, size_t>> &info)
{
    static const char *const kFaultNames[] = {"DoesNotCompile", "FailsWhenItRuns", "IsNotThere"};
    return std::string(Walks()[std::get<0>(info.param)].name) + "_" + kFaultNames[std::get<1>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(WalksAndFaults, RefusedOnEveryWalk,
                         ::testing::Combine(::testing::Range<size_t>(0, Walks().size()),
                                            ::testing::Range<size_t>(0, 3)),
                         CaseName);
