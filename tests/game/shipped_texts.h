// The shipped texts as the player reads them, and the game's glossary (glossary.xml
// beside this file) that the checks of those texts read: what each thing is called, the
// words the texts use for it, the names it must not go by, what it counts and what opens
// it. The texts are read from the built program directory, the glossary through the
// application's data reader (the engine must be up, as the battle fixtures have it).
#ifndef TESTS_GAME_SHIPPED_TEXTS_H
#define TESTS_GAME_SHIPPED_TEXTS_H

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace shippedtexts {

// A shipped file of the program directory ("" when it does not open).
std::string ReadShipped(const std::string &rel);
std::string Lower(std::string s);
// The tokens of a comma list, empty ones left out.
std::vector<std::string> Split(const char *list);

// One mission of "missions.xml" in the order of its arrays.
struct Mission {
    std::string chapter, id, mode, level, name, desc;
    std::vector<std::string> unlocks;
};
// The campaign's chapters, then the extra missions, as the loaded "missions.xml" holds
// them.
std::vector<Mission> Missions();

// A shipped text as the player reads it, with the file it stands in.
struct ShippedText {
    std::string file, text;
};

// Every shipped text: the display keys of the data files ("texts.xml", "powerups.xml",
// "shop.xml", "missions.xml", "ranks.xml", the medals and the rankings), the wave banners
// of every level in "missions/", the UI scripts' visible strings (the string literals
// that hold a blank, that a text property is set to, that go to Localize, or that fill a
// table's name, title, text or desc: the How to play pages, the field guide), their
// comments left out, the texts of the game's code ("game/" of the source tree: its
// literals of more than one word or ending in '!' or ':', and the one-word ones a text
// is set to, outside log lines and developer popups) and the texts that every folder's
// code shows through the sinks (CodeTextsAtSinks).
std::vector<ShippedText> ShippedTexts();

// The source files of the program's own code, every folder of it (the engine's and the
// game's), relative to the source tree.
std::vector<std::string> CodeSources();
// The texts one source's code shows the player, found from where texts reach the screen:
// the calls that show a text (SetText and its kin, text drawn, the translation, a popup's
// "text" message) and the functions whose result is shown (the failed-save notice, the
// reason a new profile's name is refused, which the name box's popup quotes), one table
// of them; through them, the literals of the shown arguments, the literals a
// variable named there is set to in the source, and the bodies of the source's text
// functions called there. The developer's own displays (the console, the editor, the
// developer HUD) show none. The sinks met are added to `sinks_met`.
std::vector<ShippedText> CodeTextsAtSinks(const std::string &rel, const std::string &src,
                                          std::set<std::string> *sinks_met = nullptr);
// The names of the sinks of that table.
std::vector<std::string> TextSinkNames();
// The texts that reach the screen through a record: the fields of records that the
// sinks of any source show (a leaderboard row's "player", drawn from the record the
// scores are kept in), and, in every source, the texts written into a field of that
// name (assigned, or formatted or copied into it), read as the sinks' own arguments are.
// `sources` are (relative name, text) pairs; the fields found go to `fields_met`. With
// `fields_drawn` the fields are those given, not looked for again (a caller that changed
// one source adds that source's own, FieldsDrawnIn, to those of the sources unchanged).
std::vector<ShippedText> CodeTextsThroughRecords(const std::vector<std::pair<std::string, std::string>> &sources,
                                                 std::set<std::string> *fields_met = nullptr,
                                                 const std::set<std::string> *fields_drawn = nullptr);
// The fields of records that the sinks of one source show.
std::set<std::string> FieldsDrawnIn(const std::string &rel, const std::string &src);
// Every source of CodeSources() with its text.
std::vector<std::pair<std::string, std::string>> CodeSourceTexts();

// The pages of How to play in their order, from the shipped script.
struct HelpPage {
    std::string title, text;
};
std::vector<HelpPage> HelpPages();

// The words of a text: runs of letters, digits, hyphens and apostrophes, lower case,
// without the quotes and dashes around them; printf conversions ("%d") left out.
std::vector<std::string> WordsOf(const std::string &text);

// Whether the text speaks of the phrase: its words whole, in any letter case, a plural
// allowed on its last word ("mothers", "crabflies", "power-ups"), or a possessive.
bool SpeaksOf(const std::string &text, const std::string &phrase);

// One thing of the glossary.
struct Thing {
    std::string id, name, counts;
    std::string gesture;  // what the player does on the field that this names ("tap", "walk")
    std::vector<std::string> words, not_names, entities, opened_by;
    int least = 0;
    bool proper = false;  // a proper name ("Field Hospital", a mission's): no plural names it
    // The name and the words: what a text speaks of it by.
    std::vector<std::string> Phrases() const;
    // Whether the text speaks of one of its phrases; a phrase "a&b" is spoken of by a
    // sentence (up to a full stop) that speaks of each part.
    bool SpokenOfIn(const std::string &text) const;
    // Whether one of the ids open opens it (always, for a thing nothing opens).
    bool OpenAmong(const std::set<std::string> &open) const;
};

// The glossary's things in its order; a failure of the test when it does not read.
std::vector<Thing> ReadGlossary();

// The plain words (plain-words.txt beside the glossary): the words the shipped texts use
// that name nothing the glossary lists, one a line in sorted order; a failure of the test
// when the file does not read.
std::vector<std::string> ReadPlainWords();

// The words of the text that the glossary does not know, in the text's order. A word is
// known where a thing's phrase stands from it (its name, one of its words or a name it
// must not go by, each part of an "a&b" on its own, a plural or possessive allowed on the
// last word), where it is a number in digits, or where it is a plain word as written
// ("hive" does not make "hives" known). The plain words that made a word known are added
// to `plain_used`.
std::vector<std::string> UnknownWords(const std::string &text, const std::vector<Thing> &things,
                                      const std::set<std::string> &plain,
                                      std::set<std::string> *plain_used = nullptr);

// A thing named in a text: the phrase read (one part of an "a&b" where `part`) and
// whether it is a name the thing must not go by, at the words from `at`, `taken` of them.
struct Named {
    const Thing *thing = nullptr;
    std::string phrase;
    bool misnamed = false, part = false;
    size_t at = 0, taken = 0;
};
// The things a text names, read from its start: at each word the phrase that takes the
// most words (a whole phrase before a part of a pairing on a tie), so that a thing's
// longer name wins over a shorter one inside it ("Field Hospital", the mission, holds
// "hospital", which must not name the tents).
std::vector<Named> NamesIn(const std::string &text, const std::vector<Thing> &things);

// The clauses of a text: its parts between the marks that end one (",", ".", ":" before a
// blank or the end; ";", "!", "?", brackets, a line break).
std::vector<std::string> ClausesOf(const std::string &text);

// A count a text gives: a number ("two", "12", or "both", which is 2 of the level) and
// the first thing its clause names after it, over any words between ("Two more dens",
// "Five big fast Raiders"), by whatever spelling the text uses for the thing: its name,
// its words or a name it must not go by ("Four Broodmothers" counts brood mothers). A
// clause's end or another number ends the count; a thing that counts nothing met first
// ends it too.
struct Count {
    std::string said;    // the words as written, from the number to the noun
    std::string number;  // as written, lower case
    int value = 0;       // "both" gives 2
    const Thing *thing = nullptr;
};
// The counts the text gives of things that have entities or a "counts".
std::vector<Count> CountsIn(const std::string &text, const std::vector<Thing> &things);

}  // namespace shippedtexts

#endif
