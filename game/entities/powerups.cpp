// The power-up table: loading from "powerups.xml", lookup by id and the level number of
// a mission id (see powerups.h). The weighted choice is in powerups-choice.cpp, the
// effects in powerups-activate.cpp.
#include "game/entities/powerups.h"

#include "app/services/dataman.h"
#include "app/services/localization.h"
#include "app/ui/partfx.h"
#include "app/services/data-numbers.h"
#include "app/services/small-maths.h"
#include "game/gamestate.h"
#include "nstring.h"

#include <stdlib.h>
#include <string.h>

// The table itself, zero-initialised as a static: only the first num_powerups records are in use,
// and the rest keep null texts and effects until a load fills them.
Powerup Powerup::powerups[POWERUP_MAX];
int Powerup::num_powerups = 0;
uint32_t Powerup::last_powerup_timestamp = 0;

namespace {

// Frees the records' texts when the program ends.
struct PowerupTableRelease {
    // Its destructor runs at static destruction, after main returns, and frees the texts of every
    // record.
    ~PowerupTableRelease() { Powerup::ClearPowerups(); }
} powerup_table_release;

const char kPowerupsFile[] = "powerups.xml";

// The field's previous text is freed before the new duplicate is stored, so a reload into a used
// record replaces its id and name rather than keeping both.
void ReplaceText(char **field, const char *text)
{
    nStringFree(*field);
    *field = nStringDuplicate(text);
}

void FillRecord(Powerup *p, const DMNode *node)
{
    ReplaceText(&p->id, node->GetValue("id"));
    const char *value = node->GetValue("name");
    ReplaceText(&p->name, value ? loc_man().Localize(value) : "");
    value = node->GetValue("icon");
    // Unlike the two effects below, the icon is set back to null when the node has no "icon" key.
    p->icon = value ? ov->OV_GetBitmap(value) : nullptr;
    value = node->GetValue("fx_picked");
    if (value)
        p->fx_picked = pbman.GetFX(value);
    value = node->GetValue("fx_activate");
    if (value)
        p->fx_activate = pbman.GetFX(value);
    p->rarity = DataInt(kPowerupsRanges, kPowerupsFile, "powerups", node, "rarity");
    p->min_level = DataInt(kPowerupsRanges, kPowerupsFile, "powerups", node, "min_level");
}

}  // namespace

bool Powerup::LoadPowerups()
{
    ov->OV_Printf("Loading Powerups...\n");
    DMArray *array = dman().GetDatabase(kPowerupsFile)->GetArray("powerups");
    if (!array)
        return false;
    // The count is reset only once the array is found. The old records past the new count keep
    // their texts until a later load reuses them or ClearPowerups frees them.
    num_powerups = 0;
    for (int i = 0; i < array->GetSize() && num_powerups < POWERUP_MAX; i++) {
        const DMNode *node = array->GetNode(i);
        // Only nodes with an id take a slot, so slot and node indexes can differ. If node 0 lacks
        // "id", node 1 fills powerups[0].
        if (node->GetValue("id"))
            FillRecord(&powerups[num_powerups++], node);
    }
    return true;
}

Powerup *Powerup::GetPowerup(const char *powerup_id)
{
    if (!powerup_id)
        return nullptr;
    for (int i = 0; i < num_powerups; i++) {
        if (powerups[i].id && strcmp(powerups[i].id, powerup_id) == 0)
            return &powerups[i];
    }
    return nullptr;
}

void Powerup::ClearPowerups()
{
    // The loop covers all sixteen slots, not just num_powerups, so texts left from an earlier,
    // larger load are freed too.
    for (Powerup &p : powerups) {
        nStringFree(p.id);
        nStringFree(p.name);
        p = Powerup{};
    }
    num_powerups = 0;
}

int PowerupLevelNumber(const char *mission_id)
{
    enum { kCopySize = 1024 };
    char rest[kCopySize];
    rest[0] = 0;
    // For "MISSION2_5", rest becomes "2_5", giving tokens "2" and "5". For "MISSION3", the second
    // part is 0, giving (3 - 1) x 10 + 0 = 20.
    if (mission_id && strlen(mission_id) < kCopySize)
        nStringReplace(mission_id, "MISSION", "", rest, kCopySize);
    // A missing part is read as 0: (0 - 1) x 10 for the first.
    char first[kCopySize], second[kCopySize];
    const char *a = nStringGetToken(first, kCopySize, rest, "_", 0);
    const char *b = nStringGetToken(second, kCopySize, rest, "_", 1);
    return MissionLevelIndex(nTextLeadingInt(a), nTextLeadingInt(b));
}
