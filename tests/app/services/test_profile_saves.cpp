// Saving databases and profiles: atomic replacement through the ".tmp" sibling, failure
// messages, names that need escaping, deleting every profile, a write cut short by a
// file-size limit, and a writer killed at random moments.
#include "tests/support/write_siblings.h"
#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/permissions.h"

#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

using datatest::CountContaining;
using datatest::CountMessages;
using datatest::DataTest;

namespace {

class ProfileSavesTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        profile_man().Clear();
    }
    void TearDown() override
    {
        profile_man().Clear();
        DataTest::TearDown();
    }
    // Forgets everything in memory and loads the profiles from the files again.
    void Reload()
    {
        profile_man().Clear();
        dman().ReleaseAllDatabases();
        profile_man().LoadProfiles();
    }
    // Runs the child writer with the arguments in the scratch directory.
    pid_t Spawn(const char *mode, const char *arg = nullptr)
    {
        pid_t pid = fork();
        if (pid == 0) {
            if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
                _exit(9);
            execl(PROFILE_WRITER, PROFILE_WRITER, mode, arg, (char *)nullptr);
            _exit(8);
        }
        return pid;
    }
    std::string Name(Profile *p) { return p && p->GetName().Get() ? p->GetName().Get() : ""; }
};

TEST_F(ProfileSavesTest, DatabaseSaveReplacesTheFileAndReadsBack)
{
    DMDatabase db;
    db.SetValue("A", "n", "v", "quote \" backslash \\ &quot; <!-- \n end");
    ASSERT_TRUE(WriteNative(UserPath("db.xml.tmp"), "leftover sibling"));
    ASSERT_TRUE(WriteNative(UserPath("db.xml"), "old"));
    ASSERT_TRUE(db.Save("user://db.xml"));
    // The write took a name of its own: what stood at the old one is the start's to clear.
    EXPECT_EQ(ReadNative(UserPath("db.xml.tmp")), "leftover sibling");
    EXPECT_EQ(testsupport::WriteSiblingsOf(UserPath("db.xml")), std::vector<std::string>{});
    DMDatabase copy;
    ASSERT_TRUE(copy.Load("user://db.xml"));
    EXPECT_STREQ(copy.GetValue("A", "n", "v"), "quote \" backslash \\ &quot; <!-- \n end");
}

TEST_F(ProfileSavesTest, SaveThatCannotOpenItsSiblingKeepsTheOldFile)
{
    DMDatabase db;
    db.SetValue("A", "n", "v", "1");
    // A folder that does not let the sibling be made (a missing one is made by the writer).
    ASSERT_EQ(mkdir(UserPath("read-only").c_str(), 0555), 0);
    {
        PermissionsEnforced as_a_user;
        EXPECT_FALSE(db.Save("user://read-only/db.xml"));
    }
    chmod(UserPath("read-only").c_str(), 0755);
    // A refused save waits to be made, said once by its own line (no popup of the step).
    EXPECT_EQ(CountMessages("Unable to open file 'user://read-only/db.xml' for writing.\n"), 0);
    EXPECT_EQ(CountContaining("Unable to save 'user://read-only/db.xml'"), 1);
    // A directory in the way of the rename: the write fails, the sibling goes.
    ASSERT_EQ(mkdir(UserPath("taken.xml").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(UserPath("taken.xml/keep"), "x"));
    EXPECT_FALSE(db.Save("user://taken.xml"));
    EXPECT_EQ(CountMessages("Unable to write file 'user://taken.xml'.\n"), 0);
    EXPECT_EQ(CountContaining("Unable to save 'user://taken.xml'"), 1);
    EXPECT_EQ(testsupport::WriteSiblingsOf(UserPath("taken.xml"), true), std::vector<std::string>{});
    EXPECT_EQ(ReadNative(UserPath("taken.xml/keep")), "x");
}

// In a normal run (not developer mode) a failed save is a line that names the file and
// the reason, whatever step failed (a warning: the save waits to be made once its cause
// clears), and the player's notice is raised once per run. What stands in the way is
// named where it stands: the file itself, a file in the place of a folder of its path.
// What stands at a sibling's name is in no write's way.
TEST_F(ProfileSavesTest, FailedSaveIsAnErrorLineWithItsReasonAndOneNotice)
{
    datatest::Record().parms.developer_mode = 0;
    ASSERT_EQ(mkdir(UserPath("taken.xml").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(UserPath("sibling.xml.tmp").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(UserPath("sibling.xml.tmp/kept.txt"), "the player's\n"));
    ASSERT_TRUE(WriteNative(UserPath("plain"), "a file, not a folder\n"));
    struct Case {
        const char *file;
        const char *line;
        const char *notice;
    };
    const Case kCases[] = {
        {"user://taken.xml", "Unable to save 'user://taken.xml': it is a folder, not a file: Is a directory\n",
         "\"taken.xml\" in the game's save folder could not be written: it is a folder, not a file (Is a directory). "
         "Remove it, then play on."},
        {"user://plain/db.xml", "Unable to save 'user://plain/db.xml': 'user://plain' is a file in the way: Not a "
                                "directory\n",
         "\"plain/db.xml\" in the game's save folder could not be written: \"plain\" is a file in the way (Not a "
         "directory). Remove it, then play on."},
    };
    DMDatabase db;
    db.SetValue("A", "n", "v", "1");
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.file);
        ResetFailedSaveNotice();
        EXPECT_FALSE(db.Save(c.file));
        EXPECT_FALSE(db.Save(c.file));
        int errors = 0;
        for (const datatest::Message &m : datatest::Messages())
            errors += m.kind == "debug" && m.level == 1 && m.text == c.line;
        // The second refusal, with the first still waiting, says nothing more.
        EXPECT_EQ(errors, 1) << datatest::Dump();
        std::string notice;
        ASSERT_TRUE(TakeFailedSaveNotice(&notice));
        EXPECT_EQ(notice, std::string("Your progress could not be saved: ") + c.notice);
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << "once per run";
    }
    // A player's folder at the old sibling name blocks nothing and stays.
    EXPECT_TRUE(db.Save("user://sibling.xml"));
    EXPECT_EQ(ReadNative(UserPath("sibling.xml.tmp/kept.txt")), "the player's\n");
    datatest::Record().parms.developer_mode = 1;
}

TEST_F(ProfileSavesTest, NameWithQuotesBackslashesAndEntitiesReadsBack)
{
    profile_man().LoadProfiles();
    const char *name = "Jo \"the\" \\ &quot; one";
    prof->SetName(name);
    prof->SetStatisticsInt("wins", 3);
    EXPECT_TRUE(profile_man().SaveProfiles());
    EXPECT_EQ(CountMessages("Saving all profiles.\n"), 1);
    EXPECT_EQ(CountMessages(std::string("Saving profile '") + name + "'\n"), 1);
    Reload();
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_EQ(Name(prof), name);
    EXPECT_EQ(prof->GetStatisticsInt("wins"), 3);
    EXPECT_FALSE(prof->HadDamage());
}

// The largest numbers the game can reach in a profile (a time played summed frame by
// frame past any end, statistics changed past either int limit) are written so that the
// profile's reader takes them back as written, without a word at the next start.
TEST_F(ProfileSavesTest, TheLargestNumbersTheGameWritesReadBackWithoutAWord)
{
    profile_man().LoadProfiles();
    Profile *p = prof;
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 4; i++)
        p->Update(1e9f);
    p->ChangeStatisticsInt("most", INT_MAX);
    p->ChangeStatisticsInt("most", INT_MAX);
    p->ChangeStatisticsInt("least", INT_MIN);
    p->ChangeStatisticsInt("least", -1);
    p->SetStatisticsInt("none", 0);
    const int time = p->GetTimeActive();
    EXPECT_GT(time, 0);
    ASSERT_TRUE(profile_man().SaveProfiles());
    datatest::ClearMessages();
    Reload();
    ASSERT_NE(prof, nullptr);
    EXPECT_EQ(prof->GetTimeActive(), time);
    EXPECT_EQ(prof->GetStatisticsInt("most"), INT_MAX);
    EXPECT_EQ(prof->GetStatisticsInt("least"), INT_MIN);
    EXPECT_EQ(prof->GetStatisticsInt("none"), 0);
    EXPECT_EQ(CountContaining("; read as"), 0) << datatest::Dump();
    // A second run of the same reaches no further and still reads back.
    prof->Update(1e9f);
    EXPECT_EQ(prof->GetTimeActive(), time);
}

TEST_F(ProfileSavesTest, DeleteAllProfilesEndsWithOnePlayer)
{
    profile_man().LoadProfiles();
    prof->SetName("A");
    Profile *b = profile_man().CreateNewProfile();
    b->SetName("B");
    Profile *c = profile_man().CreateNewProfile();
    c->SetName("C");
    ASSERT_TRUE(profile_man().SaveProfiles());
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 3);
    profile_man().DeleteAllProfiles();
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_EQ(Name(prof), "Player");
    EXPECT_EQ(profile_man().GetNumberOfMarkedProfiles(), 0);
    Reload();
    ASSERT_EQ(profile_man().GetNumberOfProfiles(), 1);
    EXPECT_EQ(Name(prof), "Player");
    std::vector<std::string> files = ListTree(UserPath("profiles"));
    EXPECT_EQ(files, (std::vector<std::string>{"4.xml", "index.xml"}));
}

TEST_F(ProfileSavesTest, DamagedProfileIsKeptAsideBeforeItIsOverwritten)
{
    ASSERT_EQ(mkdir(UserPath("profiles").c_str(), 0755), 0);
    const std::string damaged = "<?xml?>\n<root>\n<array id=\"!INFO\">\n<node id=\"na";
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml"), damaged));
    ASSERT_TRUE(WriteNative(UserPath("profiles/1.xml.bad"), "older damage"));
    profile_man().LoadProfiles();
    EXPECT_TRUE(prof->HadDamage());
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad2")), damaged);
    EXPECT_EQ(ReadNative(UserPath("profiles/1.xml.bad")), "older damage");
    EXPECT_EQ(CountMessages("The profile 'user://profiles/1.xml' is damaged (its XML does not read whole): kept aside "
                            "as 'user://profiles/1.xml.bad2'.\n"),
              1);
    EXPECT_EQ(datatest::CountContaining("1.xml.bad"), 1) << "one line for the one copy";
}

TEST_F(ProfileSavesTest, WriteCutShortFailsKeepsTheOldFileAndTheDirtyFlag)
{
    pid_t pid = Spawn("limit", "8192");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    DMDatabase saved;
    ASSERT_TRUE(saved.Load("user://profiles/1.xml"));
    EXPECT_FALSE(saved.HadParseError());
    EXPECT_EQ(saved.GetArraySize("BULK"), 10);  // the first save, whole
    EXPECT_EQ(testsupport::WriteSiblingsOf(UserPath("profiles/1.xml"), true), std::vector<std::string>{});
}

// Every node of the file must hold the same generation: the old text or the new one.
void ExpectWholeGeneration(const char *file, int *generations_seen)
{
    DMDatabase db;
    if (!db.Load(file))
        return;  // killed before the first save
    ASSERT_FALSE(db.HadParseError());
    ASSERT_EQ(db.GetArraySize("BULK"), 300);
    std::string first = db.GetValue("BULK", 0, "v");
    for (int i = 1; i < 300; i++)
        ASSERT_EQ(first, db.GetValue("BULK", i, "v")) << i;
    (*generations_seen)++;
}

TEST_F(ProfileSavesTest, WriterKilledAtRandomMomentsLeavesOldOrNewText)
{
    std::mt19937 rng((unsigned)time(nullptr));
    int whole = 0;
    const std::string file = UserPath("profiles/1.xml");
    for (int round = 0; round < 25; round++) {
        SCOPED_TRACE(round);
        // Killed at a random moment of its saves, not of its start-up.
        const unsigned long before = InodeOf(file);
        pid_t pid = Spawn("loop");
        if (!WaitForReplacement(file, before, pid)) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            FAIL() << "the writer made no save";
        }
        usleep(rng() % 150000);
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << WEXITSTATUS(status);
        ExpectWholeGeneration("user://profiles/1.xml", &whole);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(whole, 0);
}

}  // namespace
