// A screen's script is its layout and the events script the layout names (UIEvents): an
// events script that is not there, does not compile or fails when it runs leaves the
// screen refused as its layout would, named with the events script and Lua's reason; the
// names are read from the shipped layouts. A handler of a shown screen that fails is
// said once at error level, in every mode, and the screen is taken away: the player is
// back on the screen beneath, told once; the failure was of that showing, so the next
// route shows the screen again (its set was built whole).
#include "tests/app/ui/ui_fixture.h"

#include "app/services/luaman.h"
#include "app/services/player-writer.h"
#include "app/services/prog.h"
#include "app/ui/transition.h"
#include "core/console.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

using namespace uitest;
using apptest::CountLogged;
using apptest::Logged;

namespace {

namespace fs = std::filesystem;

// The events scripts the shipped layouts name, read from each layout's UIEvents call.
std::set<std::string> ShippedEventsScripts()
{
    std::set<std::string> names;
    const fs::path ui = fs::path(ORVEX_SOURCE_DIR) / "content/ui";
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(ui)) {
        if (entry.path().extension() != ".lua")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string layout = text.str();
        const std::string call = "UIEvents (\"";
        const size_t at = layout.find(call);
        if (at == std::string::npos)
            continue;
        const size_t end = layout.find('"', at + call.size());
        names.insert(layout.substr(at + call.size(), end - at - call.size()));
    }
    return names;
}

// The ways an events script cannot be used: its text (null: not there) and the reason
// told after its name ("%s": the script's name).
struct Fault {
    const char *what;
    const char *text;
    const char *said;
};
const Fault kFaults[] = {
    {"does not compile", "function OnLoad ()\nthis is no Lua\n", "cannot be used: it does not compile: %s:2: "},
    {"fails when it runs", "function OnLoad () end\nerror (\"planted\")\n", "fails when it runs: %s:2: planted"},
    {"is not there", nullptr, "cannot be used: it is not there"},
};

std::string Said(const Fault &f, const std::string &script)
{
    std::string said = f.said;
    const size_t at = said.find("%s");
    if (at != std::string::npos)
        said.replace(at, 2, script);
    return said;
}

class ScreenScriptFaults : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
    }
};

TEST_F(ScreenScriptFaults, AnEventsScriptThatCannotBeUsedRefusesItsScreen)
{
    const std::set<std::string> scripts = ShippedEventsScripts();
    ASSERT_GT(scripts.size(), 30u) << "the shipped layouts read";
    int n = 0;
    for (const std::string &events : scripts) {
        for (const Fault &f : kFaults) {
            SCOPED_TRACE(events + " " + f.what);
            if (f.text)
                apptest::WriteFile(events, f.text);
            else
                fs::remove("app/native/" + events);
            const std::string name = "Faulted" + std::to_string(n++);
            ProbeScreen *s = MakeScreen(name.c_str(), ("UIEvents (\"" + events + "\")\nCreateComp (\"Button\", \"Back\")\n").c_str());
            ASSERT_NE(s->ui, nullptr);
            EXPECT_EQ(s->ui->broken_script, events);
            EXPECT_EQ(s->ui->broken.rfind(Said(f, events), 0), 0u) << s->ui->broken;
            const std::string told = "Screen '" + name + "' is not shown: its script " + events + " " + Said(f, events);
            sman.PushScreen(s, 0);
            EXPECT_FALSE(sman.IsScreenInStack(s));
            EXPECT_EQ(CountLogged(told), 1);
        }
        fs::remove("app/native/" + events);
    }
}

// A handler that fails (OnClick, OnEnter, OnUpdate as the screen comes and once it is
// shown; OnClick and OnLeave after the screen asked to leave), with and without developer
// mode: one error line with Lua's words and no warning; the screen leaves, the one beneath
// is on top again, the player is told once, in words true of what they saw: a screen that
// failed as it came "cannot be shown", one shown (said shown) "failed and was closed".
// Pushed again, it is shown again and answers, and failing again it is told again, once,
// and taken away again: one failed handler never leaves the screen refused for good.
TEST_F(ScreenScriptFaults, AFailingHandlerIsSaidOnceAndItsScreenTakenAway)
{
    struct Handler {
        const char *function;
        const char *events;
        void (*fail)(Screen *);  // null: the steps shown make it fail
        const char *told;        // what the notice says came of the screen
    };
    const char *kNotShown = "cannot be shown", *kFailed = "failed and was closed";
    auto tap_back = [](Screen *s) { sman.SendComponentClick(s->GetComp("Back"), s->ui); };
    const Handler handlers[] = {
        {"OnClick", "function OnClick (name) error (\"planted click\") end\n", tap_back, kFailed},
        // The screen had asked to leave (its back button closes it) before it failed.
        {"OnClick", "function OnClick (name) PopScreen () error (\"planted click\") end\n", tap_back, kFailed},
        {"OnLeave", "function OnClick (name) PopScreen () end\nfunction OnLeave () error (\"planted click\") end\n",
         tap_back, kFailed},
        {"OnEnter", "function OnEnter () error (\"planted click\") end\n", nullptr, kNotShown},
        // Its first call comes with the screen's entry, before anything of it is drawn.
        {"OnUpdate", "function OnUpdate (dt) error (\"planted click\") end\n", nullptr, kNotShown},
        // Once shown: a tap sets it failing (each showing starts sound).
        {"OnUpdate", "function OnEnter () failing = false end\nfunction OnClick (name) failing = true end\n"
                     "function OnUpdate (dt) if failing then error (\"planted click\") end end\n",
         tap_back, kFailed},
    };
    const unsigned char developer = prog.parms.developer_mode;
    int n = 0;
    for (const Handler &h : handlers) {
        for (unsigned char mode : {0, 1}) {
            SCOPED_TRACE(std::string(h.function) + (mode ? " developer" : ""));
            prog.parms.developer_mode = mode;
            const std::string events = "ui/failing-" + std::to_string(n) + "-events.lua";
            apptest::WriteFile(events, h.events);
            ProbeScreen *beneath = MakeScreen(("Beneath" + std::to_string(n)).c_str(), "CreateComp (\"Button\", \"Ok\")\n");
            const std::string name = "Failing" + std::to_string(n++);
            ProbeScreen *s =
                MakeScreen(name.c_str(), ("UIEvents (\"" + events + "\")\nCreateComp (\"Button\", \"Back\")\n").c_str());
            ASSERT_TRUE(s->ui->broken.empty()) << s->ui->broken;
            sman.PushScreen(beneath, 0);
            ResetFailedSaveNotice();
            const int errors = ov_con.level_count[2], warnings = ov_con.level_count[1];
            sman.PushScreen(s, 0);
            Steps(30, 0.05f);  // shown whole
            if (h.fail) {
                ASSERT_TRUE(s->shown) << "said shown before the tap";
                h.fail(s);
            }
            Steps(30, 0.05f);  // faded out and popped
            EXPECT_EQ(ov_con.level_count[2], errors + 1);
            EXPECT_EQ(ov_con.level_count[1], warnings);
            EXPECT_EQ(CountLogged(std::string("Unable to call '") + h.function + "': " + events + ":"), 1);
            EXPECT_FALSE(sman.IsScreenInStack(s));
            EXPECT_EQ(sman.PeekScreen(0), beneath);
            const std::string why = "its script " + events + " fails when it runs: " + events + ":";
            EXPECT_EQ(CountLogged("Screen '" + name + "' is taken away: " + why), 1);
            EXPECT_EQ(CountLogged("Screen '" + name + "' is not shown: "), 0);
            // The player told once: one notice waits, naming the screen, its script and why.
            std::string notice;
            EXPECT_TRUE(TakeFailedSaveNotice(&notice));
            EXPECT_EQ(notice.find("The screen '" + name + "' " + h.told + ": " + why), 0u) << notice;
            EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
            // Gone, it is not refused: the next route shows it again.
            for (int again = 1; again <= 2; again++) {
                SCOPED_TRACE("pushed again, " + std::to_string(again));
                sman.PushScreen(s, 0);
                EXPECT_TRUE(sman.IsScreenInStack(s));
                Steps(30, 0.05f);
                if (h.fail)
                    h.fail(s);
                Steps(30, 0.05f);
                EXPECT_FALSE(sman.IsScreenInStack(s));
                EXPECT_EQ(sman.PeekScreen(0), beneath);
                EXPECT_EQ(ov_con.level_count[2], errors + 1 + again);
                EXPECT_EQ(CountLogged("Screen '" + name + "' is taken away: " + why), 1 + again);
                EXPECT_TRUE(TakeFailedSaveNotice(&notice));
                EXPECT_EQ(notice.find("The screen '" + name + "' " + h.told + ": " + why), 0u) << notice;
                EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
            }
            EXPECT_EQ(CountLogged("Screen '" + name + "' is not shown: "), 0);
            sman.PopScreen(beneath, false);
            Steps(2, 0.05f);
        }
    }
    prog.parms.developer_mode = developer;
}

// A screen that, taken away, asks for a screen of its own (as the battle leaves for the
// menus and a result page leads on as its Continue would); none: the default's way.
class LeadingProbe : public ProbeScreen {
public:
    LeadingProbe(const char *name, const char *to) : ProbeScreen(name), to(to) {}
    void TakenAway() override
    {
        if (to)
            sman.SwitchScreen(to);
        else
            ProbeScreen::TakenAway();
    }
    const char *to;
};

// A screen whose OnEnter fails as a push or a switch brings it, taken away its own way or
// the default's: the player ends on the screen that way leads to, shown, told once; the
// screen taken away is never said shown, and nothing of the switch is left.
TEST_F(ScreenScriptFaults, AScreenTakenAwayAsItEntersLeadsWhereItsWayLeadsOnEveryRoute)
{
    struct Route {
        const char *what;
        bool switched;
        const char *leads_to;  // null: the default's way
        const char *ends_on;
    };
    const Route routes[] = {
        {"pushed, its way", false, "LedOnTo", "LedOnTo"},
        {"pushed, the default", false, nullptr, "From"},
        {"switched to, its way", true, "LedOnTo", "LedOnTo"},
        {"switched to, the default", true, nullptr, "MainMenu"},
    };
    apptest::WriteFile("ui/fw/screen-transition.lua", "CreateComp (\"Rectangle\", \"curtain\")\n");
    screen_transition.FreeUI();
    Screen::PreLoadScreen(&screen_transition);
    screen_transition.LoadUI("ui/fw/screen-transition.lua");
    MakeScreen("MainMenu", "CreateComp (\"Button\", \"Ok\")\n");
    MakeScreen("LedOnTo", "CreateComp (\"Button\", \"Ok\")\n");
    int n = 0;
    for (const Route &r : routes) {
        SCOPED_TRACE(r.what);
        ProbeScreen *from = MakeScreen(("From" + std::to_string(n)).c_str(), "CreateComp (\"Button\", \"Ok\")\n");
        const std::string name = "Entering" + std::to_string(n);
        const std::string events = "ui/entering-" + std::to_string(n++) + "-events.lua";
        apptest::WriteFile(events, "function OnEnter () error (\"planted enter\") end\n");
        apptest::WriteFile("ui/" + name + ".lua", "UIEvents (\"" + events + "\")\nCreateComp (\"Button\", \"Back\")\n");
        LeadingProbe *s = new LeadingProbe(name.c_str(), r.leads_to);
        screens_.push_back(s);
        s->LoadUI(("ui/" + name + ".lua").c_str());
        Screen::PreLoadScreen(s);
        ASSERT_TRUE(s->ui->broken.empty()) << s->ui->broken;
        sman.PushScreen(from, 0);
        for (int i = 0; i < 30 && !from->shown; i++)
            PumpFrame();
        ASSERT_TRUE(from->shown);
        ResetFailedSaveNotice();
        if (r.switched)
            sman.SwitchScreen(name.c_str());
        else
            sman.PushScreen(s, 0);
        Screen *end = strcmp(r.ends_on, "From") == 0 ? from : Screen::GetScreen(r.ends_on);
        // Waited for as a script driving the program waits: the screen it ends on said shown.
        for (int i = 0; i < 300 && !(sman.PeekScreen(0) == end && end->shown && sman.stack.Count() == 1); i++)
            PumpFrame();
        EXPECT_EQ(sman.PeekScreen(0), end) << (sman.PeekScreen(0) ? sman.PeekScreen(0)->name : "nothing");
        EXPECT_TRUE(end->shown);
        EXPECT_EQ(sman.stack.Count(), 1);
        EXPECT_FALSE(sman.IsScreenInStack(s));
        EXPECT_FALSE(sman.IsScreenInStack(&screen_transition));
        EXPECT_EQ(CountLogged("Screen '" + name + "' shown."), 0);
        EXPECT_EQ(CountLogged("Screen '" + name + "' is taken away: its script " + events + " fails when it runs"), 1);
        std::string notice;
        EXPECT_TRUE(TakeFailedSaveNotice(&notice));
        EXPECT_EQ(notice.find("The screen '" + name + "' cannot be shown: "), 0u) << notice;
        EXPECT_FALSE(TakeFailedSaveNotice(&notice)) << notice;
        sman.PopScreen(end, false);
        PumpFrame();
    }
}

// The notice's last sentence is true of every script it names: a shipped script is the
// game's files to restore, a developer edit the developer's to mend or remove, counted by
// script (screens sharing one script have one to mend); the start's notice ends with it.
TEST_F(ScreenScriptFaults, TheNoticesFixIsTrueOfEachScriptItNames)
{
    const char kShipped[] = "Restore the game's files, or put back the shipped script";
    const char kEdit[] = "the developer edit, or remove it to use the shipped script";
    const std::string a = "ui/a-events.lua", b = "ui/b-events.lua", edit = "user://dev-edits/";
    const struct {
        std::vector<std::string> scripts;
        std::string fix;
    } cases[] = {
        {{a}, std::string(kShipped) + "."},
        {{a, a}, std::string(kShipped) + "."},
        {{a, b}, std::string(kShipped) + "s."},
        {{edit + a}, std::string("Mend ") + kEdit + "."},
        {{edit + a, edit + a}, std::string("Mend ") + kEdit + "."},
        {{edit + a, edit + b}, "Mend the developer edits, or remove them to use the shipped scripts."},
        {{a, edit + b}, std::string(kShipped) + "; mend " + kEdit + "."},
        {{b, a, edit + a, edit + b}, std::string(kShipped) + "s; mend the developer edits, or remove them to use the "
                                                                 "shipped scripts."},
    };
    for (const auto &c : cases) {
        std::vector<std::unique_ptr<UISet>> sets;
        std::vector<const UISet *> named;
        for (const std::string &script : c.scripts) {
            sets.push_back(std::make_unique<UISet>("ui/layout.lua"));
            sets.back()->broken = "fails when it runs";
            sets.back()->broken_script = script;
            named.push_back(sets.back().get());
        }
        EXPECT_EQ(ScreenMan::ScriptsFix(named), c.fix);
        const std::string notice = ScreenMan::ScreensNotWholeNotice(named);
        EXPECT_EQ(notice.substr(notice.size() - c.fix.size() - 2), ". " + c.fix) << notice;
    }
}

}  // namespace
