// Product features (see featureman.h).
#include "app/services/featureman.h"

#include "ntextnumber.h"
#include "app/services/profiles.h"
#include "app/services/token-lists.h"
#include "orvex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

FeatureManager feature_man;

namespace {

// Null when no engine is set, so every query below answers "no", 0 or null instead of crashing
// before the engine exists.
const char *Ask(const char *command, const char *argument)
{
    return ov ? ov->OV_CallExtension(command, argument) : nullptr;
}

}  // namespace

FeatureManager::~FeatureManager()
{
    free(features_);
}

void FeatureManager::Initialize()
{
    // Initialize may run again: the previous list is released first, and the reply is duplicated
    // so features_ owns its text until the next call or the destructor.
    free(features_);
    const char *reply = Ask("ProgramInfo", "Features");
    features_ = reply ? strdup(reply) : nullptr;
    initialised_ = true;

    // Noted once: the news and analytics threads read it while the program runs.
    const char *platform = Ask("PlatformInfo", "PlatformId");
    const char *size = Ask("PlatformInfo", "ScreenSizeId");
    // With platform "A" and size "B" the id is "A/B"; without a size just "A"; a missing platform
    // leaves the part before the slash empty. snprintf cuts it to the buffer.
    if (size)
        snprintf(platform_id_, sizeof platform_id_, "%s/%s", platform ? platform : "", size);
    else
        snprintf(platform_id_, sizeof platform_id_, "%s", platform ? platform : "");

    RegisterFeatureScriptFunctions();
}

bool FeatureManager::ProductFeatureExists(const char *name) const
{
    return HasWholeToken(features_, name);
}

bool FeatureManager::EvaluateProductFeatureRequirementList(const char *list) const
{
    // Every comma-separated item must hold and '!' negates one: "A,!B" is true only when A exists
    // and B does not. A null list or a failed allocation gives false.
    if (!list)
        return false;
    const char *item = list;
    for (;;) {
        const char *comma = strchr(item, ',');
        size_t len = comma ? (size_t)(comma - item) : strlen(item);
        bool negated = len > 0 && item[0] == '!';
        const char *name = negated ? item + 1 : item;
        size_t name_len = negated ? len - 1 : len;
        char *copy = (char *)malloc(name_len + 1);
        if (!copy)
            return false;
        memcpy(copy, name, name_len);
        copy[name_len] = 0;
        // Comparing with negated flips the test for a '!' item.
        bool holds = ProductFeatureExists(copy) != negated;
        free(copy);
        if (!holds)
            return false;
        // A trailing comma ends the list ("A," holds when A does) instead of testing an empty
        // name.
        if (!comma || !comma[1])
            return true;
        item = comma + 1;
    }
}

const char *FeatureManager::GetProductValue(const char *key) const
{
    return Ask("GetProductValue", key);
}

bool FeatureManager::IsGameCenterEnabled() const
{
    if (!ProductFeatureExists("GAME_CENTER"))
        return false;
    const char *setting = profile_man().GetGlobalValue("GAME_CENTER_ENABLED");
    // Only an explicit "0" turns it off; an unset or other value leaves the engine's availability
    // answer to decide.
    if (setting && strcmp(setting, "0") == 0)
        return false;
    return Ask("GameCenter", "IsAvailable") != nullptr;
}

const char *FeatureManager::GetCurrentDeviceId() const
{
    return Ask("PlatformInfo", "DeviceModel");
}

bool FeatureManager::IsRunningOnDevice(const char *model) const
{
    const char *device = GetCurrentDeviceId();
    return model && device && strcmp(model, device) == 0;
}

int FeatureManager::GetCurrentDevicePerformanceClass() const
{
    const char *reply = Ask("PlatformInfo", "PerformanceClass");
    return reply ? nTextLeadingInt(reply) : 0;
}

bool FeatureManager::UsesPackage(const char *name) const
{
    if (!name || !ov)
        return false;
    // Each path's next-to-last part is compared: "base/pkg/data" gives "pkg". A part with no slash
    // before it, as in "pkg/data", is skipped.
    int n = ov->OV_GetNumberOfSearchPaths();
    for (int i = 0; i < n; i++) {
        const char *path = ov->OV_GetSearchPath(i);
        if (!path)
            continue;
        const char *last = strrchr(path, '/');
        if (!last)
            continue;
        const char *prev = last;
        while (prev > path && prev[-1] != '/')
            prev--;
        if (prev == path)
            continue;
        size_t len = (size_t)(last - prev);
        if (len > 255)
            len = 255;
        if (strlen(name) == len && strncmp(prev, name, len) == 0)
            return true;
    }
    return false;
}
