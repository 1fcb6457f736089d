/*
 * Gives the world tests their shared setup and helpers. SetUp starts the game with the display and
 * layout sizes a derived fixture may have set, runs the BeforeWorld hook, builds the world and
 * sets both screen clocks to zero. Place takes a record from the stock's pool, resets every field
 * a test reads and links it into the world's cells. ProbeType records each update and draw, and
 * CheckRings walks each cell's ring to check its links. Dot builds a one-particle effect whose
 * bitmap is created once per fixture, and Particles lists a layer's live particles.
 */
#include "tests/game/test_scape_update_fixture.h"

#include "app/ui/screen-manager.h"
#include "game/entities/stock.h"

#include <string.h>

namespace worldtest {

vec2_t V(float x, float y)
{
    vec2_t v = {x, y};
    return v;
}

// Place copies these flags and this radius of 10 into each entity of the type.
ProbeType::ProbeType(const char *name) : EntityType(name)
{
    flags = Entity::NORMAL;
    radius = 10.0f;
}

// The dt is recorded before on_update runs, so a callback that frees the entity still leaves its
// step in steps.
void ProbeType::Update(Entity *e, float dt)
{
    steps.push_back(dt);
    if (on_update)
        on_update(e, dt);
}

void ProbeType::Draw(Entity *e)
{
    drawn.push_back(e);
    Scape *w = GetScape();
    // With no world, -1 is stored, so drawn and drawn_in_top_pass always grow together and stay
    // the same length.
    drawn_in_top_pass.push_back(w ? w->drawing_top_pass : -1);
    // A fill alpha of 0, the default, draws nothing. Afterwards the colour and alpha go back to
    // white and 1 so later drawing is not tinted.
    if (fill.a > 0.0f) {
        ov->OV_SetColor(fill.r, fill.g, fill.b);
        ov->OV_SetAlpha(fill.a);
        ov->OV_DrawRect(e->pos.x - e->radius, e->pos.y - e->radius, 2.0f * e->radius, 2.0f * e->radius);
        ov->OV_SetColor(1.0f, 1.0f, 1.0f);
        ov->OV_SetAlpha(1.0f);
    }
}

void WorldTest::SetUp()
{
    // The order matters: the base game fixture comes first, then StartGame with sizes a derived
    // constructor may have changed, then the hook, then the world. Zeroing both clocks makes each
    // ScreenClock step start from 0.
    gametest::GameTest::SetUp();
    StartGame(display_w, display_h, layout_w, layout_h);
    BeforeWorld();
    MakeWorld();
    sman.time_ms = sman.prev_time_ms = 0;
}

void WorldTest::TearDown()
{
    gametest::GameTest::TearDown();
}

Entity *WorldTest::Place(EntityType *type, vec2_t pos, int group)
{
    // The AI is looked up only for a type that has none, so later placements of the same type
    // reuse it.
    if (!type->ai)
        type->ai = world->stock->GetEntityAI("Default");  // the base behaviour
    Entity *e = world->stock->GetFreeEntity(type);
    // An empty pool yields nullptr, which lets callers detect exhaustion.
    if (!e)
        return nullptr;
    e->flags = type->flags;
    e->state = Entity::STATE_ALIVE;
    e->friend_group = (int16_t)group;
    e->pos = pos;
    e->radius = type->radius;
    e->hit_points = e->max_hit_points = 100.0f;
    e->age = 1.0f;
    // A record may come back from the pool after an earlier life, so every link, timer and counter
    // a test reads is reset here.
    e->owner = e->target = e->burner = nullptr;
    e->burn_time = e->burn_damage = e->chill_time = 0.0f;
    e->trail_distance = e->trail_emitted = 0.0f;
    e->velocity = V(0, 0);
    e->angle = 0.0f;
    e->damage_dealt = e->damage_taken = 0.0f;
    e->path = nullptr;
    e->powerup = nullptr;
    world->LinkEntity(e);
    return e;
}

std::vector<Entity *> WorldTest::CheckRings()
{
    std::vector<Entity *> found;
    // Each cell of the columns x rows grid is checked. A headless cell must count zero entities.
    for (int i = 0; i < world->num_columns * world->num_rows; ++i) {
        ScapeCell *cell = &world->cells[i];
        if (!cell->first) {
            EXPECT_EQ(cell->num_entities, 0) << "cell " << i;
            continue;
        }
        Entity *e = cell->first;
        int n = 0;
        do {
            EXPECT_EQ(e->cell, cell) << "cell " << i;
            EXPECT_EQ(e->next->prev, e) << "cell " << i;
            EXPECT_NE(e->type, nullptr) << "cell " << i;
            found.push_back(e);
            e = e->next;
            ++n;
        } while (e != cell->first && n < 1000);
        EXPECT_EQ(n, cell->num_entities) << "cell " << i;
    }
    return found;
}

fx_t *WorldTest::Dot()
{
    // The bitmap is made once per fixture and painted white. The effect itself is rebuilt on every
    // call, so each call returns the same dot_fx address with its fields reset.
    if (!dot_bitmap) {
        dot_bitmap = ov->OV_CreateBitmap("probe-dot", 4, 4, 1);
        ov->OV_SetRenderTarget(dot_bitmap);
        ov->OV_ClearScreen(1.0f, 1.0f, 1.0f);
        ov->OV_SetRenderTarget(nullptr);
    }
    // Zeroing first leaves every field not set below at zero.
    memset(&dot_fx, 0, sizeof dot_fx);
    dot_fx.num_parts = 1;
    dot_fx.bitmaps[0] = dot_bitmap;
    dot_fx.num_bitmaps = 1;
    dot_fx.lifetime.min = dot_fx.lifetime.max = 100.0f;
    dot_fx.alpha.min = dot_fx.alpha.max = 1.0f;
    dot_fx.scale.min = dot_fx.scale.max = 1.0f;
    dot_fx.dampening.min = dot_fx.dampening.max = 1.0f;
    for (int i = 0; i < 3; ++i)
        dot_fx.color_min[i] = dot_fx.color_max[i] = 1.0f;
    return &dot_fx;
}

std::vector<part_t *> WorldTest::Particles(PartMan *layer)
{
    std::vector<part_t *> out;
    for (part_t *p = layer->FirstLive(); p; p = layer->NextLive(p))
        out.push_back(p);
    return out;
}

}  // namespace worldtest
