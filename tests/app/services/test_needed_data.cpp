// The data files the start needs, as shipped in the built program directory: each one
// reads whole as it is, and every damaged form of it is refused with its reason (the one
// check the start runs before any of the player's files). The damaged forms are made from
// the shipped text: empty, blanks only, the declaration only, an empty root, cut at the
// end of each of its tags and at a spread of bytes, and missing. Every XML file the build
// ships outside the missions' own folders must be one the check holds; every level file
// the campaign names is held to the same check.
#include "app/services/data-at-stake.h"
#include "app/services/dataman.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/read_all.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using datatest::DataTest;

namespace {

const char kProgramDir[] = ORVEX_APP_NATIVE_DIR;

// A damaged form of a file: what it is called and its text.
struct Cut {
    std::string label;
    std::string text;
    const char *said;  // the reason it is refused with; null: any reason
};

// The damaged forms of a whole document: every end of a tag before its last one, and
// sixteen byte counts spread over it.
std::vector<Cut> CutsOf(const std::string &text)
{
    std::vector<Cut> cuts = {
        {"empty", "", "it holds no element"},
        {"blanks only", " \n\t\r\n  ", "it holds no element"},
        {"the declaration only", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n", "it holds no element"},
        {"an empty root", "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root/>\n", "it holds no array"},
        {"an empty root without a declaration", "<root></root>", "it holds no array"},
    };
    const size_t last = text.rfind('>');
    for (size_t at = text.find('>'); at != std::string::npos && at < last; at = text.find('>', at + 1))
        cuts.push_back({"cut after the tag ending at byte " + std::to_string(at), text.substr(0, at + 1), nullptr});
    for (int k = 1; k <= 16; k++) {
        const size_t size = last * k / 17;
        cuts.push_back({"cut at byte " + std::to_string(size), text.substr(0, size), nullptr});
    }
    return cuts;
}

class NeededData : public DataTest {
protected:
    // Why the file at the name in the temporary program directory is refused, read afresh.
    std::string DamageOf(const std::string &file)
    {
        const std::string name = "res://" + file;
        dman().ReleaseDatabase(name.c_str());
        const std::string why = NeededDataDamage(name.c_str());
        dman().ReleaseDatabase(name.c_str());
        return why;
    }
    bool Put(const std::string &file, const std::string &text)
    {
        fs::create_directories(fs::path(ResPath(file)).parent_path());
        return WriteNative(ResPath(file), text);
    }
    // The shipped file reads whole; each of its cuts is refused (with the reason a cut
    // fixes), and so is its absence.
    void ExpectWholeAndEveryCutRefused(const std::string &file)
    {
        SCOPED_TRACE(file);
        const std::string shipped = testsupport::ReadAll((fs::path(kProgramDir) / file).string());
        ASSERT_FALSE(shipped.empty());
        ASSERT_TRUE(Put(file, shipped));
        EXPECT_EQ(DamageOf(file), "") << "the shipped file";
        for (const Cut &cut : CutsOf(shipped)) {
            SCOPED_TRACE(cut.label);
            ASSERT_TRUE(Put(file, cut.text));
            const std::string why = DamageOf(file);
            if (cut.said)
                EXPECT_EQ(why, cut.said);
            else
                EXPECT_FALSE(why.empty()) << "a damaged file reads as whole";
        }
        fs::remove(ResPath(file));
        EXPECT_EQ(DamageOf(file), "it is not there");
    }
};

// Every XML file of the built program directory but the settings and the missions' own
// (their level files and obstacle outlines are read when a mission is entered).
std::set<std::string> ShippedDataFiles()
{
    std::set<std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(kProgramDir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        const std::string file = fs::relative(entry.path(), kProgramDir).generic_string();
        if (file == "prog.xml" || file.rfind("missions/", 0) == 0 || file.rfind("terrain/obstacles/", 0) == 0)
            continue;
        files.insert(file);
    }
    return files;
}

TEST_F(NeededData, EveryShippedDataFileIsOneTheStartHolds)
{
    size_t count = 0;
    const NeededDataFile *needed = NeededDataFiles(&count);
    std::set<std::string> held;
    for (size_t i = 0; i < count; i++)
        held.insert(needed[i].file);
    const std::set<std::string> shipped = ShippedDataFiles();
    ASSERT_GE(shipped.size(), 2u) << "no program directory at " << kProgramDir;
    for (const std::string &file : shipped)
        EXPECT_EQ(held.count(file), 1u) << file << " is shipped but the start does not check it";
    for (const std::string &file : held)
        EXPECT_EQ(shipped.count(file), 1u) << file << " is checked but not shipped";
}

TEST_F(NeededData, EachShippedFileReadsWholeAndEveryCutOfItIsRefused)
{
    size_t count = 0;
    const NeededDataFile *needed = NeededDataFiles(&count);
    for (size_t i = 0; i < count; i++)
        ExpectWholeAndEveryCutRefused(needed[i].file);
}

// Every level file the shipped campaign names is held to the same check when its mission
// is entered: as shipped it reads whole; every cut of it, and its absence, is refused.
TEST_F(NeededData, EveryLevelFileTheCampaignNamesReadsWholeAndEveryCutIsRefused)
{
    const std::string missions = testsupport::ReadAll((fs::path(kProgramDir) / "missions.xml").string());
    std::set<std::string> levels;
    for (size_t at = missions.find(" level=\""); at != std::string::npos; at = missions.find(" level=\"", at + 1)) {
        const size_t from = at + 8;
        levels.insert(missions.substr(from, missions.find('"', from) - from));
    }
    ASSERT_GE(levels.size(), 30u) << "the campaign names its levels";
    for (const std::string &file : levels)
        ExpectWholeAndEveryCutRefused(file);
}

}  // namespace

namespace {

// The level files the shipped campaign names, as its missions name them.
std::set<std::string> CampaignLevels()
{
    const std::string missions = testsupport::ReadAll((fs::path(kProgramDir) / "missions.xml").string());
    std::set<std::string> levels;
    for (size_t at = missions.find(" level=\""); at != std::string::npos; at = missions.find(" level=\"", at + 1)) {
        const size_t from = at + 8;
        levels.insert(missions.substr(from, missions.find('"', from) - from));
    }
    return levels;
}

// The judge of a mission, over the whole built program directory (copied as res://).
class MissionJudge : public NeededData {
protected:
    void SetUp() override
    {
        NeededData::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        std::error_code failed;
        fs::copy(kProgramDir, ResPath(""), fs::copy_options::recursive | fs::copy_options::overwrite_existing, failed);
        ASSERT_FALSE(failed) << failed.message();
    }
    MissionFault Judge(const std::string &level)
    {
        dman().ReleaseDatabase(("res://" + level).c_str());
        const MissionFault fault = MissionFilesDamage(("res://" + level).c_str());
        dman().ReleaseDatabase(("res://" + level).c_str());
        return fault;
    }
};

// Every mission the campaign names is entered: its level reads whole and holds a battle.
TEST_F(MissionJudge, EveryShippedMissionIsEntered)
{
    const std::set<std::string> levels = CampaignLevels();
    ASSERT_GE(levels.size(), 30u);
    for (const std::string &level : levels) {
        const MissionFault fault = Judge(level);
        EXPECT_EQ(fault.why, "") << level << " is refused over " << fault.file;
        EXPECT_EQ(fault.file, "");
    }
}

// A level that reads whole but holds no battle is refused in its own name with its
// reason: the forms are made from every shipped level's own text (its waves taken out or
// emptied, its starting troopers taken out, each list that names an entity type naming
// one the data does not hold); beside them, the level emptied and cut, said as a file
// that cannot be read.
TEST_F(MissionJudge, ALevelWithoutABattleIsRefusedWithItsReason)
{
    struct Way {
        std::string label;
        std::string from, to;  // the first text replaced (a whole array when `to` is empty)
        std::string said;
        bool no_battle = true;  // read whole, no battle; false: a file the game cannot read
    };
    const auto array_of = [](const std::string &text, const std::string &id) {
        const size_t at = text.find("<array id=\"" + id + "\"");
        if (at == std::string::npos)
            return std::string();
        const size_t end = text.find("</array>", at);
        return end == std::string::npos ? std::string() : text.substr(at, end + 8 - at);
    };
    const auto with_unknown = [](const std::string &array, const std::string &key, const std::string &type) {
        const size_t at = array.find(" " + key + "=\"");
        if (at == std::string::npos)
            return std::string();
        const size_t from = at + key.size() + 3;
        return array.substr(0, from) + type + array.substr(array.find('"', from));
    };
    size_t tried = 0;
    for (const std::string &level : CampaignLevels()) {
        SCOPED_TRACE(level);
        const std::string shipped = testsupport::ReadAll((fs::path(kProgramDir) / level).string());
        const std::string waves = array_of(shipped, "waves");
        const std::string troopers = array_of(shipped, "starting_troopers");
        const std::string fixed = array_of(shipped, "entities");
        ASSERT_FALSE(waves.empty());
        ASSERT_FALSE(troopers.empty());
        const std::string empty_waves = "<array id=\"waves\">\n </array>";
        std::vector<Way> ways = {
            {"no waves", waves, "", "it holds no waves"},
            {"empty waves", waves, empty_waves, "it holds no waves"},
            {"waves that only wait", waves, "<array id=\"waves\"><node type=\"DELAY\" delay=\"4\"/></array>",
             "its waves spawn nothing"},
            {"no starting troopers", troopers, "", "it names no starting trooper"},
            {"empty starting troopers", troopers, "<array id=\"starting_troopers\"></array>",
             "it names no starting trooper"},
            {"an unknown trooper", troopers, with_unknown(troopers, "type", "NoSuchTrooper"),
             "its starting troopers name the type 'NoSuchTrooper', which the game does not have (entities.xml holds "
             "no such type)"},
            {"an unknown enemy", waves, with_unknown(waves, "spawn_type", "NoSuchEnemy"),
             "its waves spawn the type 'NoSuchEnemy', which the game does not have (entities.xml holds no such type)"},
        };
        if (!fixed.empty())
            ways.push_back({"an unknown fixed entity", fixed, with_unknown(fixed, "type", "NoSuchThing"),
                            "its fixed entities name the type 'NoSuchThing', which the game does not have "
                            "(entities.xml holds no such type)"});
        // Beside them, the level as a file the game cannot read: said as such.
        ways.push_back({"emptied", shipped, "", "it holds no element", false});
        ways.push_back({"cut before its root's end", shipped, shipped.substr(0, shipped.rfind("</array>") + 8),
                        "it ends with 1 element not closed", false});
        for (const Way &way : ways) {
            SCOPED_TRACE(way.label);
            std::string text = shipped;
            text.replace(text.find(way.from), way.from.size(), way.to);
            ASSERT_TRUE(Put(level, text));
            const MissionFault fault = Judge(level);
            EXPECT_EQ(fault.why, way.said);
            EXPECT_EQ(fault.file, "res://" + level);
            EXPECT_EQ(fault.holds_no_battle, way.no_battle);
            // A level read whole is said to hold no battle, never to be a file the game
            // could not read; a file it could not read is said so.
            const std::string fault_said = way.no_battle ? " holds no battle: " : " cannot be read: ";
            EXPECT_EQ(MissionFaultWords(fault),
                      std::string(way.no_battle ? "its level '" : "its file '") + "res://" + level + "'" + fault_said +
                          way.said);
            EXPECT_EQ(UnplayableMissionNotice(fault),
                      "This mission cannot be played: res://" + level + fault_said + way.said + ".");
            tried++;
        }
        ASSERT_TRUE(Put(level, shipped));
    }
    EXPECT_GE(tried, 9u * 30u);
}

}  // namespace
