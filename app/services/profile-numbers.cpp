// The profile's numbers by the game's rule, each bad one said once (see profile-numbers.h).
#include "app/services/profile-numbers.h"

#include "app/services/player-values.h"
#include "app/services/profiles.h"
#include "orvex.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex said_lock;
std::set<std::string> &Said()
{
    // The set is made on the heap and never freed, so it stays usable by any call made while
    // statics are being destroyed at exit.
    static std::set<std::string> &said = *new std::set<std::string>();
    return said;
}

void Say(const char *line)
{
    {
        std::lock_guard<std::mutex> hold(said_lock);
        // The set refuses a duplicate, so each exact line prints once a run; the same key read
        // with other text or in another file gives a new line and is said again.
        if (!Said().insert(line).second)
            return;
    }
    // Printing happens after the lock is released; without the engine's printer the line goes to
    // standard error.
    if (ov && ov->OV_Printf)
        ov->OV_Printf("%s", line);
    else
        fputs(line, stderr);
}

// The range of what a number of the kind counts.
void KindRange(ProfileNumberKind kind, int *low, int *high)
{
    *low = 0;
    // Every kind counts up from 0 except PROFILE_WHOLE, which takes the full int range; an unknown
    // kind gets the count's range.
    switch (kind) {
    case PROFILE_RATING:
        *high = kPlayerMaxRating;
        return;
    case PROFILE_SCORE:
        *high = kPlayerMaxScore;
        return;
    case PROFILE_TIME_MS:
        *high = kPlayerMaxTimeMs;
        return;
    case PROFILE_WHOLE:
        *low = INT_MIN;
        *high = INT_MAX;
        return;
    case PROFILE_COUNT:
    default:
        *high = kPlayerMaxCount;
        return;
    }
}

}  // namespace

void PlayerFileSayNumber(const char *file, const char *category, const char *id, const char *key, const char *text,
                         nTextNumberStatus status, int value)
{
    // NTEXT_NUMBER means the text read as written, so nothing is said; null text is an absent
    // value.
    if (status == NTEXT_NUMBER || !text)
        return;
    // A value text may be as long as the file's reader holds: the line shows its start.
    const size_t shown = 64;
    const size_t length = strlen(text);
    char line[1024];
    // The text shows at most 64 characters: a 100-character value shows its first 64 and then
    // "...".
    snprintf(line, sizeof line, "%s: value '%.*s%s' of %s '%s' key '%s' is %s; read as %d.\n", file, (int)shown, text,
             length > shown ? "..." : "", category ? category : "", id ? id : "", key ? key : "",
             nTextNumberProblem(status), value);
    Say(line);
}

int PlayerFileNumber(const char *file, const char *category, const char *id, const char *key, const char *text,
                     ProfileNumberKind kind)
{
    if (!text)
        return 0;
    int low, high;
    KindRange(kind, &low, &high);
    int value = 0;
    const nTextNumberStatus status = nTextReadInt(text, &value, low, high, NTEXT_WHOLE_TEXT);
    PlayerFileSayNumber(file, category, id, key, text, status, value);
    return value;
}

ProfileNumberKind ProfileNumberKindNamed(const char *name)
{
    // A null or any other name, such as "score", reads as a count.
    return name && strcmp(name, "rating") == 0 ? PROFILE_RATING : PROFILE_COUNT;
}

int ProfileNumberOfText(const Profile *profile, const char *category, const char *id, const char *key,
                        const char *text, ProfileNumberKind kind)
{
    // With no profile given and no active one, the file shows as "(none)" and the value text is
    // null, so the result is 0.
    if (!profile)
        profile = prof;
    const char *file = profile ? profile->GetFileName() : nullptr;
    char name[300];
    snprintf(name, sizeof name, "Profile '%s'", file ? file : "(none)");
    return PlayerFileNumber(name, category, id, key, text, kind);
}

int ProfileNumber(Profile *profile, const char *category, const char *id, const char *key, ProfileNumberKind kind)
{
    if (!profile)
        profile = prof;
    const char *text = profile ? profile->GetValue(category, id, key) : nullptr;
    return ProfileNumberOfText(profile, category, id, key, text, kind);
}
