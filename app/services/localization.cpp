// Localisation: the string table read from "language.xml", the recorded new strings and
// their file, and the number and time formatting.
#include "app/services/localization.h"

#include "app/services/filehelpers.h"
#include "app/services/player-registry.h"
#include "app/services/player-writer.h"
#include "app/services/prog.h"
#include "app/services/xmlreader.h"
#include "nmaths.h"
#include "orvex.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

// The translators' file of strings missing from the language, in the player's folder.
const PlayerFile kNewStringsEntry("user://language-new-strings.xml");

// The comment value that marks an empty line in the new-strings file.
const char kSeparator[] = "@";

// Used only to count words in the keys written to the new-strings file.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// One of four 64-byte buffers of the calling thread, used in turn.
char *RotatingBuffer(char (*buffers)[64], int *turn)
{
    *turn = (*turn + 1) & 3;
    // The "& 3" keeps the turn in 0 to 3, so a result survives the next three calls on the same
    // thread, and the fifth call overwrites it.
    return buffers[*turn];
}

}  // namespace

const char *LOC_StringConverted(const char *text)
{
    thread_local std::string out;
    out.clear();
    for (const char *p = text ? text : ""; *p; p++) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\':
            // A backslash already followed by n, t or r stays single, so the two characters "\n"
            // typed in a text are kept as they are, while a real newline becomes "\n". A backslash
            // before anything else is doubled, so "\x" becomes "\\x".
            if (p[1] == 'n' || p[1] == 't' || p[1] == 'r')
                out += '\\';
            else
                out += "\\\\";
            break;
        default: out += *p; break;
        }
    }
    return out.c_str();
}

const char *LOC_StringDeconverted(const char *text)
{
    thread_local std::string out;
    out.clear();
    for (const char *p = text ? text : ""; *p; p++) {
        if (*p != '\\') {
            out += *p;
            continue;
        }
        char n = p[1];
        if (n == '\0')
            break;  // a final backslash is dropped
        // Steps onto the escaped character; the loop's own increment then moves past it.
        p++;
        switch (n) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: break;  // unknown escape: both dropped
        }
    }
    return out.c_str();
}

LocalizationManager::LocalizationManager()
{
    entries_.SetShrink(true);
    // Placeholder names until Initialize sets the real files.
    language_file_ = nStringDuplicate("none.xml");
    new_strings_file_ = nStringDuplicate("none-new.xml");
}

LocalizationManager::~LocalizationManager()
{
    // The entries own their strings (see AppendLocked), so they are freed here before the names.
    FreeEntries();
    nStringFree(language_file_);
    nStringFree(new_strings_file_);
}

void LocalizationManager::FreeEntries()
{
    for (int i = 0; i < entries_.Count(); i++) {
        nStringFree(entries_[i].key);
        nStringFree(entries_[i].translation);
        nStringFree(entries_[i].comment);
    }
    entries_.Clear();
}

// Caller holds the mutex. Null key, translation or comment stay null.
void LocalizationManager::AppendLocked(const char *key, const char *translation, const char *comment, bool from_file,
                                       int use_count)
{
    Entry e;
    e.key = key ? nStringDuplicate(key) : nullptr;
    e.translation = translation ? nStringDuplicate(translation) : nullptr;
    e.comment = comment ? nStringDuplicate(comment) : nullptr;
    e.from_file = from_file;
    e.use_count = use_count;
    // The array keeps the copied pointers; FreeEntries is the only place that frees them.
    entries_.InsertLast(e);
}

bool LocalizationManager::IsActive()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

// Reads the entries of "language.xml"; *ok becomes false when it opens but yields no
// first block.
void LocalizationManager::ReadLanguageFile(bool *ok)
{
    *ok = true;
    // A missing file leaves *ok true and the table empty, since Initialize has already freed it.
    XMLReader reader;
    if (!reader.OpenFile(language_file_)) {
        ov->OV_Printf("Language file not found.\n");
        return;
    }
    // The first block is read and discarded before the loop.
    if (!reader.ReadNextBlock()) {
        reader.CloseFile();
        *ok = false;
        return;
    }
    // The lock is held for the whole read, so a Localize on another thread waits until the table
    // is complete.
    std::lock_guard<std::mutex> lock(mutex_);
    while (!reader.EndOfFile()) {
        XMLBlock *block = reader.ReadNextBlock();
        if (block && nStringsMatch(block->name, "array"))
            block = reader.ReadNextBlock();
        if (!block)
            break;
        // Only "node" and "String" blocks give entries. An "array" block was skipped just above by
        // reading the one after it.
        if (!nStringsMatch(block->name, "node") && !nStringsMatch(block->name, "String"))
            continue;
        std::string key, translation;
        bool has_key = false, has_translation = false;
        for (int i = 0; i < block->count; i++) {
            const char *name = block->attr_names[i];
            // "id" or "from" gives the key and "to" gives the translation. Attributes after "to"
            // are ignored, and a later "id"/"from" replaces an earlier one.
            if (nStringsMatch(name, "id") || nStringsMatch(name, "from")) {
                key = LOC_StringDeconverted(block->attr_values[i]);
                has_key = true;
            } else if (nStringsMatch(name, "to")) {
                translation = LOC_StringDeconverted(block->attr_values[i]);
                has_translation = true;
                break;
            }
        }
        // from_file keeps these entries out of the new-strings file; their use count of 0 feeds
        // the never-used report in Shutdown.
        if (has_key || has_translation)
            AppendLocked(has_key ? key.c_str() : nullptr, has_translation ? translation.c_str() : nullptr, nullptr, true,
                         0);
    }
}

bool LocalizationManager::Initialize()
{
    const char *code = prog.parms.locale;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Separators go back to the defaults at every start, before the language is known.
        thousands_separator_ = ',';
        hour_separator_ = ':';
        minute_separator_ = ':';
        // Without a code, translation continues only if it is still active from an earlier start.
        // In that case the file is read again, but no search path is added.
        if (code && code[0]) {
            active_ = true;
        } else if (!active_) {
            // A start without a language keeps no table of an earlier one.
            FreeEntries();
            return true;
        }
    }
    ov->OV_Printf("Initializing language translation.\n");
    if (code && code[0]) {
        char path[300];
        snprintf(path, sizeof path, "res://data-%s", code);
        ov->OV_AddSearchPath(path, true);
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nStringFree(language_file_);
        nStringFree(new_strings_file_);
        // From here on, any key the table lacks is written to the player's new-strings file.
        language_file_ = nStringDuplicate("language.xml");
        new_strings_file_ = nStringDuplicate("user://language-new-strings.xml");
        FreeEntries();
    }
    bool ok = true;
    ReadLanguageFile(&ok);
    // A failed read leaves the translation active with whatever entries were read.
    if (!ok)
        return false;

    // Localize takes the lock itself, so these calls come before the lock below. A missing key is
    // recorded with its default and returned.
    const char *thousands = Localize("THOUSANDS_SEPARATOR");
    const char *pattern = Localize("TIME_FORMAT");
    if (!pattern)
        pattern = "HH:MM:SS";
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty translation gives '\0', which LocalizeNumber treats as "no separator". The
    // separators come from positions 2 and 5 of the pattern, so "HH.MM'SS" gives '.' between hours
    // and minutes and '\'' between minutes and seconds.
    thousands_separator_ = thousands ? thousands[0] : ',';
    size_t length = strlen(pattern);
    if (length >= 3)
        hour_separator_ = pattern[2];
    if (length >= 6)
        minute_separator_ = pattern[5];
    return true;
}

void LocalizationManager::Shutdown()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_) {
        ov->OV_Printf("LocalizationManager::Shutdown\n");
        if (prog.parms.developer_mode) {
            // Strings recorded at run time start with a use count of 1 and comments have no key,
            // so only entries read from the file can be reported.
            for (int i = 0; i < entries_.Count(); i++)
                if (entries_[i].key && entries_[i].use_count == 0)
                    ov->OV_PrintDebugf(1, "Translation #%d: '%s' never used.\n", i, entries_[i].key);
        }
    }
    // Inactive again: the identity with the default formats. The texts it gave stay valid
    // until the next start.
    active_ = false;
    thousands_separator_ = ',';
    hour_separator_ = ':';
    minute_separator_ = ':';
}

const char *LocalizationManager::Localize(const char *key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Null, "", " " and every key while inactive come back as the caller's own pointer.
    if (!active_ || !key || !key[0] || (key[0] == ' ' && key[1] == '\0'))
        return key;
    if (key[0] == '@')
        return nullptr;
    // Linear search; an entry from the file with no "to" attribute never matches, so its key is
    // recorded again as a new string.
    for (int i = 0; i < entries_.Count(); i++) {
        Entry &e = entries_[i];
        if (e.key && e.translation && strcmp(e.key, key) == 0) {
            e.use_count++;
            return e.translation;
        }
    }
    // These two keys are recorded with their default formats rather than themselves, each after an
    // empty line.
    if (strcmp(key, "THOUSANDS_SEPARATOR") == 0) {
        AppendLocked(nullptr, nullptr, kSeparator, false, 0);
        return AddNewStringLocked(key, ",");
    }
    if (strcmp(key, "TIME_FORMAT") == 0) {
        AppendLocked(nullptr, nullptr, kSeparator, false, 0);
        return AddNewStringLocked(key, "HH:MM:SS");
    }
    return AddNewStringLocked(key, key);
}

const char *LocalizationManager::AddNewString(const char *key, const char *translation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return AddNewStringLocked(key, translation);
}

const char *LocalizationManager::AddNewStringLocked(const char *key, const char *translation)
{
    AppendLocked(key ? key : "", translation ? translation : "", nullptr, false, 1);
    // Points at the entry's own copy; the Entry may move when the array grows, but the string does
    // not.
    const char *stored = entries_[entries_.Count() - 1].translation;
    // Every recorded string rewrites the whole file.
    WriteLanguageStringTable();
    return stored;
}

void LocalizationManager::LocalizeNewLine()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (active_)
        AppendLocked(nullptr, nullptr, kSeparator, false, 0);
}

void LocalizationManager::LocalizeComment(const char *text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!active_)
        return;
    // Any existing comment with the same text suppresses the new one. Nothing is written here; the
    // comment appears with the next recorded string.
    for (int i = 0; i < entries_.Count(); i++)
        if (nStringsMatch(entries_[i].comment, text ? text : ""))
            return;
    AppendLocked(nullptr, nullptr, text ? text : "", false, 0);
}

// Caller holds the mutex. Rewrites the whole file, crash-safely like every other file
// the program writes; a failure is reported (by the writer) and the table stays in
// memory for the next try.
void LocalizationManager::WriteLanguageStringTable()
{
    std::string out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<root>\n<array id=\"STRINGS\">\n";
    int words = 0, strings = 0;
    for (int i = 0; i < entries_.Count(); i++) {
        const Entry &e = entries_[i];
        // Strings read from the language file are not repeated in the new-strings file.
        if (e.from_file)
            continue;
        // Empty lines and comments count as strings too.
        strings++;
        if (e.comment && strcmp(e.comment, kSeparator) == 0) {
            out += "\n";
        } else if (e.comment) {
            out += " <!-- ";
            out += LOC_StringConverted(e.comment);
            out += " -->\n";
        } else {
            out += " <node\n  id = \"";
            out += LOC_StringConverted(e.key);
            out += "\"\n  to = \"";
            out += LOC_StringConverted(e.translation);
            out += "\" />\n";
        }
        bool in_word = false;
        // Words are counted from keys only, so "Press any key" adds 3 and comments add none.
        for (const char *p = e.key ? e.key : ""; *p; p++) {
            if (!IsBlank(*p) && !in_word)
                words++;
            in_word = !IsBlank(*p);
        }
    }
    char tail[160];
    snprintf(tail, sizeof tail, "\n\n <!-- %d ref words in total. -->\n <!-- %d ref strings in total. -->\n", words,
             strings);
    out += tail;
    out += "</array>\n</root>\n";
    SaveFileReplacing(new_strings_file_, out.data(), out.size(), false);  // the translators', not the player's
}

const char *LocalizationManager::LocalizeNumber(int number)
{
    thread_local char buffers[4][64];
    thread_local int turn = 0;
    char *out = RotatingBuffer(buffers, &turn);
    char digits[16];
    snprintf(digits, sizeof digits, "%d", number);
    char separator;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        separator = thousands_separator_;
    }
    int length = (int)strlen(digits), w = 0;
    for (int i = 0; i < length; i++) {
        out[w++] = digits[i];
        int after = length - 1 - i;
        // A separator goes after a digit when the number of digits left is a positive multiple of
        // 3. For 1234567 this gives "1,234,567", and for -1234 it gives "-1,234", because the sign
        // never takes one.
        if (separator && digits[i] != '-' && after > 0 && after % 3 == 0)
            out[w++] = separator;
    }
    out[w] = '\0';
    return out;
}

const char *LocalizationManager::LocalizeTime(uint32_t milliseconds)
{
    thread_local char buffers[4][64];
    thread_local int turn = 0;
    char *out = RotatingBuffer(buffers, &turn);
    char hour_sep, minute_sep;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hour_sep = hour_separator_;
        minute_sep = minute_separator_;
    }
    // Hours are not wrapped; minutes and seconds are taken within the hour and the minute.
    // 3,723,000 ms gives "01:02:03" and 65,000 ms gives "01:05".
    unsigned h = milliseconds / 3600000u;
    unsigned m = (milliseconds / 1000u % 3600u) / 60u;
    unsigned s = milliseconds / 1000u % 60u;
    if (h != 0)
        snprintf(out, 64, "%.2u%c%.2u%c%.2u", h, hour_sep, m, minute_sep, s);
    else
        snprintf(out, 64, "%.2u%c%.2u", m, minute_sep, s);
    return out;
}

nString LocalizationManager::GenerateLoremIpsum(int n)
{
    // n = 4 gives "Lorem"; any n of -1 or less gives an empty text between the colour codes.
    const int count = Clamp(n, -1, 8) + 1;  // 0 to 9 characters
    nString text;
    text.Format("|#ffff00|%.*s|#ffffff|", count, "Lorem ipsum");
    return text;
}

int LocalizationManager::GetNumberOfEntries()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.Count();
}

const char *LocalizationManager::GetEntryKey(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Comment and empty-line entries have a null key here as well.
    return index >= 0 && index < entries_.Count() ? entries_[index].key : nullptr;
}

const char *LocalizationManager::GetEntryTranslation(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && index < entries_.Count() ? entries_[index].translation : nullptr;
}

int LocalizationManager::GetEntryUseCount(int index)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && index < entries_.Count() ? entries_[index].use_count : 0;
}

LocalizationManager &loc_man()
{
    // A function-local static, so it is built on the first call, and C++ makes that construction
    // happen once even with several threads.
    static LocalizationManager manager;
    return manager;
}
