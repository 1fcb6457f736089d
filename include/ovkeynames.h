// Key names: the engine key code of a key's name, as the engine's settings name the
// console toggle key and the application's scripts name key states. The table is the
// engine's (core/keynames.cpp), beside the key codes it names.
#ifndef ORVEX_KEYNAMES_H
#define ORVEX_KEYNAMES_H

// Key code of a key name: "ESCAPE", "MENU", "0".."9", "a".."z", "MOUSE_X" and the rest;
// names match whole and case-sensitively ("A" has no code); 0 for unknown names and null.
int OV_GetKeyByName(const char *name);

// The name of a key code or key-state index of that table (its first name: "BACKSPACE"
// for 8); null for a code the table does not name (the letters and digits among them).
const char *OV_GetNameOfKey(int code);

// The letter a key code stands for, as its capital ('A' to 'Z'), whichever case the key
// came in (a keyboard gives the letter's own case); 0 for every other key: digits,
// punctuation and the named keys, whose codes are no character's. Every reader of a
// letter key reads it through this one rule.
inline char OV_KeyLetter(int code)
{
    if (code >= 'a' && code <= 'z')
        return (char)(code - 'a' + 'A');
    if (code >= 'A' && code <= 'Z')
        return (char)code;
    return 0;
}

// The key code with a letter in its capital, for reading letters and other keys in one
// switch; every other code as it is.
inline int OV_KeyCapital(int code)
{
    const char letter = OV_KeyLetter(code);
    return letter ? letter : code;
}

#endif
