// The numbers of the program settings (res://prog.xml): one table of its numeric keys,
// each with its kind, its range and its default, and the one reader of their values.
//
// A value is read as a whole by the rule of numbers in text (ntextnumber.h): blanks
// around it, nothing else; "1e9" is a billion, not 1, and "inf", "nan", hexadecimal and
// "60fps" are no numbers. A size ("WIDTHxHEIGHT") is two whole numbers around one 'x',
// each within the key's range. A value that is no number (or not wholly one), a size with
// a side that is not, or a number out of its range reads the key's default, and is said
// once in the log: the file, the key, the value, the range and what it was read as. An
// absent key reads its default too, without a word.
//
// The values read are kept per key (OVI_SettingValueText), so that the program's own
// question for a product value ("GetProductValue") answers a numeric key with the value
// the engine reads, never the text of the file: the application asks, it does not parse.
//
// Any thread for the table and the reading; the kept values are written during the
// settings' reading (pre-initialisation) and read after it.
#ifndef CORE_SETTINGS_NUMBERS_H
#define CORE_SETTINGS_NUMBERS_H

#include <stddef.h>

enum OVI_SettingKind {
    OVI_SETTING_REAL = 0,  // a number with a fraction (a frame rate)
    OVI_SETTING_SIZE,      // "WIDTHxHEIGHT": two whole numbers, each within the range
};

// One numeric key of prog.xml (of the APPLICATION node or a variant's).
struct OVI_SettingRange {
    const char *key;
    OVI_SettingKind kind;
    double low, high;      // of the value, or of each side of a size
    const char *fallback;  // the default as text; null: none (the setting is left as it is)
};

// The table, and one key's row (null for a key the table does not declare).
extern const OVI_SettingRange kProgramSettingRanges[];
extern const size_t kProgramSettingRangeCount;
const OVI_SettingRange *OVI_FindSettingRange(const char *key);

// What one value text of a key reads as: read is false when the default applies (or
// none, for a key without one); problem is null when the text reads as written, else what
// is wrong with it ("absent", "not a decimal number", "not wholly a number", "out of
// range", "not a whole number", "not a size").
struct OVI_SettingValue {
    bool read;          // a value (the text's, or the default)
    double number;      // a real key's number
    int width, height;  // a size key's sides
    const char *problem;
};
OVI_SettingValue OVI_CheckSettingValue(const OVI_SettingRange &range, const char *text);

// Reads text (null: absent) as the value of key of file through the table: the value,
// said once in the log when it is not read as written (an absent value is not said).
OVI_SettingValue OVI_ReadSettingValue(const char *file, const char *key, const char *text);

// The value of a numeric key as the last reading of the settings read it, as text
// ("1024x768", "60"); null for a key the table does not declare, or one read as none.
const char *OVI_SettingValueText(const char *key);
// Forgets the kept values (the start of a reading).
void OVI_ForgetSettingValues(void);
// Keeps the value read for key (its text as OVI_SettingValueText gives it).
void OVI_KeepSettingValue(const char *key, const OVI_SettingValue &value);

#endif
