// Number reading of the data files (see data-numbers.h).
#include "app/services/data-numbers.h"

#include "app/services/dataman.h"
#include "orvex.h"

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

// The shared rule of numbers in text (ntextnumber.h) is the data files' rule.
double DataLeadingDouble(const char *text)
{
    return nTextLeadingDouble(text);
}

float DataLeadingFloat(const char *text)
{
    return nTextLeadingFloat(text);
}

int DataLeadingInt(const char *text)
{
    return nTextLeadingInt(text);
}

const char *NodeText(const DMNode *node, const char *key)
{
    return node ? node->GetValue(key) : nullptr;
}

float NodeFloat(const DMNode *node, const char *key, float fallback)
{
    const char *value = NodeText(node, key);
    return value ? DataLeadingFloat(value) : fallback;
}

int NodeInt(const DMNode *node, const char *key, int fallback)
{
    const char *value = NodeText(node, key);
    return value ? DataLeadingInt(value) : fallback;
}

void DataSayBadNumber(const char *file, const char *node_id, const char *key, const char *text,
                      nTextNumberStatus status, const char *held)
{
    if (status == NTEXT_NUMBER)
        return;
    char line[1024];
    snprintf(line, sizeof line, "%s: value '%s' of %s in node '%s' is %s; read as %s.\n", file ? file : "(no file)",
             text ? text : "(null)", key ? key : "(no key)", node_id ? node_id : "", nTextNumberProblem(status),
             held);
    {
        std::lock_guard<std::mutex> hold(said_lock);
        if (!Said().insert(line).second)
            return;
    }
    if (ov && ov->OV_PrintDebugf)
        ov->OV_PrintDebugf(1, "%s", line);
    else
        fputs(line, stderr);
}

float DataReadFloat(const char *file, const char *node_id, const char *key, const char *text)
{
    float value;
    const nTextNumberStatus status = nTextReadFloat(text, &value, NTEXT_WHOLE_TEXT);
    if (status != NTEXT_NUMBER) {
        char held[32];
        snprintf(held, sizeof held, "%g", (double)value);
        DataSayBadNumber(file, node_id, key, text, status, held);
    }
    return value;
}

double DataReadDouble(const char *file, const char *node_id, const char *key, const char *text)
{
    double value;
    const nTextNumberStatus status = nTextReadDouble(text, &value, NTEXT_WHOLE_TEXT);
    if (status != NTEXT_NUMBER) {
        char held[32];
        snprintf(held, sizeof held, "%g", value);
        DataSayBadNumber(file, node_id, key, text, status, held);
    }
    return value;
}

int DataReadInt(const char *file, const char *node_id, const char *key, const char *text, int low, int high)
{
    int value;
    const nTextNumberStatus status = nTextReadInt(text, &value, low, high, NTEXT_WHOLE_TEXT);
    if (status != NTEXT_NUMBER) {
        char held[32];
        snprintf(held, sizeof held, "%d", value);
        DataSayBadNumber(file, node_id, key, text, status, held);
    }
    return value;
}

float DataValueFloat(const char *file, const DMNode *node, const char *key, float fallback)
{
    const char *value = NodeText(node, key);
    return value ? DataReadFloat(file, node->id, key, value) : fallback;
}

int DataValueInt(const char *file, const DMNode *node, const char *key, int fallback)
{
    const char *value = NodeText(node, key);
    return value ? DataReadInt(file, node->id, key, value) : fallback;
}
