// The whole text of a file, for tests that read what a run or a save left behind (a
// log, a program's output, a written file), and how often a fragment stands in it.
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

// How often the fragment stands in the text (a log, a program's output, a written file).
inline size_t Count(const std::string &text, const std::string &fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        n++;
    return n;
}

}  // namespace testsupport

#endif
