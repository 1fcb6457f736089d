// What the shipped texts promise is what the game does, on the built program directory
// (battle data, levels, missions and texts), each mission set up from its shipped level
// and driven frame by frame in the battle screen's order:
// - a tip that speaks of the field shop is not shown in the missions a player meets
//   before the shop opens; the badly damaged bunker's tip asks for repairs only where the
//   shop sells them, and says something true before;
// - the fallen trooper's tip is shown only where the next wave brings the trooper back,
//   and it does come back then;
// - no squad size the shop or a free pick offers is one the battle already allows, and
//   buying one makes the squad larger; the next size is offered where the level's squad
//   already has the first;
// - the missions' briefings count what their levels hold (waves, creatures, troopers,
//   bases and tents);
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

// The tips of the missions a player meets before the field shop opens (up to the one
// whose win unlocks it), asked for one by one with that player's unlocks: none that
// shows speaks of the shop; a tip about reinforcements waits for the shop's
// reinforcement. The bunker's tip falls back on its stand-in there, and in the first
// mission with the shop open it asks for repairs, the shop's tip with it.
TEST_F(ShippedPromises, TipsSpeakOfTheShopOnlyWhereItOpens)
{
    std::vector<std::string> features;
    int before_shop = 0;
    for (const Mission &m : missions) {
        SCOPED_TRACE(m.id);
        const bool shop = std::find(features.begin(), features.end(), "POWERUP_MONEY") != features.end();
        const bool reinforcement = std::find(features.begin(), features.end(), "REINFORCEMENT") != features.end();
        ASSERT_NO_FATAL_FAILURE(StartMission(m, features, Unread()));
        ASSERT_EQ(shop, FieldShopOpen());
        if (shop) {
            game.SetTutorial("BUNKER_TRASHED");
            EXPECT_EQ("BUNKER_TRASHED", Shown());
            EXPECT_TRUE(Says(ShownText(), "buy repairs")) << ShownText();
            game.SetTutorial("SHOPPING");
            EXPECT_EQ("SHOPPING", Shown());
            break;
        }
        before_shop++;
        for (const std::string &name : TipNames()) {
            SCOPED_TRACE(name);
            game.SetTutorial(nullptr);
            game.SetTutorial(name.c_str());
            if (Shown().empty())
                continue;
            const std::string text = ShownText();
            EXPECT_FALSE(Says(text, "shop") || Says(text, "buy")) << Shown() << ": " << text;
            if (!reinforcement && name.find("POWERUP_") == std::string::npos) {
                EXPECT_FALSE(Says(text, "reinforcement")) << Shown() << ": " << text;
            }
        }
        game.SetTutorial(nullptr);
        game.SetTutorial("BUNKER_TRASHED");
        EXPECT_EQ("BUNKER_UNDER_FIRE", Shown());
        for (const std::string &u : m.unlocks)
            features.push_back(u);
    }
    EXPECT_GE(before_shop, 1);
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

// The numbers a briefing gives count what its level holds: "<number> [word] <noun>" with
// a noun the level counts (waves, a kind of creature, troopers, the base, tents); a
// creature's count is what its waves send at the full rating and what stands placed.
TEST_F(ShippedPromises, BriefingsCountWhatTheirMissionsHold)
{
    static const std::map<std::string, int> kNumbers = {{"one", 1},   {"two", 2},   {"three", 3}, {"four", 4},
                                                        {"five", 5},  {"six", 6},   {"seven", 7}, {"eight", 8},
                                                        {"nine", 9},  {"ten", 10},  {"twelve", 12}};
    DMArray *types = dman().GetArray("entities.xml", "entities");
    ASSERT_NE(types, nullptr);
    // A noun as a creature: its entity type, singular ("crabflies", "Dens", "quad blobs").
    auto creature = [types](std::string noun) -> std::string {
        noun.erase(std::remove(noun.begin(), noun.end(), ' '), noun.end());
        for (const std::string &singular :
             {noun, noun.size() > 3 && noun.compare(noun.size() - 3, 3, "ies") == 0 ? noun.substr(0, noun.size() - 3) + "y"
                                                                                 : noun,
              noun.size() > 1 && noun.back() == 's' ? noun.substr(0, noun.size() - 1) : noun})
            for (int i = 0; i < types->GetSize(); i++)
                if (Lower(types->GetNode(i)->id) == singular)
                    return types->GetNode(i)->id;
        return "";
    };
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
// "Tap" on every page, story pages and tips alike.
TEST_F(ShippedPromises, TheTextsUseOneWordForOneThing)
{
    std::vector<ShippedText> texts = ShippedTexts();
    ASSERT_GT(texts.size(), 300u);
    int medals = 0, taps = 0;
    for (const ShippedText &t : texts) {
        EXPECT_FALSE(Says(t.text, "achievement")) << t.file << ": " << t.text;
        EXPECT_FALSE(Says(t.text, "click")) << t.file << ": " << t.text;
        medals += Says(t.text, "medal") ? 1 : 0;
        taps += Says(t.text, "tap ") ? 1 : 0;
    }
    EXPECT_GE(medals, 16);  // every notice, and the menus
    EXPECT_GE(taps, 5);
}

}  // namespace
