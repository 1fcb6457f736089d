// The application's command-line switches (see command-line.h).
#include "app/services/command-line.h"
#include "ntextnumber.h"

#include "app/services/random.h"
#include "orvex.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

// Splits on whitespace. A double-quoted argument may hold spaces, and inside the quotes a
// backslash makes the next character literal, so `--name "a b" x` gives three arguments: --name, a
// b, x. A quote that is never closed runs to the end of the line, and a null line gives no
// arguments.
std::vector<std::string> SplitCommandLine(const char *line)
{
    std::vector<std::string> out;
    if (!line)
        return out;
    const char *c = line;
    for (;;) {
        while (*c && isspace((unsigned char)*c))
            c++;
        if (!*c)
            break;
        std::string arg;
        if (*c == '"') {
            c++;
            while (*c && *c != '"') {
                // The c[1] check keeps a backslash at the very end as itself, so the terminator is
                // never skipped.
                if (*c == '\\' && c[1])
                    c++;
                arg += *c++;
            }
            if (*c == '"')
                c++;
        } else {
            while (*c && !isspace((unsigned char)*c))
                arg += *c++;
        }
        out.push_back(arg);
    }
    return out;
}

bool CommandLineHas(const char *line, const char *name)
{
    for (const std::string &arg : SplitCommandLine(line))
        if (arg == name)
            return true;
    return false;
}

bool CommandLineValue(const char *line, const char *name, std::string *value)
{
    std::vector<std::string> args = SplitCommandLine(line);
    for (size_t i = 0; i < args.size(); i++) {
        if (args[i] != name)
            continue;
        // A name given as the last argument has no value: false, and *value is left as it was.
        if (i + 1 >= args.size())
            return false;
        if (value)
            *value = args[i + 1];
        return true;
    }
    return false;
}

bool CommandLineUnsigned(const char *line, const char *name, unsigned long *value)
{
    std::string text;
    // The digits-only check rules out signs, spaces and decimal points, and the ten-digit cap
    // bounds the text before the range read below limits it to 0..4294967295.
    if (!CommandLineValue(line, name, &text) || text.empty() || text.size() > 10)
        return false;
    for (char c : text)
        if (!isdigit((unsigned char)c))
            return false;
    double v = 0.0;
    if (nTextReadDoubleIn(text.c_str(), &v, 0.0, 4294967295.0, NTEXT_WHOLE_TEXT) != NTEXT_NUMBER)
        return false;
    if (value)
        *value = (unsigned long)v;
    return true;
}

void ApplyCommandLineSeed(const char *line)
{
    unsigned long seed = 0;
    // A valid seed marks the run as seeded and seeds the generator with it.
    if (CommandLineUnsigned(line, "--seed", &seed)) {
        AppSetRunSeed(true, (uint32_t)seed);
        AppSeedRandomLogged((uint32_t)seed);
        return;
    }
    // Without a valid seed the run is marked unseeded, and a --seed that was given but unusable
    // gets a warning.
    AppSetRunSeed(false, 0);
    if (CommandLineHas(line, "--seed"))
        ov->OV_PrintDebugf(1, "WARNING: --seed needs a whole number of 0 to 4294967295; the clock seeds instead.\n");
    // Seeded once here, before anything draws (the profiles draw their identifiers as
    // they load): otherwise every install would draw the same ones.
    AppSeedRandomLogged(AppStartUpSeed());
}
