// The numbers of component properties: one table of every numeric property of every
// component kind (the base's and each kind's own), each with the meaning of its values
// (a position, a size, a padding, a scale, a share such as an alpha, an angle, a time, a
// count, an index) and the range that meaning allows; and the one reader that every
// SetProperty takes a number through.
//
// The reader takes the value as Lua gives it: a number as it is, a text by the rule of
// numbers in text (ntextnumber.h: "12abc" reads 12, "inf", "nan" and "0x10" read 0), a
// missing or other value as 0. A value that is not a number, not wholly a number, or
// outside its range is held (into the range; a whole-number meaning truncates) and said
// once, in one warning line in every mode: the UI file, the component, the property, the
// value as given (whole: a NUL inside as "\0"), the range and what it was read as. A number the table does not know
// is read as before (held to +-1e9), said as having no declared range and noted for the
// tests (UIUnrangedNumberReads).
//
// Main thread, and the screens' preload thread (the list of what was said is locked).
#ifndef APP_UI_UI_PROPERTY_NUMBERS_H
#define APP_UI_UI_PROPERTY_NUMBERS_H

#include <string>
#include <vector>

class UIComp;
struct lua_State;

// What a number of a property means and what it may be.
struct UINumberMeaning {
    const char *word;        // "a padding", "a scale" ...
    double lowest, highest;  // the range, 0 within it
    bool whole;              // held values are truncated to a whole number
};

// A numeric property of a kind: its name as SetProperty takes it, the kind (a UICOMP_
// type; -1 for a property of the base, which every kind has), how many numbers it takes
// (arguments 2 on) and their meaning.
struct UINumberProperty {
    int kind;
    const char *name;
    int values;
    const UINumberMeaning *meaning;
};

// The table, in kind order (the base first).
const std::vector<UINumberProperty> &UINumberProperties();
// The entry of that property for a component of that kind type (the kind's own, else the
// base's); null when the table does not know it.
const UINumberProperty *FindUINumberProperty(int kind, const char *name);

// The one reader: argument `index` (2 and on) of property `prop` of `comp`, held to its
// meaning's range and said when held or not wholly a number.
double UIReadNumberProperty(UIComp *comp, lua_State *L, int index, const char *prop);
// The same as a float, and as an int (the ranges lie well inside both).
float UIPropertyFloat(UIComp *comp, lua_State *L, int index, const char *prop);
int UIPropertyInt(UIComp *comp, lua_State *L, int index, const char *prop);

// "kind/property" of each number read this run whose property the table does not know.
std::vector<std::string> UIUnrangedNumberReads();

#endif
