// The game's achievement checks and on-screen notices (see achievements.h).
#include "game/achievements.h"

#include "app/services/audioman.h"
#include "app/services/data-numbers.h"
#include "app/services/dataman.h"
#include "app/services/player-values.h"
#include "app/services/profile-numbers.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"
#include "game/entities/entity.h"
#include "game/entities/stock.h"
#include "game/gamestate.h"
#include "game/scape.h"
#include "online/achievementman.h"
#include "online/analytics.h"
#include "game/missions.h"
#include "nstring.h"
#include "ovrecords.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

// The single instance. Its notices_ queue holds the on-screen notices; each notice's text is a
// strdup copy that this class frees.
Achievements achievements;

namespace {

// This is the profile array where each unlocked achievement gets a node named by its id. A node's
// "ack" value records that its popup has already been shown.
const char *const kQueue = "achievement_queue";
// This is the data file that supplies each achievement's "amount", "image" and "displayname".
const char *const kFile = "achievements/achievements.xml";

// The achievement's "amount"; false when the table or the value is missing.
bool Amount(const char *id, int *out)
{
    // The raw text is read into a number within kAchievementsRanges and then passed through
    // SaturatedInt before it is stored in *out.
    const char *value = dman().GetValue(kFile, "ACHIEVEMENTS", id, "amount");
    if (value == nullptr)
        return false;
    *out = SaturatedInt(DataNumberOfText(kAchievementsRanges, kFile, "ACHIEVEMENTS", id, "amount", value));
    return true;
}

// A count kept in the profile (its statistics), in its range.
int ProfileInt(const char *category, const char *id, const char *key)
{
    return ProfileNumber(prof, category, id, key, PROFILE_COUNT);
}

// Reads the "value" of the node with this name in the profile's "stats" array.
int StatValue(const char *name)
{
    return ProfileInt("stats", name, "value");
}

// This mission's kills, counting bosses and regular enemies together.
int MissionKills()
{
    return game.boss_kills + game.regular_kills;
}

// The base structure was never hit: its lowest hit points stayed at its maximum.
bool BunkerNeverDamaged()
{
    // Without a base this is false, so a mission that places no base never counts as undamaged.
    return game.base != nullptr && game.lowest_bunker_hp >= game.base->max_hit_points;
}

// Null slots are skipped, and damage up to 0.001 is ignored. An empty squad therefore counts as
// unhurt.
bool NoTrooperHurt()
{
    for (int i = 0; i < game.troopers.Count(); i++) {
        const Entity *e = game.troopers[i];
        if (e != nullptr && e->damage_taken > 0.001f)
            return false;
    }
    return true;
}

// Leaderboard categories (other than "CAMPAIGN") whose best score, or this mission's
// score when better, reaches rank `rank_index` (-1: the top rank).
int CountRankedCategories(int rank_index)
{
    // Without a profile no category counts.
    if (prof == nullptr)
        return 0;
    // The lock is held for the whole scan. The unlock below runs even when the database or the
    // array is missing.
    DMDatabase *db = prof->LockDatabase();
    DMArray *best = db != nullptr ? db->GetArray("BEST_SCORES") : nullptr;
    int count = 0;
    for (int i = 0; best != nullptr && i < best->GetSize(); i++) {
        DMNode *node = best->GetNode(i);
        if (node == nullptr || node->id == nullptr || strcmp(node->id, "CAMPAIGN") == 0)
            continue;
        long points = ProfileNumberOfText(prof, "BEST_SCORES", node->id, "points", node->GetValue("points"), PROFILE_SCORE);
        // A score not yet written to the profile still counts. For example, with a stored best of
        // 900 and this run at 1200 in the same category, 1200 is compared with the limit.
        if (strcmp(node->id, game.parms.mission_id) == 0 && game.score > points)
            points = game.score;
        if (points >= RankLimit(node->id, rank_index))
            count++;
    }
    prof->UnlockDatabase();
    return count;
}

// Writes this mission's best rating and tells whether every recorded mission, the last
// one of chapter three included, has five stars. False (nothing written) without the
// profile's "missions" array.
bool RecordRatingAndCheckAllFiveStars(bool *has_missions)
{
    *has_missions = false;
    if (prof == nullptr)
        return false;
    DMDatabase *db = prof->LockDatabase();
    DMArray *missions = db != nullptr ? db->GetArray("missions") : nullptr;
    if (missions == nullptr) {
        prof->UnlockDatabase();
        return false;
    }
    *has_missions = true;
    const char *mission = game.parms.mission_id;
    const char *rating = missions->GetNodeValue(mission, "rating");
    // The rating is written only when none is stored or the stored one is lower. For example, a
    // stored 3 with star_rating 5 writes "5" and marks the profile dirty, while a stored 5 with 4
    // stars is left as it is.
    if (rating == nullptr ||
        ProfileNumberOfText(prof, "missions", mission, "rating", rating, PROFILE_RATING) < (int)game.star_rating) {
        char text[16];
        snprintf(text, sizeof text, "%d", (int)game.star_rating);
        missions->SetValue(mission, "rating", text);
        prof->MarkDirty();
    }
    // MISSION3_10 must itself be rated above 4; otherwise all_five starts false and the loop is
    // skipped.
    const char *last = missions->GetNodeValue("MISSION3_10", "rating");
    bool all_five =
        last != nullptr && ProfileNumberOfText(prof, "missions", "MISSION3_10", "rating", last, PROFILE_RATING) > 4;
    // Missions with no rating are passed over. Any rated mission below 5 clears all_five.
    for (int i = 0; all_five && i < missions->GetSize(); i++) {
        const char *r = missions->GetNodeValue(i, "rating");
        const DMNode *node = missions->GetNode(i);
        if (r != nullptr && ProfileNumberOfText(prof, "missions", node ? node->id : nullptr, "rating", r,
                                                PROFILE_RATING) < 5)
            all_five = false;
    }
    prof->UnlockDatabase();
    return all_five;
}

}  // namespace

// The notice fades in over the first half unit, stays opaque until 1.5, then drops by 2 per unit
// and reaches 0 at 2.0. For example, t 0.25 gives 0.5 and t 1.75 gives 0.5.
float AchievementNoticeAlpha(float t)
{
    if (t < 0.5f)
        return 2.0f * t;
    if (t <= 1.5f)
        return 1.0f;
    return 1.0f - 2.0f * (t - 1.5f);
}

Achievements::Achievements()
{
    notices_.SetShrink(true);
}

Achievements::~Achievements()
{
    // Each text was duplicated with strdup in UnlockAchievement.
    for (int i = 0; i < notices_.Count(); i++)
        free((void *)notices_[i].text);
    notices_.Clear();
}

bool Achievements::IsUnlocked(const char *id)
{
    // An id is unlocked when the profile's queue array has a tag for it. Without a profile nothing
    // counts as unlocked.
    return id != nullptr && prof != nullptr && prof->TagExists(kQueue, id);
}

void Achievements::UnlockAchievement(const char *id, bool notify)
{
    if (id == nullptr || id[0] == '\0')
        return;
    // The online service is told before the local check, so it hears of the unlock even without a
    // profile or when the profile already has it.
    achievement_man.UnlockAchievement(id);
    // An id already recorded gets no second notice, sound or analytics event.
    if (prof == nullptr || IsUnlocked(id))
        return;
    // The new node has no "ack" yet, so ShowNextAchievementPopup will pick it up later.
    prof->SetValue(kQueue, id, "id", id);
    if (notify) {
        const char *image = dman().GetValue(kFile, "ACHIEVEMENTS", id, "image");
        const char *name = dman().GetValue(kFile, "ACHIEVEMENTS", id, "displayname");
        Notice notice;
        // A missing display name becomes an empty string, so the text is never null and the draw
        // and free calls can rely on it.
        notice.text = strdup(name != nullptr ? name : "");
        notice.bitmap = image != nullptr ? ov->OV_LoadBitmap(image, 4) : nullptr;
        notice.age = 0.0f;
        // Notices wait in order; only the front one ages and is drawn.
        notices_.InsertLast(notice);
        if (ov_sound_t *sound = ov->OV_GetSound("sfx/achievement-unlock-notification"))
            aman.PlaySound(sound, 1.0f, 0.0f, 1.0f);
    }
    analyst.LogEventWithKeyValue("achievement_unlocked", "id", id);
}

bool Achievements::ShowNextAchievementPopup()
{
    if (prof == nullptr)
        return false;
    DMDatabase *db = prof->LockDatabase();
    DMArray *queue = db != nullptr ? db->GetArray(kQueue) : nullptr;
    std::string id;
    for (int i = 0; queue != nullptr && i < queue->GetSize(); i++) {
        DMNode *node = queue->GetNode(i);
        if (node == nullptr || node->id == nullptr || node->GetValue("ack") != nullptr)
            continue;
        // The node is marked before the popup is pushed, so each unlock pops up only once.
        node->SetValue("ack", "1");
        prof->MarkDirty();
        // The id is copied before the database is unlocked so that it can still be used after the
        // lock is released.
        id = node->id;
        break;
    }
    prof->UnlockDatabase();
    if (id.empty())
        return false;
    Screen *popup = Screen::GetScreen("AchievementUnlocked");
    // The message is sent even when no "AchievementUnlocked" screen exists, and the function still
    // returns true in that case.
    sman.SendScreenMessage(nullptr, popup, "unlock_item", id.c_str());
    if (popup != nullptr)
        sman.PushScreen(popup, 0);
    return true;
}

// Only the front notice ages. Once it passes ACHIEVEMENT_NOTICE_TIME it is removed, and the next
// notice starts from its own age of 0.
void Achievements::UpdateAchievementNotifications(float dt)
{
    if (notices_.Count() == 0)
        return;
    Notice &first = notices_[0];
    first.age += dt;
    if (first.age > ACHIEVEMENT_NOTICE_TIME) {
        if (first.bitmap != nullptr)
            ov->OV_ReleaseBitmap(first.bitmap);
        free((void *)first.text);
        notices_.Remove(0);
    }
}

void Achievements::DrawAchievementNotifications()
{
    Scape *world = GetScape();
    if (notices_.Count() == 0 || world == nullptr || world->stock == nullptr)
        return;
    const Notice &notice = notices_[0];
    ov_font_t *font = world->stock->font_medium;
    const float t = notice.age;
    const float a = AchievementNoticeAlpha(t);
    const float w = (float)prog.parms.width, h = (float)prog.parms.height;
    ov->OV_SetBlend(0);
    ov->OV_SetTextAlign(4);
    ov->OV_SetColor(0.0f, 0.0f, 0.0f);
    ov->OV_SetAlpha(0.7f * a);
    // A black band 50 high, its top 70 above the bottom edge, drawn at 0.7 of the notice's alpha.
    ov->OV_DrawRect(0.0f, h - 70.0f, w, 50.0f);
    ov->OV_SetColor(1.0f, 1.0f, 1.0f);
    const float bitmap_w = notice.bitmap != nullptr ? (float)notice.bitmap->width : 0.0f;
    const float text_w = font != nullptr ? ov->OV_GetTextWidthf(font, "%s", notice.text) : 0.0f;
    // The content width is the bitmap's width, a 20-unit gap, and the text's width.
    const float width = bitmap_w + 20.0f + text_w;
    const float y = h - 45.0f;
    // Slides in from the left during the first second, out to the right after it.
    const float e = cosf(sinf((1.0f - a) * kPi / 2.0f) * kPi / 2.0f);
    const float slide = (w + width) * (1.0f - e) / 2.0f;
    float x = w / 2.0f - (float)SaturatedInt(width / 2.0f);
    // Before t = 1 the shift is to the left (arriving); from t = 1 on it is to the right
    // (leaving).
    x += t < 1.0f ? -slide : slide;
    float pulse_t = t - 0.5f;
    pulse_t = Clamp01(pulse_t);
    // pulse_t runs from 0 to 1 as t goes from 0.5 to 1.5. At either end u = cos(0) = 1, giving a
    // bitmap scale of 1. At t = 1, u = cos(π/2) = 0, so the icon peaks at 1.3 times its size.
    const float u = cosf(sinf(sinf(pulse_t * kPi) * kPi / 2.0f) * kPi / 2.0f);
    ov->OV_SetAlpha(a);
    if (notice.bitmap != nullptr)
        ov->OV_DrawBitmapRS(notice.bitmap, x, y, 0.0f, 1.0f + 0.3f * (1.0f - u));
    if (font != nullptr)
        ov->OV_DrawTextf(font, x + bitmap_w / 2.0f + 20.0f, y, "%s", notice.text);
    // Restores text alignment 0 after the alignment 4 set above.
    ov->OV_SetTextAlign(0);
}

// These checks are shared by all three end-of-game paths. Every unlock here is silent (notify
// false), so it shows only as a queued popup.
void Achievements::CheckGeneralAchievements()
{
    const int kills = MissionKills();
    int amount = 0;
    if (!IsUnlocked("they_just_keep_coming") && Amount("they_just_keep_coming", &amount) && kills >= amount)
        UnlockAchievement("they_just_keep_coming", false);
    // The profile total and this mission's kills are added as long so the sum cannot overflow int.
    if (!IsUnlocked("xenocide") && Amount("xenocide", &amount) &&
        (long)kills + StatValue("aliens_killed") >= amount)
        UnlockAchievement("xenocide", false);
    // Needs at least one kill this mission, and every one of them by gas.
    if (!IsUnlocked("chemical_warfare") && kills >= 1 && game.gas_kills >= kills)
        UnlockAchievement("chemical_warfare", false);
    if (!IsUnlocked("pyromaniac") && Amount("pyromaniac", &amount) &&
        (long)StatValue("aliens_burned") + game.burn_kills >= amount)
        UnlockAchievement("pyromaniac", false);
    if (!IsUnlocked("boomaniac") && Amount("boomaniac", &amount) && game.blast_kills >= amount)
        UnlockAchievement("boomaniac", false);
    if (!IsUnlocked("well_supplied") && Amount("well_supplied", &amount) && StatValue("power_ups_picked") >= amount)
        UnlockAchievement("well_supplied", false);
}

void Achievements::CheckAchievementsAfterLevelLost()
{
    if (!IsUnlocked("tactical_retreat") && MissionKills() == 0)
        UnlockAchievement("tactical_retreat", false);
    CheckGeneralAchievements();
}

void Achievements::CheckAchievementsAfterLevelWon()
{
    const char *mission = game.parms.mission_id;
    if (!IsUnlocked("not_a_scratch") && BunkerNeverDamaged())
        UnlockAchievement("not_a_scratch", false);
    // This mission's rating is written to the profile only on this path: a five-star win while
    // supreme_commander is still locked.
    if (!IsUnlocked("supreme_commander") && game.star_rating == 5) {
        bool has_missions = false;
        const bool all_five = RecordRatingAndCheckAllFiveStars(&has_missions);
        // A profile without its missions record ends the checks of this win here.
        if (!has_missions)
            return;
        if (all_five)
            UnlockAchievement("supreme_commander", false);
    }
    if (!IsUnlocked("worm_slayer") && nStringsMatchIncaseSensitive(mission, "MISSION1_10"))
        UnlockAchievement("worm_slayer", false);
    if (!IsUnlocked("egg_stomper") && nStringsMatchIncaseSensitive(mission, "MISSION2_10"))
        UnlockAchievement("egg_stomper", false);
    if (!IsUnlocked("jaw_breaker") && nStringsMatchIncaseSensitive(mission, "MISSION3_10"))
        UnlockAchievement("jaw_breaker", false);
    // Requires a chapter-three win where neither the base nor any trooper took damage.
    if (!IsUnlocked("flawless") && nStringsMatchIncaseSensitive(game.parms.chapter_id, "CHAPTER3") &&
        BunkerNeverDamaged() && NoTrooperHurt())
        UnlockAchievement("flawless", false);
    int amount = 0;
    // game_clock is in milliseconds. For example, 540000 ms is 540 s, which passes an amount of
    // 600.
    if (!IsUnlocked("like_no_tomorrow") && Amount("like_no_tomorrow", &amount) &&
        (double)game.game_clock / 1000.0 <= (double)amount &&
        nStringsMatchIncaseSensitive(mission, "MISSION3_10"))
        UnlockAchievement("like_no_tomorrow", false);
    CheckGeneralAchievements();
}

void Achievements::CheckAchievementsAfterSurvivalOver()
{
    // Unlike the level-lost path, this one counts a zero-kill game only in survival or level mode.
    const int mode = game.parms.game_mode;
    if (!IsUnlocked("tactical_retreat") && MissionKills() == 0 &&
        (mode == GAME_MODE_SURVIVAL || mode == GAME_MODE_LEVEL))
        UnlockAchievement("tactical_retreat", false);
    // Needs more than three categories, other than "CAMPAIGN", at the top rank (rank index -1).
    if (!IsUnlocked("general") && CountRankedCategories(-1) > 3)
        UnlockAchievement("general", false);
    if (!IsUnlocked("medal_of_valor")) {
        // Without any extra mission there is nothing to earn the medal against.
        const int extras = dman().GetArraySize("missions.xml", "EXTRAS");
        // Compares how many categories reach rank index 4 with the number of extra missions; the
        // two need not be the same set.
        if (extras > 0 && CountRankedCategories(4) >= extras)
            UnlockAchievement("medal_of_valor", false);
    }
    CheckGeneralAchievements();
}

void Achievements::CheckAchievementsAfterPurchasing()
{
    // No achievement is earned by buying; the shop calls this after every purchase.
}
