#include "app/services/data-at-stake.h"

#include "app/services/dataman.h"
#include "app/services/filehelpers.h"
#include "orvex.h"

#include <string>

namespace {

const NeededDataFile kNeeded[] = {
    {"missions.xml", "campaign data"},
    {"shop.xml", "shop data"},
    {"entities.xml", "entity data"},
    {"weapons.xml", "weapon data"},
    {"powerups.xml", "power-up data"},
    {"spawn-groups.xml", "wave group data"},
    {"spawn-events.xml", "wave event data"},
    {"gameplay-global.xml", "game rules"},
    {"ranks.xml", "rank data"},
    {"timeline.xml", "timeline data"},
    {"texts.xml", "game texts"},
    {"achievements/achievements.xml", "achievement data"},
    {"terrain/assets.xml", "terrain data"},
    {"leaderboards/leaderboards.xml", "leaderboard data"},
    {"ai-player.xml", "test player's hints"},
};

}  // namespace

const NeededDataFile *NeededDataFiles(size_t *count)
{
    *count = sizeof kNeeded / sizeof kNeeded[0];
    return kNeeded;
}

std::string LoadedDataDamage(const DMDatabase &db, const char *name)
{
    std::string why = db.Damage();
    if (why.empty() && db.GetNumberOfArrays() == 0) {
        if (!FileOpens(name))
            why = "it is not there";
        else if (db.HeldNoElement())
            why = "it holds no element";
        else
            why = "it holds no array";
    }
    return why;
}

std::string NeededDataDamage(const char *name)
{
    return LoadedDataDamage(*dman().GetDatabase(name), name);
}

std::string UnplayableMissionNotice(const char *level, const std::string &why)
{
    return std::string("This mission cannot be played: ") + level + " cannot be read: " + why + ".";
}

bool ProgramDataAtStakeWhole()
{
    for (const NeededDataFile &data : kNeeded) {
        // The program directory's file (the search paths are not all in place yet); the
        // game reads it again, through them, when it needs it.
        const std::string name = std::string("res://") + data.file;
        const std::string why = NeededDataDamage(name.c_str());
        dman().ReleaseDatabase(name.c_str());
        if (why.empty())
            continue;
        const std::string request = name + "\t" + data.what + "\t" + why;
        ov->OV_CallExtension("CannotStart", request.c_str());
        return false;
    }
    return true;
}
