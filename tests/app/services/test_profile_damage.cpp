// Damaged profiles and profile indexes, loaded as at start-up: each is said at error
// level (the log's summary counts it), kept aside as ".bad" once and replaced by what
// read; an index that cannot be trusted is rebuilt from the profiles in the folder, so
// that no profile with the player's progress goes unlisted.
#include "app/services/dataman.h"
#include "tests/support/write_siblings.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/permissions.h"
#include "tests/support/read_all.h"
#include "tests/support/scratch_files.h"

#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using datatest::DataTest;
using datatest::ErrorLines;
using testsupport::ReadAll;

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
    static std::string Name(Profile *p) { return p && p->GetName().Get() ? p->GetName().Get() : ""; }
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
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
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
        {"0 bytes", "", "Player 1", "it names no player"},
        {"no name", std::string(kHead) + "\t<array id=\"missions\">\n\t\t<node id=\"M\" />\n\t</array>\n</root>\n",
         "Player 1+M", "it names no player"},
        {"cut short", info + "\t\t<node id=\"M\" />\n\t\t<node id=\"N", "Ann+M", "its XML does not read whole"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), c.text));
        WriteProfile(2, "Two");
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml", "2.xml"}, 1)));
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), (std::vector<std::string>{c.listed, "Two+MISSION1_2"}));
        EXPECT_TRUE(profile_man().GetProfileByIndex(0)->HadDamage());
        EXPECT_EQ(ErrorLines(), (std::vector<std::string>{std::string("The profile 'user://profiles/1.xml' is damaged (") +
                                                          c.why + "): kept aside as 'user://profiles/1.xml.bad'.\n"}));
        EXPECT_EQ(datatest::CountContaining("1.xml.bad"), 1) << "one line for the one copy\n" << datatest::Dump();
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

// Something other than a file at a listed profile's name (a folder, a named pipe, a link to
// a file, a link to nothing) or a file the game has no right to read, alone in the index or
// beside a sound profile: no damage of the index, which is kept as it is at the start (no
// copy aside, not rewritten); the profile is said as what stands there or with the
// system's reason, a warning, and told to the player; its name stays listed in its place
// in the player's order and is never handed to a new profile, across the saves of the
// run; once the way is clear the next start finds the player's profile again.
TEST_F(ProfileDamageTest, ThingAtAListedProfilesNameIsNoDamageAndTheProfileReturnsOnceItIsRemoved)
{
    const struct {
        const char *name;
        const char *words;  // what the player is told of it
        void (*put)(const std::string &at, const std::string &outside);
    } kThings[] = {
        {"a folder", "it is a folder, not a file",
         [](const std::string &at, const std::string &) {
             ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
             ASSERT_TRUE(WriteNative(at + "/inside", "x"));
         }},
        {"a named pipe", "it is a named pipe, not a file",
         [](const std::string &at, const std::string &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"a link to a file", "it is a link to a file, not a file",
         [](const std::string &at, const std::string &outside) {
             ASSERT_TRUE(WriteNative(outside, "kept"));
             ASSERT_EQ(symlink(outside.c_str(), at.c_str()), 0);
         }},
        {"a link to nothing", "it is a link that leads nowhere, not a file",
         [](const std::string &at, const std::string &outside) {
             ASSERT_EQ(symlink((outside + "-nothing").c_str(), at.c_str()), 0);
         }},
        // Root passes file permissions: the test's thread gives up that right meanwhile
        // (PermissionsEnforced below), so the game meets the file as a player does.
        {"a file of mode 000", "cannot be reached (Permission denied)",
         [](const std::string &at, const std::string &) {
             ASSERT_TRUE(WriteNative(at, "unreadable"));
             ASSERT_EQ(chmod(at.c_str(), 0), 0);
         }},
    };
    const PermissionsEnforced as_a_player;
    for (const auto &thing : kThings) {
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(thing.name) + (beside ? ", beside a sound profile" : ", alone"));
            ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
            const std::string outside = dir + "/outside-file";
            unlink(outside.c_str());
            const std::string at = UserPath("profiles/1.xml");
            thing.put(at, outside);
            if (beside)
                WriteProfile(2, "Two");
            const std::vector<std::string> listing =
                beside ? std::vector<std::string>{"1.xml", "2.xml"} : std::vector<std::string>{"1.xml"};
            const std::string index = IndexListing(listing);
            ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), index));
            ReleaseHeldFiles();
            ResetFailedSaveNotice();
            datatest::ClearMessages();
            Load();
            EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
            EXPECT_EQ(datatest::CountContaining("The profile 'user://profiles/1.xml' listed in the index does not "
                                                "open"),
                      1)
                << datatest::Dump();
            EXPECT_EQ(datatest::CountContaining("damaged"), 0) << datatest::Dump();
            // The player remembered is there, only out of reach: not said to be gone.
            EXPECT_EQ(datatest::CountContaining("is gone"), 0) << datatest::Dump();
            EXPECT_EQ(datatest::CountContaining("The active profile '1.xml' cannot be reached now: the first profile "
                                                "is played in its place, and '1.xml' stays the one remembered."),
                      1)
                << datatest::Dump();
            EXPECT_FALSE(ExistsNative(UserPath("profiles/index.xml.bad")));
            EXPECT_EQ(ReadNative(UserPath("profiles/index.xml")), index) << "the index is kept as it is";
            std::string notice;
            EXPECT_TRUE(TakeFailedSaveNotice(&notice)) << datatest::Dump();
            EXPECT_NE(notice.find("\"profiles/1.xml\""), std::string::npos) << notice;
            EXPECT_NE(notice.find(thing.words), std::string::npos) << notice;
            // The run plays on with a profile of another name; its saves keep 1.xml listed.
            ASSERT_NE(prof, nullptr);
            EXPECT_STREQ(prof->GetFileName(), "2.xml");
            EXPECT_EQ(Listed(), (std::vector<std::string>{beside ? "Two+MISSION1_2" : "Player"}));
            profile_man().SaveProfiles();
            // Listed in its place in the player's order; the new player's profile made
            // when it stood alone follows it.
            EXPECT_EQ(ListedOnDisk(), (std::vector<std::string>{"1.xml", "2.xml"})) << datatest::Dump();
            // What stands is left as it is.
            struct stat st;
            ASSERT_EQ(lstat(at.c_str(), &st), 0);
            if (S_ISREG(st.st_mode)) {
                EXPECT_EQ(st.st_mode & 07777, 0u);
                ASSERT_EQ(chmod(at.c_str(), 0600), 0);
                EXPECT_EQ(ReadNative(at), "unreadable");
            }
            if (S_ISDIR(st.st_mode)) {
                EXPECT_EQ(ReadNative(at + "/inside"), "x");
            }
            // The way cleared and the player's profile put back: the next start lists it.
            ASSERT_EQ(testsupport::RemoveTree(at), "");
            WriteProfile(1, "One");
            ReleaseHeldFiles();
            ResetFailedSaveNotice();
            datatest::ClearMessages();
            Load();
            const std::vector<std::string> listed = Listed();
            EXPECT_NE(std::find(listed.begin(), listed.end(), "One+MISSION1_1"), listed.end()) << datatest::Dump();
            EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
            // The player the index remembered is the active one again, not the profile
            // the run played on meanwhile.
            EXPECT_EQ(Name(prof), "One");
        }
    }
}

// The index is the player's: a start whose run changes nothing of it leaves it as it is
// (the same file, not written again), whether a listed profile cannot be read or not; a
// true change writes it, each profile in its place in the player's order.
TEST_F(ProfileDamageTest, IndexIsWrittenOnlyWhenSomethingChangesAndThenInThePlayersOrder)
{
    const std::string index_path = UserPath("profiles/index.xml");
    const auto inode = [&] {
        struct stat st;
        return stat(index_path.c_str(), &st) == 0 ? st.st_ino : 0;
    };
    const std::vector<std::string> order = {"3.xml", "1.xml", "2.xml"};
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "the middle profile a folder" : "every profile readable");
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        WriteProfile(1, "One");
        WriteProfile(2, "Two");
        WriteProfile(3, "Three");
        if (blocked) {
            ASSERT_EQ(unlink(UserPath("profiles/1.xml").c_str()), 0);
            ASSERT_EQ(mkdir(UserPath("profiles/1.xml").c_str(), 0755), 0);
        }
        ASSERT_TRUE(WriteNative(index_path, IndexListing(order, 1)));
        // A first run makes the index the game's own (its settings added).
        ReleaseHeldFiles();
        Load();
        profile_man().SaveProfiles();
        EXPECT_EQ(ListedOnDisk(), order) << datatest::Dump();
        const std::string written = ReadNative(index_path);
        const ino_t first = inode();
        // Starts that change nothing: left as it is.
        for (int start = 0; start < 2; start++) {
            ReleaseHeldFiles();
            Load();
            profile_man().SaveProfiles();
            EXPECT_EQ(inode(), first) << "written again, nothing changed";
            EXPECT_EQ(ReadNative(index_path), written);
        }
        // A true change is written, the order kept.
        profile_man().SetGlobalValue("SEEN_NEWS", "1");
        profile_man().SaveProfiles();
        EXPECT_NE(inode(), first) << "a change not written";
        EXPECT_EQ(ListedOnDisk(), order) << datatest::Dump();
        EXPECT_NE(ReadNative(index_path).find("SEEN_NEWS"), std::string::npos);
    }
    ASSERT_EQ(testsupport::RemoveTree(UserPath("profiles/1.xml")), "");
}

// A damaged file whose copy cannot be kept aside when it is loaded (a folder where the
// copy goes; a full disk or a read-only folder does the same) is said with the true
// reason and left as it is by the load. Each later save tries again to keep the copy:
// while it cannot, the file is not written, the save fails with its reason and the
// player is told (the notice of every failed save); once the way is clear the copy is
// kept and the file written, and the next start finds it sound. What fails is exactly
// what was not written: the index refused leaves the active profile written, a refused
// active profile is said as not saved.
TEST_F(ProfileDamageTest, DamagedFileWhoseCopyCannotBeKeptIsWrittenOnceItIs)
{
    const std::string nameless = std::string(kHead) +
                                 "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" rating=\"3\" />\n\t</array>\n"
                                 "</root>\n";
    const std::string wrong_index = IndexListing({"-2.xml"});
    struct Case {
        const char *name;
        const char *file;     // the damaged file, in the profiles folder
        std::string damaged;  // its bytes
        const char *load_line;
        bool active_saved;  // while the copy cannot be kept
        bool file_goes;     // the way is cleared by the damaged file going, not the folder
    };
    const Case kCases[] = {
        {"a profile", "1.xml", nameless,
         "The profile 'user://profiles/1.xml' is damaged (it names no player) and could not be kept aside: "
         "'user://profiles/1.xml.bad' is a folder in the way: Is a directory.\n",
         false, false},
        {"the index", "index.xml", wrong_index,
         "The profile index 'user://profiles/index.xml' is damaged (it lists '-2.xml', which is no profile of its "
         "own) and could not be kept aside: 'user://profiles/index.xml.bad' is a folder in the way: Is a directory.\n",
         true, false},
        {"the index, gone meanwhile", "index.xml", wrong_index,
         "The profile index 'user://profiles/index.xml' is damaged (it lists '-2.xml', which is no profile of its "
         "own) and could not be kept aside: 'user://profiles/index.xml.bad' is a folder in the way: Is a directory.\n",
         true, true},
    };
    datatest::Record().parms.developer_mode = 0;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        ResetFailedSaveNotice();
        const std::string file = UserPath(std::string("profiles/") + c.file);
        const std::string name = std::string("user://profiles/") + c.file;
        if (std::string(c.file) == "index.xml")
            WriteProfile(2, "Two");
        else
            ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
        ASSERT_TRUE(WriteNative(file, c.damaged));
        ASSERT_EQ(mkdir((file + ".bad").c_str(), 0755), 0);
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(ErrorLines(), (std::vector<std::string>{c.load_line})) << datatest::Dump();
        EXPECT_EQ(ReadNative(file), c.damaged);
        std::string notice;
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << "nothing was to be saved yet";

        // Two saves while the copy cannot be kept: each fails with its reason, the player
        // is told once, the file stays as it was.
        const std::string line = "Unable to save '" + name +
                                 "': the damaged file it would replace could not be kept aside ('" + name +
                                 ".bad' is a folder in the way: Is a directory)\n";
        for (int save = 1; save <= 2; save++) {
            bool active_saved = !c.active_saved;
            EXPECT_FALSE(profile_man().SaveProfiles(&active_saved));
            EXPECT_EQ(active_saved, c.active_saved);
            const std::vector<std::string> errors = ErrorLines();
            EXPECT_EQ(std::count(errors.begin(), errors.end(), line), save) << datatest::Dump();
            EXPECT_EQ(ReadNative(file), c.damaged);
        }
        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
        EXPECT_EQ(notice, "Your progress could not be saved: \"profiles/" + std::string(c.file) +
                              "\" in the game's save folder cannot be read or is damaged, and no copy of it could be "
                              "kept: \"profiles/" + c.file + ".bad\" is a folder in the way (Is a directory). Remove it, "
                              "then play on.");

        // The way clear: the next save keeps the copy (or finds nothing to keep) and writes.
        ASSERT_EQ(rmdir((file + ".bad").c_str()), 0);
        if (c.file_goes) {
            ASSERT_EQ(unlink(file.c_str()), 0);
        }
        datatest::ClearMessages();
        bool active_saved = false;
        EXPECT_TRUE(profile_man().SaveProfiles(&active_saved));
        EXPECT_TRUE(active_saved);
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        if (c.file_goes) {
            EXPECT_EQ(datatest::CountMessages("The damaged file '" + name +
                                              "' is gone: nothing is left to keep aside.\n"),
                      1)
                << datatest::Dump();
            EXPECT_FALSE(ExistsNative(file + ".bad"));
        } else {
            EXPECT_EQ(datatest::CountMessages("The damaged file '" + name + "' is kept aside as '" + name +
                                              ".bad' now: it is written over.\n"),
                      1)
                << datatest::Dump();
            EXPECT_EQ(ReadNative(file + ".bad"), c.damaged);
        }
        EXPECT_NE(ReadNative(file), c.damaged);
        const std::vector<std::string> listed = Listed();
       
        datatest::ClearMessages();
        Load();
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        EXPECT_EQ(Listed(), listed);
        EXPECT_FALSE(ExistsNative(file + ".bad2"));
    }
    datatest::Record().parms.developer_mode = 1;
}

// A profile whose copy cannot be kept is named all the same, so it is no temporary
// profile: a new player leaves it listed, and its damaged file as it was.
TEST_F(ProfileDamageTest, ProfileThatCannotBeKeptAsideOutlivesANewPlayer)
{
    const std::string damaged = std::string(kHead) +
                                "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" rating=\"3\" />\n\t</array>\n";
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), damaged));
    ASSERT_EQ(mkdir(UserPath("profiles/1.xml.bad").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
    Load();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Player 1+MISSION1_1"}));
    Profile *added = profile_man().CreateNewProfile();
    ASSERT_NE(added, nullptr);
    added->SetName("Cara");
    bool active_saved = false;
    EXPECT_FALSE(profile_man().SaveProfiles(&active_saved));
    EXPECT_TRUE(active_saved);
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml")), damaged);
    EXPECT_EQ(ListedOnDisk(), (std::vector<std::string>{"1.xml", "2.xml"}));
}

// A profile of 3 GB (larger than any read can address) is said with its true reason at
// the load and at each refused save, told to the player with it, and never written over.
TEST_F(ProfileDamageTest, TooLargeProfileIsToldWithItsTrueReason)
{
    datatest::Record().parms.developer_mode = 0;
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), "<?xml"));
    std::filesystem::resize_file(UserPath("profiles/1.xml"), 3ull << 30);  // sparse: no disk taken
    ResetFailedSaveNotice();
    datatest::ClearMessages();
    Load();
    const std::vector<std::string> errors = ErrorLines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "The file 'user://profiles/1.xml' is there but cannot be read (File too large): it is kept "
                         "as it is and not written over before it can be read and kept aside.\n"),
              1)
        << datatest::Dump();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "The profile 'user://profiles/1.xml' is damaged (its XML does not read whole) and could not "
                         "be kept aside: File too large.\n"),
              1)
        << datatest::Dump();
    EXPECT_EQ(datatest::CountContaining("unknown error"), 0) << datatest::Dump();
    bool active_saved = true;
    EXPECT_FALSE(profile_man().SaveProfiles(&active_saved));
    EXPECT_FALSE(active_saved);
    std::string notice;
    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
    EXPECT_EQ(notice, "Your progress could not be saved: \"profiles/1.xml\" in the game's save folder cannot be read or "
                      "is damaged, and no copy of it could be kept (File too large). Move the file out of the game's "
                      "save folder, then play on.");
    EXPECT_EQ(std::filesystem::file_size(UserPath("profiles/1.xml")), 3ull << 30);
    std::filesystem::remove(UserPath("profiles/1.xml"));
}

// The steps of a save as the engine is asked for them: "replace <name>" for each
// write of the engine's crash-safe writer that succeeded, "delete <name>" for each
// file deleted.
std::vector<std::string> s_steps;
ov_write_file_replacing_fn s_write = nullptr;
int (*s_delete_file)(const char *) = nullptr;

int RecordingWrite(const char *name, const void *data, size_t size)
{
    const int result = s_write(name, data, size);
    if (result == OV_WRITE_DONE)
        s_steps.push_back(std::string("replace ") + (name ? name : ""));
    return result;
}

int RecordingDeleteFile(const char *path)
{
    s_steps.push_back(std::string("delete ") + (path ? path : ""));
    return s_delete_file(path);
}

// Saving writes the profiles first, the index last, and deletes the files of the
// profiles marked for deletion only after the index that no longer lists them is
// written: a kill at any moment leaves the state before or the state after. When a
// profile the index would list has no file and cannot be written, or the index cannot be
// written, the index on disk stays as it was and the marked profile waits for a later
// save, its file still there.
TEST_F(ProfileDamageTest, ProfilesAreWrittenBeforeTheIndexAndDeletedAfterIt)
{
    struct Case {
        const char *name;
        const char *blocked;  // a folder in the way of this write, or null
        std::vector<std::string> steps;
        std::vector<std::string> on_disk;  // the index's list afterwards
        bool saved;
    };
    const Case kCases[] = {
        {"every write goes",
         nullptr,
         {"replace user://profiles/2.xml", "replace user://profiles/index.xml", "delete user://profiles/1.xml"},
         {"2.xml"},
         true},
        {"the new profile cannot be written", "2.xml", {}, {"1.xml"}, false},
        {"the index cannot be written", "index.xml", {"replace user://profiles/2.xml"}, {"1.xml"}, false},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        WriteProfile(1, "One");
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
        Load();
        // The blocked file's write finds every name its sibling could take taken.
        const std::string blocked = c.blocked ? std::string("/profiles/") + c.blocked + ".tmp-" : "";
        testsupport::PlantAtCandidate taken(
            [&](const std::string &at) {
                if (!blocked.empty() && at.find(blocked) != std::string::npos) {
                    ASSERT_EQ(mkdir(at.c_str(), 0755), 0);
                }
            },
            -1);
        // A new player, then the first one deleted (marked: its file is there).
        Profile *added = profile_man().CreateNewProfile();
        ASSERT_NE(added, nullptr);
        added->SetName("Cara");
        ASSERT_TRUE(profile_man().DeleteProfile(profile_man().GetProfileByIndex(0)));
        s_steps.clear();
        s_write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext[OV_EXT_WRITE_FILE_REPLACING]);
        s_delete_file = ov->OV_DeleteFile;
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(RecordingWrite);
        ov->OV_DeleteFile = RecordingDeleteFile;
        bool active_saved = false;
        const bool saved = profile_man().SaveProfiles(&active_saved);
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(s_write);
        ov->OV_DeleteFile = s_delete_file;
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(active_saved, c.steps.size() > 0);
        // The steps on the profiles' own files (a failed write's sibling is no step).
        std::vector<std::string> steps;
        for (const std::string &step : s_steps)
            if (!OV_WriteSiblingEnd(step.c_str()))
                steps.push_back(step);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(ListedOnDisk(), c.on_disk);
        EXPECT_EQ(ExistsNative(UserPath("profiles/1.xml")), !c.saved);
        EXPECT_EQ(profile_man().GetNumberOfMarkedProfiles(), c.saved ? 0 : 1);
        // The next start: the state before or the state after, quiet.
        for (const std::string &at : taken.Candidates())
            rmdir(at.c_str());
        datatest::ClearMessages();
        Load();
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        EXPECT_EQ(Name(prof), c.saved ? "Cara" : "One");
    }
}

// A write cut short leaves a sibling of the index or a profile, under a write's fresh
// name or the one an older run used: the next start removes it, quietly. A folder at
// such a name, empty or not, is no leftover of ours: it stays, not spoken of.
TEST_F(ProfileDamageTest, LeftoverSiblingsOfWritesCutShortAreRemovedAtLoad)
{
    WriteProfile(1, "One");
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml.tmp"), "<?xml version=\"1.0\"?>\n<ro"));
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml.tmp"), "<?xml"));
    ASSERT_TRUE(WriteNative(UserPath("profiles/64.xml.tmp"), ""));
    ASSERT_TRUE(WriteNative(UserPath("profiles/5.xml.tmp-k3x9q0ab"), "<?xml"));
    ASSERT_EQ(mkdir(UserPath("profiles/2.xml.tmp").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(UserPath("profiles/3.xml.tmp").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(UserPath("profiles/3.xml.tmp/kept.txt"), "the player's\n"));
    ASSERT_EQ(mkdir(UserPath("profiles/4.xml.tmp-p1ayer00").c_str(), 0755), 0);
    datatest::ClearMessages();
    Load();
    EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
    EXPECT_EQ(ListTree(UserPath("profiles")), (std::vector<std::string>{"1.xml", "2.xml.tmp", "3.xml.tmp",
                                                                        "3.xml.tmp/kept.txt", "4.xml.tmp-p1ayer00",
                                                                        "index.xml"}));
    EXPECT_EQ(datatest::CountContaining("Removed '"), 4) << datatest::Dump();
    EXPECT_EQ(datatest::CountContaining("Unable to remove"), 0) << datatest::Dump();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"One+MISSION1_1"}));
}

// A profile that lost its name line but kept its progress is named as the list shows it
// ("Player <position>", or a number no other profile has) when it is recovered; then a
// new player leaves it listed, with its progress, across a save and the next start.
TEST_F(ProfileDamageTest, RecoveredProfileHasANameAndOutlivesANewPlayer)
{
    const std::string nameless = std::string(kHead) + "\t<array id=\"missions\">\n\t\t<node id=\"MISSION1_1\" "
                                                      "rating=\"3\" />\n\t\t<node id=\"MISSION1_2\" rating=\"2\" />\n"
                                                      "\t</array>\n</root>\n";
    struct Case {
        const char *name;
        std::vector<std::pair<int, std::string>> named;  // other profiles: number, name
        std::vector<std::string> index;
        std::vector<std::string> listed;  // after loading
    };
    const std::string recovered = "+MISSION1_1+MISSION1_2";
    const Case kCases[] = {
        {"the only profile", {}, {"1.xml"}, {"Player 1" + recovered}},
        {"its list name taken", {{2, "Player 1"}}, {"1.xml", "2.xml"}, {"Player 2" + recovered, "Player 1+MISSION1_2"}},
        {"two names taken", {{2, "Player 1"}, {3, "Player 2"}}, {"1.xml", "2.xml", "3.xml"},
         {"Player 3" + recovered, "Player 1+MISSION1_2", "Player 2+MISSION1_3"}},
        {"second in the list", {{2, "Ann"}}, {"2.xml", "1.xml"}, {"Ann+MISSION1_2", "Player 2" + recovered}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), nameless));
        for (const auto &other : c.named)
            WriteProfile(other.first, other.second);
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing(c.index, 0)));
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(Listed(), c.listed);
        // The name is in the file already.
        DMDatabase rewritten;
        ASSERT_TRUE(rewritten.Load("user://profiles/1.xml"));
        EXPECT_STREQ(rewritten.GetValue("!INFO", "name", "value"), profile_man().GetProfileByIndex(
            c.index[0] == "1.xml" ? 0 : 1)->GetName().Get());

        // New, "Cara", OK: as the new-profile screen does it.
        Profile *added = profile_man().CreateNewProfile();
        ASSERT_NE(added, nullptr);
        added->SetName("Cara");
        EXPECT_TRUE(profile_man().SaveProfiles());
        EXPECT_EQ(datatest::CountContaining("temporary profile"), 0) << datatest::Dump();
        std::vector<std::string> expected = c.listed;
        expected.push_back("Cara");
        Load();
        EXPECT_EQ(Listed(), expected);
        EXPECT_EQ(Name(prof), "Cara");
    }
}

// A profile with no name is the program's temporary one only while it holds no progress:
// a record of the game's play (a mission won or rated, a feature unlocked, a battle lost,
// a statistic), whatever its time active. One with progress (an older version wrote such
// a profile when it recovered one, or the file was edited by hand) is named at load as a
// recovered profile is, and a new player leaves it listed, its progress there after the
// next start; so does one made in this run that has a mission rated since. One without
// progress is replaced by the new player, however long it waited on the menus (its time
// active) and whatever it holds that is no progress: the squad's chosen upgrades, the
// current timeline, the score service's name for the player, a mission's empty record.
TEST_F(ProfileDamageTest, NamelessProfileWithProgressIsNamedAndOutlivesANewPlayer)
{
    struct Case {
        const char *name;
        const char *time;     // the time active in its file, null for a profile made in this run
        std::string records;  // its arrays after "!INFO"
        std::vector<std::string> listed;  // after New "Cara", the save and the next start
    };
    auto array = [](const char *id, const std::string &nodes) {
        return std::string("\t<array id=\"") + id + "\">\n" + nodes + "\t</array>\n";
    };
    const Case kCases[] = {
        {"an hour and three rated missions", "3600000",
         array("missions", "\t\t<node id=\"M1\" rating=\"3\" />\n\t\t<node id=\"M2\" rating=\"2\" />\n"
                           "\t\t<node id=\"M3\" rating=\"1\" />\n"),
         {"Player 1+M1+M2+M3", "Cara"}},
        {"a rated mission", "0", array("missions", "\t\t<node id=\"M1\" rating=\"3\" />\n"), {"Player 1+M1", "Cara"}},
        {"a feature unlocked", "0", array("features", "\t\t<node id=\"TACTICAL_MODE\" tag=\"1\" />\n"),
         {"Player 1", "Cara"}},
        {"a battle lost", "0", array("current_game", "\t\t<node id=\"times_lost\" value=\"1\" />\n"),
         {"Player 1", "Cara"}},
        {"a statistic", "0", array("stats", "\t\t<node id=\"aliens_killed\" value=\"12\" />\n"),
         {"Player 1", "Cara"}},
        {"an hour on the menus", "3600000", "", {"Cara"}},
        {"time on the menus and what is no progress", "60000",
         array("team_setup", "\t\t<node id=\"Trooper_0\" active_upgrade=\"\" />\n") +
             array("!SAVE_STATE", "\t\t<node id=\"timeline\" value=\"main\" />\n") +
             array("GAME_CENTER", "\t\t<node id=\"profile\" uid=\"7\" alias=\"x\" />\n") +
             array("missions", "\t\t<node id=\"M1\" />\n"),
         {"Cara"}},
        {"made in this run, a mission rated since", nullptr, "", {"Player 1+M1", "Cara"}},
        {"made in this run, nothing since", nullptr, "", {"Cara"}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        if (c.time) {
            ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"),
                                    std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"\" />\n"
                                                         "\t\t<node id=\"time_active\" value=\"" + c.time +
                                        "\" />\n\t</array>\n" + c.records + "</root>\n"));
            ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
        }
        datatest::ClearMessages();
        Load();
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        const bool progress = c.listed.size() == 2;
        if (c.time) {
            EXPECT_EQ(datatest::CountMessages("The profile 'user://profiles/1.xml' has no name but holds progress: "
                                              "named 'Player 1'.\n"),
                      progress ? 1 : 0)
                << datatest::Dump();
        } else {
            // The first start's player, its name taken away (as deleting the last profile
            // leaves one), a while on the menus, then a mission won or not.
            prof->SetName("");
            prof->Update(90.0f);
            if (progress)
                prof->SetValue("missions", "M1", "rating", "2");
        }
        Profile *added = profile_man().CreateNewProfile();
        ASSERT_NE(added, nullptr);
        added->SetName("Cara");
        EXPECT_TRUE(profile_man().SaveProfiles());
        EXPECT_EQ(datatest::CountContaining("temporary profile"), progress ? 0 : 1) << datatest::Dump();
        datatest::ClearMessages();
        Load();
        EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Name(prof), "Cara");
        if (c.time && progress) {
            const std::string kept = ReadNative(UserPath("profiles/1.xml"));
            EXPECT_NE(kept.find("<node id=\"time_active\" value=\"" + std::string(c.time) + "\" />"),
                      std::string::npos);
            EXPECT_NE(kept.find(c.records.substr(c.records.find('\n') + 1)), std::string::npos) << kept;
        }
    }
}

// The active player is remembered by position in the index as it was written. When the
// list is rebuilt, or an entry in it is gone, that player stays active; only when the
// player's own profile is gone does the first become active, and the log says so.
TEST_F(ProfileDamageTest, ActivePlayerStaysWhenTheListChanges)
{
    struct Case {
        const char *name;
        std::vector<std::string> index;
        int active;
        int gone;  // the profile file removed, 0 for none
        std::vector<std::string> listed;
        const char *active_name;
        const char *said;  // the line about a gone active profile, or null
    };
    const Case kCases[] = {
        {"sound", {"2.xml", "1.xml", "3.xml"}, 1, 0, {"Two", "One", "Three"}, "One", nullptr},
        {"rebuilt", {"3.xml", "-2.xml", "1.xml"}, 2, 0, {"Three", "One", "Two"}, "One", nullptr},
        {"an entry before it gone", {"1.xml", "2.xml", "3.xml"}, 2, 2, {"One", "Three"}, "Three", nullptr},
        {"its own profile gone", {"1.xml", "2.xml", "3.xml"}, 1, 2, {"One", "Three"}, "One",
         "The active profile '2.xml' is gone: the first profile is active.\n"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        const char *names[] = {"", "One", "Two", "Three"};
        for (int n = 1; n <= 3; n++)
            if (n != c.gone)
                WriteProfile(n, names[n]);
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing(c.index, c.active)));
        datatest::ClearMessages();
        Load();
        std::vector<std::string> listed;
        for (const std::string &l : Listed())
            listed.push_back(l.substr(0, l.find('+')));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(Name(prof), c.active_name);
        EXPECT_EQ(datatest::CountContaining("is gone: the first profile is active"), c.said ? 1 : 0);
        if (c.said) {
            EXPECT_EQ(datatest::CountMessages(c.said), 1) << datatest::Dump();
        }
        // Written and read again: the same player.
        profile_man().SaveProfiles();
        Load();
        EXPECT_EQ(Name(prof), c.active_name);
    }
}

// A start that kept the copy aside but was killed before it wrote the recovered file
// finds the same damage again: the copy already aside is the one, none is added.
TEST_F(ProfileDamageTest, IdenticalCopyAlreadyAsideIsNotCopiedAgain)
{
    WriteProfile(2, "Two");
    const std::string profile = std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"One\" />\n"
                                                     "\t\t<node id=\"time";
    const std::string index = IndexListing({"-1.xml", "2.xml"});
    for (const auto &file : {std::make_pair("1.xml", profile), std::make_pair("index.xml", index)}) {
        ASSERT_TRUE(WriteNative(UserPath(std::string("profiles/") + file.first), file.second));
        ASSERT_TRUE(WriteNative(UserPath(std::string("profiles/") + file.first + ".bad"), file.second));
    }
    // An older, different copy of the profile is beside them: it stays as it is.
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml.bad2"), "older damage"));
    Load();
    const std::vector<std::string> errors = ErrorLines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "The profile 'user://profiles/1.xml' is damaged (its XML does not read whole): kept aside "
                         "as 'user://profiles/1.xml.bad'.\n"),
              1)
        << datatest::Dump();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "The profile index 'user://profiles/index.xml' is damaged (it lists '-1.xml', which is no "
                         "profile of its own): kept aside as 'user://profiles/index.xml.bad'.\n"),
              1)
        << datatest::Dump();
    EXPECT_FALSE(ExistsNative(UserPath("profiles/1.xml.bad3")));
    EXPECT_FALSE(ExistsNative(UserPath("profiles/index.xml.bad2")));
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad")), profile);
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad2")), "older damage");
    EXPECT_EQ(ReadNative(UserPath("profiles/index.xml.bad")), index);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Two+MISSION1_2", "One"}));
}

// An earlier copy aside that cannot be read (mode 000, as an ordinary user meets it) is
// never written over: the new copy takes the next name.
TEST_F(ProfileDamageTest, UnreadableEarlierCopyIsNotWrittenOver)
{
    WriteProfile(2, "Two");
    const std::string profile = std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"One";
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), profile));
    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml", "2.xml"})));
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml.bad"), "older damage"));
    ASSERT_EQ(chmod(UserPath("profiles/1.xml.bad").c_str(), 0), 0);
    {
        PermissionsEnforced user;
        Load();
    }
    ASSERT_EQ(chmod(UserPath("profiles/1.xml.bad").c_str(), 0644), 0);
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad")), "older damage");
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad2")), profile);
    const std::vector<std::string> errors = ErrorLines();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "The profile 'user://profiles/1.xml' is damaged (its XML does not read whole): kept aside "
                         "as 'user://profiles/1.xml.bad2'.\n"),
              1)
        << datatest::Dump();
}

// The level of every line a load without an index says, by what the folder holds.
std::vector<std::string> LinesAtLevels()
{
    std::vector<std::string> lines;
    for (const datatest::Message &m : datatest::Messages())
        if (m.kind == "debug")
            lines.push_back(std::to_string(m.level) + ":" + m.text);
    return lines;
}

// No index: at a first start (no profiles folder, or an empty one) as it should be, a
// note at info level and no warning; with profiles in the folder it was lost, said at
// error level and written again at once; a folder in its place is damage that cannot be
// kept aside.
TEST_F(ProfileDamageTest, IndexThatIsGoneIsLostOnlyWhenProfilesAreThere)
{
    const std::string fresh = "0:Profiles database index doesn't exists. Creating new.\n";
    const std::string lost =
        "2:The profile index 'user://profiles/index.xml' is lost: the profiles in the folder are listed again.\n";
    const struct {
        const char *what;
        bool folder;
        std::vector<int> profiles;
        std::vector<std::string> lines;
        std::vector<std::string> listed;
        std::vector<std::string> again;  // said by a second load, nothing saved between
    } cases[] = {
        // The new player is saved later: till then each start is a first start.
        {"a first start, no profiles folder", false, {}, {fresh}, {"Player"}, {fresh}},
        {"a first start, an empty profiles folder", true, {}, {fresh}, {"Player"}, {fresh}},
        // The index is written again at once: the next start finds it.
        {"profiles without their index", true, {2, 5}, {lost}, {"Two+MISSION1_2", "Five+MISSION1_5"}, {}},
        {"one profile without its index", true, {1}, {lost}, {"One+MISSION1_1"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        profile_man().Clear();
        ASSERT_EQ(testsupport::RemoveTree(UserPath("profiles")), "");
        if (c.folder) {
            ASSERT_EQ(mkdir(UserPath("profiles").c_str(), 0755), 0);
        }
        for (int n : c.profiles)
            WriteProfile(n, n == 1 ? "One" : n == 2 ? "Two" : "Five");
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(LinesAtLevels(), c.lines) << datatest::Dump();
        EXPECT_EQ(Listed(), c.listed);
        datatest::ClearMessages();
        Load();
        EXPECT_EQ(LinesAtLevels(), c.again) << datatest::Dump();
        EXPECT_EQ(Listed(), c.listed);
    }
    profile_man().Clear();
    ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
    WriteProfile(2, "Two");
    WriteProfile(5, "Five");
    Load();
    EXPECT_EQ(ListedOnDisk(), (std::vector<std::string>{"2.xml", "5.xml"}));

    ASSERT_EQ(testsupport::RemoveTree(UserPath("profiles/index.xml")), "");
    ASSERT_EQ(mkdir(UserPath("profiles/index.xml").c_str(), 0755), 0);
    datatest::ClearMessages();
    Load();
    // A folder at the index's name is no damaged index: said as what stands there.
    EXPECT_EQ(ErrorLines(), std::vector<std::string>{}) << datatest::Dump();
    EXPECT_EQ(datatest::CountContaining("The profile index 'user://profiles/index.xml' cannot be read: it is a folder, "
                                        "not a file: Is a directory; the profiles in the folder are listed again."),
              1)
        << datatest::Dump();
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Two+MISSION1_2", "Five+MISSION1_5"}));
}

// Every file below the folder with its bytes, links named as links.
std::string FilesBelow(const std::filesystem::path &folder)
{
    std::string tree;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        tree += entry.path().string() +
                (entry.is_symlink()     ? std::string(" link\n")
                 : entry.is_directory() ? std::string(" folder\n")
                                        : " " + ReadAll(entry.path()) + "\n");
    return tree;
}

// The profiles read at a start while a folder on their way is a link to a folder outside
// holding look-alike profiles: each folder in turn, from the player data down to the
// profiles folder (generated from the profiles folder's own path). The player data is
// held from the start, so there the player's own profiles load. Below it the profiles
// cannot be reached: no file is called damaged or kept aside, saves are refused, and
// nothing outside changes; with the way clear the later saves leave the player's
// profiles as they were, never a blank profile in their place.
TEST_F(ProfileDamageTest, AFolderOnTheWaySwappedForALinkAtTheStartIsNoDamage)
{
    const std::filesystem::path profiles = std::filesystem::path(UserPath("profiles")).lexically_normal();
    // The player data: the base of user:// is its developer and program folders.
    const std::filesystem::path data = profiles.parent_path().parent_path().parent_path();
    ASSERT_EQ(data.filename(), "data");
    std::vector<std::filesystem::path> folders;
    for (std::filesystem::path at = profiles; at != data.parent_path(); at = at.parent_path()) {
        ASSERT_FALSE(at.empty() || at == at.root_path()) << data;
        folders.insert(folders.begin(), at);
    }
    ASSERT_EQ(folders.front(), data);
    for (size_t i = 0; i < folders.size(); i++) {
        const std::filesystem::path &folder = folders[i];
        SCOPED_TRACE(folder.string());
        const bool held = i == 0;
        profile_man().Clear();
        dman().ReleaseAllDatabases();
        std::filesystem::remove_all(profiles);
        ASSERT_TRUE(std::filesystem::create_directory(profiles));
        WriteProfile(1, "Ann");
        WriteProfile(2, "Bob");
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml", "2.xml"}, 1)));
        const std::string player_before = FilesBelow(profiles);
        // Outside: the folder's look-alike, its first profile another player's.
        const std::filesystem::path outside = std::filesystem::path(dir) / ("outside-" + std::to_string(i));
        std::filesystem::copy(folder, outside, std::filesystem::copy_options::recursive);
        const std::filesystem::path outside_profiles = outside / std::filesystem::relative(profiles, folder);
        ASSERT_TRUE(WriteNative((outside_profiles / "1.xml").string(),
                                std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Eve\" />\n"
                                                     "\t</array>\n</root>\n"));
        const std::string outside_before = FilesBelow(outside);
        const std::filesystem::path away = folder.string() + "-away";
        std::filesystem::rename(folder, away);
        std::filesystem::create_directory_symlink(outside, folder);

        datatest::ClearMessages();
        Load();
        const bool saved = profile_man().SaveProfiles();
        const std::vector<std::string> listed = Listed();
       
        EXPECT_EQ(FilesBelow(outside), outside_before);
        std::filesystem::remove(folder);
        std::filesystem::rename(away, folder);
        // The way clear: the run's later saves.
        profile_man().SaveProfiles();
        if (held) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(listed, (std::vector<std::string>{"Ann+MISSION1_1", "Bob+MISSION1_2"}));
        } else {
            EXPECT_FALSE(saved);
            EXPECT_EQ(FilesBelow(profiles), player_before);
            EXPECT_EQ(std::count(listed.begin(), listed.end(), std::string("Eve")), 0);
        }
        for (const std::string &line : ErrorLines()) {
            EXPECT_EQ(line.find("damaged"), std::string::npos) << line;
            EXPECT_EQ(line.find("kept aside"), std::string::npos) << line;
        }
        for (const auto &entry : std::filesystem::directory_iterator(profiles))
            EXPECT_EQ(entry.path().string().find(".bad"), std::string::npos) << entry.path();
    }
}

}  // namespace

// A name longer than a name holds (70,000 characters; one longer than the reader's block,
// a megabyte) is read as the longest a name can be and written back so: the next start
// reads the file whole and keeps nothing aside, and says nothing of the name again.
TEST_F(ProfileDamageTest, OverlongNameIsHeldSoThatWhatIsWrittenReadsBack)
{
    const size_t kLengths[] = {PROFILE_MAX_NAME + 1, 70000, 1u << 20};
    for (size_t length : kLengths) {
        SCOPED_TRACE(length);
        ASSERT_EQ(testsupport::EmptyFolder(UserPath("profiles")), "");
        WriteProfile(1, std::string(length, 'N'));
        ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), IndexListing({"1.xml"}, 0)));
        datatest::ClearMessages();
        Load();
        ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
        EXPECT_LE(Name(profile_man().GetProfileByIndex(0)).size(), (size_t)PROFILE_MAX_NAME);
        profile_man().SaveProfiles();
        for (int start = 0; start < 2; start++) {
            SCOPED_TRACE(start);
            datatest::ClearMessages();
            Load();
            EXPECT_TRUE(ErrorLines().empty()) << datatest::Dump();
            EXPECT_EQ(datatest::CountContaining("more than a name holds"), 0) << datatest::Dump();
            EXPECT_FALSE(profile_man().GetProfileByIndex(0)->HadDamage());
            profile_man().SaveProfiles();
        }
        EXPECT_FALSE(ExistsNative(UserPath("profiles/1.xml.bad2")));
        DMDatabase written;
        ASSERT_TRUE(written.Load("user://profiles/1.xml"));
        EXPECT_FALSE(written.HadParseError());
        ASSERT_NE(written.GetValue("!INFO", "name", "value"), nullptr);
        EXPECT_LE(strlen(written.GetValue("!INFO", "name", "value")), (size_t)PROFILE_MAX_NAME);
    }
}
