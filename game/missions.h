// Look-ups in the campaign's tables: a mission's node in "missions.xml" and the ranks of
// a leaderboard category in "ranks.xml".
#ifndef GAME_MISSIONS_H
#define GAME_MISSIONS_H

class DMArray;
class DMNode;
class DMDatabase;

// The node of the mission id in whichever array (chapter) of "missions.xml" holds it,
// the arrays searched in file order; null for null or an unknown id.
DMNode *MissionNode(const char *mission_id);
// The rule of "missions.xml" (DataMan::SetLoadCheck): a mission whose id is longer than
// the 63 characters the game state, the saves and the menus hold is left out at load
// and said, by its id, in every run's log; no part of the game sees it cut.
void LeaveOutOverlongMissionIds(DMDatabase *missions);

// The array "ranks_" + the category with its letters in lower case, from "ranks.xml";
// null when missing (a null category reads as empty).
DMArray *RankArray(const char *category);
// The "score_limit" of rank `index` of a ranks array, read by the data-number rule; 0
// when the array, the node or the value is missing.
int RankScoreLimit(const DMArray *ranks, int index);
// The same of the category's ranks, `index` -1 being the last, the top rank.
int RankLimit(const char *category, int index);

#endif
