// The player's notice of a failed save: a failed write of a player file reaches the
// screen as the game's message popup "PopupOk" with "Your progress could not be saved:
// <reason>", once per run, when the screens have settled; a program file (res://) is
// only logged.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/filehelpers.h"
#include "app/ui/save-notice.h"

using namespace uitest;

namespace {

class SaveNotice : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
        ResetFailedSaveNotice();
        menu = MakeScreen("Menu");
        popup = MakeScreen("PopupOk");
        sman.all_screens_preloaded.store(true);
        sman.PushScreen(menu, 0);
        Steps(30, 0.05f);  // faded in
        calls.clear();
    }
    void TearDown() override
    {
        ResetFailedSaveNotice();
        UITest::TearDown();
    }
    ProbeScreen *menu = nullptr;
    ProbeScreen *popup = nullptr;
};

TEST_F(SaveNotice, FailedPlayerSaveIsShownOnceThroughTheMessagePopup)
{
    ReportFailedSave("user://profiles/1.xml", "No space left on device");
    ReportFailedSave("user://user/save-15.dat", "Read-only file system");
    Steps(1, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), popup);
    EXPECT_EQ(CallsOf("PopupOk:Message"),
              (std::vector<std::string>{"PopupOk:Message null text Your progress could not be saved: "
                                        "\"profiles/1.xml\" in the game's save folder could not be written (No space "
                                        "left on device). Free some space on the device, then play on."}));
    // Closed by the player; later failures in the same run are only logged.
    sman.PopScreen(popup, false);
    Steps(10, 0.05f);
    ReportFailedSave("user://profiles/index.xml", "No space left on device");
    Steps(10, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), menu);
    EXPECT_EQ(CallsOf("PopupOk:Message").size(), 1u);
    EXPECT_EQ(CallsOf("PopupOk:Enter").size(), 1u);
}

// The notice names the file where it is in the player's folder, what failed and why, and
// what helps with that reason, in sentences.
TEST(SaveNoticeText, NamesTheFileWhatFailedAndWhatHelps)
{
    // Each text: "Your progress could not be saved: "<shown>" in the game's save folder
    // <failed>. <help>, then play on."
    struct Case {
        const char *name, *reason;
        FailedStep step;
        const char *shown, *failed, *help;
    };
    const Case kCases[] = {
        {"user://user/stats-v111.dat", "No space left on device", FailedStep::Write, "user/stats-v111.dat",
         "could not be written (No space left on device)", "Free some space on the device"},
        {"user://profiles/index.xml", "Read-only file system", FailedStep::Write, "profiles/index.xml",
         "could not be written (Read-only file system)", "Let the game read and write there"},
        {"user://user/save-15.dat", "Permission denied", FailedStep::KeepAside, "user/save-15.dat",
         "cannot be read or is damaged, and no copy of it could be kept (Permission denied)",
         "Let the game read and write there"},
        {"user://profiles/1.xml", "Is a directory", FailedStep::KeepAside, "profiles/1.xml",
         "cannot be read or is damaged, and no copy of it could be kept (Is a directory)", "Remove what is in the way"},
        {"user://profiles/2.xml", "File too large", FailedStep::KeepAside, "profiles/2.xml",
         "cannot be read or is damaged, and no copy of it could be kept (File too large)",
         "Free some space or remove what is in the way"},
        {"user://user/save-15.dat", "Operation not permitted", FailedStep::Delete, "user/save-15.dat",
         "could not be deleted (Operation not permitted)", "Let the game read and write there"},
        {"user://talvik-news.txt", "", FailedStep::Write, "talvik-news.txt", "could not be written (unknown error)",
         "Free some space or remove what is in the way"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SaveNoticeText(c.name, c.reason, c.step), std::string("Your progress could not be saved: \"") +
                                                                c.shown + "\" in the game's save folder " + c.failed +
                                                                ". " + c.help + ", then play on.");
    }
}

TEST_F(SaveNotice, ProgramFilesAreNotThePlayersProgress)
{
    ReportFailedSave("res://language-new-strings.xml", "Read-only file system");
    Steps(5, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), menu);
    EXPECT_TRUE(CallsOf("PopupOk").empty());
}

// The notice waits while screens are still loading, fading in or leaving, and comes
// once they have settled.
TEST_F(SaveNotice, WaitsForTheScreensToSettle)
{
    ReportFailedSave("user://profiles/1.xml", "No space left on device");
    ProbeScreen *loading = MakeScreen("Loading");
    sman.PushScreen(loading, 0);
    Steps(30, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), loading) << "not over the loading screen";
    sman.PopScreen(loading, false);
    ProbeScreen *next = MakeScreen("Next");
    sman.PushScreen(next, 0);
    Steps(1, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), next) << "not while the top screen fades in";
    sman.all_screens_preloaded.store(false);
    Steps(30, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), next) << "not before every screen is preloaded";
    sman.all_screens_preloaded.store(true);
    Steps(1, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), popup);
    EXPECT_EQ(CallsOf("PopupOk:Message").size(), 1u);
}

}  // namespace
