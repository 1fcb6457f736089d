// Number reading of the data files, the one reader every loader reads its numbers
// through. A value is read by the rule of numbers in text that the engine reads its own
// files by (ntextnumber.h), as a whole: blanks around the number, nothing else; "inf",
// "nan" and hexadecimal are not numbers. Every numeric key of every data file has a
// declared range (data-ranges.h): its kind, lowest, highest and default. A value that
// lies outside its range is held at the end it passed (also one beyond the double
// range); a value that is no number, or not wholly one ("12abc"), reads the key's
// default; a whole-number key given a fraction reads the whole part. Each of these is
// said once in the log: the file, the node, the key, the text and what it was read as.
// An absent key (or a null node) gives the key's default, or the caller's own value
// where the caller has one (a weapon keeps its parent's).
//
// A key the table does not declare is read as its leading number (0 when absent) and
// said, and recorded, whether or not the node gives it: DataNumbersWithoutRange lists them, so that a test that loads every shipped
// file fails on a loader reading a number nobody declared.
//
// Any thread (the lists of what was said are locked).
#ifndef APP_SERVICES_DATA_NUMBERS_H
#define APP_SERVICES_DATA_NUMBERS_H

#include "app/services/data-ranges.h"
#include "ntextnumber.h"

#include <string>
#include <vector>

class DMNode;

// The node's value of key; null for a null node or an absent key.
const char *NodeText(const DMNode *node, const char *key);

// The number of key in node of array of file, by the file's table of ranges; file names
// the file in what is said (null: the table's own name).
double DataNumber(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                  const char *key);
float DataFloat(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                const char *key);
int DataInt(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node, const char *key);
// The same, with the caller's own value for an absent key.
float DataFloat(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node,
                const char *key, float absent);
int DataInt(const DataFileRanges &ranges, const char *file, const char *array, const DMNode *node, const char *key,
            int absent);
// The number of a value text already looked up (null: absent) of key in node node_id.
double DataNumberOfText(const DataFileRanges &ranges, const char *file, const char *array, const char *node_id,
                        const char *key, const char *text);

// The numbers read whose keys no table declares, each once, as "<file>: array '<array>'
// key '<key>'"; and forgetting them (a test's start).
std::vector<std::string> DataNumbersWithoutRange();
void DataForgetNumbersWithoutRange();

// What one value text of a key makes: the number read and, when it is not read as
// written, what is wrong with it ("out of range", "not a decimal number", "not wholly
// a number", "not a whole number"); the build's check says the same of the shipped data.
struct DataValueCheck {
    double value;
    const char *problem;  // null when the value is read as written
};
DataValueCheck DataCheckValue(const DataKeyRange &range, const char *text);

// Says once that the value text of key in node node_id of file read as held because of
// status; nothing for NTEXT_NUMBER.
void DataSayBadNumber(const char *file, const char *node_id, const char *key, const char *text,
                      nTextNumberStatus status, const char *held);

#endif
