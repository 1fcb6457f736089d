// The player's notice of a failed save: a failed write of a player file reaches the
// screen as the game's message popup "PopupOk" with "Your progress could not be saved:
// <reason>", once per run, when the screens have settled; a program file (res://) is
// only logged.
#include "tests/app/ui/ui_fixture.h"

#include "app/services/filehelpers.h"
#include "app/services/player-writer.h"
#include "app/services/prog.h"
#include "app/ui/save-notice.h"
#include "platform/headless.h"

#include <errno.h>

#include <functional>

using namespace uitest;

namespace {

FileFailure Because(int error, const char *in_the_way = "", FileKind what = FileKind::Unknown)
{
    FileFailure why;
    why.error = error;
    why.in_the_way = in_the_way;
    why.what = what;
    return why;
}

// A folder on the way to the file that refuses to be searched.
FileFailure CannotSearch(int error, const char *folder)
{
    FileFailure why = Because(error, folder, FileKind::Folder);
    why.unsearchable = true;
    return why;
}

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
    // Every notice the popup shows until none waits, each closed as its "OK" does.
    std::vector<std::string> ReadEveryNotice()
    {
        const std::string shown = "PopupOk:Message null text ";
        std::vector<std::string> read;
        for (int i = 0; i < 8; i++) {
            Steps(2, 0.05f);
            if (sman.PeekScreen(0) != popup)
                break;
            const std::vector<std::string> said = CallsOf("PopupOk:Message");
            if (said.empty() || said.back().compare(0, shown.size(), shown) != 0)
                break;
            read.push_back(said.back().substr(shown.size()));
            calls.clear();
            sman.CloseScreen(popup);
            Steps(10, 0.05f);
        }
        return read;
    }
    ProbeScreen *menu = nullptr;
    ProbeScreen *popup = nullptr;
};

TEST_F(SaveNotice, FailedPlayerSaveIsShownOnceThroughTheMessagePopup)
{
    ReportFailedSave("user://profiles/1.xml", Because(ENOSPC));
    ReportFailedSave("user://user/save-15.dat", Because(EROFS));
    Steps(1, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), popup);
    EXPECT_EQ(CallsOf("PopupOk:Message"),
              (std::vector<std::string>{"PopupOk:Message null text Your progress could not be saved: "
                                        "\"profiles/1.xml\" in the game's save folder could not be written (No space "
                                        "left on device). Free some space on the device, then play on."}));
    // Closed by the player; later failures in the same run are only logged.
    sman.CloseScreen(popup);  // its own close, as its "OK" does
    Steps(10, 0.05f);
    ReportFailedSave("user://profiles/index.xml", Because(ENOSPC));
    Steps(10, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), menu);
    EXPECT_EQ(CallsOf("PopupOk:Message").size(), 1u);
    EXPECT_EQ(CallsOf("PopupOk:Enter").size(), 1u);
}

// The notice names the file where it is in the player's folder, what failed and why, what
// stands in the way and where (the file itself, its ".tmp" sibling, a folder of its path,
// the kept copy's name), and the help that follows the reason: what is in the way is
// named to be removed; no space, free space; no permission, allow it; never "free some
// space" for what no space would help.
TEST(SaveNoticeText, NamesTheFileWhatFailedWhatIsInTheWayAndWhatHelps)
{
    // Each text: "Your progress could not be saved: "<shown>" in the game's save folder
    // <failed> (<reason>). <help>, then play on."
    struct Case {
        const char *name;
        FileFailure why;
        FailedStep step;
        const char *shown, *failed, *help;
    };
    const Case kCases[] = {
        {"user://user/stats-v111.dat", Because(ENOSPC), FailedStep::Write, "user/stats-v111.dat",
         "could not be written (No space left on device)", "Free some space on the device"},
        {"user://profiles/index.xml", Because(EROFS), FailedStep::Write, "profiles/index.xml",
         "could not be written (Read-only file system)", "Let the game read and write there"},
        {"user://profiles/index.xml", Because(EISDIR, "user://profiles/index.xml.tmp", FileKind::Folder),
         FailedStep::Write, "profiles/index.xml",
         "could not be written: \"profiles/index.xml.tmp\" is a folder in the way (Is a directory)",
         "Remove it"},
        {"user://user/save-15.dat", Because(EACCES), FailedStep::KeepAside, "user/save-15.dat",
         "cannot be read or is damaged, and no copy of it could be kept (Permission denied)",
         "Let the game read and write there"},
        {"user://profiles/1.xml", Because(EISDIR, "user://profiles/1.xml", FileKind::Folder), FailedStep::KeepAside,
         "profiles/1.xml",
         "cannot be read or is damaged, and no copy of it could be kept: it is a folder, not a file (Is a directory)",
         "Remove it"},
        {"user://profiles/1.xml", Because(EISDIR, "user://profiles/1.xml.bad", FileKind::Folder),
         FailedStep::KeepAside, "profiles/1.xml",
         "cannot be read or is damaged, and no copy of it could be kept: \"profiles/1.xml.bad\" is a folder in the "
         "way (Is a directory)",
         "Remove it"},
        {"user://leaderboards-db.xml", Because(EINVAL, "user://leaderboards-db.xml", FileKind::Device),
         FailedStep::KeepAside, "leaderboards-db.xml",
         "cannot be read or is damaged, and no copy of it could be kept: it is a device, not a file",
         "Remove it"},
        {"user://user/config.dat", Because(EINVAL, "user://user/config.dat.tmp", FileKind::Pipe), FailedStep::Write,
         "user/config.dat", "could not be written: \"user/config.dat.tmp\" is a named pipe in the way",
         "Remove it"},
        // The opener's refusal of a link: its number's words ("Too many levels of symbolic
        // links") are not told; the kind is the reason.
        {"user://profiles/1.xml", Because(ELOOP, "user://profiles/1.xml", FileKind::Link), FailedStep::KeepAside,
         "profiles/1.xml", "cannot be read or is damaged, and no copy of it could be kept: it is a link, not a file",
         "Remove it"},
        {"user://profiles/index.xml", Because(ENOTDIR, "user://profiles", FileKind::File), FailedStep::Folder,
         "profiles/index.xml",
         "cannot be saved, as its folder \"profiles\" cannot be made: \"profiles\" is a file in the way (Not a directory)",
         "Remove it"},
        // A folder on the way that cannot be searched is no thing to remove: the way is let.
        {"user://user/config.dat", CannotSearch(EACCES, "user://user"), FailedStep::Write, "user/config.dat",
         "could not be written: the folder \"user\" cannot be searched (Permission denied)",
         "Let the game read and write there"},
        {"user://profiles/2.xml", Because(EFBIG), FailedStep::KeepAside, "profiles/2.xml",
         "cannot be read or is damaged, and no copy of it could be kept (File too large)",
         "Move the file out of the game's save folder"},
        {"user://user/save-15.dat", Because(EPERM), FailedStep::Delete, "user/save-15.dat",
         "could not be deleted (Operation not permitted)", "Let the game read and write there"},
        {"user://user/save-15.dat", Because(EINVAL), FailedStep::Write, "user/save-15.dat",
         "could not be written (Invalid argument)", "Look at that file in the game's save folder"},
        {"user://talvik-news.txt", FailureInWords(""), FailedStep::Write, "talvik-news.txt",
         "could not be written (unknown error)", "Look at that file in the game's save folder"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.why.Reason());
        const std::string text = SaveNoticeText(c.name, c.why, c.step);
        EXPECT_EQ(text, std::string("Your progress could not be saved: \"") + c.shown + "\" in the game's save folder " +
                            c.failed + ". " + c.help + ", then play on.");
        // Space helps only with a full disk.
        if (c.why.error != ENOSPC) {
            EXPECT_EQ(text.find("space"), std::string::npos) << text;
        }
    }
}

TEST_F(SaveNotice, ProgramFilesAreNotThePlayersProgress)
{
    ReportFailedSave("res://language-new-strings.xml", Because(EROFS));
    Steps(5, 0.05f);
    EXPECT_EQ(sman.PeekScreen(0), menu);
    EXPECT_TRUE(CallsOf("PopupOk").empty());
}

// The notice waits while screens are still loading, fading in or leaving, and comes
// once they have settled.
TEST_F(SaveNotice, WaitsForTheScreensToSettle)
{
    ReportFailedSave("user://profiles/1.xml", Because(ENOSPC));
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

// A switch of screens under way (the battle's loader road back to the menus, which sweeps
// every screen away when it hands over) never takes the notice with it: shown over the
// road, it stays on top when the road goes, until the player closes it.
TEST_F(SaveNotice, StaysWhenTheScreensSwitchBeneathIt)
{
    ProbeScreen *road = MakeScreen("LoaderTransition");
    sman.PushScreen(road, 0);
    Steps(30, 0.05f);
    ReportFailedSave("user://profiles/1.xml", Because(ENOSPC));
    Steps(30, 0.05f);
    ASSERT_EQ(sman.PeekScreen(0), popup) << "shown over the road";
    sman.PopScreen(road, false);
    sman.PopAllScreens();
    for (int i = 0; i < 40; i++) {
        Steps(1, 0.05f);
        ASSERT_TRUE(sman.IsScreenInStack(popup)) << "swept away unread, step " << i;
    }
    EXPECT_EQ(sman.PeekScreen(0), popup) << "the notice went unread";
    EXPECT_EQ(CallsOf("PopupOk:Message").size(), 1u);
}

// Screens refused one after the other before the player could read the first (a won
// battle's result page and the unlock page it leads on to): each is told, the second
// once the first is closed, in the order refused; the same refusal again while it waits
// is not told twice.
TEST_F(SaveNotice, EachScreenRefusedIsToldInTurn)
{
    ProbeScreen *won = MakeScreen("WonPage", "UIEvents (\"ui/no-such-won-events.lua\")\n");
    ProbeScreen *unlock = MakeScreen("UnlockPage", "UIEvents (\"ui/no-such-unlock-events.lua\")\n");
    ASSERT_FALSE(won->ui->broken.empty());
    ASSERT_FALSE(unlock->ui->broken.empty());
    sman.PushScreen(won, 0);
    sman.PushScreen(unlock, 0);
    sman.PushScreen(won, 0);
    for (const char *name : {"WonPage", "UnlockPage"}) {
        SCOPED_TRACE(name);
        Steps(2, 0.05f);
        ASSERT_EQ(sman.PeekScreen(0), popup);
        const std::vector<std::string> said = CallsOf("PopupOk:Message");
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said.back().find(std::string("The screen '") + name + "' cannot be shown: "), std::string::npos)
            << said.back();
        sman.CloseScreen(popup);
        Steps(10, 0.05f);
    }
    EXPECT_EQ(sman.PeekScreen(0), menu);
    EXPECT_EQ(CallsOf("PopupOk:Message").size(), 2u);
}

// A refusal of a save or a read raised while the notice of something else waits unread
// (a screen refused at the start, a new profile's name, what a page could not show) takes
// nothing's place: every notice reaches the player, the earlier first, whatever stands
// in the way of the file and whatever waited before it.
TEST_F(SaveNotice, ARefusalRaisedAfterAnotherNoticeIsToldAfterIt)
{
    const std::string screens = "A screen of the game cannot be shown: the screen 'Play' (its script ui/play-menu.lua "
                                "fails when it runs). The game goes on without it.";
    const std::string sentence = "Your new profile is saved as \"profiles/2.xml\" in the game's save folder.";
    struct Before {
        const char *what;
        std::function<void()> raise;
        std::vector<std::string> told;  // read before the refusal, in order
    };
    const std::vector<Before> befores = {
        {"a notice raised", [&] { RaisePlayerNotice(screens); }, {screens}},
        {"a sentence with none waiting", [&] { AddToPlayerNotice(sentence); }, {sentence}},
        {"two notices raised", [&] { RaisePlayerNotice(screens); RaisePlayerNotice(sentence); }, {screens, sentence}},
        {"a notice joined by a sentence",
         [&] {
             RaisePlayerNotice(screens);
             AddToPlayerNotice(sentence);
         },
         {screens + " " + sentence}},
        // The progress saved now, unread, with a sentence added: the refusal makes the
        // first untrue, the sentence stays.
        {"a sentence added to the progress saved now",
         [&] {
             ReportFailedSave("user://profiles/1.xml", Because(ENOSPC));
             ASSERT_EQ(ReadEveryNotice().size(), 1u);
             TellSaveMadeAfterAll("user://profiles/1.xml", {}, false);
             AddToPlayerNotice(sentence);
         },
         {sentence}},
    };
    // What stands in the way, and the step it refuses.
    struct Refusal {
        const char *what;
        const char *name;
        FileFailure why;
        FailedStep step;
    };
    const Refusal refusals[] = {
        {"a pipe at the saved battle", "user://user/save-15.dat", Because(0, "user://user/save-15.dat", FileKind::Pipe),
         FailedStep::Read},
        {"a folder at the saved battle", "user://user/save-15.dat",
         Because(EISDIR, "user://user/save-15.dat", FileKind::Folder), FailedStep::Read},
        {"a full disk under a profile", "user://profiles/3.xml", Because(ENOSPC), FailedStep::Write},
        {"a file at a profile's folder", "user://profiles/3.xml", Because(ENOTDIR, "user://profiles", FileKind::File),
         FailedStep::Folder},
    };
    for (const Before &before : befores) {
        for (const Refusal &refusal : refusals) {
            SCOPED_TRACE(std::string(before.what) + ", then " + refusal.what);
            ResetFailedSaveNotice();
            calls.clear();
            before.raise();
            RaiseFailedSaveNotice(refusal.name, refusal.why, refusal.step);
            std::vector<std::string> expected = before.told;
            expected.push_back(SaveNoticeText(refusal.name, refusal.why, refusal.step));
            EXPECT_EQ(ReadEveryNotice(), expected);
            EXPECT_EQ(sman.PeekScreen(0), menu) << "the player goes on";
        }
    }
}

// What was added to a refusal's notice, or raised behind it, is not the refusal's: when
// the refusal is taken back unread (its file saved after all, or saved by the next act),
// the rest still reaches the player, in its order.
TEST_F(SaveNotice, WhatWaitedWithARefusalStaysWhenItIsTakenBack)
{
    const std::string unlocked = "Unlocked: Survival.", screens = "The screen 'Shop' cannot be shown.";
    const char name[] = "user://profiles/1.xml";
    const std::vector<std::function<void()>> takes_back = {
        [&] { TellSaveMadeAfterAll(name, {}, false); },
        [&] { TellRefusedSaveSuperseded(name, {}); },
        [&] { TellFileSavedNow(name, {}); },
    };
    for (size_t i = 0; i < takes_back.size(); i++) {
        SCOPED_TRACE(i);
        ResetFailedSaveNotice();
        calls.clear();
        ReportFailedSave(name, Because(ENOSPC));
        AddToPlayerNotice(unlocked);
        RaisePlayerNotice(screens);
        takes_back[i]();
        EXPECT_EQ(ReadEveryNotice(), (std::vector<std::string>{unlocked, screens}));
        EXPECT_EQ(sman.PeekScreen(0), menu);
    }
}

// The developer's fast speeds (the fast-forward switch; Q held) play many steps a frame:
// a screen refused in such a frame is told at the end of that frame, as at normal speed,
// not once the fast speed is switched off (a battle played on fast under a refused offer
// went on to its end before the player was told).
TEST_F(SaveNotice, ARefusalIsToldInTheFrameAtTheDevelopersFastSpeeds)
{
    ASSERT_TRUE(prog.parms.developer_mode);
    for (const char *way : {"fast-forward", "Q held"}) {
        SCOPED_TRACE(way);
        const std::string name = std::string("Refused ") + way;
        ProbeScreen *refused = MakeScreen(name.c_str(), "UIEvents (\"ui/no-such-events.lua\")\n");
        ASSERT_FALSE(refused->ui->broken.empty());
        if (way[0] == 'f')
            sman.fast_forward = true;
        else
            ASSERT_TRUE(ovdev::headless::inject_key('Q', true));
        PumpEvents();
        sman.PushScreen(refused, 0);
        Steps(1, 0.016f);
        EXPECT_EQ(sman.PeekScreen(0), popup) << "told in the frame";
        const std::vector<std::string> said = CallsOf("PopupOk:Message");
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said.back().find("The screen '" + name + "' cannot be shown: "), std::string::npos)
            << said.back();
        sman.fast_forward = false;
        ASSERT_TRUE(ovdev::headless::inject_key('Q', false));
        PumpEvents();
        sman.CloseScreen(popup);
        Steps(10, 0.05f);
        ASSERT_EQ(sman.PeekScreen(0), menu);
        calls.clear();
    }
}

}  // namespace
