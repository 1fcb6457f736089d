// The leaderboards client: one category's scores in memory, sorted and ranked, filled
// by submissions and replaced by downloads from its server.
#include "online/leaderboards.h"

#include "app/services/profiles.h"
#include "app/services/small-maths.h"
#include "nstring.h"
#include "ntextnumber.h"
#include "orvex.h"

#include <stdint.h>
#include <string.h>

// The record starts zeroed with rank 1 until InsertScore ranks it. A name longer than
// LEADERBOARDS_MAX_NAME is replaced whole by "Unknown" rather than cut, and a null name becomes
// "".
LeaderboardScore MakeLeaderboardScore(const char *player, int32_t points, int32_t duration)
{
    LeaderboardScore score;
    memset(&score, 0, sizeof score);
    score.rank = 1;
    if (player && strlen(player) > LEADERBOARDS_MAX_NAME)
        player = "Unknown";
    nStringFormat(score.player, sizeof score.player, "%s", player ? player : "");
    score.points = points;
    score.duration = duration;
    return score;
}

int32_t ReadLeaderboardNumber(const char *text)
{
    // The value starts at 0, and 0 is what comes back when the read does not set it.
    int value = 0;
    nTextReadInt(text, &value, INT32_MIN, INT32_MAX, NTEXT_WHOLE_TEXT);
    return value;
}

// Accepts one optional sign followed by at least one digit and nothing else. So "", "-" and "12a"
// are false, and there is no range check: "99999999999" is true.
bool IsLeaderboardInteger(const char *text)
{
    if (!text)
        return false;
    const char *p = text;
    if (*p == '-' || *p == '+')
        p++;
    if (*p < '0' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        p++;
    return *p == '\0';
}

// --- LeaderboardsServer: the base does nothing.

bool LeaderboardsServer::Initialize()
{
    return false;
}

void LeaderboardsServer::Shutdown()
{
}

void LeaderboardsServer::SubmitScore(LeaderboardsClient *client, LeaderboardScore score)
{
}

void LeaderboardsServer::RequestScores(LeaderboardsClient *client, int from, int count, int flags)
{
}

// --- LeaderboardsClient

namespace {

// Replaces an owned text by a copy ("" for null).
void Store(char **field, const char *text)
{
    // Copying before freeing keeps Store correct when the text is the field's own current value.
    char *copy = nStringDuplicate(text);
    nStringFree(*field);
    *field = copy;
}

}  // namespace

LeaderboardsClient::~LeaderboardsClient()
{
    ReleaseScores();
    nStringFree(display_name_);
    nStringFree(player_id_);
    nStringFree(platform_);
    nStringFree(game_name_);
    nStringFree(category_);
    nStringFree(game_version_);
}

bool LeaderboardsClient::Initialize(LeaderboardsServer *server, const char *gameName, const char *gameVersion,
                                    const char *category)
{
    // Any null argument returns false and leaves every field as it was.
    if (!server || !gameName || !gameVersion || !category)
        return false;
    server_ = server;
    Store(&game_name_, gameName);
    Store(&game_version_, gameVersion);
    Store(&category_, category);
    nString name = prof ? prof->GetName() : nString();
    // The profile name goes through a buffer of LEADERBOARDS_MAX_NAME + 1 bytes, so it is cut to
    // fit. With no profile or an empty name, "Player" is used.
    char cut[LEADERBOARDS_MAX_NAME + 1];
    nStringFormat(cut, sizeof cut, "%s", name.IsEmpty() ? "Player" : name.Get());
    Store(&display_name_, cut);
    ov->OV_Printf("Initializing leaderboards for '%s' v%s %s\n", gameName, gameVersion, category);
    // The mutex is created only once, even when Initialize runs again.
    if (!mutex_)
        mutex_ = ov->OV_GetMutex(nullptr);
    initialized_ = true;
    return true;
}

void LeaderboardsClient::SetGamePlatform(const char *platform)
{
    Store(&platform_, platform);
}

const char *LeaderboardsClient::GetGamePlatform(const char *unused)
{
    return platform_;
}

void LeaderboardsClient::SetLocalPlayerId(const char *id)
{
    Store(&player_id_, id);
}

void LeaderboardsClient::SetLocalPlayerDisplayName(const char *name)
{
    if (name && strlen(name) > LEADERBOARDS_MAX_NAME) {
        ov->OV_PrintDebugf(1, "LeaderboardsClient::SetLocalPlayerDisplayName name '%s' too long.\n", name);
        return;
    }
    Store(&display_name_, name);
}

bool LeaderboardsClient::SubmitScore(long points, long duration)
{
    if (!initialized_)
        return false;
    // The score is handed to the server by value, and a heap copy of it is ranked into the local
    // list.
    LeaderboardScore score = MakeLeaderboardScore(display_name_, SaturatedInt(points), SaturatedInt(duration));
    server_->SubmitScore(this, score);
    LeaderboardScore *record = new LeaderboardScore(score);
    Lock();
    InsertScore(record);
    // The rank is read while still locked, because a concurrent insert would renumber it.
    int rank = record->rank;
    Unlock();
    ov->OV_Printf("Submit #%d - %d by '%s'\n", rank, score.points, score.player);
    return true;
}

void LeaderboardsClient::Download(int from, int count, int flags)
{
    ov->OV_Printf("Downloading %d scores.\n", count);
    if (!initialized_)
        return;
    Lock();
    // Any state other than 0 means an earlier download has not been reset, so the call does
    // nothing until ResetDownloadState clears it.
    if (download_state_ != 0) {
        Unlock();
        return;
    }
    download_state_ = 1;
    // Local scores are released under the lock before the request, so readers see an empty list
    // until results arrive.
    ReleaseScores();
    Unlock();
    // The request always starts at the first rank.
    server_->RequestScores(this, 1, count, flags);
}

bool LeaderboardsClient::ResetDownloadState()
{
    Lock();
    // Only states 3 and 4 count as finished and return to 0; a download still in progress keeps
    // its state.
    bool finished = download_state_ == 3 || download_state_ == 4;
    if (finished)
        download_state_ = 0;
    Unlock();
    return finished;
}

LeaderboardScore *LeaderboardsClient::GetScoreByRank(int rank)
{
    // A linear scan that returns the first record with that rank.
    for (int i = 0; i < scores_.Count(); i++)
        if (scores_[i]->rank == rank)
            return scores_[i];
    return nullptr;
}

LeaderboardScore *LeaderboardsClient::GetScoreByIndex(int index)
{
    if (index < 0 || index >= scores_.Count())
        return nullptr;
    return scores_[index];
}

void LeaderboardsClient::Lock()
{
    if (mutex_)
        ov->OV_LockMutex(mutex_);
}

void LeaderboardsClient::Unlock()
{
    if (mutex_)
        ov->OV_UnlockMutex(mutex_);
}

void LeaderboardsClient::ReleaseMutex()
{
    if (mutex_)
        ov->OV_ReleaseMutex(mutex_);
    mutex_ = nullptr;
}

void LeaderboardsClient::ReleaseScores()
{
    for (int i = 0; i < scores_.Count(); i++)
        delete scores_[i];
    // Count to zero, storage kept: remove from the end so nothing moves.
    while (scores_.Count() > 0)
        scores_.Remove(scores_.Count() - 1);
}

void LeaderboardsClient::InsertScore(LeaderboardScore *score)
{
    int count = scores_.Count();
    int position = count;
    // The new score goes before the first one with fewer points, so it ranks below any equal
    // scores. For example, with [90, 70, 70, 50], a new 70 lands at index 3 with rank 4. An empty
    // list puts it at index 0.
    if (count == 0 || score->points > scores_[0]->points) {
        position = 0;
    } else {
        for (int i = 1; i < count; i++) {
            if (scores_[i]->points < score->points) {
                position = i;
                break;
            }
        }
    }
    scores_.Insert(position, score);
    // Only records from the insertion point onward are renumbered, each to its index plus one.
    // Records above it keep their ranks.
    for (int i = position; i < scores_.Count(); i++)
        scores_[i]->rank = i + 1;
}
