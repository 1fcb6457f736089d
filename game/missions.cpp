// Look-ups in "missions.xml" and "ranks.xml".
#include "game/missions.h"

#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "game/gamestate.h"
#include "orvex.h"

#include <ctype.h>
#include <string.h>

#include <string>

// Arrays are searched in order and the first one holding the id wins; a missing database ends the
// loop at once and gives null.
DMNode *MissionNode(const char *mission_id)
{
    if (!mission_id)
        return nullptr;
    DMDatabase *missions = dman().GetDatabase("missions.xml");
    for (int a = 0; missions && a < missions->GetNumberOfArrays(); a++) {
        DMArray *array = missions->GetArray(a);
        if (DMNode *node = array ? array->GetNode(mission_id) : nullptr)
            return node;
    }
    return nullptr;
}

void LeaveOutOverlongMissionIds(DMDatabase *missions)
{
    // One less than the size of the game state's mission id field, leaving room for the
    // terminator; sizeof does not evaluate the null pointer.
    const size_t longest = sizeof(((NewGameParms *)nullptr)->mission_id) - 1;
    for (int a = 0; missions && a < missions->GetNumberOfArrays(); a++) {
        DMArray *array = missions->GetArray(a);
        // Walks each array from its last node down so that RemoveNode(n) shifts only nodes already
        // checked.
        for (int n = array ? array->GetSize() - 1 : -1; n >= 0; n--) {
            const DMNode *node = array->GetNode(n);
            if (!node || !node->id || strlen(node->id) <= longest)
                continue;
            // The id is shown by its start: the line stays one a reader can take in whole.
            ov->OV_PrintDebugf(2,
                               "Mission '%.*s...' of chapter '%s' in missions.xml is left out: its id of %zu "
                               "characters is longer than the %d characters a mission id holds.\n",
                               (int)longest, node->id, array->id ? array->id : "", strlen(node->id), (int)longest);
            array->RemoveNode(n);
        }
    }
}

DMArray *RankArray(const char *category)
{
    // A category of "Score" gives "ranks_score"; the cast to unsigned char keeps bytes above 127
    // within the range tolower takes.
    std::string name = std::string("ranks_") + (category ? category : "");
    for (char &c : name)
        c = (char)tolower((unsigned char)c);
    return dman().GetArray("ranks.xml", name.c_str());
}

int RankScoreLimit(const DMArray *ranks, int index)
{
    return ranks ? DataInt(kRanksRanges, "ranks.xml", "*", ranks->GetNode(index), "score_limit") : 0;
}

int RankLimit(const char *category, int index)
{
    DMArray *ranks = RankArray(category);
    if (!ranks || ranks->GetSize() <= 0)
        return 0;
    // With 5 ranks, index -1 reads node 4; an empty or missing array returns 0 before any node is
    // read.
    return RankScoreLimit(ranks, index < 0 ? ranks->GetSize() - 1 : index);
}
