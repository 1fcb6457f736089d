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
        EXPECT_DOUBLE_EQ(DataLeadingDouble(c.text), c.value);
        EXPECT_FLOAT_EQ(DataLeadingFloat(c.text), (float)c.value);
    }
    EXPECT_DOUBLE_EQ(DataLeadingDouble(long_number.c_str()), 1e80);
    EXPECT_EQ(DataLeadingFloat(long_number.c_str()), 0.0f);  // out of the float range
    EXPECT_NEAR(DataLeadingDouble(long_fraction.c_str()), 5e-81, 1e-90);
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
        EXPECT_EQ(DataLeadingInt(c.text), c.value);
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
        {"0x10", 0},  {"inf", 0}, {"nan", 0}, {"1e5", 1},  {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text ? c.text : "null");
        EXPECT_EQ(PlayerNumber(c.text), c.value);
    }
    EXPECT_EQ(PlayerCount(PlayerNumber("99999999999")), kPlayerMaxCount);
    EXPECT_EQ(PlayerRating(PlayerNumber("-3")), 0);
}

// A node of the data registry, as the loaders get them.
class DataNodeNumbers : public datatest::DataTest {};

TEST_F(DataNodeNumbers, KeysReadByTheSameRuleOrGiveTheFallback)
{
    DMNode node;
    node.SetValue("speed", "12.5 px");
    node.SetValue("count", "3.9");
    node.SetValue("word", "many");
    node.SetValue("empty", "");
    node.SetValue("huge", "1e80");
    node.SetValue("nan", "nan");
    EXPECT_FLOAT_EQ(NodeFloat(&node, "speed", -1.0f), 12.5f);
    EXPECT_EQ(NodeInt(&node, "count", -1), 3);
    // A value present but holding no number reads 0, as every loader reads it; only an
    // absent key (or no node) keeps the fallback.
    EXPECT_EQ(NodeFloat(&node, "word", -1.0f), 0.0f);
    EXPECT_EQ(NodeInt(&node, "empty", -1), 0);
    EXPECT_EQ(NodeFloat(&node, "huge", -1.0f), 0.0f);
    EXPECT_EQ(NodeFloat(&node, "nan", -1.0f), 0.0f);
    EXPECT_EQ(NodeFloat(&node, "absent", -1.0f), -1.0f);
    EXPECT_EQ(NodeInt(&node, "absent", 7), 7);
    EXPECT_EQ(NodeFloat(nullptr, "speed", 2.0f), 2.0f);
    EXPECT_EQ(NodeText(nullptr, "speed"), nullptr);
    EXPECT_STREQ(NodeText(&node, "speed"), "12.5 px");
}

// A number of a data file read with its place: the whole value by the rule, and a value
// that is not wholly a decimal number, or out of range, said once in the log with the
// file, the node, the key, the text and what it was read as.
TEST_F(DataNodeNumbers, ValuesOfAFileAreSaidOnceWhenBad)
{
    // What is said is "<file>: value '<text>' of key in node 'node' is <problem>; read as
    // <read>."; no problem: nothing is said.
    const struct {
        const char *text;
        float as_float;
        const char *float_problem, *float_read;
        int as_int;
        const char *int_problem, *int_read;
    } kCases[] = {
        {"12.5", 12.5f, nullptr, nullptr, 12, "not wholly a number", "12"},
        {" 7 ", 7, nullptr, nullptr, 7, nullptr, nullptr},
        {"inf", 0, "not a decimal number", "0", 0, "not a decimal number", "0"},
        {"nan", 0, "not a decimal number", "0", 0, "not a decimal number", "0"},
        {"0x10", 0, "not a decimal number", "0", 0, "not a decimal number", "0"},
        {"12abc", 12, "not wholly a number", "12", 12, "not wholly a number", "12"},
        {"1e999", 0, "out of range", "0", 1, "not wholly a number", "1"},
        {"99999999999", 1e11f, nullptr, nullptr, INT_MAX, "out of range", "2147483647"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        for (int read = 0; read < 2; read++) {
            EXPECT_FLOAT_EQ(DataReadFloat("test-floats.xml", "node", "key", c.text), c.as_float);
            EXPECT_EQ(DataReadInt("test-ints.xml", "node", "key", c.text), c.as_int);
        }
        const std::string head = std::string(": value '") + c.text + "' of key in node 'node' is ";
        if (c.float_problem) {
            EXPECT_EQ(datatest::CountMessages(std::string("test-floats.xml") + head + c.float_problem + "; read as " +
                                              c.float_read + ".\n"),
                      1)
                << datatest::Dump();
        }
        if (c.int_problem) {
            EXPECT_EQ(datatest::CountMessages(std::string("test-ints.xml") + head + c.int_problem + "; read as " +
                                              c.int_read + ".\n"),
                      1)
                << datatest::Dump();
        }
    }
    EXPECT_EQ(datatest::CountContaining("test-floats.xml: value"), 5) << datatest::Dump();
    EXPECT_EQ(datatest::CountContaining("test-ints.xml: value"), 7) << datatest::Dump();

    DMNode node;
    node.SetValue("id", "Rifle");
    node.SetValue("damage", "inf");
    node.SetValue("rank", "3");
    EXPECT_EQ(DataValueFloat("weapons-test.xml", &node, "damage", -1.0f), 0.0f);
    EXPECT_EQ(DataValueFloat("weapons-test.xml", &node, "absent", -1.0f), -1.0f);
    EXPECT_EQ(DataValueInt("weapons-test.xml", &node, "rank", -1), 3);
    EXPECT_EQ(DataValueInt("weapons-test.xml", nullptr, "rank", -1), -1);
    EXPECT_EQ(
        datatest::CountMessages(
            "weapons-test.xml: value 'inf' of damage in node 'Rifle' is not a decimal number; read as 0.\n"),
        1);
}

}  // namespace
