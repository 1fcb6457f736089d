// Number reading of the data files (see data-numbers.h).
#include "app/services/data-numbers.h"

#include "app/services/dataman.h"

#include "ntextnumber.h"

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
