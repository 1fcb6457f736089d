// What a crash, or anyone else, may leave at the name of a writer's temporary file, for
// the checks that no writer writes through it: each made at a native path, the links
// leading to a file outside (outside), to a folder outside (outside + ".d") or to
// nothing (outside + ".none").
#ifndef TESTS_SUPPORT_LEFTOVERS_H
#define TESTS_SUPPORT_LEFTOVERS_H

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

struct Leftover {
    const char *what;
    // Makes it at the path; 0 when made.
    std::function<int(const std::string &at, const std::string &outside)> make;
};

inline const std::vector<Leftover> &Leftovers()
{
    static const std::vector<Leftover> leftovers = {
        {"a hard link to a file outside", [](const std::string &at, const std::string &o) { return link(o.c_str(), at.c_str()); }},
        {"a link to a file outside", [](const std::string &at, const std::string &o) { return symlink(o.c_str(), at.c_str()); }},
        {"a link to a folder outside",
         [](const std::string &at, const std::string &o) { return symlink((o + ".d").c_str(), at.c_str()); }},
        {"a link to nothing",
         [](const std::string &at, const std::string &o) { return symlink((o + ".none").c_str(), at.c_str()); }},
        {"a named pipe", [](const std::string &at, const std::string &) { return mkfifo(at.c_str(), 0644); }},
        {"an empty folder", [](const std::string &at, const std::string &) { return mkdir(at.c_str(), 0755); }},
        {"a stale file",
         [](const std::string &at, const std::string &) {
             std::ofstream(at, std::ios::binary) << "stale";
             return std::filesystem::is_regular_file(at) ? 0 : -1;
         }},
    };
    return leftovers;
}

// Makes the file outside (holding "outside") and the folder outside + ".d".
inline void MakeOutside(const std::string &outside)
{
    std::filesystem::create_directories(outside + ".d");
    std::ofstream(outside, std::ios::binary) << "outside";
}

// True when nothing outside was written or made: the file still holds "outside", the
// folder is empty and nothing was made where the dangling link leads.
inline bool OutsideUntouched(const std::string &outside)
{
    std::ifstream in(outside, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == "outside" && std::filesystem::is_empty(outside + ".d") &&
           !std::filesystem::exists(std::filesystem::symlink_status(outside + ".none"));
}

}  // namespace testsupport

#endif
