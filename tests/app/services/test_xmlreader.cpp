// The application's XML tokenizer: blocks, attributes, text runs, comments, escapes,
// entities and every complaint it raises, with the exact message texts.
#include "app/services/xmlreader.h"
#include "tests/app/services/data_fixture.h"
#include "tests/support/xml_trailers.h"

#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

using datatest::CountMessages;
using datatest::DataTest;

namespace {

// A block as text: "name/closing{k=v;k=v}", name "#text" for a text run, "(null)" when
// no block comes back.
std::string Describe(const XMLBlock *b)
{
    if (!b)
        return "(null)";
    std::string s = b->name ? b->name : "#text";
    if (b->closing)
        s += "/";
    s += "{";
    for (int i = 0; i < b->count; i++) {
        if (i)
            s += ";";
        s += std::string(b->attr_names[i]) + "=" + b->attr_values[i];
    }
    return s + "}";
}

// Every block until null, described.
std::vector<std::string> AllBlocks(const std::string &text)
{
    XMLReader reader;
    std::vector<std::string> out;
    if (!reader.OpenFileInMemory(text.data(), (int)text.size()))
        return {"(no open)"};
    for (int i = 0; i < 100000; i++) {
        XMLBlock *b = reader.ReadNextBlock();
        if (!b)
            break;
        out.push_back(Describe(b));
    }
    return out;
}

class XMLReaderTest : public DataTest {};

struct BlockCase {
    const char *label;
    const char *text;
    std::vector<std::string> blocks;
};

const BlockCase kBlockCases[] = {
    {"empty element with blanks around '=' and before the slash", "<node a = \"1\"  b =  \"two words\" />\n",
     {"node/{a=1;b=two words}"}},
    {"opening tag with attribute then its closing tag", "<item v=\"3\"></item>\n", {"item{v=3}", "item/{}"}},
    {"escaped double quotes inside a quoted value", "<n v=\"say \\\"hi\\\" now\"/>\n", {"n/{v=say \"hi\" now}"}},
    {"&amp; followed by quot; and a plain &quot;", "<n v=\"&amp;quot;\" w=\"&quot;x&quot;\"/>\n",
     {"n/{v=&quot;;w=\"x\"}"}},
    {"other entities stay as written", "<n v=\"&lt;&gt;&apos;&#65;\"/>\n", {"n/{v=&lt;&gt;&apos;&#65;}"}},
    {"text keeps its blanks", "<a>  two\twords \n</a>", {"a{}", "#text{DATA=  two\twords \n}", "a/{}"}},
    {"text of blanks only is never returned", "<a> \t\r\n </a>", {"a{}", "a/{}"}},
    {"comment between attributes vanishes", "<n a=\"1\" <!-- note --> b=\"2\"/>\n", {"n/{a=1;b=2}"}},
    {"comments before the first element vanish", "<!-- one --> <!-- two --><r x=\"1\"></r>", {"r{x=1}", "r/{}"}},
    {"quote in text reads markup as text", "<a>say \"x <b/> y\" z</a>", {"a{}", "#text{DATA=say \"x <b/> y\" z}", "a/{}"}},
    {"tag with attributes ending at the last byte gives null", "<n a=\"1\"/>", {"(null)"}},
    {"empty element without attributes at the last byte", "<n/>", {"n/{}"}},
    {"unquoted values end at a blank", "<n a=1 b=two/>\n", {"n/{a=1;b=two}"}},
    {"even backslash run before a quote ends the value", "<n a=\"x\\\\\" b=\"y\"/>\n", {"n/{a=x\\;b=y}"}},
    {"escapes in values", "<n a=\"l\\nc\\rt\\tb\\\\q\\x.\"/>\n", {"n/{a=l\nc\rt\tb\\q.}"}},
    {"text after the last tag is dropped", "<a/>tail", {"a/{}"}},
    {"unterminated tag at the end is dropped", "<a/><b x=\"1\"", {"a/{}"}},
    {"opening followed by one dash and '>' is a complete comment", "<!---><r/>", {"r/{}"}},
};

TEST_F(XMLReaderTest, BlocksOfTheCaseTable)
{
    for (const BlockCase &c : kBlockCases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> got = AllBlocks(c.text);
        if (c.blocks.size() == 1 && c.blocks[0] == "(null)")
            EXPECT_TRUE(got.empty());
        else
            EXPECT_EQ(got, c.blocks);
    }
}

struct ErrorCase {
    const char *label;
    const char *text;
    const char *message;
};

const ErrorCase kErrorCases[] = {
    {"'>' in text", "<a>x > y</a>",
     "Parsing error (not expecting '>') around line 0 in XML 'FromMem'. Unexpected character '>' (3e) at:\n'> y</a>'\n"},
    {"'<' after '<'", "<r/>\n\n<<a/>",
     "Parsing error (not expecting another '<') around line 2 in XML 'FromMem'. Unexpected character '<' (3c) at:\n'<a/>'\n"},
    {"'>' right after '<'", "<r/><>",
     "Parsing error (not expecting '<' yet) around line 0 in XML 'FromMem'. Unexpected character '>' (3e) at:\n'>'\n"},
    {"comment inside a comment", "<a <!-- x <!-- y --> b=\"1\"/>",
     "Parsing error (New comment block start within a comment block.) around line 0 in XML 'FromMem'. Unexpected "
     "character '<' (3c) at:\n'-- y --> b=\"1\"/>'\n"},
    {"comment to the end of the data", "<a <!-- never ends",
     "Parsing error (Comment block not ended properly.) around line 0 in XML 'FromMem'. Unexpected character ' ' "
     "(20) at:\n's'\n"},
};

TEST_F(XMLReaderTest, ParsingErrorsOfTheCaseTable)
{
    for (const ErrorCase &c : kErrorCases) {
        SCOPED_TRACE(c.label);
        datatest::ClearMessages();
        AllBlocks(c.text);
        EXPECT_EQ(CountMessages(c.message), 1) << datatest::Dump();
        for (const datatest::Message &m : datatest::Messages()) {
            if (m.kind == "popup") {
                EXPECT_EQ(m.level, 1);
            }
        }
    }
}

TEST_F(XMLReaderTest, AttributeWithoutEqualsStopsTheReading)
{
    const std::string text = "<a b c/>\n<d/>";
    EXPECT_EQ(AllBlocks(text), std::vector<std::string>{});
    EXPECT_EQ(CountMessages("XMLReader Parsing Error1 at 8/13\n"), 1) << datatest::Dump();
}

TEST_F(XMLReaderTest, AttributesBeyondTheLimitAreReportedNotStored)
{
    std::string text = "<n";
    for (int i = 0; i < XML_MAX_ATTRIBUTES + 2; i++)
        text += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    text += "/>\n";
    XMLReader reader;
    ASSERT_TRUE(reader.OpenFileInMemory(text.data(), (int)text.size()));
    XMLBlock *b = reader.ReadNextBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->count, XML_MAX_ATTRIBUTES);
    EXPECT_STREQ(b->attr_values[XML_MAX_ATTRIBUTES - 1], "255");
    EXPECT_TRUE(b->closing);
    EXPECT_EQ(CountMessages("Too many blocks (256 limit) in object 'n' in xml 'FromMem'.\n"), 2);
}

TEST_F(XMLReaderTest, OverlongBlockIsCutWithOneErrorAndReadingGoesOn)
{
    std::string text = "<a>" + std::string(XML_MAX_BLOCK + 100, 'x') + "</a><b v=\"1\"/>\n";
    XMLReader reader;
    ASSERT_TRUE(reader.OpenFileInMemory(text.data(), (int)text.size()));
    ASSERT_NE(reader.ReadNextBlock(), nullptr);
    XMLBlock *t = reader.ReadNextBlock();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, nullptr);
    EXPECT_EQ(strlen(t->attr_values[0]), (size_t)XML_MAX_BLOCK);
    EXPECT_EQ(datatest::CountContaining("Parsing error (buffer overrun)"), 1);
    EXPECT_EQ(Describe(reader.ReadNextBlock()), "a/{}");
    EXPECT_EQ(Describe(reader.ReadNextBlock()), "b/{v=1}");
    EXPECT_GT(reader.GetErrorCount(), 0);
}

TEST_F(XMLReaderTest, ValuesOfThousandsOfCharactersReadWhole)
{
    std::string value(6000, 'v');
    std::string text = "<n a=\"" + value + "\" b=\"2\"/>\n";
    std::vector<std::string> blocks = AllBlocks(text);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0], "n/{a=" + value + ";b=2}");
}

TEST_F(XMLReaderTest, OpeningFilesAndMemory)
{
    ASSERT_TRUE(WriteNative(ResPath("bom.xml"), "\xEF\xBB\xBF<root/>"));
    ASSERT_TRUE(WriteNative(ResPath("blank.xml"), " \t\r\n"));
    ASSERT_TRUE(WriteNative(ResPath("empty.xml"), ""));
    ASSERT_TRUE(WriteNative(ResPath("good.xml"), "\n  <root/>"));
    XMLReader reader;
    EXPECT_FALSE(reader.OpenFile("res://bom.xml"));
    EXPECT_EQ(CountMessages("First non-whitespace char in XML document needs to be '<'. First char in 'res://bom.xml' "
                            "is #239 '\xEF'. Note: UTF8 BOM is not supported.\n"),
              1);
    EXPECT_FALSE(reader.OpenFile(nullptr));
    EXPECT_FALSE(reader.OpenFile(""));
    EXPECT_FALSE(reader.OpenFile("res://missing.xml"));
    for (const char *blank : {"res://blank.xml", "res://empty.xml"}) {
        SCOPED_TRACE(blank);
        EXPECT_TRUE(reader.OpenFile(blank));
        EXPECT_EQ(reader.ReadNextBlock(), nullptr);
    }
    EXPECT_TRUE(reader.OpenFile("good.xml"));  // along the search paths
    EXPECT_STREQ(reader.GetFileName(), "good.xml");
    EXPECT_EQ(Describe(reader.ReadNextBlock()), "root/{}");
    EXPECT_TRUE(reader.EndOfFile());
    EXPECT_TRUE(reader.OpenFile(ResPath("good.xml").c_str(), true));
    EXPECT_EQ(Describe(reader.ReadNextBlock()), "root/{}");
    reader.CloseFile();
    EXPECT_EQ(reader.GetFileName(), nullptr);
    EXPECT_EQ(reader.GetDepth(), 0);

    EXPECT_FALSE(reader.OpenFileInMemory("<x>", 3));
    EXPECT_TRUE(reader.OpenFileInMemory("abc<x/>", 7));  // no first-character check
    EXPECT_STREQ(reader.GetFileName(), "FromMem");
}

struct UnescapeCase {
    const char *in;
    const char *out;
};

const UnescapeCase kUnescapeCases[] = {
    {"a\\nb", "a\nb"}, {"\\r\\t", "\r\t"},  {"\\\"q\\\"", "\"q\""}, {"\\\\\\\\", "\\\\"},
    {"x\\qy", "xy"},   {"end\\", "end"},    {"", ""},                {"plain", "plain"},
};

TEST_F(XMLReaderTest, UnescapingTable)
{
    for (const UnescapeCase &c : kUnescapeCases) {
        SCOPED_TRACE(c.in);
        std::string s = c.in;
        std::vector<char> buf(s.begin(), s.end());
        buf.push_back('\0');
        XMLReader::FormattedStringToBinaryString(buf.data());
        EXPECT_STREQ(buf.data(), c.out);
    }
}

TEST_F(XMLReaderTest, EntitiesAreDecodedInValuesOfAnyLength)
{
    std::string s = std::string(700, 'a') + "&quot;&amp;&amp;quot;";
    std::vector<char> buf(s.begin(), s.end());
    buf.push_back('\0');
    XMLReader::ParseXMLEntities(buf.data());
    EXPECT_EQ(std::string(buf.data()), std::string(700, 'a') + "\"&&quot;");
}

TEST_F(XMLReaderTest, OnlyWhitespace)
{
    EXPECT_TRUE(XMLReader::OnlyWhitespace(""));
    EXPECT_TRUE(XMLReader::OnlyWhitespace(" \t\r\n"));
    EXPECT_FALSE(XMLReader::OnlyWhitespace(" x "));
    EXPECT_FALSE(XMLReader::OnlyWhitespace("\v"));
}

}  // namespace

namespace {

// What the reader finds wrong with a document read to its end ("" when it reads whole).
std::string ProblemOf(const std::string &text)
{
    XMLReader reader;
    if (!reader.OpenFileInMemory(text.data(), (int)text.size()))
        return "(no open)";
    while (reader.ReadNextBlock()) {
    }
    return reader.GetProblem();
}

// The same, for a reader that stops as soon as the data are read (as the loaders do).
std::string ProblemAtEndOfData(const std::string &text)
{
    XMLReader reader;
    if (!reader.OpenFileInMemory(text.data(), (int)text.size()))
        return "(no open)";
    while (!reader.EndOfFile() && reader.ReadNextBlock()) {
    }
    return reader.GetProblem();
}

// Elements nested the given number deep, each closed.
std::string Nested(int depth)
{
    std::string text = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < depth; i++)
        text += "<e" + std::to_string(i) + " n=\"" + std::to_string(i) + "\">";
    for (int i = depth - 1; i >= 0; i--)
        text += "</e" + std::to_string(i) + ">";
    return text + "\n";
}

}  // namespace

// The nesting limit at its edge: 64 elements deep read whole, 65 are damaged.
TEST_F(XMLReaderTest, NestingIsHeldAtItsLimit)
{
    EXPECT_EQ(ProblemOf(Nested(XML_MAX_DEPTH)), "");
    EXPECT_EQ(ProblemOf(Nested(XML_MAX_DEPTH + 1)), "its elements are nested deeper than 64");
    EXPECT_EQ(ProblemOf(Nested(1)), "");
}

// A document with any one of its elements left open is damaged, whether the reader is
// read until it answers null or stopped at the end of the data; with every element closed
// it reads whole. Cases: every closing tag of documents of depth 1 to 8 taken off the end.
TEST_F(XMLReaderTest, AnyElementLeftOpenAtTheEndIsDamaged)
{
    for (int depth = 1; depth <= 8; depth++) {
        const std::string whole = Nested(depth);
        SCOPED_TRACE(whole);
        EXPECT_EQ(ProblemOf(whole), "");
        EXPECT_EQ(ProblemAtEndOfData(whole), "");
        for (int open = 1; open <= depth; open++) {
            // The last `open` closing tags are cut off, the blanks after them kept.
            size_t cut = whole.size() - 1;
            for (int k = 0; k < open; k++)
                cut = whole.rfind("</", cut - 1);
            const std::string text = whole.substr(0, cut) + "\n";
            const std::string said =
                "it ends with " + std::to_string(open) + " element" + (open == 1 ? "" : "s") + " not closed";
            EXPECT_EQ(ProblemOf(text), said) << text;
            EXPECT_EQ(ProblemAtEndOfData(text), said) << text;
            EXPECT_NE(ProblemAtEndOfData(whole.substr(0, cut)), "") << "cut right after a tag";
        }
    }
}

// After its root element a document holds only blanks, comments and processing
// instructions. The cases are generated: every whole document (each read clean alone)
// followed by every trailer, so that what follows the root is the file's only fault; a
// trailer at the very end of the data and one before a last comment alike, read to null
// and read until the end of the data as the loaders do.
TEST_F(XMLReaderTest, NothingButBlanksCommentsAndInstructionsFollowTheRoot)
{
    const char *const documents[] = {
        "<root/>",
        "<root><a/></root>",
        "<?xml version=\"1.0\"?>\n<!-- before --><root a=\"1\">\n\t<array id=\"A\"><node id=\"n\"/></array>\n</root>",
        "<root>text</root>",
    };
    for (const char *document : documents) {
        ASSERT_EQ(ProblemOf(document), "") << document;
        for (const testsupport::XmlTrailer &trailer : testsupport::XmlTrailers()) {
            for (const char *after : testsupport::XmlTrailerEndings()) {
                const std::string text = std::string(document) + trailer.text + after;
                SCOPED_TRACE(text);
                const std::string said = trailer.fine ? "" : testsupport::kAfterRoot;
                EXPECT_EQ(ProblemOf(text), said);
                EXPECT_EQ(ProblemAtEndOfData(text), said);
            }
        }
    }
}

// A NUL byte in the data is the document's fault, said as a NUL at its byte and line,
// wherever it stands (a number's value, a name, a text, between tags), and whether the
// reader reads to null or stops at the end of the data; the first one is said.
TEST_F(XMLReaderTest, ANulInTheDataIsSaidAsANulAtItsPlace)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<root>\n\t<array id=\"a\">\n\t\t<node id=\"n\" ";
    const std::string tail = " />\n\t</array>\n</root>\n";
    const std::string whole = head + "speed=\"0.5\"" + tail;
    ASSERT_EQ(ProblemOf(whole), "");
    for (size_t at = whole.find("<root>"); at < whole.size(); at++) {
        std::string text = whole;
        text.insert(at, 1, '\0');
        std::string twice = text;
        twice.insert(at + 2 < twice.size() ? at + 2 : at, 1, '\0');
        SCOPED_TRACE("a NUL at byte " + std::to_string(at));
        const int line = 1 + (int)std::count(whole.begin(), whole.begin() + (long)at, '\n');
        const std::string said = "it holds a NUL (byte 0) at byte " + std::to_string(at) + ", on line " +
                                 std::to_string(line);
        EXPECT_EQ(ProblemOf(text), said);
        EXPECT_EQ(ProblemAtEndOfData(text), said);
        EXPECT_EQ(ProblemOf(twice), said);
    }
}
