// The transform and vertex-processor stacks and the drawing front end's vertices,
// with the null renderer (no GPU needed).
#include "tests/gfx/gfx_fixture.h"

#include "gfx/rendimp.h"
#include "gfx/transform.h"

#include <math.h>

using namespace gfxtest;

namespace {

class Stacks : public GfxTest {
protected:
    void SetUp() override
    {
        GfxTest::SetUp();
        // The null renderer is chosen before Start, which sets up rendering, so these tests need
        // no GPU.
        OVID_SetRendImpOverride(GetRendImpNull());
        Start();
    }
};

// Vertex processor that shifts the x of each of the count vertices by one and ignores its data
// pointer.
void AddOne(ov_vertex_t *v, int count, void *)
{
    for (int i = 0; i < count; i++)
        v[i].x += 1;
}
// Vertex processor that doubles the x of each vertex, so running it after AddOne (5 -> 6 -> 12)
// differs from before it (5 -> 10 -> 11).
void Double(ov_vertex_t *v, int count, void *)
{
    for (int i = 0; i < count; i++)
        v[i].x *= 2;
}

}  // namespace

TEST_F(Stacks, PeekOnEmptyIsIdentityAndOverflowIsIgnored)
{
    nTransform top = ov->OV_PeekTransform();
    nTransform id = OVI_Identity();
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(top.m[i], id.m[i]);
    // Of the 33 pushes, the top index stops at 31, so the stack keeps 32 entries and ignores the
    // pushes past that.
    for (int i = 0; i < 33; i++) {
        nTransform t = OVI_Translation((float)i, 0, 0);
        ov->OV_PushTransform(&t);
    }
    EXPECT_EQ(ov_state.transform_top, 31);
    ov->OV_PopTransform();
    EXPECT_EQ(ov_state.transform_top, 30);
    // Each entry is the product of everything below: 0 + 1 + ... + 30.
    EXPECT_FLOAT_EQ(ov->OV_PeekTransform().m[3], 465.0f);
    while (ov_state.transform_top >= 0)
        ov->OV_PopTransform();
    // This pop comes after the stack is empty, so it logs the warning checked next.
    ov->OV_PopTransform();
    EXPECT_TRUE(Logged("Calling OV_PopTransform() too many times! Check your code!"));
}

TEST_F(Stacks, TranslateThenScaleScalesFirst)
{
    nTransform t = OVI_Translation(10, 0, 0);
    nTransform s = OVI_Scaling(3, 3, 1);
    ov->OV_PushTransform(&t);
    ov->OV_PushTransform(&s);
    nTransform top = ov->OV_PeekTransform();
    EXPECT_FLOAT_EQ(top.m[0] * 1 + top.m[3], 13.0f);  // x = 1 -> 3 -> 13
    // A null push puts a plain identity on top rather than the product with the scale below, so
    // m[0] reads 1 until it is popped and 3 returns.
    ov->OV_PushTransform(nullptr);
    EXPECT_FLOAT_EQ(ov->OV_PeekTransform().m[0], 1.0f);
    ov->OV_PopTransform();
    EXPECT_FLOAT_EQ(ov->OV_PeekTransform().m[0], 3.0f);
    ov->OV_PopTransform();
    ov->OV_PopTransform();
}

TEST_F(Stacks, BarrierHidesProcessorsBelowIt)
{
    ov_vertex_t v = {};
    ov->OV_PushVertexProcessor(AddOne, nullptr);
    // A null processor is a barrier: processing runs only Double above it (5 -> 10), and removal
    // cannot reach AddOne beneath.
    ov->OV_PushVertexProcessor(nullptr, nullptr);
    ov->OV_PushVertexProcessor(Double, nullptr);
    v.x = 5;
    ov->OV_ProcessVertex(&v);
    EXPECT_FLOAT_EQ(v.x, 10);
    EXPECT_EQ(ov->OV_RemoveVertexProcessor(AddOne, nullptr), 0);  // hidden
    ov->OV_PopVertexProcessor();
    v.x = 5;
    ov->OV_ProcessVertex(&v);
    EXPECT_FLOAT_EQ(v.x, 5);
    // With the barrier gone, AddOne runs again (5 -> 6), and removing it succeeds once and then
    // finds nothing.
    ov->OV_PopVertexProcessor();
    v.x = 5;
    ov->OV_ProcessVertex(&v);
    EXPECT_FLOAT_EQ(v.x, 6);
    EXPECT_EQ(ov->OV_RemoveVertexProcessor(AddOne, nullptr), 1);
    EXPECT_EQ(ov->OV_RemoveVertexProcessor(AddOne, nullptr), 0);
}

TEST_F(Stacks, AlphaAndDepthFrontEnd)
{
    // Alpha is clamped to 0..1, and the packed colour's fourth byte follows it (1.0 gives 255).
    ov->OV_SetAlpha(1.5f);
    EXPECT_FLOAT_EQ(ov_state.color_a, 1.0f);
    EXPECT_EQ(ov_state.packed_color[3], 255);
    ov->OV_SetAlpha(-1);
    EXPECT_FLOAT_EQ(ov_state.color_a, 0.0f);
    ov->OV_SetAlpha(0.5f);
    ov->OV_SetAlpha(NAN);  // not a number: transparent, and a defined byte
    EXPECT_EQ(ov_state.color_a, 0.0f);
    EXPECT_EQ(ov_state.packed_color[3], 0);
    // The near value of 0 and the third argument of 0.05 both come back as 0.1, while the plane of
    // 60 is kept.
    ov->OV_SetDepthRange(0, 60, 0.05f);
    EXPECT_FLOAT_EQ(ov_state.depth_near, 0.1f);
    EXPECT_FLOAT_EQ(ov_state.depth_plane, 60);
    EXPECT_FLOAT_EQ(ov_state.depth_far, 0.1f);
    // The default depth is written to the current vertices' z as well as returned by the getter.
    ov->OV_SetDepthDefault(5);
    EXPECT_FLOAT_EQ(ov_state.cur_vertices[0].z, 5);
    EXPECT_FLOAT_EQ(ov->OV_GetDepthDefault(), 5);
}
