// The leaderboards manager: submissions, personal bests, the platform queue, showing
// a leaderboard and the platform score-service events.
#include "online/leaderboards-manager.h"

#include "app/services/dataman.h"
#include "app/services/player-values.h"
#include "app/services/profile-numbers.h"
#include "app/services/featureman.h"
#include "app/services/luaman.h"
#include "app/services/profiles.h"
#include "app/services/prog.h"
#include "app/services/small-maths.h"
#include "app/services/token-lists.h"
#include "app/ui/screen-manager.h"
#include "app/ui/screen.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

LeaderboardsManager leaderboards_man;

namespace {

const char kBestScores[] = "BEST_SCORES";
const char kGameCenter[] = "GAME_CENTER";
const char kQueue[] = "GAME_CENTER_LEADERBOARDS_QUEUE";
const char kHistory[] = "SCORE_HISTORY";

// The profile's name as a display name: cut to the names the leaderboards keep.
void CutName(char *out, size_t size, Profile *profile)
{
    // Fills out with at most min(size - 1, LEADERBOARDS_MAX_NAME) characters plus the terminator;
    // with size 31 a 40-character name comes out as its first 30 characters, and a null profile or
    // null name gives "".
    nString name = profile ? profile->GetName() : nString();
    size_t keep = size - 1 < LEADERBOARDS_MAX_NAME ? size - 1 : LEADERBOARDS_MAX_NAME;
    snprintf(out, keep + 1, "%s", name.Get() ? name.Get() : "");
}

// The handler that Initialize registers with the screen manager; it answers whatever ProcessEvent
// answers.
bool OnServiceEvent(ov_event_t &event)
{
    return leaderboards_man.ProcessEvent(event);
}

}  // namespace

LeaderboardsManager::~LeaderboardsManager()
{
    // The engine has gone by now: the clients' mutexes went with it.
    for (int i = 0; i < clients_.Count(); i++)
        delete clients_.ValueAt(i);
    // Clients hold server_ without owning it, so it is deleted only after every client has gone.
    delete server_;
}

bool LeaderboardsManager::Initialize()
{
    // Set first so that ProcessEvent handles events from here on; Reset clears it again.
    active_ = true;
    ov->OV_Printf("LeaderboardsManager Initializing.\n");
    // Registration happens only once per start, so an Initialize after Reset adds no second set of
    // functions.
    RegisterLeaderboardsScriptFunctions();
    sman.AddServiceEventHandler(OnServiceEvent);
    if (feature_man.IsGameCenterEnabled())
        ov->OV_CallExtension("GameCenter", "Authenticate");
    return true;
}

void LeaderboardsManager::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < clients_.Count(); i++) {
        // The engine still runs here, so each client gives its engine mutex back before it is
        // deleted, unlike in the destructor.
        clients_.ValueAt(i)->ReleaseMutex();
        delete clients_.ValueAt(i);
    }
    clients_.Clear();
    // With server_ null, the next GetLeaderboardsForCategory builds a new server and loads the
    // file afresh.
    delete server_;
    server_ = nullptr;
    // The client it pointed at has just been deleted.
    last_client_ = nullptr;
    active_ = false;
}

LeaderboardsClient *LeaderboardsManager::GetLeaderboardsForCategory(const char *category)
{
    if (!category)
        return nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    // The server is built lazily under the manager's lock, so all clients share one server; the
    // answer of Initialize is not checked.
    if (!server_) {
        server_ = new LeaderboardsServerLocalDatabase;
        server_->Initialize();
    }
    // Clients are kept by category name, so a repeated call returns the same client and its list.
    if (LeaderboardsClient **found = clients_.Find(category))
        return *found;
    LeaderboardsClient *client = new LeaderboardsClient;
    client->Initialize(server_, prog.id, prog.version, category);
    clients_.AddPair(category, client);
    return client;
}

const char *LeaderboardsManager::GetDefaultCategory()
{
    DMArray *categories = dman().GetArray(LEADERBOARDS_CATEGORIES_FILE, "CATEGORIES");
    // The default category is the id of the first node of CATEGORIES; null when that array is not
    // loaded.
    return categories ? categories->GetNodeValue(0, "id") : nullptr;
}

bool LeaderboardsManager::IsOneScorePerPlayer(const char *category)
{
    DMArray *categories = dman().GetArray(LEADERBOARDS_CATEGORIES_FILE, "CATEGORIES");
    if (!categories || !category)
        return false;
    // An unknown or null category answers false, so its scores go to the local leaderboard.
    for (int i = 0; i < categories->GetSize(); i++)
        if (nStringsMatch(categories->GetNodeValue(i, "id"), category))
            return HasWholeToken(categories->GetNodeValue(i, "tags"), "ONE_SCORE_PER_PLAYER");
    return false;
}

void LeaderboardsManager::SubmitScore(const char *category, long points, unsigned long duration)
{
    char command[512];
    const char *name = category ? category : "";
    int32_t score = SaturatedInt(points);
    int32_t time_taken = SaturatedInt((double)duration);
    if (feature_man.IsGameCenterEnabled()) {
        // The command reads "SubmitScore,<category>,<points>", with an empty category for null and
        // the text cut to 511 characters.
        snprintf(command, sizeof command, "SubmitScore,%s,%d", name, score);
        ov->OV_CallExtension("GameCenter", command);
    }

    // The local leaderboard, unless the category keeps one score per player.
    if (!IsOneScorePerPlayer(category)) {
        // A null category yields no client here, so it skips the local leaderboard but can still
        // reach the profile below.
        if (LeaderboardsClient *client = GetLeaderboardsForCategory(category)) {
            last_client_ = client;
            // Sized so that CutName gives at most LEADERBOARDS_MAX_NAME characters, which
            // SetLocalPlayerDisplayName accepts instead of refusing.
            char player[LEADERBOARDS_MAX_NAME + 1];
            CutName(player, sizeof player, prof);
            client->SetLocalPlayerDisplayName(player);
            nString id = prof ? prof->GetName() : nString();
            client->SetLocalPlayerId(id.Get());
            client->SubmitScore(score, time_taken);
        }
    }
    if (!prof)
        return;

    // The personal best: only a higher score is written, held to what a score can be, so
    // that it reads back as written.
    bool changed = false;
    int now = (int)time(nullptr);
    const int best = PlayerScore(score);
    // The comparison is strict, so an equal score leaves the stored duration and time_created as
    // they were.
    if (GetPersonalBestScore(category).points < best) {
        prof->SetValuef(kBestScores, name, "points", "%d", best);
        prof->SetValuef(kBestScores, name, "duration", "%d", time_taken);
        prof->SetValuef(kBestScores, name, "time_created", "%d", now);
        changed = true;
    }

    // The platform queue keeps the best score per player and category until the
    // platform acknowledges it.
    if (const char *uid = prof->GetValue(kGameCenter, "profile", "uid")) {
        char id[512];
        // The key is "<uid>_<category>"; the SERVICE_19 handler finds a player's entries by this
        // "<uid>_" prefix.
        snprintf(id, sizeof id, "%s_%s", uid, name);
        int queued = ProfileNumber(prof, kQueue, id, "points", PROFILE_WHOLE);
        // Only a higher score replaces a queued one: with 500 queued, a score of 300 keeps 500 and
        // a score of 700 stores 700.
        prof->SetValuef(kQueue, id, "points", "%d", queued > score ? queued : score);
        prof->SetValue(kQueue, id, "category", name);
        changed = true;
    }

    if (prog.parms.developer_mode) {
        char id[16];
        // Keyed by the current count, so history entries get the ids 0, 1, 2 … in submission
        // order; developer mode saves after every submission, whether or not anything else
        // changed.
        snprintf(id, sizeof id, "%d", prof->GetNumberOfValuesInCategory(kHistory));
        prof->SetValue(kHistory, id, "category", name);
        prof->SetValuef(kHistory, id, "points", "%d", score);
        prof->SetValuef(kHistory, id, "duration", "%d", time_taken);
        prof->SetValuef(kHistory, id, "time_created", "%d", now);
        profile_man().SaveProfiles();
    } else if (changed) {
        profile_man().SaveProfiles();
    }
}

void LeaderboardsManager::ShowLeaderboards(const char *category, const char *timeScope, const char *playerScope)
{
    if (!category)
        category = GetDefaultCategory();
    if (feature_man.IsGameCenterEnabled()) {
        // TODAY maps to 0 and WEEK to 1; anything else, including null and "ALL_TIME", maps to 2.
        int scope = 2;
        if (nStringsMatch(timeScope, "TODAY"))
            scope = 0;
        else if (nStringsMatch(timeScope, "WEEK"))
            scope = 1;
        char command[512];
        snprintf(command, sizeof command, "ShowLeaderboards,%s,%d", category ? category : "", scope);
        ov->OV_CallExtension("GameCenter", command);
        return;
    }
    // Without the platform, the "Leaderboards" screen is told its category before it is pushed; if
    // there is no such screen, nothing is shown.
    Screen *screen = Screen::PeekScreen("Leaderboards");
    if (!screen)
        return;
    sman.SendScreenMessage(nullptr, screen, "SetCategory", category);
    sman.PushScreen(screen, 0);
}

LeaderboardScore LeaderboardsManager::GetBestScoreForProfile(Profile *profile, const char *category)
{
    LeaderboardScore best;
    memset(&best, 0, sizeof best);
    // A null profile gets this record as it stands: rank 1, an empty name and every number zero.
    best.rank = 1;
    if (!profile)
        return best;
    CutName(best.player, sizeof best.player, profile);
    const char *name = category ? category : "";
    best.points = ProfileNumber(profile, kBestScores, name, "points", PROFILE_SCORE);
    best.duration = ProfileNumber(profile, kBestScores, name, "duration", PROFILE_WHOLE);
    best.time_created = ProfileNumber(profile, kBestScores, name, "time_created", PROFILE_WHOLE);
    return best;
}

LeaderboardScore LeaderboardsManager::GetPersonalBestScore(const char *category)
{
    return GetBestScoreForProfile(prof, category);
}

LeaderboardScore LeaderboardsManager::GetBestLocalScore(const char *category)
{
    LeaderboardScore best;
    memset(&best, 0, sizeof best);
    for (int i = 0; i < profile_man().GetNumberOfProfiles(); i++) {
        LeaderboardScore score = GetBestScoreForProfile(profile_man().GetProfileByIndex(i), category);
        // Because best starts at 0 points, only a positive score wins, and on equal points the
        // earlier profile stays; with no positive best this returns the all-zero record with rank
        // 0.
        if (score.points > best.points)
            best = score;
    }
    return best;
}

void LeaderboardsManager::ListPersonalBests(LeaderboardsClient *client)
{
    if (!client)
        return;
    // The list is rebuilt under the client's lock, and it is ended with state 0 just as a server
    // download ends; profiles without a positive best are left out.
    client->Lock();
    client->ReleaseScores();
    for (int i = 0; i < profile_man().GetNumberOfProfiles(); i++) {
        LeaderboardScore best = GetBestScoreForProfile(profile_man().GetProfileByIndex(i), client->GetCategory());
        if (best.points > 0)
            client->InsertScore(new LeaderboardScore(best));
    }
    client->SetDownloadState(0);
    client->Unlock();
}

bool LeaderboardsManager::ProcessEvent(ov_event_t &event)
{
    if (!active_)
        return false;
    switch (event.type) {
    case OV_EVENT_SERVICE_21:
        // This event is taken without any action.
        return true;
    case OV_EVENT_SERVICE_22: {
        // Word 1 the leaderboard id, word 2 the points, the first byte of word 3 success.
        if ((event.y & 0xff) == 0)
            return true;
        const char *id = (const char *)event.ptr;
        DMDatabase *db = prof ? prof->LockDatabase() : nullptr;
        // With no active profile or no database, the event is not taken.
        if (!db)
            return false;
        DMArray *queue = db->GetArray(kQueue);
        const char *prefix = feature_man.GetProductValue("game_center_id");
        for (int n = 0; queue && id && n < queue->GetSize(); n++) {
            const DMNode *node = queue->GetNode(n);
            const char *category = node->GetValue("category");
            char expected[256];
            // The platform names a leaderboard "<game_center_id>.<category>", or just the category
            // when the product has no prefix.
            if (prefix)
                snprintf(expected, sizeof expected, "%s.%s", prefix, category ? category : "");
            else
                snprintf(expected, sizeof expected, "%s", category ? category : "");
            const char *points = node->GetValue("points");
            // Both the leaderboard and the points must match; only the first matching entry is
            // removed.
            if (strcmp(expected, id) == 0 && ReadLeaderboardNumber(points) == event.x) {
                queue->RemoveNode(n);
                prof->MarkDirty();
                // The database is unlocked before SaveProfiles writes the profiles.
                prof->UnlockDatabase();
                profile_man().SaveProfiles();
                return true;
            }
        }
        prof->UnlockDatabase();
        return false;
    }
    case OV_EVENT_SERVICE_19: {
        // The byte after the type word: success; word 2 the uid, word 5 the alias.
        const char *uid = (const char *)event.ptr2;
        const char *alias = (const char *)event.list;
        // A failed authentication, or no active profile, changes nothing.
        if (event.index == 0 || !prof)
            return true;
        // The uid and alias are stored before the checks below, so they are kept even when the
        // service is off.
        prof->SetValue(kGameCenter, "profile", "uid", uid);
        prof->SetValue(kGameCenter, "profile", "alias", alias);
        if (!uid)
            return true;
        if (!feature_man.IsGameCenterEnabled())
            return true;  // the queue stays until the service is in use
        // This matches the "<uid>_<category>" keys written by SubmitScore, so every entry queued
        // for this player is sent again; entries stay until a SERVICE_22 acknowledgement removes
        // them.
        std::string prefix = std::string(uid) + "_";
        DMDatabase *db = prof->LockDatabase();
        DMArray *queue = db ? db->GetArray(kQueue) : nullptr;
        for (int n = 0; queue && n < queue->GetSize(); n++) {
            const DMNode *node = queue->GetNode(n);
            if (!node->id || strncmp(node->id, prefix.c_str(), prefix.size()) != 0)
                continue;
            const char *category = node->GetValue("category");
            const char *points = node->GetValue("points");
            char command[512];
            // The stored points text is sent as it is, or "0" when the entry has none.
            snprintf(command, sizeof command, "SubmitScore,%s,%s", category ? category : "", points ? points : "0");
            ov->OV_CallExtension("GameCenter", command);
        }
        if (db)
            prof->UnlockDatabase();
        return true;
    }
    default:
        // Events of other types are not taken.
        return false;
    }
}
