// Damaged profiles and profile indexes, loaded as at start-up: each is said at error
// level (the log's summary counts it), kept aside as ".bad" once and replaced by what
// read; an index that cannot be trusted is rebuilt from the profiles in the folder, so
// that no profile with the player's progress goes unlisted.
#include "app/services/dataman.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

using datatest::DataTest;

namespace {

const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

std::string IndexListing(const std::vector<std::string> &files, int active = 0)
{
    std::string text = std::string(kHead) + "\t<array id=\"!PROFILE_INDEX\">\n";
    for (const std::string &f : files)
        text += "\t\t<node id=\"" + f + "\" />\n";
    return text + "\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"" +
           std::to_string(active) + "\" />\n\t</array>\n</root>\n";
}

// The texts of the error lines (debug level 2) captured so far.
std::vector<std::string> ErrorLines()
{
    std::vector<std::string> lines;
    for (const datatest::Message &m : datatest::Messages())
        if (m.kind == "debug" && m.level == 2)
            lines.push_back(m.text);
    return lines;
}

class ProfileDamageTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        profile_man().Clear();
        ASSERT_EQ(mkdir(UserPath("profiles").c_str(), 0755), 0);
    }
    void TearDown() override
    {
        profile_man().Clear();
        DataTest::TearDown();
    }
    // A profile with a name and some progress (a mission rated).
    void WriteProfile(int n, const std::string &name)
    {
        ASSERT_TRUE(WriteNative(UserPath("profiles/" + std::to_string(n) + ".xml"),
                                std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"" + name +
                                    "\" />\n\t</array>\n\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_" +
                                    std::to_string(n) + "\" rating=\"3\" />\n\t</array>\n</root>\n"));
    }
    // Forgets everything in memory and loads as a new start does.
    void Load()
    {
        profile_man().Clear();
        dman().ReleaseAllDatabases();
        profile_man().LoadProfiles();
    }
    // The listed profiles' names, in list order, and whether each kept its progress.
    std::vector<std::string> Listed()
    {
        std::vector<std::string> names;
        for (int i = 0; i < profile_man().GetNumberOfProfiles(); i++) {
            Profile *p = profile_man().GetProfileByIndex(i);
            std::string name = p->GetName().Get() ? p->GetName().Get() : "";
            for (int m = 0; m < p->GetNumberOfValuesInCategory("missions"); m++)
                name += std::string("+") + p->GetValueNameByIndex("missions", m);
            names.push_back(name);
        }
        return names;
    }
    // The profile files the index on disk lists, in order.
    std::vector<std::string> ListedOnDisk()
    {
        DMDatabase index;
        EXPECT_TRUE(index.Load("user://profiles/index.xml"));
        EXPECT_FALSE(index.HadParseError());
        std::vector<std::string> files;
        DMArray *list = index.GetArray("!PROFILE_INDEX");
        for (int i = 0; list && i < list->GetSize(); i++)
            files.push_back(list->GetNode(i)->GetValue("id") ? list->GetNode(i)->GetValue("id") : "");
        return files;
    }
};

TEST_F(ProfileDamageTest, IndexThatCannotBeTrustedIsKeptAsideAndRebuiltFromTheFolder)
{
    const std::vector<std::string> kOneTwo = {"One+MISSION1_1", "Two+MISSION1_2"};
    const std::vector<std::string> kTwoOne = {"Two+MISSION1_2", "One+MISSION1_1"};
    struct Case {
        const char *name;
        std::string index;
        std::vector<std::string> listed;  // after loading, in order
        const char *why;                  // null for an index that is sound
    };
    const std::string whole = IndexListing({"2.xml", "1.xml"});
    const std::string cut_index = whole.substr(0, whole.find("1.xml") + 2);
    const Case kCases[] = {
        {"sound", IndexListing({"2.xml", "1.xml"}), kTwoOne, nullptr},
        {"names read with a minus", IndexListing({"-1.xml", "-2.xml"}), kOneTwo,
         "it lists '-1.xml', which is no profile of its own"},
        {"a number beyond range", IndexListing({"2.xml", "200.xml"}), kTwoOne,
         "it lists '200.xml', which is no profile of its own"},
        {"a name twice", IndexListing({"2.xml", "2.xml"}), kTwoOne, "it lists '2.xml', which is no profile of its own"},
        {"a file that is not there", IndexListing({"9.xml", "1.xml"}), kOneTwo,
         "it lists '9.xml', which does not open"},
        {"cut short in its second entry", cut_index, kTwoOne, "its XML does not read whole"},
        {"not XML", "index of profiles: 1, 2", kOneTwo, "its XML does not read whole"},
        {"0 bytes", "", kOneTwo, "it holds nothing"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(system(("rm -f '" + UserPath("profiles") + "'/*").c_str()), 0);
        WriteProfile(1, "One");
        WriteProfile(2, "Two");
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), c.index));
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), c.listed);
        if (!c.why) {
            EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
            EXPECT_FALSE(ExistsNative(UserPath("profiles/index.xml.bad")));
            EXPECT_EQ(ReadNative(UserPath("profiles/index.xml")), c.index);
            continue;
        }
        // Said at error level once, the damaged index kept as it was, a rebuilt one in
        // its place at once.
        const std::vector<std::string> errors = ErrorLines();
        EXPECT_EQ(std::count(errors.begin(), errors.end(),
                             std::string("The profile index 'user://profiles/index.xml' is damaged (") + c.why +
                                 "): kept aside as 'user://profiles/index.xml.bad'.\n"),
                  1)
            << datatest::Dump();
        EXPECT_EQ(ReadNative(UserPath("profiles/index.xml.bad")), c.index);
        std::vector<std::string> files = ListedOnDisk();
        EXPECT_EQ(files.size(), 2u);
        // The next start reads the rebuilt index: the same profiles, nothing said, no
        // second copy.
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        EXPECT_FALSE(ExistsNative(UserPath("profiles/index.xml.bad2")));
    }
}

// A missing listed file is one error line of its own besides the index's.
TEST_F(ProfileDamageTest, ListedProfileThatIsGoneIsSaid)
{
    WriteProfile(1, "One");
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml", "2.xml"})));
    Load();
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{
                  "The profile 'user://profiles/2.xml' listed in the index does not open: No such file or directory.\n",
                  "The profile index 'user://profiles/index.xml' is damaged (it lists '2.xml', which does not open): "
                  "kept aside as 'user://profiles/index.xml.bad'.\n"}));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"One+MISSION1_1"}));
    EXPECT_EQ(ListedOnDisk(), (std::vector<std::string>{"1.xml"}));
}

TEST_F(ProfileDamageTest, DamagedProfileIsSaidKeptAsideOnceAndRewrittenFromWhatRead)
{
    struct Case {
        const char *name;
        std::string text;
        std::string listed;  // the profile as loaded
        const char *why;
    };
    const std::string info = std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Ann\" />\n"
                                                  "\t</array>\n\t<array id=\"missions\">\n";
    const Case kCases[] = {
        {"0 bytes", "", "", "it names no player"},
        {"no name", std::string(kHead) + "\t<array id=\"missions\">\n\t\t<node id=\"M\" />\n\t</array>\n</root>\n",
         "+M", "it names no player"},
        {"cut short", info + "\t\t<node id=\"M\" />\n\t\t<node id=\"N", "Ann+M", "its XML does not read whole"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(system(("rm -f '" + UserPath("profiles") + "'/*").c_str()), 0);
        ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), c.text));
        WriteProfile(2, "Two");
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml", "2.xml"}, 1)));
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), (std::vector<std::string>{c.listed, "Two+MISSION1_2"}));
        EXPECT_TRUE(profile_man().GetProfileByIndex(0)->HadDamage());
        EXPECT_EQ(ErrorLines(), (std::vector<std::string>{std::string("The profile 'user://profiles/1.xml' is damaged (") +
                                                          c.why + "): kept aside as 'user://profiles/1.xml.bad'.\n"}));
        EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad")), c.text);
        // What read is in its place already (the damaged profile is not the active one,
        // so no later save would have written it): it reads clean, with a name.
        DMDatabase rewritten;
        ASSERT_TRUE(rewritten.Load("user://profiles/1.xml"));
        EXPECT_FALSE(rewritten.HadParseError());
        EXPECT_NE(rewritten.GetValue("!INFO", "name", "value"), nullptr);
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), (std::vector<std::string>{c.listed, "Two+MISSION1_2"}));
        EXPECT_FALSE(profile_man().GetProfileByIndex(0)->HadDamage());
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        EXPECT_FALSE(ExistsNative(UserPath("profiles/1.xml.bad2")));
    }
}

// A folder where a listed profile should be: said, left as it is, and its name is never
// handed to a new profile (which could never be saved there).
TEST_F(ProfileDamageTest, FolderInAProfilesPlaceIsSaidAndItsNameNotReused)
{
    ASSERT_EQ(mkdir(UserPath("profiles/1.xml").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml/inside"), "x"));
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"})));
    Load();
    EXPECT_EQ(ErrorLines(),
              (std::vector<std::string>{
                  "The profile 'user://profiles/1.xml' listed in the index does not open: Is a directory.\n",
                  "The profile index 'user://profiles/index.xml' is damaged (it lists '1.xml', which does not open): "
                  "kept aside as 'user://profiles/index.xml.bad'.\n"}));
    // Nothing else was there: a new player, who can be saved.
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_STREQ(prof->GetFileName(), "2.xml");
    EXPECT_TRUE(profile_man().SaveProfiles());
    EXPECT_EQ(ListedOnDisk(), (std::vector<std::string>{"2.xml"}));
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml/inside")), "x");
}

// When the copy cannot be written the damaged index stays in place, untouched by the
// load, and the failure is said; the profiles in the folder are listed all the same.
TEST_F(ProfileDamageTest, IndexThatCannotBeKeptAsideIsLeftInPlace)
{
    WriteProfile(2, "Two");
    const std::string damaged = IndexListing({"-2.xml"});
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), damaged));
    // The copy is written through its ".tmp" sibling: a folder there makes it fail.
    ASSERT_EQ(mkdir(UserPath("profiles/index.xml.bad.tmp").c_str(), 0755), 0);
    Load();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Two+MISSION1_2"}));
    EXPECT_EQ(ErrorLines().back(), "The profile index 'user://profiles/index.xml' is damaged (it lists '-2.xml', which is "
                                   "no profile of its own) and could not be kept aside: Is a directory.\n")
        << datatest::Dump();
    EXPECT_EQ(ReadNative(UserPath("profiles/index.xml")), damaged);
    EXPECT_FALSE(ExistsNative(UserPath("profiles/index.xml.bad")));
}

}  // namespace
