// Number reading of the data files, the one rule every loader follows (the rule of numbers
// in text that the engine reads its own files by, ntextnumber.h): a value is read
// as its leading decimal number (blanks, sign, digits, fraction, exponent), 0 when there
// is none; "inf", "nan" and hexadecimal are not numbers here. A decimal number beyond
// the float range also reads 0 (kept finite, it would turn into infinity at the first
// sum); whole numbers saturate at the int32 limits. A node's key that is absent (or a
// null node) gives the caller's fallback instead.
//
// The readers that know the file (DataRead*, DataValue*) take the whole value as the
// number and say once in the log a value that is not wholly a decimal number or lies out
// of its range: the file, the node, the key, the text and what it was read as.
//
// Any thread (the list of what was said is locked).
#ifndef APP_SERVICES_DATA_NUMBERS_H
#define APP_SERVICES_DATA_NUMBERS_H

#include "ntextnumber.h"

#include <limits.h>

class DMNode;

// The leading decimal number of the text; 0 for null, for text without one and for a
// value out of the float range.
float DataLeadingFloat(const char *text);
// The same in double precision (0 for a value out of the double range).
double DataLeadingDouble(const char *text);
// The leading decimal whole number (blanks, sign, digits; "3.9" reads 3), saturated at
// the int32 limits; 0 for null or text without one.
int DataLeadingInt(const char *text);

// The node's value of key; null for a null node or an absent key.
const char *NodeText(const DMNode *node, const char *key);
// The node's value of key read by DataLeadingFloat / DataLeadingInt; fallback for a null
// node or an absent key.
float NodeFloat(const DMNode *node, const char *key, float fallback);
int NodeInt(const DMNode *node, const char *key, int fallback);

// The value text of key in node node_id of file, read as a whole by the rule (0 for
// null), and said once when it is no number, out of range or followed by other text.
float DataReadFloat(const char *file, const char *node_id, const char *key, const char *text);
double DataReadDouble(const char *file, const char *node_id, const char *key, const char *text);
// A whole number held within [low, high].
int DataReadInt(const char *file, const char *node_id, const char *key, const char *text, int low = INT_MIN,
                int high = INT_MAX);
// The same of a node's key in file; fallback for a null node or an absent key.
float DataValueFloat(const char *file, const DMNode *node, const char *key, float fallback);
int DataValueInt(const char *file, const DMNode *node, const char *key, int fallback);

// Says once that the value text of key in node node_id of file read as held because of
// status; nothing for NTEXT_NUMBER.
void DataSayBadNumber(const char *file, const char *node_id, const char *key, const char *text,
                      nTextNumberStatus status, const char *held);

#endif
