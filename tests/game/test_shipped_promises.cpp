// What the shipped texts promise is what the game does, on the built program directory
// (battle data, levels, missions and texts), each mission set up from its shipped level
// and driven frame by frame in the battle screen's order:
// - a tip asks only for what is open where it shows (the shop and what it sells, the
//   upgrade pick's offers, tactical mode, the power-ups that can drop there), as the
//   game's glossary (glossary.xml) names each action by its words and the shipped data
//   says what is open; the badly damaged bunker's tip asks for repairs only where the
//   shop sells them, and says something true before;
// - the tip that sends the player to the field shop comes when there is something to
//   buy there;
// - a How to play page about something the campaign opens later names the mission where
//   it opens;
// - How to play says a drop is collected by the gestures that collect one in the game
//   (each gesture the glossary names tried on a drop a fallen alien left);
// - the fallen trooper's tip is shown only where the next wave brings the trooper back,
//   and it does come back then;
// - no squad size the shop or a free pick offers is one the battle already allows, and
//   buying one makes the squad larger; the next size is offered where the level's squad
//   already has the first.
#include "tests/game/battle_driver.h"
#include "tests/game/shipped_texts.h"

#include "app/services/dataman.h"
#include "app/services/random.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "game/base-kinds.h"
#include "game/controls.h"
#include "game/economy.h"
#include "game/entities/entity.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/obstacles.h"
#include "game/scape.h"
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

using battletest::BattleFrame;
using shippedtexts::Lower;
using shippedtexts::Mission;
using shippedtexts::ReadShipped;
using shippedtexts::Thing;

const float kStep = 1.0f / 30.0f;

const char *const kShippedParts[] = {"entities.xml", "weapons.xml", "powerups.xml", "shop.xml", "texts.xml",
                                     "gameplay-global.xml", "missions.xml", "missions", "fxs",
                                     "data-sfx-WAV_22050_MONO", "blood", "game-ui", "shop", "troopers", "chapter-1",
                                     "chapter-2", "chapter-3", "bunker", "projectiles", "powerups", "terrain"};

bool Says(const std::string &text, const char *word)
{
    return Lower(text).find(word) != std::string::npos;
}

int ModeOf(const std::string &mode)
{
    static const std::map<std::string, int> kModes = {
        {"LEVEL", GAME_MODE_LEVEL},         {"SURVIVAL", GAME_MODE_SURVIVAL},
        {"COLLECTOR", GAME_MODE_COLLECTOR}, {"INCOMING", GAME_MODE_INCOMING},
        {"DEFEND_THE_FLAG", GAME_MODE_DEFEND_THE_FLAG}, {"OPEN_AREA", GAME_MODE_OPEN_AREA}};
    auto it = kModes.find(mode);
    return it != kModes.end() ? it->second : 0;
}

// The battle screen's share of input as the game's battle screen hands it on: every
// event goes to the controls.
class ControlsScreen : public uitest::ProbeScreen {
public:
    ControlsScreen() : uitest::ProbeScreen("Game") {}
    int ProcessEvent(ov_event_t *event) override
    {
        controls.ProcessEvent(event);
        return 0;
    }
};

class ShippedPromises : public battletest::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            StartOnShippedParts(ORVEX_PROGRAM_DIR, kShippedParts, sizeof kShippedParts / sizeof *kShippedParts));
        MakeShippedBattleScreens();
        missions = shippedtexts::Missions();
        ASSERT_GE(missions.size(), 30u);
        glossary = shippedtexts::ReadGlossary();
        ASSERT_FALSE(HasFailure());
    }

    // A fresh world, a profile holding these unlocks and having read every tip but the
    // `unread` ones, and the mission set up from its shipped level file.
    void StartMission(const Mission &m, const std::vector<std::string> &features,
                      const std::set<std::string> &unread)
    {
        ForgetBattle();
        profile.Reset("1.xml");
        prof = &profile;
        for (const std::string &f : features)
            profile.AddTag("features", f.c_str());
        for (const char *db : {"texts.xml", "powerups.xml"}) {
            DMArray *tips = dman().GetDatabase(db) ? dman().GetDatabase(db)->GetArray(0) : nullptr;
            for (int i = 0; tips && i < tips->GetSize(); i++)
                if (!unread.count(tips->GetNode(i)->id))
                    profile.AddTag("tutorials_completed", tips->GetNode(i)->id);
        }
        Powerup::last_powerup_timestamp = 0;
        AppSeedRandom(20261210u);
        MakeWorld();
        controls.Init(CONTROLS_TOUCH_COMMANDS);
        controls.Reset();
        std::string level = ReadShipped(m.level);
        ASSERT_FALSE(level.empty()) << m.level;
        StartLevel(ModeOf(m.mode), level, m.id.c_str(), m.chapter.c_str());
    }

    // The names of every tip: the battle tips and the power-ups' ones.
    std::vector<std::string> TipNames()
    {
        std::vector<std::string> out;
        for (const char *db : {"texts.xml", "powerups.xml"}) {
            DMArray *tips = dman().GetDatabase(db) ? dman().GetDatabase(db)->GetArray(0) : nullptr;
            for (int i = 0; tips && i < tips->GetSize(); i++)
                out.push_back(tips->GetNode(i)->id);
        }
        return out;
    }
    std::set<std::string> Unread() {
        std::vector<std::string> names = TipNames();
        return std::set<std::string>(names.begin(), names.end());
    }

    // The tip shown now ("" when none) and its text.
    std::string Shown() { return game.tutorial_name ? game.tutorial_name : ""; }
    std::string ShownText()
    {
        const std::string name = Shown();
        if (name.find("POWERUP_") != std::string::npos)
            return std::string(dman().GetValue("powerups.xml", "powerups", name.c_str(), "name")) + " " +
                   dman().GetValue("powerups.xml", "powerups", name.c_str(), "desc");
        const char *text = dman().GetValue("texts.xml", "tutorial", name.c_str(), "text");
        return text ? text : "";
    }

    // Runs the battle, its enemies killed as they come, until the predicate holds (a
    // pausing tip read at once); whether it did within the game seconds.
    template <typename Pred>
    bool PlayUntil(Pred pred, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kStep) {
            if (pred())
                return true;
            if (game.tutorial_name && game.tutorial_pauses)
                game.SetTutorialCompleted(game.tutorial_name);
            BattleFrame(kStep, false);
            KillEnemies();
        }
        return pred();
    }

    // A touch of the device at a point of the field, delivered by one engine frame.
    void Touch(ovdev::headless::TouchPhase phase, vec2_t at)
    {
        const vec2_t ref = {at.x * world->zoom - world->camera.x, at.y * world->zoom - world->camera.y};
        ASSERT_TRUE(ovdev::headless::inject_touch(phase, 0, (int)lroundf(ref.x * sman.reference_scale_x),
                                                  (int)lroundf(ref.y * sman.reference_scale_y)));
        PumpFrame();
    }

    // Whether the gesture collects a drop in the game (see the test below).
    bool GestureCollectsADrop(const std::string &gesture);

    // The ids open in the battle now (see OpenNow below).
    std::set<std::string> OpenNow(const Mission &m);

    std::vector<Mission> missions;
    std::vector<Thing> glossary;
};

// The tips the score modes show at their missions' start.
const std::set<std::string> kModeTips = {"SURVIVAL", "COLLECTOR", "INCOMING", "OPEN_AREA", "MEDICAL_EMERGENCY"};

// The shop items an upgrade pick of the level offers ("a", "b" and "c" of its nodes).
std::set<std::string> PickOffers(DMArray *waves)
{
    std::set<std::string> out;
    for (int i = 0; waves && i < waves->GetSize(); i++) {
        const char *type = waves->GetNodeValue(i, "type");
        for (const char *key : {"a", "b", "c"})
            if (type && strcmp(type, "PICK_UPGRADE") == 0 && waves->GetNodeValue(i, key))
                out.insert(waves->GetNodeValue(i, key));
    }
    return out;
}

// The tips a level's wave script names.
std::set<std::string> WaveTips(DMArray *waves)
{
    std::set<std::string> out;
    for (int i = 0; waves && i < waves->GetSize(); i++) {
        const char *type = waves->GetNodeValue(i, "type");
        const char *tip = waves->GetNodeValue(i, "tutorial");
        if (type && strcmp(type, "TUTORIAL") == 0 && tip)
            out.insert(tip);
    }
    return out;
}

// What is open in the running battle of the mission, by the ids the glossary's
// "opened_by" names: the shop items the field shop stocks, the features the campaign or
// the battle opened (tactical mode, primary targets), the level's upgrade pick
// ("PICK_UPGRADE") and its offers, and the power-ups that can drop in this mission.
std::set<std::string> ShippedPromises::OpenNow(const Mission &m)
{
    std::set<std::string> open;
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    for (int i = 0; catalogue && i < catalogue->GetSize(); i++)
        if (OpenInBattle(catalogue->GetNode(i)->id))
            open.insert(catalogue->GetNode(i)->id);
    for (int i = 0; i < profile.GetNumberOfValuesInCategory("features"); i++) {
        const std::string id = profile.GetValueNameByIndex("features", i);
        if (!catalogue || !catalogue->GetNode(id.c_str()))
            open.insert(id);
    }
    const std::set<std::string> picks = PickOffers(game.level_db ? game.level_db->GetArray("waves") : nullptr);
    open.insert(picks.begin(), picks.end());
    if (!picks.empty())
        open.insert("PICK_UPGRADE");
    // An id the shop's catalogue holds too ("POWERUP_MONEY": the field shop, and the
    // coins that drop) stands for the shop item.
    const int number = PowerupLevelNumber(m.id.c_str());
    for (int i = 0; i < Powerup::num_powerups; i++) {
        const Powerup &p = Powerup::powerups[i];
        if (p.id && p.rarity > 0 && (m.mode != "LEVEL" || number >= p.min_level) &&
            !(catalogue && catalogue->GetNode(p.id)))
            open.insert(p.id);
    }
    return open;
}

// Every mission in a player's order, each with the unlocks won before it and every tip
// unread: the tips the battle's own events ask for (those no wave script names) are
// asked for one by one once it is set up, and the mission is played (its creatures killed
// once on the field, its squad unharmed, a pausing tip read at once) until it is won or
// long enough for its wave script's tips; each tip shown, at the moment it shows, speaks
// only of the glossary's actions open there then: stocked by the field shop, offered by
// the level's upgrade pick, opened by the campaign or dropped as a power-up there. Power-up
// tips tell what the drop just picked does and ask nothing. Before the field shop opens
// the bunker's tip falls back on its stand-in; in the first mission with the shop open it
// asks for repairs, and the shop's tip comes once something is for sale.
TEST_F(ShippedPromises, TipsAskOnlyForWhatIsOpenWhereTheyShow)
{
    std::set<std::string> named_by_waves;
    std::map<std::string, std::set<std::string>> wave_tips;
    for (const Mission &m : missions) {
        std::string level = ReadShipped(m.level);
        apptest::WriteFile("asked.xml", level);
        dman().ReleaseDatabase("asked.xml");
        DMArray *waves = dman().GetArray("asked.xml", "waves");
        wave_tips[m.id] = WaveTips(waves);
        named_by_waves.insert(wave_tips[m.id].begin(), wave_tips[m.id].end());
    }
    // A tip as shown: where, its name and text, and what was open then.
    struct Sighting {
        std::string mission, tip, text;
        std::set<std::string> open;
    };
    std::vector<Sighting> shown;
    std::set<std::string> seen_tips;
    auto record = [&](const Mission &m) {
        const std::string name = Shown();
        if (name.empty() || name.find("POWERUP_") != std::string::npos)
            return;
        shown.push_back({m.id, name, ShownText(), OpenNow(m)});
        seen_tips.insert(name);
    };

    std::vector<std::string> features;
    bool shop_met = false;
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id);
        const bool shop = std::find(features.begin(), features.end(), "POWERUP_MONEY") != features.end();
        ASSERT_NO_FATAL_FAILURE(StartMission(m, features, Unread()));
        ASSERT_EQ(shop, FieldShopOpen());
        game.invulnerable = 1;
        // The bunker's tip and its stand-in.
        game.SetTutorial("BUNKER_TRASHED");
        if (!shop) {
            EXPECT_EQ("BUNKER_UNDER_FIRE", Shown());
        } else if (!shop_met) {
            // A bunker that needs no repair yet: the tip that sends the player to buy one
            // gives way to its stand-in.
            EXPECT_EQ("BUNKER_UNDER_FIRE", Shown());
            // The shop's tip waits for something to buy: repairs, once the bunker is hit.
            // (While the starting squad is still on its way in, the shop sells troopers;
            // the bunker takes damage once its first moments and its opening force field
            // are over.)
            game.SetTutorial(nullptr);
            ASSERT_TRUE(PlayUntil(
                [] {
                    return game.living_troopers >= game.squad_size && game.base && game.base->age > 1.0f &&
                           !(game.force_field_time > 0.0f);
                },
                10.0f));
            game.SetTutorial("SHOPPING");
            EXPECT_EQ("", Shown());
            game.invulnerable = 0;
            world->DealDamage(game.base, nullptr, 0.3f * game.base->max_hit_points);
            game.invulnerable = 1;
            // Now the repair is for sale and paid for: the bunker's own tip asks for it.
            EXPECT_EQ("BUNKER_TRASHED", Shown());
            EXPECT_TRUE(Says(ShownText(), "buy repairs")) << ShownText();
            record(m);
            ASSERT_TRUE(PlayUntil([this] { return Shown() == "SHOPPING"; }, 3.0f));
            shop_met = true;
        }
        // The battle's own tips, asked for here (a mode's tip comes at its missions' start).
        for (const std::string &name : TipNames()) {
            if (named_by_waves.count(name) || kModeTips.count(name))
                continue;
            SCOPED_TRACE(name);
            game.SetTutorial(nullptr);
            game.SetTutorial(name.c_str());
            record(m);
        }
        game.SetTutorial(nullptr);
        // The mission played: every tip at the moment it comes up.
        const float seconds = m.mode == "LEVEL" ? 900.0f : 60.0f;
        const float kSecondsOnField = 3.0f;
        std::map<Entity *, float> on_field;
        std::string last;
        for (float t = 0.0f; t < seconds && !game.won && !game.lost; t += kStep) {
            if (Shown() != last) {
                last = Shown();
                record(m);
            }
            if (game.tutorial_name && game.tutorial_pauses)
                game.SetTutorialCompleted(game.tutorial_name);
            BattleFrame(kStep, false);
            // A creature is killed once it has been on the field for a few seconds: long
            // enough for its tip, and for what it brings (a mother's eggs).
            for (int i = 0; i < world->stock->num_entities; i++) {
                Entity *e = &world->stock->entities[i];
                const bool in = e->type && e->IsAlive() && e->friend_group == Entity::ENEMIES && e->pos.x >= 0.0f &&
                                e->pos.y >= 0.0f && e->pos.x <= (float)world->width && e->pos.y <= (float)world->height;
                float &time_in = on_field[e];
                time_in = in ? time_in + kStep : 0.0f;
                if (time_in > kSecondsOnField)
                    world->KillEntity(e, nullptr, false);
            }
        }
        for (const std::string &tip : wave_tips[m.id]) {
            const char *needs = dman().GetValue("texts.xml", "tutorial", tip.c_str(), "needs");
            EXPECT_TRUE(seen_tips.count(tip) || !OpenInBattleEvery(needs)) << tip << " never came up";
        }
        for (const std::string &u : m.unlocks)
            features.push_back(u);
    }
    EXPECT_TRUE(shop_met);
    for (const std::string &tip : kModeTips)
        EXPECT_TRUE(seen_tips.count(tip)) << tip << " never came up";

    // What the tips speak of, and whether it was open where each showed.
    std::set<std::string> checked;
    for (const Sighting &s : shown) {
        for (const Thing &t : glossary) {
            if (t.opened_by.empty() || !t.SpokenOfIn(s.text))
                continue;
            EXPECT_TRUE(t.OpenAmong(s.open)) << s.mission << ": tip " << s.tip << " (\"" << s.text
                                              << "\") speaks of the " << t.name << ", which is not open there";
            checked.insert(t.id);
        }
    }
    // The tips do speak of actions where they are open: the shop, repairs, tactical mode.
    EXPECT_TRUE(checked.count("FIELD_SHOP") && checked.count("REPAIR") && checked.count("TACTICAL_MODE"));
}

// The field shop's tip in 1_3, the first mission with the shop open, comes from the wave
// script four seconds into the second wave. While the shop has nothing to buy (every alien
// killed as it comes: the squad full, the bunker whole) the tip waits and the shop lists
// nothing; once the aliens are let at the squad and the bunker, the tip comes in the frame
// the shop first lists something the money pays for (repairs, or a trooper in a fallen
// one's place).
TEST_F(ShippedPromises, TheShopTipComesWhenThereIsSomethingToBuy)
{
    std::vector<std::string> features;
    for (size_t i = 0; i < 2; i++)
        features.insert(features.end(), missions[i].unlocks.begin(), missions[i].unlocks.end());
    const Mission &m = missions[2];
    ASSERT_EQ("MISSION1_3", m.id);
    ASSERT_NO_FATAL_FAILURE(StartMission(m, features, {"SHOPPING"}));
    ASSERT_TRUE(FieldShopOpen());
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(catalogue, nullptr);
    // Whether the shop, opened now, would list an item the money pays for.
    auto something_to_buy = [catalogue] {
        ShopList list;
        RefreshShopItems(list, catalogue, 0.0f, false, vec2_t{0.0f, 0.0f});
        for (int k = 0; k < list.count; k++)
            if (list.items[k].price <= game.money)
                return true;
        return false;
    };
    ASSERT_TRUE(PlayUntil([] { return game.wave_number >= 2; }, 120.0f));
    EXPECT_FALSE(PlayUntil([this] { return Shown() == "SHOPPING"; }, 20.0f));
    EXPECT_FALSE(something_to_buy());
    // As the shop shows it in this mission, which a bunker guards.
    EXPECT_EQ("Nothing for sale now: the squad is full and the bunker needs no repair.",
              MissionText(ShopEmptyShelfNote(catalogue).c_str()));

    float first_sale = -1.0f, tip = -1.0f;
    for (float t = 0.0f; t < 120.0f && tip < 0.0f && !game.lost; t += kStep) {
        if (first_sale < 0.0f && something_to_buy())
            first_sale = t;
        BattleFrame(kStep, false);
        if (Shown() == "SHOPPING")
            tip = t;
    }
    ASSERT_GE(first_sale, 0.0f) << "nothing came on sale";
    ASSERT_GE(tip, 0.0f) << "the tip never came";
    EXPECT_EQ(first_sale, tip);
    EXPECT_TRUE(something_to_buy());
}

// How to play is there from the first start. A page that speaks of something the
// campaign opens later (by the glossary's words) names the mission where it opens, as
// "chapter C, mission N (Name)" with the mission's own name, and everything the page
// speaks of is open from that mission on; a page that names no mission speaks only of
// what is open from the first. Each campaign mission is played for ten seconds in a
// player's order (the unlocks won before it, every tip unread, a pausing tip read at
// once) to see what is open in it. What playing an extra mission opens is the game's
// own rule too: each extra mission is played for ten seconds on a fresh profile, and a
// thing whose feature the profile then holds opens there, whatever the campaign's
// progress; a page that names a campaign mission for such a thing says that an extra
// mission opens it as well.
TEST_F(ShippedPromises, HowToPlayNamesTheMissionWhereWhatItTeachesOpens)
{
    const Thing *extra = nullptr;
    for (const Thing &t : glossary)
        extra = t.id == "EXTRA_MISSION" ? &t : extra;
    ASSERT_NE(extra, nullptr);
    std::map<std::string, std::string> opened_by_extra;  // a thing's id: the first extra mission that opens it
    for (const Mission &m : missions) {
        if (m.chapter != "EXTRAS")
            continue;
        SCOPED_TRACE(m.id);
        ASSERT_NO_FATAL_FAILURE(StartMission(m, {}, Unread()));
        PlayUntil([] { return false; }, 10.0f);
        std::set<std::string> held;
        for (int i = 0; i < profile.GetNumberOfValuesInCategory("features"); i++)
            held.insert(profile.GetValueNameByIndex("features", i));
        for (const Thing &t : glossary)
            if (!t.opened_by.empty() && t.OpenAmong(held) && !opened_by_extra.count(t.id))
                opened_by_extra[t.id] = m.id;
    }

    std::vector<const Mission *> campaign;
    std::vector<std::set<std::string>> open_in;
    std::vector<std::string> features;
    for (const Mission &m : missions) {
        if (m.chapter == "EXTRAS")
            continue;
        SCOPED_TRACE(m.id);
        ASSERT_NO_FATAL_FAILURE(StartMission(m, features, Unread()));
        PlayUntil([] { return false; }, 10.0f);
        campaign.push_back(&m);
        open_in.push_back(OpenNow(m));
        features.insert(features.end(), m.unlocks.begin(), m.unlocks.end());
    }
    auto first_open = [&](const Thing &t) {
        for (size_t i = 0; i < open_in.size(); i++)
            if (t.OpenAmong(open_in[i]))
                return (int)i;
        return -1;
    };
    const std::regex names_mission("chapter ([0-9]+), mission ([0-9]+) \\(([^)]*)\\)", std::regex::icase);
    const std::vector<shippedtexts::HelpPage> pages = shippedtexts::HelpPages();
    ASSERT_GE(pages.size(), 5u);
    int named = 0;
    for (const shippedtexts::HelpPage &page : pages) {
        SCOPED_TRACE(page.title + ": " + page.text);
        int from = 0;
        std::smatch match;
        if (std::regex_search(page.text, match, names_mission)) {
            const std::string chapter = "CHAPTER" + match[1].str();
            const int number = atoi(match[2].str().c_str());
            from = -1;
            for (size_t i = 0, n = 0; i < campaign.size() && from < 0; i++)
                if (campaign[i]->chapter == chapter && ++n == (size_t)number)
                    from = (int)i;
            ASSERT_GE(from, 0) << "no such mission";
            EXPECT_EQ(campaign[from]->name, match[3].str());
            named++;
        }
        bool opens_there = false;
        for (const Thing &t : glossary) {
            if (t.opened_by.empty() || !t.SpokenOfIn(page.title + ". " + page.text))
                continue;
            const int first = first_open(t);
            EXPECT_TRUE(first >= 0 && first <= from)
                << "the " << t.name << " opens in " << (first >= 0 ? campaign[first]->id : "no mission");
            opens_there = opens_there || first == from;
            if (from > 0 && opened_by_extra.count(t.id)) {
                EXPECT_TRUE(extra->SpokenOfIn(page.text))
                    << "How to play \"" << page.title << "\" names " << campaign[from]->id << " for the " << t.name
                    << ", which an extra mission opens too (" << opened_by_extra[t.id]
                    << " on a fresh profile), and does not say so";
            }
        }
        if (from > 0) {
            EXPECT_TRUE(opens_there) << "nothing the page speaks of opens in " << campaign[from]->id;
        }
    }
    EXPECT_GE(named, 3);  // the targets, the field shop, tactical mode
}

// Tries the gesture on a drop in the third mission (the first with drops and the shop),
// played with its input going through the device, the engine and the screen manager to
// the controls: aliens are killed once well inside the field, and the first drop a fallen alien
// leaves well inside the field, clear of the troopers, is waited on until it can be
// taken. "tap": a touch on it. "walk": the nearest trooper dragged over it, the drag
// ending past it, and played until the trooper has crossed it. The drop is collected when
// it is gone and the player's count of power-ups picked has grown.
bool ShippedPromises::GestureCollectsADrop(const std::string &gesture)
{
    std::vector<std::string> features;
    for (size_t i = 0; i < 2; i++)
        features.insert(features.end(), missions[i].unlocks.begin(), missions[i].unlocks.end());
    StartMission(missions[2], features, {});
    if (HasFatalFailure())
        return false;
    auto *screen = new ControlsScreen();
    screens_.push_back(screen);
    Screen::PreLoadScreen(screen);
    sman.PushScreen(screen, 0);
    Steps(20, 0.05f);  // the battle takes input once shown in full
    game.invulnerable = 1;
    auto near_trooper = [](vec2_t p, float reach) {
        for (int i = 0; i < game.troopers.Count(); i++)
            if (game.troopers[i]->IsAlive() && Distance(game.troopers[i]->pos, p) < reach)
                return true;
        return false;
    };
    auto on_field = [](vec2_t p, float margin) {
        return p.x > margin && p.y > margin && p.x < 1024.0f - margin && p.y < 768.0f - margin;
    };
    Entity *drop = nullptr;
    for (float t = 0.0f; t < 600.0f && !drop && !game.won; t += kStep) {
        BattleFrame(kStep, false);
        for (int i = 0; i < world->stock->num_entities; i++) {
            Entity *e = &world->stock->entities[i];
            if (!e->type || !e->IsAlive())
                continue;
            if (e->friend_group == Entity::ENEMIES && on_field(e->pos, 160.0f))
                world->KillEntity(e, nullptr, false);
            else if ((e->flags & Entity::POWERUP) && e->age > 1.5f && on_field(e->pos, 120.0f) &&
                     !near_trooper(e->pos, 120.0f))
                drop = e;
        }
    }
    EXPECT_NE(drop, nullptr) << "no alien left a drop in " << missions[2].id;
    if (!drop)
        return false;
    const vec2_t at = drop->pos;
    const Powerup *carried = drop->powerup;
    const char *before = profile.GetValue("stats", "power_ups_picked", "value");
    const int picked = before ? atoi(before) : 0;
    using ovdev::headless::TouchPhase;
    if (gesture == "tap") {
        Touch(TouchPhase::Down, at);
        Touch(TouchPhase::Up, at);
        BattleFrame(kStep, false);
    } else if (gesture == "walk") {
        Entity *walker = nullptr;
        for (int i = 0; i < game.troopers.Count(); i++)
            if (game.troopers[i]->IsAlive() && (!walker || Distance(game.troopers[i]->pos, at) < Distance(walker->pos, at)))
                walker = game.troopers[i];
        EXPECT_NE(walker, nullptr);
        if (!walker)
            return false;
        // The drag from the trooper through the drop to a point a quarter of the way again past it.
        const vec2_t from = walker->pos;
        const vec2_t to = {at.x + (at.x - from.x) * 0.25f, at.y + (at.y - from.y) * 0.25f};
        Touch(TouchPhase::Down, from);
        for (int k = 1; k <= 20; k++) {
            const float f = (float)k / 20.0f;
            Touch(TouchPhase::Move, vec2_t{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
        }
        Touch(TouchPhase::Up, to);
        float closest = Distance(walker->pos, at);
        for (float t = 0.0f; t < 20.0f && Distance(walker->pos, to) > 5.0f; t += kStep) {
            BattleFrame(kStep, false);
            KillEnemies();
            closest = std::min(closest, Distance(walker->pos, at));
        }
        EXPECT_LT(closest, walker->radius) << "the trooper never walked over the drop";
    } else {
        ADD_FAILURE() << "no trial of the gesture \"" << gesture << "\"";
        return false;
    }
    const char *after = profile.GetValue("stats", "power_ups_picked", "value");
    const bool gone = !drop->IsAlive() || drop->powerup != carried || Distance(drop->pos, at) > 30.0f;
    return gone && (after ? atoi(after) : 0) > picked;
}

// What How to play says the player does to collect a drop is what the game does: every
// gesture the glossary names ("tap", "walk") is tried on a drop a fallen alien left, and a
// page that speaks of a drop names, in each sentence that speaks of collecting, only
// gestures that collect one; a page that tells how to collect a drop names at least one.
TEST_F(ShippedPromises, HowToPlaySaysHowADropIsCollectedAsTheGameDoes)
{
    const Thing *drop = nullptr, *collect = nullptr;
    std::vector<const Thing *> gestures;
    for (const Thing &t : glossary) {
        drop = t.id == "SUPPLY_DROP" ? &t : drop;
        collect = t.id == "COLLECT" ? &t : collect;
        if (!t.gesture.empty())
            gestures.push_back(&t);
    }
    ASSERT_TRUE(drop && collect);
    ASSERT_GE(gestures.size(), 2u);
    std::set<std::string> collecting;
    for (const Thing *g : gestures) {
        SCOPED_TRACE(g->gesture);
        if (GestureCollectsADrop(g->gesture))
            collecting.insert(g->gesture);
        ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_FALSE(collecting.empty()) << "no gesture collects a drop";
    std::string rule;
    for (const std::string &g : collecting)
        rule += (rule.empty() ? "" : ", ") + g;

    int told = 0;
    for (const shippedtexts::HelpPage &page : shippedtexts::HelpPages()) {
        const std::string text = page.title + ". " + page.text;
        if (!drop->SpokenOfIn(text) || !collect->SpokenOfIn(text))
            continue;
        told++;
        int named = 0;
        std::stringstream sentences(page.text);
        for (std::string sentence; std::getline(sentences, sentence, '.');) {
            if (!collect->SpokenOfIn(sentence))
                continue;
            for (const Thing *g : gestures) {
                if (!g->SpokenOfIn(sentence))
                    continue;
                named++;
                const size_t start = sentence.find_first_not_of(' ');
                EXPECT_TRUE(collecting.count(g->gesture))
                    << "How to play \"" << page.title << "\" says \"" << sentence.substr(start == std::string::npos ? 0 : start)
                    << ".\": a drop collected by \"" << g->name << "\"; in the game a drop is collected by: " << rule;
            }
        }
        EXPECT_GT(named, 0) << "How to play \"" << page.title << "\" does not say how a drop is collected";
    }
    EXPECT_GE(told, 1);  // a page does tell how
}

// The bunker's damage tells the tip on its own, in the second mission (the shop closed)
// and the third (open), the first hit past a quarter of its hit points shows it: the tip
// that sends the player to buy repairs only when the shop sells them and the money pays
// for them, its stand-in otherwise (the third mission played again with too little money).
TEST_F(ShippedPromises, TheBadlyDamagedBunkerAsksForRepairsOnlyWhereTheShopSellsThem)
{
    struct Case {
        size_t mission;
        int money;  // set before the hit; -1 keeps the mission's own
        const char *shown;
    } cases[] = {
        {1, -1, "BUNKER_UNDER_FIRE"},
        {2, -1, "BUNKER_TRASHED"},
        {2, 350, "BUNKER_UNDER_FIRE"},  // the repair costs 400
    };
    for (const Case &c : cases) {
        const Mission &m = missions[c.mission];
        SCOPED_TRACE(m.id + " with money " + std::to_string(c.money));
        std::vector<std::string> features;
        for (size_t i = 0; i < c.mission; i++)
            features.insert(features.end(), missions[i].unlocks.begin(), missions[i].unlocks.end());
        {
            ASSERT_NO_FATAL_FAILURE(StartMission(m, features, {"BUNKER_TRASHED", "BUNKER_UNDER_FIRE"}));
            // Once the base is hit at all: its first moments and its opening shield over.
            ASSERT_TRUE(PlayUntil([] { return game.base && game.base->age > 1.0f && !(game.force_field_time > 0.0f); },
                                  10.0f));
            if (c.money >= 0)
                game.money = c.money;
            game.invulnerable = 0;
            world->DealDamage(game.base, nullptr, 0.3f * game.base->max_hit_points);
            game.invulnerable = 1;
            EXPECT_EQ(c.shown, Shown());
            EXPECT_EQ(strcmp(c.shown, "BUNKER_TRASHED") == 0, Says(ShownText(), "repair")) << ShownText();
        }
    }
}

// The bunker's damage tip says how much of the bunker is gone, and it is so when the tip
// comes: the bunker of the second and third missions hit in steps of a twentieth of its
// hit points, the tip comes at the first step past the share its text names ("a
// quarter", "half", "three quarters" of its strength lost), not before.
TEST_F(ShippedPromises, TheBunkersTipSaysHowMuchOfItIsGone)
{
    const std::vector<std::pair<std::string, float>> kShares = {
        {"three quarters", 0.75f}, {"a quarter", 0.25f}, {"a third", 1.0f / 3.0f}, {"half", 0.5f}};
    for (size_t mission : {1u, 2u}) {
        const Mission &m = missions[mission];
        SCOPED_TRACE(m.id);
        std::vector<std::string> features;
        for (size_t i = 0; i < mission; i++)
            features.insert(features.end(), missions[i].unlocks.begin(), missions[i].unlocks.end());
        ASSERT_NO_FATAL_FAILURE(StartMission(m, features, {"BUNKER_TRASHED", "BUNKER_UNDER_FIRE"}));
        ASSERT_TRUE(PlayUntil([] { return game.base && game.base->age > 1.0f && !(game.force_field_time > 0.0f); },
                              10.0f));
        const float full = game.base->max_hit_points, step = 0.05f * full;
        float lost = 0.0f;
        while (Shown().empty() && lost < 0.9f) {
            game.invulnerable = 0;
            world->DealDamage(game.base, nullptr, step);
            game.invulnerable = 1;
            lost = 1.0f - game.base->hit_points / full;
        }
        ASSERT_FALSE(Shown().empty()) << "no tip by " << lost << " lost";
        const std::string text = Lower(ShownText());
        float said = -1.0f;
        for (const auto &share : kShares)
            if (said < 0.0f && text.find(share.first + " of") != std::string::npos)
                said = share.second;
        if (said < 0.0f) {
            ADD_FAILURE() << "the tip names no share of the bunker: " << ShownText();
            continue;
        }
        EXPECT_GE(lost, said - 0.001f) << ShownText();
        EXPECT_LT(lost, said + 0.05f) << ShownText();
    }
}

// The first mission: a trooper that falls in the first wave gets the tip, and the second
// wave's start brings it back (with its own tip); one that falls in the last wave, with
// no wave to come, gets no tip.
TEST_F(ShippedPromises, AFallenTroopersTipShowsOnlyWhereTheNextWaveBringsItBack)
{
    const Mission &first = missions[0];
    ASSERT_NO_FATAL_FAILURE(StartMission(first, {}, {"TROOPER_DEATH", "TROOPER_REVIVE"}));
    ASSERT_TRUE(PlayUntil([] { return game.wave_number == 1 && game.living_troopers == 2; }, 30.0f));
    ASSERT_LT(game.wave_number, game.num_waves);
    Entity *fallen = game.troopers[0];
    world->KillEntity(fallen, nullptr, false);
    EXPECT_EQ("TROOPER_DEATH", Shown());
    EXPECT_EQ(1, game.living_troopers);
    game.SetTutorialCompleted("TROOPER_DEATH");
    ASSERT_TRUE(PlayUntil([] { return game.wave_number == 2; }, 120.0f));
    ASSERT_TRUE(PlayUntil([] { return game.living_troopers == 2; }, 1.0f));
    EXPECT_TRUE(fallen->IsAlive());
    EXPECT_EQ("TROOPER_REVIVE", Shown());

    ASSERT_NO_FATAL_FAILURE(StartMission(first, {}, {"TROOPER_DEATH"}));
    ASSERT_TRUE(PlayUntil([] { return game.num_waves > 0 && game.wave_number == game.num_waves; }, 300.0f));
    ASSERT_TRUE(PlayUntil([] { return game.living_troopers == 2; }, 30.0f));
    world->KillEntity(game.troopers[0], nullptr, false);
    EXPECT_NE("TROOPER_DEATH", Shown());
    EXPECT_FALSE(profile.TagExists("tutorials_completed", "TROOPER_DEATH"));
}

// Every mission with every unlock: each squad size the shop lists, or a free pick of the
// level offers, is above the squad the battle allows, and buying it enlarges the squad
// to it; the next size follows in its place and is above it too. Squads of three and of
// four are both offered a larger one somewhere.
TEST_F(ShippedPromises, NoSquadSizeOnOfferIsOneTheBattleAlreadyAllows)
{
    std::vector<std::string> everything;
    for (const Mission &m : missions)
        for (const std::string &u : m.unlocks)
            everything.push_back(u);
    std::set<int> enlarged;  // squad sizes an offer enlarged
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(catalogue, nullptr);
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id);
        ASSERT_NO_FATAL_FAILURE(StartMission(m, everything, {}));
        ASSERT_GT(game.squad_size, 0);
        DMArray *waves = game.level_db ? game.level_db->GetArray("waves") : nullptr;
        for (int i = 0; waves && i < waves->GetSize(); i++)
            for (const char *key : {"a", "b", "c"}) {
                const char *id = waves->GetNodeValue(i, key);
                int size = SquadSizeOfFeature(id);
                EXPECT_TRUE(size == 0 || size > game.squad_size) << "free pick " << id;
            }
        ShopList list;
        RefreshShopItems(list, catalogue, 0.0f, false, vec2_t{0.0f, 0.0f});
        for (int k = 0; k < list.count; k++) {
            ShopItem &item = list.items[k];
            const int size = SquadSizeOfFeature(item.id);
            if (size == 0)
                continue;
            SCOPED_TRACE(item.id);
            const int before = game.squad_size;
            EXPECT_GT(size, before);
            game.money = 1000000;
            ASSERT_EQ(PURCHASE_DONE, BuyShopItem(&item, catalogue));
            EXPECT_EQ(size, game.squad_size);
            enlarged.insert(before);
            // The flight to the bunker over: the next size takes the slot.
            item.leave_time = 1.0f;
            RefreshShopItems(list, catalogue, 1.0f, false, vec2_t{0.0f, 0.0f});
            const int next = SquadSizeOfFeature(item.id);
            EXPECT_TRUE(item.sold || next > game.squad_size) << item.id;
            break;
        }
    }
    EXPECT_TRUE(enlarged.count(3)) << "no squad of three is offered a fourth trooper";
    EXPECT_TRUE(enlarged.count(4)) << "no squad of four is offered a fifth trooper";
}

// What a drop's tip says is true where it drops: every mission in a player's order (the
// unlocks won before it), its drops drawn by the game's own choice (300 draws, a trooper
// wounded and the bunker hit so that nothing is refused for want of them), and each
// drawn power-up's tip (its name and text) speaks only of what is open there, as the
// glossary names each action: money, for one, drops only where the field shop is open.
TEST_F(ShippedPromises, DropsSpeakOnlyOfWhatIsOpenWhereTheyDrop)
{
    std::vector<std::string> features;
    std::set<std::string> spoken;
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id);
        ASSERT_NO_FATAL_FAILURE(StartMission(m, features, {}));
        game.invulnerable = 1;
        PlayUntil([] { return game.starting_troopers_placed && game.living_troopers > 0; }, 10.0f);
        for (int i = 0; i < game.troopers.Count(); i++)
            game.troopers[i]->hit_points = 0.5f * game.troopers[i]->max_hit_points;
        if (game.base)
            game.base->hit_points = 0.5f * game.base->max_hit_points;
        std::set<std::string> drawn;
        for (int i = 0; i < 300; i++)
            if (Powerup *p = Powerup::GetRandomPowerup())
                drawn.insert(p->id ? p->id : "");
        const std::set<std::string> open = OpenNow(m);
        for (const std::string &id : drawn) {
            const char *name = dman().GetValue("powerups.xml", "powerups", id.c_str(), "name");
            const char *desc = dman().GetValue("powerups.xml", "powerups", id.c_str(), "desc");
            const std::string tip = std::string(name ? name : "") + ". " + (desc ? desc : "");
            for (const Thing &t : glossary) {
                if (t.opened_by.empty() || !t.SpokenOfIn(tip))
                    continue;
                EXPECT_TRUE(t.OpenAmong(open)) << id << " (\"" << tip << "\") drops here and speaks of the " << t.name
                                               << ", which is not open here";
                spoken.insert(t.id);
            }
        }
        for (const std::string &u : m.unlocks)
            features.push_back(u);
    }
    // The drops do speak of what the campaign opens: the money, repairs, the medic.
    EXPECT_TRUE(spoken.count("MONEY") && spoken.count("REPAIR") && spoken.count("MEDIC"));
}

}  // namespace
