// Fuzzes the values the game's screens and the UI widgets are drawn with: a screen of the
// game (the class screens of game/screens/ and screens the shipped UI scripts build) is
// shown with its shipped UI, then the input sets component properties through the
// property system (SetProperty lines run in the screen's own Lua state, as its scripts
// set them: positions, sizes, scales, markers' areas, widget properties of every kind),
// adds components of any kind, sets the game values the screens show (money, score,
// troopers' damage, kills and shots, wave, time), sends the screens' own messages, and
// lets frames pass, each updated and drawn on the real OpenGL ES renderer (the headless
// window) as the game draws them: laid out for the program's 1024 x 768 and autoscaled to
// the display. Numbers come from a table of hostile values (0, -0, tiny, huge, the int
// limits, infinities, not a number) or are any float.
//
// The program directory is the source tree's content without its art, music and sounds
// (fonts and every bitmap the UI and data files name are made here); the player is a
// few missions into the game, the leaderboards hold a score.
//
// Input (the tables are in screen_values_ops.h): the screen (an index of kStops), then
// operations (a kind byte modulo OP_COUNT), at most kMaxOps of them:
//   PROPERTY  a component, a property (index of Properties()), its arguments
//   CREATE    a kind (index of kKinds): a component of that kind, named "fz<n>"
//   GAME      a game value (GameField), a number (a count the game makes one by one
//             held within what a battle reaches)
//   MESSAGE   a message (index of kMessages), a number said as its text
//   FRAMES    updates (1 + byte % 64) of (byte / 255) x 1/15 s (the longest step the
//             game gives its screens), then one drawn frame
// A number is a byte: below kRawNumber an entry of kValues (modulo its size), else the
// float in the four bytes after it. A text is a byte: an entry of kTexts. A component is
// a byte: kNamedComp and its name (to a NUL), else a component of the set by index.
// Every input starts on the screen as shipped: its UI set built again, the game values
// set back, the stack emptied.
#include "app/services/dataman.h"
#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/ui/partfx.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "app/ui/ui-comps.h"
#include "app/ui/uiset.h"
#include "fuzz/fuzz_env.h"
#include "fuzz/program_dir.h"
#include "fuzz/screens.h"
#include "fuzz/screen_values_ops.h"
#include "game/entities/entity-types.h"
#include "game/entities/entity.h"
#include "game/gamestate.h"
#include "game/screens/flags.h"
#include "game/screens/game-over.h"
#include "game/screens/main-menu.h"
#include "game/screens/pick-upgrade.h"
#include "nnumber.h"
#include "online/achievementman.h"
#include "online/leaderboards-manager.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace screenops;

const int kMaxOps = 48;

// The squad the result screens show, and the game values an input may set.
EntityType *s_trooper_types[2];
Entity s_squad[3];
// The screen shown and its UI file (as its preload built it first).
Screen *s_screen = nullptr;
std::string s_ui_file[kStopCount];
int s_created = 0;
// Set once the screens are up: the frames before draw nothing.
bool s_ready = false;

// The input's bytes in order; past its end, zeros (and empty texts).
class Reader {
public:
    Reader(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    bool AtEnd() const { return p_ >= end_; }
    uint8_t Byte() { return p_ < end_ ? *p_++ : 0; }
    std::string Text()
    {
        const uint8_t *nul = (const uint8_t *)memchr(p_, 0, (size_t)(end_ - p_));
        std::string text((const char *)p_, (size_t)((nul ? nul : end_) - p_));
        p_ = nul ? nul + 1 : end_;
        return text;
    }
    float Number()
    {
        const uint8_t b = Byte();
        if (b < kRawNumber)
            return kValues[b % kValueCount];
        float v = 0;
        if ((size_t)(end_ - p_) >= sizeof v) {
            memcpy(&v, p_, sizeof v);
            p_ += sizeof v;
        } else {
            p_ = end_;
        }
        return v;
    }

private:
    const uint8_t *p_, *end_;
};

// A number as Lua reads it back: infinities and not-a-number as the divisions that make them.
std::string LuaNumber(float v)
{
    if (isnan(v))
        return "(0/0)";
    if (isinf(v))
        return v > 0 ? "(1/0)" : "(-1/0)";
    char text[48];
    snprintf(text, sizeof text, "%.9g", (double)v);
    return text;
}

std::string LuaQuoted(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += (char)c;
        } else if (c < 32) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\%03u", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

UISet *Set()
{
    return s_screen ? s_screen->ui : nullptr;
}

void RunLine(const std::string &line)
{
    if (UISet *set = Set())
        lua_man.ExecLuaString(set->L, line.c_str());
}

std::string CompName(Reader &in)
{
    const uint8_t b = in.Byte();
    if (b == kNamedComp)
        return in.Text();
    UISet *set = Set();
    if (!set || set->comps.Count() == 0)
        return "";
    const char *name = set->comps[b % set->comps.Count()]->name;
    return name ? name : "";
}

void SetPropertyOp(Reader &in)
{
    std::string comp = CompName(in);
    const std::vector<Property> &all = Properties();
    const Property &p = all[in.Byte() % all.size()];
    // A name that the path syntax would read otherwise is left out.
    if (comp.empty() || comp.find_first_of(":/") != std::string::npos)
        return;
    std::string line = "SetProperty (" + LuaQuoted(comp + ":" + p.name);
    for (const char *a = p.args; *a; a++) {
        line += ", ";
        if (*a == 'n')
            line += LuaNumber(in.Number());
        else if (*a == 's')
            line += LuaQuoted(kTexts[in.Byte() % kTextCount]);
        else
            line += LuaQuoted(CompName(in));
    }
    RunLine(line + ");");
}

void CreateOp(Reader &in)
{
    char name[16];
    snprintf(name, sizeof name, "fz%d", s_created++);
    RunLine("CreateComp (" + LuaQuoted(kKinds[in.Byte() % kKindCount]) + ", \"" + name + "\");");
}

// A value of the data held into an int field (a score, money): any int.
int32_t Whole(float v)
{
    return SaturatedInt(v);
}

// A count the game makes one by one (kills, shots, troopers, waves): no battle reaches
// ten million, so larger ones would be findings of no player's game.
const int kMaxCount = 10000000;
int32_t Count(float v)
{
    return SaturatedInt(v, 0, kMaxCount);
}

void GameOp(Reader &in)
{
    const int field = in.Byte() % GAME_FIELD_COUNT;
    const float v = in.Number();
    switch (field) {
    case MONEY: game.money = Whole(v); break;
    case SCORE: game.score = Whole(v); break;
    case WAVE: game.wave_number = Count(v); break;
    case LIVING_TROOPERS: game.living_troopers = Count(v); break;
    case SQUAD_SIZE: game.squad_size = Count(v); break;
    case BOSS_KILLS: game.boss_kills = Count(v); break;
    case REGULAR_KILLS: game.regular_kills = Count(v); break;
    case GAME_CLOCK: game.game_clock = (uint32_t)Clamp((double)v, 0.0, 4294967295.0); break;
    case STAR_RATING: game.star_rating = (uint16_t)SaturatedInt(v, 0, 5); break;
    case BUNKER_REPAIR: game.pending_bunker_repair = v; break;
    case DAMAGE_0: s_squad[0].damage_dealt = v; break;
    case DAMAGE_1: s_squad[1].damage_dealt = v; break;
    case DAMAGE_2: s_squad[2].damage_dealt = v; break;
    case KILLS_0: s_squad[0].kills = Count(v); break;
    case SHOTS_0: s_squad[0].shots_fired = Count(v); break;
    case KILLS_2: s_squad[2].kills = Count(v); break;
    }
}

void MessageOp(Reader &in)
{
    const char *message = kMessages[in.Byte() % kMessageCount];
    char value[48];
    snprintf(value, sizeof value, "%.9g", (double)in.Number());
    sman.SendScreenMessage(nullptr, s_screen, message, value);
}

void Update(float dt)
{
    flagmaster.Update(dt);
    sman.Update(dt);
}

void FramesOp(Reader &in)
{
    const int updates = 1 + in.Byte() % 64;
    const float dt = (float)in.Byte() / 255.0f / 15.0f;
    for (int i = 0; i < updates; i++)
        Update(dt);
    fuzzenv::Frame();
}

void Draw()
{
    if (!s_ready)
        return;
    ov->OV_ClearScreen(0, 0, 0);
    sman.DrawScreens(1.0f / 60.0f);
}

// The values every input starts from: a player after a fight, with money to spend.
void SetGameValues()
{
    const struct {
        int damage, kills, shots;
    } stats[3] = {{4210, 38, 912}, {2875, 21, 140}, {3990, 35, 870}};
    game.troopers.Clear();
    for (int i = 0; i < 3; i++) {
        s_squad[i] = Entity();
        s_squad[i].type = s_trooper_types[i % 2];
        s_squad[i].damage_dealt = (float)stats[i].damage;
        s_squad[i].kills = stats[i].kills;
        s_squad[i].shots_fired = stats[i].shots;
        game.troopers.InsertLast(&s_squad[i]);
    }
    game.money = 2400;
    game.score = 18450;
    game.wave_number = 7;
    game.living_troopers = 2;
    game.squad_size = 3;
    game.boss_kills = 2;
    game.regular_kills = 140;
    game.game_clock = 400000;
    game.star_rating = 3;
    game.pending_bunker_repair = 0.0f;
}

// The screen's UI set built again from its file, with its load functions run, as its
// preload did.
void RebuildUI(Screen *s, const std::string &file)
{
    s->FreeUI();
    s->LoadUI(file.c_str());
    if (UISet *set = s->ui) {
        if (set->L)
            lua_man.CallLuaFunction(set->L, "OnLoad");
        for (int i = 0; i < set->comps.Count(); i++) {
            const char *load = set->comps[i]->OnLoad;
            if (load && load[0])
                lua_man.ExecLuaFile(set->L, load);
        }
    }
}

// A player three missions into the first chapter, the shop and two classes open.
bool MakePlayer()
{
    RegisterProfileScriptFunctions();
    RegisterAchievementScriptFunctions();
    leaderboards_man.Initialize();
    flagmaster.Init();
    profile_man().Clear();
    Profile *p = profile_man().CreateNewProfile();
    if (!p)
        return false;
    p->SetName("Fuzzer");
    p->AddTag("chapters", "CHAPTER1");
    for (const char *m : {"MISSION1_1", "MISSION1_2", "MISSION1_3", "MISSION1_4"})
        p->AddTag("missions", m);
    for (const char *m : {"MISSION1_1", "MISSION1_2", "MISSION1_3"}) {
        p->SetValue("missions", m, "rating", "4");
        p->SetValue("missions", m, "times_played", "1");
    }
    for (const char *feature : {"POWERUP_MONEY", "MINIGUN_TROOPER", "SHOTGUN_TROOPER", "REPAIR_BUNKER", "RADAR"})
        p->AddTag("features", feature);
    p->SetValue("current_game", "active_chapter", "value", "CHAPTER1");
    p->SetValue("current_game", "active_mission", "value", "MISSION1_4");
    achievement_man.Initialize();
    leaderboards_man.SubmitScore("CAMPAIGN", 23800, 600000);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("LP_NUM_THREADS", "0", 0);
    fuzzenv::UseProgramRecord(&prog);
    // A 256 x 192 display for the game's 1024 x 768 layout.
    fuzzenv::StartDrawing(256, 192, Draw, 1024, 768);
    if (!fuzzprog::CopyContent("fuzz_screen_values", ORVEX_CONTENT_DIR) || !fuzzprog::WriteFonts() ||
        !fuzzprog::WritePictures()) {
        fprintf(stderr, "fuzz_screen_values: cannot lay out the program directory\n");
        exit(1);
    }
    fuzzscreens::Start();
    if (!MakePlayer()) {
        fprintf(stderr, "fuzz_screen_values: cannot make the player\n");
        exit(1);
    }
    RegisterResultScreens();
    RegisterEconomyScreens();
    // The title screen is a global of its own file: naming it keeps it in the program.
    if (!screen_main_menu.GetName()) {
        fprintf(stderr, "fuzz_screen_values: no title screen\n");
        exit(1);
    }
    s_trooper_types[0] = new EntityType("MinigunTrooper");
    s_trooper_types[1] = new EntityType("ShotgunTrooper");
    SetGameValues();
    for (int i = 0; i < kStopCount; i++) {
        Screen *s = Screen::GetScreen(kStops[i].screen);
        if (!s || !Screen::PreLoadScreen(s) || !s->ui || !s->ui->file) {
            fprintf(stderr, "fuzz_screen_values: no screen '%s' with a UI\n", kStops[i].screen);
            exit(1);
        }
        s_ui_file[i] = s->ui->file;
    }
    s_ready = true;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzzenv::BeginInput();
    Reader in(data, size);
    const int stop = in.Byte() % kStopCount;
    fuzzscreens::EmptyStack();
    SetGameValues();
    s_created = 0;
    s_screen = Screen::GetScreen(kStops[stop].screen);
    RebuildUI(s_screen, s_ui_file[stop]);
    for (const auto &m : kStops[stop].messages)
        sman.SendScreenMessage(nullptr, s_screen, m.first, m.second);
    sman.PushScreen(s_screen, 0);
    // The screen fades in.
    for (int i = 0; i < 12; i++)
        Update(0.05f);
    for (int n = 0; n < kMaxOps && !in.AtEnd(); n++) {
        switch ((Op)(in.Byte() % OP_COUNT)) {
        case PROPERTY: SetPropertyOp(in); break;
        case CREATE: CreateOp(in); break;
        case GAME: GameOp(in); break;
        case MESSAGE: MessageOp(in); break;
        case FRAMES: FramesOp(in); break;
        case OP_COUNT: break;
        }
    }
    Update(1.0f / 15.0f);
    fuzzenv::Frame();
    fuzzscreens::EmptyStack();
    return 0;
}
