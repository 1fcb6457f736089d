// Obstacle types read from outline files and placed copies: loading, the shared table
// and its limit, edge normals, rotation and scale.
#include "game/obstacles.h"

#include "app/services/dataman.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/scratch_files.h"

#include <gtest/gtest.h>
#include <math.h>

#include <string>

namespace {

using datatest::CountMessages;

// Four edges run clockwise on screen (y grows downwards) round a 10 by 10 square at the origin.
// The info array names only a bitmap, so hit_points must keep its default of 100. The farthest
// corner, (10, 10), gives the expected radius of sqrtf(200), about 14.14.
const char kSquare[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n\n<root>\n\n"
    " <array id=\"info\">\n  <node id=\"bitmap\" value=\"square.png\" />\n </array>\n\n"
    " <array id=\"edges\">\n"
    "  <node p0x=\"0\" p0y=\"0\"  p1x=\"10\" p1y=\"0\" />\n"
    "  <node p0x=\"10\" p0y=\"0\"  p1x=\"10\" p1y=\"10\" />\n"
    "  <node p0x=\"10\" p0y=\"10\"  p1x=\"0\" p1y=\"10\" />\n"
    "  <node p0x=\"0\" p0y=\"10\"  p1x=\"0\" p1y=\"0\" />\n"
    " </array>\n\n</root>\n";

class ObstacleTypeTest : public datatest::DataTest {
protected:
    // The type table is freed before the data fixture tears down. Tests such as the 32-type limit
    // depend on starting with no registered types.
    void TearDown() override
    {
        ObstacleType::FreeAll();
        DataTest::TearDown();
    }
    // ASSERT inside a void helper returns only from the helper. A failed folder or file write is
    // reported, but the calling test goes on.
    void Write(const std::string &name, const std::string &text)
    {
        std::string path = ResPath(name);
        ASSERT_EQ(testsupport::MakeFoldersAbove(path), "");
        ASSERT_TRUE(WriteNative(path, text));
    }
};

TEST_F(ObstacleTypeTest, SquareOutlineGetsOutwardNormals)
{
    Write("terrain/obstacles/square.xml", kSquare);
    ObstacleType *type = ObstacleType::GetObstacleType("terrain/obstacles/square.xml");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(CountMessages("Creating obstacle type 'terrain/obstacles/square.xml'\n"), 1);
    EXPECT_STREQ(type->name, "terrain/obstacles/square.xml");
    EXPECT_FLOAT_EQ(type->hit_points, 100.0f);
    ASSERT_EQ(type->num_edges, 4);
    // Each normal is (dy, -dx) / length of its edge. Edge 0 runs (0,0)->(10,0), so dx = 10, dy =
    // 0, giving (0, -1), out of the top. Each following edge turns the normal a quarter further.
    const vec2_t normals[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(type->edges[i].normal.x, normals[i].x);
        EXPECT_FLOAT_EQ(type->edges[i].normal.y, normals[i].y);
    }
    EXPECT_FLOAT_EQ(type->radius, sqrtf(200.0f));
    // Shared by exact name; the file's database is not kept by the registry.
    EXPECT_EQ(ObstacleType::GetObstacleType("terrain/obstacles/square.xml"), type);
    EXPECT_EQ(ObstacleType::GetNumTypes(), 1);
    // Loading must not leave the outline file's database open.
    EXPECT_EQ(dman().GetNumberOfDatabases(), 0);
}

// result is Load's return value, edges the number of edges kept, and info_popups how often the
// missing-info message must appear.
struct LoadCase {
    const char *label;
    const char *text;  // null: no file
    int result;
    int edges;
    float hit_points;
    int info_popups;
};

// In "no info array" an edges array exists, yet Load fails and keeps none. In "zero-length edges
// skipped" the (3,3)-(3,3) edge and the 1e-7 edge are dropped, leaving only (0,0)-(0,2). In the
// last case 1e300 exceeds float range like nan and inf, so the one edge is (0,0)-(0,7).
const LoadCase kLoadCases[] = {
    {"missing file", nullptr, 0, 0, 100.0f, 0},
    {"no info array",
     "<root><array id=\"edges\"><node p0x=\"0\" p0y=\"0\" p1x=\"1\" p1y=\"0\" /></array></root>", 0, 0,
     100.0f, 1},
    {"no edges array", "<root><array id=\"info\"><node id=\"bitmap\" value=\"x.png\" /></array></root>", 1,
     0, 100.0f, 0},
    {"hit points",
     "<root><array id=\"info\"><node id=\"hit_points\" value=\"250.5\" /></array>"
     "<array id=\"edges\"><node p0x=\"0\" p0y=\"0\" p1x=\"4\" p1y=\"3\" /></array></root>",
     1, 1, 250.5f, 0},
    {"missing keys count 0",
     "<root><array id=\"info\"><node id=\"bitmap\" value=\"x.png\" /></array><array id=\"edges\"><node p1x=\"5\" /></array></root>", 1, 1, 100.0f, 0},
    {"zero-length edges skipped",
     "<root><array id=\"info\"><node id=\"bitmap\" value=\"x.png\" /></array><array id=\"edges\"><node p0x=\"3\" p0y=\"3\" p1x=\"3\" p1y=\"3\" />"
     "<node p0x=\"0\" p0y=\"0\" p1x=\"0.0000001\" p1y=\"0\" /><node p0x=\"0\" p0y=\"0\" p1x=\"0\" p1y=\"2\" />"
     "</array></root>",
     1, 1, 100.0f, 0},
    {"numbers that are not finite count 0",
     "<root><array id=\"info\"><node id=\"bitmap\" value=\"x.png\" /></array><array id=\"edges\"><node p0x=\"nan\" p0y=\"inf\" p1x=\"1e300\" p1y=\"7\" />"
     "</array></root>",
     1, 1, 100.0f, 0},
};

TEST_F(ObstacleTypeTest, LoadTable)
{
    int n = 0;
    for (const LoadCase &c : kLoadCases) {
        SCOPED_TRACE(c.label);
        datatest::ClearMessages();
        // A fresh name per case keeps a file written by an earlier case from being read again.
        std::string name = "terrain/obstacles/case-" + std::to_string(n++) + ".xml";
        // When text is null nothing is written, so Load meets a missing file.
        if (c.text)
            Write(name, std::string("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n") + c.text);
        // A local type, outside the registry. After Free, name and edges must both be null.
        ObstacleType type;
        EXPECT_EQ(type.Load(name.c_str()), c.result);
        EXPECT_STREQ(type.name, name.c_str());
        EXPECT_EQ(type.num_edges, c.edges);
        EXPECT_FLOAT_EQ(type.hit_points, c.hit_points);
        EXPECT_EQ(CountMessages("Array 'info' not found on obstacle '" + name + "'\n"), c.info_popups)
            << datatest::Dump();
        for (int i = 0; i < type.num_edges; i++) {
            // A kept edge with zero length would give a non-finite normal, so every normal is
            // checked for finiteness and unit length.
            EXPECT_TRUE(isfinite(type.edges[i].normal.x) && isfinite(type.edges[i].normal.y));
            EXPECT_NEAR(hypotf(type.edges[i].normal.x, type.edges[i].normal.y), 1.0f, 1e-6f);
        }
        type.Free();
        EXPECT_EQ(type.name, nullptr);
        EXPECT_EQ(type.edges, nullptr);
    }
}

TEST_F(ObstacleTypeTest, MissingFileIsLookedForOnce)
{
    // A missing file still yields a registered type, with no edges.
    ObstacleType *type = ObstacleType::GetObstacleType("terrain/obstacles/none.xml");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->num_edges, 0);
    // The second lookup reuses the type: only one creation message appears.
    EXPECT_EQ(ObstacleType::GetObstacleType("terrain/obstacles/none.xml"), type);
    EXPECT_EQ(CountMessages("Creating obstacle type 'terrain/obstacles/none.xml'\n"), 1);
    EXPECT_EQ(ObstacleType::GetObstacleType(nullptr), nullptr);
}

TEST_F(ObstacleTypeTest, TableHoldsThirtyTwoTypes)
{
    // Names o0 to o31 fill the table exactly, with no limit message.
    for (int i = 0; i < 32; i++) {
        std::string name = "o" + std::to_string(i) + ".xml";
        ASSERT_NE(ObstacleType::GetObstacleType(name.c_str()), nullptr) << i;
    }
    EXPECT_EQ(CountMessages("ObstacleType limit exceeded (32 obstacle_types).\n"), 0);
    // The 33rd new name is refused and logs the limit once. Names already held still resolve.
    EXPECT_EQ(ObstacleType::GetObstacleType("o33.xml"), nullptr);
    EXPECT_EQ(CountMessages("ObstacleType limit exceeded (32 obstacle_types).\n"), 1);
    // Known names are still found.
    EXPECT_NE(ObstacleType::GetObstacleType("o31.xml"), nullptr);
    EXPECT_EQ(ObstacleType::GetNumTypes(), 32);
    // Names compare exactly.
    EXPECT_EQ(ObstacleType::GetObstacleType("O1.xml"), nullptr);
}

TEST_F(ObstacleTypeTest, PlacedCopyRotatesScalesAndMoves)
{
    Write("sq.xml", kSquare);
    ObstacleType *type = ObstacleType::GetObstacleType("sq.xml");
    ASSERT_NE(type, nullptr);

    Obstacle plain;
    // Scale 2, then move by (100, 200). Edge 1's p0 (10, 0) becomes (120, 200), and its p1 (10,
    // 10) becomes (120, 220).
    plain.Init(type, {100, 200}, 0.0f, 2.0f);
    ASSERT_EQ(plain.num_edges, 4);
    EXPECT_FLOAT_EQ(plain.radius, type->radius * 2.0f);
    EXPECT_FLOAT_EQ(plain.edges[1].p0.x, 120.0f);
    EXPECT_FLOAT_EQ(plain.edges[1].p1.y, 220.0f);
    EXPECT_FLOAT_EQ(plain.edges[1].normal.x, 1.0f);  // the type's normal, not scaled

    Obstacle turned;
    turned.Init(type, {0, 0}, 0.5f, 1.0f);
    float c = cosf(0.5f), s = sinf(0.5f);
    // Edge 1 runs (10, 0) -> (10, 10): rotated to (10c, 10s) -> (10c - 10s, 10s + 10c).
    EXPECT_NEAR(turned.edges[1].p0.x, 10 * c, 1e-5f);
    EXPECT_NEAR(turned.edges[1].p0.y, 10 * s, 1e-5f);
    EXPECT_NEAR(turned.edges[1].p1.x, 10 * c - 10 * s, 1e-5f);
    // Normal recomputed from the rotated points: (1, 0) turned by 0.5.
    EXPECT_NEAR(turned.edges[1].normal.x, c, 1e-6f);
    EXPECT_NEAR(turned.edges[1].normal.y, s, 1e-6f);

    // Init again replaces the edges; a null type changes nothing.
    turned.Init(type, {5, 5}, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(turned.edges[0].p0.x, 5.0f);
    // A null type leaves pos, type and edges exactly as the previous Init set them.
    turned.Init(nullptr, {50, 50}, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(turned.pos.x, 5.0f);
    EXPECT_EQ(turned.type, type);
    // Both copies own their edge arrays. Free must release them and null the pointer.
    plain.Free();
    turned.Free();
    EXPECT_EQ(turned.edges, nullptr);
}

TEST_F(ObstacleTypeTest, EdgeNormalOfAPointIsZero)
{
    // A zero-length edge gives the zero vector rather than dividing by zero.
    vec2_t n = ObstacleEdgeNormal({1, 1}, {1, 1});
    EXPECT_EQ(n.x, 0.0f);
    EXPECT_EQ(n.y, 0.0f);
    // Direction (3, 4) has length 5. The normal (4, -3) / 5 gives (0.8, -0.6).
    n = ObstacleEdgeNormal({0, 0}, {3, 4});
    EXPECT_FLOAT_EQ(n.x, 0.8f);
    EXPECT_FLOAT_EQ(n.y, -0.6f);
}

}  // namespace
