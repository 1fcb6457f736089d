// The number reading of the data files: the leading decimal number of a value, 0 when
// there is none or it leaves the float range; whole numbers saturated; the clamp
// in range; a node's absent key gives the caller's fallback.
#include "app/services/data-numbers.h"

#include "app/services/dataman.h"
#include "app/services/player-values.h"
#include "tests/app/services/data_fixture.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>

#include <string>

namespace {

struct FloatCase {
    const char *text;
    double value;
};

TEST(DataNumbers, LeadingDecimalNumber)
{
    const std::string long_number = "1" + std::string(80, '0');  // 1e80: beyond a float
    const std::string long_fraction = "0." + std::string(80, '0') + "5";
    const FloatCase kCases[] = {
        {nullptr, 0},   {"", 0},          {"abc", 0},       {"-", 0},       {".", 0},        {"+.5", 0.5},
        {"1.5e", 1.5},  {"1.5e+", 1.5},   {"2e3", 2000},    {" \t12x", 12}, {"-3.25s", -3.25}, {"0x10", 0},
        {"1e999", 0},   {"-1e999", 0},    {"inf", 0},       {"nan", 0},     {"7.", 7},       {"00012", 12},
        {"1,5", 1},
    };
    for (const FloatCase &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_DOUBLE_EQ(nTextLeadingDouble(c.text), c.value);
        EXPECT_FLOAT_EQ(nTextLeadingFloat(c.text), (float)c.value);
    }
    EXPECT_DOUBLE_EQ(nTextLeadingDouble(long_number.c_str()), 1e80);
    EXPECT_EQ(nTextLeadingFloat(long_number.c_str()), 0.0f);  // out of the float range
    EXPECT_NEAR(nTextLeadingDouble(long_fraction.c_str()), 5e-81, 1e-90);
}

struct IntCase {
    const char *text;
    int value;
};

TEST(DataNumbers, LeadingWholeNumberSaturates)
{
    const IntCase kCases[] = {
        {nullptr, 0},          {"", 0},           {"x1", 0},          {"42", 42},
        {" -7 ", -7},          {"+8", 8},         {"3.9", 3},         {"2147483647", INT_MAX},
        {"2147483648", INT_MAX}, {"99999999999999999999", INT_MAX}, {"-2147483648", INT_MIN},
        {"-99999999999999999999", INT_MIN}, {"-", 0},
    };
    for (const IntCase &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(nTextLeadingInt(c.text), c.value);
    }
}

// The numbers of the player's files (app/services/player-values.h) are read by the same
// rule: "inf", "nan" and hexadecimal are no numbers, whole numbers held at the int32
// limits before the kind's own range.
TEST(DataNumbers, PlayerNumbersByTheSameRule)
{
    const struct {
        const char *text;
        long long value;
    } kCases[] = {
        {nullptr, 0}, {"", 0},    {"42", 42}, {" -7", -7}, {"12abc", 12},           {"3.9", 3},
        {"0x10", 0},  {"inf", 0}, {"nan", 0}, {"1e5", 100000}, {".5e1", 5}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(PlayerNumber(c.text), c.value);
    }
    EXPECT_EQ(PlayerCount(PlayerNumber("99999999999")), kPlayerMaxCount);
    EXPECT_EQ(PlayerRating(PlayerNumber("-3")), 0);
}

// A node of the data registry, as the loaders get them, read by a table of declared
// ranges: a whole count of 0 to 100 (default 5), a scale of 0 to 16 (default 1), and a
// setting named by its node.
const DataKeyRange kTestKeys[] = {
    {nullptr, "count", DATA_WHOLE, 0.0, 100.0, 5.0},
    {nullptr, "scale", DATA_REAL, 0.0, 16.0, 1.0},
    {"money", "value", DATA_WHOLE, 0.0, 1e7, 0.0},
};
const DataArrayRanges kTestArray = {"things", kTestKeys, sizeof kTestKeys / sizeof kTestKeys[0]};
const DataArrayRanges *const kTestArrays[] = {&kTestArray};
const DataFileRanges kTestRanges = {"test.xml", kTestArrays, 1};

class DataNodeNumbers : public datatest::DataTest {
protected:
    void SetUp() override
    {
        datatest::DataTest::SetUp();
        DataForgetNumbersWithoutRange();
    }
};

// A value that reads as written is said nowhere; one out of its range is held at the end
// it passed (also beyond the double range), one that is no number or not wholly one reads
// the key's default, a fraction for a whole count its whole part; each is said once with
// the file, the node, the key, the text and what it was read as.
TEST_F(DataNodeNumbers, ValuesAreHeldToTheirDeclaredRangeAndSaidOnce)
{
    const struct {
        const char *key, *text;
        double read;
        const char *problem;  // null: nothing is said
    } kCases[] = {
        {"count", "12", 12, nullptr},
        {"count", " 7 ", 7, nullptr},
        {"count", "1e2", 100, nullptr},
        {"scale", "0.5", 0.5, nullptr},
        {"count", "12abc", 5, "not wholly a number"},
        {"count", "inf", 5, "not a decimal number"},
        {"count", "nan", 5, "not a decimal number"},
        {"count", "0x10", 5, "not a decimal number"},
        {"count", "", 5, "not a decimal number"},
        {"count", "2.5", 2, "not a whole number"},
        {"count", "1e999", 100, "out of range"},
        {"count", "-3", 0, "out of range"},
        {"scale", "1e7", 16, "out of range"},
        {"scale", "-1e999", 0, "out of range"},
        {"scale", "nan", 1, "not a decimal number"},
    };
    int said = 0;
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        DMNode node;
        node.SetValue("id", c.text);  // one node per case, named by its text
        node.SetValue(c.key, c.text);
        for (int read = 0; read < 2; read++)
            EXPECT_DOUBLE_EQ(DataNumber(kTestRanges, nullptr, "things", &node, c.key), c.read);
        if (!c.problem)
            continue;
        said++;
        char held[32];
        snprintf(held, sizeof held, "%g", c.read);
        EXPECT_EQ(datatest::CountMessages(std::string("test.xml: value '") + c.text + "' of " + c.key + " in node '" +
                                          c.text + "' is " + c.problem + "; read as " + held + ".\n"),
                  1)
            << datatest::Dump();
    }
    EXPECT_EQ(datatest::CountContaining("test.xml: value"), said) << datatest::Dump();
    EXPECT_TRUE(DataNumbersWithoutRange().empty());
}

// An absent key (or no node) reads the key's default, or the caller's own value; the
// kinds come as the caller asks; a setting is found by its node; a named file is said
// by its name.
TEST_F(DataNodeNumbers, AbsentKeysAndSettings)
{
    DMNode node;
    node.SetValue("id", "n");
    node.SetValue("scale", "2.5");
    EXPECT_EQ(DataInt(kTestRanges, nullptr, "things", &node, "count"), 5);
    EXPECT_EQ(DataInt(kTestRanges, nullptr, "things", &node, "count", 9), 9);
    EXPECT_EQ(DataInt(kTestRanges, nullptr, "things", nullptr, "count"), 5);
    EXPECT_FLOAT_EQ(DataFloat(kTestRanges, nullptr, "things", &node, "scale"), 2.5f);
    EXPECT_FLOAT_EQ(DataFloat(kTestRanges, nullptr, "things", &node, "scale", -1.0f), 2.5f);
    EXPECT_EQ(DataInt(kTestRanges, nullptr, "things", &node, "scale"), 2);  // the caller asks a whole number
    EXPECT_DOUBLE_EQ(DataNumberOfText(kTestRanges, "levels/a.xml", "things", "money", "value", "inf"), 0.0);
    EXPECT_EQ(datatest::CountMessages(
                  "levels/a.xml: value 'inf' of value in node 'money' is not a decimal number; read as 0.\n"),
              1);
    EXPECT_DOUBLE_EQ(DataNumberOfText(kTestRanges, "levels/a.xml", "things", "money", "value", nullptr), 0.0);
    EXPECT_TRUE(DataNumbersWithoutRange().empty());
}

// A number whose key the table does not declare (another key, another array, a setting
// of another node) is read as its leading number, said once and recorded; forgetting
// starts the record again.
TEST_F(DataNodeNumbers, AKeyNobodyDeclaredIsSaidAndRecorded)
{
    DMNode node;
    node.SetValue("id", "n");
    node.SetValue("speed", "40");
    node.SetValue("count", "3");
    for (int read = 0; read < 2; read++) {
        EXPECT_DOUBLE_EQ(DataNumber(kTestRanges, nullptr, "things", &node, "speed"), 40.0);
        EXPECT_DOUBLE_EQ(DataNumber(kTestRanges, nullptr, "others", &node, "count"), 3.0);
        EXPECT_DOUBLE_EQ(DataNumberOfText(kTestRanges, nullptr, "things", "cash", "value", "7"), 7.0);
    }
    // Asked for, a key nobody declared is recorded even where no node gives it.
    EXPECT_DOUBLE_EQ(DataNumber(kTestRanges, nullptr, "things", &node, "absent"), 0.0);
    const std::vector<std::string> expected = {"test.xml: array 'others' key 'count'",
                                               "test.xml: array 'things' key 'absent'",
                                               "test.xml: array 'things' key 'speed'",
                                               "test.xml: array 'things' key 'value'"};
    EXPECT_EQ(DataNumbersWithoutRange(), expected);
    EXPECT_EQ(datatest::CountMessages(
                  "test.xml: value '40' of speed in node 'n' of array 'things' has no declared range.\n"),
              1)
        << datatest::Dump();
    DataForgetNumbersWithoutRange();
    EXPECT_TRUE(DataNumbersWithoutRange().empty());
}

}  // namespace

namespace {

// A value of thousands of digits keeps its line whole: file, value, key, node, reason and
// what it reads as; two keys whose lines differ only past any fixed cut are each said,
// and one line is said once however often it is read.
TEST_F(DataNodeNumbers, ALongValueIsSaidWholeWithItsKeyNodeAndReason)
{
    for (const size_t digits : {1000u, 5000u}) {
        SCOPED_TRACE(std::to_string(digits) + " digits");
        datatest::ClearMessages();
        const std::string value(digits, '7');
        DMNode node;
        node.SetValue("id", "n");
        node.SetValue("count", value.c_str());
        node.SetValue("scale", value.c_str());
        for (int read = 0; read < 2; read++) {
            EXPECT_EQ(DataInt(kTestRanges, "gameplay-global.xml", "things", &node, "count"), 100);
            EXPECT_FLOAT_EQ(DataFloat(kTestRanges, "gameplay-global.xml", "things", &node, "scale"), 16.0f);
        }
        for (const char *key : {"count", "scale"}) {
            const std::string held = std::string(key) == "count" ? "100" : "16";
            EXPECT_EQ(datatest::CountMessages("gameplay-global.xml: value '" + value + "' of " + key +
                                              " in node 'n' is out of range; read as " + held + ".\n"),
                      1)
                << datatest::Dump().substr(0, 400);
        }
        EXPECT_EQ(datatest::CountContaining("gameplay-global.xml: value"), 2);
    }
}

}  // namespace
