// Database files: the written XML layout byte for byte, random databases written and
// read back identical, the XML loader's handling of odd input, and the CSV reader.
#include "app/services/csvreader.h"
#include "app/services/dataman.h"
#include "app/services/prog.h"
#include "app/services/xmlreader.h"
#include "tests/app/services/data_fixture.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

using datatest::CountMessages;
using datatest::DataTest;

namespace {

class DbFilesTest : public DataTest {
protected:
    std::string Format(const DMDatabase &db)
    {
        // FormatXML hands back a heap buffer and its length. The string copies exactly length
        // bytes, so nothing depends on a terminating NUL, and the caller frees the buffer here.
        size_t length = 0;
        char *text = db.FormatXML(&length);
        std::string s(text, length);
        free(text);
        return s;
    }
    // Writes the text as a res:// file and loads it into a fresh database.
    void LoadText(DMDatabase &db, const std::string &file, const std::string &text)
    {
        // ASSERT_TRUE in a void helper returns only from the helper. A failed write or load marks
        // the test failed, but the caller goes on and compares whatever the database holds.
        ASSERT_TRUE(WriteNative(ResPath(file), text));
        ASSERT_TRUE(db.Load(("res://" + file).c_str()));
    }
};

// Arrays, nodes and pairs as one text, for comparing a database with its copy.
std::string Shape(const DMDatabase &db)
{
    // Each array becomes "[id]" and each of its nodes "{id|key=value|...}", with "(null)" for a
    // missing id, so a missing id and an empty one compare apart. For example, array A holding
    // node a with pairs id=a and k=1 gives "[A]{a|id=a|k=1}".
    std::string s;
    for (int a = 0; a < db.GetNumberOfArrays(); a++) {
        DMArray *array = db.GetArray(a);
        s += "[" + std::string(array->id ? array->id : "(null)") + "]";
        for (int n = 0; n < array->GetSize(); n++) {
            DMNode *node = array->GetNode(n);
            s += "{" + std::string(node->id ? node->id : "(null)");
            for (int p = 0; p < node->count; p++)
                s += "|" + std::string(node->pairs[p].key) + "=" + node->pairs[p].value;
            s += "}";
        }
    }
    return s;
}

// Every written file starts with this declaration and the opening root tag; the expected texts
// below add their arrays after it.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

TEST_F(DbFilesTest, TwoPairNodeLayout)
{
    DMDatabase db;
    // SetValue creates array A and node n1 as needed. The expected text shows the array opened
    // after a blank line, tab indents, and the node written self-closed on one line.
    db.SetValue("A", "n1", "v", "x");
    EXPECT_EQ(Format(db), std::string(kHead) +
                              "\n"
                              "\t<array id=\"A\">\n"
                              "\t\t<node id=\"n1\" v=\"x\" />\n"
                              "\t</array>\n"
                              "</root>\n");
    DMDatabase copy;
    // Reading the written text back must give the same arrays, nodes and pairs, so the layout is
    // one the loader accepts.
    LoadText(copy, "two.xml", Format(db));
    EXPECT_EQ(Shape(copy), Shape(db));
}

TEST_F(DbFilesTest, SixPairNodeLayout)
{
    DMDatabase db;
    // Five pairs plus the node's id make six attributes. The expected text shows such a tag split
    // over lines, one pair per line, while node m, with its id and one pair, stays on one line.
    for (const char *k : {"b", "c", "d", "e", "f"})
        db.SetValue("A", "n", k, k);
    db.SetValue("A", "m", "z", "1");
    EXPECT_EQ(Format(db), std::string(kHead) +
                              "\n"
                              "\t<array id=\"A\">\n"
                              "\t\t<node id=\"n\" \n\t\t b=\"b\" \n\t\t c=\"c\" \n\t\t d=\"d\" \n\t\t e=\"e\" \n\t\t "
                              "f=\"f\" \n\t\t />\n"
                              "\n"
                              "\t\t<node id=\"m\" z=\"1\" />\n"
                              "\t</array>\n"
                              "</root>\n");
    DMDatabase copy;
    LoadText(copy, "six.xml", Format(db));
    EXPECT_EQ(Shape(copy), Shape(db));
}

TEST_F(DbFilesTest, EscapedIdsAndValuesAndNullIdArray)
{
    DMDatabase db;
    // The expected text shows the escapes: a quote or backslash gets a backslash before it, &
    // becomes &amp;, and line feed, carriage return and tab become \n, \r and \t. So the literal
    // "&quot;" in the value is written as "&amp;quot;" and reads back unchanged rather than as a
    // quote.
    db.SetValue("a\"b", "q\"&\\", "v", "line\nfeed\r\ttab &quot; \\n");
    // The array added with a null id is written with an empty id attribute, while the bare DMArray
    // appended straight to the list below is written with no id at all. Both must still read back
    // to the same shape.
    db.AddArray(nullptr);
    DMArray *csv = new DMArray;
    db.arrays.InsertLast(csv);
    EXPECT_EQ(Format(db), std::string(kHead) +
                              "\n\t<array id=\"a\\\"b\">\n"
                              "\t\t<node id=\"q\\\"&amp;\\\\\" v=\"line\\nfeed\\r\\ttab &amp;quot; \\\\n\" />\n"
                              "\t</array>\n"
                              "\n\t<array id=\"\">\n\t</array>\n"
                              "\n\t<array>\n\t</array>\n"
                              "</root>\n");
    DMDatabase copy;
    LoadText(copy, "esc.xml", Format(db));
    EXPECT_EQ(Shape(copy), Shape(db));
}

TEST_F(DbFilesTest, UnwritableKeysAreLeftOutWithAPopup)
{
    DMDatabase db;
    DMNode *node = db.AddArray("A")->AddNode("n");
    // Each of these keys is empty or holds a space, =, quote, angle bracket, slash or tab.
    const char *bad[] = {"", "a b", "a=b", "a\"b", "a<b", "a>b", "a/b", "a\tb"};
    for (const char *k : bad)
        node->AppendPair(k, "v");
    node->AppendPair("ok", "1");
    std::string text = Format(db);
    // The node line must hold only the id and the ok pair; searching for that line leaves the rest
    // of the layout to the tests above.
    EXPECT_NE(text.find("\t\t<node id=\"n\" ok=\"1\" />\n"), std::string::npos) << text;
    // Every skipped key is reported exactly once, naming the key and the node's id.
    for (const char *k : bad)
        EXPECT_EQ(CountMessages(std::string("Skipping key '") + k + "' of node 'n': not writable.\n"), 1) << k;
}

// Random databases: keys from a safe alphabet, values of bytes 1-255 rich in quotes,
// backslashes, entities, comment openings and line breaks, up to 5000 characters.
TEST_F(DbFilesTest, RandomDatabasesReadBackIdentical)
{
    // A fixed seed makes every run build the same 30 databases, so a failing round can be
    // repeated.
    std::mt19937 rng(20240611);
    // These fragments each meet an escape or tokenizer rule: quotes, backslashes, entities,
    // comment markers, tag ends and line breaks.
    const char *pieces[] = {"\"", "\\", "&quot;", "&amp;", "<!--", "-->", "\n", "\r\n", "\t", " ", "<", ">", "/>", "=",
                            "\\\"", "&", "\\n"};
    auto value = [&](size_t max) {
        std::string v;
        // The length is drawn from 0 to max. One step in three appends a fragment and the others
        // one byte from 1 to 255, never NUL, since values pass as C strings. A fragment can
        // overshoot, so the result is cut to max: with max 60 and length 58, a six-byte "&quot;"
        // added at size 57 gives 63, which is cut back to 60.
        size_t length = rng() % (max + 1);
        while (v.size() < length) {
            if (rng() % 3 == 0)
                v += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            else
                v += (char)(1 + rng() % 255);
        }
        return v.substr(0, max);
    };
    // The key alphabet leaves out space, =, quote, angle brackets, slash and tab, which the writer
    // skips with a message.
    const std::string key_chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-:!?#$%()[]{}";
    auto key = [&]() {
        std::string k;
        // Keys are one to twelve characters long, so a key is never empty.
        int n = 1 + rng() % 12;
        for (int i = 0; i < n; i++)
            k += key_chars[rng() % key_chars.size()];
        return k;
    };
    for (int round = 0; round < 30; round++) {
        SCOPED_TRACE(round);
        DMDatabase db;
        // Each round has one to four arrays, up to five nodes per array and up to eight random
        // pairs per node. One value in four may run up to 5000 characters.
        int arrays = 1 + rng() % 4;
        for (int a = 0; a < arrays; a++) {
            // Array ids are random values too, so they can be empty or full of escapes.
            DMArray *array = db.AddArray(value(40).c_str());
            int nodes = rng() % 6;
            for (int n = 0; n < nodes; n++) {
                DMNode *node = array->AddNode(nullptr);
                int pairs = rng() % 9;
                for (int p = 0; p < pairs; p++) {
                    std::string k = key(), v = value(rng() % 4 == 0 ? 5000 : 60);
                    // A random key spelling id would clash with the id pair appended below, so it
                    // is renamed.
                    if (k == "id")
                        k = "idx";
                    node->AppendPair(k.c_str(), v.c_str());
                }
                // Half the nodes get an id both as a pair and as node->id, the form a loaded node
                // takes, as the loader test's expected shape shows.
                if (rng() % 2) {
                    std::string id = value(30);
                    node->AppendPair("id", id.c_str());
                    node->id = strdup(id.c_str());
                }
            }
        }
        DMDatabase copy;
        std::string file = "random" + std::to_string(round) + ".xml";
        LoadText(copy, file, Format(db));
        EXPECT_EQ(Shape(copy), Shape(db));
        // Besides matching, the copy must not have flagged a parse error.
        EXPECT_FALSE(copy.HadParseError());
    }
    // No round may have logged a parsing error.
    EXPECT_EQ(datatest::CountContaining("Parsing error"), 0);
}

TEST_F(DbFilesTest, LoaderSkipsWhatIsNotANodeAndReadsText)
{
    DMDatabase db;
    // The expected shape pins what the loader does with odd content. Stray text and the other
    // element add nothing, and node a keeps its id as a pair. An empty node with no id follows a,
    // text inside node t becomes a DATA pair, and node b is taken from inside the other element.
    // Only two arrays result, the second with no id, holding the v=1 node.
    LoadText(db, "odd.xml",
             "<?xml version=\"1.0\"?>\n<root>\n"
             "<array id=\"A\">\n"
             "  stray text\n"
             "  <other x=\"1\"/>\n"
             "  <node id=\"a\" k=\"1\"></node>\n"
             "  <node id=\"t\">some text</node>\n"
             "  <other><node id=\"b\"/></other>\n"
             "</array>\n"
             "<array/>\n"
             "<array>\n<node v=\"1\"/>\n</array>\n"
             "</root>\n");
    EXPECT_EQ(Shape(db), "[A]{a|id=a|k=1}{(null)}{t|id=t|DATA=some text}{b|id=b}[(null)]{(null)|v=1}");
    // Five nodes in two arrays are counted, matching the shape.
    EXPECT_EQ(CountMessages("2 Arrays loaded with total 5 nodes.\n"), 1);
    EXPECT_FALSE(db.HadParseError());
}

TEST_F(DbFilesTest, ArrayBeforeTheSecondBlockIsLost)
{
    DMDatabase db;
    // With no declaration or root element, the first array is dropped and only B is read.
    LoadText(db, "early.xml", "<array id=\"A\"><node id=\"x\"/></array><array id=\"B\"><node id=\"y\"/></array>\n");
    EXPECT_EQ(Shape(db), "[B]{y|id=y}");
}

TEST_F(DbFilesTest, DamagedFilesAreReportedAsParseErrors)
{
    // Each case is a file cut off or not XML. The message is checked only where one is given; the
    // other cases must just set the parse flag.
    struct Case {
        const char *label;
        const char *text;
        const char *message;
    } cases[] = {
        {"node at the end of the data", "<?xml?>\n<root>\n<array id=\"A\">\n<node id=\"a\"/>\n",
         "Error parsing file 'res://cut.xml'\n"},
        {"array cut short", "<?xml?>\n<root>\n<array id=\"A\">\n", nullptr},
        {"tag cut short", "<?xml?>\n<root>\n<array id=\"A\">\n</array>\n</ro", nullptr},
        {"not XML", "garbage", "XML Array File 'res://cut.xml' is damaged: it is not XML!\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Messages are cleared per case so each count sees only this load.
        datatest::ClearMessages();
        ASSERT_TRUE(WriteNative(ResPath("cut.xml"), c.text));
        DMDatabase db;
        db.Load("res://cut.xml");
        EXPECT_TRUE(db.HadParseError());
        if (c.message) {
            EXPECT_EQ(CountMessages(c.message), 1) << datatest::Dump();
        }
    }
    // A file with the same start, closed properly, loads without the flag.
    DMDatabase whole;
    LoadText(whole, "whole.xml", "<?xml?>\n<root>\n<array id=\"A\">\n</array>\n</root>\n");
    EXPECT_FALSE(whole.HadParseError());
}

// A file of the program's that is there and does not read whole (cut short, elements
// nested without end or left open) is said once in every run, with its name and why: a
// developer's popup in developer runs, an error line of the log in the others. A
// player's file is said by the service that owns it, not here. The reading stays
// bounded by the file.
TEST_F(DbFilesTest, ADamagedProgramFileIsSaidInEveryRun)
{
    // This builds 300,000 opened elements, far past the depth of 64 that the message names.
    // open_nodes does the same with node tags, then closes only the array and the root.
    std::string deep = "<?xml?>\n<root>\n<array id=\"A\">\n";
    for (int i = 0; i < 300000; i++)
        deep += "<a>";
    std::string open_nodes = "<?xml?>\n<root>\n<array id=\"A\">\n";
    for (int i = 0; i < 300000; i++)
        open_nodes += "<node id=\"x\">";
    open_nodes += "</array>\n</root>\n";
    const struct {
        const char *label;
        std::string text;
        const char *said;
    } cases[] = {
        {"nested 300,000 deep", deep, "is damaged: its elements are nested deeper than 64!\n"},
        {"300,000 nodes left open", open_nodes, "is damaged: its elements are nested deeper than 64!\n"},
        {"cut short", "<?xml?>\n<root>\n<array id=\"A\">\n<node id=\"a\"/>\n<no",
         "is damaged: it ends inside a tag or a text!\n"},
        {"closed too soon", "<?xml?>\n<root>\n<array id=\"A\">\n<node id=\"a\"/>\n",
         "is damaged: it ends with 2 elements not closed!\n"},
        {"three left open", "<?xml?>\n<root>\n<array id=\"A\">\n</array>\n<b><c>\n",
         "is damaged: it ends with 3 elements not closed!\n"},
    };
    ASSERT_TRUE(WriteNative(UserPath("damaged.xml"), deep));
    for (const auto &c : cases) {
        for (int developer = 0; developer < 2; developer++) {
            SCOPED_TRACE(std::string(c.label) + (developer ? " (developer run)" : " (plain run)"));
            // Each case is loaded once as a plain run and once as a developer run; the mode is set
            // back to 1 after the loop.
            prog.parms.developer_mode = (uint8_t)developer;
            ASSERT_TRUE(WriteNative(ResPath("damaged.xml"), c.text));
            datatest::ClearMessages();
            DMDatabase db;
            db.Load("res://damaged.xml");
            EXPECT_TRUE(db.HadParseError());
            const std::string said = std::string("XML Array File 'res://damaged.xml' ") + c.said;
            // Damage returns the reason alone, and the pointer skips the "is damaged: " prefix.
            // For the cut-short case, both sides read "it ends inside a tag or a text!\n".
            EXPECT_EQ(db.Damage() + "!\n", c.said + strlen("is damaged: "));
            // What reaches the log: the popup in a developer run (the engine filters it
            // out in the others), else the error line.
            const auto logged = [&](const std::string &text) {
                // Counts the messages with exactly this text that are a level 1 popup in a
                // developer run, or a level 2 debug line in a plain one.
                int n = 0;
                for (const datatest::Message &m : datatest::Messages())
                    n += m.text == text && (developer ? m.kind == "popup" && m.level == 1
                                                      : m.kind == "debug" && m.level == 2);
                return n;
            };
            EXPECT_EQ(logged(said), 1) << datatest::Dump();
            // A plain run records the text twice, as the error line and as the popup the engine
            // drops; a developer run records it once.
            EXPECT_EQ(datatest::CountMessages(said), developer ? 1 : 2) << datatest::Dump();

            datatest::ClearMessages();
            DMDatabase players;
            players.Load("user://damaged.xml");
            EXPECT_TRUE(players.HadParseError());
            EXPECT_EQ(logged("XML Array File 'user://damaged.xml' is damaged: its elements are nested deeper than 64!\n"),
                      developer)
                << datatest::Dump();
        }
    }
    // Later tests expect developer mode on.
    prog.parms.developer_mode = 1;
}

// "Not found" is said only for what is missing: a file that is there and does not load
// says why (a folder in its place, too large to read, not XML), and once.
TEST_F(DbFilesTest, ArrayFileWordsFollowWhatIsThere)
{
    // Each file stands for one way to fail: a folder where the file should be, a file too large to
    // read, text that is not XML, and a plain file used as a folder in a path.
    ASSERT_EQ(mkdir(ResPath("folder.xml").c_str(), 0755), 0);
    ASSERT_TRUE(WriteNative(ResPath("large.xml"), "<"));
    // 3ll << 30 is 3,221,225,472 bytes, and the expected message for this file is "File too
    // large".
    ASSERT_EQ(truncate(ResPath("large.xml").c_str(), 3ll << 30), 0);  // sparse: no disk taken
    ASSERT_TRUE(WriteNative(ResPath("text.xml"), "plain words"));
    ASSERT_TRUE(WriteNative(ResPath("plain"), "a file, not a folder"));
    const struct {
        const char *file, *message;
    } kCases[] = {
        {"res://missing.xml", "XML Array File 'res://missing.xml' not found!\n"},
        {"res://plain/inside.xml", "XML Array File 'res://plain/inside.xml' not found!\n"},
        {"res://folder.xml",
         "XML Array File 'res://folder.xml' cannot be read (it is a folder, not a file: Is a directory)!\n"},
        {"res://large.xml", "XML Array File 'res://large.xml' cannot be read (File too large)!\n"},
        {"res://text.xml", "XML Array File 'res://text.xml' is damaged: it is not XML!\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.file);
        datatest::ClearMessages();
        DMDatabase db;
        EXPECT_FALSE(db.Load(c.file));
        // Every failing load states its reason once, and only one message mentions an array file,
        // so no "not found" follows another reason.
        EXPECT_EQ(CountMessages(c.message), 1) << datatest::Dump();
        int arrays_said = 0;
        for (const datatest::Message &m : datatest::Messages())
            arrays_said += m.text.find("Array File") != std::string::npos;
        EXPECT_EQ(arrays_said, 1) << datatest::Dump();
    }
}

TEST_F(DbFilesTest, LoadAndSaveNamesAndEndings)
{
    DMDatabase db;
    // A name with no known ending fails to load but is still kept as the database's name; a null
    // name leaves the name empty.
    EXPECT_FALSE(db.Load("a.x"));
    EXPECT_STREQ(db.name, "a.x");
    EXPECT_FALSE(db.Load(nullptr));
    EXPECT_STREQ(db.name, "");
    ASSERT_TRUE(WriteNative(ResPath("upper.XML"), "<?xml?>\n<root>\n<array id=\"U\"></array>\n</root>\n"));
    ASSERT_TRUE(WriteNative(ResPath("data.DAT"), "<?xml?>\n<root>\n<array id=\"D\"></array>\n</root>\n"));
    // Endings match in either case, and .DAT reads as XML. A second Load adds its arrays after
    // those already held, giving [U][D].
    EXPECT_TRUE(db.Load("res://upper.XML"));
    EXPECT_TRUE(db.Load("res://data.DAT"));
    EXPECT_EQ(Shape(db), "[U][D]");
    // Saving fails for a null name, for an unknown ending and for a .dat name, the last with a
    // message listing .csv and .xml; a .csv save fails as well.
    EXPECT_FALSE(db.Save(nullptr));
    EXPECT_FALSE(db.Save("a.x"));
    EXPECT_FALSE(db.Save("user://save.dat"));
    EXPECT_EQ(CountMessages("Unknown database file type 'user://save.dat'.\nSupported formats are: .csv .xml"), 1);
    EXPECT_FALSE(db.Save("user://save.csv"));
    EXPECT_EQ(datatest::Messages().size(), 4u) << datatest::Dump();  // two loads' lines and two popups
}

// --- CSV

TEST_F(DbFilesTest, CsvTwoColumnsTwoRecords)
{
    // The first line names the columns, and each later line becomes a node with those names as
    // keys. The array gets no id, and line-feed and carriage-return line ends give the same
    // result.
    for (const char *text : {"name;hp\ntank;300\njeep;90\n", "name;hp\r\ntank;300\r\njeep;90\r\n"}) {
        SCOPED_TRACE(text);
        DMDatabase db;
        LoadText(db, "units.csv", text);
        EXPECT_EQ(Shape(db), "[(null)]{(null)|name=tank|hp=300}{(null)|name=jeep|hp=90}");
        EXPECT_EQ(CountMessages("1 CSV Arrays loaded with total 2 nodes.\n"), 1);
        // Messages are cleared so the next text's count starts from zero.
        datatest::ClearMessages();
    }
}

TEST_F(DbFilesTest, CsvEdgeCases)
{
    struct Case {
        const char *label;
        const char *text;
        const char *shape;
    } cases[] = {
        {"last field of one digit without a line feed", "a;b\nx;1", "[(null)]{(null)|a=x|b=}"},
        {"last field of two digits without a line feed", "a;b\nx;12", "[(null)]{(null)|a=x|b=12}"},
        {"fields are taken in turn across lines", "a;b\n1\n2;3;4\n", "[(null)]{(null)|a=1|b=2}{(null)|a=3|b=4}"},
        {"trailing empty line makes an empty node", "a;b\nx;y\n\n", "[(null)]{(null)|a=x|b=y}{(null)|a=|b=}"},
        {"no columns reads nothing", "abc", "[(null)]"},
        {"header only", "a;b\n", "[(null)]"},
    };
    // The cases show fields taken one after another regardless of line breaks, so a short line
    // borrows from the next one and an extra field starts the next node. A trailing empty line
    // still makes a node of empty values, and a lone word or a lone header line gives an array
    // with no nodes.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        DMDatabase db;
        LoadText(db, "edge.csv", c.text);
        EXPECT_EQ(Shape(db), c.shape);
    }
    DMDatabase missing;
    // A missing CSV file fails and is reported once in the CSV wording.
    EXPECT_FALSE(missing.Load("res://none.csv"));
    EXPECT_EQ(CountMessages("CSV Array File 'res://none.csv' not found!\n"), 1);
}

TEST_F(DbFilesTest, CsvReaderCalls)
{
    // The header has three columns, followed by one record: an integer, a float and a
    // 600-character field longer than the buffer.
    ASSERT_TRUE(WriteNative(ResPath("r.csv"), "one;two;three\n7;2.5;" + std::string(600, 'z') + "\n"));
    CSVReader reader;
    char buf[8];
    // Reading before OpenFile gives null.
    EXPECT_EQ(reader.ReadNextAsString(buf, sizeof buf), nullptr);  // nothing open
    ASSERT_TRUE(reader.OpenFile("res://r.csv"));
    EXPECT_EQ(reader.GetNumberOfColumns(), 3);
    EXPECT_STREQ(reader.GetColumnName(2), "three");
    EXPECT_EQ(reader.GetColumnName(3), nullptr);
    EXPECT_EQ(reader.GetColumnName(-1), nullptr);
    // A null buffer or a zero size gives null without consuming a field, since the next read still
    // returns the first field, 7.
    EXPECT_EQ(reader.ReadNextAsString(nullptr, 8), nullptr);
    EXPECT_EQ(reader.ReadNextAsString(buf, 0), nullptr);
    EXPECT_EQ(reader.ReadNextAsInt(), 7);
    EXPECT_FLOAT_EQ(reader.ReadNextAsFloat(), 2.5f);
    // The 600-character field is cut to seven characters plus the terminating NUL in the
    // eight-byte buffer.
    EXPECT_STREQ(reader.ReadNextAsString(buf, sizeof buf), "zzzzzzz");  // cut to the buffer
    EXPECT_TRUE(reader.EndOfFile());
    // Past the end, an integer read gives 0.
    EXPECT_EQ(reader.ReadNextAsInt(), 0);
    reader.CloseFile();
    // Closing forgets the header, so the column count drops to 0.
    EXPECT_EQ(reader.GetNumberOfColumns(), 0);
    EXPECT_FALSE(reader.OpenFile("res://none.csv"));
}

}  // namespace

// The writer's largest values: every value, id and array id past the reader's block,
// escapes that lengthen a value past it, many long values in one node, the longest keys
// and more pairs than a tag holds. Each is written held so the reader reads the file
// whole and gets what the program holds; each hold is said once, and a second save
// says nothing and writes the same bytes.
TEST_F(DbFilesTest, LargestValuesAreHeldToWhatReadsBackWhole)
{
    // 2u << 20 is 2,097,152 characters, used wherever a case needs one value past the reader's
    // block.
    const std::string huge(2u << 20, 'N');
    // Each case fills a fresh database and gives the number of hold messages its save must log.
    struct Case {
        const char *what;
        void (*fill)(DMDatabase &db, const std::string &huge);
        int holds;
    };
    const Case cases[] = {
        {"a value past the block",
         [](DMDatabase &db, const std::string &huge) { db.SetValue("!INFO", "name", "value", huge.c_str()); }, 1},
        {"escapes past the block",
         [](DMDatabase &db, const std::string &) {
             // 150,000 ampersands written as &amp; and 300,000 quotes written with a backslash
             // grow 450,000 characters to 1,350,000 written bytes.
             db.SetValue("C", "a", "k", (std::string(150000, '&') + std::string(300000, '"')).c_str());
         },
         1},
        {"many long values share it",
         [](DMDatabase &db, const std::string &) {
             // The short pair stays whole, while the 40 values of 60,000 characters, 2,400,000 in
             // all, are each held once.
             db.SetValue("C", "a", "short", "whole");
             for (int i = 0; i < 40; i++)
                 db.SetValue("C", "a", ("k" + std::to_string(i)).c_str(), std::string(60000, 'v').c_str());
         },
         40},
        {"a node id past the block",
         [](DMDatabase &db, const std::string &huge) { db.SetValue("STATS", huge.c_str(), "int", "7"); }, 1},
        {"an array id past the block",
         [](DMDatabase &db, const std::string &huge) { db.SetValue(huge.c_str(), "a", "k", "v"); }, 1},
        {"more pairs than a tag holds",
         [](DMDatabase &db, const std::string &) {
             // 300 pairs plus the id pair make 301 attributes, and those past XML_MAX_ATTRIBUTES
             // are each reported, which gives the count below.
             for (int i = 0; i < 300; i++)
                 db.SetValue("C", "a", ("k" + std::to_string(i)).c_str(), "v");
         },
         300 + 1 - XML_MAX_ATTRIBUTES},  // the node's own id pair counts
        {"the longest keys",
         [](DMDatabase &db, const std::string &) {
             // With the id pair, these keys fill a tag to exactly XML_MAX_ATTRIBUTES, and each
             // long pair is held once.
             for (int i = 0; i < XML_MAX_ATTRIBUTES - 1; i++)
                 db.SetValue("C", "a", (std::to_string(i) + std::string(4000, 'k')).c_str(),
                             std::string(10000, 'v').c_str());
         },
         XML_MAX_ATTRIBUTES - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        datatest::ClearMessages();
        DMDatabase db;
        c.fill(db, huge);
        // Saving holds the database in place, so afterwards the file, the held db and the reread
        // copy must all agree.
        ASSERT_TRUE(db.Save("user://largest.xml"));
        EXPECT_EQ(datatest::CountContaining("so that it reads back whole") +
                      datatest::CountContaining("pairs a node holds"),
                  c.holds)
            << datatest::Dump().substr(0, 4000);
        const std::string written = ReadNative(UserPath("largest.xml"));
        DMDatabase read;
        ASSERT_TRUE(read.Load("user://largest.xml"));
        EXPECT_FALSE(read.HadParseError());
        EXPECT_EQ(datatest::CountContaining("Parsing error"), 0) << datatest::Dump().substr(0, 2000);
        // Comparing with == inside EXPECT_TRUE keeps multi-megabyte shapes out of the failure
        // text; only their sizes are printed.
        EXPECT_TRUE(Shape(read) == Shape(db)) << Shape(read).size() << " read, " << Shape(db).size() << " held";
        datatest::ClearMessages();
        // A second save of the held database must log no hold and write identical bytes.
        ASSERT_TRUE(db.Save("user://largest.xml"));
        EXPECT_EQ(datatest::CountContaining("reads back whole"), 0);
        EXPECT_TRUE(ReadNative(UserPath("largest.xml")) == written);
    }
    // Held no shorter than the block leaves: a lone value keeps all but the tag's frame.
    DMDatabase one;
    one.SetValue("!INFO", "name", "value", huge.c_str());
    // HoldToReader applies the hold without saving, and the kept value must stay longer than
    // XML_MAX_BLOCK minus 100.
    one.HoldToReader("user://one.xml");
    EXPECT_GT(strlen(one.GetValue("!INFO", "name", "value")), (size_t)XML_MAX_BLOCK - 100);
}
