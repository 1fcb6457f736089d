// What the shipped texts promise is what the game does, on the built program directory
// (battle data, levels, missions and texts), each mission set up from its shipped level
// and driven frame by frame in the battle screen's order:
// - a tip asks only for what is open where it shows (the shop and what it sells, the
//   upgrade pick's offers, tactical mode), as the shipped data says what is open; the
//   badly damaged bunker's tip asks for repairs only where the shop sells them, and says
//   something true before;
// - the tip that sends the player to the field shop comes when there is something to
//   buy there;
// - the fallen trooper's tip is shown only where the next wave brings the trooper back,
//   and it does come back then;
// - no squad size the shop or a free pick offers is one the battle already allows, and
//   buying one makes the squad larger; the next size is offered where the level's squad
//   already has the first;
// - the missions' briefings count what their levels hold (waves, creatures, troopers,
//   bases and tents), and the wave banners what their waves send;
// - the texts use one word for one thing: "Medal", never "Achievement"; "Tap", never
//   "Click".
#include "tests/game/battle_driver.h"

#include "app/services/dataman.h"
#include "app/services/random.h"
#include "app/ui/screen-manager.h"
#include "game/controls.h"
#include "game/economy.h"
#include "game/entities/entity.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/obstacles.h"
#include "game/scape.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <dirent.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using battletest::BattleFrame;

const float kStep = 1.0f / 30.0f;

const char *const kShippedParts[] = {"entities.xml", "weapons.xml", "powerups.xml", "shop.xml", "texts.xml",
                                     "gameplay-global.xml", "missions.xml", "missions", "fxs",
                                     "data-sfx-WAV_22050_MONO", "blood", "game-ui", "shop", "troopers", "chapter-1",
                                     "chapter-2", "chapter-3", "bunker", "projectiles", "powerups", "terrain"};

std::string ReadShipped(const std::string &rel)
{
    std::ifstream in(std::string(ORVEX_PROGRAM_DIR) + "/" + rel);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

bool Says(const std::string &text, const char *word)
{
    return Lower(text).find(word) != std::string::npos;
}

// One mission of "missions.xml" in the order of its arrays.
struct Mission {
    std::string chapter, id, mode, level, desc;
    std::vector<std::string> unlocks;
};

std::vector<std::string> Split(const char *list)
{
    std::vector<std::string> out;
    std::stringstream in(list ? list : "");
    std::string token;
    while (std::getline(in, token, ','))
        if (!token.empty())
            out.push_back(token);
    return out;
}

std::vector<Mission> Missions()
{
    std::vector<Mission> out;
    for (const char *chapter : {"CHAPTER1", "CHAPTER2", "CHAPTER3", "EXTRAS"}) {
        DMArray *a = dman().GetArray("missions.xml", chapter);
        for (int i = 0; a && i < a->GetSize(); i++) {
            DMNode *n = a->GetNode(i);
            Mission m;
            m.chapter = chapter;
            m.id = n->id ? n->id : "";
            m.mode = n->GetValue("mode") ? n->GetValue("mode") : "";
            m.level = n->GetValue("level") ? n->GetValue("level") : "";
            m.desc = n->GetValue("desc") ? n->GetValue("desc") : "";
            m.unlocks = Split(n->GetValue("unlocks"));
            out.push_back(m);
        }
    }
    return out;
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

class ShippedPromises : public battletest::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(
            StartOnShippedParts(ORVEX_PROGRAM_DIR, kShippedParts, sizeof kShippedParts / sizeof *kShippedParts));
        MakeShippedBattleScreens();
        missions = Missions();
        ASSERT_GE(missions.size(), 30u);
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

    std::vector<Mission> missions;
};

// What a tip can ask the player for, read from the shipped data as the game reads it:
// each item of the shop's catalogue a mission unlocks or an upgrade pick offers (the
// field shop itself among them) by its name ("Repair", "Force Field", "Artillery") and
// by the last word of a type of several words ("Weapon upgrade": an upgrade, "Field
// shop": the shop, "Field shop reinforcement": a reinforcement); and each feature the
// battle opens by itself, as the missions' set-ups leave it in the profile, by its id in
// words ("TACTICAL_MODE": tactical mode). A phrase stands for every id that gives it.
typedef std::map<std::string, std::set<std::string>> Asks;

std::string Words(std::string id)
{
    std::replace(id.begin(), id.end(), '_', ' ');
    return Lower(id);
}

// Whether the text speaks of the phrase: its words whole, in any letter case, a plural's
// "s" or "es" allowed.
bool SpeaksOf(const std::string &text, const std::string &phrase)
{
    std::string pattern;
    for (char c : phrase)
        pattern += isalnum((unsigned char)c) || c == ' ' ? std::string(1, c) : std::string("\\") + c;
    return std::regex_search(Lower(text), std::regex("\\b" + pattern + "(s|es)?\\b"));
}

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

// Every mission in a player's order, each with the unlocks won before it and every tip
// unread: the tips the battle's own events ask for (those no wave script names) are
// asked for one by one once it is set up, and the mission is played (its creatures killed
// once on the field, its squad unharmed, a pausing tip read at once) until it is won or
// long enough for its wave script's tips; each tip shown, at the moment it shows, asks
// only for what is open there then: stocked by the field shop, offered by the level's
// upgrade pick, or opened by the campaign. Power-up tips tell what the drop just picked
// does and ask nothing. Before the field shop opens the bunker's tip falls back on its
// stand-in; in the first mission with the shop open it asks for repairs, and the shop's
// tip comes once something is for sale.
TEST_F(ShippedPromises, TipsAskOnlyForWhatIsOpenWhereTheyShow)
{
    DMArray *catalogue = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(catalogue, nullptr);
    std::set<std::string> named_by_waves, obtainable, seen_features;
    std::map<std::string, std::set<std::string>> picks, wave_tips;
    for (const Mission &m : missions) {
        std::string level = ReadShipped(m.level);
        apptest::WriteFile("asked.xml", level);
        dman().ReleaseDatabase("asked.xml");
        DMArray *waves = dman().GetArray("asked.xml", "waves");
        picks[m.id] = PickOffers(waves);
        wave_tips[m.id] = WaveTips(waves);
        named_by_waves.insert(wave_tips[m.id].begin(), wave_tips[m.id].end());
        obtainable.insert(m.unlocks.begin(), m.unlocks.end());
        obtainable.insert(picks[m.id].begin(), picks[m.id].end());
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
        std::set<std::string> open = picks[m.id];
        for (const std::string &id : obtainable)
            if (OpenInBattle(id.c_str()))
                open.insert(id);
        for (int i = 0; i < profile.GetNumberOfValuesInCategory("features"); i++) {
            const std::string id = profile.GetValueNameByIndex("features", i);
            if (!catalogue->GetNode(id.c_str())) {
                seen_features.insert(id);
                open.insert(id);
            }
        }
        shown.push_back({m.id, name, ShownText(), open});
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
            EXPECT_EQ("BUNKER_TRASHED", Shown());
            EXPECT_TRUE(Says(ShownText(), "buy repairs")) << ShownText();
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
            ASSERT_TRUE(PlayUntil([this] { return Shown() == "SHOPPING"; }, 3.0f));
            shop_met = true;
        }
        // The battle's own tips, asked for here.
        for (const std::string &name : TipNames()) {
            if (named_by_waves.count(name))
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

    // What the tips ask for, and whether it was open where each showed.
    Asks asks;
    for (const std::string &id : obtainable) {
        DMNode *item = catalogue->GetNode(id.c_str());
        if (!item)
            continue;
        if (item->GetValue("name"))
            asks[Lower(item->GetValue("name"))].insert(id);
        const std::string type = item->GetValue("type") ? Lower(item->GetValue("type")) : "";
        if (type.find(' ') != std::string::npos)
            asks[type.substr(type.rfind(' ') + 1)].insert(id);
    }
    for (const std::string &f : seen_features)
        asks[Words(f)].insert(f);
    EXPECT_TRUE(asks.count("repair") && asks.count("shop") && asks.count("tactical mode") && asks.count("upgrade") &&
                asks.count("reinforcement") && asks.count("artillery") && asks.count("force field"))
        << "the data no longer names what the tips ask for";
    std::set<std::string> checked;
    for (const Sighting &s : shown) {
        for (const auto &ask : asks) {
            if (!SpeaksOf(s.text, ask.first))
                continue;
            bool open = false;
            for (const std::string &id : ask.second)
                open = open || s.open.count(id);
            EXPECT_TRUE(open) << s.mission << ": tip " << s.tip << " (\"" << s.text << "\") asks for " << ask.first
                              << ", which is not open there";
            checked.insert(ask.first);
        }
    }
    // The tips do ask for things where they are open: the shop, repairs, tactical mode.
    EXPECT_TRUE(checked.count("shop") && checked.count("repair") && checked.count("tactical mode"));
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
    EXPECT_EQ("Nothing for sale now: the squad is full and the bunker needs no repair.", ShopEmptyShelfNote(catalogue));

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

// The bunker's damage tells the tip on its own, in the second mission (the shop closed)
// and the third (open): the first hit past a quarter of its hit points shows it.
TEST_F(ShippedPromises, TheBadlyDamagedBunkerAsksForRepairsOnlyWhereTheShopSellsThem)
{
    std::vector<std::string> features;
    for (size_t i = 0; i < 3; i++) {
        const Mission &m = missions[i];
        SCOPED_TRACE(m.id);
        if (i >= 1) {
            ASSERT_NO_FATAL_FAILURE(StartMission(m, features, {"BUNKER_TRASHED", "BUNKER_UNDER_FIRE"}));
            // Once the base is hit at all: its first moments and its opening shield over.
            ASSERT_TRUE(PlayUntil([] { return game.base && game.base->age > 1.0f && !(game.force_field_time > 0.0f); },
                                  10.0f));
            world->DealDamage(game.base, nullptr, 0.3f * game.base->max_hit_points);
            EXPECT_EQ(FieldShopStocks("REPAIR_BUNKER") ? "BUNKER_TRASHED" : "BUNKER_UNDER_FIRE", Shown());
            EXPECT_EQ(i >= 2, Says(ShownText(), "repair")) << ShownText();
        }
        for (const std::string &u : m.unlocks)
            features.push_back(u);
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

// The numbers written as words in the briefings and banners.
const std::map<std::string, int> &NumberWords()
{
    static const std::map<std::string, int> kNumbers = {{"one", 1},   {"two", 2},   {"three", 3}, {"four", 4},
                                                        {"five", 5},  {"six", 6},   {"seven", 7}, {"eight", 8},
                                                        {"nine", 9},  {"ten", 10},  {"twelve", 12}};
    return kNumbers;
}

// A noun as a creature: its entity type, singular ("crabflies", "Dens", "quad blobs");
// "" for a noun that names none.
std::string CreatureOf(DMArray *types, std::string noun)
{
    noun.erase(std::remove(noun.begin(), noun.end(), ' '), noun.end());
    for (const std::string &singular :
         {noun, noun.size() > 3 && noun.compare(noun.size() - 3, 3, "ies") == 0 ? noun.substr(0, noun.size() - 3) + "y"
                                                                             : noun,
          noun.size() > 1 && noun.back() == 's' ? noun.substr(0, noun.size() - 1) : noun})
        for (int i = 0; i < types->GetSize(); i++)
            if (Lower(types->GetNode(i)->id) == singular)
                return types->GetNode(i)->id;
    return "";
}

// The numbers a briefing gives count what its level holds: "<number> [word] <noun>" with
// a noun the level counts (waves, a kind of creature, troopers, the base, tents); a
// creature's count is what its waves send at the full rating and what stands placed.
TEST_F(ShippedPromises, BriefingsCountWhatTheirMissionsHold)
{
    const std::map<std::string, int> &kNumbers = NumberWords();
    DMArray *types = dman().GetArray("entities.xml", "entities");
    ASSERT_NE(types, nullptr);
    auto creature = [types](const std::string &noun) { return CreatureOf(types, noun); };
    std::string numbers = "[0-9]+";
    for (const auto &n : kNumbers)
        numbers += "|" + n.first;
    std::regex phrase("\\b(" + numbers + ") (?:([a-z]+) )?([a-z]+)\\b");
    int counted = 0;
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id + ": " + m.desc);
        std::string text = ReadShipped(m.level);
        ASSERT_FALSE(text.empty());
        apptest::WriteFile("briefed.xml", text);
        dman().ReleaseDatabase("briefed.xml");
        DMDatabase *db = dman().GetDatabase("briefed.xml");
        ASSERT_NE(db, nullptr);
        std::map<std::string, int> spawned;
        int waves = 0, troopers = 0, bases = 0, tents = 0;
        DMArray *w = db->GetArray("waves");
        for (int i = 0; w && i < w->GetSize(); i++) {
            const char *type = w->GetNodeValue(i, "type");
            if (type && strcmp(type, "WAVE_START") == 0)
                waves++;
            const char *kind = w->GetNodeValue(i, "spawn_type");
            if (type && strcmp(type, "SPAWN") == 0 && kind)
                spawned[kind] += w->GetNodeValue(i, "num") ? atoi(w->GetNodeValue(i, "num")) : 1;
        }
        DMArray *placed = db->GetArray("entities");
        for (int i = 0; placed && i < placed->GetSize(); i++) {
            const char *kind = placed->GetNodeValue(i, "type");
            if (kind && strcmp(kind, "MedTent") == 0)
                tents++;
            else if (kind)
                spawned[kind]++;
        }
        DMArray *squad = db->GetArray("starting_troopers");
        troopers = squad ? squad->GetSize() : 0;
        bases = db->GetValue("environment", "bunker", "type") ? 1 : 0;

        const std::string desc = Lower(m.desc);
        for (std::sregex_iterator p(desc.begin(), desc.end(), phrase), end; p != end; ++p) {
            std::string number = (*p)[1], between = (*p)[2], noun = (*p)[3];
            int n = kNumbers.count(number) ? kNumbers.at(number) : isdigit((unsigned char)number[0]) ? atoi(number.c_str()) : 0;
            if (n == 0)
                continue;
            // The noun right after the number, or after one word between.
            for (const std::string &candidate : {between, noun, between + noun}) {
                if (candidate.empty())
                    continue;
                int held = -1;
                if (candidate == "wave" || candidate == "waves")
                    held = m.mode == "LEVEL" ? waves : -1;
                else if (candidate == "gunners" || candidate == "troopers" || candidate == "gunner" ||
                         candidate == "trooper")
                    held = troopers;
                else if (candidate == "bunker" || candidate == "bunkers" || candidate == "base")
                    held = bases;
                else if (candidate == "tent" || candidate == "tents")
                    held = tents;
                else if (!creature(candidate).empty())
                    held = spawned[creature(candidate)];
                if (held < 0)
                    continue;
                EXPECT_EQ(n, held) << "\"" << (*p)[0] << "\"";
                counted++;
                break;
            }
        }
    }
    EXPECT_GE(counted, 5);  // the briefings do give counts
}

// A wave's banner that counts creatures counts what its wave sends at the full rating
// ("Two more dens": two dens in that wave), and one that names "both" of a kind names a
// kind the level holds two of, no more.
TEST_F(ShippedPromises, WaveBannersCountWhatTheirWavesSend)
{
    DMArray *types = dman().GetArray("entities.xml", "entities");
    ASSERT_NE(types, nullptr);
    std::string numbers = "[0-9]+|both";
    for (const auto &n : NumberWords())
        numbers += "|" + n.first;
    std::regex phrase("\\b(" + numbers + ") (?:([a-z]+) )?([a-z]+)\\b");
    int counted = 0;
    for (const Mission &m : missions) {
        std::string text = ReadShipped(m.level);
        ASSERT_FALSE(text.empty());
        apptest::WriteFile("bannered.xml", text);
        dman().ReleaseDatabase("bannered.xml");
        DMArray *w = dman().GetArray("bannered.xml", "waves");
        // Each wave's creatures (from its WAVE_START to the next), and the level's.
        std::vector<std::string> banners;
        std::vector<std::map<std::string, int>> sent;
        std::map<std::string, int> level;
        for (int i = 0; w && i < w->GetSize(); i++) {
            const char *type = w->GetNodeValue(i, "type");
            if (type && strcmp(type, "WAVE_START") == 0) {
                banners.push_back(w->GetNodeValue(i, "text") ? w->GetNodeValue(i, "text") : "");
                sent.emplace_back();
            }
            const char *kind = w->GetNodeValue(i, "spawn_type");
            if (type && strcmp(type, "SPAWN") == 0 && kind) {
                const int n = w->GetNodeValue(i, "num") ? atoi(w->GetNodeValue(i, "num")) : 1;
                level[kind] += n;
                if (!sent.empty())
                    sent.back()[kind] += n;
            }
        }
        DMArray *placed = dman().GetArray("bannered.xml", "entities");
        for (int i = 0; placed && i < placed->GetSize(); i++)
            if (const char *kind = placed->GetNodeValue(i, "type"))
                level[kind]++;
        for (size_t b = 0; b < banners.size(); b++) {
            SCOPED_TRACE(m.id + ": \"" + banners[b] + "\"");
            const std::string banner = Lower(banners[b]);
            for (std::sregex_iterator p(banner.begin(), banner.end(), phrase), end; p != end; ++p) {
                const std::string number = (*p)[1], between = (*p)[2], noun = (*p)[3];
                for (const std::string &candidate : {between, noun, between + noun}) {
                    const std::string kind = candidate.empty() ? "" : CreatureOf(types, candidate);
                    if (kind.empty())
                        continue;
                    if (number == "both") {
                        EXPECT_EQ(2, level[kind]) << "the level holds " << level[kind] << " " << kind;
                    } else {
                        const int n = NumberWords().count(number) ? NumberWords().at(number) : atoi(number.c_str());
                        EXPECT_EQ(n, sent[b][kind]) << "the wave sends " << sent[b][kind] << " " << kind;
                    }
                    counted++;
                    break;
                }
            }
        }
    }
    EXPECT_GE(counted, 1);  // the banners do count
}

// A shipped text as the player reads it, with the file it stands in: the display keys of
// the data files and the string literals of the UI scripts that hold a blank (names and
// ids have none), their comments left out.
struct ShippedText {
    std::string file, text;
};

std::vector<ShippedText> ShippedTexts()
{
    std::vector<ShippedText> out;
    std::regex key("\\b(name|desc|desc2|desc_post|displayname|text|type|title)=\"([^\"]*)\"");
    for (const char *rel : {"texts.xml", "powerups.xml", "shop.xml", "missions.xml", "ranks.xml",
                            "achievements/achievements.xml", "leaderboards/leaderboards.xml"}) {
        std::string xml = ReadShipped(rel);
        EXPECT_FALSE(xml.empty()) << rel;
        for (std::sregex_iterator k(xml.begin(), xml.end(), key), end; k != end; ++k)
            out.push_back({rel, (*k)[2].str()});
    }
    for (const char *folder : {"ui", "ui/fw"}) {
        DIR *dir = opendir((std::string(ORVEX_PROGRAM_DIR) + "/" + folder).c_str());
        EXPECT_NE(dir, nullptr) << folder;
        while (dirent *d = dir ? readdir(dir) : nullptr) {
            std::string file = d->d_name;
            if (file.size() < 4 || file.compare(file.size() - 4, 4, ".lua") != 0)
                continue;
            std::istringstream lines(ReadShipped(std::string(folder) + "/" + file));
            std::string line;
            while (std::getline(lines, line)) {
                bool in_string = false;
                std::string literal;
                for (size_t i = 0; i < line.size(); i++) {
                    char c = line[i];
                    if (!in_string && c == '-' && i + 1 < line.size() && line[i + 1] == '-')
                        break;  // a comment to the line's end
                    if (c == '\\' && in_string && i + 1 < line.size()) {
                        literal += line[++i];
                    } else if (c == '"') {
                        if (in_string && literal.find(' ') != std::string::npos)
                            out.push_back({std::string(folder) + "/" + file, literal});
                        in_string = !in_string;
                        literal.clear();
                    } else if (in_string) {
                        literal += c;
                    }
                }
            }
        }
        if (dir)
            closedir(dir);
    }
    return out;
}

// One word for one thing across the shipped texts: medals are "Medal" as every menu
// calls them (the battle's notice included), and the touch that the game asks for is
// "Tap" on every page, story pages and tips alike. The shop is the field shop on its own
// title as in the tips, briefings and cards (no "supply depot"); the battle's pause is
// tactical mode on How to play as in the battle and its tips (no "tactical pause"); the
// extras page speaks of extra missions (no "extra fields").
TEST_F(ShippedPromises, TheTextsUseOneWordForOneThing)
{
    std::vector<ShippedText> texts = ShippedTexts();
    ASSERT_GT(texts.size(), 300u);
    int medals = 0, taps = 0, field_shop = 0, tactical_mode = 0;
    for (const ShippedText &t : texts) {
        for (const char *other : {"achievement", "click", "supply depot", "tactical pause", "extra field"})
            EXPECT_FALSE(Says(t.text, other)) << t.file << ": " << t.text;
        medals += Says(t.text, "medal") ? 1 : 0;
        taps += Says(t.text, "tap ") ? 1 : 0;
        field_shop += Says(t.text, "field shop") ? 1 : 0;
        tactical_mode += Says(t.text, "tactical mode") ? 1 : 0;
    }
    EXPECT_GE(medals, 16);  // every notice, and the menus
    EXPECT_GE(taps, 5);
    EXPECT_GE(field_shop, 6);     // the shop's title, How to play, the tips, the briefing, the card
    EXPECT_GE(tactical_mode, 4);  // How to play, the tips, a rank's word
}

}  // namespace
