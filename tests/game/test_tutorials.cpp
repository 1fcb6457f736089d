// Tutorials: which are shown and whether they pause, completion recorded in the
// profile's "tutorials_completed", the fade, the delayed and developer requests, the
// mission rule that unlocks primary targets, and completion by a drawn path.
#include "tests/game/controls_fixture.h"

#include "app/services/dataman.h"
#include "app/services/prog.h"
#include "game/entities/entity.h"
#include "game/entities/move-path.h"
#include "game/gamestate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using controlstest::ControlsTest;

class TutorialTest : public ControlsTest {
protected:
    void WriteAssets() override
    {
        apptest::WriteFile(
            "texts.xml",
            gametest::XmlArray("tutorial",
                               "<node id=\"FIRING\" text=\"Troopers fire on their own\" flags=\"TUTORIAL_PAUSES\"/>\n"
                               "<node id=\"MOVING\" text=\"Drag a trooper\"/>\n"
                               "<node id=\"TACTICAL\" text=\"Tap to go on\" flags=\"NONE\"/>\n"
                               "<node id=\"TACTICAL_2\" text=\"Frozen now\" flags=\"\"/>\n"
                               "<node id=\"LISTED\" text=\"x\" flags=\"SLOW, TUTORIAL_PAUSES;LOUD\"/>\n"
                               "<node id=\"PREFIXED\" text=\"x\" flags=\"TUTORIAL_PAUSES_LATER\"/>\n"
                               "<node id=\"EMPTY\" text=\"\" flags=\"TUTORIAL_PAUSES\"/>\n"
                               "<node id=\"TARGETING\" text=\"Tap an enemy\"/>\n"
                               "<node id=\"POWERUPS\" text=\"Tap the crates\"/>\n"
                               "<node id=\"UNDER_ATTACK\" text=\"Defend the bunker\" flags=\"TUTORIAL_PAUSES\"/>\n"
                               "<node id=\"REPAIRS\" text=\"Buy repairs\" flags=\"TUTORIAL_PAUSES\""
                               " needs=\"REPAIR_BUNKER\" instead=\"HOLD_ON\"/>\n"
                               "<node id=\"HOLD_ON\" text=\"Hold on\" flags=\"\"/>\n"
                               "<node id=\"SHOP\" text=\"Open the shop\" flags=\"\" needs=\"POWERUP_MONEY\"/>\n"
                               "<node id=\"MEDIC\" text=\"Buy a medic\" flags=\"\" needs=\"REPAIR_BUNKER,HEAL\"/>\n"
                               "<node id=\"ROUND\" text=\"a\" flags=\"\" needs=\"HEAL\" instead=\"ABOUT\"/>\n"
                               "<node id=\"PLAN\" text=\"Pause and plan\" flags=\"\" needs=\"TACTICAL_MODE\"/>\n"
                               "<node id=\"ABOUT\" text=\"b\" flags=\"\" needs=\"HEAL\" instead=\"ROUND\"/>\n"
                               "<node id=\"SPEND\" text=\"Spend it\" flags=\"\" needs=\"POWERUP_MONEY\""
                               " shows_when=\"SOMETHING_TO_BUY\"/>\n"
                               "<node id=\"SOMEDAY\" text=\"Later\" flags=\"\" shows_when=\"PAYDAY\"/>\n"
                               "<node id=\"REPAIR_NOW\" text=\"Buy repairs now\" flags=\"\" needs=\"REPAIR_BUNKER\""
                               " shows_when=\"REPAIR_TO_BUY\" instead=\"HOLD_ON\"/>\n"
                               "<node id=\"A_NAME_OF_SEVENTY_CHARACTERS_THAT_DOES_NOT_FIT_THE_NAME_COPY_OF_SIXTY_F\""
                               " text=\"long\"/>"));
        // The catalogue tells the shop's items from the features the campaign opens; the
        // shop itself is never for sale, the medic costs 300.
        apptest::WriteFile("shop.xml", gametest::XmlArray("Upgrades", "<node id=\"POWERUP_MONEY\" name=\"Field Shop\""
                                                                      " requires=\"=NOT_IN_SHOP\"/>\n"
                                                                      "<node id=\"REPAIR_BUNKER\" name=\"Repair\" price=\"400\"/>\n"
                                                                      "<node id=\"HEAL\" name=\"Medic\" price=\"300\"/>"));
        WritePowerups("<node id=\"POWERUP_HEALTH\" name=\"Health\" desc=\"Heals the squad\"/>\n"
                      "<node id=\"POWERUP_BLANK\" name=\"Blank\"/>");
    }
    bool Completed(const char *name) { return ProfileHas("tutorials_completed", name); }
    std::string Current() { return game.tutorial_name != nullptr ? game.tutorial_name : ""; }
};

TEST_F(TutorialTest, WhichTutorialsShowAndWhetherTheyPause)
{
    StartBattle();
    struct Case {
        const char *name;
        bool shown;
        const char *current;  // the current tutorial afterwards
        bool pauses;
    } cases[] = {
        {"FIRING", true, "FIRING", true},
        {"MOVING", true, "MOVING", false},          // no "flags": no pause
        {"FIRING", true, "FIRING", true},
        {"TACTICAL", true, "TACTICAL", false},
        {"LISTED", true, "LISTED", true},
        {"PREFIXED", true, "PREFIXED", false},      // the token must stand whole
        {"POWERUP_HEALTH", true, "POWERUP_HEALTH", true},
        {"MOVING", true, "MOVING", false},
        {"EMPTY", false, "MOVING", false},          // no text: nothing changes
        {"UNKNOWN", false, "MOVING", false},
        {"POWERUP_BLANK", false, "MOVING", false},  // no "desc"
        {"POWERUP_MISSING", false, "MOVING", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        game.tutorial_time = 3.0f;
        game.tutorial_alpha = 0.7f;
        game.SetTutorial(c.name);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(game.tutorial_pauses, c.pauses ? 1 : 0);
        EXPECT_TRUE(game.tutorial_shown);
        EXPECT_EQ(game.tutorial_time, c.shown ? 0.0f : 3.0f);
        EXPECT_EQ(game.tutorial_alpha, c.shown ? 0.0f : 0.7f);
    }
    EXPECT_FALSE(Completed("EMPTY"));
    EXPECT_FALSE(Completed("UNKNOWN"));
    // Names are copied into 63 characters.
    game.SetTutorial("A_NAME_OF_SEVENTY_CHARACTERS_THAT_DOES_NOT_FIT_THE_NAME_COPY_OF_SIXTY_F");
    EXPECT_EQ(Current().size(), 63u);
    game.SetTutorial(nullptr);
    EXPECT_EQ(game.tutorial_name, nullptr);
    EXPECT_FALSE(game.tutorial_shown);
}

// A tip that speaks of what the field shop sells ("needs") waits until the shop stocks
// it in this battle (money in play, the shop and the item unlocked): meanwhile its
// "instead" tip shows, once like any tip, and without one nothing shows and nothing is
// recorded. A stand-in's own needs count, and a stand-in's stand-in is not followed. A
// feature the campaign opens (tactical mode) is needed from the profile's features,
// shop or no shop.
TEST_F(TutorialTest, TipsAboutTheShopWaitUntilItSellsWhatTheyName)
{
    StartBattle();
    struct Case {
        const char *unlocks;  // the profile's features
        bool money;           // money in play
        const char *asked;
        const char *shown;    // "" when nothing shows
    } cases[] = {
        {"", true, "REPAIRS", "HOLD_ON"},
        {"", true, "SHOP", ""},
        {"REPAIR_BUNKER", true, "REPAIRS", "HOLD_ON"},  // the shop itself still closed
        {"POWERUP_MONEY", true, "REPAIRS", "HOLD_ON"},
        {"POWERUP_MONEY", true, "SHOP", "SHOP"},
        {"POWERUP_MONEY REPAIR_BUNKER", false, "REPAIRS", "HOLD_ON"},
        {"POWERUP_MONEY REPAIR_BUNKER", true, "REPAIRS", "REPAIRS"},
        {"POWERUP_MONEY REPAIR_BUNKER", true, "MEDIC", ""},
        {"POWERUP_MONEY REPAIR_BUNKER HEAL", true, "MEDIC", "MEDIC"},
        {"POWERUP_MONEY", true, "ROUND", ""},
        {"POWERUP_MONEY", true, "PLAN", ""},
        {"TACTICAL_MODE", false, "PLAN", "PLAN"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.asked) + " with '" + c.unlocks + "'");
        profile.RemoveCategory("features");
        profile.RemoveCategory("tutorials_completed");
        std::string unlocks = c.unlocks;
        for (size_t at = 0; at < unlocks.size();) {
            size_t blank = unlocks.find(' ', at);
            blank = blank == std::string::npos ? unlocks.size() : blank;
            profile.AddTag("features", unlocks.substr(at, blank - at).c_str());
            at = blank + 1;
        }
        game.money_enabled = c.money ? 1 : 0;
        game.SetTutorial(nullptr);
        game.SetTutorial(c.asked);
        EXPECT_EQ(Current(), c.shown);
        EXPECT_FALSE(Completed(c.asked));
    }
    // The stand-in, once read, is not shown again; the tip itself still waits.
    profile.RemoveCategory("features");
    game.money_enabled = 1;
    game.SetTutorial(nullptr);
    game.SetTutorialCompleted("HOLD_ON");
    game.SetTutorial("REPAIRS");
    EXPECT_EQ(Current(), "");
    profile.AddTag("features", "POWERUP_MONEY");
    profile.AddTag("features", "REPAIR_BUNKER");
    game.SetTutorial("REPAIRS");
    EXPECT_EQ(Current(), "REPAIRS");
    EXPECT_TRUE(game.tutorial_pauses);
}

// A tip that fits one moment of the battle ("shows_when": something to buy in the field
// shop) asked for before it comes waits in the battle: nothing shows meanwhile, and asked
// again it waits once. It shows at the first update after the moment comes (an item
// unlocked that the money pays for), once no other tip is up. One completed while it
// waits (the shop opened) never shows, and a moment the game does not know never comes.
TEST_F(TutorialTest, ATipForAMomentOfTheBattleWaitsForIt)
{
    StartBattle();
    profile.AddTag("features", "POWERUP_MONEY");
    game.money_enabled = 1;
    game.money = 299;
    game.SetTutorial("SPEND");
    game.SetTutorial("SPEND");
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(game.num_awaited_tutorials, 1);
    profile.AddTag("features", "HEAL");  // the medic, at 300: not paid for yet
    game.UpdateTutorial(0.1f);
    EXPECT_EQ(Current(), "");
    // Something to buy while another tip is up: the tip waits for that one to go.
    game.SetTutorial("MOVING");
    game.money = 300;
    game.UpdateTutorial(0.1f);
    EXPECT_EQ(Current(), "MOVING");
    game.SetTutorial(nullptr);
    game.UpdateTutorial(0.1f);
    EXPECT_EQ(Current(), "SPEND");
    EXPECT_EQ(game.num_awaited_tutorials, 0);
    EXPECT_FALSE(Completed("SPEND"));

    // Completed while it waits.
    game.SetTutorial(nullptr);
    game.money = 0;
    game.SetTutorial("SPEND");
    EXPECT_EQ(game.num_awaited_tutorials, 1);
    game.SetTutorialCompleted("SPEND");
    game.money = 300;
    game.UpdateTutorial(0.1f);
    EXPECT_EQ(Current(), "");
    EXPECT_EQ(game.num_awaited_tutorials, 0);

    game.SetTutorial("SOMEDAY");
    for (int i = 0; i < 10; i++)
        game.UpdateTutorial(0.1f);
    EXPECT_EQ(Current(), "");
}

// A warning that must come at once and sends the player to buy one item
// ("shows_when": the repair listed and paid for) shows its stand-in at once while the money
// does not pay for the item, instead of waiting; the tip itself once it does.
TEST_F(TutorialTest, ATipForAnItemNotPaidForShowsItsStandInAtOnce)
{
    StartBattle();
    profile.AddTag("features", "POWERUP_MONEY");
    profile.AddTag("features", "REPAIR_BUNKER");
    game.money_enabled = 1;
    struct Case {
        int money;
        const char *shown;
    } cases[] = {{399, "HOLD_ON"}, {400, "REPAIR_NOW"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.money);
        profile.RemoveCategory("tutorials_completed");
        game.money = c.money;
        game.SetTutorial(nullptr);
        game.SetTutorial("REPAIR_NOW");
        EXPECT_EQ(Current(), c.shown);
        EXPECT_EQ(game.num_awaited_tutorials, 0);
    }
}

TEST_F(TutorialTest, ACompletedTutorialIsNeverShownAgain)
{
    StartBattle();
    game.SetTutorialCompleted("FIRING");
    EXPECT_TRUE(Completed("FIRING"));
    game.SetTutorial("FIRING");
    EXPECT_EQ(game.tutorial_name, nullptr);
    // Nor through the delayed request.
    game.delayed_tutorial = "FIRING";
    game.delayed_tutorial_time = 0.1f;
    game.UpdateTutorial(0.2f);
    EXPECT_EQ(game.delayed_tutorial_time, 0.0f);
    EXPECT_EQ(game.tutorial_name, nullptr);
}

TEST_F(TutorialTest, CompletingTheCurrentTutorialFadesItOutAndRecordsItOnce)
{
    StartBattle();
    game.SetTutorial("FIRING");
    game.UpdateTutorial(0.25f);
    EXPECT_FLOAT_EQ(game.tutorial_alpha, 0.5f);
    game.UpdateTutorial(1.0f);
    EXPECT_FLOAT_EQ(game.tutorial_alpha, 1.0f);
    EXPECT_FLOAT_EQ(game.tutorial_time, 1.25f);

    game.SetTutorialCompleted("MOVING");  // not the current one: only recorded
    EXPECT_TRUE(Completed("MOVING"));
    EXPECT_TRUE(game.tutorial_shown);

    game.SetTutorialCompleted("FIRING");
    game.SetTutorialCompleted("FIRING");
    game.SetTutorialCompleted(nullptr);
    EXPECT_EQ(profile.GetNumberOfValuesInCategory("tutorials_completed"), 2);
    EXPECT_FALSE(game.tutorial_shown);
    EXPECT_FLOAT_EQ(game.tutorial_time, 0.5f);
    EXPECT_EQ(Current(), "FIRING");
    game.UpdateTutorial(0.25f);
    EXPECT_FLOAT_EQ(game.tutorial_alpha, 0.5f);
    EXPECT_EQ(Current(), "FIRING");
    game.UpdateTutorial(0.25f);
    EXPECT_EQ(game.tutorial_name, nullptr);
}

TEST_F(TutorialTest, TheDelayedTutorialAppearsWhenItsDelayRunsOut)
{
    StartBattle();
    game.delayed_tutorial = "POWERUPS";
    game.delayed_tutorial_time = 0.5f;
    game.UpdateTutorial(0.3f);
    EXPECT_EQ(game.tutorial_name, nullptr);
    EXPECT_FLOAT_EQ(game.delayed_tutorial_time, 0.2f);
    game.UpdateTutorial(0.3f);
    EXPECT_EQ(Current(), "POWERUPS");
    EXPECT_EQ(game.delayed_tutorial_time, 0.0f);
}

TEST_F(TutorialTest, TargetingUnlocksPrimaryTargetsInTheThirdMission)
{
    StartBattle();
    snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "MISSION1_3");
    game.game_clock = 6000;
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(game.tutorial_name, nullptr);
    game.game_clock = 6001;
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(Current(), "TARGETING");
    EXPECT_TRUE(ProfileHas("features", "PRIMARY_TARGET"));
    // Asked for anywhere else, "TARGETING" unlocks them too.
    profile.RemoveValue("features", "PRIMARY_TARGET");
    snprintf(game.parms.mission_id, sizeof game.parms.mission_id, "MISSION1_4");
    game.SetTutorial(nullptr);
    game.SetTutorial("TARGETING");
    EXPECT_TRUE(ProfileHas("features", "PRIMARY_TARGET"));
}

TEST_F(TutorialTest, DeveloperKeysForceTutorials)
{
    StartBattle();
    prog.parms.developer_mode = 1;
    KeyDown('3');  // held while the battle's next frame runs
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(Current(), "POWERUPS");
    KeyUp('3');
    game.SetTutorialCompleted("MOVING");
    KeyDown('1');
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(Current(), "POWERUPS");  // completed ones stay away
    KeyUp('1');
    KeyDown('2');
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(Current(), "FIRING");
    KeyUp('2');
    prog.parms.developer_mode = 0;
    KeyDown('7');
    game.UpdateTutorial(0.016f);
    EXPECT_EQ(Current(), "FIRING") << "outside developer mode the keys do nothing";
    KeyUp('7');
}

TEST_F(TutorialTest, ALongEnoughPathCompletesMovingAndUnderAttack)
{
    StartBattle();
    Entity *trooper = Spawn("Trooper", 200, 200);
    game.SetTutorial("UNDER_ATTACK");
    ASSERT_TRUE(controls.TrySelectEntity(vec2_t{200, 200}, 0));
    for (int i = 1; i <= 10; i++)
        trooper->path->AddPoint(vec2_t{200.0f + 10.0f * (float)i, 200.0f});
    ASSERT_FLOAT_EQ(trooper->path->length, 100.0f);
    game.UpdateTutorial(0.016f);
    EXPECT_FALSE(Completed("UNDER_ATTACK"));
    trooper->path->AddPoint(vec2_t{311.0f, 200.0f});
    game.UpdateTutorial(0.016f);
    EXPECT_TRUE(Completed("UNDER_ATTACK"));
    EXPECT_TRUE(Completed("MOVING"));
    EXPECT_FALSE(game.tutorial_shown);
}

TEST_F(TutorialTest, APowerUpTutorialPausesUntilATapAfterOneAndAHalfSeconds)
{
    StartBattle();
    game.SetTutorial("POWERUP_HEALTH");
    ASSERT_TRUE(game.tutorial_pauses);
    game.UpdateTutorial(1.0f);
    Touch(ovdev::headless::TouchPhase::Down, 0, 500, 500);
    Touch(ovdev::headless::TouchPhase::Up, 0, 500, 500);
    EXPECT_TRUE(game.tutorial_shown);
    game.UpdateTutorial(0.6f);
    Touch(ovdev::headless::TouchPhase::Down, 0, 500, 500);
    EXPECT_FALSE(game.tutorial_shown);
    EXPECT_TRUE(Completed("POWERUP_HEALTH"));
}

// The tactical pause teaches tactical mode the first time: its own tip, or, for a player
// who read that tip while the battle ran, the tip of the frozen battle, which the end of
// the pause completes; a player who read both gets none. A tip shown under the tactical
// pause does not say the tap goes on with the battle: the pause holds it, not the tip.
TEST_F(TutorialTest, TheFirstTacticalPauseShowsATipOfTheFrozenBattle)
{
    StartBattle();
    const struct {
        std::vector<const char *> read;
        const char *shown;  // "" for none
    } cases[] = {
        {{}, "TACTICAL"},
        {{"TACTICAL"}, "TACTICAL_2"},
        {{"TACTICAL", "TACTICAL_2"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("tips read: ") + std::to_string(c.read.size()));
        profile.RemoveCategory("tutorials_completed");
        for (const char *t : c.read)
            profile.AddTag("tutorials_completed", t);
        game.SetTutorial(nullptr);
        game.SetPause(true);
        EXPECT_EQ(Current(), c.shown);
        game.SetPause(false);
        EXPECT_TRUE(Completed("TACTICAL_2"));
    }
    // A tip that pauses play says how it goes on only while it holds the battle.
    profile.RemoveCategory("tutorials_completed");
    game.SetTutorial("FIRING");
    ASSERT_TRUE(game.tutorial_pauses);
    EXPECT_TRUE(game.TutorialFreezesBattle());
    game.paused = 1;
    EXPECT_FALSE(game.TutorialFreezesBattle());
    game.paused = 0;
}

}  // namespace
