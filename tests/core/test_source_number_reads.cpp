// Every number the program reads from text is read by the one rule (ntextnumber.h): a
// static scan of the program's sources, the device layer's and the content check's
// refuses the C and C++ library's own conversions (atoi, atof, strtol, strtod, strtof,
// sscanf, fscanf, scanf, std::from_chars, std::stoi and their kin), which take "0x10",
// "inf" and "1e3" each their own way and overflow without a word, and Lua's reading of
// a value (lua_tonumber, lua_tointeger, luaL_checknumber and kin), which takes a text
// "0x10" as 16. Only the rule's own source converts a number's digits, and one script
// helper reads a Lua value, by the rule when it is a text.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVEX_SOURCE_DIR
#error "ORVEX_SOURCE_DIR: the source tree"
#endif

namespace {

// The folders of the program's own code, and the one file allowed to convert.
const char *const kFolders[] = {"include", "core", "gfx",   "audio",    "app",
                                 "online",  "game", "tools", "entry", "platform", "buildtools/contentcheck"};
const char kTheRule[] = "core/ntextnumber.cpp";
// The readers of a script value as a number, the only callers of Lua's own, for a value
// Lua holds as a number: the game's (LuaNumber) and the content check's recorder of
// effect and interface calls, a program of its own.
const char *const kScriptValueReaders[] = {"app/services/luaman.cpp", "buildtools/contentcheck/luarun.cpp"};

bool ReadsScriptValues(const std::string &path)
{
    for (const char *reader : kScriptValueReaders)
        if (path == reader)
            return true;
    return false;
}

// The text without comments and without the insides of string and character literals
// (a log line may name a function), its line breaks kept so that lines still count.
std::string CodeOnly(const std::string &text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n')
                i++;
        } else if (text.compare(i, 2, "/*") == 0) {
            size_t end = text.find("*/", i + 2);
            end = end == std::string::npos ? text.size() : end + 2;
            for (; i < end; i++)
                if (text[i] == '\n')
                    out += '\n';
        } else if (text[i] == '"' || text[i] == '\'') {
            const char quote = text[i++];
            out += quote;
            while (i < text.size() && text[i] != quote && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            if (i < text.size() && text[i] == quote)
                out += text[i++];
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The lines of a source that convert a number outside the rule, as "<line>: <text>".
std::vector<std::string> RawConversions(const std::string &source)
{
    static const std::regex kRaw(
        "(^|[^A-Za-z0-9_.>])(std::)?(atoi|atol|atoll|atof|(strto|wcsto)(l|ul|ll|ull|d|f|ld|imax|umax)|"
        "v?(f|s|sw|fw|w)?scanf|from_chars|sto(i|l|ll|ul|ull|f|d|ld)|lua_tonumber|lua_tointeger|"
        "luaL_(check|opt)(number|integer|int|long))\\s*\\(");
    std::vector<std::string> found;
    std::istringstream lines(CodeOnly(source));
    std::string line;
    for (int n = 1; std::getline(lines, line); n++)
        if (std::regex_search(line, kRaw))
            found.push_back(std::to_string(n) + ": " + line);
    return found;
}

bool IsSource(const std::string &name)
{
    for (const char *end : {".cpp", ".h", ".c"}) {
        const size_t n = strlen(end);
        if (name.size() > n && name.compare(name.size() - n, n, end) == 0)
            return true;
    }
    return false;
}

void ListSources(const std::string &root, const std::string &folder, std::vector<std::string> *out)
{
    DIR *dir = opendir((root + "/" + folder).c_str());
    if (!dir)
        return;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (stat((root + "/" + path).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            ListSources(root, path, out);
        else if (IsSource(name))
            out->push_back(path);
    }
    closedir(dir);
}

TEST(SourceNumberReads, TheScanFindsARawConversionAndNothingElse)
{
    const struct {
        const char *line;
        bool raw;
    } kCases[] = {
        {"int n = atoi(text);", true},
        {"long v = std::strtol(s, &end, 10);", true},
        {"double d = strtod(s, nullptr);", true},
        {"if (sscanf(line, \"%d\", &n) == 1)", true},
        {"int i = std::stoi(word);", true},
        {"x = (float)atof (t);", true},
        {"unsigned long long v = strtoull(t, 0, 10);", true},
        {"if (fscanf(f, \"%d\", &n) == 1)", true},
        {"scanf(\"%f\", &x);", true},
        {"vscanf(format, args);", true},
        {"vfscanf(f, format, args);", true},
        {"std::from_chars(a, b, value);", true},
        {"float f = strtof(s, &end);", true},
        {"long double d = std::strtold(s, nullptr);", true},
        {"double v = lua_tonumber(L, 2);", true},
        {"int i = lua_tointeger(L, 1);", true},
        {"double v = luaL_checknumber(L, 1);", true},
        {"int n = luaL_optint(L, 2, 0);", true},
        {"long v = wcstol(w, &end, 10);", true},
        {"double v = LuaNumber(L, 2);", false},
        {"int n = nTextReadInt(text, &v);", false},
        {"int n = nTextLeadingInt(text);", false},
        {"int n = my_atoi(text);", false},
        {"int n = parser.atoi(text);", false},
        {"// atoi(text) would take \"0x10\" as 0", false},
        {"/* strtod(x) */ int n = 0;", false},
        {"Say(\"not atoi(text), the rule\");", false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(!RawConversions(c.line).empty(), c.raw);
    }
}

TEST(SourceNumberReads, NoSourceConvertsANumberOutsideTheRule)
{
    const std::string root = ORVEX_SOURCE_DIR;
    std::vector<std::string> sources;
    for (const char *folder : kFolders)
        ListSources(root, folder, &sources);
    ASSERT_GT(sources.size(), 100u) << "the sources were not found under " << root;
    bool rule_seen = false;
    for (const std::string &path : sources) {
        std::ifstream in(root + "/" + path);
        std::stringstream text;
        text << in.rdbuf();
        const std::vector<std::string> found = RawConversions(text.str());
        if (path == kTheRule) {
            rule_seen = !found.empty();
            continue;
        }
        if (ReadsScriptValues(path)) {
            // Lua's own reading only of a value Lua holds as a number.
            for (const std::string &f : found)
                if (f.find("lua_tonumber") == std::string::npos)
                    ADD_FAILURE() << path << ":" << f << "\n  reads a number outside the rule of numbers in text";
            continue;
        }
        for (const std::string &f : found)
            ADD_FAILURE() << path << ":" << f << "\n  reads a number outside the rule of numbers in text";
    }
    // The rule converts digits itself: were it no longer to, this scan would check nothing.
    EXPECT_TRUE(rule_seen) << kTheRule << " converts no number: the scan's pattern no longer finds a conversion";
}

}  // namespace
