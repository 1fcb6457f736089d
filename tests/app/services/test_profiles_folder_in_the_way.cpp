// Something that holds no files where the profiles folder belongs when the game starts (a
// file, a named pipe, a link to a file, a link to nothing; a link to a folder may hide the
// player's profiles, and no new profile is made behind it: ProfileDamageTest.
// AFolderOnTheWaySwappedForALinkAtTheStartIsNoDamage): the new player's profile and
// the index are saves refused at the start, waiting in the one writer. Once the thing is
// removed (before the next frame, after frames of refused tries, only at the end of the
// run; the new profile's own name blocked a while longer, or not) both are made, the
// profile before the index that lists it, the player who read the refusal is told that
// the progress is saved, and no error line is left.
#include "app/services/dataman.h"
#include "app/services/player-writer.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using datatest::DataTest;
using datatest::ErrorLines;

namespace fs = std::filesystem;

namespace {

// What stands at the profiles folder's name at the start.
enum class Thing { File, Pipe, LinkToAFile, LinkToNothing };
const struct {
    Thing thing;
    const char *name;
} kThings[] = {{Thing::File, "a file"},
               {Thing::Pipe, "a named pipe"},
               {Thing::LinkToAFile, "a link to a file"},
               {Thing::LinkToNothing, "a link to nothing"}};

// When the thing is removed: before the next frame, after frames of refused tries, or
// only at the end of the run.
const int kAtTheEnd = -1;
const int kMoments[] = {0, 1, 5, 40, kAtTheEnd};

// The writes of the engine's crash-safe writer that landed, in order: "replace <name>".
std::vector<std::string> s_landed;
ov_write_file_replacing_fn s_write = nullptr;

int RecordingWrite(const char *name, const void *data, size_t size)
{
    const int result = s_write(name, data, size);
    if (result == OV_WRITE_DONE)
        s_landed.push_back(std::string("replace ") + (name ? name : ""));
    return result;
}

class ProfilesFolderInTheWayTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        Forget();
        s_write = reinterpret_cast<ov_write_file_replacing_fn>(ov->ext[OV_EXT_WRITE_FILE_REPLACING]);
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(RecordingWrite);
    }
    void TearDown() override
    {
        ov->ext[OV_EXT_WRITE_FILE_REPLACING] = reinterpret_cast<void *>(s_write);
        Forget();
        DataTest::TearDown();
    }
    // A new run: no profile, no database, nothing waits, no notice.
    void Forget()
    {
        profile_man().Clear();
        dman().ReleaseAllDatabases();
        ReleaseHeldFiles();
        ResetFailedSaveNotice();
        datatest::ClearMessages();
        s_landed.clear();
    }
    // Puts the thing where the profiles folder belongs.
    void Put(Thing thing)
    {
        const std::string at = UserPath("profiles");
        fs::remove_all(at);
        const std::string outside = dir + "/a-file-outside";
        switch (thing) {
        case Thing::File:
            std::ofstream(at) << "not a folder\n";
            break;
        case Thing::Pipe:
            ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
            break;
        case Thing::LinkToAFile:
            std::ofstream(outside) << "not a folder\n";
            fs::create_symlink(outside, at);
            break;
        case Thing::LinkToNothing:
            fs::create_symlink(dir + "/nothing-here", at);
            break;
        }
    }
    // The profile files the index on disk lists, in order.
    std::vector<std::string> ListedOnDisk()
    {
        DMDatabase index;
        EXPECT_TRUE(index.Load("user://profiles/index.xml"));
        std::vector<std::string> files;
        DMArray *list = index.GetArray("!PROFILE_INDEX");
        for (int i = 0; list && i < list->GetSize(); i++)
            files.push_back(list->GetNode(i)->GetValue("id") ? list->GetNode(i)->GetValue("id") : "");
        return files;
    }
};

}  // namespace

TEST_F(ProfilesFolderInTheWayTest, TheNewPlayersProfileAndTheIndexAreMadeOnceTheWayIsCleared)
{
    const std::vector<std::string> in_order = {"replace user://profiles/1.xml", "replace user://profiles/index.xml"};
    int round = 0;
    for (const auto &standing : kThings) {
        const Thing thing = standing.thing;
        for (int moment : kMoments) {
            for (bool own_name_blocked : {false, true}) {
                const bool notice_read = ++round % 2 == 0;
                SCOPED_TRACE(std::string(standing.name) + ", removed " +
                             (moment == kAtTheEnd ? "at the end" : "after " + std::to_string(moment) + " frames") +
                             (own_name_blocked ? ", the profile's own name blocked a while longer" : "") +
                             (notice_read ? ", the notice read" : ""));
                Forget();
                Put(thing);
                profile_man().LoadProfiles();
                ASSERT_NE(prof, nullptr) << datatest::Dump();
                EXPECT_STREQ(prof->GetFileName(), "1.xml");
                // Both wait in the writer, the index behind the profile; nothing landed.
                EXPECT_EQ(RefusedSavesWaiting(), 2u) << datatest::Dump();
                EXPECT_TRUE(ChangeWaits("user://profiles/1.xml"));
                EXPECT_TRUE(ChangeWaits("user://profiles/index.xml"));
                std::string notice;
                if (notice_read) {
                    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
                    EXPECT_EQ(notice.rfind("Your progress could not be saved: ", 0), 0u) << notice;
                    EXPECT_NE(notice.find("\"profiles\""), std::string::npos) << notice;
                }
                for (int frame = 0; moment != kAtTheEnd && frame < moment; frame++)
                    RetryRefusedSaves();
                EXPECT_EQ(RefusedSavesWaiting(), 2u) << "made while the thing stands";
                EXPECT_TRUE(s_landed.empty()) << testing::PrintToString(s_landed);
                fs::remove(UserPath("profiles"));
                if (own_name_blocked) {
                    // The folder is there, but the new profile's write is still refused
                    // (a folder at its temporary sibling's name): the index, which lists
                    // it, must not land before it.
                    fs::create_directories(UserPath("profiles/1.xml.tmp/kept"));
                    for (int frame = 0; frame < 3 && moment != kAtTheEnd; frame++)
                        RetryRefusedSaves();
                    if (moment == kAtTheEnd) {
                        // Only the end: the index stays behind the refused profile.
                        EXPECT_EQ(FinishRefusedSaves(), 2u);
                        EXPECT_TRUE(s_landed.empty()) << testing::PrintToString(s_landed);
                        EXPECT_FALSE(fs::exists(UserPath("profiles/index.xml")));
                        fs::remove_all(UserPath("profiles"));
                        continue;
                    }
                    EXPECT_TRUE(s_landed.empty()) << testing::PrintToString(s_landed);
                    EXPECT_EQ(RefusedSavesWaiting(), 2u);
                    fs::remove_all(UserPath("profiles/1.xml.tmp"));
                }
                if (moment == kAtTheEnd) {
                    EXPECT_EQ(FinishRefusedSaves(), 0u) << datatest::Dump();
                } else {
                    EXPECT_LE(datatest::RetryUntilNoneWaits(), 129);
                }
                EXPECT_EQ(RefusedSavesWaiting(), 0u);
                // The profile landed before the index that lists it, each once.
                EXPECT_EQ(s_landed, in_order);
                ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(UserPath("profiles/1.xml"))));
                EXPECT_EQ(ListedOnDisk(), std::vector<std::string>{"1.xml"});
                // Read, the refusal is followed by the healing; unread, it is taken back.
                const bool told = TakeFailedSaveNotice(&notice);
                EXPECT_EQ(told, notice_read) << notice;
                if (told) {
                    EXPECT_EQ(notice, "Your progress is saved now: every save the game could not make earlier is "
                                      "made, as you left it.");
                }
                // A refusal that healed leaves no error line.
                EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << datatest::Dump();
                // The next start finds the player.
                const std::string landed = testing::PrintToString(s_landed);
                Forget();
                profile_man().LoadProfiles();
                ASSERT_NE(prof, nullptr);
                EXPECT_STREQ(prof->GetName().Get(), "Player") << landed;
                EXPECT_EQ(RefusedSavesWaiting(), 0u);
                fs::remove_all(UserPath("profiles"));
            }
        }
    }
}
