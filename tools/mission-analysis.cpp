// Mission analysis: the arithmetic and the screen (see mission-analysis.h).
#include "tools/mission-analysis.h"

#include "app/services/data-numbers.h"
#include "app/services/small-maths.h"
#include "app/services/data-at-stake.h"
#include "app/services/dataman.h"
#include "app/services/player-writer.h"
#include "app/ui/screen-manager.h"
#include "game/entities/entity-types.h"
#include "game/entities/stock.h"
#include "game/scape.h"
#include "nmaths.h"
#include "tools/level-editor-screens.h"

#include <stdlib.h>
#include <string.h>

// Returns one number per "SPAWN" node of the waves, in order: the money held when that wave
// starts. The total begins at the starting money, and other node types are skipped. A null array
// gives an empty list. Example: starting money 500, then SPAWN num 3 of a type worth 10, then
// SPAWN num 2 worth 50, gives [500, 530]. The 100 that the last wave adds is never listed.
std::vector<int> AnalyzeWaves(const DMArray *waves, int starting_money, EntityWorthFn worth, void *context)
{
    std::vector<int> lines;
    if (!waves)
        return lines;
    long long total = starting_money;
    for (int i = 0; i < waves->GetSize(); i++) {
        const DMNode *node = waves->GetNode(i);
        const char *type = node->GetValue("type");
        if (!type || strcmp(type, "SPAWN") != 0)
            continue;
        // The total is pushed before this wave's own worth is added, so each line is what the
        // player holds as the wave begins.
        lines.push_back((int)total);
        long long count = DataInt(kLevelRanges, nullptr, "waves", node, "num");
        const char *spawn_type = node->GetValue("spawn_type");
        // A node without "spawn_type", or a null worth function, adds nothing, whatever the count.
        int each = spawn_type && worth ? worth(spawn_type, context) : 0;
        // The total is clamped to the int range after each wave, so the (int) cast when it is
        // pushed stays exact even when counts times worths grow past int.
        total = Clamp(total + count * each, -2147483647LL, 2147483647LL);
    }
    return lines;
}

// Reads gameplay/starting_money/value as text, converts it by the level ranges under the level's
// name, and saturates the result to an int.
int ReadStartingMoney(const DMDatabase &level)
{
    return SaturatedInt(DataNumberOfText(kLevelRanges, level.name, "gameplay", "starting_money", "value",
                                         level.GetValue("gameplay", "starting_money", "value")));
}

// ---- the screen

namespace {

// Gives the points_worth of the named entity type from the world's stock. It is 0 with no world,
// no stock, or a name the stock does not know. The context is not read.
int StockWorth(const char *type_name, void *)
{
    Scape *world = GetScape();
    if (!world || !world->stock)
        return 0;
    EntityType *type = world->stock->GetEntityType(type_name);
    return type ? type->points_worth : 0;
}

}  // namespace

ScreenAnalyzeMission::ScreenAnalyzeMission() : Screen("AnalyzeMission") { SetTitle("Mission money"); }

bool ScreenAnalyzeMission::PreLoad()
{
    // Cleared so that Draw lists nothing until a "MISSION" message names a level.
    waves = nullptr;
    LoadUI("ui/analyze-mission.lua");
    return true;
}

void ScreenAnalyzeMission::Enter()
{
    Scape *world = GetScape();
    // The world is initialised only when it has no stock yet, so StockWorth can find entity types.
    if (world && !world->stock)
        world->Init(8, 6, 128.0f);
}

void ScreenAnalyzeMission::Update(float) {}

void ScreenAnalyzeMission::Leave() {}

bool ScreenAnalyzeMission::ProcessUICompClick(UIComp *, int)
{
    return true;
}

int ScreenAnalyzeMission::ProcessEvent(ov_event_t *event)
{
    LeaveToolOnEscape(*this, *event);  // as its hint says and its Back does
    return 1;
}

// Acts only on "MISSION" with a level name. A level the battle loader refuses clears the list and
// is reported on the console and in a notice, returning 0. A level that does not load clears the
// list quietly.
int ScreenAnalyzeMission::ProcessScreenMessage(Screen *, const char *message, const char *value)
{
    if (!message || strcmp(message, "MISSION") != 0 || !value)
        return 1;
    // The level is judged by the battle loader's own rule: a file the battle refuses is
    // refused here with the same reason, told to the developer.
    const MissionFault fault = MissionFilesDamage(value);
    if (!fault.empty()) {
        waves = nullptr;
        starting_money = 0;
        const std::string said = "The mission analysis has nothing to list for '" + std::string(value) +
                                 "': " + MissionFaultWords(fault) + ".";
        ov->OV_Printf("%s\n", said.c_str());
        RaisePlayerNotice(said);
        return 0;
    }
    DMDatabase *level = dman().GetDatabase(value);
    if (!level) {
        // A level file that does not load: nothing to list (not a crash).
        waves = nullptr;
        starting_money = 0;
        return 1;
    }
    // The array belongs to the database the data manager holds; the screen only points into it.
    waves = level->GetArray("waves");
    starting_money = ReadStartingMoney(*level);
    return 1;
}

std::vector<int> ScreenAnalyzeMission::Lines() const
{
    // Recomputed on every call, which Draw makes each frame, so the list follows the current
    // stock.
    return AnalyzeWaves(waves, starting_money, StockWorth, nullptr);
}

void ScreenAnalyzeMission::Draw(float)
{
    DrawUI();
    if (!waves)
        return;
    // The screen manager's font; the world's medium font when the manager has none.
    ov_font_t *font = sman.default_font;
    Scape *world = GetScape();
    if (!font && world && world->stock)
        font = world->stock->font_medium;
    if (!font)
        return;
    ov->OV_SetColor(1, 1, 1);
    ov->OV_SetAlpha(1);
    // Lines start at the "dummy_names" component and step down by the height of "X". They are
    // numbered from 1.
    vec2_t at = sman.GetStaticPos(GetComp("dummy_names"));
    float line = ov->OV_GetTextHeightf(font, "X");
    std::vector<int> lines = Lines();
    for (size_t k = 0; k < lines.size(); k++) {
        ov->OV_DrawTextf(font, at.x, at.y, "%d: %d", (int)k + 1, lines[k]);
        at.y += line;
    }
}

ScreenAnalyzeMission *GetAnalyzeMissionScreen()
{
    static ScreenAnalyzeMission screen;
    return &screen;
}
