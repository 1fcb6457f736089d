// Data-manifest databases: loading engine XML into arrays and nodes, the writer's
// exact layout and escapes, edits and lookups, the locked registry and the manifest.
#include "tests/core/data/data_fixture.h"

#include "core/data/dataman.h"

#include <string.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace datatest;

namespace {

// Releases every registered database after each test, while the engine is still up. The registry
// then starts empty for the next test, which the database counts in the registry tests depend on.
class Databases : public EngineUp {
protected:
    void TearDown() override
    {
        ov_dman.ReleaseAll();
        EngineUp::TearDown();
    }
};

// Array ids in order, with a null id shown as "<null>" so it differs from an empty id "".
std::vector<std::string> ArrayIds(const OV_DMDatabase &db)
{
    std::vector<std::string> ids;
    for (int i = 0; i < db.GetNumberOfArrays(); i++)
        ids.push_back(db.GetArray(i)->id ? db.GetArray(i)->id : "<null>");
    return ids;
}

// Every pair of a node as "key=value", in order.
std::vector<std::string> Pairs(const OV_DMNode *node)
{
    std::vector<std::string> out;
    // Keys and values are read as they are stored. The same node read twice gives the same list.
    for (int i = 0; i < node->count; i++)
        out.push_back(std::string(node->pairs[i].key) + "=" + node->pairs[i].value);
    return out;
}

// The exact declaration the writer emits, as SavedLayoutIsExact shows. Tests prepend it to build
// files like saved ones.
const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n";

}  // namespace

// A node keeps every attribute as a pair, repeated ids included. The last id becomes the node id:
// the first node is found by "b" and not by "a". An upper-case ID attribute also sets the id, as
// the second node ("c") shows.
TEST_F(Databases, NodeTakesEveryAttributeAndItsLastIdIsTheId)
{
    WriteFile("app/native/ids.xml", std::string(kDeclaration) +
                                        "<root>\n<array id=\"A\">\n<node id=\"a\" id=\"b\" x=\"1\"/>\n"
                                        "<node ID=\"c\" y=\"2\"/>\n</array>\n</root>\n");
    OV_DMDatabase db;
    ASSERT_TRUE(db.Load("res://ids.xml"));
    // The database name is the path exactly as passed to Load.
    EXPECT_STREQ(db.name, "res://ids.xml");
    OV_DMArray *a = db.GetArray("A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetSize(), 2);
    EXPECT_STREQ(a->GetNode(0)->id, "b");
    EXPECT_EQ(Pairs(a->GetNode(0)), (std::vector<std::string>{"id=a", "id=b", "x=1"}));
    EXPECT_STREQ(a->GetNode(1)->id, "c");
    EXPECT_EQ(a->GetNode("b"), a->GetNode(0));
    EXPECT_EQ(a->GetNode("a"), nullptr);
    EXPECT_TRUE(Logged("1 Arrays loaded with total 2 nodes."));
}

// An id attribute that is empty gives the array the id "". An array with no id attribute gets a
// null id. GetArray(nullptr) finds the null one and GetArray("") the empty one.
TEST_F(Databases, ArrayWithoutIdIsFoundByNullId)
{
    WriteFile("app/native/noid.xml",
              std::string(kDeclaration) + "<root>\n<array id=\"\">\n</array>\n<array>\n<node id=\"n\"/>\n</array>\n</root>\n");
    OV_DMDatabase db;
    ASSERT_TRUE(db.Load("res://noid.xml"));
    EXPECT_EQ(ArrayIds(db), (std::vector<std::string>{"", "<null>"}));
    EXPECT_EQ(db.GetArray(nullptr), db.GetArray(1));
    EXPECT_EQ(db.GetArray(""), db.GetArray(0));
    EXPECT_EQ(db.GetArraySize(nullptr), 1);
}

// Element text becomes a pair with key DATA. An element with no text gets no DATA pair. The
// self-closing node after them still loads as the third node.
TEST_F(Databases, NodeTextBecomesItsDataPair)
{
    WriteFile("app/native/text.xml", std::string(kDeclaration) +
                                         "<root>\n<array id=\"A\">\n<node id=\"t\">some text</node>\n"
                                         "<node id=\"e\"></node>\n<node id=\"after\"/>\n</array>\n</root>\n");
    OV_DMDatabase db;
    ASSERT_TRUE(db.Load("res://text.xml"));
    OV_DMArray *a = db.GetArray("A");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->GetSize(), 3) << "an end tag with nothing before it adds no node";
    EXPECT_EQ(Pairs(a->GetNode(0)), (std::vector<std::string>{"id=t", "DATA=some text"}));
    EXPECT_EQ(Pairs(a->GetNode(1)), (std::vector<std::string>{"id=e"}));
    EXPECT_STREQ(a->GetNode(2)->id, "after");
}

// Each case loads arrays A and B whatever precedes them: a declaration, a root element, both,
// neither, or a comment. In the last case a self-closing array E comes first, is kept as an empty
// array, and does not stop A and B from loading.
TEST_F(Databases, OnlyDeclarationAndRootAreSkippedAtTheStart)
{
    const std::string arrays = "<array id=\"A\">\n<node id=\"1\"/>\n</array>\n<array id=\"B\">\n</array>\n";
    struct Case {
        std::string xml;
        std::vector<std::string> ids;
    } cases[] = {
        {kDeclaration + std::string("<root>\n") + arrays + "</root>\n", {"A", "B"}},
        {"<root>\n" + arrays + "</root>\n", {"A", "B"}},
        {arrays, {"A", "B"}},
        {kDeclaration + arrays, {"A", "B"}},
        {"<!-- about -->\n" + arrays, {"A", "B"}},
        {kDeclaration + std::string("<root>\n<array id=\"E\"/>\n") + arrays + "</root>\n", {"E", "A", "B"}},
    };
    // Numbers the file names so each case reads its own file.
    int n = 0;
    for (const Case &c : cases) {
        std::string name = "skip" + std::to_string(n++) + ".xml";
        WriteFile("app/native/" + name, c.xml);
        OV_DMDatabase db;
        ASSERT_TRUE(db.Load(("res://" + name).c_str()));
        EXPECT_EQ(ArrayIds(db), c.ids) << c.xml;
        EXPECT_EQ(db.GetArraySize("A"), 1) << c.xml;
    }
}

// The file ends with no closing tags. Load still returns true, logs a parsing error naming the
// file, and keeps the node read before the end.
TEST_F(Databases, NodeAtTheEndOfTheDataIsAParsingError)
{
    WriteFile("app/native/trunc.xml", std::string(kDeclaration) + "<root>\n<array id=\"A\">\n<node id=\"x\"/>\n");
    OV_DMDatabase db;
    ASSERT_TRUE(db.Load("res://trunc.xml"));
    EXPECT_TRUE(Logged("OV: Error parsing file 'res://trunc.xml'"));
    EXPECT_EQ(db.GetArraySize("A"), 1);
    EXPECT_TRUE(Logged("1 Arrays loaded with total 1 nodes."));
}

// Pins the writer byte for byte. Each array begins with a blank line. Node n1, with two pairs
// besides its id, is written on one line. Node n2, with three, gets each pair on its own indented
// line and a blank line after it. Array B has no nodes and is written as just its open and close
// tags.
TEST_F(Databases, SavedLayoutIsExact)
{
    OV_DMDatabase db;
    db.SetValue("A", "n1", "x", "1");
    db.SetValue("A", "n1", "y", "2");
    db.SetValue("A", "n2", "a", "1");
    db.SetValue("A", "n2", "b", "2");
    db.SetValue("A", "n2", "c", "3");
    db.AddArray("B");
    ASSERT_TRUE(db.Save("saved.xml"));
    std::string expected = std::string(kDeclaration) +
                           "<root>\n"
                           "\n\t<array id=\"A\">\n"
                           "\t\t<node id=\"n1\" x=\"1\" y=\"2\" />\n"
                           "\t\t<node id=\"n2\" \n\t\t a=\"1\" \n\t\t b=\"2\" \n\t\t c=\"3\" \n\t\t />\n\n"
                           "\t</array>\n"
                           "\n\t<array id=\"B\">\n"
                           "\t</array>\n"
                           "</root>\n";
    EXPECT_EQ(ReadFile("saved.xml"), expected);
}

// Values with quotes, backslashes, line ends, tabs, markup, bytes above 127, and text that looks
// like attributes must all load back unchanged.
TEST_F(Databases, SaveAndLoadKeepValuesWithQuotesBackslashesAndLineBreaks)
{
    const std::vector<std::string> values = {
        "say \"hi\"", "C:\\dir\\", "two\nlines", "cr\rlf\r\n", "tab\there", "\\\"", "\\\\\"\"", "<&amp;>", "", " spaced ",
        "iso \xE4\xF6", "/>", "a=b c=d",
    };
    OV_DMDatabase db;
    // An array id with a quote and a backslash, plus an anonymous node with no pairs. Both must
    // survive the round trip.
    OV_DMArray *odd = db.AddArray("odd \"id\"\\");
    odd->AddNode(nullptr);
    for (size_t i = 0; i < values.size(); i++) {
        std::string node = "n" + std::to_string(i);
        db.SetValue("values", node.c_str(), "v", values[i].c_str());
        // The pair after each odd value shows that an escape did not swallow or split the
        // attribute that follows.
        db.SetValue("values", node.c_str(), "w", "after");
    }
    // Inserted straight into db.arrays so its id stays null. AddArray(nullptr) would give ""
    // instead, as ArrayAndDatabaseEdits shows.
    OV_DMArray *unnamed = new OV_DMArray();  // an array without id, as a file without one gives
    unnamed->SetValue("u", "k", "line\nbreak");
    db.arrays.InsertLast(unnamed);

    ASSERT_TRUE(db.Save("app/native/roundtrip.xml"));
    std::string file = ReadFile("app/native/roundtrip.xml");
    // Quotes inside a value are written as backslash-quote.
    EXPECT_NE(file.find("v=\"say \\\"hi\\\"\""), std::string::npos) << file;
    EXPECT_EQ(file.find("two\nlines"), std::string::npos) << "line feeds are written escaped";

    OV_DMDatabase back;
    ASSERT_TRUE(back.Load("res://roundtrip.xml"));
    ASSERT_EQ(back.GetNumberOfArrays(), db.GetNumberOfArrays());
    for (int a = 0; a < db.GetNumberOfArrays(); a++) {
        OV_DMArray *x = db.GetArray(a), *y = back.GetArray(a);
        // Whether an id is null must survive saving and loading, not only its text.
        ASSERT_EQ(x->id == nullptr, y->id == nullptr) << a;
        if (x->id) {
            EXPECT_STREQ(x->id, y->id);
        }
        ASSERT_EQ(x->GetSize(), y->GetSize()) << a;
        for (int n = 0; n < x->GetSize(); n++) {
            EXPECT_EQ(Pairs(x->GetNode(n)), Pairs(y->GetNode(n))) << a << "/" << n;
            EXPECT_EQ(x->GetNode(n)->id == nullptr, y->GetNode(n)->id == nullptr);
        }
    }
    for (size_t i = 0; i < values.size(); i++) {
        std::string node = "n" + std::to_string(i);
        EXPECT_EQ(std::string(back.GetValue("values", node.c_str(), "v")), values[i]) << i;
        EXPECT_STREQ(back.GetValue("values", node.c_str(), "w"), "after") << i;
    }
}

// "Not found" is said only for what is missing: a file that is there and does not load
// says why (a folder in its place, not XML).
TEST_F(Databases, ArrayFileWordsFollowWhatIsThere)
{
    // A directory standing at the file's name.
    ASSERT_EQ(mkdir("app/native/folder.xml", 0755), 0);
    WriteFile("app/native/words.xml", "plain words");
    const struct {
        const char *file, *said;
    } kCases[] = {
        {"res://absent.xml", "OV_XML Array File 'res://absent.xml' not found!"},
        {"res://folder.xml", "OV_XML Array File 'res://folder.xml' cannot be read (Is a directory)."},
        {"res://words.xml", "OV_XML Array File 'res://words.xml' is damaged: it is not XML."},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.file);
        OV_DMDatabase db;
        EXPECT_FALSE(db.Load(c.file));
        // Each failing file logs its own reason exactly once.
        EXPECT_EQ(CountLogged(c.said), 1);
        // Only the absent file says "not found". The directory and the non-XML file do not.
        EXPECT_EQ(CountLogged(std::string("Array File '") + c.file + "' not found!"),
                  strcmp(c.file, "res://absent.xml") == 0 ? 1 : 0);
    }
}

// GetDatabase on a missing file still returns a registered, empty database and logs "not found".
// The registry does not read the file again once it appears, and names match ignoring case. Only
// after ReleaseDatabase, itself called with a different case, does the next GetDatabase read the
// file.
TEST_F(Databases, RegistryLoadsOnceAndComparesNamesIgnoringCase)
{
    OV_DMDatabase *missing = ov_dman.GetDatabase("res://later.xml");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetNumberOfArrays(), 0);
    EXPECT_TRUE(Logged("OV: OV_XML Array File 'res://later.xml' not found!"));
    WriteFile("app/native/later.xml", "<array id=\"A\">\n<node id=\"n\" k=\"v\"/>\n</array>\n");
    EXPECT_EQ(ov_dman.GetDatabase("res://later.xml"), missing) << "the registered database is not read again";
    EXPECT_EQ(ov_dman.GetDatabase("RES://Later.XML"), missing);
    EXPECT_EQ(missing->GetNumberOfArrays(), 0);

    ov_dman.ReleaseDatabase("res://LATER.xml");
    OV_DMDatabase *loaded = ov_dman.GetDatabase("res://later.xml");
    EXPECT_EQ(loaded->GetNumberOfArrays(), 1);
    EXPECT_STREQ(ov_dman.GetValue("res://later.xml", "A", "n", "k"), "v");
    // Nodes can also be addressed by index. Index 1 is past the single node and gives null.
    EXPECT_STREQ(ov_dman.GetValue("res://later.xml", "A", 0, "k"), "v");
    EXPECT_EQ(ov_dman.GetValue("res://later.xml", "A", 1, "k"), nullptr);
    EXPECT_EQ(ov_dman.GetArraySize("res://later.xml", "A"), 1);
    EXPECT_EQ(ov_dman.GetArraySize("res://later.xml", "B"), 0);

    OV_DMDatabase *created = ov_dman.CreateDatabase("user://made.xml");
    EXPECT_EQ(created->GetNumberOfArrays(), 0);
    // CreateDatabase on a name already registered returns the existing database.
    EXPECT_EQ(ov_dman.CreateDatabase("USER://made.xml"), created);
    EXPECT_EQ(ov_dman.GetDatabase("user://made.xml"), created);
    // Two databases: later.xml and made.xml.
    EXPECT_EQ(ov_dman.GetNumberOfDatabases(), 2);
}

// The file type comes from the name's ending and only .xml is accepted. "a.x" fails without the
// unknown-type message, as do "abc" and a null name. A save into a missing directory fails when
// the file is opened.
TEST_F(Databases, FileTypesOtherThanXmlAreRefused)
{
    OV_DMDatabase db;
    EXPECT_FALSE(db.Load("res://data.txt"));
    EXPECT_TRUE(Logged("OV: Unknown database file type 'res://data.txt'."));
    EXPECT_FALSE(db.Load("a.x"));
    EXPECT_EQ(CountLogged("Unknown database file type"), 1) << "names of three characters say nothing";
    EXPECT_FALSE(db.Save("out.dat"));
    EXPECT_TRUE(Logged("OV: Unknown database file type 'out.dat'."));
    EXPECT_FALSE(db.Save("abc"));
    EXPECT_FALSE(db.Save(nullptr));
    EXPECT_FALSE(db.Save("no/such/dir/x.xml"));
    EXPECT_TRUE(Logged("OV: Unable to open file 'no/such/dir/x.xml' for writing."));
}

// A null value leaves an existing key's value ("k=1" stays) but gives a new key an empty value.
// Setting or removing "id" updates node.id along with the pair. Keys match case-sensitively. A
// null key adds nothing, so only "empty" remains and count is 1.
TEST_F(Databases, NodeEdits)
{
    OV_DMNode node;
    node.SetValue("id", "first");
    node.SetValue("k", "1");
    node.SetValue("k", nullptr);
    node.SetValue("empty", nullptr);
    EXPECT_STREQ(node.id, "first");
    EXPECT_EQ(Pairs(&node), (std::vector<std::string>{"id=first", "k=1", "empty="}));
    node.SetValue("id", "renamed");
    EXPECT_STREQ(node.id, "renamed");
    EXPECT_STREQ(node.GetValue("id"), "renamed");
    EXPECT_EQ(node.GetValue("K"), nullptr) << "keys are case-sensitive";
    EXPECT_EQ(node.GetValue(nullptr), nullptr);
    EXPECT_TRUE(node.RemoveValue("k"));
    EXPECT_FALSE(node.RemoveValue("k"));
    EXPECT_EQ(Pairs(&node), (std::vector<std::string>{"id=renamed", "empty="}));
    EXPECT_TRUE(node.RemoveValue("id"));
    EXPECT_EQ(node.id, nullptr);
    node.SetValue(nullptr, "x");
    EXPECT_EQ(node.count, 1);
}

// AddNode with an id already present returns that node rather than a second one. A named node
// starts with its id pair, while an anonymous node starts with none. Out-of-range indexes and a
// null id find nothing. SetValue with a null node id adds no node; with a new id it appends one
// ("b" at index 2). Removing "a" leaves the anonymous node and "b".
TEST_F(Databases, ArrayAndDatabaseEdits)
{
    OV_DMArray array;
    OV_DMNode *a = array.AddNode("a");
    EXPECT_EQ(array.AddNode("a"), a);
    EXPECT_EQ(Pairs(a), (std::vector<std::string>{"id=a"}));
    OV_DMNode *anon = array.AddNode(nullptr);
    EXPECT_EQ(anon->id, nullptr);
    EXPECT_EQ(anon->count, 0);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.GetNode(-1), nullptr);
    EXPECT_EQ(array.GetNode(2), nullptr);
    EXPECT_EQ(array.GetNode((const char *)nullptr), nullptr);
    array.SetValue(nullptr, "k", "v");
    EXPECT_EQ(array.GetSize(), 2);
    array.SetValue("b", "k", "v");
    EXPECT_STREQ(array.GetNodeValue("b", "k"), "v");
    EXPECT_STREQ(array.GetNodeValue(2, "k"), "v");
    EXPECT_TRUE(array.RemoveNode("a"));
    EXPECT_FALSE(array.RemoveNode("a"));
    EXPECT_EQ(array.GetSize(), 2);

    OV_DMDatabase db;
    // A null array id is stored as "". SetValue with a null array id then writes into that ""
    // array, so no third array appears.
    OV_DMArray *blank = db.AddArray(nullptr);
    EXPECT_STREQ(blank->id, "");
    db.SetValue("X", "n", "k", "1");
    db.SetValue("X", "n", "j", "2");
    db.SetValue(nullptr, "m", "k", "3");
    db.SetValue(nullptr, "m", "j", "4");
    EXPECT_EQ(ArrayIds(db), (std::vector<std::string>{"", "X"}));
    EXPECT_EQ(db.GetArraySize(""), 1);
    EXPECT_STREQ(db.GetValue("X", "n", "j"), "2");
    EXPECT_STREQ(db.GetValue("X", 0, "k"), "1");
    EXPECT_EQ(db.GetValue("Y", 0, "k"), nullptr);
    EXPECT_TRUE(db.RemoveArray("X"));
    EXPECT_FALSE(db.RemoveArray("X"));
    EXPECT_EQ(db.GetArray(5), nullptr);
    // Free empties the arrays and clears the name to null.
    db.Free();
    EXPECT_EQ(db.GetNumberOfArrays(), 0);
    EXPECT_EQ(db.name, nullptr);
}

// Text is read by its leading number: "-7x" gives -7, "2.5" gives int 2, while "abc" and null give
// 0. Numbers set as int or float read back as plain text ("-12", "0.25"). Setting a value from its
// own text keeps it. A copy of a default value has empty, not null, key and value.
TEST_F(Databases, ValueConversions)
{
    struct Case {
        const char *text;
        int i;
        float f;
    } cases[] = {{"42", 42, 42.0f}, {"-7x", -7, -7.0f}, {"abc", 0, 0.0f}, {"2.5", 2, 2.5f}, {nullptr, 0, 0.0f}};
    for (const Case &c : cases) {
        OV_DMValue v;
        v.SetValue(c.text);
        EXPECT_EQ(v.GetValueInt(), c.i) << (c.text ? c.text : "null");
        EXPECT_FLOAT_EQ(v.GetValueFloat(), c.f) << (c.text ? c.text : "null");
    }
    OV_DMValue v;
    v.SetValueInt(-12);
    EXPECT_STREQ(v.GetValue(), "-12");
    v.SetValueFloat(0.25f);
    EXPECT_STREQ(v.GetValue(), "0.25");
    v.SetValue(v.GetValue());
    EXPECT_STREQ(v.GetValue(), "0.25");
    OV_DMValue empty;
    OV_DMValue copy(empty);
    EXPECT_STREQ(copy.key, "");
    EXPECT_STREQ(copy.value, "");
}

// Each database adds only its first array to the manifest, and a database with no arrays is
// refused. Lookups search the last added first: "both" comes from b, and index 0 is b's array.
// Releasing b drops its array, so "both" then comes from a.
TEST_F(Databases, ManifestSearchesTheLastAddedFirst)
{
    OV_DMDatabase *a = ov_dman.CreateDatabase("res://a.xml");
    OV_DMDatabase *b = ov_dman.CreateDatabase("res://b.xml");
    OV_DMDatabase *empty = ov_dman.CreateDatabase("res://empty.xml");
    a->SetValue("first", "both", "from", "a");
    a->SetValue("first", "only_a", "from", "a");
    a->SetValue("second", "hidden", "from", "a");
    b->SetValue("bfirst", "both", "from", "b");
    EXPECT_TRUE(ov_dman.AddManifestDatabase(a));
    EXPECT_TRUE(ov_dman.AddManifestDatabase(b));
    EXPECT_FALSE(ov_dman.AddManifestDatabase(empty));
    ASSERT_EQ(ov_dman.GetNumberOfManifestArrays(), 2);
    EXPECT_EQ(ov_dman.GetManifestArray(0), b->GetArray(0));
    EXPECT_STREQ(OVI_GetDataManifestNode("both")->GetValue("from"), "b");
    EXPECT_STREQ(OVI_GetDataManifestNode("only_a")->GetValue("from"), "a");
    EXPECT_EQ(OVI_GetDataManifestNode("hidden"), nullptr) << "only a database's first array is in the manifest";
    ov_dman.ReleaseDatabase("res://b.xml");
    EXPECT_STREQ(OVI_GetDataManifestNode("both")->GetValue("from"), "a");
}

// A number of a manifest node is its whole value, held in the caller's range; a value that
// is not wholly a decimal number, or out of the range, is said once, naming the manifest
// file, the key and the node. An absent key (or no node) gives the fallback unsaid.
TEST_F(Databases, ManifestNumbersAreHeldAndBadOnesSaidOnce)
{
    // With the range 0 to 8192 and fallback 32: "99999" and "1e999" read as 8192 and "-5" as 0.
    // "12abc" reads as its leading 12. Text that is not a decimal number, including "" and "0x10",
    // reads as 0. Each such value is reported.
    const struct {
        const char *text;
        int value;
        const char *said;  // what is said of it after "res://sizes.xml: value "
    } kCases[] = {
        {"64", 64, nullptr},
        {" 64 ", 64, nullptr},
        {"12abc", 12, "'12abc' of w in node 'n2' is not wholly a number; read as 12.\n"},
        {"1e999", 8192, "'1e999' of w in node 'n3' is out of range; read as 8192.\n"},
        {"inf", 0, "'inf' of w in node 'n4' is not a decimal number; read as 0.\n"},
        {"0x10", 0, "'0x10' of w in node 'n5' is not a decimal number; read as 0.\n"},
        {"", 0, "'' of w in node 'n6' is not a decimal number; read as 0.\n"},
        {"99999", 8192, "'99999' of w in node 'n7' is out of range; read as 8192.\n"},
        {"-5", 0, "'-5' of w in node 'n8' is out of range; read as 0.\n"},
    };
    // The database name is the file named in each message.
    OV_DMDatabase *db = ov_dman.CreateDatabase("res://sizes.xml");
    const int n = (int)(sizeof kCases / sizeof kCases[0]);
    for (int i = 0; i < n; i++)
        db->SetValue("sizes", ("n" + std::to_string(i)).c_str(), "w", kCases[i].text);
    ASSERT_TRUE(ov_dman.AddManifestDatabase(db));
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(kCases[i].text);
        const OV_DMNode *node = OVI_GetDataManifestNode(("n" + std::to_string(i)).c_str());
        ASSERT_NE(node, nullptr);
        // The value is read twice, but its message must appear only once.
        for (int read = 0; read < 2; read++)
            EXPECT_EQ(OVI_ReadManifestInt(node, "w", 32, 0, 8192), kCases[i].value);
        if (kCases[i].said) {
            EXPECT_EQ(CountLogged(std::string("res://sizes.xml: value ") + kCases[i].said), 1);
        }
        // The absent key "h" gives the fallback 32 and logs nothing.
        EXPECT_EQ(OVI_ReadManifestInt(node, "h", 32, 0, 8192), 32);
    }
    // Nine cases, of which "64" and " 64 " log nothing, leaving seven messages.
    EXPECT_EQ(CountLogged("res://sizes.xml: value "), n - 2);
    EXPECT_EQ(OVI_ReadManifestInt(nullptr, "w", 32, 0, 8192), 32);
}

namespace {

// An engine file open that waits, inside a database load (the registry's lock held),
// until the test lets it go on; it then opens nothing.
std::mutex s_open_lock;
// Both flags are read and written only under s_open_lock, and every change is announced on
// s_open_changed.
std::condition_variable s_open_changed;
bool s_open_entered = false, s_open_released = false;

// Marks that the load has reached the open, then blocks until the test sets s_open_released.
ov_file_t *HeldOpen(const char *, const char *)
{
    std::unique_lock<std::mutex> hold(s_open_lock);
    s_open_entered = true;
    s_open_changed.notify_all();
    s_open_changed.wait(hold, [] { return s_open_released; });
    return nullptr;
}

}  // namespace

// A good manifest number is read without searching the manifest for its file, which
// takes the registry's lock: a bitmap's size is read while another thread loads a
// database (and so holds the lock) without waiting for that load.
TEST_F(Databases, AGoodManifestNumberWaitsForNoLoad)
{
    OV_DMDatabase *db = ov_dman.CreateDatabase("res://sizes.xml");
    db->SetValue("sizes", "good", "w", "64");
    ASSERT_TRUE(ov_dman.AddManifestDatabase(db));
    const OV_DMNode *node = OVI_GetDataManifestNode("good");
    ASSERT_NE(node, nullptr);

    // The flags are static, so each run starts them cleared.
    s_open_entered = s_open_released = false;
    // Keeps the engine's own open function to restore after the test.
    ov_file_t *(*open)(const char *, const char *) = ov->OV_OpenFile;
    ov->OV_OpenFile = HeldOpen;
    std::thread loader([] { ov_dman.GetDatabase("res://slow.xml"); });
    {
        std::unique_lock<std::mutex> hold(s_open_lock);
        // Waits until the loader is blocked inside HeldOpen.
        s_open_changed.wait(hold, [] { return s_open_entered; });
    }
    // The load now holds the lock until it is released.
    std::atomic<int> read(-1);
    std::thread reader([&] { read = OVI_ReadManifestInt(node, "w", 32, 0, 8192); });
    bool done = false;
    // Polls for up to 20000 ms in 10 ms steps. A reader stuck behind the load leaves read at -1.
    for (int waited = 0; waited < 20000 && !done; waited += 10) {
        done = read.load() != -1;
        if (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(done) << "the good value waited for the database load";
    {
        // Released whether the reader finished or not, so the loader can return and both threads
        // can be joined.
        std::lock_guard<std::mutex> hold(s_open_lock);
        s_open_released = true;
        s_open_changed.notify_all();
    }
    loader.join();
    reader.join();
    // The engine's open is restored before the final check, so a failed expectation cannot leave
    // HeldOpen installed.
    ov->OV_OpenFile = open;
    EXPECT_EQ(read.load(), 64);
}

// Eight threads spin on go and then ask for the same file at nearly the same moment. The registry
// must grow by exactly one, and every thread must get the same database.
TEST_F(Databases, WorkerThreadsShareOneLoad)
{
    WriteFile("app/native/shared.xml", "<array id=\"A\">\n<node id=\"n\" k=\"v\"/>\n</array>\n");
    int before = ov_dman.GetNumberOfDatabases();
    const int kThreads = 8;
    std::vector<OV_DMDatabase *> seen(kThreads, nullptr);
    std::atomic<bool> go(false);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; i++) {
        threads.emplace_back([&, i] {
            while (!go.load())
                std::this_thread::yield();
            seen[i] = ov_dman.GetDatabase("res://shared.xml");
        });
    }
    go = true;
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(ov_dman.GetNumberOfDatabases(), before + 1);
    for (OV_DMDatabase *db : seen)
        EXPECT_EQ(db, seen[0]);
    EXPECT_STREQ(seen[0]->GetValue("A", "n", "k"), "v");
}

// Both command queries log that they are unimplemented and give null or 0.
TEST_F(Databases, CommandQueriesAreNotOffered)
{
    EXPECT_EQ(ov_dman.QueryValue("A/n/k"), nullptr);
    EXPECT_EQ(ov_dman.QueryArraySize("A"), 0);
    EXPECT_TRUE(Logged("OV: OV_DataMan::QueryValue (const char *command) is unimplemented."));
    EXPECT_TRUE(Logged("OV: OV_DataMan::QueryArraySize (const char *command) is unimplemented."));
}

// Only the scratch directory, with no pre-initialisation, so ov is null throughout.
class DatabasesWithoutEngine : public ScratchDir {};

TEST_F(DatabasesWithoutEngine, NativePathsLoadBeforeTheEngineExists)
{
    ASSERT_EQ(ov, nullptr);
    WriteFile("plain.xml", "<root>\n<array id=\"P\">\n<node id=\"n\" k=\"v\"/>\n</array>\n</root>\n");
    OV_DMDatabase db;
    ASSERT_TRUE(db.Load("plain.xml"));
    EXPECT_STREQ(db.GetValue("P", "n", "k"), "v");
    OV_DMDatabase none;
    EXPECT_FALSE(none.Load("absent.xml"));
    EXPECT_EQ(none.GetNumberOfArrays(), 0);
}
