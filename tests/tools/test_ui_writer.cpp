// The UI script writer: byte-exact scripts, where the file goes under user://dev-edits/,
// export then run then export giving the same bytes, and writes that fail.
#include "tests/support/write_siblings.h"
#include "tools/ui-writer.h"

#include "app/services/filehelpers.h"
#include "app/services/localization.h"
#include "app/services/prog.h"
#include "app/ui/screen-manager.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "tests/app/ui/ui_fixture.h"
#include "tools/dev-edits.h"

#include <stdlib.h>
#include <string.h>

#include <string>

using namespace uitest;

namespace {

std::string Read(const std::string &name)
{
    long size = 0;
    char *data = ReadWholeFile(name.c_str(), &size);
    if (!data)
        return "<none>";
    std::string text(data, (size_t)size);
    free(data);
    return text;
}

class UIWriter : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartUI();
    }
    void TearDown() override
    {
        // The file-choice test sets a locale for each case, so it is cleared here; otherwise a
        // later test could start with a case's locale.
        prog.parms.locale = nullptr;
        UITest::TearDown();
    }
};

struct ScriptCase {
    const char *what;
    const char *script;
    const char *expected;  // after the header line and its blank line
};

TEST_F(UIWriter, WritesTheScriptByteExact)
{
    // In "each base line in order", the written order is the writer's own, not the script's:
    // inherit_scale, required_features, localize and cache_mode come before visible. A component
    // equal to its template gets only its CreateComp line, and each component ends with a blank
    // line.
    const ScriptCase cases[] = {
        {"a component equal to its template, no events script", "CreateComp ('Rectangle', 'plain')\n",
         "CreateComp (\"Rectangle\", \"plain\");\n\n"},
        {"the events script line", "UIEvents ('ui/events.lua')\nCreateComp ('Rectangle', 'plain')\n",
         "UIEvents (\"ui/events.lua\");\n\nCreateComp (\"Rectangle\", \"plain\");\n\n"},
        {"each base line in order",
         "CreateComp ('Rectangle', 'many')\nSetProperty ('visible', 0)\nSetProperty ('active', 0)\n"
         "SetProperty ('interactive', 1)\nSetProperty ('inherit_scale', false)\nSetProperty ('localize', 0)\n"
         "SetProperty ('cache_mode', 'LOAD_ON_ENTER')\nSetProperty ('expanded_hit_area', 2.5)\n"
         "SetProperty ('scale_type', 'ACTUAL_SIZE')\nSetProperty ('blend_mode', 'ADDITIVE')\n"
         "SetProperty ('pixel_filter', 'POINT')\nSetProperty ('draw_mode', 'MIRRORED_VERTICAL')\n"
         "SetProperty ('fading', 1)\nSetProperty ('custom_draw', 1)\nSetProperty ('screen_origin', 'ACTUAL')\n"
         "SetProperty ('color.r', 0.5)\nSetProperty ('color.a', 0.25)\nSetProperty ('angle', 1.5)\n"
         "SetProperty ('scale', 2)\nSetProperty ('OnClick', 'Go()')\nSetProperty ('required_features', 'SHOP')\n",
         "CreateComp (\"Rectangle\", \"many\");\n"
         "SetProperty (\"inherit_scale\", false);\n"
         "SetProperty (\"required_features\", \"SHOP\");\n"
         "SetProperty (\"localize\", 0);\n"
         "SetProperty (\"cache_mode\", \"LOAD_ON_ENTER\");\n"
         "SetProperty (\"visible\", 0);\n"
         "SetProperty (\"active\", 0);\n"
         "SetProperty (\"interactive\", 1);\n"
         "SetProperty (\"expanded_hit_area\", 2.5);\n"
         "SetProperty (\"scale_type\", \"ACTUAL_SIZE\");\n"
         "SetProperty (\"blend_mode\", \"ADDITIVE\");\n"
         "SetProperty (\"pixel_filter\", \"POINT\");\n"
         "SetProperty (\"draw_mode\", \"MIRRORED_VERTICAL\");\n"
         "SetProperty (\"fading\", 1);\n"
         "SetProperty (\"custom_draw\", 1);\n"
         "SetProperty (\"screen_origin\", \"ACTUAL\");\n"
         "SetProperty (\"color.r\", 0.5);\n"
         "SetProperty (\"color.a\", 0.25);\n"
         "SetProperty (\"angle\", 1.5);\n"
         "SetProperty (\"scale\", 2);\n"
         "SetProperty (\"OnClick\", \"Go()\");\n\n"},
        {"an absolute component converted; BOTTOMRIGHT and CENTER",
         "CreateComp ('Rectangle', 'abs')\nSetProperty ('position_type', 'ABSOLUTE')\n"
         "SetProperty ('position', 30, 40)\nSetProperty ('align', 'BOTTOMRIGHT')\n"
         "CreateComp ('Rectangle', 'child')\nSetProperty ('parent', 'abs')\nSetProperty ('align', 'CENTER')\n",
         "CreateComp (\"Rectangle\", \"abs\");\n"
         "SetProperty (\"position\", 0.09375, 0.166667);\n"
         "SetProperty (\"align\", \"BOTTOMRIGHT\");\n\n"
         "CreateComp (\"Rectangle\", \"child\");\n"
         "SetProperty (\"parent\", \"abs\");\n"
         "SetProperty (\"align\", \"CENTER\");\n\n"},
    };
    // n numbers the screens and files Case0, Case1 and so on, so no two cases share a screen name
    // or an output file.
    int n = 0;
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "Case" + std::to_string(n++);
        ProbeScreen *s = MakeScreen(name.c_str(), c.script);
        ASSERT_NE(s->ui, nullptr);
        std::string file = "ui/" + name + ".lua";
        ASSERT_EQ(s->ui->ExportLua(file.c_str()), 1);
        std::string text = Read("user://dev-edits/" + file);
        EXPECT_EQ(text, "-- " + file + "\n\n" + c.expected);
        // No ABSOLUTE may remain anywhere, because absolute positions are written converted to
        // relative values.
        EXPECT_EQ(text.find("ABSOLUTE"), std::string::npos);
        EXPECT_TRUE(apptest::Logged("Exporting UISet to 'user://dev-edits/" + file + "'.."));
    }
    EXPECT_TRUE(apptest::Logged("Autoconvert: Converting UI Comp 'abs' position type from ABSOLUTE to RELATIVE TO "
                                "PARENT for future compatibility."));
    // screens_.back() is the last case's screen, the one holding 'abs'. Its position_type is 1, so
    // the conversion changed the live component as well as the written file.
    UIComp *abs = screens_.back()->GetComp("abs");
    EXPECT_EQ(abs->position_type, 1) << "the running component is converted too";
}

TEST_F(UIWriter, ChoosesTheFileUnderDevEdits)
{
    apptest::WriteFile("ui/shipped.lua", "-- shipped\n");
    apptest::WriteFile("data-src/ui/unpacked.lua", "-- unpacked\n");
    // Adding data-src lets the last case find ui/unpacked.lua there and save it under the same
    // relative folder.
    ov->OV_AddSearchPath("res://data-src", false);
    // A name that is not found keeps its own path, unless a language puts it under data-<code>/ or
    // a -ui search path puts it under that path's folder. The -ui path wins over the language,
    // with or without a trailing slash. A name that is found is saved at the path where it was
    // found, relative to its search root.
    const struct {
        const char *what;
        const char *locale;
        const char *ui_path;  // a search path added at the back, or null
        const char *name;
        const char *expected;
    } cases[] = {
        {"not found: the name itself", nullptr, nullptr, "ui/new.lua", "ui/new.lua"},
        {"a language code", "fr", nullptr, "ui/new.lua", "data-fr/ui/new.lua"},
        {"a -ui search path", nullptr, "res://menus-ui", "ui/new.lua", "menus-ui/ui/new.lua"},
        {"a -ui search path and a language", "fr", "res://menus-ui/", "ui/new.lua", "menus-ui/ui/new.lua"},
        {"found on res://", nullptr, "res://menus-ui", "ui/shipped.lua", "ui/shipped.lua"},
        {"found on a search path", "fr", nullptr, "ui/unpacked.lua", "data-src/ui/unpacked.lua"},
    };
    ProbeScreen *s = MakeScreen("Chosen", "CreateComp ('Rectangle', 'plain')\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        prog.parms.locale = c.locale;
        loc_man().Initialize();
        if (c.ui_path)
            ov->OV_AddSearchPath(c.ui_path, false);
        EXPECT_EQ(UIScriptSaveName(c.name), c.expected);
        ASSERT_EQ(s->ui->ExportLua(c.name), 1);
        // rfind(…, 0) == 0 checks that the file starts with the header naming the requested name,
        // not the chosen path.
        EXPECT_EQ(Read(std::string("user://dev-edits/") + c.expected).rfind(std::string("-- ") + c.name + "\n\n", 0), 0u);
        if (c.ui_path)
            ov->OV_RemoveSearchPath(c.ui_path);
        loc_man().Shutdown();
        if (c.locale)
            ov->OV_RemoveSearchPath((std::string("res://data-") + c.locale).c_str());
    }
    prog.parms.locale = nullptr;
    EXPECT_EQ(Read("res://ui/shipped.lua"), "-- shipped\n") << "the program directory is never written";
}

TEST_F(UIWriter, ExportRunExportIsByteIdentical)
{
    // The strings hold a quote, a backslash and a newline as Lua escapes, so the writer's escaping
    // is exercised in the events file, a name, tags and a parent.
    const char *script = "UIEvents ('ui/ev\"en\\\\ts\\n.lua')\n"
                         "CreateComp ('Rectangle', 'q\"uo\\\\te\\nd')\nSetProperty ('tags', 'a\"b\\\\c\\nd')\n"
                         "SetProperty ('position', 12, 34)\nSetProperty ('color.g', 0.5)\n"
                         "CreateComp ('Rectangle', 'second')\nSetProperty ('parent', 'q\"uo\\\\te\\nd')\n"
                         "SetProperty ('tags', '')\nSetProperty ('scale', 3)\n";
    ProbeScreen *first = MakeScreen("Round", script);
    ASSERT_EQ(first->ui->GetNumberOfComps(), 2);
    // Once the script has run, the name holds the characters themselves, not the escapes.
    EXPECT_STREQ(first->ui->GetCompByIndex(0)->name, "q\"uo\\te\nd");
    ASSERT_EQ(first->ui->ExportLua("ui/Round.lua"), 1);
    std::string written = Read("user://dev-edits/ui/Round.lua");
    EXPECT_NE(written.find("CreateComp (\"Rectangle\", \"q\\\"uo\\\\te\\nd\");\n"), std::string::npos) << written;
    // The header is one line: the first newline after "-- " is the start of the first blank line.
    EXPECT_EQ(written.find("\n", written.find("-- ") + 3), written.find("\n\n")) << "the header is one line";

    // The written script builds the set again; its export is the same bytes.
    ProbeScreen *second = MakeScreen("Again");
    ASSERT_TRUE(second->LoadUI("user://dev-edits/ui/Round.lua"));
    ASSERT_EQ(second->ui->GetNumberOfComps(), 2);
    EXPECT_STREQ(second->ui->GetCompByIndex(0)->name, "q\"uo\\te\nd");
    EXPECT_STREQ(second->ui->GetCompByIndex(1)->tags, "");
    EXPECT_STREQ(second->ui->events_file, "ui/ev\"en\\ts\n.lua");
    ASSERT_EQ(second->ui->ExportLua("ui/Round.lua"), 1);
    // The second export writes the same bytes, and the first file is kept as .bak, so that copy
    // equals them too.
    EXPECT_EQ(Read("user://dev-edits/ui/Round.lua"), written);
    EXPECT_EQ(Read("user://dev-edits/ui/Round.lua.bak"), written);
}

TEST_F(UIWriter, AFailedWriteKeepsTheOldFileAndAnswersZero)
{
    ProbeScreen *s = MakeScreen("Kept", "CreateComp ('Rectangle', 'plain')\n");
    ASSERT_EQ(s->ui->ExportLua("ui/Kept.lua"), 1);
    std::string old = Read("user://dev-edits/ui/Kept.lua");
    // Adding a component changes the set, so a write that got through would differ from the old
    // file; this makes the unchanged file a real check.
    AddComp(s, "added", 1, 2, 3, 4);
    // Every name the write's sibling could take is taken (by folders it never clears).
    {
        // While `taken` lives, every sibling name is occupied, so ExportLua cannot write the file
        // and answers 0.
        testsupport::EveryNameTaken taken;
        EXPECT_EQ(s->ui->ExportLua("ui/Kept.lua"), 0);
    }
    EXPECT_TRUE(apptest::Logged("Unable to save to file 'user://dev-edits/ui/Kept.lua'."));
    EXPECT_EQ(Read("user://dev-edits/ui/Kept.lua"), old);
    // A name reaching out of the folder is refused.
    EXPECT_EQ(s->ui->ExportLua("../outside.lua"), 0);
    EXPECT_TRUE(apptest::Logged("Unable to save to file '../outside.lua'."));
}

// A moved component saved, then the script loaded again with the search paths of a
// developer run (the saved edits first; see the service manager) and of a normal run.
TEST_F(UIWriter, ASavedMoveShowsWithTheDeveloperSearchPathsOnly)
{
    ProbeScreen *s = MakeScreen("Moved", "CreateComp ('Rectangle', 'box')\nSetProperty ('position', 10, 20)\n");
    UIComp *box = s->GetComp("box");
    ASSERT_NE(box, nullptr);
    // The script places the box at x 10; only the in-memory copy moves to 50 before the export.
    box->position_x = 50;
    ASSERT_EQ(s->ui->ExportLua("ui/Moved.lua"), 1);
    for (bool developer : {true, false}) {
        SCOPED_TRACE(developer ? "developer run" : "normal run");
        if (developer)
            ov->OV_AddSearchPath("user://dev-edits/", true);
        else
            ov->OV_RemoveSearchPath("user://dev-edits/");
        // A new screen name for each run keeps the two loads apart.
        ProbeScreen *again = MakeScreen(developer ? "MovedDev" : "MovedNormal");
        ASSERT_TRUE(again->LoadUI("ui/Moved.lua"));
        UIComp *loaded = again->GetComp("box");
        ASSERT_NE(loaded, nullptr);
        EXPECT_FLOAT_EQ(loaded->position_x, developer ? 50.0f : 10.0f);
        EXPECT_FLOAT_EQ(loaded->position_y, 20.0f);
    }
}

}  // namespace
