// The shipped texts against the game's glossary (glossary.xml) and the game's data, on
// the built program directory:
// - the glossary names what the game has (entity types, shop items, power-ups and the
//   features the battle opens) and gives no phrase to two things;
// - no shipped text calls a thing by a name it must not go by, and each thing's own name
//   is the one in use;
// - the vocabulary is closed: every word of every shipped text is a thing's phrase, a
//   name a thing must not go by, or one of the plain words (plain-words.txt), so that a
//   new word fails until it is put in its place;
// - a card does not repeat its name as its subtitle;
// - the missions' briefings count what their levels hold and the wave banners what their
//   waves send, for every noun the glossary names, by whatever spelling the text uses.
#include "tests/game/battle_driver.h"
#include "tests/game/shipped_texts.h"

#include "app/services/dataman.h"
#include "game/base-kinds.h"
#include "game/terrain.h"

#include <gtest/gtest.h>

#include <string.h>

#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

namespace {

using shippedtexts::Count;
using shippedtexts::Lower;
using shippedtexts::Mission;
using shippedtexts::ReadShipped;
using shippedtexts::ShippedText;
using shippedtexts::SpeaksOf;
using shippedtexts::Thing;

const char *const kParts[] = {"entities.xml", "shop.xml", "powerups.xml", "texts.xml", "missions.xml"};

// What a level holds, by entity type: the creatures its waves send at the full rating
// (`per_wave` splits them by wave, from its WAVE_START to the next), the entities placed
// on its field, its starting troopers and its bunker; and its waves.
struct LevelHolds {
    std::map<std::string, int> level;
    std::vector<std::map<std::string, int>> per_wave;
    std::vector<std::string> banners;
    int waves = 0;

    int Of(const Thing &t) const
    {
        if (t.counts == "waves")
            return waves;
        int n = 0;
        for (const std::string &type : t.entities)
            n += level.count(type) ? level.at(type) : 0;
        return n;
    }
    int SentBy(size_t wave, const Thing &t) const
    {
        int n = 0;
        for (const std::string &type : t.entities)
            n += per_wave[wave].count(type) ? per_wave[wave].at(type) : 0;
        return n;
    }
};

class ShippedTexts : public battletest::BattleTest {
protected:
    void SetUp() override
    {
        BattleTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartOnShippedParts(ORVEX_PROGRAM_DIR, kParts, sizeof kParts / sizeof *kParts));
        glossary = shippedtexts::ReadGlossary();
        ASSERT_FALSE(HasFailure());
        ASSERT_GE(glossary.size(), 30u);
    }

    // The level file read as the game reads it.
    void ReadLevel(const std::string &rel, LevelHolds *holds)
    {
        const std::string text = ReadShipped(rel);
        ASSERT_FALSE(text.empty()) << rel;
        apptest::WriteFile("counted.xml", text);
        dman().ReleaseDatabase("counted.xml");
        DMDatabase *db = dman().GetDatabase("counted.xml");
        ASSERT_NE(db, nullptr) << rel;
        DMArray *w = db->GetArray("waves");
        for (int i = 0; w && i < w->GetSize(); i++) {
            const char *type = w->GetNodeValue(i, "type");
            if (type && strcmp(type, "WAVE_START") == 0) {
                holds->waves++;
                holds->banners.push_back(w->GetNodeValue(i, "text") ? w->GetNodeValue(i, "text") : "");
                holds->per_wave.emplace_back();
            }
            const char *kind = w->GetNodeValue(i, "spawn_type");
            if (type && strcmp(type, "SPAWN") == 0 && kind) {
                const int n = w->GetNodeValue(i, "num") ? atoi(w->GetNodeValue(i, "num")) : 1;
                holds->level[kind] += n;
                if (!holds->per_wave.empty())
                    holds->per_wave.back()[kind] += n;
            }
        }
        for (const char *array : {"entities", "starting_troopers"}) {
            DMArray *placed = db->GetArray(array);
            for (int i = 0; placed && i < placed->GetSize(); i++)
                if (const char *kind = placed->GetNodeValue(i, "type"))
                    holds->level[kind]++;
        }
        if (db->GetValue("environment", "bunker", "type"))
            holds->level["BaseBunker"]++;
    }

    // The unknown words of the texts one source shows, as "file: \"text\": word" lines.
    std::vector<std::string> UnknownInCode(const std::string &rel, const std::string &src)
    {
        std::set<std::string> plain;
        for (const std::string &w : shippedtexts::ReadPlainWords())
            plain.insert(w);
        std::vector<std::string> out;
        for (const ShippedText &t : shippedtexts::CodeTextsAtSinks(rel, src))
            for (const std::string &w : shippedtexts::UnknownWords(t.text, glossary, plain))
                out.push_back(t.file + ": \"" + t.text + "\": " + w);
        return out;
    }

    // The unknown words of the texts the sources write into the records the screens
    // draw (as CodeTextsThroughRecords reads them), as "file: \"text\": word" lines.
    std::vector<std::string> UnknownThroughRecords(const std::vector<ShippedText> &through_records)
    {
        std::set<std::string> plain;
        for (const std::string &w : shippedtexts::ReadPlainWords())
            plain.insert(w);
        std::vector<std::string> out;
        for (const ShippedText &t : through_records)
            for (const std::string &w : shippedtexts::UnknownWords(t.text, glossary, plain))
                out.push_back(t.file + ": \"" + t.text + "\": " + w);
        return out;
    }

    std::vector<Thing> glossary;
};

std::string SourceText(const std::string &rel)
{
    std::ifstream in(std::string(ORVEX_SOURCE_DIR) + "/" + rel);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The glossary speaks of the game's own things: its entity types, the shop items, the
// power-ups and the features the battle opens (a "PREFIX_*" names at least one item);
// each phrase (a name, a word, a name not to use) belongs to one thing.
TEST_F(ShippedTexts, TheGlossaryNamesWhatTheGameHas)
{
    DMArray *types = dman().GetArray("entities.xml", "entities");
    DMArray *shop = dman().GetArray("shop.xml", "Upgrades");
    DMArray *powerups = dman().GetArray("powerups.xml", "powerups");
    ASSERT_TRUE(types && shop && powerups);
    const std::set<std::string> kBattleOpens = {"TACTICAL_MODE", "PRIMARY_TARGET", "PICK_UPGRADE"};
    std::map<std::string, std::string> owner;
    for (const Thing &t : glossary) {
        SCOPED_TRACE(t.id);
        for (const std::string &type : t.entities)
            EXPECT_NE(types->GetNode(type.c_str()), nullptr) << "no entity type " << type;
        for (const std::string &id : t.opened_by) {
            bool known = shop->GetNode(id.c_str()) || powerups->GetNode(id.c_str()) || kBattleOpens.count(id);
            for (int i = 0; !known && id.back() == '*' && i < shop->GetSize(); i++)
                known = strncmp(shop->GetNode(i)->id, id.c_str(), id.size() - 1) == 0;
            EXPECT_TRUE(known) << "nothing of the game is " << id;
        }
        std::vector<std::string> phrases = t.Phrases();
        phrases.insert(phrases.end(), t.not_names.begin(), t.not_names.end());
        for (const std::string &p : phrases) {
            const std::string key = Lower(p);
            EXPECT_TRUE(!owner.count(key) || owner[key] == t.id) << "\"" << p << "\" is also " << owner[key];
            owner[key] = t.id;
        }
    }
}

// One name for one thing across every shipped text: no text calls a thing by a name the
// glossary says it must not go by ("base" for the bunker, "nest" for a den, "tactical
// pause" for tactical mode, "Achievement" for a medal, "click" for a tap, "hospital" for
// a medical tent ...), read where it names the thing: inside a longer name of another
// thing ("Field Hospital", the extra mission) it names that one. The thing's own name is
// in use where the glossary asks for it.
TEST_F(ShippedTexts, TheTextsUseOneWordForOneThing)
{
    const std::vector<ShippedText> texts = shippedtexts::ShippedTexts();
    ASSERT_GT(texts.size(), 500u);
    std::map<std::string, int> used;
    std::set<std::string> files;
    for (const ShippedText &text : texts) {
        files.insert(text.file);
        for (const shippedtexts::Named &n : shippedtexts::NamesIn(text.text, glossary))
            EXPECT_FALSE(n.misnamed) << text.file << ": \"" << text.text << "\" calls the " << n.thing->name << " \""
                                     << n.phrase << "\"";
        for (const Thing &t : glossary)
            used[t.id] += SpeaksOf(text.text, t.name) ? 1 : 0;
    }
    for (const Thing &t : glossary)
        EXPECT_GE(used[t.id], t.least) << "the " << t.name << " is named in " << used[t.id] << " texts";
    // Every kind of text was read: the tips, the briefings, a wave banner, the help, the
    // code's.
    for (const char *file : {"texts.xml", "missions.xml", "missions/1_5.xml", "ui/tutorial-events.lua", "game/hud.cpp"})
        EXPECT_TRUE(files.count(file)) << file;
}

// Every shipped text as a mission shows it names no base but the one that stands in that
// mission: over every mission of the catalogue (its base read from its level as the game
// reads it, or none) and every shipped text (the tips, power-ups, shop, medals, the UI
// scripts' dialogs, the code's texts), the text with the mission's base named in it holds
// the words of no other kind. A mission's own name and briefing stand with that mission
// only.
TEST_F(ShippedTexts, EveryTextOfAMissionNamesOnlyTheBaseThatStandsInIt)
{
    const std::vector<ShippedText> texts = shippedtexts::ShippedTexts();
    const std::vector<Mission> missions = shippedtexts::Missions();
    ASSERT_GT(texts.size(), 500u);
    ASSERT_GE(missions.size(), 30u);
    std::set<std::string> kinds_met, reported;
    for (const Mission &m : missions) {
        const std::string level = ReadShipped(m.level);
        ASSERT_FALSE(level.empty()) << m.level;
        apptest::WriteFile("based.xml", level);
        dman().ReleaseDatabase("based.xml");
        DMDatabase *db = dman().GetDatabase("based.xml");
        ASSERT_NE(db, nullptr) << m.level;
        const DMNode *bunker = LevelBunkerNode(db);
        const BaseKind *kind = bunker ? BaseKindOfWord(bunker->GetValue("type")) : nullptr;
        ASSERT_TRUE(!bunker || kind) << m.level << ": a base of no known kind";
        kinds_met.insert(kind ? kind->word : "");
        for (const ShippedText &t : texts) {
            // The kinds' own names, which the placeholders are filled with.
            if (t.file == "game/base-kinds.cpp")
                continue;
            bool others_own = false;
            for (const Mission &o : missions)
                others_own = others_own || (o.id != m.id && t.file == "missions.xml" && (t.text == o.desc || t.text == o.name));
            if (others_own)
                continue;
            const std::string shown = NameTheBase(t.text.c_str(), kind);
            for (int k = 0; k < BaseKindCount(); k++) {
                const BaseKind &other = BaseKindAt(k);
                if (&other == kind || !SpeaksOf(shown, other.name))
                    continue;
                // Each text once per kind it misnames, with the first mission it is wrong in.
                if (reported.insert(t.file + "|" + t.text + "|" + other.word).second)
                    ADD_FAILURE() << m.id << " (" << (kind ? kind->name : "no base") << "): " << t.file << ": \""
                                  << shown << "\" names the " << other.name;
            }
        }
    }
    // The catalogue has missions of every kind of base and without one: each way was read.
    for (int k = 0; k < BaseKindCount(); k++)
        EXPECT_TRUE(kinds_met.count(BaseKindAt(k).word)) << BaseKindAt(k).word;
    EXPECT_TRUE(kinds_met.count("")) << "a mission without a base";
}

// The vocabulary is closed: every word of every shipped text is known to the glossary, as
// a thing's name or word, a name a thing must not go by, or a plain word of
// plain-words.txt. A word nobody has put in its place fails, by file, text and word, until
// it is added where it belongs: to the thing it names (or must not name) or, when it
// names nothing of the game, to the plain words. The plain words are one a line, lower
// case, sorted, each used as written by some text (a word that no text needs any more
// leaves the list).
TEST_F(ShippedTexts, EveryWordOfTheTextsIsKnownToTheGlossary)
{
    const std::vector<std::string> plain_list = shippedtexts::ReadPlainWords();
    ASSERT_GT(plain_list.size(), 100u);
    for (size_t i = 0; i < plain_list.size(); i++) {
        const std::string &w = plain_list[i];
        EXPECT_TRUE(shippedtexts::WordsOf(w) == std::vector<std::string>{w}) << "plain-words.txt: \"" << w
                                                                            << "\" is not one lower-case word";
        if (i > 0) {
            EXPECT_LT(plain_list[i - 1], w) << "plain-words.txt: not sorted or twice";
        }
    }
    const std::set<std::string> plain(plain_list.begin(), plain_list.end());
    // A word that names a thing is no plain word: it is in the glossary, not here too.
    for (const Thing &t : glossary) {
        std::vector<std::string> phrases = t.Phrases();
        phrases.insert(phrases.end(), t.not_names.begin(), t.not_names.end());
        for (const std::string &p : phrases)
            EXPECT_FALSE(plain.count(Lower(p))) << "plain-words.txt: \"" << Lower(p) << "\" names the " << t.name;
    }
    std::set<std::string> used;
    const std::vector<ShippedText> texts = shippedtexts::ShippedTexts();
    ASSERT_GT(texts.size(), 500u);
    for (const ShippedText &text : texts)
        for (const std::string &word : shippedtexts::UnknownWords(text.text, glossary, plain, &used))
            ADD_FAILURE() << text.file << ": the word \"" << word << "\" of \"" << text.text
                          << "\" is not in the glossary (glossary.xml: a thing's name or words, or a name it must"
                          << " not go by; plain-words.txt: a word that names nothing of the game)";
    for (const std::string &w : plain_list)
        EXPECT_TRUE(used.count(w)) << "plain-words.txt: no shipped text uses \"" << w << "\" as a plain word";
}

// A card shows an item's name over its subtitle (its "type"): the subtitle says more
// than the name ("Field Shop" is not over "Field shop").
TEST_F(ShippedTexts, NoCardRepeatsItsNameAsItsSubtitle)
{
    DMArray *shop = dman().GetArray("shop.xml", "Upgrades");
    ASSERT_NE(shop, nullptr);
    for (int i = 0; i < shop->GetSize(); i++) {
        const char *name = shop->GetNodeValue(i, "name");
        const char *type = shop->GetNodeValue(i, "type");
        if (name && type) {
            EXPECT_NE(Lower(name), Lower(type)) << shop->GetNode(i)->id;
        }
    }
}

// The numbers a briefing gives count what its level holds: "<number> [word] <noun>" with
// a noun of the glossary that counts (waves, troopers, the bunker, tents, a kind of
// creature by any of its words); a creature's count is what its waves send at the full
// rating and what stands placed.
TEST_F(ShippedTexts, BriefingsCountWhatTheirMissionsHold)
{
    int counted = 0;
    for (const Mission &m : shippedtexts::Missions()) {
        SCOPED_TRACE(m.id + ": " + m.desc);
        LevelHolds holds;
        ASSERT_NO_FATAL_FAILURE(ReadLevel(m.level, &holds));
        for (const Count &c : shippedtexts::CountsIn(m.desc, glossary)) {
            if (c.thing->counts == "waves" && m.mode != "LEVEL")
                continue;  // the score modes' waves never end
            EXPECT_EQ(c.value, holds.Of(*c.thing))
                << m.id << "'s briefing says \"" << c.said << "\"; the level holds " << holds.Of(*c.thing) << " of the "
                << c.thing->name;
            counted++;
        }
    }
    EXPECT_GE(counted, 5);  // the briefings do give counts
}

// A wave's banner that counts things counts what its wave sends at the full rating
// ("Two more dens": two dens in that wave; "Two mothers": two brood mothers), and one
// that names "both" of a kind names a kind the level holds two of, no more.
TEST_F(ShippedTexts, WaveBannersCountWhatTheirWavesSend)
{
    int counted = 0;
    for (const Mission &m : shippedtexts::Missions()) {
        LevelHolds holds;
        ASSERT_NO_FATAL_FAILURE(ReadLevel(m.level, &holds));
        for (size_t b = 0; b < holds.banners.size(); b++) {
            SCOPED_TRACE(m.id + ": \"" + holds.banners[b] + "\"");
            for (const Count &c : shippedtexts::CountsIn(holds.banners[b], glossary)) {
                const std::string where = m.level + ": wave " + std::to_string(b + 1) + "'s banner says \"" + c.said + "\"";
                if (c.number == "both") {
                    EXPECT_EQ(2, holds.Of(*c.thing))
                        << where << "; the level holds " << holds.Of(*c.thing) << " of the " << c.thing->name;
                } else {
                    EXPECT_EQ(c.value, holds.SentBy(b, *c.thing))
                        << where << "; the wave sends " << holds.SentBy(b, *c.thing) << " of the " << c.thing->name;
                }
                counted++;
            }
        }
    }
    EXPECT_GE(counted, 2);  // the banners do count
}

}  // namespace

namespace {

// The code's texts are read from where they reach the screen, in every folder: each sink
// of the table is met in the code, the failed-save notice and a refused name's reasons
// (app/) and the battle's captions (game/) are among the texts read, and a new word put
// in a text that reaches a sink by any of its ways (a literal argument, a constant named there, a text function called
// there, a popup's text message, the notice's body, a refused name's reason) fails by
// file, text and word.
TEST_F(ShippedTexts, TheCodesTextsAreReadWhereTheyReachTheScreen)
{
    // The sources are read and scanned unplanted once; each plant below scans again only
    // what it must (its own file, or every source for what reaches a record).
    const std::vector<std::pair<std::string, std::string>> sources = shippedtexts::CodeSourceTexts();
    std::set<std::string> met;
    std::set<std::string> texts;
    for (const auto &source : sources)
        for (const ShippedText &t : shippedtexts::CodeTextsAtSinks(source.first, source.second, &met))
            texts.insert(t.file + ": " + t.text);
    for (const std::string &sink : shippedtexts::TextSinkNames())
        EXPECT_TRUE(met.count(sink)) << "no code shows a text through " << sink;
    std::set<std::string> fields;
    const std::vector<ShippedText> through_records = shippedtexts::CodeTextsThroughRecords(sources, &fields);
    for (const ShippedText &t : through_records)
        texts.insert(t.file + ": " + t.text);
    EXPECT_TRUE(fields.count("player")) << "the leaderboard's rows are not seen drawn from their records";
    for (const char *text : {"app/services/player-writer-notice.cpp: Your progress could not be saved: ",
                             "app/services/player-writer-notice.cpp: Remove what is in the way, then play on.",
                             "game/hud.cpp: All Medical Tents Lost",
                             "game/screens/loader-transition.cpp: Tap to enter the battlefield",
                             // The reasons the name box's popup gives for a refused name.
                             "app/services/profiles.cpp: it is empty",
                             "app/services/profiles.cpp: another profile has it already",
                             // Copied into a score's record, drawn by the leaderboards' list.
                             "online/leaderboards-client.cpp: Unknown"})
        EXPECT_TRUE(texts.count(text)) << "not read: " << text;

    struct Plant {
        const char *file, *find, *put;
        const char *word;  // the unknown word the plant brings
    } plants[] = {
        // The notice's prefix, a constant its builder names.
        {"app/services/player-writer-notice.cpp", "Your progress could not", "Your campaign ledger could not", "ledger"},
        // Advice from a text function the notice's builder calls.
        {"app/services/player-writer-notice.cpp", "Remove what is in the way", "Remove what is in the vault", "vault"},
        // A popup's text, a literal in the message itself.
        {"app/ui/save-notice.cpp", "\"text\", text.c_str()", "\"text\", \"The quartermaster came\"", "quartermaster"},
        // A caption through a variable drawn through the translation.
        {"game/hud.cpp", "\"All troopers dead\"", "\"All troopers smitten\"", "smitten"},
        // A reason the name box's popup gives for a refused name.
        {"app/services/profiles.cpp", "\"another profile has it already\"", "\"another squire has it already\"",
         "squire"},
    };
    for (const Plant &p : plants) {
        SCOPED_TRACE(std::string(p.file) + ": " + p.put);
        std::string src = SourceText(p.file);
        ASSERT_FALSE(UnknownInCode(p.file, src).size()) << UnknownInCode(p.file, src)[0];
        const size_t at = src.find(p.find);
        ASSERT_NE(at, std::string::npos);
        src.replace(at, strlen(p.find), p.put);
        const std::vector<std::string> unknown = UnknownInCode(p.file, src);
        ASSERT_EQ(unknown.size(), 1u);
        EXPECT_EQ(unknown[0].substr(0, strlen(p.file)), p.file);
        EXPECT_NE(unknown[0].find(std::string(": ") + p.word), std::string::npos) << unknown[0];
    }

    // Texts that reach a record the screens draw, from any source: the leaderboard's
    // placeholder for a stored name too long to show, which the list draws from the
    // score's record; a caption written into a record's field that a sink shows.
    const Plant records_plants[] = {
        {"online/leaderboards-client.cpp", "\"Unknown\"", "\"Unknown squadron\"", "squadron"},
        {"online/leaderboards-manager.cpp", "CutName(best.player, sizeof best.player, profile);",
         "nStringFormat(best.player, sizeof best.player, \"%s\", \"Regiment\");", "regiment"},
    };
    for (const std::string &line : UnknownThroughRecords(through_records))
        ADD_FAILURE() << "before the plants: " << line;
    ASSERT_FALSE(HasFailure());
    for (const Plant &p : records_plants) {
        SCOPED_TRACE(std::string(p.file) + ": " + p.put);
        std::vector<std::pair<std::string, std::string>> code = sources;
        bool planted = false;
        for (auto &source : code) {
            const size_t at = source.first == p.file ? source.second.find(p.find) : std::string::npos;
            if (at != std::string::npos) {
                source.second.replace(at, strlen(p.find), p.put);
                planted = true;
            }
        }
        ASSERT_TRUE(planted);
        // The fields drawn are the unplanted sources' and the planted source's own.
        std::set<std::string> drawn = fields;
        for (const auto &source : code)
            if (source.first == p.file) {
                const std::set<std::string> own = shippedtexts::FieldsDrawnIn(source.first, source.second);
                drawn.insert(own.begin(), own.end());
            }
        const std::vector<std::string> unknown =
            UnknownThroughRecords(shippedtexts::CodeTextsThroughRecords(code, nullptr, &drawn));
        ASSERT_EQ(unknown.size(), 1u);
        EXPECT_EQ(unknown[0].substr(0, strlen(p.file)), p.file);
        EXPECT_NE(unknown[0].find(std::string(": ") + p.word), std::string::npos) << unknown[0];
    }
}

// A count holds from its number over the words after it up to the first thing its clause
// names: a clause's end, another number or a thing that counts nothing first ends it.
TEST_F(ShippedTexts, ACountHoldsOverTheWordsUpToItsThing)
{
    struct Case {
        const char *text;
        const char *counts;  // "value id" pairs, by a blank, in order
    } cases[] = {
        {"Five big fast Raiders, heavy escort", "5 RAIDER"},
        {"5 big fast Raiders", "5 RAIDER"},
        {"Two more dens", "2 DEN"},
        {"Three waves, then four Hounds and a Jugger", "3 WAVE 4 HOUND"},
        {"Five, then Raiders", ""},                   // the clause ends first
        {"Hold for two minutes. Raiders come", ""},   // the sentence ends first
        {"Two shop items and three eggs", "3 EGG"},  // the shop counts nothing
        {"One 2 Raiders", "2 RAIDER"},                // another number starts its own
        {"Both mothers (big ones)", "2 BROOD_MOTHER"},
    };
    for (const Case &c : cases) {
        std::string got;
        for (const Count &n : shippedtexts::CountsIn(c.text, glossary))
            got += (got.empty() ? "" : " ") + std::to_string(n.value) + " " + n.thing->id;
        EXPECT_EQ(got, c.counts) << c.text;
    }
}

// "hospital" is no name of the medical tents, singular or plural, wherever a text uses it
// for them; the extra mission's own name "Field Hospital" holds the word and names the
// mission.
TEST_F(ShippedTexts, HospitalNamesNoTent)
{
    struct Case {
        const char *text;
        bool misnamed;
    } cases[] = {
        {"All Field Hospitals Lost", true},
        {"Keep the hospital standing", true},
        {"Two hospitals fall", true},
        {"Field hospital: keep the medical tents standing.", false},
        {"The Field Hospital's tents", false},
        {"All Medical Tents Lost", false},
    };
    for (const Case &c : cases) {
        std::string misnamed;
        for (const shippedtexts::Named &n : shippedtexts::NamesIn(c.text, glossary))
            if (n.misnamed)
                misnamed += n.thing->id + "/" + n.phrase;
        EXPECT_EQ(misnamed, c.misnamed ? "TENT/hospital" : "") << c.text;
    }
}

}  // namespace
