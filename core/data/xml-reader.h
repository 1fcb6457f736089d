// OV_XMLReader: the engine's pull tokenizer for its own XML data files.
//
// The whole file (or a memory block) is copied into memory and handed out one block
// per call: a tag with its attributes, or a run of text between tags. Only what the
// engine's files use is understood: elements with quoted or unquoted attribute values,
// self-closing tags, text and comments. Character entities are not decoded; attribute
// values take backslash escapes instead (\n, \r, \t, \", \\). Bytes are taken as they
// are (the engine writes ISO-8859-1); a UTF-8 byte-order mark is refused.
#ifndef OV_XML_READER_H
#define OV_XML_READER_H

#include <stdint.h>

enum { OV_XML_MAX_ATTRIBUTES = 128, OV_XML_WORK_BUFFER = 4096 };

// One block. Every pointer points into the reader's work buffer and stays valid
// until the next ReadNextBlock.
struct ov_xml_block_t {
    char *name;                                  // element name; null for a text block
    int32_t count;                               // attributes stored
    char *attr_names[OV_XML_MAX_ATTRIBUTES];     // a text block has one: "DATA"
    char *attr_values[OV_XML_MAX_ATTRIBUTES];    // a text block's value is the raw text
    uint8_t closing;                             // a closing tag or a self-closing tag
    uint8_t end_tag;                             // written as "</name>" (closing without content)
};

class OV_XMLReader {
public:
    OV_XMLReader();
    ~OV_XMLReader();
    OV_XMLReader(const OV_XMLReader &) = delete;
    OV_XMLReader &operator=(const OV_XMLReader &) = delete;

    // Reads a whole file: a native path through stdio, or an engine name through the
    // engine's file calls. False when it does not open or does not start with '<'.
    bool OpenFile(const char *name, bool native);
    // Takes a copy of size bytes (at least 4, the length of "<x/>") named "FromMem".
    bool OpenFileInMemory(const void *data, int size);
    // Forgets the name; the data stay until the next open.
    void CloseFile();
    // The next tag or text block, null at the end of the data or on a broken tag.
    ov_xml_block_t *ReadNextBlock();
    // The normalised text of the next block in the work buffer, null at the end.
    char *GetNextBlock();
    // True when every byte has been read.
    bool EndOfFile() const;
    // Nesting depth; the reader does not track nesting, so always 0.
    int GetDepth() const;
    // The name the data were opened under ("FromMem" for memory), or null.
    const char *GetName() const;
    // Why the last OpenFile failed: 0 when it opened; the system's error number when
    // nothing is at the name (ENOENT, ENOTDIR) or what is there does not read whole
    // (EACCES, EISDIR, EFBIG for one too large, EIO...); kNotXml when it read whole but
    // does not start with '<'.
    static const int kNotXml = -1;
    int GetOpenError() const { return open_error_; }
    // The longest block (a tag with its brackets, or a text run) the reader holds; a
    // longer one is cut there and said once.
    static const int kLongestBlock = OV_XML_WORK_BUFFER - 1;
    // The line (from 1) where the first block longer than kLongestBlock begins; 0 while
    // none has been met since the data were opened.
    int GetTooLongLine() const { return too_long_line_; }
    // True when the data ended inside a text or a tag (which no block gave) since they
    // were opened: whatever stood there is more of the document than the blocks read.
    bool DroppedAtEnd() const { return dropped_at_end_; }

    // True when the text holds only tab, space, CR and LF (an empty text included).
    static bool OnlyWhitespace(const char *text);
    // End of an attribute value starting at text: the ' ' after it, the '/' of "/>",
    // the '>', or the terminator; quoted parts are skipped.
    static char *SeekParmEnd(char *text);
    // Turns the escapes \n \r \t \" \\ into their characters, in place; a backslash
    // before any other character is dropped with that character.
    static void FormattedStringToBinaryString(char *text);
    // Reports a tokenizer complaint with the line and the data around the position.
    void PrintParsingError(const char *what, char character);

private:
    bool ReadWhole(const char *name, bool native);
    bool ParseAttributes(char *at);
    void Store(char c, bool in_text);

    char *name_;
    int32_t depth_;
    int32_t size_;
    int32_t position_;
    ov_xml_block_t block_;
    char *work_;
    char *data_;
    int32_t written_;  // write index into the work buffer while a block is built
    int32_t block_start_ = 0;  // where the block being built begins in the data
    bool cut_ = false;         // the block being built was cut (said once)
    int too_long_line_ = 0;
    bool dropped_at_end_ = false;
    int open_error_ = 0;
};

#endif
