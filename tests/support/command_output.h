// A shell command run for its output, for tests of the project's scripts.
#ifndef TESTS_SUPPORT_COMMAND_OUTPUT_H
#define TESTS_SUPPORT_COMMAND_OUTPUT_H

#include <stdio.h>

#include <string>

namespace testsupport {

// Runs command through the shell, its errors with its output; the output, and the
// status (as pclose gives it; -1 when the command could not be started) in *status.
inline std::string CommandOutput(const std::string &command, int *status)
{
    const std::string cmd = command + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[256];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = p ? pclose(p) : -1;
    return out;
}

}  // namespace testsupport

#endif
