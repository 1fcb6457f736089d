// The ';'-separated reader: counts and names the columns, then hands out one field
// per call, read byte by byte through the engine's file calls.
#include "app/services/csvreader.h"
#include "ntextnumber.h"

#include "nstring.h"
#include "orvex.h"

#include <limits.h>
#include <stdlib.h>

CSVReader::~CSVReader()
{
    CloseFile();
}

// pos_ counts the bytes taken against the size measured at open. -1 means no more data, whether
// from reaching that size or from a read error.
int CSVReader::NextByte()
{
    if (pos_ >= size_)
        return -1;
    int c = ov->OV_fgetc(file_);
    if (c < 0) {
        pos_ = size_;  // a read error ends the data
        return -1;
    }
    pos_++;
    return c;
}

// Measures the file by seeking to its end (origin 2) and rejects sizes that do not fit int32_t. It
// then counts the columns in the first record: each field separator adds one, and the record
// separator adds the last, so "a;b;c" followed by the record separator gives 3. Finally it rewinds
// and reads that record again as the column names.
bool CSVReader::OpenFile(const char *name)
{
    CloseFile();
    if (!name)
        return false;
    file_ = ov->OV_OpenFile(name, "rb");
    if (!file_)
        return false;
    long size = -1;
    if (ov->OV_SetFilePosition(file_, 0, 2))
        size = ov->OV_GetFilePosition(file_);
    if (size < 0 || size >= INT32_MAX || !ov->OV_SetFilePosition(file_, 0, 0)) {
        CloseFile();
        return false;
    }
    size_ = (int32_t)size;
    pos_ = 0;
    for (int c = NextByte(); c >= 0; c = NextByte()) {
        if (c == field_separator_) {
            columns_++;
        } else if (c == record_separator_) {
            columns_++;
            break;
        }
    }
    ov->OV_fseek(file_, 0, 0);
    // The rewind must also reset pos_, because NextByte stops once pos_ reaches size_.
    pos_ = 0;
    if (columns_ > 0) {
        // Holds columns_ names, which CloseFile frees using the same count, so columns_ must not
        // change while names_ is held.
        names_ = (char **)calloc((size_t)columns_, sizeof(char *));
        char field[512];
        for (int i = 0; i < columns_; i++)
            names_[i] = nStringDuplicate(ReadNextAsString(field, sizeof field));
    }
    return true;
}

void CSVReader::CloseFile()
{
    if (file_)
        ov->OV_CloseFile(file_);
    file_ = nullptr;
    if (names_) {
        for (int i = 0; i < columns_; i++)
            nStringFree(names_[i]);
        free(names_);
    }
    names_ = nullptr;
    columns_ = 0;
    size_ = 0;
    pos_ = 0;
}

const char *CSVReader::GetColumnName(int index) const
{
    if (!names_ || index < 0 || index >= columns_)
        return nullptr;
    return names_[index];
}

// '\r' is dropped, so CRLF files give the same fields. A field longer than size-1 is cut, but all
// of it is still consumed. When the data ends without a separator, the field is returned only if
// it took at least two bytes.
char *CSVReader::ReadNextAsString(char *buffer, int size)
{
    if (!file_ || columns_ <= 0 || !buffer || size < 1 || EndOfFile())
        return nullptr;
    int stored = 0, taken = 0;
    for (;;) {
        int c = NextByte();
        if (c < 0)
            break;
        if (c == '\r')
            continue;
        if (c == field_separator_ || c == record_separator_) {
            buffer[stored] = '\0';
            return buffer;
        }
        taken++;
        if (stored < size - 1)
            buffer[stored++] = (char)c;
    }
    buffer[stored] = '\0';
    return taken >= 2 ? buffer : nullptr;
}

int CSVReader::ReadNextAsInt()
{
    // A field longer than 255 characters is cut before its leading number is parsed.
    char field[256];
    const char *text = ReadNextAsString(field, sizeof field);
    return nTextLeadingInt(text);
}

float CSVReader::ReadNextAsFloat()
{
    char field[256];
    const char *text = ReadNextAsString(field, sizeof field);
    return nTextLeadingFloat(text);
}
