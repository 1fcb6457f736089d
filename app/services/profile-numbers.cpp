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
    static std::set<std::string> &said = *new std::set<std::string>();
    return said;
}

void Say(const char *line)
{
    {
        std::lock_guard<std::mutex> hold(said_lock);
        if (!Said().insert(line).second)
            return;
    }
    if (ov && ov->OV_Printf)
        ov->OV_Printf("%s", line);
    else
        fputs(line, stderr);
}

int Held(long long value, ProfileNumberKind kind)
{
    return kind == PROFILE_RATING ? PlayerRating(value) : PlayerCount(value);
}

}  // namespace

ProfileNumberKind ProfileNumberKindNamed(const char *name)
{
    return name && strcmp(name, "rating") == 0 ? PROFILE_RATING : PROFILE_COUNT;
}

int ProfileNumberOfText(const Profile *profile, const char *category, const char *id, const char *key,
                        const char *text, ProfileNumberKind kind)
{
    if (!text)
        return 0;
    // The number is the game's (PlayerNumber: the leading decimal whole number); the read
    // of the whole text only tells whether it is written as one.
    const long long number = PlayerNumber(text);
    const int value = Held(number, kind);
    int whole = 0;
    nTextNumberStatus status = nTextReadInt(text, &whole, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT);
    // "1e1" is one number to the whole-text read and the digits "1" to the game's.
    if (status == NTEXT_NUMBER && whole != number)
        status = NTEXT_TEXT_AFTER;
    if (status == NTEXT_NUMBER && value != number)
        status = NTEXT_OUT_OF_RANGE;
    if (status == NTEXT_NUMBER)
        return value;
    if (!profile)
        profile = prof;
    const char *file = profile ? profile->GetFileName() : nullptr;
    char line[1024];
    snprintf(line, sizeof line, "Profile '%s': value '%s' of %s '%s' key '%s' is %s; read as %d.\n",
             file ? file : "(none)", text, category ? category : "", id ? id : "", key ? key : "",
             nTextNumberProblem(status), value);
    Say(line);
    return value;
}

int ProfileNumber(Profile *profile, const char *category, const char *id, const char *key, ProfileNumberKind kind)
{
    if (!profile)
        profile = prof;
    const char *text = profile ? profile->GetValue(category, id, key) : nullptr;
    return ProfileNumberOfText(profile, category, id, key, text, kind);
}
