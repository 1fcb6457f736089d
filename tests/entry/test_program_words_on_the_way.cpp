// What the built program says about the player's folder, compared with what stands
// there: each place on the way to the player's files (data/, the developer's folder, the
// player's folder, profiles/, user/, logs/, and the profile index's own name) holds in
// turn each thing (nothing and a folder above it that cannot be written, a file, a named
// pipe, a link to a file, a link to a folder, a dangling link, a folder that cannot be
// searched), and the program starts to its menu and ends. Every claim its words make of
// a path ("'X' is a file", "a link to a folder", "cannot be searched", "is there but
// cannot be read", "is damaged") is checked against the path itself, a link always with
// what it leads to; the place is named in the words; a player's folder that did not open
// is said once, and no name is refused that the program made up itself.
#include "tests/entry/program_run_fixture.h"

#include <errno.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace {

using namespace programrun;

const std::string kAsNobody = AsOrdinaryUser();

// A place on the way, relative to the run folder, and how the program names it.
struct Place {
    const char *path;
    const char *told;
    const char *also_told;  // the same place by another of its names
    bool above_root;        // data/ itself: the player's folder does not open
    bool made_at_start;     // a start makes it when it is missing (user/ waits for a save; the
                            // index for the profile it lists)
    bool a_file;            // the place of a file, not a folder
};
const Place kPlaces[] = {
    {"data", "./data", "./data", true, true, false},
    {"data/Talvik", "./data/Talvik", "./data/Talvik", false, true, false},
    {"data/Talvik/Orvex_Game", "./data/Talvik/Orvex_Game", "user://", false, true, false},
    {"data/Talvik/Orvex_Game/profiles", "user://profiles", "./data/Talvik/Orvex_Game/profiles", false, true, false},
    {"data/Talvik/Orvex_Game/user", "user://user", "./data/Talvik/Orvex_Game/user", false, false, false},
    {"data/Talvik/Orvex_Game/logs", "user://logs", "./data/Talvik/Orvex_Game/logs", false, true, false},
    {"data/Talvik/Orvex_Game/profiles/index.xml", "user://profiles/index.xml",
     "./data/Talvik/Orvex_Game/profiles/index.xml", false, false, true},
};

enum class Thing { Unwritable, File, Pipe, LinkToFile, LinkToFolder, DanglingLink, Unsearchable };
const struct {
    Thing thing;
    const char *name;
    bool as_user;  // rights matter: run as an ordinary user (root passes every right)
} kThings[] = {
    {Thing::Unwritable, "nothing_in_an_unwritable_folder", true},
    {Thing::File, "a_file", false},
    {Thing::Pipe, "a_pipe", false},
    {Thing::LinkToFile, "a_link_to_a_file", false},
    {Thing::LinkToFolder, "a_link_to_a_folder", false},
    {Thing::DanglingLink, "a_dangling_link", false},
    {Thing::Unsearchable, "a_folder_that_cannot_be_searched", true},
};

// What stands at a path, in the words the program uses; "" for nothing.
std::string WordsOf(const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "";
    if (S_ISLNK(st.st_mode)) {
        struct stat led;
        if (stat(path.c_str(), &led) != 0)
            return errno == ENOENT ? "a link that leads nowhere" : "a link that cannot be followed";
        return S_ISDIR(led.st_mode) ? "a link to a folder" : S_ISREG(led.st_mode) ? "a link to a file"
                                                                                  : "a link to something else";
    }
    return S_ISDIR(st.st_mode) ? "a folder" : S_ISREG(st.st_mode) ? "a file" : S_ISFIFO(st.st_mode) ? "a named pipe"
                                                                                                   : "something else";
}

class ProgramWordsOnTheWay : public ProgramRunTest,
                             public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {
protected:
    // The native path of a name in the words: "user://x" in the player's folder, a
    // relative one in the run folder, an absolute one as it is.
    std::string Native(const std::string &told) const
    {
        if (told.compare(0, 7, "user://") == 0)
            return (Player() / told.substr(7)).string();
        if (told.compare(0, 2, "./") == 0)
            return (dir_ / told.substr(2)).string();
        return told;
    }
};

TEST_P(ProgramWordsOnTheWay, EveryWordAboutThePlayersFolderIsTrue)
{
    const Place &place = kPlaces[std::get<0>(GetParam())];
    const auto &thing = kThings[std::get<1>(GetParam())];
    const fs::path at = dir_ / place.path;
    const fs::path above = at.parent_path();
    std::string as;
    if (thing.as_user) {
        if (system("command -v setpriv > /dev/null") != 0)
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        if (system((std::string(kAsNobody) + " test -x '" + kProgram + "' -a -r '" + kProgramDir + "/prog.xml'")
                       .c_str()) != 0)
            GTEST_SKIP() << "the ordinary user cannot reach the built program (a folder on its way is private)";
        as = kAsNobody;
    }
    fs::create_directories(above);
    std::ofstream(dir_ / "target") << "the player's\n";
    fs::create_directories(dir_ / "target-folder");
    switch (thing.thing) {
    case Thing::Unwritable:
    case Thing::Unsearchable:
        if (thing.thing == Thing::Unsearchable)
            fs::create_directories(at);
        ASSERT_EQ(system(("chown -R -h 65534:65534 '" + dir_.string() + "'").c_str()), 0);
        if (thing.thing == Thing::Unwritable)
            fs::permissions(above, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        else
            fs::permissions(at, fs::perms::owner_read | fs::perms::owner_write);
        break;
    case Thing::File:
        std::ofstream(at) << "a file in the way\n";
        break;
    case Thing::Pipe:
        ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        break;
    case Thing::LinkToFile:
        fs::create_symlink(dir_ / "target", at);
        break;
    case Thing::LinkToFolder:
        fs::create_directory_symlink(dir_ / "target-folder", at);
        break;
    case Thing::DanglingLink:
        fs::create_symlink(dir_ / "nowhere", at);
        break;
    }
    // In developer mode every line of the log reaches standard error too, whatever
    // becomes of the log.
    EXPECT_EQ(RunScript(Await("run.out", "Screen 'MainMenu' shown.") + "wait 300\nexit\n", "--developer", as), 0)
        << Output();
    EXPECT_TRUE(AllAwaitsSeen()) << Output();
    // Back to the rights of the start, for the checks and the clean-up.
    std::error_code ignored;
    fs::permissions(above, fs::perms::owner_all, fs::perm_options::add, ignored);
    if (thing.thing == Thing::Unsearchable)
        fs::permissions(at, fs::perms::owner_all, fs::perm_options::add, ignored);
    const std::string words = Output();

    // Every claim of what stands at a path is true of the path.
    static const std::regex kIs("'([^']+)' is (a file|a folder|a named pipe|a link to a file|a link to a folder|a "
                                "link that leads nowhere|a link that cannot be followed|a link)(,| in the way| that)");
    static const std::regex kThere("The file '([^']+)' is there but cannot be read");
    static const std::regex kDamaged("The [a-z ]+ '([^']+)' is damaged");
    static const std::regex kUnsearchable("'([^']+)' cannot be searched");
    size_t claims = 0;
    for (std::sregex_iterator m(words.begin(), words.end(), kIs), end; m != end; ++m, claims++) {
        // A link is told with what it leads to: "a link" alone is never what stands there.
        EXPECT_EQ(WordsOf(Native((*m)[1])), (*m)[2].str()) << "said: " << m->str();
    }
    for (std::sregex_iterator m(words.begin(), words.end(), kThere), end; m != end; ++m, claims++) {
        EXPECT_NE(WordsOf(Native((*m)[1])), "") << "said of nothing: " << m->str();
    }
    for (std::sregex_iterator m(words.begin(), words.end(), kDamaged), end; m != end; ++m, claims++) {
        EXPECT_EQ(WordsOf(Native((*m)[1])), "a file") << "said of no file: " << m->str() << "\n" << words;
    }
    for (std::sregex_iterator m(words.begin(), words.end(), kUnsearchable), end; m != end; ++m, claims++) {
        EXPECT_EQ(WordsOf(Native((*m)[1])), "a folder") << "said of no folder: " << m->str();
    }
    // The place is named in the words, with what stands there when something does.
    // A folder that cannot be searched is said so, or (the player's folder's own root)
    // with the system's refusal of its opening.
    // A link is told with what it leads to, or (the player's folder's root) with where it
    // leads and what stands there.
    const bool in_players_folder = std::string(place.told).compare(0, 7, "user://") == 0;
    std::vector<std::string> stands;
    switch (thing.thing) {
    case Thing::Unwritable:
        stands = {""};
        break;
    case Thing::Unsearchable:
        // A folder in the player's folder is said as one that cannot be searched; the
        // player's folder and those above it with the system's refusal of their opening.
        stands = {place.a_file ? "a folder" : in_players_folder ? "cannot be searched" : "Permission denied"};
        break;
    case Thing::LinkToFolder:
        stands = {"a link to a folder"};
        break;
    case Thing::LinkToFile:
        stands = {"a link to a file", "which is a file"};
        break;
    case Thing::DanglingLink:
        stands = {"a link that leads nowhere", "No such file or directory"};
        break;
    default:
        stands = {WordsOf(at.string())};
        break;
    }
    bool named = false;
    for (const std::string &told : {std::string(place.told), std::string(place.also_told)}) {
        for (size_t found = words.find("'" + told + "'"); found != std::string::npos && !named;
             found = words.find("'" + told + "'", found + 1)) {
            const std::string line = words.substr(found, words.find('\n', found) - found);
            for (const std::string &what : stands)
                named = named || line.find(what) != std::string::npos;
        }
    }
    // Nothing at a place the start does not make is no refusal: nothing is said of it.
    // A link to a folder where a folder goes is the player's own link, followed: nothing
    // stands in the way. A file at a file's place is the file itself.
    const bool in_the_way = place.a_file ? thing.thing != Thing::File : thing.thing != Thing::LinkToFolder;
    if (in_the_way && (thing.thing != Thing::Unwritable || place.made_at_start)) {
        EXPECT_TRUE(named) << place.told << " with '" << stands[0] << "'\n" << words;
    }
    EXPECT_EQ(Count(words, "Refused the name 'user://'"), 0u) << words;
    // A place in the player's folder is named one way in a run: as the player's folder's
    // words name it (user://...), never by its path on the system too.
    if (in_players_folder) {
        EXPECT_EQ(Count(words, "'" + std::string(place.also_told)), 0u) << place.told << "\n" << words;
    }
    // A log that cannot be had is a warning like any other: the closing counts count it.
    static const std::regex kCounts("log: ([0-9]+) errors, ([0-9]+) warnings");
    std::smatch counts;
    if (std::regex_search(words, counts, kCounts)) {
        EXPECT_GE(std::stoul(counts[2].str()), Count(words, "carrying on without a log")) << words;
    }
    // The program asks for nothing its registry does not hold, a folder of its own
    // included, whatever stands on the way.
    EXPECT_EQ(Count(words, "is not a registered player file"), 0u) << words;
    // A data/ that cannot be searched still opens (nothing in it is reached, each name
    // said so); any other thing there keeps the player's folder from opening: said once.
    if (place.above_root && thing.thing != Thing::Unsearchable && in_the_way) {
        EXPECT_EQ(Count(words, "The player's folder './data' "), 1u) << words;
        EXPECT_EQ(Count(words, "is there but cannot be read"), 0u) << words;
        EXPECT_EQ(Count(words, "is damaged"), 0u) << words;
    }
    // A player's folder that cannot be had is said once, with what stands in its place:
    // what follows from it (its folders not looked in for cut writes) is not said per name.
    const bool at_or_above_root = place.above_root || std::string(place.told) == "./data/Talvik" ||
                                  std::string(place.also_told) == "user://";
    if (at_or_above_root && in_the_way && !(place.above_root && thing.thing == Thing::Unsearchable)) {
        EXPECT_LE(Count(words, "for writes that were cut short"), 1u) << words;
    }
    (void)claims;
}

INSTANTIATE_TEST_SUITE_P(EachPlaceAndThing, ProgramWordsOnTheWay,
                         ::testing::Combine(::testing::Range(size_t{0}, std::size(kPlaces)),
                                            ::testing::Range(size_t{0}, std::size(kThings))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>> &info) {
                             std::string place = kPlaces[std::get<0>(info.param)].path;
                             place = place.substr(place.rfind('/') + 1);
                             std::replace(place.begin(), place.end(), '.', '_');
                             return place + "_" + kThings[std::get<1>(info.param)].name;
                         });

}  // namespace
