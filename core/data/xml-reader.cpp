// The engine XML tokenizer: reading a file or memory block whole, cutting it into tag
// and text blocks, parsing attributes with their backslash escapes, and reporting
// what it cannot make sense of (it reports and goes on; only a broken tag ends a read).
#include "core/data/xml-reader.h"

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "nstring.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The name under which ReadNextBlock hands out a text block, as that block's single attribute.
char kDataKey[] = "DATA";

// Only these four characters count as blanks; any other control character is content.
bool IsXmlSpace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// True when the character at p is escaped: an odd run of backslashes stands right
// before it (never looking before start). Counting the whole run keeps an escaped
// backslash in front of a closing quote from escaping that quote.
bool IsEscaped(const char *start, const char *p)
{
    // Worked cases: one backslash before the quote gives run 1, so it is escaped. Two backslashes
    // give run 2, so the quote is not escaped. Three give run 3, so it is escaped again.
    int run = 0;
    while (p > start && p[-1] == '\\') {
        run++;
        p--;
    }
    return (run & 1) != 0;
}

}  // namespace

OV_XMLReader::OV_XMLReader()
    : name_(nullptr), depth_(0), size_(0), position_(0), block_(), work_(nullptr), data_(nullptr), written_(0)
{
    // If this allocation fails, ReadNextBlock and GetNextBlock return null, and no block is ever
    // read.
    work_ = (char *)malloc(OV_XML_WORK_BUFFER);
    if (work_)
        work_[0] = 0;
}

OV_XMLReader::~OV_XMLReader()
{
    free(data_);
    free(work_);
    nStringFree(name_);
}

bool OV_XMLReader::OpenFile(const char *name, bool native)
{
    // CloseFile drops the previous name and depth. open_error_ holds ENOENT only when the name is
    // null or empty.
    CloseFile();
    open_error_ = ENOENT;
    if (!name || !name[0])
        return false;
    open_error_ = 0;
    too_long_line_ = 0;
    dropped_at_end_ = false;
    free(data_);
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    name_ = nStringDuplicate(name);
    if (!ReadWhole(name, native))
        return false;
    // An empty file opens successfully. EndOfFile is then true at once, and ReadNextBlock returns
    // null.
    if (size_ == 0)
        return true;

    int i = 0;
    // Leading blanks are skipped, and the first other byte must be '<'. Since that byte is checked
    // as the first character, a file that begins with a byte-order mark is refused. kNotXml in
    // open_error_ separates this case from a read failure.
    while (i < size_ && IsXmlSpace(data_[i]))
        i++;
    if (i < size_ && data_[i] != '<') {
        unsigned char c = (unsigned char)data_[i];
        OV_Popupf(OV_WARNING,
                  "First non-whitespace char in XML document needs to be '<'. First char in '%s' is #%d '%c'. Note: UTF8 "
                  "BOM is not supported.\n",
                  name_, (int)c, (char)c);
        open_error_ = kNotXml;
        return false;
    }
    return true;
}

bool OV_XMLReader::OpenFileInMemory(const void *data, int size)
{
    CloseFile();
    // A block shorter than 4 bytes is refused. Otherwise the bytes are copied into data_ with a
    // NUL added, so the caller's buffer is not kept after this returns.
    if (!data || size < 4)
        return false;
    free(data_);
    data_ = (char *)malloc((size_t)size + 1);
    if (!data_) {
        size_ = 0;
        return false;
    }
    memcpy(data_, data, (size_t)size);
    data_[size] = 0;
    size_ = size;
    position_ = 0;
    too_long_line_ = 0;
    dropped_at_end_ = false;
    name_ = nStringDuplicate("FromMem");
    return true;
}

void OV_XMLReader::CloseFile()
{
    nStringFree(name_);
    name_ = nullptr;
    // Only the name and depth are reset here. data_ stays until the next open or the destructor.
    depth_ = 0;
}

bool OV_XMLReader::EndOfFile() const
{
    return position_ >= size_;
}

int OV_XMLReader::GetDepth() const
{
    return depth_;
}

const char *OV_XMLReader::GetName() const
{
    return name_;
}

bool OV_XMLReader::OnlyWhitespace(const char *text)
{
    // A null text counts as whitespace.
    if (!text)
        return true;
    for (; *text; text++)
        if (!IsXmlSpace(*text))
            return false;
    return true;
}

ov_xml_block_t *OV_XMLReader::ReadNextBlock()
{
    if (!work_ || !data_ || position_ >= size_)
        return nullptr;
    char *text = GetNextBlock();
    if (!text)
        return nullptr;

    // block_ is reused on every call, and its name and values point into work_. The next call
    // overwrites work_, so a block is valid only until then.
    block_.count = 0;
    block_.name = nullptr;
    block_.closing = 0;
    block_.end_tag = 0;

    // A text block comes back whole under kDataKey, with the blanks that opened it kept. Its
    // backslash escapes are not decoded.
    if (text[0] != '<') {
        block_.count = 1;
        block_.attr_names[0] = kDataKey;
        block_.attr_values[0] = text;
        return &block_;
    }

    char *p = text + 1;
    // "</a>" sets both closing and end_tag, while "<a/>" sets closing only. That lets a caller
    // tell an end tag from a tag that closes itself.
    if (*p == '/') {
        block_.closing = 1;
        block_.end_tag = 1;
        p++;
    }
    block_.name = p;
    // GetNextBlock has already turned every blank inside a tag into a single space. Only ' ' and
    // '>' can therefore end the name.
    char *end = p + strcspn(p, " >");
    if (*end == ' ') {
        *end = 0;
        return ParseAttributes(end + 1) ? &block_ : nullptr;
    }
    // For "<br/>" the '>' has '/' right before it, so closing is set, the '/' is cut, and the name
    // is "br".
    if (*end == '>' && end > p && end[-1] == '/') {
        block_.closing = 1;
        end[-1] = 0;
    }
    *end = 0;
    return &block_;
}

char *OV_XMLReader::SeekParmEnd(char *text)
{
    // The function returns the space or '>' that ends a value outside quotes. For "/>" it returns
    // the '/'. In a="x y" b=1>, starting at the opening quote, it returns the space after the
    // closing quote.
    bool quoted = false;
    char *p = text;
    for (; *p; p++) {
        if (quoted) {
            if (*p == '"' && !IsEscaped(text, p))
                quoted = false;
            continue;
        }
        if (*p == '"')
            quoted = true;
        else if (*p == ' ')
            return p;
        else if (*p == '>')
            return (p > text && p[-1] == '/') ? p - 1 : p;
    }
    return p;
}

void OV_XMLReader::FormattedStringToBinaryString(char *text)
{
    if (!text)
        return;
    // Decoding works in place. Each escape turns two characters into one or none, so out never
    // passes in.
    char *out = text;
    const char *in = text;
    while (*in) {
        if (*in != '\\') {
            *out++ = *in++;
            continue;
        }
        char next = in[1];
        if (next == 0)
            break;  // a backslash that ends the text escapes nothing
        switch (next) {
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        default: break;  // an unknown escape drops both characters
        }
        in += 2;
    }
    *out = 0;
}

void OV_XMLReader::PrintParsingError(const char *what, char character)
{
    char context[255];
    // The context starts one byte before position_, usually the byte being reported, and holds at
    // most 254 bytes, plus the NUL, within the 255-byte buffer.
    int start = position_ > 0 ? position_ - 1 : 0;
    int n = size_ - start;
    if (n > 254)
        n = 254;
    if (n < 0)
        n = 0;
    if (data_ && n > 0)
        memcpy(context, data_ + start, (size_t)n);
    context[n] = 0;
    int line = 0;
    for (int i = 0; data_ && i < position_ && i < size_; i++)
        if (data_[i] == '\n')
            line++;
    OV_Popupf(OV_WARNING, "Parsing error (%s) around line %d in OV_XML '%s'. Unexpected character '%c' (%x) at:\n'%s'\n",
              what, line, name_ ? name_ : "", character, (unsigned)(unsigned char)character, context);
}

char *OV_XMLReader::GetNextBlock()
{
    if (!work_ || !data_)
        return nullptr;
    // Each call builds one block in work_ and normalizes a tag's layout. For example, <a  b = 1 />
    // comes out as <a b=1/>: runs of blanks shrink to one space, blanks around '=' go, and " />"
    // becomes "/>".
    bool in_string = false;
    bool in_tag = false;
    written_ = 0;
    // block_start_ is where the block begins in the data. Store counts the line for its long-block
    // warning from this position.
    block_start_ = position_;
    cut_ = false;
    // Blanks that open a text are held back: blank text between tags is no block and
    // does not count against the longest block; a text that follows them keeps them.
    int32_t blanks_from = -1;
    while (position_ < size_) {
        char c = data_[position_++];

        if (!in_tag && !in_string) {
            // Blanks at the start of a block are not stored yet; only the place where they begin
            // is remembered.
            if (written_ == 0 && IsXmlSpace(c)) {
                if (blanks_from < 0)
                    blanks_from = position_ - 1;
                continue;
            }
            // A non-'<' character after held blanks means real text follows, so the blanks are
            // stored in front of it. If '<' comes next, the blanks are dropped.
            if (blanks_from >= 0 && c != '<')
                for (int32_t i = blanks_from; i < position_ - 1; i++)
                    Store(data_[i], true);
            blanks_from = -1;
        }
        if (in_string) {
            // The escape test reads the backslashes already stored in work_. That is why it runs
            // before this quote itself is stored.
            bool escaped = c == '"' && IsEscaped(work_, work_ + written_);
            Store(c, !in_tag);
            if (c == '"' && !escaped)
                in_string = false;
            continue;
        }
        // Within quotes, blanks are kept as they are, and '<', '>' and '=' are plain characters,
        // both in tags and in text.
        if (c == '"') {
            Store(c, !in_tag);
            in_string = true;
            continue;
        }

        if (!in_tag) {
            // A non-blank text ends at '<'. Stepping position_ back makes the next call begin with
            // that '<'. Blank text is discarded, and the tag starts here.
            if (c == '<') {
                work_[written_] = 0;
                if (!OnlyWhitespace(work_)) {
                    position_--;  // the '<' starts the next block
                    return work_;
                }
                written_ = 0;
                block_start_ = position_ - 1;
                cut_ = false;
                Store('<', false);
                in_tag = true;
                continue;
            }
            // A stray '>' in text is reported but still kept in the text.
            if (c == '>')
                PrintParsingError("not expecting '>'", c);
            Store(c, true);
            continue;
        }

        if (IsXmlSpace(c)) {
            if (written_ == 0)
                continue;
            char before = work_[written_ - 1];
            if (before != ' ' && before != '<' && before != '=')
                Store(' ', false);
            continue;
        }
        if (c == '=') {
            if (written_ > 0 && work_[written_ - 1] == ' ')
                written_--;
            Store('=', false);
            continue;
        }
        if (c == '<' && written_ > 0 && work_[written_ - 1] == '<')
            PrintParsingError("not expecting another '<'", c);
        // A space before "/>" or before '>' is overwritten rather than stored. written_ does not
        // grow, and the tag ends.
        if (c == '>') {
            if (written_ > 0 && work_[written_ - 1] == '<')
                PrintParsingError("not expecting '<' yet", c);
            if (written_ >= 2 && work_[written_ - 2] == ' ' && work_[written_ - 1] == '/') {
                work_[written_ - 2] = '/';
                work_[written_ - 1] = '>';
            } else if (written_ >= 1 && work_[written_ - 1] == ' ') {
                work_[written_ - 1] = '>';
            } else {
                Store('>', false);
            }
            work_[written_] = 0;
            return work_;
        }
        Store(c, false);

        // The check runs after the fourth character is stored. Those four characters are taken
        // back and the comment's body is skipped, so nothing of it reaches a block.
        if (written_ >= 4 && memcmp(work_ + written_ - 4, "<!--", 4) == 0) {
            written_ -= 4;
            // Skip the comment up to and including "-->".
            bool ended = false;
            while (position_ < size_) {
                // Nesting is only reported: the first "-->" ends the comment.
                if (position_ + 3 <= size_ && memcmp(data_ + position_, "-->", 3) == 0) {
                    position_ += 3;
                    ended = true;
                    break;
                }
                if (position_ + 3 <= size_ && memcmp(data_ + position_, "<!-", 3) == 0)
                    PrintParsingError("New comment block start within a comment block.", data_[position_]);
                position_++;
            }
            // A comment the data end inside is reported, and reading resumes at the end of the
            // data.
            if (!ended)
                PrintParsingError("Comment block not ended properly.", data_[size_ - 1]);
        }
    }
    // A text or a tag the data end inside is no block: it is dropped, and that is told.
    work_[written_] = 0;
    // dropped_at_end_ records that a partial text or tag was lost. A blank tail does not set it.
    if (!OnlyWhitespace(work_))
        dropped_at_end_ = true;
    return nullptr;
}

// Attributes of the current tag from `at` on. False when the tag was the last thing
// in the data (its block is dropped).
bool OV_XMLReader::ParseAttributes(char *at)
{
    bool reported = false;
    char *cur = at;
    for (;;) {
        // When the data are already used up, this tag was the last thing read. The block is
        // dropped and that is recorded.
        if (position_ >= size_) {
            dropped_at_end_ = true;
            return false;
        }

        // The name runs to '='; a blank or the tag's end first means a name without
        // a value, which is reported and skipped.
        char *eq = cur + strcspn(cur, "= >");
        // A name with no value is reported. A space moves on to the next name, while the tag's end
        // finishes the attributes, noting "/>" as closing.
        if (*eq != '=') {
            OV_Printf("OV_XMLReader Parsing Error1 at %d/%d\n", position_, size_);
            if (*eq == ' ') {
                cur = eq + 1;
                continue;
            }
            if (*eq == '>' && eq > cur && eq[-1] == '/')
                block_.closing = 1;
            return true;
        }
        *eq = 0;
        char *name = cur;
        char *start = eq + 1;
        // SeekParmEnd starts at the opening quote so its quote tracking sees the quote. The
        // closing quote is then cut unless a backslash escapes it, and escapes are decoded in
        // place. For example, name="a\"b" gives the value a"b.
        bool quoted = *start == '"';
        char *value = quoted ? start + 1 : start;
        char *end = SeekParmEnd(start);
        char terminator = *end;
        *end = 0;
        if (quoted && end > value && end[-1] == '"' && !IsEscaped(value, end - 1))
            end[-1] = 0;
        FormattedStringToBinaryString(value);

        // Attributes past OV_XML_MAX_ATTRIBUTES are parsed but dropped, with one warning per tag.
        if (block_.count < OV_XML_MAX_ATTRIBUTES) {
            block_.attr_names[block_.count] = name;
            block_.attr_values[block_.count] = value;
            block_.count++;
        } else if (!reported) {
            reported = true;
            OV_Popupf(OV_WARNING, "Too many blocks (%d limit) in object '%s' in xml '%s'.\n", (int)OV_XML_MAX_ATTRIBUTES,
                      block_.name ? block_.name : "", name_ ? name_ : "");
        }

        // A '/' terminator means "/>", so the tag closes itself. '>' or the end of the text
        // finishes the tag, and a space leads on to the next attribute.
        if (terminator == '/') {
            block_.closing = 1;
            return true;
        }
        if (terminator != ' ')
            return true;
        cur = end + 1;
    }
}

// Reads the whole file into data_ (with a terminating NUL) and rewinds.
bool OV_XMLReader::ReadWhole(const char *name, bool native)
{
    long length = 0;
    size_t got = 0;
    // Native paths go through stdio, and others through the engine's file calls. Both report
    // failures as errno-style codes in open_error_.
    if (native) {
        FILE *f = fopen(name, "rb");
        if (!f) {
            open_error_ = errno;
            return false;
        }
        fseek(f, 0, SEEK_END);
        length = ftell(f);
        fseek(f, 0, SEEK_SET);
        // The cap keeps length + 1, at most 0x7fffffff, within the int32_t size_ and the extra
        // byte for the NUL.
        if (length < 0 || length > 0x7ffffffe) {
            open_error_ = length < 0 ? errno : EFBIG;
            fclose(f);
            return false;
        }
        data_ = (char *)malloc((size_t)length + 1);
        if (data_)
            got = fread(data_, 1, (size_t)length, f);
        // A short read counts as an error, because only a whole file is parsed.
        if (data_ && got != (size_t)length)
            open_error_ = ferror(f) && errno ? errno : EIO;
        fclose(f);
    } else {
        if (!ov || !ov->OV_OpenFile) {
            open_error_ = ENOSYS;
            return false;
        }
        ov_file_t *f = ov->OV_OpenFile(name, "rb");
        if (!f) {
            open_error_ = OVFS_GetFileError() ? OVFS_GetFileError() : ENOENT;
            return false;
        }
        ov->OV_fseek(f, 0, SEEK_END);
        length = ov->OV_ftell(f);
        ov->OV_fseek(f, 0, SEEK_SET);
        if (length < 0 || length > 0x7ffffffe) {
            open_error_ = length < 0 && OVFS_GetFileError() ? OVFS_GetFileError() : EFBIG;
            ov->OV_CloseFile(f);
            return false;
        }
        data_ = (char *)malloc((size_t)length + 1);
        if (data_)
            got = ov->OV_fread(data_, 1, (unsigned)length, f);
        if (data_ && got != (size_t)length)
            open_error_ = OVFS_GetFileError() ? OVFS_GetFileError() : EIO;
        ov->OV_CloseFile(f);
    }
    // Only a failed allocation with no other error becomes ENOMEM.
    if (!data_ && !open_error_)
        open_error_ = ENOMEM;
    if (open_error_) {
        free(data_);
        data_ = nullptr;
        return false;
    }
    // The NUL makes the string calls used while parsing stop at the end of the data.
    data_[got] = 0;
    size_ = (int32_t)got;
    position_ = 0;
    return true;
}

// A block longer than the work buffer is cut at its end: said once per block, with the
// line it begins on, and the first such line kept for the caller.
void OV_XMLReader::Store(char c, bool in_text)
{
    // Characters past kLongestBlock are dropped. GetNextBlock resets cut_ at each block start, so
    // the warning comes once per block. too_long_line_ keeps the first line that was cut, for the
    // caller.
    if (written_ < kLongestBlock) {
        work_[written_++] = c;
        return;
    }
    if (cut_)
        return;
    cut_ = true;
    int line = 1;
    for (int32_t i = 0; i < block_start_ && i < size_; i++)
        if (data_[i] == '\n')
            line++;
    if (!too_long_line_)
        too_long_line_ = line;
    OV_Popupf(OV_WARNING, "The %s at line %d in OV_XML '%s' is longer than the %d characters the reader holds; it is cut.\n",
              in_text ? "text" : "tag", line, name_ ? name_ : "", (int)kLongestBlock);
}
