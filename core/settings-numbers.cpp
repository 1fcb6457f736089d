// The numbers of the program settings (see settings-numbers.h).
#include "core/settings-numbers.h"

#include "core/ov_state.h"
#include "ntextnumber.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>

// The sides of a reference resolution are those of a layout's design size: from a small
// handheld's 320 x 240 to twice a 4K screen's; a frame-rate limit from one frame a second
// to a thousand. Without a reference resolution the program lays its screens out at the
// size the shipped layouts are made for.
const OVI_SettingRange kProgramSettingRanges[] = {
    {"reference_resolution", OVI_SETTING_SIZE, 240.0, 8192.0, "1024x768"},
    {"fps_limit", OVI_SETTING_REAL, 1.0, 1000.0, nullptr},
};
const size_t kProgramSettingRangeCount = sizeof kProgramSettingRanges / sizeof kProgramSettingRanges[0];

namespace {

// The longest value text read; a longer one is no value of a number.
const size_t kLongestValue = 255;

std::string s_kept[sizeof kProgramSettingRanges / sizeof kProgramSettingRanges[0]];
bool s_has_kept[sizeof kProgramSettingRanges / sizeof kProgramSettingRanges[0]];

// One number of a value (a real key's, or a size's side), read as the whole text and held
// to no range: the problem, or null.
const char *ReadPart(const char *text, double *number)
{
    const nTextNumberStatus status = nTextReadDouble(text, number, NTEXT_WHOLE_TEXT);
    return status == NTEXT_NUMBER ? nullptr : nTextNumberProblem(status);
}

const char *CheckRange(const OVI_SettingRange &range, double number)
{
    return number >= range.low && number <= range.high ? nullptr : "out of range";
}

// One side of a size: a whole number by the one rule (so "1e3" is 1000 and "1e-400" no
// whole number), within the range. Every list of sizes reads its sides by it.
const char *CheckSide(const OVI_SettingRange &range, const char *text, int *side)
{
    int number = 0;
    const nTextNumberStatus status = nTextReadInt(text, &number, INT_MIN, INT_MAX, NTEXT_WHOLE_TEXT);
    const char *problem = status == NTEXT_NUMBER ? nullptr : nTextNumberProblem(status);
    if (!problem)
        problem = CheckRange(range, number);
    if (!problem)
        *side = number;
    return problem;
}

// The default of the key as a value: read is false for a key without one.
OVI_SettingValue Fallback(const OVI_SettingRange &range, const char *problem)
{
    OVI_SettingValue value = {false, 0.0, 0, 0, problem};
    if (!range.fallback)
        return value;
    OVI_SettingValue fallback = OVI_CheckSettingValue(range, range.fallback);
    fallback.problem = problem;
    return fallback;
}

// The range as words, for the log: "240 to 8192 for each side".
std::string RangeWords(const OVI_SettingRange &range)
{
    char words[96];
    snprintf(words, sizeof words, "%g to %g%s", range.low, range.high,
             range.kind == OVI_SETTING_SIZE ? " for each side" : "");
    return words;
}

std::string ValueText(const OVI_SettingRange &range, const OVI_SettingValue &value)
{
    char text[64];
    if (!value.read)
        return "none";
    if (range.kind == OVI_SETTING_SIZE)
        snprintf(text, sizeof text, "%dx%d", value.width, value.height);
    else
        snprintf(text, sizeof text, "%g", value.number);
    return text;
}

}  // namespace

const OVI_SettingRange *OVI_FindSettingRange(const char *key)
{
    if (!key)
        return nullptr;
    for (const OVI_SettingRange &range : kProgramSettingRanges)
        if (strcmp(range.key, key) == 0)
            return &range;
    return nullptr;
}

OVI_SettingValue OVI_CheckSettingValue(const OVI_SettingRange &range, const char *text)
{
    if (!text)
        return Fallback(range, "absent");
    if (strlen(text) > kLongestValue)
        return Fallback(range, range.kind == OVI_SETTING_SIZE ? "not a size" : "not a decimal number");
    OVI_SettingValue value = {true, 0.0, 0, 0, nullptr};
    if (range.kind == OVI_SETTING_REAL) {
        const char *problem = ReadPart(text, &value.number);
        if (!problem)
            problem = CheckRange(range, value.number);
        return problem ? Fallback(range, problem) : value;
    }
    // A size: one 'x' between two whole numbers.
    const char *x = strchr(text, 'x');
    if (!x || strchr(x + 1, 'x'))
        return Fallback(range, "not a size");
    const std::string width(text, (size_t)(x - text));
    const char *problem = CheckSide(range, width.c_str(), &value.width);
    if (!problem)
        problem = CheckSide(range, x + 1, &value.height);
    return problem ? Fallback(range, problem) : value;
}

OVI_SettingValue OVI_ReadSettingValue(const char *file, const char *key, const char *text)
{
    const OVI_SettingRange *range = OVI_FindSettingRange(key);
    if (!range) {
        OVI_SettingValue none = {false, 0.0, 0, 0, "not a numeric setting"};
        return none;
    }
    const OVI_SettingValue value = OVI_CheckSettingValue(*range, text);
    if (value.problem && text) {
        const std::string read = value.read ? "the default " + ValueText(*range, value) : "no value (left as it is)";
        OVI_PrintDebugOncef(OV_WARNING, "%s: value '%s' of %s is %s (%s); read as %s.\n", file ? file : "(no file)",
                            text, key, value.problem, RangeWords(*range).c_str(), read.c_str());
    }
    return value;
}

const char *OVI_SettingValueText(const char *key)
{
    const OVI_SettingRange *range = OVI_FindSettingRange(key);
    if (!range)
        return nullptr;
    const size_t row = (size_t)(range - kProgramSettingRanges);
    return s_has_kept[row] ? s_kept[row].c_str() : nullptr;
}

void OVI_ForgetSettingValues(void)
{
    for (size_t row = 0; row < kProgramSettingRangeCount; row++) {
        s_kept[row].clear();
        s_has_kept[row] = false;
    }
}

void OVI_KeepSettingValue(const char *key, const OVI_SettingValue &value)
{
    const OVI_SettingRange *range = OVI_FindSettingRange(key);
    if (!range)
        return;
    const size_t row = (size_t)(range - kProgramSettingRanges);
    s_has_kept[row] = value.read;
    s_kept[row] = value.read ? ValueText(*range, value) : std::string();
}
