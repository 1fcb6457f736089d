// The data registry and its records: lookups, node and pair editing, conversions, and
// the registry's load-once behaviour.
#include "app/services/dataman.h"
#include "app/services/data-at-stake.h"
#include "tests/app/services/data_fixture.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <functional>
#include <string>

using datatest::CountContaining;
using datatest::CountMessages;
using datatest::DataTest;

namespace {

class DataManTest : public DataTest {};

TEST_F(DataManTest, MissingFileIsTriedOnceAndRegisteredEmpty)
{
    DMDatabase *a = dman().GetDatabase("res://missing.xml");
    DMDatabase *b = dman().GetDatabase("res://missing.xml");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetNumberOfArrays(), 0);
    EXPECT_STREQ(a->name, "res://missing.xml");
    EXPECT_EQ(CountMessages("XML Array File 'res://missing.xml' not found!\n"), 1);
    EXPECT_FALSE(a->HadParseError());
}

TEST_F(DataManTest, UnknownEndingIsReportedAndRegistered)
{
    DMDatabase *db = dman().GetDatabase("res://table.txt");
    EXPECT_EQ(db, dman().GetDatabase("res://table.txt"));
    EXPECT_EQ(CountMessages("Unknown database file type 'res://table.txt'.\nSupported formats are: .csv .xml"), 1);
}

TEST_F(DataManTest, CreateReleaseAndRegistryLookups)
{
    ASSERT_TRUE(WriteNative(ResPath("units.xml"),
                            "<?xml version=\"1.0\"?>\n<root>\n\t<array id=\"UNITS\">\n"
                            "\t\t<node id=\"tank\" hp=\"300\" />\n\t\t<node id=\"jeep\" hp=\"90\" />\n"
                            "\t</array>\n</root>\n"));
    EXPECT_STREQ(dman().GetValue("res://units.xml", "UNITS", "jeep", "hp"), "90");
    EXPECT_STREQ(dman().GetValue("res://units.xml", "UNITS", 0, "hp"), "300");
    EXPECT_EQ(dman().GetValue("res://units.xml", "UNITS", 2, "hp"), nullptr);
    EXPECT_EQ(dman().GetValue("res://units.xml", "NONE", "jeep", "hp"), nullptr);
    EXPECT_EQ(dman().GetArraySize("res://units.xml", "UNITS"), 2);
    EXPECT_EQ(dman().GetArraySize("res://units.xml", "NONE"), 0);
    EXPECT_EQ(dman().GetArray("res://units.xml", "UNITS")->GetSize(), 2);

    DMDatabase *made = dman().CreateDatabase("user://made.xml");
    EXPECT_EQ(made, dman().CreateDatabase("user://made.xml"));
    EXPECT_EQ(made, dman().GetDatabase("user://made.xml"));  // nothing read from disk
    int before = dman().GetNumberOfDatabases();
    dman().ReleaseDatabase("user://made.xml");
    EXPECT_EQ(dman().GetNumberOfDatabases(), before - 1);
    dman().ReleaseDatabase("user://made.xml");  // not registered: nothing
    DMDatabase stray;
    dman().ReleaseDatabase(&stray);
    EXPECT_EQ(dman().GetNumberOfDatabases(), before - 1);
}

TEST_F(DataManTest, FreedDatabaseNeverBreaksALookup)
{
    DMDatabase *db = dman().CreateDatabase("user://a.xml");
    db->Free();
    EXPECT_EQ(db->name, nullptr);
    DMDatabase *b = dman().CreateDatabase("user://b.xml");
    EXPECT_NE(b, db);
    EXPECT_STREQ(b->name, "user://b.xml");
}

TEST_F(DataManTest, AddNodeReturnsExistingAndNullAlwaysAppends)
{
    DMDatabase db;
    DMArray *array = db.AddArray("A");
    DMNode *a = array->AddNode("a");
    EXPECT_EQ(array->AddNode("a"), a);
    ASSERT_EQ(a->count, 1);
    EXPECT_STREQ(a->pairs[0].key, "id");
    EXPECT_STREQ(a->pairs[0].value, "a");
    DMNode *n1 = array->AddNode(nullptr);
    DMNode *n2 = array->AddNode(nullptr);
    EXPECT_NE(n1, n2);
    EXPECT_EQ(n1->id, nullptr);
    EXPECT_EQ(n1->count, 0);
    EXPECT_EQ(array->GetSize(), 3);
    EXPECT_EQ(array->GetNode(nullptr), nullptr);
    EXPECT_EQ(array->GetNodeIndexById(nullptr), -1);
    EXPECT_FALSE(array->RemoveNode((const char *)nullptr));
}

TEST_F(DataManTest, SettingTheIdKeyRenamesTheNode)
{
    DMDatabase db;
    db.SetValue("A", "x", "v", "1");
    db.SetValue("A", "x", "id", "y");
    DMArray *array = db.GetArray("A");
    ASSERT_EQ(array->GetSize(), 1);
    EXPECT_STREQ(array->GetNode(0)->id, "y");
    EXPECT_STREQ(array->GetNode(0)->GetValue("id"), "y");
    EXPECT_EQ(array->GetNode("x"), nullptr);
    EXPECT_STREQ(db.GetValue("A", "y", "v"), "1");
}

TEST_F(DataManTest, NullValueKeepsOldAndGivesEmptyToNewKey)
{
    DMDatabase db;
    db.SetValue("A", "n", "k", "old");
    db.SetValue("A", "n", "k", nullptr);
    db.SetValue("A", "n", "fresh", nullptr);
    EXPECT_STREQ(db.GetValue("A", "n", "k"), "old");
    EXPECT_STREQ(db.GetValue("A", "n", "fresh"), "");
    db.SetValue("A", nullptr, "k", "ignored");
    EXPECT_EQ(db.GetArraySize("A"), 1);
    db.GetArray("A")->GetNode(0)->SetValue(nullptr, "ignored");
    EXPECT_EQ(db.GetArray("A")->GetNode(0)->count, 3);
}

TEST_F(DataManTest, SeventhKeyIsAppendedAfterTheFirstSixInOrder)
{
    DMDatabase db;
    DMNode *node = db.AddArray("A")->AddNode("n");
    for (const char *k : {"b", "c", "d", "e", "f"})
        node->SetValue(k, k);
    ASSERT_EQ(node->count, 6);
    node->SetValue("g", "7");
    const char *order[] = {"id", "b", "c", "d", "e", "f", "g"};
    ASSERT_EQ(node->count, 7);
    for (int i = 0; i < 7; i++)
        EXPECT_STREQ(node->pairs[i].key, order[i]);
    node->RemoveValue("id");
    EXPECT_STREQ(node->id, "n");  // the id stays
    EXPECT_EQ(node->count, 6);
    EXPECT_STREQ(node->pairs[0].key, "b");
    node->SetValue("h", "8");
    EXPECT_STREQ(node->pairs[6].key, "h");
    node->RemoveValue("absent");
    node->RemoveValue(nullptr);
    EXPECT_EQ(node->count, 7);
}

struct NumberCase {
    const char *text;
    int integer;
    float number;
};

const NumberCase kNumberCases[] = {
    {"12abc", 12, 12.0f},        {"abc", 0, 0.0f},           {"1e3", 1000, 1000.0f}, {".5e1", 5, 5.0f},
    {"  -7", -7, -7.0f},         {"+5x", 5, 5.0f},           {"99999999999", INT_MAX, 1e11f},
    {"-99999999999", INT_MIN, -1e11f}, {"", 0, 0.0f},       {"0.5", 0, 0.5f},
};

TEST_F(DataManTest, ValueConversionTable)
{
    for (const NumberCase &c : kNumberCases) {
        SCOPED_TRACE(c.text);
        DMValue v;
        v.SetValue(c.text);
        EXPECT_EQ(v.GetValueInt(), c.integer);
        EXPECT_FLOAT_EQ(v.GetValueFloat(), c.number);
    }
    DMValue none;
    EXPECT_EQ(none.GetValueInt(), 0);
    EXPECT_EQ(none.GetValueFloat(), 0.0f);
    none.SetValueInt(-42);
    EXPECT_STREQ(none.GetValue(), "-42");
    none.SetValueFloat(0.25f);
    EXPECT_STREQ(none.GetValue(), "0.25");
    none.SetValue(nullptr);
    EXPECT_STREQ(none.GetValue(), "0.25");
    DMValue copy(none);
    EXPECT_STREQ(copy.GetValue(), "0.25");
    EXPECT_STREQ(copy.key, "");
}

TEST_F(DataManTest, NullIdFindsTheCsvArrayButNotAnAddedOne)
{
    DMDatabase db;
    db.AddArray(nullptr);
    EXPECT_EQ(db.GetArray((const char *)nullptr), nullptr);
    EXPECT_STREQ(db.GetArray("")->id, "");
    DMArray *csv = new DMArray;  // as the CSV reader appends it
    db.arrays.InsertLast(csv);
    EXPECT_EQ(db.GetArray((const char *)nullptr), csv);
    EXPECT_FALSE(db.RemoveArray(nullptr));
    EXPECT_TRUE(db.RemoveArray(""));
    EXPECT_FALSE(db.RemoveArray(""));
    EXPECT_EQ(db.GetArray(5), nullptr);
    EXPECT_EQ(db.GetArray(0), csv);
}

TEST_F(DataManTest, RemovingTheOnlyNodeKeepsTheListBlock)
{
    DMDatabase db;
    DMArray *array = db.AddArray("A");
    array->AddNode("only");
    int capacity = array->nodes.Capacity();
    EXPECT_TRUE(array->RemoveNode("only"));
    EXPECT_EQ(array->GetSize(), 0);
    EXPECT_EQ(array->nodes.Capacity(), capacity);
    EXPECT_GT(capacity, 0);
    array->RemoveNode(3);  // outside: nothing
}

}  // namespace

namespace {

const char kWholeUnits[] =
    "<?xml version=\"1.0\"?>\n<root>\n\t<array id=\"UNITS\">\n"
    "\t\t<node id=\"tank\" hp=\"300\" />\n\t\t<node id=\"jeep\" hp=\"90\" />\n"
    "\t</array>\n</root>\n";

// The verdict a load of the file as it is now gives, read aside from the registry, in
// the words the game tells it ("it is not there", "it holds no array", the damage).
std::string VerdictAside(const char *name)
{
    DMDatabase aside;
    aside.Load(name);
    return LoadedDataDamage(aside, name);
}

}  // namespace

// A file whose load failed is judged again when it changes, in the same run: cut after
// each of its tags, the database the registry hands out says that cut's own damage (the
// one a fresh load gives), says it again without reading the file while the file stays as
// it is, and once the file is put back byte for byte the same database holds its records.
// Strings a caller took from the damaged records stay readable.
TEST_F(DataManTest, AFileFoundDamagedIsJudgedAgainWhenItChanges)
{
    const std::string whole = kWholeUnits;
    const std::string path = ResPath("units.xml");
    const char name[] = "res://units.xml";
    int cuts = 0;
    for (size_t at = whole.find('>', whole.find("<array")); at + 1 < whole.rfind('>'); at = whole.find('>', at + 1)) {
        const std::string cut = whole.substr(0, at + 1);
        SCOPED_TRACE("cut after byte " + std::to_string(at));
        ASSERT_TRUE(WriteNative(path, cut));
        const std::string why = VerdictAside(name);
        ASSERT_NE(why, "");
        DMDatabase *db = dman().GetDatabase(name);
        EXPECT_EQ(LoadedDataDamage(*db, name), why);
        const char *taken = db->GetValue("UNITS", "tank", "hp");
        const std::string taken_copy = taken ? taken : "";
        const int said = CountContaining("is damaged");
        EXPECT_EQ(dman().GetDatabase(name), db);
        EXPECT_EQ(LoadedDataDamage(*db, name), why);
        EXPECT_EQ(CountContaining("is damaged"), said) << "read again though the file did not change";

        ASSERT_TRUE(WriteNative(path, whole));
        EXPECT_EQ(dman().GetDatabase(name), db);
        EXPECT_EQ(db->Damage(), "");
        EXPECT_FALSE(db->HadParseError());
        EXPECT_STREQ(db->GetValue("UNITS", "jeep", "hp"), "90");
        EXPECT_EQ(db->GetArraySize("UNITS"), 2);
        if (taken) {
            EXPECT_EQ(std::string(taken), taken_copy);
        }
        dman().ReleaseDatabase(name);
        cuts++;
    }
    EXPECT_GE(cuts, 4);
}

// One file going from one fault to another, then missing, then whole, in one run: each
// state is told with its own reason; a file found whole is not read again when it changes
// (the game may hold and change its records).
TEST_F(DataManTest, AChangedFaultIsToldWithItsNewReason)
{
    const std::string path = ResPath("units.xml");
    const char name[] = "res://units.xml";
    const std::string whole = kWholeUnits;
    const std::string states[] = {
        whole.substr(0, whole.size() - 9),                      // its root left open
        "not XML at all\n",                                     // not XML
        whole + "<extra/>\n",                                   // more after its root
        "<?xml version=\"1.0\"?>\n<root>\n</root>\n",            // no array
        "-",                                                    // missing
        whole,
    };
    DMDatabase *db = nullptr;
    for (const std::string &state : states) {
        SCOPED_TRACE(state);
        if (state == "-") {
            ASSERT_EQ(remove(path.c_str()), 0);
        } else {
            ASSERT_TRUE(WriteNative(path, state));
        }
        DMDatabase *now = dman().GetDatabase(name);
        EXPECT_TRUE(!db || now == db);
        db = now;
        const std::string why = VerdictAside(name);
        EXPECT_EQ(why == "", state == whole) << why;
        EXPECT_EQ(LoadedDataDamage(*db, name), why);
    }
    EXPECT_STREQ(db->GetValue("UNITS", "tank", "hp"), "300");
    // Whole: a later change is not read into it.
    ASSERT_TRUE(WriteNative(path, "cut"));
    EXPECT_EQ(dman().GetDatabase(name), db);
    EXPECT_STREQ(db->GetValue("UNITS", "tank", "hp"), "300");
}

// Records the game has changed since a failed load are its own: a change of the file does
// not replace them.
TEST_F(DataManTest, RecordsChangedSinceAFailedLoadAreKept)
{
    const std::string path = ResPath("units.xml");
    const char name[] = "res://units.xml";
    ASSERT_TRUE(WriteNative(path, "<root><array id=\"UNITS\">"));
    DMDatabase *db = dman().GetDatabase(name);
    ASSERT_NE(db->Damage(), "");
    db->SetValue("UNITS", "own", "hp", "7");
    ASSERT_TRUE(WriteNative(path, kWholeUnits));
    EXPECT_EQ(dman().GetDatabase(name), db);
    EXPECT_STREQ(db->GetValue("UNITS", "own", "hp"), "7");
    EXPECT_EQ(db->GetValue("UNITS", "tank", "hp"), nullptr);
}

namespace {

// The engine's file questions, with the file system's clock frozen: the identity a
// "FileIdentity" gives keeps the file's name, size and inode and drops its times, as a
// file system whose clock has not ticked since the load tells them (and as a package
// entry is told: name and size alone).
const char *(*engine_question)(const char *, const char *) = nullptr;
const char *FrozenClockQuestion(const char *cmd, const char *arg)
{
    thread_local std::string frozen;
    const char *reply = engine_question(cmd, arg);
    if (!reply || !cmd || strcmp(cmd, "FileIdentity") != 0)
        return reply;
    frozen = reply;
    size_t at = 0;
    for (int field = 0; field < 3 && at != std::string::npos; field++)
        at = frozen.find('\t', at == 0 && field == 0 ? 0 : at + 1);
    if (at != std::string::npos)
        frozen.resize(at);
    return frozen.c_str();
}

unsigned long long InodeAt(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (unsigned long long)st.st_ino : 0;
}

}  // namespace

// A damaged file put back at its very size is read again, however it comes back: written
// over in place (the same inode, no cut), cut and written again in place, a new file
// renamed over it, removed and written afresh (where the file system may hand out the
// same inode again); with the file system's clock as it runs, and frozen (the identity
// without its times, as within one tick of a coarse clock, or a file in a package). The
// damaged files are the whole file cut after each of its tags and filled up with line
// feeds to its size. Unchanged, the file is not read again.
TEST_F(DataManTest, ADamagedFilePutBackAtItsSizeIsReadAgainHoweverItComesBack)
{
    const std::string whole = kWholeUnits;
    const std::string path = ResPath("units.xml");
    const char name[] = "res://units.xml";
    const struct {
        const char *how;
        std::function<bool(const std::string &)> put;
    } kWays[] = {
        {"written over in place",
         [&](const std::string &text) {
             FILE *f = fopen(path.c_str(), "r+");
             bool ok = f && fwrite(text.data(), 1, text.size(), f) == text.size();
             return f && fclose(f) == 0 && ok;
         }},
        {"cut and written again in place", [&](const std::string &text) { return WriteNative(path, text); }},
        {"a new file renamed over it",
         [&](const std::string &text) {
             return WriteNative(path + ".new", text) && rename((path + ".new").c_str(), path.c_str()) == 0;
         }},
        {"removed and written afresh",
         [&](const std::string &text) { return remove(path.c_str()) == 0 && WriteNative(path, text); }},
    };
    engine_question = ov->OV_CallExtension;
    struct Restore {
        ~Restore() { ov->OV_CallExtension = engine_question; }
    } restore;
    int cases = 0, same_inode = 0;
    for (bool frozen : {false, true}) {
        ov->OV_CallExtension = frozen ? FrozenClockQuestion : engine_question;
        for (const auto &way : kWays) {
            for (size_t at = whole.find('>', whole.find("<array")); at + 1 < whole.rfind('>');
                 at = whole.find('>', at + 1)) {
                std::string damaged = whole.substr(0, at + 1);
                damaged.resize(whole.size(), '\n');
                SCOPED_TRACE(std::string(frozen ? "clock frozen, " : "clock running, ") + way.how + ", cut after byte " +
                             std::to_string(at));
                ASSERT_TRUE(WriteNative(path, damaged));
                DMDatabase *db = dman().GetDatabase(name);
                ASSERT_NE(LoadedDataDamage(*db, name), "");
                const int said = CountContaining("is damaged");
                EXPECT_EQ(dman().GetDatabase(name), db);
                EXPECT_EQ(CountContaining("is damaged"), said) << "read again though the file did not change";

                const unsigned long long inode = InodeAt(path);
                ASSERT_TRUE(way.put(whole));
                ASSERT_EQ(ReadNative(path), whole);
                same_inode += InodeAt(path) == inode;
                EXPECT_EQ(dman().GetDatabase(name), db);
                EXPECT_EQ(LoadedDataDamage(*db, name), "");
                EXPECT_STREQ(db->GetValue("UNITS", "jeep", "hp"), "90");
                EXPECT_EQ(db->GetArraySize("UNITS"), 2);
                dman().ReleaseDatabase(name);
                cases++;
            }
        }
    }
    EXPECT_GE(cases, 2 * 4 * 4);
    EXPECT_GE(same_inode, 2 * 2 * 4) << "the in-place ways keep the inode";
}
