// Number reading of the data files (see data-numbers.h).
#include "app/services/data-numbers.h"

#include "app/services/dataman.h"
#include "app/services/small-maths.h"
#include "orvex.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>

#include <mutex>
#include <set>
#include <string>

namespace {

// The lines DataSayBadNumber said: each is said once in a run.
std::mutex said_lock;
std::set<std::string> &Said()
{
    static std::set<std::string> &said = *new std::set<std::string>();
    return said;
}

}  // namespace

const char *NodeText(const DMNode *node, const char *key)
{
    return node ? node->GetValue(key) : nullptr;
}

namespace {

// Says a line once in the run, at warning level, whole: the engine's printer is the
// one that cuts a line too long for it, keeping its start and its end, so a value of
// any length never takes the key, the node or the reason with it.
void SayDataLineOnce(const std::string &line)
{
    {
        std::lock_guard<std::mutex> hold(said_lock);
        if (!Said().insert(line).second)
            return;
    }
    if (ov && ov->OV_PrintDebugf)
        ov->OV_PrintDebugf(1, "%s", line.c_str());
    else
        fputs(line.c_str(), stderr);
}

std::string TextOr(const char *text, const char *missing)
{
    return text ? text : missing;
}

// Says once that the value text of key in node node_id of file is what problem says and
// read as held.
void DataSayProblem(const char *file, const char *node_id, const char *key, const char *text, const char *problem,
                    const char *held)
{
    SayDataLineOnce(TextOr(file, "(no file)") + ": value '" + TextOr(text, "(null)") + "' of " +
                    TextOr(key, "(no key)") + " in node '" + TextOr(node_id, "") + "' is " + problem + "; read as " +
                    held + ".\n");
}

}  // namespace

void DataSayBadNumber(const char *file, const char *node_id, const char *key, const char *text,
                      nTextNumberStatus status, const char *held)
{
    if (status != NTEXT_NUMBER)
        DataSayProblem(file, node_id, key, text, nTextNumberProblem(status), held);
}

namespace {

// The numbers read without a declared range, each once.
std::set<std::string> &WithoutRange()
{
    static std::set<std::string> &keys = *new std::set<std::string>();
    return keys;
}

// A key no table declares: recorded and said once; it reads its leading number.
double ReadWithoutRange(const DataFileRanges &ranges, const char *file, const char *array, const char *node_id,
                        const char *key, const char *text)
{
    const std::string entry = std::string(ranges.file) + ": array '" + TextOr(array, "") + "' key '" +
                              TextOr(key, "") + "'";
    bool first;
    {
        std::lock_guard<std::mutex> hold(said_lock);
        first = WithoutRange().insert(entry).second;
    }
    if (first)
        SayDataLineOnce(TextOr(file, ranges.file) + ": value '" + TextOr(text, "(null)") + "' of " +
                        TextOr(key, "(no key)") + " in node '" + TextOr(node_id, "") + "' of array '" +
                        TextOr(array, "") + "' has no declared range.\n");
    return nTextLeadingDouble(text);
}

// The text of a value as it reads: a whole number without a fraction, another with %g.
void HeldText(double value, char *out, size_t size)
{
    if (value == floor(value) && fabs(value) < 1e15)
        snprintf(out, size, "%.0f", value);
    else
        snprintf(out, size, "%g", value);
}

}  // namespace

DataValueCheck DataCheckValue(const DataKeyRange &range, const char *text)
{
    nTextNumberStatus status;
    double v;
    if (range.kind == DATA_WHOLE) {
        // A whole number is the whole part of the digits by the one rule: "4.999..." is 4
        // and "1e-400" 0, each said as a fraction, never rounded through a double first.
        const int low = SaturatedInt(ceil(range.low)), high = SaturatedInt(floor(range.high));
        int whole = 0;
        status = nTextReadInt(text, &whole, low, high, NTEXT_WHOLE_TEXT);
        v = whole;
    } else {
        status = nTextReadDoubleIn(text, &v, range.low, range.high, NTEXT_WHOLE_TEXT);
    }
    switch (status) {
    case NTEXT_NUMBER:
        return {v, nullptr};
    case NTEXT_NO_NUMBER:
    case NTEXT_TEXT_AFTER:
        return {range.fallback, nTextNumberProblem(status)};
    default:  // out of range, a fraction of a whole number, a value too near 0 to be held
        return {v, nTextNumberProblem(status)};
    }
}

double DataNumberOfText(const DataFileRanges &ranges, const char *file, const char *array, const char *node_id,
                        const char *key, const char *text)
{
    const DataKeyRange *range = DataFindRange(ranges, array, node_id, key);
    if (!range)  // recorded whether or not this node gives it: the reading is the fault
        return ReadWithoutRange(ranges, file, array, node_id, key, text);
    if (!text)
        return range->fallback;
    const DataValueCheck read = DataCheckValue(*range, text);
    if (read.problem) {
        char held[64];
        HeldText(read.value, held, sizeof held);
        DataSayProblem(file ? file : ranges.file, node_id, key, text, read.problem, held);
    }
    return read.value;
}

double DataNumber(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                  const char *key)
{
    return DataNumberOfText(ranges, file, array, node ? node->id : nullptr, key, NodeText(node, key));
}

float DataFloat(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                const char *key)
{
    return (float)DataNumber(ranges, file, array, node, key);
}

int DataInt(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node, const char *key)
{
    return SaturatedInt(DataNumber(ranges, file, array, node, key));
}

namespace {

// Whether the node gives the key; a key nobody declared is recorded all the same.
bool Given(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node, const char *key)
{
    if (NodeText(node, key))
        return true;
    if (!DataFindRange(ranges, array, node ? node->id : nullptr, key))
        ReadWithoutRange(ranges, file, array, node ? node->id : nullptr, key, nullptr);
    return false;
}

}  // namespace

float DataFloat(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                const char *key, float absent)
{
    return Given(ranges, file, array, node, key) ? DataFloat(ranges, file, array, node, key) : absent;
}

int DataInt(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node, const char *key,
            int absent)
{
    return Given(ranges, file, array, node, key) ? DataInt(ranges, file, array, node, key) : absent;
}

std::vector<std::string> DataNumbersWithoutRange()
{
    std::lock_guard<std::mutex> hold(said_lock);
    return std::vector<std::string>(WithoutRange().begin(), WithoutRange().end());
}

void DataForgetNumbersWithoutRange()
{
    std::lock_guard<std::mutex> hold(said_lock);
    WithoutRange().clear();
}
