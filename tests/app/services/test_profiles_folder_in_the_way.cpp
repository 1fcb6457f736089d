// Something that holds no files where the profiles folder belongs when the game starts (a
// file, a named pipe, a link to a file, a link to nothing; a link to a folder may hide the
// player's profiles, and no new profile is made behind it: ProfileDamageTest.
// AFolderOnTheWaySwappedForALinkAtTheStartIsNoDamage): the new player's profile and
// the index are saves refused at the start, waiting in the one writer. Once the thing is
// removed (before the next frame, after frames of refused tries, only at the end of the
// run; the new profile's own name blocked a while longer, or not) both are made, the
// profile before the index that lists it, the player who read the refusal is told that
// the progress is saved, and no error line is left. A folder of the player's own put in
// the thing's place, holding a profile at the new profile's name, is kept: the new profile
// takes the next free name and the index lists both.
#include "tests/support/write_siblings.h"
#include "app/services/dataman.h"
#include "app/services/player-writer.h"
#include "app/services/profiles.h"
#include "tests/app/services/data_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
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
                // While set, every name the profile's sibling could take is taken.
                bool own_taken = false;
                testsupport::PlantAtCandidate taken(
                    [&](const std::string &at) {
                        if (own_taken && at.find("/profiles/1.xml.tmp-") != std::string::npos)
                            fs::create_directories(at + "/kept");
                    },
                    -1);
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
                    // (every name its sibling could take is taken): the index, which lists
                    // it, must not land before it.
                    own_taken = true;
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
                    own_taken = false;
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

namespace {

// What the folder the player puts in the thing's place holds: its own profiles, with or
// without an index listing them.
const struct {
    const char *name;
    std::vector<int> profiles;
    bool index;
    const char *free;  // the name the new profile takes
} kPlayersFolders[] = {{"a 1.xml", {1}, false, "2.xml"},
                       {"a 1.xml and an index", {1}, true, "2.xml"},
                       {"1.xml and 2.xml and an index", {1, 2}, true, "3.xml"}};

// When the folder is put in place: before the next frame, after frames of refused tries,
// before a later save of the game's, or only at the end of the run.
const int kAtALaterSave = -2;
const int kPutMoments[] = {0, 3, 40, kAtALaterSave, kAtTheEnd};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

std::string PlayersProfile(int n)
{
    return std::string(kHead) + "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Mine " + std::to_string(n) +
           "\" />\n\t</array>\n</root>\n";
}

std::string PlayersIndex(const std::vector<int> &profiles)
{
    std::string text = std::string(kHead) + "\t<array id=\"!PROFILE_INDEX\">\n";
    for (int n : profiles)
        text += "\t\t<node id=\"" + std::to_string(n) + ".xml\" />\n";
    return text + "\t</array>\n\t<array id=\"!STATE\">\n\t\t<node id=\"ACTIVE_PROFILE\" index=\"0\" />\n\t</array>\n</root>\n";
}

// One frame of the program: a new profile moves off a file put at its name, then the
// writer tries its refused saves again.
void Frame()
{
    profile_man().KeepFilesPutInPlace();
    RetryRefusedSaves();
}

}  // namespace

TEST_F(ProfilesFolderInTheWayTest, AFolderOfThePlayersPutInTheWaysPlaceIsKeptAndTheNewProfileJoinsIt)
{
    int round = 0;
    for (const auto &standing : kThings) {
        for (const auto &folder : kPlayersFolders) {
            for (int moment : kPutMoments) {
                const bool notice_read = ++round % 2 == 0;
                SCOPED_TRACE(std::string(standing.name) + ", replaced by a folder holding " + folder.name + " " +
                             (moment == kAtTheEnd       ? "at the end"
                              : moment == kAtALaterSave ? "before a later save"
                                                        : "after " + std::to_string(moment) + " frames") +
                             (notice_read ? ", the notice read" : ""));
                Forget();
                Put(standing.thing);
                profile_man().LoadProfiles();
                ASSERT_NE(prof, nullptr) << datatest::Dump();
                ASSERT_STREQ(prof->GetFileName(), "1.xml");
                // The new player plays: progress that must reach the disk.
                prof->SetStatisticsInt("Kills", 7);
                std::string notice;
                if (notice_read) {
                    ASSERT_TRUE(TakeFailedSaveNotice(&notice));
                }
                for (int frame = 0; moment > 0 && frame < moment; frame++)
                    Frame();
                EXPECT_EQ(RefusedSavesWaiting(), 2u);
                // The player's own profiles folder takes the thing's place.
                fs::remove(UserPath("profiles"));
                fs::create_directories(UserPath("profiles"));
                for (int n : folder.profiles) {
                    ASSERT_TRUE(WriteNative(UserPath("profiles/" + std::to_string(n) + ".xml"), PlayersProfile(n)));
                }
                if (folder.index) {
                    ASSERT_TRUE(WriteNative(UserPath("profiles/index.xml"), PlayersIndex(folder.profiles)));
                }
                if (moment == kAtALaterSave)
                    profile_man().SaveProfiles();
                if (moment == kAtTheEnd) {
                    // The run's end: the profiles are saved, then the writer's last try.
                    profile_man().SaveProfiles();
                    EXPECT_EQ(FinishRefusedSaves(), 0u) << datatest::Dump();
                } else {
                    for (int frame = 0; frame < 200 && RefusedSavesWaiting() > 0; frame++)
                        Frame();
                }
                EXPECT_EQ(RefusedSavesWaiting(), 0u) << datatest::Dump();
                // The player's files are as they were put; the new profile is at the free name.
                for (int n : folder.profiles) {
                    EXPECT_EQ(ReadNative(UserPath("profiles/" + std::to_string(n) + ".xml")), PlayersProfile(n)) << n;
                }
                EXPECT_STREQ(prof->GetFileName(), folder.free);
                for (const std::string &landed : s_landed) {
                    EXPECT_EQ(landed.find("user://profiles/1.xml"), std::string::npos) << landed;
                }
                DMDatabase written;
                ASSERT_TRUE(written.Load((std::string("user://profiles/") + folder.free).c_str())) << datatest::Dump();
                EXPECT_STREQ(written.GetValue("!INFO", "name", "value"), "Player");
                // The index lists the new profile and every one of the player's.
                std::vector<std::string> listed = {folder.free};
                for (int n : folder.profiles)
                    listed.push_back(std::to_string(n) + ".xml");
                EXPECT_EQ(ListedOnDisk(), listed);
                // Said to the player, true whether or not the refusal was read.
                ASSERT_TRUE(TakeFailedSaveNotice(&notice)) << datatest::Dump();
                EXPECT_NE(notice.find(std::string("Your new profile is saved as \"profiles/") + folder.free +
                                      "\" in the game's save folder: \"profiles/1.xml\" there is a file the game has "
                                      "not read, kept as it is"),
                          std::string::npos)
                    << notice;
                EXPECT_EQ(notice.rfind("Your progress is saved now: ", 0) == 0, notice_read) << notice;
                EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << datatest::Dump();
                // The next start finds the new player active, with its progress, and the
                // player's own profiles listed after it.
                Forget();
                profile_man().LoadProfiles();
                ASSERT_NE(prof, nullptr);
                EXPECT_STREQ(prof->GetFileName(), folder.free);
                EXPECT_EQ(prof->GetStatisticsInt("Kills"), 7);
                ASSERT_EQ(profile_man().GetNumberOfProfiles(), (int)listed.size());
                for (size_t i = 1; i < listed.size(); i++) {
                    EXPECT_EQ(std::string(profile_man().GetProfileByIndex((int)i)->GetName().Get()),
                              "Mine " + std::to_string(folder.profiles[i - 1]));
                }
                fs::remove_all(UserPath("profiles"));
            }
        }
    }
}

// Something other than a file at the index's name (a folder, a pipe, a link to a folder, to
// a file or to nothing): the index's save is refused at the first save of the profiles,
// and the player's notice is raised then, naming what stands there, as for any refused
// save; it is not held back to the end of the run.
TEST_F(ProfilesFolderInTheWayTest, AThingAtTheIndexsNameRaisesTheNoticeWhenItsSaveIsRefused)
{
    const struct {
        const char *name;
        const char *words;
        std::function<void(const std::string &at, const std::string &outside)> put;
    } things[] = {
        {"a folder", "a folder", [](const std::string &at, const std::string &) { fs::create_directories(at + "/kept"); }},
        {"a named pipe", "a named pipe",
         [](const std::string &at, const std::string &) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"a link to a folder", "a link to a folder",
         [](const std::string &at, const std::string &outside) {
             fs::create_directories(outside + "/a-folder");
             fs::create_symlink(outside + "/a-folder", at);
         }},
        {"a link to a file", "a link to a file",
         [](const std::string &at, const std::string &outside) {
             std::ofstream(outside + "/a-file") << "kept";
             fs::create_symlink(outside + "/a-file", at);
         }},
        {"a link to nothing", "a link that leads nowhere",
         [](const std::string &at, const std::string &outside) { fs::create_symlink(outside + "/nothing", at); }},
    };
    for (const auto &thing : things) {
        SCOPED_TRACE(thing.name);
        Forget();
        fs::remove_all(UserPath("profiles"));
        fs::remove_all(dir + "/outside");
        fs::create_directories(UserPath("profiles"));
        fs::create_directories(dir + "/outside");
        thing.put(UserPath("profiles/index.xml"), dir + "/outside");
        profile_man().LoadProfiles();
        ASSERT_NE(prof, nullptr) << datatest::Dump();
        std::string notice;
        // Nothing is saved at the start; the first save of the profiles is refused, and
        // told when refused.
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
        profile_man().SaveProfiles();
        EXPECT_TRUE(ChangeWaits("user://profiles/index.xml")) << datatest::Dump();
        ASSERT_TRUE(TakeFailedSaveNotice(&notice)) << datatest::Dump();
        EXPECT_EQ(notice.rfind("Your progress could not be saved: \"profiles/index.xml\" in the game's save folder", 0),
                  0u)
            << notice;
        EXPECT_NE(notice.find(std::string("it is ") + thing.words + ", not a file"), std::string::npos) << notice;
        fs::remove_all(UserPath("profiles"));
    }
}
