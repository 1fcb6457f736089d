// The whole text of a file, for tests that read what a run or a save left behind (a
// log, a program's output, a written file).
#ifndef TESTS_SUPPORT_READ_ALL_H
#define TESTS_SUPPORT_READ_ALL_H

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// The file's bytes as they are; empty when it cannot be read.
inline std::string ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport

#endif
