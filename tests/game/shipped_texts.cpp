// The shipped texts and the game's glossary (see shipped_texts.h).
#include "tests/game/shipped_texts.h"

#include "tests/app/services/app_engine_fixture.h"

#include "app/services/dataman.h"
#include "app/services/player-writer.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace shippedtexts {

namespace {

// Every folder of the program's own code: the engine's and the game's alike.
const char *const kCodeFolders[] = {"entry", "app", "game", "online", "core", "gfx", "audio", "platform", "include"};

std::string ReadPath(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pattern compiled once for the whole run: the scans ask for the same few hundred
// patterns (a sink's call, a name's assignment or definition) in every source.
const std::regex &Pattern(const std::string &text)
{
    static std::map<std::string, std::regex> compiled;
    auto it = compiled.find(text);
    if (it == compiled.end())
        it = compiled.emplace(text, std::regex(text)).first;
    return it->second;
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

// Whether a UI script's string literal is shown: it holds a blank or a colour mark, a text property is
// set to it, it goes to Localize, or it fills a table's name, title, text or desc. The
// code before it on its line tells.
bool ShownLiteral(const std::string &literal, const std::string &before)
{
    static const std::regex kShown("(text\"\\s*,\\s*$)|(Localize\\s*\\([^)]*$)|(\\b(name|title|text|desc)\\s*=\\s*$)");
    return literal.find(' ') != std::string::npos || literal.find("|#") != std::string::npos ||
           (!literal.empty() && std::regex_search(before, kShown));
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

// A C++ source with its comments, character literals and preprocessor lines left out and
// each string literal written as "#<index>" (the literals kept, escapes as written).
struct Cleaned {
    std::string code;
    std::vector<std::string> literals;
};

Cleaned CleanSource(const std::string &src)
{
    Cleaned out;
    bool line_start = true;
    for (size_t i = 0; i < src.size(); i++) {
        const char c = src[i];
        if (line_start && c == '#') {
            i = src.find('\n', i);  // a preprocessor line
            if (i == std::string::npos)
                break;
            out.code += '\n';
            continue;
        }
        line_start = c == '\n' || (line_start && isspace((unsigned char)c));
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
            out.code += '\n';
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
                out.code += "\"#" + std::to_string(out.literals.size()) + "\"";
                out.literals.push_back(literal);
            }
            i = k;
        } else {
            out.code += c;
        }
    }
    return out;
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
    const Cleaned clean = CleanSource(src);
    std::vector<Statement> out(1);
    for (size_t i = 0; i < clean.code.size(); i++) {
        const char c = clean.code[i];
        Statement &st = out.back();
        if (c == ';' || c == '{' || c == '}') {
            out.emplace_back();
        } else if (c == '"') {  // "#<index>" of the whole source: renumbered in the statement
            const size_t k = clean.code.find('"', i + 1);
            st.code += "\"#" + std::to_string(st.literals.size()) + "\"";
            st.literals.push_back(clean.literals[(size_t)atoi(clean.code.c_str() + i + 2)]);
            i = k;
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


// The index of the bracket that closes the one at `open` (npos when none does).
size_t Closing(const std::string &code, size_t open)
{
    const char o = code[open], c = o == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = open; i < code.size(); i++) {
        depth += code[i] == o ? 1 : code[i] == c ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return std::string::npos;
}

// Where a text of the code reaches the player's screen: the one table of the calls that
// show a text and of the functions whose result is shown. A call shows the literals of its
// arguments from `first` on ("sman.SetText(comp, format, ...)" from the format, since a
// component named by a literal is inside a call of its own); a message to a screen shows
// its value where the message is "text" (the popups' text); a builder's whole body is the
// text it returns; a function whose result is shown as it returns it shows what its
// return statements give (not what its body works with: the name it is asked about).
enum class SinkKind { Call, TextMessage, Builder, Returned };
struct TextSink {
    const char *name;
    SinkKind kind;
    size_t first;  // the first argument shown (calls)
    const char *what;
};
const TextSink kTextSinks[] = {
    {"SetText", SinkKind::Call, 0, "a text box, button or label's text"},
    {"SetTextOf", SinkKind::Call, 2, "a component's text, by the component's name"},
    {"OV_DrawText\\w*", SinkKind::Call, 3, "text drawn on the screen"},
    {"SpawnPartText\\w*", SinkKind::Call, 3, "a text floating over the field"},
    {"Localize", SinkKind::Call, 0, "a text shown through the translation"},
    {"SendScreenMessage", SinkKind::TextMessage, 3, "a popup's or a screen's text"},
    {"SaveNoticeText", SinkKind::Builder, 0, "the failed-save notice, shown in the popup"},
    {"FailureInWords", SinkKind::Call, 0, "a failure's reason in words, quoted by the failed-save notice"},
    {"ProfileNameRefusal", SinkKind::Returned, 0, "why a new profile's name is refused, quoted by the name box's popup"},
};

// The displays of the code that only a developer sees, by file: what they draw is no text
// of the player's.
const char *const kDeveloperDisplays[] = {
    "core/console-overlay.cpp",    // the developer console
    "gfx/hud.cpp",                 // the frame rate and frame time graphs
    "gfx/hud-memdog.cpp",          // the memory graph
    "gfx/hud-info.cpp",            // the information panels of the developer HUD
    "app/ui/ui-comps.cpp",         // the screen editor's component details
    "app/ui/screen-manager-draw.cpp",  // the screen editor's frame and size
    "app/ui/widgets/ui-touchfield.cpp",  // the touch field's developer overlay
    "app/ui/widgets/ui-touchgrid.cpp",   // the touch grid's developer overlay
    "app/ui/widgets/ui-advert.cpp",      // an ad slot's placeholder: no screen of the game has one
};

// Whether a literal can be a text: it has two letters in a row and is not a key of the
// translation or the data ("THOUSANDS_SEPARATOR", "%BUNKER_HEALTH%", "ui/fonts/x.ttf").
bool MayBeText(const std::string &l)
{
    static const std::regex kLetters("[A-Za-z]{2}");
    static const std::regex kKey("%?[A-Z0-9_]*_[A-Z0-9_]*%?|[\\w.:-]*[/.][\\w.:/-]*");
    return std::regex_search(l, kLetters) && !std::regex_match(l, kKey);
}

// The texts the code of one source shows through the sinks of the table, found from each
// sink: the literals of its shown arguments, the literals that a variable or constant
// named there is set to in the same source, and the bodies of the functions of the same
// source that return a text (a std::string, a char pointer) called there, a builder's
// body, whole, as such a function's, its log lines left out.
class SinkScan {
public:
    SinkScan(const std::string &rel, const std::string &src, std::vector<ShippedText> &out)
        : rel_(rel), c_(CleanSource(src)), out_(out)
    {
    }

    // The fields of records that the sinks of this source show ("score->player" gives
    // "player"), gathered by Run.
    const std::set<std::string> &DrawnFields() const { return fields_; }

    // The texts this source writes into those fields of any record: the value assigned
    // ("x.player = ...", "x->title.Set(...)") and the arguments after the field of a call
    // that writes into it ("nStringFormat(x.player, size, fmt, ...)", "strcpy(x->player,
    // ...)"), read as a shown expression is.
    void WritesInto(const std::set<std::string> &fields)
    {
        writing_records_ = true;
        const std::string &code = c_.code;
        for (size_t i = 0; i + 1 < code.size(); i++) {
            const bool access = code[i] == '.' || (code[i] == '-' && code[i + 1] == '>');
            if (!access)
                continue;
            const size_t from = SkipBlanks(code, i + (code[i] == '.' ? 1 : 2));
            const size_t to = WordEnd(code, from);
            if (to == from || !fields.count(code.substr(from, to - from)))
                continue;
            size_t next = SkipBlanks(code, to);
            if (next < code.size() && code[next] == '[') {
                const size_t shut = code.find(']', next);
                next = shut == std::string::npos ? code.size() : SkipBlanks(code, shut + 1);
            }
            if (next + 1 < code.size() && code[next] == '=' && code[next + 1] != '=') {
                const size_t end = code.find(';', next);
                Shown(code.substr(next + 1, end == std::string::npos ? std::string::npos : end - next - 1));
            } else if (next < code.size() && code[next] == '.') {
                // A writer of the field itself: "x->title.Set(...)".
                const size_t m = SkipBlanks(code, next + 1), m_end = WordEnd(code, m);
                const size_t open = SkipBlanks(code, m_end);
                if (open < code.size() && code[open] == '(' && IsWriter(code.substr(m, m_end - m)))
                    ShownArguments(open, 0);
            } else if (next < code.size() && code[next] == ',') {
                // The first argument of a writer: "nStringFormat(x.player, size, ...)".
                size_t k = i;
                while (k > 0 && (isalnum((unsigned char)code[k - 1]) || code[k - 1] == '_' || code[k - 1] == '[' ||
                                 code[k - 1] == ']' || code[k - 1] == '&' || isspace((unsigned char)code[k - 1])))
                    k--;
                if (k == 0 || code[k - 1] != '(')
                    continue;
                size_t w = k - 1;
                while (w > 0 && isspace((unsigned char)code[w - 1]))
                    w--;
                size_t ws = w;
                while (ws > 0 && (isalnum((unsigned char)code[ws - 1]) || code[ws - 1] == '_'))
                    ws--;
                if (IsWriter(code.substr(ws, w - ws)))
                    ShownArguments(k - 1, 1);
            }
        }
    }

    void Run(std::set<std::string> *sinks_met)
    {
        for (const TextSink &sink : kTextSinks) {
            const std::regex &call = Pattern(std::string("\\b(") + sink.name + ")\\s*\\(");
            for (std::sregex_iterator m(c_.code.begin(), c_.code.end(), call), end; m != end; ++m) {
                const size_t open = (size_t)(m->position(0) + m->length(0) - 1);
                const size_t close = Closing(c_.code, open);
                if (close == std::string::npos)
                    continue;
                const bool defined_here = sink.kind == SinkKind::Builder || sink.kind == SinkKind::Returned;
                if (!defined_here && Declared((size_t)m->position(0)))
                    continue;  // the sink's own declaration or definition
                if (defined_here) {
                    if (IsDefinition(open, close) && sink.kind == SinkKind::Builder)
                        Body(close);
                    else if (IsDefinition(open, close))
                        Returns(close);
                    if (sinks_met)
                        sinks_met->insert(sink.name);
                    continue;
                }
                const std::vector<std::string> args = ArgumentsOf(c_.code.substr(open + 1, close - open - 1));
                if (sink.kind == SinkKind::TextMessage && (args.size() < 4 || LiteralOf(args[2]) != "text"))
                    continue;
                if (sinks_met)
                    sinks_met->insert(sink.name);
                for (size_t a = sink.first; a < args.size(); a++)
                    Shown(args[a]);
            }
        }
    }

private:
    // The top-level arguments of a call's argument text.
    static std::vector<std::string> ArgumentsOf(const std::string &inner)
    {
        std::vector<std::string> out(1);
        int depth = 0;
        for (char c : inner) {
            depth += (c == '(' || c == '{' || c == '[') ? 1 : (c == ')' || c == '}' || c == ']') ? -1 : 0;
            if (c == ',' && depth == 0)
                out.emplace_back();
            else
                out.back() += c;
        }
        return out;
    }

    // The literal an argument is, as written ("" when it is none).
    std::string LiteralOf(const std::string &arg) const
    {
        static const std::regex kOne("\\s*\"#([0-9]+)\"\\s*");
        std::smatch m;
        return std::regex_match(arg, m, kOne) ? c_.literals[(size_t)atoi(m[1].str().c_str())] : "";
    }

    // Whether the name at `at` is declared there: a type ("void", "const char *") or a
    // class's name before its qualifier stands before it, not an object or a statement.
    bool Declared(size_t at) const
    {
        const std::string &code = c_.code;
        size_t i = at;
        for (;;) {
            while (i > 0 && isspace((unsigned char)code[i - 1]))
                i--;
            if (i < 2 || code.compare(i - 2, 2, "::") != 0)
                break;
            i -= 2;  // a qualifier: the class's name before it goes too
            while (i > 0 && (isalnum((unsigned char)code[i - 1]) || code[i - 1] == '_'))
                i--;
        }
        if (i == 0)
            return false;
        const char c = code[i - 1];
        if (c == '*' || c == '&')
            return true;
        if (!isalnum((unsigned char)c) && c != '_')
            return false;
        size_t w = i;
        while (w > 0 && (isalnum((unsigned char)code[w - 1]) || code[w - 1] == '_'))
            w--;
        return code.compare(w, i - w, "return") != 0;
    }

    // Whether the brackets at open..close are a function's parameters before its body.
    bool IsDefinition(size_t open, size_t close) const
    {
        static const std::regex kBodyNext("^\\s*(const\\s*)?\\{");
        (void)open;
        return std::regex_search(c_.code.substr(close + 1, 32), kBodyNext);
    }

    void AddLiteral(size_t k)
    {
        // Written into a record, a word in camel case names something ("TentFire", an
        // emitter's id): no text.
        // Written into a record or passed for a parameter, a word in camel case, one with
        // an underscore or one in capitals names something ("TentFire", "FeatureName",
        // "mmr_connect", "PRINT"): no text.
        static const std::regex kName("[A-Za-z0-9]*[a-z][A-Z][A-Za-z0-9]*|\\S*_\\S*|[^a-z]*");
        if ((writing_records_ || passed_ > 0) && k < c_.literals.size() && std::regex_match(c_.literals[k], kName))
            return;
        if (k < c_.literals.size() && MayBeText(c_.literals[k]) && taken_.insert(k).second) {
            static const std::regex kEscape("\\\\[nrt]");
            out_.push_back({rel_, std::regex_replace(c_.literals[k], kEscape, " ")});
        }
    }

    // A shown expression: its literals at its own level, the variables it names and the
    // text functions it calls (a literal inside another call is that call's own).
    void Shown(const std::string &expr)
    {
        static const std::regex kToken("\"#([0-9]+)\"|([A-Za-z_]\\w*)\\s*(\\()?");
        int depth = 0;
        size_t from = 0;
        for (std::sregex_iterator t(expr.begin(), expr.end(), kToken), end; t != end; ++t) {
            const size_t at = (size_t)t->position(0);
            for (size_t i = from; i < at; i++)  // a bracket closed before the expression is none of its own
                depth = std::max(0, depth + (expr[i] == '(' ? 1 : expr[i] == ')' ? -1 : 0));
            from = at + (size_t)t->length(0);
            const int level = depth;
            if ((*t)[3].matched)
                depth++;  // the call's bracket, counted here
            // A member ("p->text", "name.c_str()") is the object's, not a name of the source.
            const bool member = (at >= 1 && (expr[at - 1] == '.' || expr[at - 1] == ':')) ||
                                (at >= 2 && expr.compare(at - 2, 2, "->") == 0);
            // A record's field shown: what any source writes into it is shown too.
            if (level == 0 && member && (*t)[2].matched && !(*t)[3].matched && expr[at - 1] != ':')
                fields_.insert((*t)[2].str());
            if (level != 0 || ((*t)[2].matched && member))
                continue;
            if ((*t)[1].matched)
                AddLiteral((size_t)atoi((*t)[1].str().c_str()));
            else if ((*t)[3].matched)
                TextFunction((*t)[2].str());
            else
                Variable((*t)[2].str());
        }
    }

    // The literals a variable or constant of this source is set to; for a parameter of a
    // function or lambda of this source, what its calls here pass for it.
    void Variable(const std::string &name)
    {
        if (!variables_.insert(name).second)
            return;
        const std::regex &set = Pattern("\\b" + name + "\\s*(\\[[^\\]]*\\])?\\s*=\\s*([^=;][^;]*);");
        for (std::sregex_iterator m(c_.code.begin(), c_.code.end(), set), end; m != end; ++m)
            Shown((*m)[2].str());
        Parameter(name);
    }

    // The arguments that the calls of this source pass for a parameter of that name of a
    // function or a named lambda defined here.
    void Parameter(const std::string &name)
    {
        const std::string &code = c_.code;
        for (const Definition &d : Definitions()) {
            size_t index = d.params.size();
            for (size_t i = 0; i < d.params.size() && index == d.params.size(); i++) {
                std::string p = d.params[i];
                const size_t eq = p.find('=');
                if (eq != std::string::npos)
                    p.resize(eq);
                while (!p.empty() && isspace((unsigned char)p.back()))
                    p.pop_back();
                if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0 &&
                    (p.size() == name.size() || !(isalnum((unsigned char)p[p.size() - name.size() - 1]) ||
                                                  p[p.size() - name.size() - 1] == '_')))
                    index = i;
            }
            if (index == d.params.size())
                continue;
            for (size_t at = code.find(d.callee); at != std::string::npos; at = code.find(d.callee, at + 1)) {
                const size_t end = at + d.callee.size();
                if ((at > 0 && (isalnum((unsigned char)code[at - 1]) || code[at - 1] == '_')) || WordEnd(code, at) != end)
                    continue;
                const size_t open = SkipBlanks(code, end);
                if (open >= code.size() || code[open] != '(' || open == d.open)
                    continue;
                const size_t shut = Closing(code, open);
                if (shut == std::string::npos || IsDefinition(open, shut))
                    continue;
                const std::vector<std::string> args = ArgumentsOf(code.substr(open + 1, shut - open - 1));
                passed_++;
                if (index < args.size())
                    Shown(args[index]);
                passed_--;
            }
        }
    }

    // A function or named lambda defined in this source: its name, the bracket its
    // parameters open at and the parameters.
    struct Definition {
        std::string callee;
        size_t open;
        std::vector<std::string> params;
    };
    const std::vector<Definition> &Definitions()
    {
        if (definitions_ready_)
            return definitions_;
        definitions_ready_ = true;
        static const std::set<std::string> kKeywords = {"if", "while", "for", "switch", "catch", "return", "sizeof"};
        const std::string &code = c_.code;
        // The brackets' partners, in one pass.
        std::vector<size_t> partner(code.size(), std::string::npos), stack;
        for (size_t i = 0; i < code.size(); i++) {
            if (code[i] == '(' || code[i] == '{' || code[i] == '[') {
                stack.push_back(i);
            } else if ((code[i] == ')' || code[i] == '}' || code[i] == ']') && !stack.empty()) {
                partner[stack.back()] = i;
                partner[i] = stack.back();
                stack.pop_back();
            }
        }
        for (size_t open = 0; open < code.size(); open++) {
            if (code[open] != '(' || partner[open] == std::string::npos)
                continue;
            const size_t close = partner[open];
            size_t after = SkipBlanks(code, close + 1);
            if (code.compare(after, 5, "const") == 0)
                after = SkipBlanks(code, after + 5);
            if (after >= code.size() || code[after] != '{')
                continue;
            size_t w = open;
            while (w > 0 && isspace((unsigned char)code[w - 1]))
                w--;
            if (w > 0 && code[w - 1] == ']' && partner[w - 1] != std::string::npos) {
                w = partner[w - 1];  // a lambda: the name it is given
                while (w > 0 && isspace((unsigned char)code[w - 1]))
                    w--;
                if (w == 0 || code[w - 1] != '=')
                    continue;
                w--;
                while (w > 0 && isspace((unsigned char)code[w - 1]))
                    w--;
            }
            size_t ws = w;
            while (ws > 0 && (isalnum((unsigned char)code[ws - 1]) || code[ws - 1] == '_'))
                ws--;
            const std::string callee = code.substr(ws, w - ws);
            if (callee.empty() || kKeywords.count(callee))
                continue;
            definitions_.push_back({callee, open, ArgumentsOf(code.substr(open + 1, close - open - 1))});
        }
        return definitions_;
    }

    static size_t SkipBlanks(const std::string &code, size_t i)
    {
        while (i < code.size() && isspace((unsigned char)code[i]))
            i++;
        return i;
    }
    static size_t WordEnd(const std::string &code, size_t i)
    {
        while (i < code.size() && (isalnum((unsigned char)code[i]) || code[i] == '_'))
            i++;
        return i;
    }
    static bool IsWriter(const std::string &function)
    {
        for (const char *w : {"printf", "Format", "cpy", "Copy", "Set", "Store", "Assign"})
            if (function.find(w) != std::string::npos)
                return true;
        return false;
    }
    // The arguments of the call whose bracket opens at `open`, from `first` on, shown.
    void ShownArguments(size_t open, size_t first)
    {
        const size_t close = Closing(c_.code, open);
        if (close == std::string::npos)
            return;
        const std::vector<std::string> args = ArgumentsOf(c_.code.substr(open + 1, close - open - 1));
        for (size_t a = first; a < args.size(); a++)
            Shown(args[a]);
    }

    // The body of a function of this source that returns a text.
    void TextFunction(const std::string &name)
    {
        const std::regex &def = Pattern("(std::string\\s+|char\\s*\\*\\s*|nString\\s+)(\\w+::)?" + name + "\\s*\\(");
        std::smatch m;
        if (!std::regex_search(c_.code, m, def))
            return;
        const size_t open = (size_t)(m.position(0) + m.length(0) - 1);
        const size_t close = Closing(c_.code, open);
        if (close != std::string::npos && IsDefinition(open, close))
            Body(close);
    }

    // A text function's body from its parameters' closing bracket: every literal outside
    // its log lines, and what its statements name.
    void Body(size_t params_close)
    {
        const size_t open = c_.code.find('{', params_close);
        const size_t close = open == std::string::npos ? open : Closing(c_.code, open);
        if (close == std::string::npos || !bodies_.insert(open).second)
            return;
        static const std::regex kQuiet("\\b(OV_Printf|OV_Popupf|OV_PrintDebugf|LogEvent\\w*|fprintf|"
                                       "static_assert|assert)\\s*\\(");
        std::string statement;
        for (size_t i = open + 1; i < close; i++) {
            const char c = c_.code[i];
            if (c != ';' && c != '{' && c != '}') {
                statement += c;
                continue;
            }
            if (!std::regex_search(statement, kQuiet))
                Shown(StripControl(statement));
            statement.clear();
        }
    }

    // What the return statements of a function of this source give, from its parameters'
    // closing bracket: each returned expression shown.
    void Returns(size_t params_close)
    {
        const size_t open = c_.code.find('{', params_close);
        const size_t close = open == std::string::npos ? open : Closing(c_.code, open);
        if (close == std::string::npos || !bodies_.insert(open).second)
            return;
        const std::string body = c_.code.substr(open + 1, close - open - 1);
        static const std::regex kReturn("\\breturn\\b([^;]*);");
        for (std::sregex_iterator m(body.begin(), body.end(), kReturn), end; m != end; ++m)
            Shown((*m)[1].str());
    }

    // A statement without its keyword and conditions ("return x" gives "x"; "case", "if
    // (...)" go), as an expression whose literals are shown.
    static std::string StripControl(const std::string &st)
    {
        static const std::regex kControl("^\\s*(return\\b|else\\b|case\\b[^:]*:|default\\s*:|(if|while|switch|for)\\s*\\([^)]*\\))");
        return std::regex_replace(st, kControl, " ");
    }

    std::string rel_;
    Cleaned c_;
    std::vector<ShippedText> &out_;
    std::set<size_t> taken_, bodies_;
    std::set<std::string> variables_, fields_;
    std::vector<Definition> definitions_;
    bool definitions_ready_ = false;
    bool writing_records_ = false;
    int passed_ = 0;  // reading what a call passes for a parameter
};

}  // namespace

std::vector<ShippedText> CodeTextsAtSinks(const std::string &rel, const std::string &src,
                                          std::set<std::string> *sinks_met)
{
    std::vector<ShippedText> out;
    for (const char *developer : kDeveloperDisplays)
        if (rel == developer)
            return out;
    SinkScan(rel, src, out).Run(sinks_met);
    return out;
}

std::set<std::string> FieldsDrawnIn(const std::string &rel, const std::string &src)
{
    if (std::find(std::begin(kDeveloperDisplays), std::end(kDeveloperDisplays), rel) != std::end(kDeveloperDisplays))
        return {};
    std::vector<ShippedText> ignored;
    SinkScan scan(rel, src, ignored);
    scan.Run(nullptr);
    return std::set<std::string>(scan.DrawnFields().begin(), scan.DrawnFields().end());
}

std::vector<ShippedText> CodeTextsThroughRecords(const std::vector<std::pair<std::string, std::string>> &sources,
                                                 std::set<std::string> *fields_met,
                                                 const std::set<std::string> *fields_drawn)
{
    std::set<std::string> fields;
    if (fields_drawn)
        fields = *fields_drawn;
    for (size_t i = 0; !fields_drawn && i < sources.size(); i++) {
        const std::set<std::string> drawn = FieldsDrawnIn(sources[i].first, sources[i].second);
        fields.insert(drawn.begin(), drawn.end());
    }
    if (fields_met)
        *fields_met = fields;
    std::vector<ShippedText> out;
    for (const auto &source : sources)
        SinkScan(source.first, source.second, out).WritesInto(fields);
    return out;
}

std::vector<std::pair<std::string, std::string>> CodeSourceTexts()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string &rel : CodeSources())
        out.push_back({rel, ReadPath(std::string(ORVEX_SOURCE_DIR) + "/" + rel)});
    return out;
}

std::vector<std::string> TextSinkNames()
{
    std::vector<std::string> out;
    for (const TextSink &sink : kTextSinks)
        out.push_back(sink.name);
    return out;
}

namespace {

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

// Whether a written word is the phrase's word, or (its last, unless a proper name) that
// word's plural or the possessive of either.
bool WordIs(const std::string &written, const std::string &word, bool last, bool proper)
{
    if (written == word)
        return true;
    if (!last)
        return false;
    if (proper)  // a proper name takes its possessive, no plural
        return written == word + "'s";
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
size_t PhraseAt(const std::vector<std::string> &words, size_t at, const std::string &phrase, bool proper = false)
{
    const std::vector<std::string> wanted = WordsOf(phrase);
    if (wanted.empty() || at + wanted.size() > words.size())
        return 0;
    for (size_t k = 0; k < wanted.size(); k++)
        if (!WordIs(words[at + k], wanted[k], k + 1 == wanted.size(), proper))
            return 0;
    return wanted.size();
}

// The thing whose phrase (its name, a word, a name it must not go by; each part of an
// "a&b" on its own, where a whole phrase of as many words wins) takes the most words of
// the text from `at` on: the words taken, 0 for none.
size_t LongestPhraseAt(const std::vector<std::string> &words, size_t at, const std::vector<Thing> &things,
                       Named *named)
{
    size_t longest = 0;
    for (bool parts : {false, true}) {
        for (const Thing &t : things) {
            for (bool misnamed : {false, true}) {
                for (const std::string &phrase : misnamed ? t.not_names : t.Phrases()) {
                    if ((phrase.find('&') != std::string::npos) != parts)
                        continue;
                    std::stringstream split(phrase);
                    for (std::string part; std::getline(split, part, '&');) {
                        const size_t taken = PhraseAt(words, at, part, t.proper && !misnamed);
                        if (taken > longest) {
                            longest = taken;
                            *named = {&t, part, misnamed, parts, at, taken};
                        }
                    }
                }
            }
        }
    }
    return longest;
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

namespace {

std::vector<ShippedText> ReadShippedTexts()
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
    std::set<std::string> game_texts;  // read once where both readings find them
    for (const ShippedText &t : out)
        game_texts.insert(t.file + "\n" + t.text);
    const std::vector<std::pair<std::string, std::string>> code = CodeSourceTexts();
    for (const auto &source : code)
        for (const ShippedText &t : CodeTextsAtSinks(source.first, source.second))
            if (game_texts.insert(t.file + "\n" + t.text).second)
                out.push_back(t);
    for (const ShippedText &t : CodeTextsThroughRecords(code))
        if (game_texts.insert(t.file + "\n" + t.text).second)
            out.push_back(t);
    return out;
}

}  // namespace

std::vector<ShippedText> ShippedTexts()
{
    // Read once a process: the program directory and the sources stay as they are while
    // the checks run, and the scan of every source is most of a check's time.
    static const std::vector<ShippedText> texts = ReadShippedTexts();
    return texts;
}

std::vector<std::string> CodeSources()
{
    std::vector<std::string> out;
    for (const char *folder : kCodeFolders)
        for (const char *ending : {".cpp", ".h"})
            SourcesIn(folder, ending, out);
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
        t.proper = n->GetValue("proper") && strcmp(n->GetValue("proper"), "yes") == 0;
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

std::vector<Named> NamesIn(const std::string &text, const std::vector<Thing> &things)
{
    std::vector<Named> out;
    const std::vector<std::string> words = WordsOf(text);
    for (size_t at = 0; at < words.size();) {
        Named named;
        const size_t taken = LongestPhraseAt(words, at, things, &named);
        if (taken > 0)
            out.push_back(named);
        at += taken > 0 ? taken : 1;
    }
    return out;
}

std::vector<std::string> UnknownWords(const std::string &text, const std::vector<Thing> &things,
                                      const std::set<std::string> &plain, std::set<std::string> *plain_used)
{
    std::vector<std::string> unknown;
    const std::vector<std::string> words = WordsOf(text);
    for (size_t at = 0; at < words.size();) {
        Named named;
        const size_t taken = LongestPhraseAt(words, at, things, &named);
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

std::vector<std::string> ClausesOf(const std::string &text)
{
    // A mark ends a clause where a blank or the text's end follows it ("1.5" and "1,000"
    // stay numbers); a line break ends one too.
    std::vector<std::string> out(1);
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        const bool next_blank = i + 1 == text.size() || isspace((unsigned char)text[i + 1]);
        const bool ends = c == '\n' || c == ';' || c == '!' || c == '?' || c == '(' || c == ')' ||
                          ((c == ',' || c == '.' || c == ':') && next_blank);
        if (ends)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<Count> CountsIn(const std::string &text, const std::vector<Thing> &things)
{
    std::vector<Count> out;
    for (const std::string &clause : ClausesOf(text)) {
        const std::vector<std::string> words = WordsOf(clause);
        for (size_t i = 0; i < words.size(); i++) {
            const int value = NumberValue(words[i]);
            if (value == 0)
                continue;
            // The count holds over the words after it up to the first thing the clause
            // names; another number first starts a count of its own.
            for (size_t at = i + 1; at < words.size() && NumberValue(words[at]) == 0;) {
                Named named;
                const size_t taken = LongestPhraseAt(words, at, things, &named);
                if (taken == 0) {
                    at++;
                    continue;
                }
                const Thing &t = *named.thing;
                if (named.part || (t.entities.empty() && t.counts.empty()))
                    break;  // a thing that is not counted, or one part of a pairing
                Count c;
                for (size_t k = i; k < at + taken; k++)
                    c.said += (k > i ? " " : "") + words[k];
                c.number = words[i];
                c.value = value;
                c.thing = &t;
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

}  // namespace shippedtexts
