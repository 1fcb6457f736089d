// The drawings of the entity type variants: base structures (stage frame, health bar,
// force field), pick-ups, parachute pick-ups, flames, simple and trailed projectiles.
// Every screen point comes from EntityScreenPoint.
#include "game/entities/entity-types.h"

#include "app/services/small-maths.h"
#include "game/entities/angles.h"
#include "game/entities/entity-types-internal.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/upgrades.h"
#include "game/entities/weapons.h"
#include "game/base-kinds.h"
#include "game/gamestate.h"
#include "game/scape.h"

#include <math.h>
#include <string.h>

using namespace enttypes;

namespace {


// Draws each variant of an entity type. Every Draw returns at once for a free record, maps the
// world position through EntityScreenPoint, sets the blend, colour and alpha on ov and then draws
// bitmaps. Pick-ups share GetPickupLook for their fade-in, blink, bob, tilt and shrink, and
// DrawPickupSprites for the two layers. Structures build a StructurePicture through Picture and
// PictureAt, and StructurePictureCovers tests points against that same quad, so a change to one
// must be matched in the other. The force field and parachute bitmaps are looked up by name on
// first use through NamedBitmap::Get.
NamedBitmap force_field = {"game-ui/bunker-force-field.png", nullptr, false};
NamedBitmap parachute = {"game-ui/parachute.png", nullptr, false};

// The offset the level's base kind gives a part of a structure's picture; (0, 0)
// without a base.
vec2_t BaseShift(vec2_t BaseKind::*part)
{
    // The pointer to member lets one helper serve both bar_shift and field_shift.
    const BaseKind *kind = FindBaseKindOfType(game.base_type);
    return kind ? kind->*part : vec2_t{0.0f, 0.0f};
}

void DrawStructureBar(const Entity *e, vec2_t bar, float fade, float s)
{
    Stock *stock = WorldStock();
    if (!stock)
        return;
    // Health fraction in [0, 1]; a zero or negative maximum gives an empty bar. For example, 30 of
    // 120 hit points gives 0.25.
    const float v = e->max_hit_points > 0.0f ? Clamp(e->hit_points / e->max_hit_points, 0.0f, 1.0f) : 0.0f;
    // Truncated toward zero in float (no int conversion of an unchecked value).
    const float x = truncf(bar.x), y = truncf(bar.y);
    ov->OV_SetColor(0, 0, 0);
    ov->OV_SetAlpha(0.75f * fade);
    ov->OV_DrawBitmapRS(stock->bm_bunker_health_back, x, y, 0.0f, 1.0f);
    ov_bitmap_t *fore = stock->bm_bunker_health_fore;
    if (fore) {
        const float w = (float)fore->width, h = (float)fore->height;
        // Shades from red to green. At v 0.25 the colour is (0.75, 0.5, 0), and from v 0.5 green
        // is full.
        ov->OV_SetColor(1.0f - v, Clamp(2.0f * v, 0.0f, 1.0f), 0.0f);
        // The left edge stays at the centred position and only the width is cut: a 100-pixel bar
        // at v 0.25 draws 25 pixels. On small screens (s 1.5) the height loses one pixel.
        ov->OV_DrawSubBitmap(fore, x - roundf(w / 2.0f), y - roundf(h / 2.0f), 0.0f, 0.0f, truncf(w * v),
                             h - 2.0f * (s - 1.0f));
    }
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetTextAlign(0);
    ov->OV_SetTextTransform(1, 1, 0);
}

// The base's shield while the game state's force-field timer runs: grows in over the
// first second, blinks until the third, then holds (fading when upgraded).
void DrawForceField(const Entity *e, vec2_t point)
{
    const float t = game.force_field_time;
    const float strength = game.force_field_upgraded ? 1.0f - game.force_field_fade : 1.0f;
    float alpha;
    // Under one second the alpha ramps with t. From one to three seconds it is |sin(2πt)|, which
    // blinks twice a second: full at t 1.25 and zero at t 1.5.
    if (t < 1.0f)
        alpha = t;
    else if (t < 3.0f)
        alpha = strength * fabsf(sinf(2.0f * kPi * t));
    else
        alpha = strength;
    const float grow = t < 1.0f ? t : 1.0f;
    ov_bitmap_t *b = force_field.Get();
    if (!b)
        return;
    // Starts at 1.8 times and shrinks to 1.2 times at t 1 (t 0.5 gives 1.5), all scaled by zoom
    // and the entity's scale.
    const float k = (1.5f - 0.5f * grow) * 1.2f * Zoom() * e->scale;
    const uint32_t c = game.game_clock;
    // One wobble cycle every 500 clock ticks, offset so the layers do not pulse in step.
    const float wobble = 2.0f * kPi * (float)((c + 123) % 500) / 500.0f;
    ov->OV_SetBlend(1);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(alpha * 0.5f);
    if (!game.force_field_upgraded) {
        ov->OV_DrawBitmapRS(b, point.x, point.y, 0.0f, k * (1.0f + 0.01f * cosf(wobble + 5.0f)));
    } else {
        // The upgraded field draws two layers that turn in opposite directions: this one backwards
        // once per 2000 ticks, the next forwards once per 3000 ticks at 0.9 of the size.
        ov->OV_DrawBitmapRS(b, point.x, point.y, -2.0f * kPi * (float)((c + 1000) % 2000) / 2000.0f,
                            k * (1.0f + 0.02f * cosf(wobble)));
        ov->OV_DrawBitmapRS(b, point.x, point.y, 2.0f * kPi * (float)((c + 1400) % 3000) / 3000.0f + 1.0f,
                            0.9f * k * (1.0f + 0.01f * cosf(wobble + 5.0f)));
    }
    // Puts back normal blending so the draws that follow are not additive.
    ov->OV_SetBlend(0);
}

// The carried power-up's icon, then the type's second sprite, at a point.
void DrawPickupSprites(const EntityType *type, const Entity *e, vec2_t p, const PickupLook &look)
{
    // The icon and the second sprite both pick their frame from the entity's phase.
    ov_bitmap_t *icon = e->powerup ? e->powerup->icon : nullptr;
    if (icon) {
        SetFrameByFraction(icon, e->phase);
        ov->OV_DrawBitmapRS(icon, p.x, p.y, look.rotation, look.size);
    }
    if (type->bm_move2) {
        SetFrameByFraction(type->bm_move2, e->phase);
        ov->OV_DrawBitmapRS(type->bm_move2, p.x, p.y, look.rotation, look.size);
    }
}

}  // namespace

namespace enttypes {

PickupLook GetPickupLook(const Entity *e, float blink_from)
{
    PickupLook look;
    // Fades in over the first second of age. After blink_from the alpha swings between 0.25 and
    // 1.0 once per unit of age, because cos in [-1, 1] maps to 0..0.75 plus 0.25.
    if (e->age < 1.0f)
        look.alpha = EaseInOut(e->age);
    else if (e->age > blink_from)
        look.alpha = (cosf(2.0f * kPi * e->age) + 1.0f) * 0.375f + 0.25f;
    else
        look.alpha = 1.0f;
    // The size bobs up to 0.15 either side of the zoomed scale.
    look.size = Zoom() * e->scale + 0.15f * cosf(2.0f * kPi * e->anim_time);
    if (e->state == Entity::STATE_DYING)
        look.size *= EaseInOut(1.0f - 2.0f * e->phase);  // shrinks away in half a second
    look.rotation = 0.25f * sinf(2.3f * kPi * e->anim_time + 2.0f);
    return look;
}

}  // namespace enttypes

StructurePicture EntityTypeStructure::Picture(const Entity *e)
{
    if (!e || e->state != Entity::STATE_ALIVE)
        return StructurePicture();
    // Counts as damaged once more than a quarter of the hit points is lost: 70 of 100 loses 0.3
    // and gives frame 1, while 80 of 100 gives frame 0.
    const bool damaged = e->max_hit_points > 0.0f && 1.0f - e->hit_points / e->max_hit_points > 0.25f;
    return PictureAt(e->pos, e->angle, e->scale, damaged ? 1 : 0);
}

StructurePicture EntityTypeStructure::PictureAt(vec2_t world_point, float angle, float entity_scale, int frame)
{
    StructurePicture picture;
    if (!bm_move)
        return picture;
    picture.frame = frame;
    // The frame is set on the type's shared bitmap, so whatever next draws bm_move shows this
    // stage.
    ov->OV_SetBitmapFrame(bm_move, picture.frame);
    picture.bitmap = bm_move;
    picture.centre = EntityScreenPoint(world_point);
    picture.angle = angle;
    picture.scale = Zoom() * entity_scale;
    // For example, a 64-pixel-wide bitmap at zoom times scale 1.5 gives half_w 48.
    picture.half_w = picture.scale * (float)bm_move->width / 2.0f;
    picture.half_h = picture.scale * (float)bm_move->height / 2.0f;
    return picture;
}

bool StructurePictureCovers(const StructurePicture &picture, vec2_t point)
{
    // A missing bitmap, or a zero or NaN extent, never covers any point.
    if (!picture.bitmap || !(picture.half_w > 0.0f) || !(picture.half_h > 0.0f))
        return false;
    // The drawing moves a picture of odd size half a pixel up and left.
    vec2_t centre = picture.centre;
    // For example, a 63-pixel-wide picture at scale 2 moves its centre one unit left.
    if (picture.bitmap->width & 1)
        centre.x -= picture.scale / 2.0f;
    if (picture.bitmap->height & 1)
        centre.y -= picture.scale / 2.0f;
    // The point turned back into the picture's own axes.
    const float dx = point.x - centre.x, dy = point.y - centre.y;
    const float c = cosf(picture.angle), s = sinf(picture.angle);
    // Rotates the offset by minus the angle, then compares it with the half extents. At angle 0, a
    // point 10 units right of the centre is covered whenever half_w is at least 10.
    const float u = c * dx + s * dy, v = -s * dx + c * dy;
    return fabsf(u) <= picture.half_w && fabsf(v) <= picture.half_h;
}

void EntityTypeStructure::Draw(Entity *e)
{
    if (e->state == Entity::STATE_FREE)
        return;
    // Used only to trim the height of the health bar.
    const float s = SmallScreen() ? 1.5f : 1.0f;
    const vec2_t p = EntityScreenPoint(e->pos);
    ov->OV_SetBlend(0);
    ov->OV_SetColor(e->color.r, e->color.g, e->color.b);
    float fade;
    if (e->state == Entity::STATE_DYING) {
        // A dying structure draws no picture, and its bar fades from 0.5 to 0 as phase runs to 1.
        fade = (1.0f - e->phase) * 0.5f;
    } else {
        ov->OV_SetAlpha(e->age < 1.0f ? EaseInOut(e->age) : 1.0f);
        const StructurePicture picture = Picture(e);
        if (picture.bitmap)
            ov->OV_DrawBitmapRS(picture.bitmap, picture.centre.x, picture.centre.y, picture.angle, picture.scale);
        fade = 1.0f;
    }
    // Only player structures get a health bar and a force field.
    if (e->friend_group != Entity::PLAYERS)
        return;

    vec2_t shift = BaseShift(&BaseKind::bar_shift);
    // Without a base, a MedTent gets a fixed bar offset of 25 units downwards.
    if (!game.base && strcmp(name, "MedTent") == 0)
        shift = {0.0f, 25.0f};
    const vec2_t bar = {p.x + shift.x, p.y + shift.y};
    DrawStructureBar(e, bar, fade, s);
    if (game.force_field_time > 0.0f) {
        const vec2_t field = BaseShift(&BaseKind::field_shift);
        // The field's offset is measured from the bar point, not from the entity.
        DrawForceField(e, {bar.x + field.x, bar.y + field.y});
    }
}

void EntityTypePowerup::Draw(Entity *e)
{
    if (e->state == Entity::STATE_FREE)
        return;
    // Starts blinking five units of age before the pick-up's disappear time.
    const PickupLook look = GetPickupLook(e, (float)upgrades.powerup_disappear_time - 5.0f);
    const vec2_t p = EntityScreenPoint(e->pos);
    ov->OV_SetBlend(0);
    ov->OV_SetColor(e->color.r, e->color.g, e->color.b);
    ov->OV_SetAlpha(look.alpha);
    DrawPickupSprites(this, e, p, look);
}

// Drawn only in the world's final pass over pick-ups: the shadow at the landing point,
// the pick-up falling toward it and the parachute while it falls.
void EntityTypePowerupParachute::Draw(Entity *e)
{
    Scape *world = GetScape();
    // Every other pass draws nothing for this type.
    if (e->state == Entity::STATE_FREE || !world || !world->drawing_top_pass)
        return;
    const PickupLook look = GetPickupLook(e, (float)upgrades.powerup_disappear_time - 1.0f);
    const vec2_t p = EntityScreenPoint(e->pos);
    ov->OV_SetBlend(0);
    ov_bitmap_t *icon = e->powerup ? e->powerup->icon : nullptr;
    if (icon) {
        ov->OV_SetColor(0, 0, 0);
        ov->OV_SetAlpha(look.alpha * 0.5f);
        SetFrameByFraction(icon, e->phase);
        ov->OV_DrawBitmapRS(icon, p.x, p.y, look.rotation, look.size);
    }
    // Fall runs from 4 at age 0 down to 0 at age 4. At age 2 the pick-up hangs 75 left of and 40
    // above the shadow, which stays on the landing point.
    const float fall = Clamp(4.0f - e->age, 0.0f, 4.0f);
    const vec2_t drop = {p.x - 37.5f * fall, p.y - 20.0f * fall};
    ov->OV_SetColor(e->color.r, e->color.g, e->color.b);
    ov->OV_SetAlpha(look.alpha);
    DrawPickupSprites(this, e, drop, look);
    if (fall > 0.0f) {
        ov_bitmap_t *chute = parachute.Get();
        // The chute fades out over the last third of a unit of fall (fall 0.2 gives 0.6) and
        // shrinks from 0.8 at fall 4 to 0.4 at fall 0.
        ov->OV_SetAlpha(look.alpha * Clamp(3.0f * fall, 0.0f, 1.0f));
        if (chute)
            ov->OV_DrawBitmapRS(chute, drop.x, drop.y, 0.4f * cosf(fall), (0.125f * fall + 0.5f) * 0.8f);
    }
}

// A flame starts in its blue and gains red and green over half a second, growing
// over three seconds.
void EntityTypeProjectileFlame::Draw(Entity *e)
{
    if (e->state == Entity::STATE_FREE)
        return;
    const float t = e->age - 1.0f;  // fired projectiles start at age 1
    float alpha = e->state == Entity::STATE_DYING ? 1.0f - e->phase : 1.0f;
    // Fades in over the first 0.2 of t.
    if (t < 0.2f)
        alpha *= Clamp(t / 0.2f, 0.0f, 1.0f);
    // Red and green rise from 0 at t 0 to full at t 0.5; blue is always full.
    const float c = Clamp(2.0f * t, 0.0f, 1.0f);
    // At age 1 the size is a third of full, and it reaches full at age 3.
    const float size = Clamp(e->age / 3.0f, 0.0f, 1.0f) * Zoom() * e->scale * 1.2f;
    const float rotation = e->angle - e->anim_time;
    const vec2_t p = EntityScreenPoint(e->pos);
    ov->OV_SetBlend(1);
    ov->OV_SetColor(c * e->color.r, c * e->color.g, e->color.b);
    ov->OV_SetAlpha(alpha);
    if (bm_move2)
        ov->OV_DrawBitmapRS(bm_move2, p.x, p.y, rotation, size);
    if (bm_move)
        ov->OV_DrawBitmapRS(bm_move, p.x, p.y, rotation, size);
    ov->OV_SetBlend(0);
}

void EntityTypeProjectileSimple::Draw(Entity *e)
{
    if (e->state == Entity::STATE_FREE)
        return;
    // A dying projectile is gone after a third of its phase. A new one fades in over its first 0.1
    // of age.
    float alpha = e->state == Entity::STATE_DYING ? Clamp(1.0f - 3.0f * e->phase, 0.0f, 1.0f) : 1.0f;
    if (e->age < 0.1f)
        alpha *= Clamp(e->age / 0.1f, 0.0f, 1.0f);
    const vec2_t p = EntityScreenPoint(e->pos);
    ov->OV_SetBlend(blend_mode);
    ov->OV_SetColor(e->color.r, e->color.g, e->color.b);
    ov->OV_SetAlpha(alpha);
    if (bm_move)
        ov->OV_DrawBitmapRS(bm_move, p.x, p.y, e->angle, Zoom() * e->scale);
}

// A trail line from the launch point (or from trail length behind the head) to the
// head, then the head sprite unless dying.
void EntityTypeProjectileTrailed::Draw(Entity *e)
{
    if (e->state == Entity::STATE_FREE)
        return;
    const bool dying = e->state == Entity::STATE_DYING;
    const vec2_t head = EntityScreenPoint(e->pos);
    // Falls back to 50 units when the projectile carries no weapon.
    const float length = e->weapon ? e->weapon->trail_length : 50.0f;
    const vec2_t travel = {e->pos.x - e->origin.x, e->pos.y - e->origin.y};
    const float d = Length(travel);
    vec2_t tail;
    // Until the projectile has travelled the trail length, the tail stays at the launch point.
    // After that it sits length times zoom behind the head along the direction of travel: length
    // 50 at zoom 2 puts it 100 screen units back.
    if (d < length) {
        tail = EntityScreenPoint(e->origin);
    } else {
        const vec2_t dir = FastNormalize(travel);
        const float back = length * Zoom();
        tail = {head.x - back * dir.x, head.y - back * dir.y};
    }
    const float a = dying ? Clamp(1.0f - 3.0f * e->phase, 0.0f, 1.0f) : 1.0f;
    ov->OV_SetBlend(blend_mode);
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    // The line fades from transparent at the tail to alpha a at the head.
    color_t from = {1.0f, 1.0f, 1.0f, 0.0f}, to = {1.0f, 1.0f, 1.0f, a};
    vec2_t tail_point = tail, head_point = head;
    if (bm_move2)
        ov->OV_DrawBitmapLine(bm_move2, &tail_point, &head_point, 2.1f, 2.2f, &from, &to);
    // Once dying, only the trail is drawn, fading out with a.
    if (!dying && bm_move)
        ov->OV_DrawBitmapRS(bm_move, head.x, head.y, e->angle, Zoom() * e->scale);
}
