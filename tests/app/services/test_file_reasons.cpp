// The file rule of the player's files, told with the true reason: a file whose way is
// blocked (a folder on it that refuses to be searched, or a link) cannot be reached; it
// is said as such naming that folder, is not called damaged, nothing is kept aside, it is
// not written over while it has not been read, and a save that would keep it aside says
// why it cannot be written, whether a file is at the name or not. Each folder on the way
// is tried in turn, generated from the file's own path, from the player data down. The
// permission cases drop the thread's file-permission capabilities, so that root meets a
// mode 000 folder as an ordinary user does.
#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/damaged-files.h"
#include "app/services/player-writer.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/permissions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using datatest::DataTest;

namespace {

namespace fs = std::filesystem;

const char kFile[] = "user://saves/slot/progress.dat";
// The file is one of the player's, as every service registers its own.
const PlayerFile kSlotFiles("saves/slot/*.dat");

// How the way to the file is blocked at one folder, and how the folder is then named.
enum class Block { Unsearchable, Link };

class FileReasonsTest : public DataTest {
protected:
    void SetUp() override
    {
        DataTest::SetUp();
        ReleaseHeldFiles();
        file_ = fs::path(UserPath("saves/slot/progress.dat")).lexically_normal().string();
        fs::create_directories(fs::path(file_).parent_path());
        // The folders on the way, from the player data ("data") down to the one that
        // holds the file.
        const fs::path data = fs::path(dir) / "data";
        for (fs::path at = fs::path(file_).parent_path(); at.string().size() >= data.string().size();
             at = at.parent_path())
            folders_.insert(folders_.begin(), at.string());
        ASSERT_EQ(folders_.front(), data.string());
    }
    void TearDown() override
    {
        ReleaseHeldFiles();
        DataTest::TearDown();
    }

    // Blocks the way at the folder; the returned object clears it again when destroyed.
    std::shared_ptr<void> BlockAt(const std::string &folder, Block block)
    {
        if (block == Block::Unsearchable) {
            EXPECT_EQ(chmod(folder.c_str(), 0), 0);
            auto as_a_user = std::make_shared<PermissionsEnforced>();
            return std::shared_ptr<void>(nullptr, [folder, as_a_user](void *) mutable {
                as_a_user.reset();
                chmod(folder.c_str(), 0755);
            });
        }
        const std::string away = folder + "-away";
        const std::string outside = dir + "/outside";
        fs::create_directories(outside);
        fs::rename(folder, away);
        fs::create_directory_symlink(outside, folder);
        return std::shared_ptr<void>(nullptr, [folder, away](void *) {
            fs::remove(folder);
            fs::rename(away, folder);
        });
    }

    // The words that name the folder as what blocks the way, in the log's error lines.
    std::string Blocker(const std::string &folder, Block block) const
    {
        const std::string last = fs::path(folder).filename().string();
        return block == Block::Unsearchable ? last + "' cannot be searched: Permission denied"
                                            : last + "' is a link to a folder in the way";
    }

    // The player data is held by the run from its start: swapping it for a link later
    // changes nothing the program reaches (a folder's permissions still apply to it).
    bool HeldAgainstLinks(const std::string &folder, Block block) const
    {
        return block == Block::Link && folder == folders_.front();
    }

    std::string file_;
    std::vector<std::string> folders_;
};

int Count(const std::string &fragment)
{
    return datatest::CountContaining(fragment);
}

// A file read while its way is blocked cannot be reached: said naming the folder (never
// "there but cannot be read"), kept as it is, no copy made, and a save of it refused with
// that reason while the way is blocked and until the file has been read once the way is
// clear; then the save goes through. The file itself of mode 000 is still one that is
// there but cannot be read.
TEST_F(FileReasonsTest, AFileBeyondABlockedFolderCannotBeReachedAndIsNotDamaged)
{
    for (Block block : {Block::Unsearchable, Block::Link}) {
        for (const std::string &folder : folders_) {
            SCOPED_TRACE(folder + (block == Block::Unsearchable ? " unsearchable" : " a link"));
            if (HeldAgainstLinks(folder, block))
                continue;
            ASSERT_TRUE(WriteNative(file_, "the player's progress"));
            datatest::ClearMessages();
            ResetFailedSaveNotice();
            {
                auto blocked = BlockAt(folder, block);
                long size = 0;
                bool unreadable = false;
                char *data = ReadWholeFile(kFile, &size, &unreadable);
                EXPECT_EQ(data, nullptr);
                free(data);
                EXPECT_TRUE(unreadable);
                EXPECT_EQ(Count("The file '" + std::string(kFile) + "' cannot be reached ("), 1) << datatest::Dump();
                EXPECT_EQ(Count(Blocker(folder, block)), 1) << datatest::Dump();
                EXPECT_EQ(Count("there but cannot be read"), 0) << datatest::Dump();
                EXPECT_FALSE(SaveFileReplacing(kFile, "new", 3, true));
                EXPECT_EQ(Count("Unable to save '" + std::string(kFile) + "': '"), 1) << datatest::Dump();
                EXPECT_EQ(Count(Blocker(folder, block)), 2) << datatest::Dump();
                std::string notice;
                EXPECT_TRUE(TakeFailedSaveNotice(&notice));
                // Beneath the save folder the folder is named as the player finds it there.
                const std::string base = fs::path(UserPath("x")).lexically_normal().parent_path().string() + "/";
                const std::string named =
                    folder.compare(0, base.size(), base) == 0 ? "the folder \"" + folder.substr(base.size()) + "\" " : "";
                if (block == Block::Unsearchable) {
                    EXPECT_NE(notice.find(named + "cannot be searched (Permission denied). Let the game read and "
                                                  "write there, then play on."),
                              std::string::npos)
                        << notice;
                } else {
                    EXPECT_NE(notice.find("is a link to a folder in the way. Remove it, then play on."), std::string::npos) << notice;
                }
            }
            // The way clear: not written over before it has been read.
            EXPECT_FALSE(SaveFileReplacing(kFile, "new", 3, true));
            EXPECT_EQ(ReadNative(file_), "the player's progress");
            long size = 0;
            char *data = ReadWholeFile(kFile, &size, nullptr);
            ASSERT_NE(data, nullptr);
            free(data);
            EXPECT_TRUE(SaveFileReplacing(kFile, "new", 3, true));
            EXPECT_EQ(ReadNative(file_), "new");
            EXPECT_FALSE(ExistsNative(file_ + ".bad"));
            EXPECT_EQ(Count("damaged"), 0) << datatest::Dump();
            EXPECT_EQ(Count("kept aside"), 0) << datatest::Dump();
        }
    }
    // The file itself of mode 000: there, but it cannot be read.
    ASSERT_EQ(chmod(file_.c_str(), 0), 0);
    datatest::ClearMessages();
    {
        PermissionsEnforced as_a_user;
        long size = 0;
        bool unreadable = false;
        EXPECT_EQ(ReadWholeFile(kFile, &size, &unreadable), nullptr);
        EXPECT_TRUE(unreadable);
    }
    ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
    EXPECT_EQ(Count("The file '" + std::string(kFile) + "' is there but cannot be read (Permission denied)"), 1)
        << datatest::Dump();
    EXPECT_EQ(Count("cannot be reached"), 0) << datatest::Dump();
}

// A save that would first keep a damaged file aside, with the way to it blocked: with a
// file at the name or none, it is refused for the folder that blocks the way, never as a
// damaged file that could not be kept aside; nothing is made beyond the folder. A file
// that is there and cannot be read is still the damaged file that could not be kept.
TEST_F(FileReasonsTest, ASaveWithNothingToKeepAsideSaysWhyItCannotBeWritten)
{
    for (Block block : {Block::Unsearchable, Block::Link}) {
        for (const bool there : {true, false}) {
            for (const std::string &folder : folders_) {
                SCOPED_TRACE(folder + (block == Block::Unsearchable ? " unsearchable" : " a link") +
                             (there ? ", a file at the name" : ", nothing at the name"));
                if (HeldAgainstLinks(folder, block))
                    continue;
                if (there)
                    ASSERT_TRUE(WriteNative(file_, "damaged"));
                else
                    fs::remove(file_);
                datatest::ClearMessages();
                ResetFailedSaveNotice();
                {
                    auto blocked = BlockAt(folder, block);
                    std::string kept_as;
                    EXPECT_FALSE(KeepAsideBeforeWriting(kFile, &kept_as));
                    EXPECT_EQ(kept_as, "");
                }
                EXPECT_EQ(Count("Unable to save '" + std::string(kFile) + "': '"), 1) << datatest::Dump();
                EXPECT_EQ(Count(Blocker(folder, block)), 1) << datatest::Dump();
                EXPECT_EQ(Count("could not be kept aside"), 0) << datatest::Dump();
                std::string notice;
                EXPECT_TRUE(TakeFailedSaveNotice(&notice));
                EXPECT_NE(notice.find("could not be written: "), std::string::npos) << notice;
                EXPECT_EQ(ExistsNative(file_), there);
                EXPECT_FALSE(ExistsNative(file_ + ".bad"));
                EXPECT_FALSE(ExistsNative(dir + "/outside/progress.dat.bad"));
            }
        }
    }
    // Nothing at the name and the way clear: nothing to keep, the save may go on.
    fs::remove(file_);
    datatest::ClearMessages();
    std::string kept_as = "x";
    EXPECT_TRUE(KeepAsideBeforeWriting(kFile, &kept_as));
    EXPECT_EQ(kept_as, "");
    EXPECT_EQ(Count("Unable to save"), 0) << datatest::Dump();
    // The file there of mode 000: the damaged file that could not be kept aside.
    ASSERT_TRUE(WriteNative(file_, "damaged"));
    ASSERT_EQ(chmod(file_.c_str(), 0), 0);
    {
        PermissionsEnforced as_a_user;
        EXPECT_FALSE(KeepAsideBeforeWriting(kFile, &kept_as));
    }
    ASSERT_EQ(chmod(file_.c_str(), 0644), 0);
    EXPECT_EQ(Count("Unable to save '" + std::string(kFile) + "': the damaged file it would replace could not be kept "
                    "aside (Permission denied)"),
              1)
        << datatest::Dump();
}

}  // namespace
