// The terrain file the level editor writes and reads back.
#include "tools/terrain-format.h"

#include "app/services/dataman.h"
#include "game/obstacles.h"
#include "ovrecords.h"
#include "tests/game/game_fixture.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

using gametest::GameTest;
using apptest::WriteFile;

// The declaration, the root and the opening of the environment array that every text from
// FormatTerrain starts with; the tests build their expected text on it, and because it begins with
// "<?xml", Read passes written text to the file unchanged.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
    "<root>\n"
    "\t<array id=\"environment\">\n";

TerrainDecal Decal(ov_bitmap_t *b, float x, float y, float angle, float a, int blend)
{
    // The aggregate fills x, y, the bitmap, then r=1, g=0.5, b=0.25, alpha, angle, scale 1.5 and
    // blend, as the expected lines below show, so only position, alpha, angle and blend vary
    // between decals.
    return TerrainDecal{x, y, b, 1.0f, 0.5f, 0.25f, a, angle, 1.5f, blend};
}

TEST(TerrainFormat, EmptyEditorWritesBothEmptyArrays)
{
    // The bunker position is truncated, not rounded: 512.9 is written as 512 and 384.2 as 384.
    // With no decals or obstacles, both arrays are still written as an open and close pair.
    std::string text = FormatTerrain("bg/sand.png", {512.9f, 384.2f}, nullptr, 0, nullptr, 0);
    EXPECT_EQ(std::string(kHead) +
                  "\t\t<node id=\"background\" value=\"bg/sand.png\" />\n"
                  "\t\t<node id=\"bunker\" x=\"512\" y=\"384\" />\n"
                  "\t</array>\n\n"
                  "\t<array id=\"environment_decals\">\n"
                  "\t</array>\n\n"
                  "\t<array id=\"obstacles\">\n"
                  "\t</array>\n\n"
                  "</root>\n",
              text);
}

TEST(TerrainFormat, DecalLinesTruncateConvertAndBlend)
{
    ov_bitmap_t bitmap{};
    bitmap.name = const_cast<char *>("decals/crack.png");
    TerrainDecal decals[] = {
        Decal(&bitmap, 10.9f, 20.0f, 0.5f, 1.0f, 0),
        Decal(&bitmap, -0.5f, 7.7f, 0.0f, 0.25f, 1),
    };
    std::string text = FormatTerrain("", {0, 0}, decals, 2, nullptr, 0);
    EXPECT_NE(std::string::npos,
              text.find("\t\t<node bitmap=\"decals/crack.png\" x=\"10\" y=\"20\" angle=\"28.65\" scale=\"1.5\" "
                        "r=\"1\" g=\"0.5\" b=\"0.25\" a=\"1\"  />\n"))
        << text;
    EXPECT_NE(std::string::npos,
              text.find("\t\t<node bitmap=\"decals/crack.png\" x=\"0\" y=\"7\" angle=\"0.00\" scale=\"1.5\" "
                        "r=\"1\" g=\"0.5\" b=\"0.25\" a=\"0.25\" blend_mode=\"ADDITIVE\" />\n"))
        << text;
    // Decals are written in the order of the array passed in, so the first one found must come
    // first in the text.
    EXPECT_LT(text.find("x=\"10\" y=\"20\""), text.find("x=\"0\" y=\"7\""));  // placing order
}

TEST(TerrainFormat, ObstacleLinesSkipAnObstacleWithoutType)
{
    ObstacleType type;
    type.name = const_cast<char *>("obstacles/rock.xml");
    Obstacle placed[3];
    placed[0].type = &type;
    placed[0].pos = {33.6f, -4.2f};
    placed[0].angle = 3.1415927f;
    placed[0].scale = 0.75f;
    placed[2].type = &type;
    placed[2].pos = {1, 2};
    std::string text = FormatTerrain("bg.png", {1, 1}, nullptr, 0, placed, 3);
    EXPECT_NE(std::string::npos,
              text.find("\t<array id=\"obstacles\">\n"
                        "\t\t<node obstacle=\"obstacles/rock.xml\" x=\"33\" y=\"-4\" angle=\"180\" scale=\"0.75\" />\n"
                        "\t\t<node obstacle=\"obstacles/rock.xml\" x=\"1\" y=\"2\" angle=\"0\" scale=\"1\" />\n"
                        "\t</array>\n\n</root>\n"))
        << text;
    type.name = nullptr;  // not owned
}

TEST(TerrainFormat, NamesAreEscapedAsTheDatabaseWriterDoes)
{
    // A quote becomes \", a backslash becomes \\, and & becomes &amp; in the written value.
    std::string text = FormatTerrain("a\"b\\c&d", {0, 0}, nullptr, 0, nullptr, 0);
    EXPECT_NE(std::string::npos, text.find("value=\"a\\\"b\\\\c&amp;d\""));
}

class TerrainRead : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        StartGame();
    }
    // The text as a database file (the reader expects the declaration before "<root>").
    bool Read(const std::string &file, const std::string &text, TerrainImport *out)
    {
        // Hand-written test texts lack a declaration, so a minimal one is prepended. Text from
        // FormatTerrain already has one and is written as is.
        WriteFile(file, text.compare(0, 5, "<?xml") == 0 ? text : "<?xml version=\"1.0\"?>\n" + text);
        DMDatabase db;
        db.Load(file.c_str());
        // Each call loads a fresh local database from the file, so nothing carries over between
        // reads in one test.
        return ReadTerrain(db, out);
    }
};

TEST_F(TerrainRead, MissingAttributesTakeTheDefaults)
{
    TerrainImport t;
    ASSERT_TRUE(Read("t.xml",
                     "<root><array id=\"environment\"><node id=\"background\" /><node id=\"bunker\" y=\"30\" />"
                     "</array><array id=\"environment_decals\"><node bitmap=\"d.png\" y=\"5\" "
                     "blend_mode=\"additive\" /></array><array id=\"obstacles\"><node obstacle=\"o.xml\" "
                     "angle=\"90\" /></array></root>",
                     &t));
    // A background node without a value counts as no background.
    EXPECT_FALSE(t.has_background);
    EXPECT_FLOAT_EQ(200.0f, t.bunker.x);
    EXPECT_FLOAT_EQ(30.0f, t.bunker.y);
    ASSERT_EQ(1u, t.decals.size());
    const TerrainImport::Decal &d = t.decals[0];
    EXPECT_EQ("d.png", d.bitmap);
    EXPECT_FLOAT_EQ(100.0f, d.x);
    EXPECT_FLOAT_EQ(5.0f, d.y);
    EXPECT_FLOAT_EQ(0.0f, d.angle);
    EXPECT_FLOAT_EQ(1.0f, d.scale);
    EXPECT_FLOAT_EQ(1.0f, d.r);
    EXPECT_FLOAT_EQ(1.0f, d.g);
    EXPECT_FLOAT_EQ(1.0f, d.b);
    EXPECT_FLOAT_EQ(1.0f, d.a);
    EXPECT_EQ(0, d.blend);  // only exactly "ADDITIVE"
    ASSERT_EQ(1u, t.obstacles.size());
    EXPECT_EQ("o.xml", t.obstacles[0].obstacle);
    EXPECT_FLOAT_EQ(100.0f, t.obstacles[0].x);
    EXPECT_FLOAT_EQ(100.0f, t.obstacles[0].y);
    EXPECT_NEAR(1.5707963f, t.obstacles[0].angle, 1e-6);
    EXPECT_FLOAT_EQ(1.0f, t.obstacles[0].scale);
}

TEST_F(TerrainRead, WrittenTextReadsBack)
{
    ov_bitmap_t bitmap{};
    bitmap.name = const_cast<char *>("decals/q\"uote.png");
    TerrainDecal decal = Decal(&bitmap, 40, 50, 0.5f, 0.5f, 1);
    TerrainImport t;
    ASSERT_TRUE(Read("back.xml", FormatTerrain("bg/x.png", {300, 200}, &decal, 1, nullptr, 0), &t));
    EXPECT_TRUE(t.has_background);
    EXPECT_EQ("bg/x.png", t.background);
    EXPECT_FLOAT_EQ(300.0f, t.bunker.x);
    ASSERT_EQ(1u, t.decals.size());
    EXPECT_EQ("decals/q\"uote.png", t.decals[0].bitmap);
    // 0.5 rad is written as 28.65 degrees, which reads back as 28.65 × π/180 = 0.50004 rad, so the
    // check allows 1e-4.
    EXPECT_NEAR(0.5f, t.decals[0].angle, 1e-4);
    EXPECT_EQ(1, t.decals[0].blend);
    EXPECT_FLOAT_EQ(0.5f, t.decals[0].a);
    EXPECT_TRUE(t.obstacles.empty());
}

// What a level holds beyond the terrain is written back where it stood: the pad's node
// before the bunker stays before it, the bunker's kind after its place, a decal's flags,
// other arrays node for node with their values escaped; a level without a base is written
// without one; and an editor that loaded nothing writes the terrain alone.
TEST_F(TerrainRead, WhatTheEditorDoesNotEditIsWrittenBack)
{
    TerrainImport t;
    ASSERT_TRUE(Read("kept.xml",
                     "<root>\n <!-- a comment -->\n <array id=\"environment\">\n"
                     "  <node id=\"background\" value=\"bg/a.png\" />\n"
                     "  <node id=\"bunker_background\" value=\"pad.png\" />\n"
                     "  <node id=\"bunker\" x=\"780\" y=\"400\" type=\"plant\" />\n </array>\n"
                     " <array id=\"environment_decals\">\n"
                     "  <node bitmap=\"d.png\" x=\"5\" y=\"6\" flags=\"GLOW,ADDITIVE\" />\n </array>\n"
                     " <array id=\"waves\">\n  <node type=\"WAVE_START\" text=\"Say &quot;hi&quot;\" />\n"
                     "  <node type=\"DELAY\" delay=\"4\" />\n </array>\n</root>\n",
                     &t));
    EXPECT_EQ("plant", t.base_kind);
    EXPECT_FALSE(t.kept.no_bunker);
    // The edited decal sits at the position the read one had. Its written line must carry the kept
    // flags after the two spaces of a non-additive decal.
    TerrainDecal decal = Decal(nullptr, 5, 6, 0, 1, 0);
    // Passing t.kept writes back the pad node before the bunker, the bunker's type, and the
    // unedited waves array.
    const std::string written = FormatTerrain("bg/a.png", {780, 400}, &decal, 1, nullptr, 0, &t.kept);
    EXPECT_NE(written.find("\t\t<node id=\"bunker_background\" value=\"pad.png\" />\n"
                           "\t\t<node id=\"bunker\" x=\"780\" y=\"400\" type=\"plant\" />\n"),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("a=\"1\"  flags=\"GLOW,ADDITIVE\" />\n"), std::string::npos) << written;
    TerrainImport back;
    ASSERT_TRUE(Read("back.xml", written, &back));
    EXPECT_EQ("plant", back.base_kind);
    EXPECT_EQ("pad.png", back.base_pad);
    ASSERT_EQ(1u, back.kept.arrays.size());
    EXPECT_EQ("waves", back.kept.arrays[0].id);
    // Equal nodes after a second read show that the &quot; in the wave text was escaped again on
    // writing, not lost.
    ASSERT_EQ(t.kept.arrays[0].nodes, back.kept.arrays[0].nodes);
    ASSERT_EQ(2u, back.kept.arrays[0].nodes.size());
    ASSERT_EQ(1u, back.kept.decals.size());
    EXPECT_EQ(t.kept.decals, back.kept.decals);

    TerrainImport baseless;
    ASSERT_TRUE(Read("baseless.xml",
                     "<root>\n <array id=\"environment\">\n  <node id=\"background\" value=\"bg/b.png\" />\n"
                     " </array>\n</root>\n",
                     &baseless));
    // A file with no bunker node sets no_bunker, and writing with those kept parts leaves the
    // bunker out entirely.
    EXPECT_TRUE(baseless.kept.no_bunker);
    const std::string without = FormatTerrain("bg/b.png", {1, 2}, nullptr, 0, nullptr, 0, &baseless.kept);
    EXPECT_EQ(without.find("bunker"), std::string::npos) << without;
    // Without kept parts the writer has no such flag and always writes a bunker node.
    EXPECT_NE(FormatTerrain("bg/b.png", {1, 2}, nullptr, 0, nullptr, 0).find("<node id=\"bunker\" x=\"1\" y=\"2\" />"),
              std::string::npos);
}

// Numbers follow the data-number rule, as the world reads the same file: "inf" and
// "nan" are no numbers (their key's default), positions beyond the field's range are
// held at it (10000 units either way), and positions stay within the range, so the terrain written back from them is whole numbers (found by fuzzing: an
// infinite x was truncated to an int).
TEST_F(TerrainRead, NumbersOutOfRangeAreHeldAndWriteBack)
{
    TerrainImport t;
    // 1e999 overflows and is held at 10000. "nan" and "inf" take their key's default: y 0, angle
    // 0, scale 1. 3e9 and -2e6 are held at ±10000.
    ASSERT_TRUE(Read("far.xml",
                     "<root><array id=\"environment\"><node id=\"bunker\" x=\"1e999\" y=\"nan\" /></array>"
                     "<array id=\"environment_decals\"><node bitmap=\"d.png\" x=\"-1e30\" y=\"-inf\" angle=\"inf\" "
                     "scale=\"nan\" /></array><array id=\"obstacles\"><node obstacle=\"o.xml\" x=\"3e9\" "
                     "y=\"-2e6\" /></array></root>",
                     &t));
    EXPECT_FLOAT_EQ(10000.0f, t.bunker.x);
    EXPECT_FLOAT_EQ(0.0f, t.bunker.y);
    ASSERT_EQ(1u, t.decals.size());
    EXPECT_FLOAT_EQ(-10000.0f, t.decals[0].x);
    EXPECT_FLOAT_EQ(0.0f, t.decals[0].y);
    EXPECT_FLOAT_EQ(0.0f, t.decals[0].angle);
    EXPECT_FLOAT_EQ(1.0f, t.decals[0].scale);
    EXPECT_FLOAT_EQ(1.0f, t.decals[0].r);  // absent: the default
    ASSERT_EQ(1u, t.obstacles.size());
    EXPECT_FLOAT_EQ(10000.0f, t.obstacles[0].x);
    EXPECT_FLOAT_EQ(-10000.0f, t.obstacles[0].y);

    ov_bitmap_t bitmap{};
    bitmap.name = const_cast<char *>("d.png");
    TerrainDecal far = Decal(&bitmap, INFINITY, -3e9f, 0.0f, 1.0f, 0);
    // The writer is given a NaN bunker x and positions beyond any int, and each must come out as a
    // whole number: the NaN bunker x is written as "0".
    std::string text = FormatTerrain("", {NAN, 5e9f}, &far, 1, nullptr, 0);
    EXPECT_NE(text.find("<node id=\"bunker\" x=\"0\" y=\"1000000\" />"), std::string::npos) << text;
    // An infinite position is held at the end of the range like any other beyond it.
    EXPECT_NE(text.find("x=\"1000000\" y=\"-1000000\""), std::string::npos) << text;
}

TEST_F(TerrainRead, AFileWithoutTheArraysIsRefusedAndLeavesTheResultAlone)
{
    TerrainImport t;
    t.background = "kept";
    // The file loads, but it has no terrain arrays, so ReadTerrain refuses it.
    EXPECT_FALSE(Read("other.xml", "<root><array id=\"waves\"><node type=\"WAIT\" /></array></root>", &t));
    EXPECT_EQ("kept", t.background);
    DMDatabase missing;
    // A database whose file does not exist is refused in the same way.
    missing.Load("no-such-terrain.xml");
    EXPECT_FALSE(ReadTerrain(missing, &t));
}

}  // namespace
