// Every number a shipped script reads from the profile or the data is read by the game's
// rule, through the script functions that apply it (GetProfileNumber, DM_GetNumber): a
// static scan of every Lua file of the built program directory refuses Lua's own
// `tonumber` (which takes "0x5", "1e1", "inf" and "1e999", none of them a number to the
// game) and a profile value of the categories that hold numbers read as text, which Lua
// would turn into a number by the same rule in the first sum.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORVEX_PROGRAM_DIR
#error "ORVEX_PROGRAM_DIR: the build's program directory"
#endif

namespace {

// The text of a Lua chunk without its comments ("--" to the line's end, "--[[ ]]"
// blocks), its line breaks kept so that lines still count.
std::string WithoutComments(const std::string &text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, 4, "--[[") == 0) {
            size_t end = text.find("]]", i + 4);
            end = end == std::string::npos ? text.size() : end + 2;
            for (size_t k = i; k < end; k++)
                if (text[k] == '\n')
                    out += '\n';
            i = end;
        } else if (text.compare(i, 2, "--") == 0) {
            while (i < text.size() && text[i] != '\n')
                i++;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The lines of a script that read a number outside the game's rule, as "<line>: <text>".
std::vector<std::string> RawNumberReads(const std::string &script)
{
    static const std::regex kRaw("\\btonumber\\s*\\(|\\bGetProfileValue\\s*\\(\\s*\"(missions|stats)\"");
    std::vector<std::string> found;
    std::istringstream lines(WithoutComments(script));
    std::string line;
    for (int n = 1; std::getline(lines, line); n++)
        if (std::regex_search(line, kRaw))
            found.push_back(std::to_string(n) + ": " + line);
    return found;
}

void LuaFiles(const std::string &dir, std::vector<std::string> *files)
{
    DIR *d = opendir(dir.c_str());
    if (!d)
        return;
    while (dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            LuaFiles(path, files);
        else if (S_ISREG(st.st_mode) && name.size() > 4 && name.compare(name.size() - 4, 4, ".lua") == 0)
            files->push_back(path);
    }
    closedir(d);
}

TEST(ShippedScriptNumbers, NoScriptReadsANumberByLuasOwnRule)
{
    std::vector<std::string> files;
    LuaFiles(ORVEX_PROGRAM_DIR, &files);
    // The menus' scripts at least: a scan that found none would pass on anything.
    ASSERT_GT(files.size(), 40u);
    bool play_menu = false;
    for (const std::string &f : files) {
        play_menu = play_menu || f.find("/ui/play-menu-events.lua") != std::string::npos;
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string &hit : RawNumberReads(text.str()))
            ADD_FAILURE() << f << ":" << hit
                          << "\n  read it by the game's rule: GetProfileNumber (category, id, key, kind) for the "
                             "profile, DM_GetNumber for the data";
    }
    EXPECT_TRUE(play_menu);
}

// The scan itself: what it refuses and what it lets pass.
TEST(ShippedScriptNumbers, TheScanSeesRawReads)
{
    struct Case {
        const char *script;
        size_t hits;
    } cases[] = {
        {"local n = tonumber (text or \"\") or 0;\n", 1},
        {"rating = tonumber(value)\n", 1},
        {"local r = GetProfileValue (\"missions\", id, \"rating\")\n", 1},
        {"local k = GetProfileValue(\"stats\", \"aliens_killed\", \"value\")\n", 1},
        {"-- tonumber (text) is Lua's own\nlocal x = 1;\n", 0},
        {"--[[ tonumber (a)\n tonumber (b) ]]\nlocal y = 2;\n", 0},
        {"local r = GetProfileNumber (\"missions\", id, \"rating\", \"rating\")\n", 0},
        {"local name = GetProfileValue (\"!INFO\", \"name\", \"value\")\n", 0},
        {"local mytonumber = 3\n", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RawNumberReads(c.script).size(), c.hits) << c.script;
}

}  // namespace
