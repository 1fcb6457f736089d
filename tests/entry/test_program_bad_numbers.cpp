// The built program on numbers of its files that are no numbers ("inf", "nan", "1e999",
// "0x10", "12abc", empty): the game's data files, the data manifest's bitmap sizes, the
// profile index and prog.xml's frame-rate limit, each edited in a run folder whose program
// directory is otherwise the built one. The run reaches the screen it is waiting for with
// no report of undefined behaviour (the sanitizer build, told to, ends the program on
// the first one) and each bad value is said once in the log: the file, the node, the key,
// the text and what it was read as. Every wait is for the program's own word in its log.
#include "tests/entry/program_run_fixture.h"

#include <string>
#include <vector>

using namespace programrun;

namespace {

// A report of the address sanitizer.
const char kAddressReport[] = "ERROR: AddressSanitizer";

// The text with its first `from` (which must be there) replaced by `to`.
std::string Edited(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the shipped file holds " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class ProgramBadNumbers : public ProgramRunTest {
protected:
    // The shipped program file with its edits.
    void EditProgramFile(const std::string &name, const std::vector<std::pair<std::string, std::string>> &edits)
    {
        std::string text = ReadAll(fs::path(kProgramDir) / name);
        for (const auto &e : edits)
            text = Edited(text, e.first, e.second);
        ReplaceProgramFile(name, text);
    }
    // Runs the script to its end; the run ended cleanly, every await saw its text and no
    // sanitizer reported.
    void RunCleanly(const std::string &script, const std::string &args = "")
    {
        const int status = RunScript(script, args, std::string("env ") + kHaltOnSanitizerReport);
        const std::string out = Output();
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(AllAwaitsSeen()) << out;
        EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
        EXPECT_EQ(out.find(kAddressReport), std::string::npos) << out;
    }
    // Each text is in the first run's log exactly once.
    void ExpectSaidOnce(const std::vector<std::string> &lines)
    {
        const std::string log = Log(1);
        for (const std::string &line : lines)
            EXPECT_EQ(Count(log, line), 1u) << line << "\n" << log;
    }
};

// The game's data files with a bad number of each kind: the first mission's battle starts
// (its loading reads the weapons, the power-ups and the entity types, its set-up the
// gameplay values) and each value is said once.
TEST_F(ProgramBadNumbers, DataFilesSayEachBadNumberOnceAndTheBattleStarts)
{
    EditProgramFile("gameplay-global.xml",
                    {{"\"coin_value\" value=\"100\"", "\"coin_value\" value=\"12abc\""},
                     {"\"powerup_interval\" value=\"12000\"", "\"powerup_interval\" value=\"inf\""}});
    EditProgramFile("weapons.xml", {{"name=\"Minigun\" rank=\"0\"", "name=\"Minigun\" rank=\"0x10\""},
                                    {"recoil=\"0.05\"", "recoil=\"nan\""}});
    EditProgramFile("entities.xml", {{"hit_points=\"1\" damage=\"12\" bm_move=\"projectiles/bullet.png\"",
                                      "hit_points=\"1\" damage=\"1e999\" bm_move=\"projectiles/bullet.png\""}});
    EditProgramFile("powerups.xml", {{"rarity=\"20\" min_level=\"0\"", "rarity=\"inf\" min_level=\"\""}});
    const std::string log = LogName(1);
    RunCleanly(TapOn(log, "MainMenu", "512 342") + TapOn(log, "PlayMenu", "783 537") +
               TapOn(log, "Chapter_1_Begin", "512 300") + Await(log, "LoaderTransition: the battle is ready") +
               Tap("512 300") + Await(log, "Screen 'Game' shown.") + "wait 1000\nexit\n");
    ExpectSaidOnce({
        "gameplay-global.xml: value '12abc' of value in node 'coin_value' is not wholly a number; read as 100.\n",
        "gameplay-global.xml: value 'inf' of value in node 'powerup_interval' is not a decimal number; read as "
        "15000.\n",
        "weapons.xml: value '0x10' of rank in node 'Minigun' is not a decimal number; read as 0.\n",
        "weapons.xml: value 'nan' of recoil in node 'Minigun' is not a decimal number; read as 0.\n",
        "entities.xml: value '1e999' of damage in node 'ProjectileLead' is out of range; read as 1000000000.\n",
        "powerups.xml: value 'inf' of rarity in node 'POWERUP_HEALTH' is not a decimal number; read as 10.\n",
        "powerups.xml: value '' of min_level in node 'POWERUP_HEALTH' is not a decimal number; read as 0.\n",
    });
    EXPECT_EQ(Count(Log(1), "Screen 'Game' shown."), 1u);
}

// A data manifest (named by the variant in prog.xml) whose sizes of the menu's pictures
// are not wholly numbers, or larger than a texture can be: the menu is shown and each
// is said once.
TEST_F(ProgramBadNumbers, ManifestSizesAreSaidOnceAndTheMenuShows)
{
    const std::string qnx = "<node id=\"QNX\" renderer_implementation=\"ri_gles\"";
    const std::string large = "<node id=\"QNX/LARGE\" renderer_implementation=\"ri_gles\"";
    const std::string manifest = " manifest=\"sizes.xml\" />";
    EditProgramFile("prog.xml", {{qnx + " />", qnx + manifest}, {large + " />", large + manifest}});
    ReplaceProgramFile("sizes.xml", std::string(kXmlHead) +
                                        "\t<array id=\"bitmaps\">\n"
                                        "\t\t<node id=\"ui/gfx/menu-bg.png\" w=\"1e999\" h=\"12abc\" />\n"
                                        "\t\t<node id=\"ui/gfx/panel.png\" w=\"23200\" h=\" 64 \" />\n"
                                        "\t</array>\n</root>\n");
    RunCleanly(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 500\nexit\n");
    ExpectSaidOnce({
        "res://sizes.xml: value '1e999' of w in node 'ui/gfx/menu-bg.png' is out of range; read as 8192.\n",
        "res://sizes.xml: value '12abc' of h in node 'ui/gfx/menu-bg.png' is not wholly a number; read as 12.\n",
        "res://sizes.xml: value '23200' of w in node 'ui/gfx/panel.png' is out of range; read as 8192.\n",
        "Screen 'MainMenu' shown.",
    });
    EXPECT_EQ(Count(Log(1), "res://sizes.xml: value"), 3u) << "the good size is not said";
}

// A mission's level file, the spawn groups and the spawn events with numbers that are no
// numbers or far beyond what they mean: an obstacle scaled by ten million (its outline's
// edges took the mission's load forever), a money of "inf", a spawn's count of "12abc"
// and interval of "nan", a delay of "0x10", an emitter run ahead by "1e999" seconds, a
// group of "inf" creatures and an event's rarity of "12abc". The battle is shown in its
// usual time, its first wave comes, and each value is said once, held to its range or
// read as its key's default.
TEST_F(ProgramBadNumbers, LevelNumbersAreHeldToTheirRangesAndTheBattleShows)
{
    EditProgramFile("missions/1_1.xml",
                    {{"x=\"360\" y=\"130\" angle=\"0\" scale=\"1\"", "x=\"360\" y=\"130\" angle=\"0\" scale=\"1e7\""},
                     {"\"starting_money\" value=\"0\"", "\"starting_money\" value=\"inf\""},
                     {"num=\"5\" interval=\"1.0\" pos_edge=\"9\"", "num=\"12abc\" interval=\"nan\" pos_edge=\"9\""},
                     {"<node type=\"DELAY\" delay=\"4\" />", "<node type=\"DELAY\" delay=\"0x10\" />"},
                     {"presimulate=\"3\"", "presimulate=\"1e999\""}});
    EditProgramFile("spawn-groups.xml", {{"num_ents_base=\"3\"", "num_ents_base=\"inf\""}});
    EditProgramFile("spawn-events.xml", {{"max_level=\"12\" rarity=\"2\"", "max_level=\"12\" rarity=\"12abc\""}});
    const std::string log = LogName(1);
    const std::string delay = "missions/1_1.xml: value '0x10' of delay in node '' is not a decimal number; read as 0.\n";
    RunCleanly(TapOn(log, "MainMenu", "512 342") + TapOn(log, "PlayMenu", "783 537") +
               TapOn(log, "Chapter_1_Begin", "512 300") + Await(log, "LoaderTransition: the battle is ready", 30000) +
               Tap("512 300") + Await(log, "Screen 'Game' shown.", 30000) + Await(log, delay) + "wait 500\nexit\n");
    ExpectSaidOnce({
        "missions/1_1.xml: value '1e7' of scale in node '' is out of range; read as 16.\n",
        "missions/1_1.xml: value 'inf' of value in node 'starting_money' is not a decimal number; read as 0.\n",
        "missions/1_1.xml: value '12abc' of num in node '' is not wholly a number; read as 1.\n",
        "missions/1_1.xml: value 'nan' of interval in node '' is not a decimal number; read as 0.5.\n",
        delay,
        "missions/1_1.xml: value '1e999' of presimulate in node 'dust_west' is out of range; read as 60.\n",
        "spawn-groups.xml: value 'inf' of num_ents_base in node 'HoundPack' is not a decimal number; read as 0.\n",
        "spawn-events.xml: value '12abc' of rarity in node 'HoundPackEvent' is not wholly a number; read as 0.\n",
    });
    EXPECT_EQ(Count(Log(1), "Screen 'Game' shown."), 1u);
}

// The field shop with the artillery's price of "inf": opened on the bunker of the third
// mission by a player who has won the first two (so its money is open) and has the
// artillery, it prices its items as it enters (the price said once, read as the most a
// price may be: nothing is given away) and shows.
TEST_F(ProgramBadNumbers, AShopPriceThatIsNoNumberAsksTheMost)
{
    fs::create_directories(Player() / "profiles");
    std::ofstream(Player() / "profiles/1.xml")
        << kXmlHead << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
        << "\t<array id=\"features\">\n\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n"
        << "\t\t<node id=\"ARTILLERY_1\" tag=\"1\" />\n\t</array>\n\t<array id=\"missions\">\n"
        << "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
        << "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
        << "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n\t<array id=\"tutorials_completed\">\n"
        << "\t\t<node id=\"MOVING\" tag=\"1\" />\n\t\t<node id=\"FIRING\" tag=\"1\" />\n"
        << "\t\t<node id=\"TARGETING\" tag=\"1\" />\n\t\t<node id=\"ENEMY_LEAPER\" tag=\"1\" />\n"
        << "\t\t<node id=\"SHOPPING\" tag=\"1\" />\n\t</array>\n</root>\n";
    std::ofstream(Player() / "profiles/index.xml")
        << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t</array>\n"
        << "\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
    EditProgramFile("shop.xml", {{"icon=\"shop/artillery.png\" type=\"Service\" price=\"800\"",
                                  "icon=\"shop/artillery.png\" type=\"Service\" price=\"inf\""}});
    const std::string log = LogName(1);
    const std::string said =
        "shop.xml: value 'inf' of price in node 'ARTILLERY_1' is not a decimal number; read as 10000000.\n";
    RunCleanly(TapOn(log, "MainMenu", "512 342") + Await(log, "Screen 'PlayMenu' shown.", 20000) + Tap("240 250") +
               Await(log, "PlayMenu: tab 'CHAPTER1', mission 'MISSION1_3' chosen.", 10000) + Tap("783 537") +
               Await(log, "LoaderTransition: the battle is ready") + Tap("512 300") +
               Await(log, "Screen 'Game' shown.", 20000) +
               Await(log, "The squad's starting troopers are in the field", 20000) + Tap("780 312") +
               Await(log, said.substr(0, said.size() - 1), 20000) + Await(log, "Screen 'Shop' shown.", 20000) +
               "wait 300\nexit\n");
    ExpectSaidOnce({said});
}

// A profile index whose remembered player is "1e999" and whose sound volume is "inf":
// the first profile is active (not the second), the volume stays as it was, both are
// said once; a music volume of "-0" is written back as "0.00".
TEST_F(ProgramBadNumbers, ProfileIndexNumbersAreSaidOnceAndKeepTheDefaults)
{
    fs::create_directories(Player() / "profiles");
    const char *const kProfiles[][2] = {{"1.xml", "One"}, {"2.xml", "Two"}};
    for (const auto &profile : kProfiles)
        std::ofstream(Player() / "profiles" / profile[0])
            << kXmlHead << "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"" << profile[1]
            << "\" />\n\t</array>\n</root>\n";
    std::ofstream(Player() / "profiles/index.xml")
        << kXmlHead << "\t<array id=\"!PROFILE_INDEX\">\n\t\t<node id=\"1.xml\" />\n\t\t<node id=\"2.xml\" />\n"
        << "\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"1e999\" />\n\t</array>\n"
        << "\t<array id=\"!SETTINGS\">\n\t\t<node id=\"SOUND_VOLUME\" value=\"inf\" />\n"
        << "\t\t<node id=\"MUSIC_VOLUME\" value=\"-0\" />\n\t</array>\n</root>\n";
    RunCleanly(Await(LogName(1), "Screen 'MainMenu' shown.") + "wait 500\nexit\n");
    ExpectSaidOnce({
        "user://profiles/index.xml: value '1e999' of index in node 'ACTIVE_PROFILE' is out of range; read as "
        "-1, no remembered player.\n",
        "user://profiles/index.xml: value 'inf' of value in node 'SOUND_VOLUME' is not a decimal number; read as "
        "0.75, the volume as it was.\n",
    });
    // The index as the run's end wrote it: the first profile active, the volumes numbers.
    const std::string index = ReadAll(Player() / "profiles/index.xml");
    EXPECT_NE(index.find("<node id=\"ACTIVE_PROFILE\" index=\"0\" />"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"SOUND_VOLUME\" value=\"0.75\" />"), std::string::npos) << index;
    EXPECT_NE(index.find("<node id=\"MUSIC_VOLUME\" value=\"0.00\" />"), std::string::npos) << index;
}

// A frame-rate limit that is no number keeps the engine's frame time of 8 ms (read as 0 it
// was 500 ms, and the menu came three times later): said once in the log, and the frame
// time the engine then uses is in the log (the start-up says it) before the menu is
// shown.
TEST_F(ProgramBadNumbers, AFrameRateLimitThatIsNoNumberKeepsTheFrameTime)
{
    const struct {
        const char *text, *problem;
    } kCases[] = {{"inf", "not a decimal number"},
                  {"nan", "not a decimal number"},
                  {"1e999", "out of range"},
                  {"0x3C", "not a decimal number"},
                  {"", "not a decimal number"},
                  {"0", "out of range"},
                  {"60fps", "not wholly a number"}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        fs::remove_all(dir_ / "data");
        EditProgramFile("prog.xml", {{"fps_limit=\"60\"", std::string("fps_limit=\"") + c.text + "\""}});
        RunCleanly(Await(LogName(1), "Screen 'MainMenu' shown.") + "exit\n");
        ExpectSaidOnce({std::string("res://prog.xml: value '") + c.text + "' of fps_limit is " + c.problem +
                            " (1 to 1000); read as no value (left as it is).\n",
                        "Frame time: at least 8 ms.\n"});
        ExpectInOrder(Log(1), {"Frame time: at least 8 ms.\n", "Screen 'MainMenu' shown."});
    }
}

}  // namespace
