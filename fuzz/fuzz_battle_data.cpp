// Fuzzes the numbers of the game's data files through a battle played and drawn as the
// game plays it. The input changes numbers of one shipped data file (a mission's level,
// the entity types, the weapons, the shop, the spawn groups and events, the power-ups, the
// achievements or the global rules), the mission is set up from the data as the loader
// sets it up, the battle screen is stacked, and the battle runs for a bounded number of
// frames, each updated through the screen manager and every few drawn on the real OpenGL
// ES renderer (the headless window), laid out for the game's 1024 x 768 and autoscaled to
// the display. Whatever the numbers, the set-up and the frames must neither crash nor
// overflow, end in time (a hang is a finding: the program is run with libFuzzer's
// -timeout) and keep memory within libFuzzer's limit.
//
// The program directory is the source tree's content without its art, music and sounds
// (fonts and every bitmap the content and the game's code name are made here); the
// player has seen every tip (a tip would hold the battle) and has no upgrade (the squad
// takes the field without the arming screen).
//
// Input: the file (a byte modulo kFileCount), the mission (a byte modulo kMissionCount;
// the level file edited is that mission's), then edits of three or more bytes each, at
// most kMaxEdits: which number of the file (two bytes, little-endian, modulo the count of
// its numbers: every attribute whose whole value reads as a number), and its new value
// (a byte: below kFactorCode an entry of kValues; below kRawCode the number as shipped
// times an entry of kFactors; else the float in the four bytes after it).
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/program_dir.h"
#include "fuzz/screens.h"
#include "game/controls.h"
#include "game/entities/powerups.h"
#include "game/entities/stock.h"
#include "game/entities/weapons.h"
#include "game/gamestate.h"
#include "game/obstacles.h"
#include "game/scape.h"
#include "game/screens/battle-screen.h"
#include "game/screens/flags.h"
#include "game/screens/game-over.h"
#include "game/screens/pick-upgrade.h"
#include "nbytes.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {

// The data files an input may change, by the selector's value; "" is the mission's level.
const char *const kFiles[] = {
    "",           "entities.xml",     "weapons.xml",  "shop.xml",
    "spawn-groups.xml", "spawn-events.xml", "powerups.xml", "achievements/achievements.xml",
    "gameplay-global.xml",
};
const int kFileCount = (int)(sizeof kFiles / sizeof kFiles[0]);

// The missions a battle is played in: the first, one with obstacles and leapers, one of
// each later chapter and an endless one.
struct Mission {
    const char *level, *chapter, *id;
    int mode;
};
const Mission kMissions[] = {
    {"missions/1_3.xml", "CHAPTER1", "MISSION1_3", GAME_MODE_LEVEL},
    {"missions/1_1.xml", "CHAPTER1", "MISSION1_1", GAME_MODE_LEVEL},
    {"missions/2_5.xml", "CHAPTER2", "MISSION2_5", GAME_MODE_LEVEL},
    {"missions/3_10.xml", "CHAPTER3", "MISSION3_10", GAME_MODE_LEVEL},
    {"missions/x-dune-survival.xml", "EXTRAS", "DUNE_SURVIVAL", GAME_MODE_SURVIVAL},
};
const int kMissionCount = (int)(sizeof kMissions / sizeof kMissions[0]);

const int kMaxEdits = 16;
// Frames of a battle, a tenth of a second each (the battle screen's longest step is a
// fifth), and every kDrawEvery-th drawn: the squad is in the field, the first wave
// under way and every kind of thing on the field drawn.
const int kFrames = 60;
const int kDrawEvery = 6;
const float kFrameStep = 0.1f;

// Hostile numbers and a few ordinary ones: sizes far beyond a screen, counts beyond any
// battle, the int limits, tiny and negative values, infinities and not a number.
const double kValues[] = {
    0.0,  -0.0,  1.0,  -1.0, 0.5,     2.0,      10.0,    100.0,  1e-9,     1e-3,   1e4,   1e5,
    1e6,  1e7,   1e9,  -1e9, 2147483647.0, -2147483648.0, 4294967296.0, 1e18,  -1e18, 1e30, -1e30, 3.4e38,
    1e300, INFINITY, -INFINITY, NAN, 16777216.0, 33554432.0, -1e6, 0.1000001,
};
const int kValueCount = (int)(sizeof kValues / sizeof kValues[0]);
// Factors of the number as shipped (the first keeps it: the seeds' edits are of that kind).
const double kFactors[] = {1.0, 0.0, -1.0, 0.5, 2.0, 10.0, 100.0, 1e3, 1e6, 1e9, 1e-3, 1e-9, -1e6};
const int kFactorCount = (int)(sizeof kFactors / sizeof kFactors[0]);
const uint8_t kFactorCode = 0x80, kRawCode = 0xf0;

// One number of a shipped file: where its text stands and what it reads.
struct Number {
    size_t at, length;
    double value;
};

struct DataFile {
    std::string name, text;
    std::vector<Number> numbers;
};

// The shipped files: the data files (the level of each mission in place of "").
std::vector<DataFile> s_files;
// The player of the battle being played (its database belongs to the data manager).
Profile *s_player = nullptr;
bool s_ready = false;

// Every attribute value in double quotes that reads wholly as a finite number.
std::vector<Number> NumbersOf(const std::string &text)
{
    std::vector<Number> numbers;
    for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 1)) {
        const size_t from = at + 2, to = text.find('"', from);
        if (to == std::string::npos)
            break;
        const std::string value = text.substr(from, to - from);
        char *end = nullptr;
        const double v = value.empty() ? 0.0 : strtod(value.c_str(), &end);
        if (!value.empty() && end && *end == '\0' && isfinite(v))
            numbers.push_back(Number{from, to - from, v});
    }
    return numbers;
}

// A number as a data file says it: "inf", "-inf" and "nan" as strtod reads them.
std::string NumberText(double v)
{
    if (isnan(v))
        return "nan";
    if (isinf(v))
        return v > 0 ? "inf" : "-inf";
    char text[64];
    snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The file's text with the input's edits, from the third byte on (the later edit of the
// same number wins).
std::string Edited(const DataFile &file, const uint8_t *p, const uint8_t *end)
{
    std::map<size_t, double> edits;
    for (int n = 0; n < kMaxEdits && end - p >= 3 && !file.numbers.empty(); n++) {
        const size_t which = (size_t)Le16(p) % file.numbers.size();
        const uint8_t code = p[2];
        p += 3;
        double v;
        if (code < kFactorCode) {
            v = kValues[code % kValueCount];
        } else if (code < kRawCode) {
            v = file.numbers[which].value * kFactors[(code - kFactorCode) % kFactorCount];
        } else {
            float raw = 0.0f;
            if (end - p >= (ptrdiff_t)sizeof raw)
                memcpy(&raw, p, sizeof raw);
            p += std::min((ptrdiff_t)sizeof raw, end - p);
            v = raw;
        }
        edits[which] = v;
    }
    std::string text = file.text;
    // From the back, so that the places before stay where they were.
    for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
        const Number &n = file.numbers[it->first];
        text.replace(n.at, n.length, NumberText(it->second));
    }
    return text;
}

bool Restore(const DataFile &file)
{
    return fuzzenv::WriteResFile(file.name, (const uint8_t *)file.text.data(), file.text.size());
}

// Every table the last battle filled, emptied, and the edited file's database released
// (the next battle reads it again). The other databases stay, as in a run of the game:
// the player's files among them, which the services keep.
void ForgetContent(const DataFile &edited)
{
    Weapon::ClearWeapons();
    Powerup::ClearPowerups();
    ObstacleType::FreeAll();
    dman().ReleaseDatabase(edited.name.c_str());
    game.~GameState();
    new (&game) GameState();
}

// A fresh player who has seen every tip of the texts and the power-ups.
void FreshPlayer()
{
    s_player = new Profile;
    s_player->Reset("1.xml");
    for (const char *db : {"texts.xml", "powerups.xml"}) {
        DMDatabase *texts = dman().GetDatabase(db);
        DMArray *names = texts ? texts->GetArray(0) : nullptr;
        for (int i = 0; names && i < names->GetSize(); i++)
            s_player->AddTag("tutorials_completed", names->GetNode(i)->id);
    }
    prof = s_player;
}

void Update(float dt)
{
    flagmaster.Update(dt);
    sman.Update(dt);
}

void Draw()
{
    if (!s_ready)
        return;
    ov->OV_ClearScreen(0, 0, 0);
    sman.DrawScreens(kFrameStep);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("LP_NUM_THREADS", "0", 0);
    fuzzenv::UseProgramRecord(&prog);
    // A 256 x 192 display for the game's 1024 x 768 layout.
    fuzzenv::StartDrawing(256, 192, Draw, 1024, 768);
    if (!fuzzprog::CopyContent("fuzz_battle_data", ORVEX_CONTENT_DIR) || !fuzzprog::WriteFonts() ||
        !fuzzprog::WritePictures({ORVEX_SOURCE_DIR "/game", ORVEX_SOURCE_DIR "/app"})) {
        fprintf(stderr, "fuzz_battle_data: cannot lay out the program directory\n");
        exit(1);
    }
    fuzzscreens::Start();
    RegisterProfileScriptFunctions();
    flagmaster.Init();
    RegisterBattleScreens();
    RegisterResultScreens();
    RegisterEconomyScreens();
    Screen *battle = GetBattleScreen();
    if (!Screen::PreLoadScreen(battle) || !GetScape()) {
        fprintf(stderr, "fuzz_battle_data: no battle screen\n");
        exit(1);
    }
    for (int i = 0; i < kFileCount; i++) {
        for (int m = 0; m < (kFiles[i][0] ? 1 : kMissionCount); m++) {
            DataFile file;
            file.name = kFiles[i][0] ? kFiles[i] : kMissions[m].level;
            file.text = fuzzenv::ReadText(std::string(ORVEX_CONTENT_DIR "/") + file.name);
            file.numbers = NumbersOf(file.text);
            if (file.numbers.empty()) {
                fprintf(stderr, "fuzz_battle_data: no numbers in the shipped %s\n", file.name.c_str());
                exit(1);
            }
            s_files.push_back(file);
        }
    }
    s_ready = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    fuzzenv::BeginInput();
    const int which = data[0] % kFileCount;
    const Mission &mission = kMissions[data[1] % kMissionCount];
    // The files in s_files: the levels of every mission first, then the others in order.
    const DataFile &file = which == 0 ? s_files[(size_t)(data[1] % kMissionCount)]
                                      : s_files[(size_t)(kMissionCount + which - 1)];
    const std::string text = Edited(file, data + 2, data + size);
    if (!fuzzenv::WriteResFile(file.name, (const uint8_t *)text.data(), text.size()))
        return 0;

    // The loader's set-up of a new battle, on a world built afresh for the data.
    fuzzscreens::EmptyStack();
    ForgetContent(file);
    delete GetScape();
    Scape *world = new Scape;
    SetScape(world);
    controls.Init(CONTROLS_TOUCH_COMMANDS);
    world->Init(8, 6, 128.0f);
    FreshPlayer();
    NewGameParms parms = {};
    parms.game_mode = mission.mode;
    snprintf(parms.chapter_id, sizeof parms.chapter_id, "%s", mission.chapter);
    snprintf(parms.mission_id, sizeof parms.mission_id, "%s", mission.id);
    snprintf(parms.level_file, sizeof parms.level_file, "%s", mission.level);
    new_game_parms = parms;
    game.InitNewGame(&new_game_parms);
    sman.PushScreen(GetBattleScreen(), 0);
    for (int frame = 0; frame < kFrames; frame++) {
        Update(kFrameStep);
        if (frame % kDrawEvery == kDrawEvery - 1)
            fuzzenv::Frame();
    }
    if (game.living_troopers < 0 || game.wave_number < 0 || world->stock->num_entities < 0)
        __builtin_trap();

    // The next input starts from the shipped data, with an empty world (the battle
    // screen reads the world while stacked, so it leaves first).
    fuzzscreens::EmptyStack();
    controls.Reset();
    Restore(file);
    ForgetContent(file);
    prof = nullptr;
    delete s_player;
    s_player = nullptr;
    delete world;
    SetScape(new Scape);
    return 0;
}
