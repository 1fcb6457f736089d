// Lists of words in the data and the product's settings ("BETA, NO_ADS", "ADDITIVE
// DISABLED", "WAVE_START;BOSS"): the one rule for whether a list names a word.
//
// Pure functions: any thread.
#ifndef APP_SERVICES_TOKEN_LISTS_H
#define APP_SERVICES_TOKEN_LISTS_H

#include <stddef.h>

// Whether a list separator: a blank (space, tab, carriage return, line feed), ',' or ';'.
bool IsTokenSeparator(char c);

// Whether the list holds the token whole: bounded by the start or end of the list or by
// a separator on each side ("NO_ADS" is not in "NO_ADS_EVER"); case counts. False for a
// null list, a null token or an empty one.
bool HasWholeToken(const char *list, const char *token);

// Calls visit(word, length) for each word of the list in order (the words between
// separators; the word is not terminated) until it returns false: false then, true
// when every word passed or the list is null or empty.
template <class Visit>
bool EveryToken(const char *list, Visit visit)
{
    for (const char *at = list; at && *at;) {
        while (*at && IsTokenSeparator(*at))
            at++;
        size_t length = 0;
        while (at[length] && !IsTokenSeparator(at[length]))
            length++;
        if (length == 0)
            break;
        if (!visit(at, length))
            return false;
        at += length;
    }
    return true;
}

#endif
