// The numbers of component properties: every numeric property of every kind has a
// declared range, every number a script gives goes through the one reader, and a value
// outside its range or not wholly a number is held and said once (a popup in a developer
// run, a warning in any other).
#include "app/services/prog.h"
#include "app/ui/ui-factory.h"
#include "app/ui/ui-property-numbers.h"
#include "app/ui/uiset.h"
#include "app/ui/widgets/ui-listbox.h"
#include "tests/app/ui/comp_fixture.h"
#include "app/services/luaman.h"
#include "tests/core/number_forms.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <ctype.h>
#include <string.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using apptest::CountLogged;
using apptest::Logged;

const char kSourceDir[] = ORVEX_SOURCE_DIR;

// The files that hold the component base's properties and every kind's own.
std::vector<fs::path> PropertySources()
{
    std::vector<fs::path> files = {fs::path(kSourceDir) / "app/ui/ui-comps-properties.cpp"};
    for (const auto &e : fs::directory_iterator(fs::path(kSourceDir) / "app/ui/widgets"))
        files.push_back(e.path());
    return files;
}

std::string ReadAll(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every word-like text in those sources: each may be a property's name, alone or after a
// kind's word ("area_width" is "marker.area_width" of a marker).
std::set<std::string> SourceWords()
{
    std::set<std::string> words;
    const std::regex literal("\"([a-z_]+(\\.[a-z_]+)*)\"");
    for (const fs::path &f : PropertySources()) {
        const std::string text = ReadAll(f);
        for (std::sregex_iterator i(text.begin(), text.end(), literal), end; i != end; ++i)
            words.insert((*i)[1].str());
    }
    return words;
}

// The word a kind's own properties start with ("ad" for the advert).
std::string KindWord(int type)
{
    if (type == UICOMP_AD)
        return "ad";
    std::string kind = UIComp::GetCompTypeString(type);
    for (char &c : kind)
        c = (char)tolower((unsigned char)c);
    return kind;
}

class PropertyNumbers : public comptest::CompTest {
protected:
    void SetUp() override
    {
        CompTest::SetUp();
        StartUI();
        screen_ = MakeScreen("Numbers", "CreateComp ('Listbox', 'l')\n");
        ASSERT_NE(screen_->ui, nullptr);
        ASSERT_TRUE(prog.parms.developer_mode);
    }
    // Sets the property on the component with the numbers given as arguments 2 on.
    void Set(UIComp *comp, const std::string &prop, const std::vector<double> &numbers)
    {
        lua_State *L = screen_->ui->L;
        lua_settop(L, 0);
        lua_pushstring(L, prop.c_str());
        for (double n : numbers)
            lua_pushnumber(L, n);
        comp->SetProperty(prop.c_str(), L);
        lua_settop(L, 0);
    }
    Screen *screen_ = nullptr;
};

// Every name any property source names, set with ordinary numbers on a component of
// every kind: no number is read that the table has no range for. And no source reads a
// script's number but through the reader.
TEST_F(PropertyNumbers, EveryNumericPropertyOfEveryKindHasADeclaredRange)
{
    const std::set<std::string> words = SourceWords();
    ASSERT_GT(words.size(), 100u);
    for (int type = 0; type < UICOMP_NUM_TYPES; type++) {
        if (!UICompFactory::KindExists(type))
            continue;
        std::unique_ptr<UIComp> comp(UICompFactory::Construct(type));
        comp->type = type;
        comp->SetName("k");
        for (const std::string &word : words) {
            if (word == "parent" || word == "inherit" || word == "name")
                continue;   // texts that change what the component is
            Set(comp.get(), word, {0.5, 0.5, 0.5, 0.5});
            Set(comp.get(), KindWord(type) + "." + word, {0.5, 0.5, 0.5, 0.5});
        }
    }
    const std::vector<std::string> unranged = UIUnrangedNumberReads();
    std::string list;
    for (const std::string &u : unranged)
        list += u + "\n";
    EXPECT_TRUE(unranged.empty()) << "numbers read without a declared range:\n" << list;

    const std::regex own_read("\\b(LuaToFloat|LuaToInt|lua_tonumber|lua_tointeger|atof|atoi|atol|strtod|strtof)\\s*\\(");
    for (const fs::path &f : PropertySources()) {
        const std::string text = ReadAll(f);
        std::smatch m;
        EXPECT_FALSE(std::regex_search(text, m, own_read))
            << f.filename() << " reads a script's number on its own (" << m.str() << "); SetProperty reads "
            << "numbers through UIReadNumberProperty";
    }
}

// Every entry of the table is read through the reader by its kind: each value of each
// entry, given beyond both ends of its range, is said as held.
TEST_F(PropertyNumbers, EveryDeclaredPropertyIsHeldByItsKind)
{
    for (const UINumberProperty &p : UINumberProperties()) {
        SCOPED_TRACE(p.name);
        const int type = p.kind < 0 ? UICOMP_UNKNOWN : p.kind;
        std::unique_ptr<UIComp> comp(UICompFactory::Construct(type));
        comp->type = type;
        const std::string name = std::string("held-") + p.name;
        comp->SetName(name.c_str());
        for (double beyond : {p.meaning->highest * 2 + 3e9, p.meaning->lowest * 2 - 3e9}) {
            Set(comp.get(), p.name, std::vector<double>((size_t)p.values, beyond));
            char given[48];
            snprintf(given, sizeof given, "%.9g", beyond);
            for (int v = 1; v <= p.values; v++) {
                std::string said = std::string(p.name) + " of '" + name + "' given " + given;
                if (p.values > 1)
                    said += " (value " + std::to_string(v) + ")";
                EXPECT_TRUE(Logged(said + " is outside its range")) << said;
            }
        }
    }
}

// The list box's paddings as a script gives them: held to a padding's range, texts read
// by the rule of numbers in text, each said once; outside a developer run said as a
// warning too, without a popup.
TEST_F(PropertyNumbers, ValuesAreHeldReadAsTextAndSaidOnce)
{
    auto *l = dynamic_cast<UICompListbox *>(screen_->ui->GetComp("l"));
    ASSERT_NE(l, nullptr);
    const struct {
        const char *value;
        int held;
        const char *said;  // null: nothing said
    } cases[] = {
        {"8", 8, nullptr},
        {"5.9", 5, "given 5.9 is not a whole number (a padding from -10000 to 10000); read as 5."},
        {"'7'", 7, nullptr},
        {"'.5e1'", 5, nullptr},
        {"'4.99999999999999999999'", 4,
         "given '4.99999999999999999999' is not a whole number (a padding from -10000 to 10000); read as 4."},
        {"-3e9", -10000, "given -3e+09 is outside its range (a padding from -10000 to 10000); read as -10000."},
        {"1.1e9", 10000, "given 1.1e+09 is outside its range (a padding from -10000 to 10000); read as 10000."},
        {"1/0", 10000, "given inf is outside its range (a padding from -10000 to 10000); read as 10000."},
        {"0/0", 0, "given nan is not a decimal number (a padding from -10000 to 10000); read as 0."},
        {"'12abc'", 12, "given '12abc' is not wholly a number (a padding from -10000 to 10000); read as 12."},
        {"'inf'", 0, "given 'inf' is not a decimal number (a padding from -10000 to 10000); read as 0."},
        {"' 1e999'", 10000, "given ' 1e999' is outside its range (a padding from -10000 to 10000); read as 10000."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const std::string line = std::string("SetProperty ('l:listbox.padding_top', ") + c.value + ")";
        const std::string said = std::string("ui/Numbers.lua: listbox.padding_top of 'l' ") + (c.said ? c.said : "");
        ASSERT_TRUE(Run(screen_->ui, line));
        EXPECT_EQ(l->padding_top, c.held);
        const int once = CountLogged(said);
        ASSERT_TRUE(Run(screen_->ui, line));
        EXPECT_EQ(l->padding_top, c.held);
        if (c.said) {
            EXPECT_GT(once, 0);
            EXPECT_EQ(CountLogged(said), once) << "said once";
        }
    }
    EXPECT_EQ(CountLogged("listbox.padding_top of 'l' given 8 "), 0);
    EXPECT_EQ(CountLogged("listbox.padding_top of 'l' given '.5e1'"), 0);
    EXPECT_EQ(CountLogged("listbox.padding_top of 'l' given '7'"), 0);

    prog.parms.developer_mode = 0;
    ASSERT_TRUE(Run(screen_->ui, "SetProperty ('l:listbox.padding_bottom', -4e9)"));
    ASSERT_TRUE(Run(screen_->ui, "SetProperty ('l:listbox.padding_bottom', -4e9)"));
    prog.parms.developer_mode = 1;
    EXPECT_EQ(l->padding_bottom, -10000);
    EXPECT_EQ(CountLogged("listbox.padding_bottom of 'l' given -4e+09 is outside its range"), 1) << "said once";
    EXPECT_FALSE(Logged("OV: ui/Numbers.lua: listbox.padding_bottom")) << "no popup outside a developer run";
}

// A number text as the warnings write it: a NUL as "\0", other control characters as
// "\xHH".
std::string Written(const std::string &text)
{
    std::string out;
    for (char c : text) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02x", (unsigned char)c);
        out += c == 0 ? std::string("\\0") : ((unsigned char)c < 32 || c == 127) ? std::string(hex) : std::string(1, c);
    }
    return out;
}

// Script functions that read their argument through each reader of script numbers.
int ReadsNumber(lua_State *L)
{
    lua_pushnumber(L, LuaNumber(L, 1));
    return 1;
}
int ReadsInt(lua_State *L)
{
    lua_pushnumber(L, LuaToInt(L, 1));
    return 1;
}
int ReadsFloat(lua_State *L)
{
    lua_pushnumber(L, LuaToFloat(L, 1));
    return 1;
}

// A number text with a NUL inside ("7\0junk") is not the number before the NUL: on every
// way a script gives a number (an argument read by each reader, the result of a script
// function the program calls, every declared property of every kind), the NUL reads as
// any other character that is no part of a number ('#'), and a warning names the value,
// where it was given and what it is read as. The texts are every spelling of a number
// with a NUL put at its start, in its middle and at its end, and after it more text.
TEST_F(PropertyNumbers, ANulInsideAScriptNumberIsSaidAndReadAsTextAfterIt)
{
    lua_State *L = screen_->ui->L;
    // Said: a few numbers of each shape with the NUL at every place in them. Read: every
    // spelling of a number with the NUL in its middle.
    std::vector<std::pair<std::string, bool>> texts = {{std::string("7\0junk", 6), true}};
    for (const char *n : {"7", "-12.5", ".5e1", "1e999", "0x10", " 42 ", "2147483648", "nan"})
        for (size_t at = 0; at <= strlen(n); at++)
            texts.push_back({std::string(n, at) + std::string(1, '\0') + (n + at), true});
    for (const number_forms::Form &f : number_forms::All())
        texts.push_back({f.text.substr(0, f.text.size() / 2) + std::string(1, '\0') + f.text.substr(f.text.size() / 2),
                         false});
    const auto with_hash = [](std::string t) {
        for (char &c : t)
            c = c ? c : '#';
        return t;
    };
    // The readers' answers to the text with '#' for the NUL, read as a script reads it.
    const auto reference = [&](const std::string &t, lua_CFunction read) {
        const std::string hashed = with_hash(t);
        lua_settop(L, 0);
        lua_pushcfunction(L, read);
        lua_pushlstring(L, hashed.data(), hashed.size());
        lua_call(L, 1, 1);
        const double v = lua_tonumber(L, -1);
        lua_settop(L, 0);
        return v;
    };
    lua_register(L, "ReadsNumber", ReadsNumber);
    lua_register(L, "ReadsInt", ReadsInt);
    lua_register(L, "ReadsFloat", ReadsFloat);
    ASSERT_TRUE(Run(screen_->ui, "function Gives () return given end"));
    struct EntryPoint {
        const char *what;
        const char *where;   // where the warning says it was given
        lua_CFunction reader;  // how the text with '#' reads
        std::function<double()> read;  // reads the global "given"
    };
    const auto call = [&](const char *function) {
        return [&, function] {
            lua_settop(L, 0);
            const std::string line = std::string("got = ") + function + " (given)";
            if (!Run(screen_->ui, line))
                return -12345.0;
            lua_getglobal(L, "got");
            const double v = lua_tonumber(L, -1);
            lua_settop(L, 0);
            return v;
        };
    };
    const std::vector<EntryPoint> entries = {
        {"LuaNumber", "ReadsNumber at [string \"?\"]:1", ReadsNumber, call("ReadsNumber")},
        {"LuaToInt", "ReadsInt at [string \"?\"]:1", ReadsInt, call("ReadsInt")},
        {"LuaToFloat", "ReadsFloat at [string \"?\"]:1", ReadsFloat, call("ReadsFloat")},
        {"a script function's result", "the result of 'Gives'", ReadsNumber,
         [&] { return lua_man.CallLuaFunction(L, "Gives"); }},
    };
    // Every declared property of every kind, given "7\0junk" for each of its values, holds
    // what it holds for "7#junk", and the value is said once, whole, by the property's own
    // line (not the script number's as well).
    const std::string nul("7\0junk", 6);
    for (const UINumberProperty &p : UINumberProperties()) {
        SCOPED_TRACE(p.name);
        const int type = p.kind < 0 ? UICOMP_UNKNOWN : p.kind;
        std::unique_ptr<UIComp> comp(UICompFactory::Construct(type));
        comp->type = type;
        comp->SetName("nul");
        double held[2] = {0, 0};
        for (int pass = 0; pass < 2; pass++) {
            const std::string t = pass == 0 ? with_hash(nul) : nul;
            lua_settop(L, 0);
            lua_pushstring(L, p.name);
            for (int v = 0; v < p.values; v++)
                lua_pushlstring(L, t.data(), t.size());
            held[pass] = UIReadNumberProperty(comp.get(), L, 2, p.name);
            lua_settop(L, 0);
        }
        EXPECT_EQ(held[1], held[0]);
        char read_as[40];
        snprintf(read_as, sizeof read_as, p.meaning->whole ? "%.0f" : "%g", held[0]);
        const std::string said = std::string(p.name) + " of 'nul' given '7\\0junk'" + (p.values > 1 ? " (value 1)" : "") + " is ";
        EXPECT_EQ(CountLogged(said), 1) << said;
        EXPECT_TRUE(Logged(said + (held[1] == 7.0 ? "not wholly a number" : "outside its range")));
        EXPECT_TRUE(Logged(std::string("); read as ") + read_as + ".\n"));
    }
    EXPECT_FALSE(Logged("'7\\0junk' holds a NUL")) << "the property says it; the script number does not again";
    for (const auto &text : texts) {
        const std::string &t = text.first;
        SCOPED_TRACE("'" + Written(t) + "'");
        lua_pushlstring(L, t.data(), t.size());
        lua_setglobal(L, "given");
        for (const EntryPoint &e : entries) {
            SCOPED_TRACE(e.what);
            const double expected = reference(t, e.reader);
            const double v = e.read();
            EXPECT_EQ(v, expected);
            if (!text.second)
                continue;
            char read_as[40];
            snprintf(read_as, sizeof read_as, "%g", expected);
            // The value as given (the first 120 characters of a long one), then what it reads as.
            const std::string given = std::string("WARNING: ") + e.where + ": the number '" + Written(t).substr(0, 120);
            const std::string read = std::string("' holds a NUL: it is not wholly a number; read as ") + read_as + "\n";
            EXPECT_TRUE(Logged(given)) << given;
            EXPECT_TRUE(Logged(Written(t).size() <= 120 ? given + read : read)) << read;
        }
    }
}

// The list box's sums over paddings set in code past any property's range (a script's
// are held): the visible lines and the drawn band stay defined (the sanitizer build
// stops at an int overflow).
TEST_F(PropertyNumbers, ListboxSumsOverPaddingsPastTheIntRangeStayDefined)
{
    auto *l = dynamic_cast<UICompListbox *>(screen_->ui->GetComp("l"));
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(Run(screen_->ui, "SetProperty ('l:listbox.font', 'fonts/medium.mft')\nAddListboxLine ('l', '', 'a')"));
    l->line_height = 16;
    const struct {
        int top, bottom, band, lines;
    } cases[] = {
        {-2147483647 - 1, 0, 96, 134217734},
        {2147483647, 2147483647, 96, 0},
        {1100000000, 1100000000, 96, 0},
        {-2147483647 - 1, -2147483647 - 1, 2147483647, 402653183},
        {8, 8, 96, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.bottom));
        l->padding_top = c.top;
        l->padding_bottom = c.bottom;
        EXPECT_EQ(l->VisibleLines(c.band), c.lines);
        l->Update(0.02f);
        l->Draw();
    }
}

}  // namespace
