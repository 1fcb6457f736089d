// The shipped texts and the game's glossary (see shipped_texts.h).
#include "tests/game/shipped_texts.h"

#include "tests/app/services/app_engine_fixture.h"

#include "app/services/dataman.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace shippedtexts {

namespace {

std::string ReadPath(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The display keys of a data file's nodes, each as a text of the file.
void AddKeys(const std::string &rel, const char *keys, std::vector<ShippedText> &out)
{
    const std::string xml = ReadShipped(rel);
    EXPECT_FALSE(xml.empty()) << rel;
    const std::regex key(std::string("\\b(") + keys + ")=\"([^\"]*)\"");
    for (std::sregex_iterator k(xml.begin(), xml.end(), key), end; k != end; ++k)
        out.push_back({rel, (*k)[2].str()});
}

// The file names of a folder of the program directory that end so.
std::vector<std::string> FilesIn(const std::string &folder, const std::string &ending)
{
    std::vector<std::string> out;
    DIR *dir = opendir((std::string(ORVEX_PROGRAM_DIR) + "/" + folder).c_str());
    EXPECT_NE(dir, nullptr) << folder;
    while (dirent *d = dir ? readdir(dir) : nullptr) {
        const std::string file = d->d_name;
        if (file.size() > ending.size() && file.compare(file.size() - ending.size(), ending.size(), ending) == 0)
            out.push_back(folder + "/" + file);
    }
    if (dir)
        closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

// Whether a UI script's string literal is shown: it holds a blank, a text property is
// set to it, it goes to Localize, or it fills a table's name, title, text or desc. The
// code before it on its line tells.
bool ShownLiteral(const std::string &literal, const std::string &before)
{
    static const std::regex kShown("(text\"\\s*,\\s*$)|(Localize\\s*\\([^)]*$)|(\\b(name|title|text|desc)\\s*=\\s*$)");
    return literal.find(' ') != std::string::npos || (!literal.empty() && std::regex_search(before, kShown));
}

void AddScriptTexts(const std::string &rel, std::vector<ShippedText> &out)
{
    std::istringstream lines(ReadShipped(rel));
    std::string line;
    while (std::getline(lines, line)) {
        bool in_string = false;
        std::string literal;
        size_t opened = 0;
        for (size_t i = 0; i < line.size(); i++) {
            const char c = line[i];
            if (!in_string && c == '-' && i + 1 < line.size() && line[i + 1] == '-')
                break;  // a comment to the line's end
            if (c == '\\' && in_string && i + 1 < line.size()) {
                const char escaped = line[++i];
                literal += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else if (c == '"') {
                if (in_string && ShownLiteral(literal, line.substr(0, opened)))
                    out.push_back({rel, literal});
                in_string = !in_string;
                opened = i;
                literal.clear();
            } else if (in_string) {
                literal += c;
            }
        }
    }
}

// One statement of C++ source (up to a ';', '{' or '}'): its code with each string
// literal written as "#<index>", and the literals (escapes as written).
struct Statement {
    std::string code;
    std::vector<std::string> literals;
};

// The statements of a C++ source, its comments, character literals and preprocessor
// lines left out.
std::vector<Statement> StatementsOf(const std::string &src)
{
    std::vector<Statement> out(1);
    bool line_start = true;
    for (size_t i = 0; i < src.size(); i++) {
        const char c = src[i];
        Statement &st = out.back();
        if (line_start && c == '#') {
            i = src.find('\n', i);  // a preprocessor line
            if (i == std::string::npos)
                break;
            continue;
        }
        line_start = c == '\n' || (line_start && isspace((unsigned char)c));
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
            line_start = true;
        } else if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i++;
        } else if (c == '"' || c == '\'') {
            std::string literal;
            size_t k = i + 1;
            for (; k < src.size() && src[k] != c; k++) {
                if (src[k] == '\\' && k + 1 < src.size())
                    literal += src[k++];
                literal += src[k];
            }
            if (c == '"') {
                st.code += "\"#" + std::to_string(st.literals.size()) + "\"";
                st.literals.push_back(literal);
            }
            i = k;
        } else if (c == ';' || c == '{' || c == '}') {
            out.emplace_back();
        } else {
            st.code += c;
        }
    }
    return out;
}

// The literals of the game's code that the player may read: a literal of more than one
// word or that ends in '!' or ':', a one-word one that a text, title or caption variable
// is set to, that SetTextOf shows or that fills the "%s" of a text drawn or set; not
// those of a log line, a developer popup, a thread's name, or one that ends a line as a
// log line does.
void AddCodeTexts(const std::string &rel, std::vector<ShippedText> &out)
{
    static const std::regex kQuiet("\\b(OV_Printf|OV_Popupf|OV_PrintDebugf|OV_CreateThread|LogEvent\\w*|fprintf|"
                                   "static_assert|assert)\\s*\\(");
    static const std::regex kShownWord("\\b\\w*(text|title|caption|hint)\\s*=\\s*\"#([0-9]+)\"\\s*$|"
                                       "\\bSetTextOf\\s*\\([^,]*,[^,]*,\\s*\"#([0-9]+)\"\\s*\\)|"
                                       "\"#([0-9]+)\"\\s*,\\s*\"#([0-9]+)\"",
                                       std::regex::icase);
    static const std::regex kLetters("[A-Za-z]{2}");
    static const std::regex kEscape("\\\\[nrt]");  // a line break or a tab, as written
    static const std::regex kTextCall("\\b(SetText|OV_DrawText\\w*|OV_GetText\\w*|Localize)\\s*\\(");
    const std::string src = ReadPath(std::string(ORVEX_SOURCE_DIR) + "/" + rel);
    EXPECT_FALSE(src.empty()) << rel;
    for (const Statement &st : StatementsOf(src)) {
        if (std::regex_search(st.code, kQuiet))
            continue;
        std::set<size_t> shown;
        for (std::sregex_iterator m(st.code.begin(), st.code.end(), kShownWord), end; m != end; ++m) {
            for (int g : {2, 3})
                if ((*m)[g].matched)
                    shown.insert((size_t)atoi((*m)[g].str().c_str()));
            if ((*m)[4].matched && st.literals[(size_t)atoi((*m)[4].str().c_str())] == "%s" &&
                std::regex_search(st.code, kTextCall))
                shown.insert((size_t)atoi((*m)[5].str().c_str()));
        }
        for (size_t k = 0; k < st.literals.size(); k++) {
            const std::string &l = st.literals[k];
            const bool words = l.find(' ') != std::string::npos || (!l.empty() && (l.back() == '!' || l.back() == ':'));
            const bool log_line = l.size() >= 2 && l.compare(l.size() - 2, 2, "\\n") == 0;
            if ((words || shown.count(k)) && !log_line && std::regex_search(l, kLetters))
                out.push_back({rel, std::regex_replace(l, kEscape, " ")});
        }
    }
}

// The source files of a folder of the source tree and its folders, ending so.
void SourcesIn(const std::string &folder, const std::string &ending, std::vector<std::string> &out)
{
    DIR *dir = opendir((std::string(ORVEX_SOURCE_DIR) + "/" + folder).c_str());
    EXPECT_NE(dir, nullptr) << folder;
    std::vector<std::string> names;
    while (dirent *d = dir ? readdir(dir) : nullptr)
        if (d->d_name[0] != '.')
            names.push_back(d->d_name);
    if (dir)
        closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string rel = folder + "/" + name;
        if (name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            out.push_back(rel);
        else if (name.find('.') == std::string::npos)
            SourcesIn(rel, ending, out);
    }
}

// Whether a written word is the phrase's word, or (its last) that word's plural or the
// possessive of either.
bool WordIs(const std::string &written, const std::string &word, bool last)
{
    if (written == word)
        return true;
    if (!last)
        return false;
    // The plural, and the possessive of either ("trooper's", "troopers'").
    std::string plural = written;
    if (plural.size() > 2 && plural.compare(plural.size() - 2, 2, "'s") == 0)
        plural.resize(plural.size() - 2);
    else if (plural.size() > 1 && plural.back() == '\'')
        plural.pop_back();
    if (plural == word || plural == word + "s" || plural == word + "es")
        return true;
    return word.size() > 1 && word.back() == 'y' && plural == word.substr(0, word.size() - 1) + "ies";
}

// How many words of the text from `at` on the phrase takes (0 when it is not there).
size_t PhraseAt(const std::vector<std::string> &words, size_t at, const std::string &phrase)
{
    const std::vector<std::string> wanted = WordsOf(phrase);
    if (wanted.empty() || at + wanted.size() > words.size())
        return 0;
    for (size_t k = 0; k < wanted.size(); k++)
        if (!WordIs(words[at + k], wanted[k], k + 1 == wanted.size()))
            return 0;
    return wanted.size();
}

const std::map<std::string, int> &NumberWords()
{
    static const std::map<std::string, int> kNumbers = {
        {"one", 1}, {"two", 2}, {"three", 3}, {"four", 4},  {"five", 5},    {"six", 6},
        {"seven", 7}, {"eight", 8}, {"nine", 9}, {"ten", 10}, {"eleven", 11}, {"twelve", 12}, {"both", 2}};
    return kNumbers;
}

// The value of a written number (digits or a word); 0 for a word that is none.
int NumberValue(const std::string &word)
{
    auto it = NumberWords().find(word);
    if (it != NumberWords().end())
        return it->second;
    const bool digits = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return isdigit((unsigned char)c); });
    return digits ? atoi(word.c_str()) : 0;
}

// The glossary's text, put where the application's data reader finds it.
void PublishGlossary()
{
    const std::string text = ReadPath(ORVEX_GLOSSARY);
    ASSERT_FALSE(text.empty()) << ORVEX_GLOSSARY;
    apptest::WriteFile("glossary.xml", text);
    dman().ReleaseDatabase("glossary.xml");
}

}  // namespace

std::string ReadShipped(const std::string &rel)
{
    return ReadPath(std::string(ORVEX_PROGRAM_DIR) + "/" + rel);
}

std::string Lower(std::string s)
{
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    return s;
}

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
            for (auto field : {std::make_pair("mode", &m.mode), std::make_pair("level", &m.level),
                               std::make_pair("name", &m.name), std::make_pair("desc", &m.desc)})
                *field.second = n->GetValue(field.first) ? n->GetValue(field.first) : "";
            m.unlocks = Split(n->GetValue("unlocks"));
            out.push_back(m);
        }
    }
    return out;
}

std::vector<ShippedText> ShippedTexts()
{
    std::vector<ShippedText> out;
    for (const char *rel : {"texts.xml", "powerups.xml", "shop.xml", "missions.xml", "ranks.xml",
                            "achievements/achievements.xml", "leaderboards/leaderboards.xml"})
        AddKeys(rel, "name|desc|desc2|desc_post|displayname|text|type|title", out);
    for (const std::string &level : FilesIn("missions", ".xml"))
        AddKeys(level, "text", out);  // the wave banners
    for (const char *folder : {"ui", "ui/fw"})
        for (const std::string &script : FilesIn(folder, ".lua"))
            AddScriptTexts(script, out);
    std::vector<std::string> sources;
    SourcesIn("game", ".cpp", sources);
    for (const std::string &source : sources)
        AddCodeTexts(source, out);
    return out;
}

std::vector<HelpPage> HelpPages()
{
    const std::string script = ReadShipped("ui/tutorial-events.lua");
    const std::regex page("title\\s*=\\s*\"([^\"]*)\"[^}]*\\btext\\s*=\\s*\"([^\"]*)\"");
    std::vector<HelpPage> out;
    for (std::sregex_iterator p(script.begin(), script.end(), page), end; p != end; ++p)
        out.push_back({(*p)[1].str(), (*p)[2].str()});
    return out;
}

std::vector<std::string> WordsOf(const std::string &text)
{
    // A printf conversion ("%d", "%.0f", "%s") is a number or a name filled in later; a
    // colour mark ("|#ff5a50|") is no word.
    static const std::regex kConversion("%[-+ #0]*[0-9.]*[a-zA-Z]|\\|#[0-9a-fA-F]{6}\\|");
    std::vector<std::string> out;
    std::string word;
    auto end_word = [&] {
        // Quotes and dashes around a word are not part of it.
        while (!word.empty() && (word.back() == '-' || word.back() == '\''))
            word.pop_back();
        size_t first = word.find_first_not_of("-'");
        if (first != std::string::npos)
            out.push_back(word.substr(first));
        word.clear();
    };
    for (char c : Lower(std::regex_replace(text, kConversion, " ")) + " ") {
        if (isalnum((unsigned char)c) || c == '-' || c == '\'') {
            word += c;
        } else {
            end_word();
        }
    }
    return out;
}

bool SpeaksOf(const std::string &text, const std::string &phrase)
{
    const std::vector<std::string> words = WordsOf(text);
    for (size_t at = 0; at < words.size(); at++)
        if (PhraseAt(words, at, phrase) > 0)
            return true;
    return false;
}

std::vector<std::string> Thing::Phrases() const
{
    std::vector<std::string> out = {name};
    out.insert(out.end(), words.begin(), words.end());
    return out;
}

bool Thing::SpokenOfIn(const std::string &text) const
{
    for (const std::string &phrase : Phrases()) {
        if (phrase.find('&') == std::string::npos) {
            if (SpeaksOf(text, phrase))
                return true;
            continue;
        }
        // "a&b": a sentence of the text speaks of each part.
        std::vector<std::string> parts;
        std::stringstream in(phrase);
        for (std::string part; std::getline(in, part, '&');)
            parts.push_back(part);
        std::stringstream sentences(text);
        for (std::string sentence; std::getline(sentences, sentence, '.');)
            if (std::all_of(parts.begin(), parts.end(), [&](const std::string &p) { return SpeaksOf(sentence, p); }))
                return true;
    }
    return false;
}

bool Thing::OpenAmong(const std::set<std::string> &open) const
{
    if (opened_by.empty())
        return true;
    for (const std::string &pattern : opened_by) {
        const bool prefix = !pattern.empty() && pattern.back() == '*';
        const std::string stem = prefix ? pattern.substr(0, pattern.size() - 1) : pattern;
        for (const std::string &id : open)
            if (prefix ? id.compare(0, stem.size(), stem) == 0 : id == stem)
                return true;
    }
    return false;
}

std::vector<Thing> ReadGlossary()
{
    std::vector<Thing> out;
    PublishGlossary();
    if (::testing::Test::HasFatalFailure())
        return out;
    DMArray *things = dman().GetArray("glossary.xml", "things");
    EXPECT_NE(things, nullptr) << "the glossary has no array \"things\"";
    for (int i = 0; things && i < things->GetSize(); i++) {
        DMNode *n = things->GetNode(i);
        Thing t;
        t.id = n->id ? n->id : "";
        t.name = n->GetValue("name") ? n->GetValue("name") : "";
        t.counts = n->GetValue("counts") ? n->GetValue("counts") : "";
        t.gesture = n->GetValue("gesture") ? n->GetValue("gesture") : "";
        t.words = Split(n->GetValue("words"));
        t.not_names = Split(n->GetValue("not"));
        t.entities = Split(n->GetValue("entities"));
        t.opened_by = Split(n->GetValue("opened_by"));
        t.least = n->GetValue("least") ? atoi(n->GetValue("least")) : 0;
        EXPECT_FALSE(t.name.empty()) << "glossary: " << t.id << " has no name";
        out.push_back(t);
    }
    return out;
}

std::vector<std::string> ReadPlainWords()
{
    std::vector<std::string> out;
    std::istringstream lines(ReadPath(ORVEX_PLAIN_WORDS));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#')
            out.push_back(line);
    EXPECT_FALSE(out.empty()) << ORVEX_PLAIN_WORDS;
    return out;
}

std::vector<std::string> UnknownWords(const std::string &text, const std::vector<Thing> &things,
                                      const std::set<std::string> &plain, std::set<std::string> *plain_used)
{
    // Every phrase a thing is spoken of or must not be called by; "a&b" by each part.
    std::vector<std::string> phrases;
    for (const Thing &t : things) {
        std::vector<std::string> all = t.Phrases();
        all.insert(all.end(), t.not_names.begin(), t.not_names.end());
        for (const std::string &phrase : all) {
            std::stringstream parts(phrase);
            for (std::string part; std::getline(parts, part, '&');)
                phrases.push_back(part);
        }
    }
    std::vector<std::string> unknown;
    const std::vector<std::string> words = WordsOf(text);
    for (size_t at = 0; at < words.size();) {
        size_t taken = 0;
        for (const std::string &phrase : phrases)
            taken = std::max(taken, PhraseAt(words, at, phrase));
        if (taken > 0) {
            at += taken;
            continue;
        }
        const std::string &word = words[at++];
        if (std::all_of(word.begin(), word.end(), [](char c) { return isdigit((unsigned char)c); }))
            continue;  // a number
        if (plain.count(word)) {
            if (plain_used)
                plain_used->insert(word);
            continue;
        }
        unknown.push_back(word);
    }
    return unknown;
}

std::vector<Count> CountsIn(const std::string &text, const std::vector<Thing> &things)
{
    std::vector<Count> out;
    const std::vector<std::string> words = WordsOf(text);
    for (size_t i = 0; i < words.size(); i++) {
        const int value = NumberValue(words[i]);
        if (value == 0)
            continue;
        // The noun right after the number, or after one word between; the longest phrase.
        bool found = false;
        for (size_t at = i + 1; at <= i + 2 && at < words.size() && !found; at++) {
            size_t longest = 0;
            const Thing *named = nullptr;
            for (const Thing &t : things) {
                if (t.entities.empty() && t.counts.empty())
                    continue;
                std::vector<std::string> spellings = t.Phrases();
                spellings.insert(spellings.end(), t.not_names.begin(), t.not_names.end());
                for (const std::string &phrase : spellings) {
                    if (phrase.find('&') != std::string::npos)
                        continue;  // a pairing of words in a sentence counts nothing
                    const size_t taken = PhraseAt(words, at, phrase);
                    if (taken > longest) {
                        longest = taken;
                        named = &t;
                    }
                }
            }
            if (!named)
                continue;
            Count c;
            for (size_t k = i; k < at + longest; k++)
                c.said += (k > i ? " " : "") + words[k];
            c.number = words[i];
            c.value = value;
            c.thing = named;
            out.push_back(c);
            found = true;
        }
    }
    return out;
}

}  // namespace shippedtexts
