// The particle effect library on the headless engine: effect files written as
// fixtures, every burst key, defaults, chains, the table's limits, spawning with
// seeded and scripted random values, sounds, trails, the script rows, reloading,
// malformed files and every shipped effect.
#include "tests/app/services/app_engine_fixture.h"
#include "tests/gfx/test_font_util.h"

#include "app/services/audioman.h"
#include "app/services/luaman.h"
#include "app/services/random.h"
#include "app/ui/partfx.h"
#include "gfx/bitmap.h"
#include "ovrecords.h"

#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// A copy of the engine's function table, taken in SetUp before its sound entries are replaced.
orvex_t real;
struct Played {
    std::string name;
    float volume, pan, frequency;
};
// Each call to the play hook, in order; SetUp clears it.
std::vector<Played> played;
// Every sound record FakeLoadSound made; TearDown frees each name and record.
std::vector<ov_sound_t *> fake_sounds;

// Sounds are stand-in records named after the request; playing one is recorded.
ov_sound_t *FakeLoadSound(const char *name)
{
    // A name asked for again returns its first record, so a file naming one sound twice shares it.
    for (ov_sound_t *s : fake_sounds)
        if (strcmp(s->name, name) == 0)
            return s;
    // calloc zeroes the whole record; only the name is set.
    ov_sound_t *s = (ov_sound_t *)calloc(1, sizeof(ov_sound_t));
    s->name = strdup(name);
    fake_sounds.push_back(s);
    return s;
}
// A null sound, or one without a name, is recorded as "null"; the call always reports 1.
long FakePlaySound(ov_sound_t *s, float volume, float pan, float frequency)
{
    played.push_back({s && s->name ? s->name : "null", volume, pan, frequency});
    return 1;
}

// Every bitmap under "fxs/" or named "dot": 2 x 2 opaque white.
bool AnyBitmapLoader(ov_bitmap_t *b)
{
    // Any other name is refused by this loader.
    if (strncmp(b->name, "fxs/", 4) != 0 && strcmp(b->name, "dot") != 0)
        return false;
    b->width = b->src_width = 2;
    b->height = b->src_height = 2;
    // 2 by 2 pixels of 4 bytes is 16, all 255: white and opaque in every channel.
    b->pixels = (uint8_t *)malloc(16);
    memset(b->pixels, 255, 16);
    b->flags |= OV_BITMAP_ALPHA;
    return true;
}

// Degrees to radians; the angle keys are given in degrees and held in radians.
const float kDeg = 0.017453292f;

// The random helper gives these values in order, then the middle value.
std::vector<int> scripted;
// Index of the next scripted value; ScriptRandom resets it to 0.
size_t scripted_next = 0;
int ScriptedValue()
{
    return scripted_next < scripted.size() ? scripted[scripted_next++] : 16384;
}
// Replaces the random source until AppSetRandomSource(nullptr) is called, which TearDown also
// does.
void ScriptRandom(const int *values, int count)
{
    scripted.assign(values, values + count);
    scripted_next = 0;
    AppSetRandomSource(ScriptedValue);
}

class PartFxTest : public AppEngineTest {
protected:
    void SetUp() override
    {
        AppEngineTest::SetUp();
        OVI_SetBitmapFileLoader(AnyBitmapLoader);
        Start();
        // The copy is taken after Start, so it holds the table the engine set up.
        real = *ov;
        // Loading and playing go through the hooks above, so each play lands in played.
        ov->OV_LoadSound = FakeLoadSound;
        ov->OV_PlaySound = FakePlaySound;
        played.clear();
        // At volume 1 a played volume equals the burst's drawn volume, so the 0.5 to 0.7 range can
        // be checked directly.
        aman.SetSoundVolume(1);
        // Each test starts from an empty effect table and an empty death-function table.
        pbman.Init();
        // A fixed seed makes the unscripted draws the same on every run.
        AppSeedRandom(12345);
    }
    void TearDown() override
    {
        // The effect table is shut down first, so its references are given back before the
        // engine's own tear-down; the sound records are freed last.
        pbman.Shutdown();
        system_.ResetParts();
        pman.ResetParts();
        AppSetRandomSource(nullptr);
        AppEngineTest::TearDown();
        OVI_SetBitmapFileLoader(nullptr);
        for (ov_sound_t *s : fake_sounds) {
            free(s->name);
            free(s);
        }
        fake_sounds.clear();
    }
    // Writes the text under the name, then loads it by GetFX; the result is the first burst of the
    // file's chain.
    fx_t *Load(const std::string &name, const std::string &text)
    {
        WriteFile(name, text);
        return pbman.GetFX(name.c_str());
    }
    // A pool of 2000 particles for the tests' own spawns; the script rows spawn into the global
    // pman instead.
    PartMan system_{2000};
};

// printf-style text of at most 255 characters; vsnprintf cuts anything longer.
std::string Format(const char *fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

}  // namespace

TEST_F(PartFxTest, EveryBurstKeyReachesTheBurst)
{
    // death_func takes only a registered name; this body does nothing.
    pbman.AddPartDeathFunc("boom", [](part_t *) {});
    // A 3 by 3 shape with only the centre opaque: pixel 4, whose alpha byte is at 4 * 4 + 3, so
    // area_bitmap finds one inner point.
    ov_bitmap_t *shape = ov->OV_CreateBitmap("gen/dots", 3, 3, 0);
    ASSERT_NE(shape, nullptr);
    // 3 * 3 pixels * 4 bytes is 36.
    memset(shape->pixels, 0, 36);
    shape->pixels[4 * 4 + 3] = 255;  // the centre pixel only
    fx_t *fx = Load("fxs/all.lua",
                    "FXParm ('alpha', 0.25, 0.75)\n"
                    "FXParm ('alpha_graph', 0, 0.5) FXParm ('alpha_graph', 1, 0.25)\n"
                    "FXParm ('color_r', 0.2, 0.4) FXParm ('color_g', 0.1, 0.3) FXParm ('color_b', 0, 0.5)\n"
                    "FXParm ('scale', 2, 3) FXParm ('scale_graph', 0.5, 2)\n"
                    "FXParm ('area_box', 10, 20) FXParm ('area_bitmap', 'gen/dots')\n"
                    "FXParm ('area_angle', 90) FXParm ('area_angle_spread', 45) FXParm ('area_radius', 4, 8)\n"
                    "FXParm ('dampening_factor', 0.5, 0.6) FXParm ('death_func', 'boom')\n"
                    "FXParm ('num_parts', 7.9) FXParm ('move_angle', 180) FXParm ('move_angle_spread', 30)\n"
                    "FXParm ('init_move', 1, 2) FXParm ('angle', 10) FXParm ('angle_spread', 20)\n"
                    "FXParm ('angle_rps', -90, 90) FXParm ('pos_offset', 3, -4) FXParm ('age', 0.1, 0.2)\n"
                    "FXParm ('mass', 1, 1.5) FXParm ('bitmap', 'dot') FXParm ('bitmap', 'fxs/spark.png')\n"
                    "FXParm ('emitter_type', 'distance') FXParm ('emitter_interval', 12)\n"
                    "FXParm ('text', 'Hit!') FXParm ('sound', 'sfx/a') FXParm ('sound_volume', 0.3, 0.4)\n"
                    "FXParm ('sound_freq', 0.8, 1.2) FXParm ('age_to_die', 1.5, 2.5) FXParm ('speed', 30, 40)\n"
                    "FXParm ('blend_mode', 'additive')\n");
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->name, "fxs/all.lua");
    EXPECT_EQ(fx->alpha.min, 0.25f);
    EXPECT_EQ(fx->alpha.max, 0.75f);
    ASSERT_EQ(fx->alpha_graph.count, 2);
    EXPECT_EQ(fx->alpha_graph.points[1].value, 0.25f);
    EXPECT_EQ(fx->color_min[0], 0.2f);
    EXPECT_EQ(fx->color_max[0], 0.4f);
    EXPECT_EQ(fx->color_min[1], 0.1f);
    EXPECT_EQ(fx->color_max[2], 0.5f);
    EXPECT_EQ(fx->scale.min, 2.0f);
    EXPECT_EQ(fx->scale_graph.count, 1);
    EXPECT_EQ(fx->area_w, 10.0f);
    EXPECT_EQ(fx->area_h, 20.0f);
    EXPECT_EQ(fx->inner_bitmap, shape);
    EXPECT_EQ(fx->num_inner_points, 1);
    // Degrees in the file are radians here: 90 gives about 1.5708.
    EXPECT_NEAR(fx->area_angle, 90 * kDeg, 1e-6);
    EXPECT_NEAR(fx->area_angle_spread, 45 * kDeg, 1e-6);
    EXPECT_EQ(fx->area_radius.max, 8.0f);
    EXPECT_EQ(fx->dampening.min, 0.5f);
    EXPECT_EQ(fx->death_func, pbman.GetPartDeathFunc("boom"));
    EXPECT_NE(fx->death_func, nullptr);
    // num_parts 7.9 reads as the whole number 7.
    EXPECT_EQ(fx->num_parts, 7);
    EXPECT_NEAR(fx->move_angle, 180 * kDeg, 1e-6);
    EXPECT_NEAR(fx->move_spread, 30 * kDeg, 1e-6);
    EXPECT_EQ(fx->init_move.max, 2.0f);
    EXPECT_NEAR(fx->rot_angle, 10 * kDeg, 1e-6);
    EXPECT_NEAR(fx->rot_spread, 20 * kDeg, 1e-6);
    EXPECT_NEAR(fx->rot_over_life.min, -90 * kDeg, 1e-6);
    EXPECT_EQ(fx->pos_offset_x, 3.0f);
    EXPECT_EQ(fx->pos_offset_y, -4.0f);
    EXPECT_EQ(fx->age.max, 0.2f);
    EXPECT_EQ(fx->mass.max, 1.5f);
    ASSERT_EQ(fx->num_bitmaps, 2);
    EXPECT_STREQ(fx->bitmaps[1]->name, "fxs/spark.png");
    // 'distance' turns off emission by time.
    EXPECT_EQ(fx->emit_by_time, 0);
    EXPECT_EQ(fx->emit_interval, 12.0f);
    EXPECT_STREQ(fx->text, "Hit!");
    ASSERT_EQ(fx->num_sounds, 1);
    EXPECT_STREQ(fx->sounds[0]->name, "sfx/a");
    EXPECT_EQ(fx->sound_volume.max, 0.4f);
    EXPECT_EQ(fx->sound_freq.min, 0.8f);
    EXPECT_EQ(fx->lifetime.min, 1.5f);
    EXPECT_EQ(fx->speed.max, 40.0f);
    // 'additive' reads as 1; the default, like 'NORMAL', is 0.
    EXPECT_EQ(fx->blend_mode, 1);
    EXPECT_FALSE(Logged("unknown burst parm"));
}

TEST_F(PartFxTest, KeysWithTwoNamesSetTheSameValue)
{
    // Each case sets exactly one of the two member pointers: a scalar field or a range field.
    struct Case {
        const char *key, *alias;
        float fx_t::*scalar;
        fx_range_t fx_t::*range;
    } cases[] = {
        {"init_move", "initial_move", nullptr, &fx_t::init_move},
        {"angle", "rotation_angle", &fx_t::rot_angle, nullptr},
        {"angle_spread", "rot_angle_spread", &fx_t::rot_spread, nullptr},
        {"angle_rps", "rot_angle_rps", nullptr, &fx_t::rot_over_life},
        {"speed", "move_speed", nullptr, &fx_t::speed},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias);
        // Each key gets its own file, since loading a name again would return the cached slot.
        std::string a = Format("fxs/key%d.lua", n), b = Format("fxs/alias%d.lua", n);
        n++;
        fx_t *x = Load(a, Format("FXParm ('%s', 5, 9)", c.key));
        fx_t *y = Load(b, Format("FXParm ('%s', 5, 9)", c.alias));
        ASSERT_NE(x, nullptr);
        ASSERT_NE(y, nullptr);
        if (c.scalar) {
            // The value must differ from the default 0, so the test cannot pass with both names
            // ignored.
            EXPECT_NE(x->*c.scalar, 0.0f);
            EXPECT_EQ(x->*c.scalar, y->*c.scalar);
        } else {
            EXPECT_NE((x->*c.range).max, 0.0f);
            EXPECT_EQ((x->*c.range).min, (y->*c.range).min);
            EXPECT_EQ((x->*c.range).max, (y->*c.range).max);
        }
    }
    // The three names of each function.
    fx_t *fx = Load("fxs/names.lua", "PartBurstParm ('num_parts', 1) PartFXParm ('mass', 2, 2) FXParm ('age', 3, 3)"
                                     " PartFXAddNew () FXParm ('num_parts', 2) FXAddNew () FXParm ('num_parts', 3)");
    // PartBurstParm, PartFXParm and FXParm set the current burst; PartFXAddNew and FXAddNew each
    // start the next slot, giving three bursts in a row.
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx[0].num_parts, 1);
    EXPECT_EQ(fx[0].mass.max, 2.0f);
    EXPECT_EQ(fx[0].age.max, 3.0f);
    EXPECT_EQ(fx[1].num_parts, 2);
    EXPECT_EQ(fx[2].num_parts, 3);
}

TEST_F(PartFxTest, DefaultsOfAFileThatSetsNothing)
{
    fx_t *fx = Load("fxs/empty.lua", "-- nothing\n");
    ASSERT_NE(fx, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(fx->color_min[i], 1.0f);
        EXPECT_EQ(fx->color_max[i], 1.0f);
    }
    for (const fx_range_t *r : {&fx->alpha, &fx->scale, &fx->dampening, &fx->sound_volume, &fx->sound_freq}) {
        EXPECT_EQ(r->min, 1.0f);
        EXPECT_EQ(r->max, 1.0f);
    }
    // The curves are compared byte for byte with the named default graphs.
    EXPECT_EQ(memcmp(&fx->alpha_graph, &graph_linear_1_0, sizeof(part_graph_t)), 0);
    EXPECT_EQ(memcmp(&fx->scale_graph, &graph_constant1, sizeof(part_graph_t)), 0);
    EXPECT_EQ(fx->emit_by_time, 1);
    EXPECT_EQ(fx->num_parts, 0);
    EXPECT_EQ(fx->speed.max, 0.0f);
    EXPECT_EQ(fx->lifetime.max, 0.0f);
    EXPECT_EQ(fx->blend_mode, 0);
    EXPECT_EQ(fx->chained, 0);
    // Both limits 0 become 1, 1; one of them set stays as given; colours given as 0 stay 0.
    fx_t *g = Load("fxs/zeros.lua", "FXParm ('alpha', 0, 0) FXParm ('scale', 0, 0.5) FXParm ('color_g', 0, 0)"
                                    " FXParm ('emitter_type', 'TIME') FXParm ('blend_mode', 'NORMAL')");
    ASSERT_NE(g, nullptr);
    // alpha given as 0, 0 becomes 1, 1; scale 0, 0.5 has one limit set and is kept.
    EXPECT_EQ(g->alpha.min, 1.0f);
    EXPECT_EQ(g->scale.min, 0.0f);
    EXPECT_EQ(g->scale.max, 0.5f);
    EXPECT_EQ(g->color_max[1], 0.0f);
    // Upper-case 'TIME' and 'NORMAL' leave the defaults.
    EXPECT_EQ(g->emit_by_time, 1);
    EXPECT_EQ(g->blend_mode, 0);
}

TEST_F(PartFxTest, UnknownKeyWarnsAndChangesNothing)
{
    // Keys are matched exactly: a misspelling or a change of case ('Speed') is warned of and sets
    // nothing.
    fx_t *fx = Load("fxs/unknown.lua", "FXParm ('colour_r', 0.5, 0.5) FXParm ('Speed', 4, 4)");
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(Logged("WARNING: unknown burst parm 'colour_r'"));
    EXPECT_TRUE(Logged("WARNING: unknown burst parm 'Speed'"));
    EXPECT_EQ(fx->color_min[0], 1.0f);
    EXPECT_EQ(fx->speed.max, 0.0f);
}

// A parameter's number given as text is read by the rule of numbers in text, not by
// Lua's own reading; a number beyond the float range, or one that is none, reads 0. Each
// such value is said; one read as written, or a text key's text, is not.
TEST_F(PartFxTest, ParameterNumbersAreReadByTheRuleAndSaid)
{
    // Each case uses its own file so every read is fresh; the second value is always 1, so only
    // speed.min carries the case.
    const struct {
        const char *file;
        const char *call;
        float speed_min;
        const char *said;  // null: nothing said
    } kCases[] = {
        {"fxs/hex.lua", "FXParm ('speed', '0x10', 1)", 0.0f, "value '0x10' is not a decimal number; read as 0"},
        {"fxs/dot.lua", "FXParm ('speed', '.5e1', 1)", 5.0f, nullptr},
        {"fxs/huge.lua", "FXParm ('speed', 1e99, 1)", 0.0f, "value 1e+99 is out of range; read as 0"},
        {"fxs/hugetext.lua", "FXParm ('speed', '1e39', 1)", 0.0f, "value '1e39' is out of range; read as 0"},
        {"fxs/tiny.lua", "FXParm ('speed', '1e-400', 1)", 0.0f, "value '1e-400' is too near 0 to be held; read as 0"},
        {"fxs/after.lua", "FXParm ('speed', '12abc', 1)", 0.0f, "value '12abc' is not wholly a number; read as 0"},
        {"fxs/nan.lua", "FXParm ('speed', 0/0, 1)", 0.0f, "value nan is not a decimal number; read as 0"},
        {"fxs/edge.lua", "FXParm ('speed', '3.4e38', 1)", 3.4e38f, nullptr},
        {"fxs/plain.lua", "FXParm ('speed', 2.5, 1)", 2.5f, nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.call);
        fx_t *fx = Load(c.file, c.call);
        ASSERT_NE(fx, nullptr);
        // The values read as written, such as '3.4e38' just under the float limit, compare
        // exactly.
        EXPECT_EQ(fx->speed.min, c.speed_min);
        EXPECT_EQ(fx->speed.max, 1.0f);
        if (c.said) {
            EXPECT_TRUE(Logged(std::string("WARNING: burst parm 'speed' ") + c.said));
        }
    }
    // A value read as written is not mentioned in the log.
    EXPECT_FALSE(Logged("burst parm 'speed' value '.5e1'"));
    EXPECT_FALSE(Logged("burst parm 'speed' value '3.4e38'"));
    EXPECT_FALSE(Logged("burst parm 'speed' value 2.5"));
    // A parameter of one number (the second value not given) and a whole parameter: the
    // one-number form is read with nothing said; a fraction or a number past the whole
    // range is said with the whole number it reads as.
    const struct {
        const char *file;
        const char *call;
        int num_parts;
        const char *said;  // null: nothing of 'num_parts' said
    } kWhole[] = {
        {"fxs/one.lua", "FXParm ('num_parts', 1)", 1, nullptr},
        {"fxs/onetext.lua", "FXParm ('num_parts', '7')", 7, nullptr},
        {"fxs/frac.lua", "FXParm ('num_parts', 2.5)", 2, "value 2.5 is not a whole number; read as 2"},
        {"fxs/fractext.lua", "FXParm ('num_parts', '2.5')", 2, "value '2.5' is not a whole number; read as 2"},
        {"fxs/negative.lua", "FXParm ('num_parts', -3)", 0, "value -3 is out of range; read as 0"},
        {"fxs/past.lua", "FXParm ('num_parts', 2147483648)", INT_MAX, "value 2147483648 is out of range; read as 2147483647"},
        {"fxs/top.lua", "FXParm ('num_parts', 2147483647)", INT_MAX, nullptr},
    };
    for (const auto &c : kWhole) {
        SCOPED_TRACE(c.call);
        fx_t *fx = Load(c.file, c.call);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->num_parts, c.num_parts);
        if (c.said) {
            EXPECT_TRUE(Logged(std::string("WARNING: burst parm 'num_parts' ") + c.said));
        }
    }
    // Four cases are said (frac, fractext, negative, past); one, onetext and top say nothing.
    EXPECT_EQ(CountLogged("burst parm 'num_parts'"), 4);
    // Fractions and degrees are ordinary values for move_angle and emitter_interval.
    fx_t *one = Load("fxs/angle.lua", "FXParm ('move_angle', 90) FXParm ('emitter_interval', 0.5)");
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one->move_angle, 90 * kDeg);
    EXPECT_FALSE(Logged("burst parm 'move_angle'"));
    EXPECT_FALSE(Logged("burst parm 'emitter_interval'"));
    // A key that takes text says nothing of a text that is no number.
    fx_t *fx = Load("fxs/textkey.lua", "FXParm ('emitter_type', 'DISTANCE') FXParm ('text', 'x1')");
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(Logged("burst parm 'emitter_type' value"));
    EXPECT_FALSE(Logged("burst parm 'text' value"));
}

TEST_F(PartFxTest, RangesDrawWithinTheirBounds)
{
    // 500 particles are enough for the red values to reach near both ends of 0.2 to 0.4.
    fx_t *fx = Load("fxs/range.lua", "FXParm ('num_parts', 500) FXParm ('bitmap', 'dot') FXParm ('age_to_die', 1, 2)"
                                     " FXParm ('color_r', 0.2, 0.4) FXParm ('speed', 10, 20)"
                                     " FXParm ('move_angle_spread', 360) FXParm ('age', 0.5, 0.5)");
    ASSERT_NE(fx, nullptr);
    // A delay of 0.25: each particle starts at the age key's 0.5 less 0.25.
    pbman.SpawnFX(&system_, fx, {100, 100}, 0, 0.25f);
    ASSERT_EQ(system_.GetLiveCount(), 500);
    float lo = 1, hi = 0;
    for (part_t *p = system_.FirstLive(); p; p = system_.NextLive(p)) {
        EXPECT_GE(p->r, 0.2f);
        EXPECT_LE(p->r, 0.4f);
        // Speed is the length of the velocity; the 1e-3 allows for rounding in the angle split.
        float speed = sqrtf(p->vx * p->vx + p->vy * p->vy);
        EXPECT_GE(speed, 10 - 1e-3f);
        EXPECT_LE(speed, 20 + 1e-3f);
        EXPECT_GE(p->lifetime, 1.0f);
        EXPECT_LE(p->lifetime, 2.0f);
        EXPECT_EQ(p->age, 0.25f);  // the delay comes off the age
        // Green is not set, so it keeps the default 1.
        EXPECT_EQ(p->g, 1.0f);
        lo = std::min(lo, p->r);
        hi = std::max(hi, p->r);
    }
    // The 500 draws bring the extremes within 0.01 of each limit.
    EXPECT_LT(lo, 0.21f);
    EXPECT_GT(hi, 0.39f);
    // The extreme values of the helper give the limits exactly (draws: bitmap pick, red).
    system_.ResetParts();
    // One particle per spawn, so the two scripted draws are this particle's own.
    fx->num_parts = 1;
    // The first draw picks the one bitmap; the second is red: 0 gives the minimum 0.2, 32767 the
    // maximum 0.4.
    const int low[] = {0, 0}, high[] = {0, 32767};
    ScriptRandom(low, 2);
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    ScriptRandom(high, 2);
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    ASSERT_EQ(system_.GetLiveCount(), 2);
    // The live list runs in spawn order, so the first particle is the low draw.
    EXPECT_FLOAT_EQ(system_.FirstLive()->r, 0.2f);
    EXPECT_FLOAT_EQ(system_.NextLive(system_.FirstLive())->r, 0.4f);
}

TEST_F(PartFxTest, ThreeBurstChainUsesThreeSlots)
{
    int before = pbman.GetNumberOfSlots();
    fx_t *fx = Load("fxs/chain.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') FXParm ('color_r', 0, 0)\n"
                                     "AddFX () FXParm ('num_parts', 2) FXParm ('bitmap', 'dot')\n"
                                     "AddFX () FXParm ('num_parts', 3) FXParm ('bitmap', 'dot')\n");
    ASSERT_NE(fx, nullptr);
    // One slot for each burst.
    EXPECT_EQ(pbman.GetNumberOfSlots(), before + 3);
    EXPECT_STREQ(fx[0].name, "fxs/chain.lua");
    // Chained bursts are named "&".
    EXPECT_STREQ(fx[1].name, "&");
    EXPECT_STREQ(fx[2].name, "&");
    // Every burst but the last has chained set, so SpawnFX walks fx, fx + 1 and onward while it is
    // set.
    EXPECT_EQ(fx[0].chained, 1);
    EXPECT_EQ(fx[1].chained, 1);
    EXPECT_EQ(fx[2].chained, 0);
    // The first burst's red 0 does not carry over to the next.
    EXPECT_EQ(fx[1].color_min[0], 1.0f);  // each burst starts white
    EXPECT_EQ(memcmp(&fx[2].alpha_graph, &graph_linear_1_0, sizeof(part_graph_t)), 0);
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    // 1 + 2 + 3 = 6 particles.
    EXPECT_EQ(system_.GetLiveCount(), 6);
    EXPECT_EQ(system_.FirstLive()->r, 0.0f);
}

TEST_F(PartFxTest, BangEffectsSpawnNothingAndReadNoFile)
{
    // A '!' name gives an empty slot without reading a file, so nothing is reported as not found.
    fx_t *fx = pbman.GetFX("!placeholder");
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->name, "!placeholder");
    EXPECT_FALSE(Logged("not found"));
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    EXPECT_EQ(system_.GetLiveCount(), 0);
    // Asking for the same name again returns the same slot.
    EXPECT_EQ(pbman.GetFX("!placeholder"), fx);
}

TEST_F(PartFxTest, TheSameFileTwiceGivesOneSlotAndOneRun)
{
    int before = pbman.GetNumberOfSlots();
    fx_t *a = Load("fxs/once.lua", "Print ('effect file ran') FXParm ('num_parts', 1)");
    fx_t *b = pbman.GetFX("fxs/once.lua");
    // A last argument of 4 takes asset references again (see the next test), yet the slot is still
    // reused and the file does not run again.
    fx_t *c = pbman.LoadFX("fxs/once.lua", true, 4);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(pbman.GetNumberOfSlots(), before + 1);
    EXPECT_EQ(CountLogged("effect file ran"), 1);
    EXPECT_EQ(CountLogged("..caching particle burst 'fxs/once.lua'"), 1);
    // A null name gives null.
    EXPECT_EQ(pbman.GetFX(nullptr), nullptr);
}

TEST_F(PartFxTest, GetFxTakesTheAssetReferencesOnce)
{
    // Two bursts, each with 'dot': running the file takes one reference per burst, and the first
    // GetFX another per burst.
    fx_t *fx = Load("fxs/refs.lua", "FXParm ('bitmap', 'dot') AddFX () FXParm ('bitmap', 'dot')");
    ASSERT_NE(fx, nullptr);
    ov_bitmap_t *dot = fx->bitmaps[0];
    ASSERT_NE(dot, nullptr);
    int after_first = dot->refcount;  // two from the file run, two from the first GetFX
    EXPECT_EQ(fx->references_taken, 1);
    // references_taken is already 1, so GetFX takes nothing more.
    pbman.GetFX("fxs/refs.lua");
    EXPECT_EQ(dot->refcount, after_first);
    // With 0 LoadFX takes nothing; with 4 it takes one per burst, 2 in all.
    pbman.LoadFX("fxs/refs.lua", true, 0);
    EXPECT_EQ(dot->refcount, after_first);
    pbman.LoadFX("fxs/refs.lua", true, 4);
    EXPECT_EQ(dot->refcount, after_first + 2);
    // Each call gives back one per burst: after_first + 2 goes to after_first, then to after_first
    // - 2.
    pbman.DecreaseAssetReferenceCounts(fx);
    EXPECT_EQ(dot->refcount, after_first);
    pbman.DecreaseAssetReferenceCounts(fx);
    EXPECT_EQ(dot->refcount, after_first - 2);
}

// At the end of the run the effects give back every reference their loads took (the
// bursts' bitmaps, area bitmaps, for the first and a chained burst) and those GetFX took
// once: nothing of theirs is held when the pools are emptied.
TEST_F(PartFxTest, ShutdownGivesBackWhatTheEffectsTook)
{
    fx_t *fx = Load("fxs/held.lua", "FXParm ('bitmap', 'dot') FXParm ('area_bitmap', 'fxs/area.png') AddFX () "
                                    "FXParm ('bitmap', 'dot') FXParm ('area_bitmap_edges', 'fxs/edge.png')");
    ASSERT_NE(fx, nullptr);
    ov_bitmap_t *dot = fx->bitmaps[0];
    ov_bitmap_t *area = fx->inner_bitmap;
    ov_bitmap_t *edge = fx[1].edge_bitmap;
    ASSERT_TRUE(dot && area && edge);
    EXPECT_EQ(dot->refcount, 4);  // two from the file run, two from GetFX
    // The area and edge bitmaps are counted once each, by the load alone.
    EXPECT_EQ(area->refcount, 1);
    EXPECT_EQ(edge->refcount, 1);
    // Shutdown brings every count to 0 and empties the table.
    pbman.Shutdown();
    EXPECT_EQ(dot->refcount, 0);
    EXPECT_EQ(area->refcount, 0);
    EXPECT_EQ(edge->refcount, 0);
    EXPECT_EQ(pbman.GetNumberOfSlots(), 0);
    // The table is set up again, so TearDown's Shutdown has one to shut.
    pbman.Init();
}

TEST_F(PartFxTest, EmitterEffectsResolveAfterTheRunIncludingItself)
{
    // emitter_fx is looked up only after the file has run, so a file may name itself; the name is
    // then cleared and the file is cached once.
    fx_t *self = Load("fxs/self.lua", "FXParm ('num_parts', 1) FXParm ('emitter_fx', 'fxs/self.lua')"
                                      " FXParm ('emitter_interval', 0.5)");
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->emitter_fx, self);
    EXPECT_EQ(self->emitter_name, nullptr);
    EXPECT_EQ(CountLogged("..caching particle burst 'fxs/self.lua'"), 1);
    WriteFile("fxs/trail.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') FXParm ('age_to_die', 5, 5)");
    fx_t *rocket = Load("fxs/rocket.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') FXParm ('age_to_die', 5, 5)"
                                          " FXParm ('speed', 10, 10) FXParm ('emitter_fx', 'fxs/trail.lua')"
                                          " FXParm ('emitter_interval', 0.5)");
    ASSERT_NE(rocket, nullptr);
    ASSERT_NE(rocket->emitter_fx, nullptr);
    EXPECT_STREQ(rocket->emitter_fx->name, "fxs/trail.lua");
    // The trail effect was loaded by the lookup and took its references once.
    EXPECT_EQ(rocket->emitter_fx->references_taken, 1);
    pbman.SpawnFX(&system_, rocket, {0, 0}, 0, 0);
    ASSERT_EQ(system_.GetLiveCount(), 1);
    // The particle carries the burst's emitter effect.
    EXPECT_EQ(system_.FirstLive()->emitter_fx, rocket->emitter_fx);
    // An update of 0.1 s gives one trail particle besides the rocket.
    system_.UpdateParts(0.1f);
    EXPECT_EQ(system_.GetLiveCount(), 2);
}

TEST_F(PartFxTest, DeathFunctionTableHolds32)
{
    // Static, so the lambdas need no capture and turn into plain function pointers.
    static int marks[2];
    static void (*const kFuncs[2])(part_t *) = {[](part_t *) { marks[0]++; }, [](part_t *) { marks[1] += 2; }};
    // Entries alternate: an even number gets kFuncs[0], an odd one kFuncs[1], so f31 holds
    // kFuncs[1].
    for (int i = 0; i < 32; i++)
        pbman.AddPartDeathFunc(Format("f%d", i).c_str(), kFuncs[i % 2]);
    pbman.AddPartDeathFunc("f32", kFuncs[0]);
    EXPECT_TRUE(Logged("PartBurstMan: Too many Part Death Funcs registered, not using 'f32'"));
    EXPECT_EQ(pbman.GetPartDeathFunc("f32"), nullptr);
    EXPECT_EQ(pbman.GetPartDeathFunc("f31"), kFuncs[1]);
    EXPECT_EQ(pbman.GetPartDeathFunc(nullptr), nullptr);
    // Lookup is case sensitive: "F0" is not "f0".
    EXPECT_EQ(pbman.GetPartDeathFunc("F0"), nullptr);
    // Init empties the table.
    pbman.Init();
    EXPECT_EQ(pbman.GetPartDeathFunc("f0"), nullptr);
    pbman.AddPartDeathFunc("again", kFuncs[0]);
    // A name added again keeps its first function.
    pbman.AddPartDeathFunc("again", kFuncs[1]);
    EXPECT_EQ(pbman.GetPartDeathFunc("again"), kFuncs[0]);
}

TEST_F(PartFxTest, ReferenceScaleMultipliesPlacementSpeedAndScale)
{
    fx_t *fx = Load("fxs/ring.lua", "FXParm ('num_parts', 40) FXParm ('bitmap', 'dot') FXParm ('area_radius', 10, 10)"
                                    " FXParm ('area_angle_spread', 360) FXParm ('speed', 5, 5) FXParm ('scale', 1.5, 1.5)"
                                    " FXParm ('mass', 1, 1) FXParm ('age_to_die', 1, 1)");
    ASSERT_NE(fx, nullptr);
    // Scale 2 doubles the placement radius 10 to 20, speed 5 to 10, scale 1.5 to 3 and mass 1 to
    // 2; the angle 0.3 changes no distance.
    system_.reference_scale = 2;
    pbman.SpawnFX(&system_, fx, {100, 50}, 0.3f, 0);
    ASSERT_EQ(system_.GetLiveCount(), 40);
    for (part_t *p = system_.FirstLive(); p; p = system_.NextLive(p)) {
        EXPECT_NEAR(hypotf(p->x - 100, p->y - 50), 20, 1e-3);
        EXPECT_NEAR(hypotf(p->vx, p->vy), 10, 1e-4);
        EXPECT_EQ(p->scale, 3.0f);
        EXPECT_EQ(p->mass, 2.0f);
    }
}

TEST_F(PartFxTest, SoundsArePickedAndPlayedWithTheirRanges)
{
    fx_t *fx = Load("fxs/bang.lua", "FXParm ('sound', 'sfx/bang-a') FXParm ('sound', 'sfx/bang-b')"
                                    " FXParm ('sound_volume', 0.5, 0.7) FXParm ('sound_freq', 0.9, 1.1)");
    ASSERT_NE(fx, nullptr);
    // With two sounds each spawn plays exactly one; over 60 spawns both names come up.
    for (int i = 0; i < 60; i++)
        pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    ASSERT_EQ(played.size(), 60u);
    std::set<std::string> names;
    for (const Played &p : played) {
        names.insert(p.name);
        EXPECT_GE(p.volume, 0.5f);
        EXPECT_LE(p.volume, 0.7f);
        EXPECT_EQ(p.pan, 0.0f);
        EXPECT_GE(p.frequency, 0.9f);
        EXPECT_LE(p.frequency, 1.1f);
    }
    EXPECT_EQ(names, (std::set<std::string>{"sfx/bang-a", "sfx/bang-b"}));
    // Scripted: pick, volume, frequency.
    played.clear();
    // Draws in order: pick 1 chooses the second sound, 32767 the top volume 0.7, 0 the lowest
    // frequency 0.9; the burst has no particles, so nothing else draws first.
    const int script[] = {1, 32767, 0};
    ScriptRandom(script, 3);
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "sfx/bang-b");
    EXPECT_FLOAT_EQ(played[0].volume, 0.7f);
    EXPECT_FLOAT_EQ(played[0].frequency, 0.9f);
    // Without sounds nothing plays; the default range plays at 1.
    AppSetRandomSource(nullptr);
    played.clear();
    fx_t *one = Load("fxs/one.lua", "FXParm ('sound', 'sfx/one')");
    pbman.SpawnFX(&system_, one, {0, 0}, 0, 0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].volume, 1.0f);
    EXPECT_EQ(played[0].frequency, 1.0f);
}

TEST_F(PartFxTest, TextAndBitmapParticlesAndBurstsWithNeither)
{
    fonttest::MakeDirs("app/native/fonts/");
    ov_font_t f;
    fonttest::InitFont(&f, "blocks");
    f.height = 8;
    fonttest::SetGlyph(&f, '+', 6, 4, 4);
    ASSERT_TRUE(ov->OV_SaveFont(&f, "res://fonts/blocks.mft"));
    fonttest::FreeFont(&f);
    fx_t *nothing = Load("fxs/nothing.lua", "FXParm ('num_parts', 5) FXParm ('text', 'lost')");
    // A burst with text but no font, and no bitmap, gives no particles despite num_parts 5.
    pbman.SpawnFX(&system_, nothing, {0, 0}, 0, 0);
    EXPECT_EQ(system_.GetLiveCount(), 0);
    fx_t *text = Load("fxs/text.lua", "FXParm ('num_parts', 2) FXParm ('text', '+10') FXParm ('font', 'fonts/blocks.mft')");
    ASSERT_NE(text->font, nullptr);
    pbman.SpawnFX(&system_, text, {0, 0}, 0, 0);
    ASSERT_EQ(system_.GetLiveCount(), 2);
    part_t *p = system_.FirstLive();
    EXPECT_STREQ(p->text, "+10");
    // Each particle holds its own copy of the text.
    EXPECT_NE(p->text, text->text);
    EXPECT_EQ(p->font, text->font);
    // Text particles draw with PMAN_Draw_Text and carry no bitmap.
    EXPECT_EQ(p->draw_func, PMAN_Draw_Text);
    EXPECT_EQ(p->bitmap, nullptr);
    system_.ResetParts();
    fx_t *bitmaps = Load("fxs/bitmaps.lua", "FXParm ('num_parts', 30) FXParm ('bitmap', 'dot') FXParm ('bitmap', 'fxs/b.png')");
    pbman.SpawnFX(&system_, bitmaps, {0, 0}, 0, 0);
    // With 30 particles both bitmaps appear, and none of them carries text.
    std::set<ov_bitmap_t *> seen;
    for (part_t *p = system_.FirstLive(); p; p = system_.NextLive(p)) {
        seen.insert(p->bitmap);
        EXPECT_EQ(p->text, nullptr);
        EXPECT_EQ(p->draw_func, PMAN_Draw_Normal);
    }
    EXPECT_EQ(seen, (std::set<ov_bitmap_t *>{bitmaps->bitmaps[0], bitmaps->bitmaps[1]}));
}

TEST_F(PartFxTest, BitmapShapesPlaceTheParticles)
{
    // 4 x 3: opaque pixels at (3, 0), (2, 1), (1, 2); drawn 8 x 6.
    ov_bitmap_t *shape = ov->OV_CreateBitmap("gen/shape", 4, 3, 0);
    ASSERT_NE(shape, nullptr);
    // 4 * 3 pixels * 4 bytes is 48; pixels 3, 6 and 9 of a 4-wide row are (3, 0), (2, 1) and (1,
    // 2).
    memset(shape->pixels, 0, 48);
    for (int i : {3, 6, 9})
        shape->pixels[i * 4 + 3] = 255;
    // The drawn size is 8 by 6, yet the inner points below sit at the source pixels' own offsets.
    shape->width = 8;
    shape->height = 6;
    fx_t *inner = Load("fxs/inner.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') FXParm ('area_bitmap', 'gen/shape')");
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->num_inner_points, 3);
    // Draws: bitmap pick, r, g, b, alpha, scale, dampening, then the pixel pick.
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        system_.ResetParts();
        // The eighth draw picks the point: 3, 4 and 5 pick points 0, 1 and 2, placing the particle
        // at (10 + column, 20 + row).
        int script[8] = {0, 0, 0, 0, 0, 0, 0, 3 + k};
        ScriptRandom(script, 8);
        pbman.SpawnFX(&system_, inner, {10, 20}, 0, 0);
        ASSERT_EQ(system_.GetLiveCount(), 1);
        const int cols[] = {3, 2, 1};
        EXPECT_EQ(system_.FirstLive()->x, 10.0f + cols[k]);
        EXPECT_EQ(system_.FirstLive()->y, 20.0f + k);
    }
    AppSetRandomSource(nullptr);
    fx_t *edges = Load("fxs/edges.lua",
                       "FXParm ('num_parts', 50) FXParm ('bitmap', 'dot') FXParm ('area_bitmap_edges_angle', 'gen/shape', 1)");
    ASSERT_NE(edges, nullptr);
    // The edge form finds the same three pixels, with coordinates shifted from the inner form's.
    ASSERT_EQ(edges->num_shape_points, 3);
    EXPECT_EQ(edges->shape_points[0].x, -4);
    EXPECT_EQ(edges->shape_points[0].y, -1);
    system_.ResetParts();
    pbman.SpawnFX(&system_, edges, {0, 0}, 0, 0);
    std::set<std::pair<int, int>> at;
    for (part_t *p = system_.FirstLive(); p; p = system_.NextLive(p))
        at.insert({(int)p->x, (int)p->y});
    // The 50 particles land only on the three shape points.
    EXPECT_EQ(at, (std::set<std::pair<int, int>>{{-4, -1}, {-2, -1}, {2, -1}}));
    // An inner-point bitmap whose pixels are gone moves nothing.
    free(shape->pixels);
    // With no pixels the particle still spawns, at the given position.
    shape->pixels = nullptr;
    system_.ResetParts();
    pbman.SpawnFX(&system_, inner, {10, 20}, 0, 0);
    EXPECT_EQ(system_.FirstLive()->x, 10.0f);
}

TEST_F(PartFxTest, FullTableRefusesNewEffectsAndEndsChains)
{
    int used = pbman.GetNumberOfSlots();
    // Fillers with '!' names read no file; filler i takes slot i, leaving two slots free.
    for (int i = used; i < FX_MAX_SLOTS - 2; i++)
        ASSERT_NE(pbman.GetFX(Format("!filler%d", i).c_str()), nullptr);
    // Three bursts with room for two: the chain ends at the table's end.
    fx_t *fx = Load("fxs/long.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot')"
                                    " AddFX () FXParm ('num_parts', 2) FXParm ('bitmap', 'dot')"
                                    " AddFX () FXParm ('num_parts', 4) FXParm ('bitmap', 'dot')");
    // Three bursts with two slots: the second ends the chain and the third is dropped, so 1 + 2 =
    // 3 particles.
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(pbman.GetNumberOfSlots(), FX_MAX_SLOTS);
    EXPECT_EQ(fx[0].chained, 1);
    EXPECT_EQ(fx[1].chained, 0);
    EXPECT_EQ(fx[1].num_parts, 2);
    // The burst that ends the chain still starts from the defaults.
    EXPECT_EQ(fx[1].alpha.min, 1.0f);
    pbman.SpawnFX(&system_, fx, {0, 0}, 0, 0);
    EXPECT_EQ(system_.GetLiveCount(), 3);
    // A full table refuses a new name with null and a message, yet an existing name is still
    // found.
    EXPECT_EQ(pbman.GetFX("fxs/one-more.lua"), nullptr);
    EXPECT_TRUE(Logged("Particle effect table full, not loading 'fxs/one-more.lua'."));
    EXPECT_EQ(pbman.GetFX("!filler10"), pbman.GetSlot(10));
}

TEST_F(PartFxTest, TrailSpawnsAlongTheSegment)
{
    fx_t *fx = Load("fxs/step.lua", "FXParm ('num_parts', 1) FXParm ('bitmap', 'dot') FXParm ('age_to_die', 9, 9)");
    ASSERT_NE(fx, nullptr);
    // A segment of length 100 with step 25 gives 4 particles at y = 0, 25, 50 and 75, not 100;
    // their ages start at -0.5, -0.75, -1.0 and -1.25.
    pbman.SpawnFXTrail(&system_, fx, {0, 0}, {0, 100}, 1, 25, 0.5f);
    ASSERT_EQ(system_.GetLiveCount(), 4);
    int i = 0;
    for (part_t *p = system_.FirstLive(); p; p = system_.NextLive(p), i++) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(p->x, 0, 1e-4);
        EXPECT_NEAR(p->y, 25.0f * i, 1e-4);
        EXPECT_NEAR(p->age, -(0.5f + 0.25f * i), 1e-6);
        // start_angle follows the segment: straight along y is atan2(1, 0), a quarter turn.
        EXPECT_NEAR(p->start_angle, atan2f(1, 0), 1e-6);
    }
    struct Case {
        const char *what;
        vec2_t from, to;
        float step;
        int spawned;
    } cases[] = {
        {"step 0", {0, 0}, {100, 0}, 0, 0},
        {"negative step", {0, 0}, {100, 0}, -5, 0},
        {"no distance", {7, 7}, {7, 7}, 5, 0},
        {"shorter than a step", {3, 4}, {6, 4}, 5, 1},
        {"exactly two steps", {0, 0}, {10, 0}, 5, 2},
        // A length beyond the float range is no number of steps: nothing spawns.
        {"beyond the float range", {-3e38f, 0}, {3e38f, 0}, 5, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        system_.ResetParts();
        pbman.SpawnFXTrail(&system_, fx, c.from, c.to, 1, c.step, 0.25f);
        EXPECT_EQ(system_.GetLiveCount(), c.spawned);
        if (c.spawned == 1) {
            EXPECT_EQ(system_.FirstLive()->x, c.from.x);
            EXPECT_EQ(system_.FirstLive()->age, -0.25f);
        }
    }
    // A null pool or a null effect spawns nothing.
    pbman.SpawnFXTrail(nullptr, fx, {0, 0}, {1, 1}, 1, 1, 0);
    pbman.SpawnFXTrail(&system_, nullptr, {0, 0}, {1, 1}, 1, 1, 0);
}

TEST_F(PartFxTest, ScriptRowsCacheSpawnAndReload)
{
    WriteFile("fxs/script.lua", "Print ('script effect ran') FXParm ('num_parts', 3) FXParm ('bitmap', 'dot')"
                                " FXParm ('age_to_die', 1, 1) AddFX () FXParm ('num_parts', 1) FXParm ('bitmap', 'dot')");
    // Registered with lua_man only, to show that the effect library's own state does not get it.
    lua_man.AddLuaFunction("TestOnlyRegistered", [](lua_State *) { return 0; });
    lua_State *L = lua_man.OpenLuaState(0);
    ASSERT_NE(L, nullptr);
    EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(L, "TestOnlyRegistered"));
    // CacheFX loads the file and takes its references once.
    EXPECT_TRUE(lua_man.ExecLuaString(L, "CacheFX ('fxs/script.lua')"));
    fx_t *fx = pbman.GetFX("fxs/script.lua");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->references_taken, 1);
    int slots = pbman.GetNumberOfSlots();
    EXPECT_TRUE(lua_man.ExecLuaString(L, "SpawnFX ('fxs/script.lua', 40, 30, 0, 0.5)"));
    // 3 + 1 = 4 particles go into the global pman; with no age key the 0.5 delay gives age -0.5.
    EXPECT_EQ(pman.GetLiveCount(), 4);
    EXPECT_EQ(pman.FirstLive()->age, -0.5f);
    EXPECT_EQ(pman.FirstLive()->x, 40.0f);
    EXPECT_EQ(CountLogged("script effect ran"), 1);
    // ReloadFxs reruns the file into the same slots; the chained slot keeps the name "&" and is
    // not itself looked up as a file.
    EXPECT_TRUE(lua_man.ExecLuaString(L, "ReloadFxs ()"));
    EXPECT_EQ(CountLogged("script effect ran"), 2);
    EXPECT_EQ(pbman.GetNumberOfSlots(), slots);
    EXPECT_EQ(pbman.GetFX("fxs/script.lua"), fx);
    EXPECT_STREQ(fx[1].name, "&");
    EXPECT_FALSE(Logged("'&' not found"));
    lua_man.CloseLuaState(L);
    // The effect library's own state has the built-ins and its functions only.
    lua_State *own = pbman.GetLuaState();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(own, "FXParm"));
    EXPECT_TRUE(LuaManager::DoesLuaFunctionExist(own, "OV_DrawBitmapRS"));
    EXPECT_FALSE(LuaManager::DoesLuaFunctionExist(own, "TestOnlyRegistered"));
}

TEST_F(PartFxTest, MalformedEffectFilesGivePopupsNotCrashes)
{
    struct Case {
        const char *what, *text, *logged;
        // Each case still gives a slot, with alpha at its default; num_parts keeps what the file
        // set before any failure.
        int num_parts;
    } cases[] = {
        {"syntax error", "FXParm ('num_parts', 3", "error compiling", 0},
        {"run error after a count", "FXParm ('num_parts', 2) error ('broken')", "error running", 2},
        {"huge count", "FXParm ('num_parts', 1e30) FXParm ('bitmap', 'dot')", nullptr, 2147483647},
        {"negative count", "FXParm ('num_parts', -4)", nullptr, 0},
        {"not a number", "FXParm ('num_parts', {}) FXParm ({}, 1) FXParm () FXParm ('bitmap', {})", nullptr, 0},
        {"no key", "FXParm (nil, 4)", "unknown burst parm '(null)'", 0},
        {"nested load refused", "CacheFX ('fxs/other.lua') SpawnFX ('fxs/other.lua', 0, 0, 0, 0) ReloadFxs ()",
         "not loading 'fxs/other.lua'", 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = Format("fxs/bad%d.lua", n++);
        fx_t *fx = Load(name, c.text);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->num_parts, c.num_parts);
        EXPECT_EQ(fx->alpha.min, 1.0f);
        if (c.logged) {
            EXPECT_TRUE(Logged(c.logged));
        }
    }
    // The huge count fills the pool and stops.
    PartMan small(16);
    pbman.SpawnFX(&small, pbman.GetFX("fxs/bad2.lua"), {0, 0}, 0, 0);
    EXPECT_EQ(small.GetLiveCount(), 16);
    // Too many curve points, bitmaps and sounds are ignored; a missing file keeps its slot.
    std::string many;
    // 40 of each: curve points, bitmaps and sounds are each held at 16.
    for (int i = 0; i < 40; i++)
        many += Format("FXParm ('alpha_graph', %d, 1) FXParm ('bitmap', 'dot') FXParm ('sound', 'sfx/s') ", i);
    fx_t *fx = Load("fxs/many.lua", many);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->alpha_graph.count, 16);
    EXPECT_EQ(fx->num_bitmaps, 16);
    EXPECT_EQ(fx->num_sounds, 16);
    // A missing file still gets a slot with defaults, and the message.
    fx_t *missing = pbman.GetFX("fxs/missing.lua");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(Logged("File 'fxs/missing.lua' cannot be read: it is not there."));
    EXPECT_EQ(missing->scale.max, 1.0f);
    // A file that starts 300 bursts ends its chain at the table's end.
    fx_t *bursts = Load("fxs/bursts.lua", "for i = 1, 300 do AddFX () FXParm ('num_parts', 1) end");
    ASSERT_NE(bursts, nullptr);
    EXPECT_EQ(pbman.GetNumberOfSlots(), FX_MAX_SLOTS);
    EXPECT_EQ(pbman.GetSlot(FX_MAX_SLOTS - 1)->chained, 0);
}

TEST_F(PartFxTest, EveryShippedEffectLoadsWithoutWarnings)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    // Every shipped .lua effect is copied into the test's files, so GetFX reads it from the same
    // place as the fixtures.
    for (const fs::directory_entry &e : fs::directory_iterator(std::string(ORVEX_CONTENT_DIR) + "/fxs"))
        if (e.path().extension() == ".lua")
            names.push_back(e.path().filename().string());
    ASSERT_FALSE(names.empty());
    for (const std::string &name : names) {
        std::ifstream in(std::string(ORVEX_CONTENT_DIR) + "/fxs/" + name, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        WriteFile("fxs/" + name, text);
    }
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        fx_t *fx = pbman.GetFX(("fxs/" + name).c_str());
        ASSERT_NE(fx, nullptr);
        int parts = 0;
        // The chain is walked while chained is set, adding up each burst's particles.
        for (fx_t *b = fx; b; b = b->chained ? b + 1 : nullptr) {
            parts += b->num_parts;
            if (b->num_parts > 0) {
                // A burst with particles needs a bitmap, or text with a font, to show anything.
                EXPECT_TRUE(b->num_bitmaps > 0 || (b->text && b->font));
            }
        }
        EXPECT_GE(parts, 0);
        pbman.SpawnFX(&system_, fx, {100, 100}, 0, 0);
    }
    // All shipped effects together fit in 200 slots.
    EXPECT_LE(pbman.GetNumberOfSlots(), 200);
    // Nothing at all is said of the shipped effects: every line of warning or error
    // in a battle's log is a fault a player's log would carry.
    EXPECT_FALSE(Logged("WARNING"));
    EXPECT_FALSE(Logged("ERROR"));
    EXPECT_FALSE(Logged("unknown burst parm"));
    EXPECT_FALSE(Logged("ExecLuaFile"));
    EXPECT_FALSE(Logged("table full"));
    EXPECT_GT(system_.GetLiveCount(), 0);
    // 30 updates of 0.1 s run every spawned effect for 3 s.
    for (int i = 0; i < 30; i++)
        system_.UpdateParts(0.1f);
}
