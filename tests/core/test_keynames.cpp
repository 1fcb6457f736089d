// The key-name table: every name, the digits and lower-case letters as their character
// codes, and names that have no code.
#include "ovkeynames.h"

#include "orvex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
    const char *name;
    int code;
};

const Case kNamedKeys[] = {
    {"BACK", 8}, {"BACKSPACE", 8}, {"RETURN", 13}, {"SPACE", 32}, {"TAB", OV_KEY_TAB},
    {"SHIFT", OV_KEY_SHIFT}, {"CONTROL", OV_KEY_CONTROL}, {"MENU", OV_KEY_MENU}, {"PAUSE", OV_KEY_PAUSE},
    {"CAPITAL", OV_KEY_CAPS_LOCK}, {"ESCAPE", OV_KEY_ESCAPE}, {"PAGEUP", OV_KEY_PAGE_UP},
    {"PAGEDOWN", OV_KEY_PAGE_DOWN}, {"END", OV_KEY_END}, {"HOME", OV_KEY_HOME}, {"LEFT", OV_KEY_LEFT},
    {"UP", OV_KEY_UP}, {"RIGHT", OV_KEY_RIGHT}, {"DOWN", OV_KEY_DOWN}, {"PRINT", OV_KEY_PRINT},
    {"INSERT", OV_KEY_INSERT}, {"DELETE", OV_KEY_DELETE}, {"F1", OV_KEY_F1}, {"F12", OV_KEY_F12},
    {"F24", OV_KEY_F24}, {"NUMPAD0", OV_KEY_PAD_0}, {"NUMPAD9", OV_KEY_PAD_9}, {"SWIPE_DOWN", OV_KEY_SWIPE_DOWN},
    {"MOUSE_X", 504}, {"MOUSE_Y", 505}, {"MOUSE_Z", 506},
    {"MOUSE_WHEEL", 507}, {"MOUSE_BUTTON_0", 510}, {"MOUSE_BUTTON_LEFT", 510},
    {"MOUSE_BUTTON_1", 511}, {"MOUSE_BUTTON_RIGHT", 511}, {"MOUSE_BUTTON_2", 512},
    {"MOUSE_BUTTON_3", 513}, {"MOUSE_BUTTON_4", 514}, {"MOUSE_BUTTON_5", 515},
    {"MOUSE_BUTTON_6", 516}, {"MOUSE_BUTTON_7", 517}, {"ACCELEROMETER_X", 1610},
    {"ACCELEROMETER_Y", 1611}, {"ACCELEROMETER_Z", 1612}, {"VOLUME_UP", 1632}, {"VOLUME_DOWN", 1633},
    {"0", 48}, {"5", 53}, {"9", 57}, {"a", 97}, {"q", 113}, {"z", 122},
    // No code: upper-case letters, other letter cases, parts and extensions of names, and
    // the names of keys no device has.
    {"A", 0}, {"Z", 0}, {"escape", 0}, {"Escape", 0}, {"", 0}, {"ab", 0}, {"10", 0}, {"F25", 0}, {"F0", 0},
    {"MOUSE_BUTTON_8", 0}, {"ESCAPE ", 0}, {" a", 0}, {"!", 0}, {"CLEAR", 0}, {"HELP", 0},
};

}  // namespace

TEST(KeyNames, TableOfNamesAndCodes)
{
    for (const Case &c : kNamedKeys) {
        SCOPED_TRACE(std::string("name '") + c.name + "'");
        EXPECT_EQ(OV_GetKeyByName(c.name), c.code);
    }
}

TEST(KeyNames, EveryDigitAndLowerCaseLetterIsItsCharacterCode)
{
    for (char ch = '0'; ch <= '9'; ch++) {
        char name[2] = {ch, 0};
        EXPECT_EQ(OV_GetKeyByName(name), ch);
    }
    for (char ch = 'a'; ch <= 'z'; ch++) {
        char name[2] = {ch, 0};
        EXPECT_EQ(OV_GetKeyByName(name), ch);
        name[0] = (char)(ch - 'a' + 'A');
        EXPECT_EQ(OV_GetKeyByName(name), 0) << name;
    }
}

TEST(KeyNames, NullNameIsZero)
{
    EXPECT_EQ(OV_GetKeyByName(nullptr), 0);
}

// Each name the table gives a code to is that code's name back, the first of its names
// where it has two.
TEST(KeyNames, EveryNamedCodeHasItsNameBack)
{
    for (const Case &c : kNamedKeys) {
        if (c.code == 0 || (c.name[0] && !c.name[1]))
            continue;
        SCOPED_TRACE(c.name);
        const char *back = OV_GetNameOfKey(c.code);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(OV_GetKeyByName(back), c.code);
    }
    EXPECT_STREQ(OV_GetNameOfKey(8), "BACKSPACE");
    EXPECT_EQ(OV_GetNameOfKey('a'), nullptr);
    EXPECT_EQ(OV_GetNameOfKey(OV_KEY_F24 + 1), nullptr);
}

// One rule reads a letter from a key code: either case, and nothing else.
TEST(KeyNames, ALetterIsReadInEitherCaseAndNoOtherKeyIsOne)
{
    for (int code = -1; code < 0x300; code++) {
        const bool small = code >= 'a' && code <= 'z', capital = code >= 'A' && code <= 'Z';
        const char expected = small ? (char)(code - 'a' + 'A') : capital ? (char)code : 0;
        EXPECT_EQ(OV_KeyLetter(code), expected) << code;
        EXPECT_EQ(OV_KeyCapital(code), expected ? expected : code) << code;
    }
    for (int code = OV_NAMED_KEY(0); code <= (OV_KEY_NAMED | OV_KEY_NAMED_LAST); code++)
        EXPECT_EQ(OV_KeyLetter(code), 0) << code;
}
