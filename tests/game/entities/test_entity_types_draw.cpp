// The entity types' drawings through the recorded engine calls: the base drawing's
// overlays (health bar, reload rounds, range ring, icon, foot glow, stars, lunge,
// chill) and the variants' looks over time.
#include "tests/game/entities/test_entity_types_fixture.h"

#include "app/services/featureman.h"
#include "app/services/prog.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/upgrades.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"

#include <math.h>
#include <string.h>

#include <map>
#include <string>

using namespace enttypestest;

namespace {

const float kPi = 3.14159265f;

// Clamps t to [0, 1], then maps it to 1 - cos(pi/2 * sin(pi/2 * t)). That gives 0 at t = 0 and 1
// at t = 1, since sin(pi/2) = 1 and cos(pi/2) = 0. The tests use it for the expected fade-in
// alpha, as in Ease(0.5) for a body aged 0.5.
float Ease(float t)
{
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return 1.0f - cosf(kPi / 2 * sinf(kPi / 2 * t));
}

// Copy of the engine function table, taken after the world starts. FakeExtension forwards to it
// any extension call the test has not scripted.
orvex_t real_table;
// Scripted extension replies, keyed "command/argument", for example "ProgramInfo/Features". These
// globals outlive each test, so SetUp clears them.
std::map<std::string, std::string> extension_replies;
// A null command or argument becomes an empty string in the key. A key with no scripted reply goes
// to the real OV_CallExtension, so only the listed queries are faked.
const char *FakeExtension(const char *command, const char *argument)
{
    auto it = extension_replies.find(std::string(command ? command : "") + "/" + (argument ? argument : ""));
    return it == extension_replies.end() ? real_table.OV_CallExtension(command, argument) : it->second.c_str();
}

// Type definitions that the expected numbers below rely on. MinigunTrooper has radius 10 and
// barrel_angle 0.5, so the gun angle is aim + 0.5. Grunt has radius 8, which enters the lunge
// distance. Flame has scale 2 and colour (1, 0.5, 0.25). Pickup's bm_move is never expected to be
// drawn, only its bm_move2.
const char *kTypes =
    "<node id=\"MinigunTrooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"100\" scale=\"1\""
    " radius=\"10\" weapon=\"Minigun\" bm_move=\"b/trooper.png\" bm_move2=\"b/gun.png\" barrel_angle=\"0.5\"/>\n"
    "<node id=\"SniperTrooper\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" hit_points=\"100\" scale=\"1\""
    " radius=\"10\" weapon=\"Rail\" bm_move=\"b/trooper.png\"/>\n"
    "<node id=\"Grunt\" flags=\"NORMAL MOVABLE\" friend_group=\"ENEMIES\" hit_points=\"50\" scale=\"1\" radius=\"8\""
    " bm_move=\"b/grunt.png\" bm_die=\"b/corpse.png\"/>\n"
    "<node id=\"BaseBunker\" type=\"Structure\" flags=\"NORMAL BLOCKS_MOVEMENT\" friend_group=\"PLAYERS\""
    " hit_points=\"1000\" scale=\"1\" bm_move=\"b/bunker.png\"/>\n"
    "<node id=\"MedTent\" type=\"Structure\" flags=\"NORMAL\" friend_group=\"PLAYERS\" hit_points=\"100\""
    " scale=\"1\" bm_move=\"b/tent.png\"/>\n"
    "<node id=\"Pickup\" type=\"Powerup\" flags=\"POWERUP\" friend_group=\"PLAYERS\" scale=\"1\""
    " bm_move=\"b/never.png\" bm_move2=\"b/crate.png\"/>\n"
    "<node id=\"Chute\" type=\"PowerupParachute\" flags=\"POWERUP\" friend_group=\"PLAYERS\" scale=\"1\""
    " bm_move2=\"b/crate.png\"/>\n"
    "<node id=\"Flame\" type=\"ProjectileFlame\" flags=\"PROJECTILE\" friend_group=\"PLAYERS\" scale=\"2\""
    " color_r=\"1\" color_g=\"0.5\" color_b=\"0.25\" bm_move=\"b/flame.png\" bm_move2=\"b/flame2.png\"/>\n"
    "<node id=\"Pellet\" type=\"ProjectileSimple\" flags=\"PROJECTILE\" friend_group=\"PLAYERS\" scale=\"1\""
    " blend_mode=\"ADDITIVE\" bm_move=\"b/pellet.png\"/>\n"
    "<node id=\"Tracer\" type=\"ProjectileTrailed\" flags=\"PROJECTILE\" friend_group=\"PLAYERS\" scale=\"1\""
    " bm_move=\"b/head.png\" bm_move2=\"b/trail.png\"/>\n";

// The Minigun's reload_time 13 sets the reload test's period and its trail_length 20 sets the
// trail test's tail. Rank 2 selects shop/minigunammo.png, while the Rail's rank 10 selects no icon
// at all.
const char *kWeapons =
    "<node id=\"Minigun\" rank=\"2\" reload_time=\"13\" projectile_range=\"100\" trail_length=\"20\"/>\n"
    "<node id=\"Rail\" rank=\"10\" projectile_range=\"100\"/>\n";

// Fixture adding a started world whose extension calls can be scripted, plus a way to record a
// single entity's drawing.
class EntityTypesDrawTest : public EntityTypesTest {
protected:
    void SetUp() override
    {
        EntityTypesTest::SetUp();
        // Clears replies left by an earlier test, because extension_replies is a global that
        // outlives each test.
        extension_replies.clear();
    }
    // Writes the shop and power-up images, then starts the world. The table is copied only after
    // StartWorld so that FakeExtension forwards to the world's own table. Upgrades are reset and
    // upgrade_icon_size is zeroed, so the weapon icon stays off unless a test sets the size again.
    void Start()
    {
        WriteImage("shop/minigunammo.png", 20, 10, 255, 255, 255);
        WriteImage("b/icon.png", 12, 12, 255, 255, 255);
        StartWorld(kTypes, kWeapons);
        real_table = *ov;
        ov->OV_CallExtension = FakeExtension;
        upgrades = Upgrades();
        game.upgrade_icon_size = 0.0f;
    }
    void SetSmallScreen(bool on)
    {
        // An empty feature string clears the small-screen flag. feature_man is re-initialized so
        // it reads the new reply; changing the map alone would have no effect.
        extension_replies["ProgramInfo/Features"] = on ? "SMALL_SCREEN" : "";
        feature_man.Initialize();
    }
    // The entity's drawing alone, recorded.
    void DrawOnly(Entity *e)
    {
        // Clearing first leaves only this one Draw call's engine calls in the record that CallsOf
        // reads.
        ClearCalls();
        e->type->Draw(e);
    }
};

}  // namespace

TEST_F(EntityTypesDrawTest, HealthBarsShowForTroopersTheWoundedAndTheHighlighted)
{
    Start();
    // One bar case per row: type, hit points and maximum, highlight, dying phase, whether a bar is
    // expected, and its alpha, scale and fill. A full, unhighlighted Grunt gets no bar. Highlight
    // 0.1 gives 0.225, which is 0.75 times 3 x 0.1, and 0.5 already reaches the full 0.75. Dying
    // at phase 0.5 gives a quarter of 0.75. A trooper always shows the bar, at the larger scale
    // 0.6.
    struct Case {
        const char *type;
        float hp, max_hp, highlight, phase;
        bool dying, drawn;
        float alpha, size, fill;
    } cases[] = {
        {"Grunt", 50, 50, 0, 0, false, false, 0, 0, 0},
        {"Grunt", 49, 50, 0, 0, false, true, 0.75f, 0.4f, 0.98f},
        {"Grunt", 50, 50, 0.5f, 0, false, true, 0.75f, 0.4f, 1.0f},
        {"Grunt", 50, 50, 0.1f, 0, false, true, 0.225f, 0.4f, 1.0f},
        {"Grunt", 0, 50, 0, 0.5f, true, true, 0.1875f, 0.4f, 0.0f},
        {"Grunt", 0, 0, 1, 0, false, true, 0.75f, 0.4f, 0.0f},  // no maximum: an empty bar
        {"MinigunTrooper", 100, 100, 0, 0, false, true, 0.75f, 0.6f, 1.0f},
        {"MinigunTrooper", 25, 100, 0, 0, false, true, 0.75f, 0.6f, 0.25f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " hp " + std::to_string(c.hp) + "/" + std::to_string(c.max_hp));
        Entity *e = Spawn(c.type, {100, 120});
        ASSERT_NE(e, nullptr);
        // Age 2 is past the window where Ease(age) would still scale the drawing's alpha.
        e->age = 2;
        e->hit_points = c.hp;
        e->max_hit_points = c.max_hp;
        e->highlight = c.highlight;
        if (c.dying) {
            e->state = Entity::STATE_DYING;
            e->phase = c.phase;
        }
        DrawOnly(e);
        auto back = CallsOf("DrawBitmapRS", "game-ui/health-background.png");
        auto fore = CallsOf("DrawBitmap4V", "game-ui/health-foreground.png");
        if (!c.drawn) {
            EXPECT_TRUE(back.empty());
            EXPECT_TRUE(fore.empty());
        } else {
            ASSERT_EQ(1u, back.size());
            ASSERT_EQ(1u, fore.size());
            EXPECT_FLOAT_EQ(c.alpha, back[0].alpha);
            EXPECT_FLOAT_EQ(c.size, back[0].v[3]);
            EXPECT_FLOAT_EQ(100.0f, back[0].v[0]);
            // The bar hangs radius + 2 below the entity's centre; for a Grunt that is 120 + 8 + 2
            // = 130.
            EXPECT_FLOAT_EQ(120.0f + e->radius + 2.0f, back[0].v[1]);
            // The fill: texture u from 0 to v, the width cut to v, red to green.
            const std::vector<float> &q = fore[0].v;
            EXPECT_FLOAT_EQ(0.0f, q[2]);
            EXPECT_NEAR(c.fill, q[8 + 2], 1e-5);
            // Each quad vertex takes eight floats, so q[8 + 0] is the second vertex's x. The
            // filled width is 40 x scale x fill, for example 40 x 0.6 x 0.25 = 6 for the wounded
            // trooper.
            EXPECT_NEAR(40.0f * c.size * c.fill, q[8 + 0] - q[0], 1e-3);
            // Red falls and green rises with the fill. At fill 0.25, red is (0.75 x 255) truncated
            // to 191 and green is (0.5 x 255) truncated to 127; blue stays 0.
            EXPECT_EQ((int)((1.0f - c.fill) * 255.0f), (int)q[4]);
            EXPECT_EQ((int)(fminf(2.0f * c.fill, 1.0f) * 255.0f), (int)q[5]);
            EXPECT_EQ(0, (int)q[6]);
        }
        // Each case spawns a fresh entity, so it is freed before the next case.
        world->stock->FreeEntity(e);
    }
}

// Reload time 13 s; each case sets the timer to 13 - s, so s is the time already spent reloading.
TEST_F(EntityTypesDrawTest, ReloadRoundsFillTheMagazineOneAfterAnother)
{
    Start();
    Entity *e = Spawn("MinigunTrooper", {100, 120});
    e->age = 2;
    // Magazine 20 high, rounds 4 high: slot k sits at top + 0.66 x 4 x k.
    const float top = 120.0f - 3.32f - 0.66f * 10.0f;
    struct Case {
        float s;
        int placed;
        float fraction;  // of the sliding round; -1 for none
    } cases[] = {{3, 0, 0.75f}, {5, 1, 1.0f / 3.0f}, {8, 2, 0.5f}, {9.5f, 3, 0.5f}, {12, 4, -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s);
        e->reload_timer = 13.0f - c.s;
        DrawOnly(e);
        const float p = c.s / 13.0f;
        // The magazine fades in over the first fifth of the reload (5p) and out over the last
        // quarter (4(1 - p)). At s = 12, p is about 0.923, so a is about 0.308.
        const float a = p > 0.75f ? 4.0f * (1.0f - p) : fminf(5.0f * p, 1.0f);
        auto magazine = CallsOf("DrawBitmapRS", "game-ui/reload-magazine.png");
        ASSERT_EQ(1u, magazine.size());
        EXPECT_FLOAT_EQ(118.0f, magazine[0].v[1]);
        EXPECT_FLOAT_EQ(0.66f, magazine[0].v[3]);
        EXPECT_NEAR(0.75f * a, magazine[0].alpha, 1e-5);
        auto rounds = CallsOf("DrawBitmapRS", "game-ui/reload-ammo.png");
        ASSERT_EQ((size_t)(c.placed + (c.fraction >= 0 ? 1 : 0)), rounds.size());
        for (int i = 0; i < c.placed; i++) {
            // Seated rounds stack upward from the bottom slot: round i sits in slot 4 - i, so the
            // first lands lowest.
            EXPECT_NEAR(top + 0.66f * 4.0f * (float)(4 - i), rounds[i].v[1], 1e-3) << i;
            EXPECT_NEAR(0.75f * a, rounds[i].alpha, 1e-5);
        }
        if (c.fraction >= 0) {
            const DrawCall &slide = rounds.back();
            // The sliding round travels from the top toward its free slot 4 - placed by its
            // fraction. Its alpha also fades in over the first fifth of its own slide, capped by
            // the magazine's alpha.
            EXPECT_NEAR(top + 0.66f * 4.0f * (float)(4 - c.placed) * c.fraction, slide.v[1], 1e-3);
            EXPECT_NEAR(0.75f * fminf(a, fminf(5.0f * c.fraction, 1.0f)), slide.alpha, 1e-5);
        }
    }
    // A timer above the reload time shows an empty, invisible magazine; none below 0.01 s.
    e->reload_timer = 20.0f;
    DrawOnly(e);
    auto magazine = CallsOf("DrawBitmapRS", "game-ui/reload-magazine.png");
    ASSERT_EQ(1u, magazine.size());
    EXPECT_FLOAT_EQ(0.0f, magazine[0].alpha);
    e->reload_timer = 0.01f;
    DrawOnly(e);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "game-ui/reload-magazine.png").empty());
}

TEST_F(EntityTypesDrawTest, TheRangeRingHasHalfItsRadiusPlusTenSegmentsAtMostAThousand)
{
    Start();
    Entity *e = Spawn("MinigunTrooper", {100, 120});
    e->age = 2;
    // Segments are range x zoom / 2 + 10, capped at 1000 and floored at 0. So 100 gives 60, 100 at
    // zoom 2 gives 110, and 0 gives 10. 5000 and 1e30 both hit the cap, and -500 gives -240, so no
    // segments. Highlight moves the width from 2 toward 5.5 and the alpha from 0.4 toward 0.75. It
    // is halfway at highlight 0.5 (3.75, 0.575) and saturates by 3.
    struct Case {
        float range, zoom, highlight;
        int segments;
        float width, alpha;
    } cases[] = {
        {100, 1, 0, 60, 2.0f, 0.4f},       {100, 1, 0.5f, 60, 3.75f, 0.575f}, {100, 1, 3, 60, 5.5f, 0.75f},
        {100, 2, 0, 110, 2.0f, 0.4f},      {5000, 1, 0, 1000, 2.0f, 0.4f},    {1e30f, 1, 0, 1000, 2.0f, 0.4f},
        {0, 1, 0, 10, 2.0f, 0.4f},         {-500, 1, 0, 0, 2.0f, 0.4f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " zoom " + std::to_string(c.zoom));
        e->weapon->projectile_range = c.range;
        world->zoom = c.zoom;
        e->highlight = c.highlight;
        DrawOnly(e);
        auto ring = CallsOf("DrawBitmapLine", "game-ui/range_indicator.png");
        ASSERT_EQ((size_t)c.segments, ring.size());
        if (ring.empty())
            continue;
        // Centre and radius are both multiplied by the zoom. The first segment starts at angle 0,
        // at (cx + r, cy).
        const float cx = 100.0f * c.zoom, cy = 120.0f * c.zoom, r = c.range * c.zoom;
        // The tolerance grows with r so that the 1e30 case can still be checked in floats.
        EXPECT_NEAR(cx + r, ring[0].v[0], fmaxf(1e-3f, r * 1e-6f));
        EXPECT_NEAR(cy, ring[0].v[1], fmaxf(1e-3f, r * 1e-6f));
        EXPECT_FLOAT_EQ(ring[0].v[0], ring.back().v[2]);  // closed
        // v[4] and v[5] are the widths at the segment's two ends, and v[9] and v[13] the alphas at
        // its two ends. Blend mode 1 is the same mode the glow, stars and pellet are expected to
        // use.
        EXPECT_FLOAT_EQ(c.width, ring[0].v[4]);
        EXPECT_FLOAT_EQ(c.width, ring[0].v[5]);
        EXPECT_FLOAT_EQ(c.alpha, ring[0].v[9]);
        EXPECT_FLOAT_EQ(c.alpha, ring[0].v[13]);
        EXPECT_FLOAT_EQ(0.7f, ring[0].v[7]);
        EXPECT_EQ(1, ring[0].blend);
    }
}

TEST_F(EntityTypesDrawTest, TheWeaponIconIsTheTypesLinePlusTheRankInsideTheShopIcons)
{
    Start();
    Entity *minigun = Spawn("MinigunTrooper", {100, 120});
    Entity *sniper = Spawn("SniperTrooper", {100, 120});
    minigun->age = sniper->age = 2;
    // upgrade_icon_size must be non-zero for any icon; Start zeroed it. show_upgrade_icon 0 then
    // still hides the icon.
    game.upgrade_icon_size = 1.0f;
    game.show_upgrade_icon = 0;
    DrawOnly(minigun);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "shop/minigunammo.png").empty());
    game.show_upgrade_icon = 1;
    DrawOnly(minigun);
    auto icon = CallsOf("DrawBitmapRS", "shop/minigunammo.png");
    ASSERT_EQ(1u, icon.size());
    // Normally the icon sits half a radius above the centre (120 - 5) at scale 0.5.
    EXPECT_FLOAT_EQ(120.0f - 10.0f * 0.5f, icon[0].v[1]);
    EXPECT_FLOAT_EQ(0.5f, icon[0].v[3]);
    minigun->pos.y = 20;  // within the top 1/4.5 of the screen: below the trooper
    DrawOnly(minigun);
    icon = CallsOf("DrawBitmapRS", "shop/minigunammo.png");
    ASSERT_EQ(1u, icon.size());
    EXPECT_FLOAT_EQ(20.0f + 5.0f, icon[0].v[1]);
    // Rank 10 on the sniper line would be icon 34: none.
    DrawOnly(sniper);
    for (const DrawCall &c : CallsOf("DrawBitmapRS"))
        EXPECT_EQ(std::string::npos, c.bitmap.find("shop/")) << c.bitmap;
}

// Each of the five classes shows its rank's icon from its own weapon line, the lines
// standing in the classes' order among the shop icons.
TEST_F(EntityTypesDrawTest, EachClassShowsTheIconOfItsOwnWeaponLine)
{
    // All five classes carry the same rank-1 weapon, so only the class can decide which shop icon
    // appears. Each icon image is written before the world starts.
    const struct {
        const char *type, *icon;
    } kCases[] = {{"MinigunTrooper", "shop/minigunpower.png"},  {"ShotgunTrooper", "shop/shotgunsawedoff.png"},
                  {"BazookaTrooper", "shop/bazookarocket.png"}, {"PyroTrooper", "shop/pyropower.png"},
                  {"SniperTrooper", "shop/sniperammo.png"}};
    std::string types;
    for (const auto &c : kCases) {
        WriteImage(c.icon, 20, 10, 255, 255, 255);
        types += std::string("<node id=\"") + c.type + "\" flags=\"NORMAL MOVABLE\" friend_group=\"PLAYERS\" "
                 "hit_points=\"100\" scale=\"1\" radius=\"10\" weapon=\"RankOne\" bm_move=\"b/trooper.png\"/>\n";
    }
    // StartWorld is called directly rather than through Start, so extensions are not faked and
    // upgrade_icon_size is set here by hand.
    StartWorld(types.c_str(), "<node id=\"RankOne\" rank=\"1\" projectile_range=\"100\"/>\n");
    game.upgrade_icon_size = 1.0f;
    game.show_upgrade_icon = 1;
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.type);
        Entity *e = Spawn(c.type, {100, 120});
        ASSERT_NE(e, nullptr);
        e->age = 2;
        DrawOnly(e);
        // Counts every shop icon drawn, so a class that also drew another line's icon would fail,
        // not just one that drew none.
        int shop_icons = 0;
        for (const DrawCall &call : CallsOf("DrawBitmapRS"))
            shop_icons += call.bitmap.find("shop/") != std::string::npos;
        EXPECT_EQ(shop_icons, 1);
        EXPECT_EQ(CallsOf("DrawBitmapRS", c.icon).size(), 1u);
    }
}

TEST_F(EntityTypesDrawTest, BodyWeaponLayerFootGlowChillAndLunge)
{
    Start();
    Entity *e = Spawn("MinigunTrooper", {100, 120});
    e->age = 0.5f;
    e->angle = 0.3f;
    e->aim_angle = 1.0f;
    e->anim_time = 0.0f;
    e->chill_time = 1.0f;
    e->recoil = 0.5f;
    DrawOnly(e);
    auto glow = CallsOf("DrawBitmapRS", "fxs/foot-glow.png");
    ASSERT_EQ(1u, glow.size());
    EXPECT_EQ(1, glow[0].blend);
    EXPECT_FLOAT_EQ(0.75f, glow[0].alpha);
    EXPECT_FLOAT_EQ(1.1f, glow[0].v[3]);
    auto body = CallsOf("DrawBitmapRS", "b/trooper.png");
    ASSERT_EQ(1u, body.size());
    EXPECT_FLOAT_EQ(Ease(0.5f), body[0].alpha);
    EXPECT_FLOAT_EQ(0.3f, body[0].v[2]);
    EXPECT_FLOAT_EQ(0.75f, body[0].r);
    EXPECT_FLOAT_EQ(0.75f, body[0].g);
    EXPECT_FLOAT_EQ(1.0f, body[0].b);
    auto gun = CallsOf("DrawBitmapRS", "b/gun.png");
    ASSERT_EQ(1u, gun.size());
    EXPECT_FLOAT_EQ(1.5f, gun[0].v[2]);  // aim + barrel angle
    EXPECT_NEAR(100.0f - 10.0f * cosf(1.0f), gun[0].v[0], 1e-4);  // kicked back 2 x radius x recoil
    EXPECT_NEAR(120.0f - 10.0f * sinf(1.0f), gun[0].v[1], 1e-4);

    // An enemy gets no foot glow; a lunge at mid-attack touches the target.
    Entity *grunt = Spawn("Grunt", {200, 120});
    grunt->age = 2;
    grunt->target = e;
    grunt->attack_phase = 0.5f;
    DrawOnly(grunt);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "fxs/foot-glow.png").empty());
    auto lunge = CallsOf("DrawBitmapRS", "b/grunt.png");
    ASSERT_EQ(1u, lunge.size());
    // At attack phase 0.5 the Grunt moves toward its target by the distance minus both radii, 100
    // - 8 - 10 = 82, so the two just touch.
    EXPECT_NEAR(200.0f - (100.0f - 8.0f - 10.0f), lunge[0].v[0], 1e-3);
    // Dying: the corpse frame by phase, the lunge fading.
    grunt->state = Entity::STATE_DYING;
    grunt->phase = 0.5f;
    DrawOnly(grunt);
    auto corpse = CallsOf("DrawBitmapRS", "b/corpse.png");
    ASSERT_EQ(1u, corpse.size());
    // While dying, the corpse frame replaces the body, and the same 82 offset is halved at phase
    // 0.5.
    EXPECT_NEAR(200.0f - 82.0f * 0.5f, corpse[0].v[0], 1e-3);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "b/grunt.png").empty());

    // A trooper lunging is a fault the developer hears about.
    ASSERT_TRUE(prog.parms.developer_mode);
    e->target = grunt;
    grunt->state = Entity::STATE_ALIVE;
    e->attack_phase = 0.25f;
    DrawOnly(e);
    EXPECT_TRUE(apptest::Logged("Entity 'MinigunTrooper' is melee attacking 'Grunt'!!"));
}

TEST_F(EntityTypesDrawTest, ASuperWeaponShowsSixTurningStars)
{
    Start();
    Entity *e = Spawn("MinigunTrooper", {100, 120});
    e->age = 2;
    e->powerup_active = true;
    e->powerup_id = "POWERUP_SUPER_WEAPON";
    // A full turn takes 10000 clock units, so 2500 gives the 90 degrees that the expected angles
    // start from.
    game.game_clock = 2500;  // a quarter turn
    DrawOnly(e);
    auto stars = CallsOf("DrawBitmapRS", "fxs/bluestar.png");
    ASSERT_EQ(6u, stars.size());
    // Three stars turn one way, 120 degrees apart (90, 210, 330), and three turn the other way at
    // the negated angles.
    const float expected[6] = {90, 210, 330, -90, -210, -330};
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(expected[i] * kPi / 180.0f, stars[i].v[2], 1e-4) << i;
        EXPECT_FLOAT_EQ(1.1f, stars[i].v[3]);
        EXPECT_EQ(1, stars[i].blend);
    }
}

TEST_F(EntityTypesDrawTest, ASuperTrooperIsDrawnAtItsShrinkingScale)
{
    Start();
    // super_soldier_time 20 with powerup_time 19.5 and scale 1.5. After one step of 0.25 s, the
    // body is expected at 1.125, below the scale it was set to.
    upgrades.super_soldier_time = 20;
    Entity *e = Spawn("MinigunTrooper", {100, 120});
    e->powerup_active = true;
    e->powerup_id = "POWERUP_SUPER_TROOPER";
    e->powerup_time = 19.5f;
    e->scale = 1.5f;
    Step(e, 1, 0.25f);
    DrawOnly(e);
    auto body = CallsOf("DrawBitmapRS", "b/trooper.png");
    ASSERT_EQ(1u, body.size());
    EXPECT_NEAR(1.125f, body[0].v[3], 1e-5);
}

TEST_F(EntityTypesDrawTest, StructuresShowTheirStageBarAndForceField)
{
    Start();
    Entity *bunker = Spawn("BaseBunker", {150, 120});
    bunker->age = 2;
    struct Stage {
        float hp;
        int frame;
    } stages[] = {{1000, 0}, {750, 0}, {740, 1}, {10, 1}};
    for (const Stage &s : stages) {
        SCOPED_TRACE(s.hp);
        bunker->hit_points = s.hp;
        DrawOnly(bunker);
        auto frame = CallsOf("SetBitmapFrame", "b/bunker.png");
        ASSERT_EQ(1u, frame.size());
        EXPECT_EQ(s.frame, (int)frame[0].v[0]);
    }
    // Making the bunker the level's base gives it the stage bar. With 500 of 1000 hit points, the
    // fill is half the 60-wide bar (30 wide), coloured red 0.5 and green 1. The bar is centred 9
    // right of and 25 below the entity, at (159, 145).
    strcpy(game.base_type, "BaseBunker");
    game.base = bunker;
    bunker->hit_points = 500;
    DrawOnly(bunker);
    auto back = CallsOf("DrawBitmapRS", "game-ui/health-bunker-back.png");
    ASSERT_EQ(1u, back.size());
    EXPECT_FLOAT_EQ(159.0f, back[0].v[0]);
    EXPECT_FLOAT_EQ(145.0f, back[0].v[1]);
    EXPECT_FLOAT_EQ(0.0f, back[0].r);
    EXPECT_FLOAT_EQ(0.75f, back[0].alpha);
    auto fore = CallsOf("DrawSubBitmap", "game-ui/health-bunker-fore.png");
    ASSERT_EQ(1u, fore.size());
    EXPECT_FLOAT_EQ(159.0f - 30.0f, fore[0].v[0]);
    EXPECT_FLOAT_EQ(145.0f - 4.0f, fore[0].v[1]);
    EXPECT_FLOAT_EQ(30.0f, fore[0].v[4]);  // half the width
    EXPECT_FLOAT_EQ(8.0f, fore[0].v[5]);
    EXPECT_FLOAT_EQ(0.5f, fore[0].r);
    EXPECT_FLOAT_EQ(1.0f, fore[0].g);
    // The small-screen feature shrinks the fill height from 8 to 7. It is switched off again
    // before the force-field cases.
    SetSmallScreen(true);
    DrawOnly(bunker);
    fore = CallsOf("DrawSubBitmap", "game-ui/health-bunker-fore.png");
    ASSERT_EQ(1u, fore.size());
    EXPECT_FLOAT_EQ(7.0f, fore[0].v[5]);
    SetSmallScreen(false);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "game-ui/bunker-force-field.png").empty());

    struct Field {
        float t;
        bool upgraded;
        float fade;
        float alpha, grow;
        size_t layers;
    } fields[] = {
        {0.5f, false, 0, 0.25f, 0.5f, 1},
        {2.25f, false, 0, 0.5f, 1.0f, 1},  // |sin(4.5 pi)| = 1
        {5.0f, false, 0, 0.5f, 1.0f, 1},
        {5.0f, true, 0.4f, 0.3f, 1.0f, 2},
    };
    game.game_clock = 0;
    for (const Field &f : fields) {
        SCOPED_TRACE(f.t);
        game.force_field_time = f.t;
        game.force_field_upgraded = f.upgraded;
        game.force_field_fade = f.fade;
        DrawOnly(bunker);
        auto field = CallsOf("DrawBitmapRS", "game-ui/bunker-force-field.png");
        ASSERT_EQ(f.layers, field.size());
        EXPECT_NEAR(f.alpha, field[0].alpha, 1e-5);
        EXPECT_EQ(1, field[0].blend);
        EXPECT_FLOAT_EQ(156.0f, field[0].v[0]);
        EXPECT_FLOAT_EQ(120.0f, field[0].v[1]);
        // Scale shrinks from 1.5 x 1.2 = 1.8 unstarted to 1.2 when fully grown; at grow 0.5 it is
        // 1.25 x 1.2 = 1.5.
        const float k = (1.5f - 0.5f * f.grow) * 1.2f;
        const float wobble = 2.0f * kPi * 123.0f / 500.0f;
        if (f.layers == 1) {
            EXPECT_NEAR(k * (1.0f + 0.01f * cosf(wobble + 5.0f)), field[0].v[3], 1e-5);
        } else {
            EXPECT_NEAR(-2.0f * kPi * 1000.0f / 2000.0f, field[0].v[2], 1e-5);
            EXPECT_NEAR(k * (1.0f + 0.02f * cosf(wobble)), field[0].v[3], 1e-5);
            EXPECT_NEAR(2.0f * kPi * 1400.0f / 3000.0f + 1.0f, field[1].v[2], 1e-5);
            EXPECT_NEAR(0.9f * k * (1.0f + 0.01f * cosf(wobble + 5.0f)), field[1].v[3], 1e-5);
        }
    }
    // Dying: no body, the bar fading; a MedTent without a bunker in the level.
    game.force_field_time = 0;
    // A dying base draws no body. At phase 0.5 its bar alpha is 0.75 x 0.25.
    bunker->state = Entity::STATE_DYING;
    bunker->phase = 0.5f;
    DrawOnly(bunker);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "b/bunker.png").empty());
    back = CallsOf("DrawBitmapRS", "game-ui/health-bunker-back.png");
    ASSERT_EQ(1u, back.size());
    EXPECT_FLOAT_EQ(0.75f * 0.25f, back[0].alpha);
    game.base = nullptr;
    Entity *tent = Spawn("MedTent", {60.5f, 40.5f});
    tent->age = 2;
    DrawOnly(tent);
    back = CallsOf("DrawBitmapRS", "game-ui/health-bunker-back.png");
    ASSERT_EQ(1u, back.size());
    // With no base set, the MedTent still shows the bar, and both coordinates are truncated: 60.5
    // becomes 60, and 40.5 + 25 becomes 65.
    EXPECT_FLOAT_EQ(60.0f, back[0].v[0]);  // truncated
    EXPECT_FLOAT_EQ(65.0f, back[0].v[1]);
}

TEST_F(EntityTypesDrawTest, PickupsFadeInBlinkBeforeTheyGoAndShrinkWhenTaken)
{
    Start();
    upgrades.powerup_disappear_time = 15;
    Entity *e = Spawn("Pickup", {100, 120});
    e->anim_time = 0.0f;
    struct Case {
        float age;
        float alpha;
    } cases[] = {{0.5f, Ease(0.5f)}, {5, 1}, {9.9f, 1}, {10.5f, 0.25f}, {11, 1.0f}, {14.25f, 0.625f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        e->age = c.age;
        DrawOnly(e);
        auto crate = CallsOf("DrawBitmapRS", "b/crate.png");
        ASSERT_EQ(1u, crate.size());  // no power-up: no icon
        EXPECT_NEAR(c.alpha, crate[0].alpha, 1e-4);
        EXPECT_FLOAT_EQ(1.15f, crate[0].v[3]);
        EXPECT_NEAR(0.25f * sinf(2.0f), crate[0].v[2], 1e-5);
        EXPECT_TRUE(CallsOf("DrawBitmapRS", "b/never.png").empty());
    }
    // A stack-local power-up supplies the icon. It is cleared at the end, so the entity never
    // keeps a pointer to it after the test.
    Powerup carried = {};
    carried.icon = ov->OV_GetBitmap("b/icon.png");
    e->powerup = &carried;
    e->age = 5;
    e->state = Entity::STATE_DYING;
    e->phase = 0.25f;
    DrawOnly(e);
    auto drawn = CallsOf("DrawBitmapRS");
    ASSERT_EQ(2u, drawn.size());
    // The carried power-up's icon is drawn before the crate. At dying phase 0.25 it is drawn at
    // 1.15 x Ease(0.5).
    EXPECT_EQ("b/icon.png", drawn[0].bitmap);  // the icon first
    EXPECT_EQ("b/crate.png", drawn[1].bitmap);
    EXPECT_NEAR(1.15f * Ease(0.5f), drawn[0].v[3], 1e-5);
    e->powerup = nullptr;
}

TEST_F(EntityTypesDrawTest, AParachuteFallsInTheTopPassAndBlinksInItsLastSecond)
{
    Start();
    upgrades.powerup_disappear_time = 15;
    Entity *e = Spawn("Chute", {200, 150});
    Powerup carried = {};
    carried.icon = ov->OV_GetBitmap("b/icon.png");
    e->powerup = &carried;
    e->anim_time = 0;
    e->age = 2;
    // Outside the top pass the parachute power-up records no call at all.
    world->drawing_top_pass = 0;
    DrawOnly(e);
    EXPECT_TRUE(calls.empty());
    world->drawing_top_pass = 1;
    DrawOnly(e);
    auto icons = CallsOf("DrawBitmapRS", "b/icon.png");
    ASSERT_EQ(2u, icons.size());
    // In the top pass, the icon is drawn twice: first as a black, half-transparent shadow on the
    // landing point, then at full alpha on the falling crate.
    EXPECT_FLOAT_EQ(200.0f, icons[0].v[0]);  // the shadow on the landing point
    EXPECT_FLOAT_EQ(0.0f, icons[0].r);
    EXPECT_FLOAT_EQ(0.5f, icons[0].alpha);
    EXPECT_FLOAT_EQ(200.0f - 75.0f, icons[1].v[0]);  // falling, two seconds up
    EXPECT_FLOAT_EQ(150.0f - 40.0f, icons[1].v[1]);
    EXPECT_FLOAT_EQ(1.0f, icons[1].alpha);
    auto chute = CallsOf("DrawBitmapRS", "game-ui/parachute.png");
    ASSERT_EQ(1u, chute.size());
    // The canopy follows the falling crate's x, swinging by 0.4 cos(age) at scale 0.6. By age 4 it
    // has landed and no canopy is drawn.
    EXPECT_FLOAT_EQ(125.0f, chute[0].v[0]);
    EXPECT_NEAR(0.4f * cosf(2.0f), chute[0].v[2], 1e-5);
    EXPECT_NEAR(0.6f, chute[0].v[3], 1e-5);
    e->age = 4;
    DrawOnly(e);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "game-ui/parachute.png").empty());
    struct Case {
        float age, alpha;
    } cases[] = {{13.9f, 1}, {14.5f, 0.25f}, {15, 1}};
    for (const Case &c : cases) {
        e->age = c.age;
        DrawOnly(e);
        auto crate = CallsOf("DrawBitmapRS", "b/crate.png");
        ASSERT_EQ(1u, crate.size()) << c.age;
        EXPECT_NEAR(c.alpha, crate[0].alpha, 1e-4) << c.age;
    }
    e->powerup = nullptr;
    world->drawing_top_pass = 0;
}

TEST_F(EntityTypesDrawTest, FlamesStartBlueAndGrowProjectilesFadeIn)
{
    Start();
    Entity *flame = Spawn("Flame", {100, 120});
    flame->angle = 1.0f;
    flame->anim_time = 0.25f;
    struct Case {
        float age, alpha, c;
    } cases[] = {{1.0f, 0, 0}, {1.1f, 0.5f, 0.2f}, {1.25f, 1, 0.5f}, {1.5f, 1, 1}, {4, 1, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.age);
        flame->age = k.age;
        DrawOnly(flame);
        auto drawn = CallsOf("DrawBitmapRS");
        ASSERT_EQ(2u, drawn.size());
        // The second flame layer is drawn beneath the first.
        EXPECT_EQ("b/flame2.png", drawn[0].bitmap);
        EXPECT_EQ("b/flame.png", drawn[1].bitmap);
        EXPECT_NEAR(k.alpha, drawn[1].alpha, 1e-5);
        EXPECT_NEAR(k.c, drawn[1].r, 1e-5);
        EXPECT_NEAR(0.5f * k.c, drawn[1].g, 1e-5);
        EXPECT_FLOAT_EQ(0.25f, drawn[1].b);
        EXPECT_EQ(1, drawn[1].blend);
        EXPECT_NEAR(fminf(k.age / 3.0f, 1.0f) * 2.0f * 1.2f, drawn[1].v[3], 1e-5);
        EXPECT_FLOAT_EQ(0.75f, drawn[1].v[2]);
    }
    flame->age = 2;
    flame->state = Entity::STATE_DYING;
    flame->phase = 0.5f;
    DrawOnly(flame);
    // A dying flame at phase 0.5 is drawn at alpha 0.5.
    EXPECT_FLOAT_EQ(0.5f, CallsOf("DrawBitmapRS", "b/flame.png")[0].alpha);

    Entity *pellet = Spawn("Pellet", {100, 120});
    struct Simple {
        float age, phase;
        bool dying;
        float alpha;
    } simple[] = {{0.05f, 0, false, 0.5f}, {1, 0, false, 1}, {1, 0.2f, true, 0.4f}, {1, 0.5f, true, 0}};
    for (const Simple &s : simple) {
        pellet->age = s.age;
        pellet->state = s.dying ? Entity::STATE_DYING : Entity::STATE_ALIVE;
        pellet->phase = s.phase;
        DrawOnly(pellet);
        auto drawn = CallsOf("DrawBitmapRS", "b/pellet.png");
        ASSERT_EQ(1u, drawn.size());
        EXPECT_NEAR(s.alpha, drawn[0].alpha, 1e-5);
        EXPECT_EQ(1, drawn[0].blend);
    }
}

TEST_F(EntityTypesDrawTest, TrailsStartAtTheLaunchPointUntilTheyAreLongerThanTheWeaponsTrail)
{
    Start();
    Entity *e = Spawn("Tracer", {30, 100});
    e->origin = {0, 100};
    e->age = 1.5f;
    struct Case {
        float x;
        const char *weapon;
        float tail_x;
    } cases[] = {{30, nullptr, 0}, {49, nullptr, 0}, {100, nullptr, 50}, {100, "Minigun", 80}, {15, "Minigun", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        e->pos.x = c.x;
        e->weapon = c.weapon ? Weapon::GetWeapon(c.weapon) : nullptr;
        DrawOnly(e);
        auto line = CallsOf("DrawBitmapLine", "b/trail.png");
        ASSERT_EQ(1u, line.size());
        EXPECT_NEAR(c.tail_x, line[0].v[0], 0.1);  // the fast reciprocal square root
        EXPECT_FLOAT_EQ(100.0f, line[0].v[1]);
        EXPECT_FLOAT_EQ(c.x, line[0].v[2]);
        // The trail widens from 2.1 at the tail to 2.2 at the head. Its alpha goes from 0 at the
        // tail to 1 at the head.
        EXPECT_FLOAT_EQ(2.1f, line[0].v[4]);
        EXPECT_FLOAT_EQ(2.2f, line[0].v[5]);
        EXPECT_FLOAT_EQ(0.0f, line[0].v[9]);
        EXPECT_FLOAT_EQ(1.0f, line[0].v[13]);
        EXPECT_EQ(1u, CallsOf("DrawBitmapRS", "b/head.png").size());
    }
    e->state = Entity::STATE_DYING;
    e->phase = 0.1f;
    DrawOnly(e);
    auto line = CallsOf("DrawBitmapLine", "b/trail.png");
    ASSERT_EQ(1u, line.size());
    // At dying phase 0.1 the head end's alpha drops to 0.7, and the head sprite is no longer
    // drawn.
    EXPECT_NEAR(0.7f, line[0].v[13], 1e-5);
    EXPECT_TRUE(CallsOf("DrawBitmapRS", "b/head.png").empty());
}

TEST_F(EntityTypesDrawTest, WalkCycleFramesForwardPingPongAndNone)
{
    Start();
    ov_bitmap_t eight = {};
    eight.num_frames = 8;
    EntityType forward("F"), pingpong("P"), none("N");
    pingpong.move_anim_pingpong = true;
    none.move_anim_none = true;
    struct Case {
        EntityType *type;
        float phase;
        int frame;
    } cases[] = {
        {&forward, 0.0f, 0}, {&forward, 0.5f, 4},   {&forward, 0.99f, 7},  {&forward, 5.0f, 7},
        {&forward, -1, 0},   {&pingpong, 0.0f, 0},  {&pingpong, 0.25f, 4}, {&pingpong, 0.5f, 7},
        {&pingpong, 0.75f, 4}, {&pingpong, 0.99f, 1}, {&none, 0.7f, 0},
    };
    orvex_t saved = *ov;
    // Static, because a lambda with no captures is needed to convert to the table's function
    // pointer.
    static int last_frame;
    ov->OV_SetBitmapFrame = [](ov_bitmap_t *, int f) { last_frame = f; };
    for (const Case &c : cases) {
        // -99 is a frame no case expects, so a SetMoveAnimFrame that never sets the frame fails.
        last_frame = -99;
        c.type->SetMoveAnimFrame(&eight, c.phase);
        EXPECT_EQ(c.frame, last_frame) << c.type->name << " " << c.phase;
    }
    *ov = saved;
}

namespace {
// Lookups per bitmap name, counted while CountingGetBitmap is installed.
std::map<std::string, int> fetched;
orvex_t before_counting;
ov_bitmap_t *CountingGetBitmap(const char *name)
{
    fetched[name ? name : ""]++;
    // Forwards to the table saved just before the override, so drawing still gets real bitmaps.
    return before_counting.OV_GetBitmap(name);
}
}  // namespace

TEST_F(EntityTypesDrawTest, BitmapsDrawnByNameAreLookedUpOnceNotPerFrame)
{
    Start();
    Entity *trooper = Spawn("MinigunTrooper", {100, 120});
    trooper->powerup_active = true;
    trooper->powerup_id = "POWERUP_SUPER_WEAPON";
    Entity *bunker = Spawn("BaseBunker", {150, 120});
    Entity *chute = Spawn("Chute", {200, 150});
    chute->age = 1;
    // These settings make the stars, the force field and the parachute draw on every frame.
    game.force_field_time = 2;
    world->drawing_top_pass = 1;
    fetched.clear();
    before_counting = *ov;
    ov->OV_GetBitmap = CountingGetBitmap;
    // Five frames over three entities. Names already fetched while spawning are not counted, so
    // each name may be looked up at most once during this drawing.
    for (int frame = 0; frame < 5; frame++)
        for (Entity *e : {trooper, bunker, chute})
            e->type->Draw(e);
    *ov = before_counting;
    world->drawing_top_pass = 0;
    // The draw counts show that all three overlays really drew on each frame, so the lookup limit
    // below is not met by simply drawing nothing.
    EXPECT_EQ(6u * 5u, CallsOf("DrawBitmapRS", "fxs/bluestar.png").size());
    EXPECT_EQ(5u, CallsOf("DrawBitmapRS", "game-ui/bunker-force-field.png").size());
    EXPECT_EQ(5u, CallsOf("DrawBitmapRS", "game-ui/parachute.png").size());
    for (const auto &f : fetched)
        EXPECT_LE(f.second, 1) << f.first;
}
