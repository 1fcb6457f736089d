// Numbers of the engine's own files (see file-numbers.h).
#include "core/file-numbers.h"

#include "core/ov_state.h"

#include <stdio.h>

// Writes the warning through OVI_PrintDebugOncef; a null file, key or text is shown as a
// placeholder in the message.
void OVI_SayBadFileNumber(const char *file, const char *key, const char *text, nTextNumberStatus status,
                          const char *held)
{
    // A value that read cleanly as a number is not reported; every other status is.
    if (status == NTEXT_NUMBER)
        return;
    OVI_PrintDebugOncef(OV_WARNING, "%s: value '%s' of %s is %s; read as %s.\n", file ? file : "(no file)",
                        text ? text : "(null)", key ? key : "(no key)", nTextNumberProblem(status), held);
}

int OVI_ReadFileInt(const char *file, const char *key, const char *text, int low, int high, nTextNumberSpan span)
{
    int value;
    nTextNumberStatus status = nTextReadInt(text, &value, low, high, span);
    // The value nTextReadInt left in place is returned whatever the status, so a bad value yields
    // the held number, and the warning shows that same number.
    if (status != NTEXT_NUMBER) {
        char held[32];
        // 32 bytes fit any int in decimal, sign included.
        snprintf(held, sizeof held, "%d", value);
        OVI_SayBadFileNumber(file, key, text, status, held);
    }
    return value;
}

float OVI_ReadFileFloat(const char *file, const char *key, const char *text, nTextNumberSpan span)
{
    float value;
    nTextNumberStatus status = nTextReadFloat(text, &value, span);
    if (status != NTEXT_NUMBER) {
        char held[32];
        // %g shows the held float compactly, so a value of 0.5 is logged as "0.5".
        snprintf(held, sizeof held, "%g", (double)value);
        OVI_SayBadFileNumber(file, key, text, status, held);
    }
    return value;
}

double OVI_ReadFileDouble(const char *file, const char *key, const char *text)
{
    double value;
    nTextNumberStatus status = nTextReadDouble(text, &value);
    if (status != NTEXT_NUMBER) {
        char held[32];
        snprintf(held, sizeof held, "%g", value);
        OVI_SayBadFileNumber(file, key, text, status, held);
    }
    return value;
}
