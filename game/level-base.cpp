// A level's base drawn as the battle draws it (see level-base.h).
#include "game/level-base.h"

#include "app/ui/screen-manager.h"
#include "game/base-kinds.h"
#include "game/entities/entity-types.h"
#include "game/entities/stock.h"
#include "game/level-view.h"
#include "game/scape.h"
#include "game/terrain.h"
#include "ovrecords.h"

void DrawLevelBase(const BaseKind *kind, ov_bitmap_t *pad, vec2_t level_point)
{
    if (pad) {
        // The terrain lays the pad in the ground's pixels, which the battle shows from
        // the corner; here it is moved to where the level point is shown now.
        const vec2_t at = LevelToDisplay(level_point);
        const BunkerPad placed = BunkerPadOf(pad->width, pad->height, level_point);
        nTransform t = {{1, 0, 0, at.x - placed.centre.x, 0, 1, 0, at.y - placed.centre.y, 0, 0, 1, 0, 0, 0, 0, 1}};
        ov->OV_PushTransform(&t);
        DrawBunkerPad(pad, level_point);
        ov->OV_PopTransform();
    }
    Scape *world = GetScape();
    EntityType *type = kind && world && world->stock ? world->stock->GetEntityType(kind->type) : nullptr;
    EntityTypeStructure *structure = dynamic_cast<EntityTypeStructure *>(type);
    if (!structure)
        return;
    // The entity pass draws at the mean of the two reference scales.
    const float m = (sman.reference_scale_x + sman.reference_scale_y) / 2.0f;
    nTransform t = {{m, 0, 0, 0, 0, m, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    ov->OV_PushTransform(&t);
    const StructurePicture picture = structure->PictureAt(level_point, 0.0f, structure->scale, 0);
    if (picture.bitmap)
        ov->OV_DrawBitmapRS(picture.bitmap, picture.centre.x, picture.centre.y, picture.angle, picture.scale);
    ov->OV_PopTransform();
}
