// Folders and files of a test's scratch tree made, removed and copied in the test's own
// process. A shell started for "mkdir -p" or "rm -rf" forks the test process, which holds
// an engine, a GL context and, in sanitizer builds, their shadow memory: those forks and
// execs took more of the fixtures' time than the cases' own work did.
//
// Each returns "" when done, else what went wrong and where, to be shown by the caller's
// check (EXPECT_EQ(testsupport::MakeFolders(dir), "")).
#ifndef TESTS_SUPPORT_SCRATCH_FILES_H
#define TESTS_SUPPORT_SCRATCH_FILES_H

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

// PATH and every folder above it that is missing ("mkdir -p").
inline std::string MakeFolders(const std::string &path)
{
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return ec ? "cannot make " + path + ": " + ec.message() : std::string();
}

// The folder above the file at PATH, made as MakeFolders makes it; nothing for a name
// without a folder.
inline std::string MakeFoldersAbove(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : MakeFolders(path.substr(0, slash));
}

// PATH and everything under it, links removed and never followed; a missing PATH is no
// failure ("rm -rf").
inline std::string RemoveTree(const std::string &path)
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return ec ? "cannot remove " + path + ": " + ec.message() : std::string();
}

// Every name in the folder DIR that starts with START, listed first and then removed; a
// missing DIR holds nothing to remove.
inline std::string RemoveNamesIn(const std::string &dir, const std::string &start)
{
    std::vector<std::filesystem::path> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().compare(0, start.size(), start) == 0)
            names.push_back(it->path());
    if (ec == std::errc::no_such_file_or_directory)
        return std::string();  // nothing to remove, as the shell's unmatched pattern
    if (ec)
        return "cannot list " + dir + ": " + ec.message();
    for (const std::filesystem::path &name : names) {
        const std::string said = RemoveTree(name.string());
        if (!said.empty())
            return said;
    }
    return std::string();
}

// Everything inside the folder DIR, which stays ("rm -rf DIR/*", dot files too).
inline std::string EmptyFolder(const std::string &dir)
{
    return RemoveNamesIn(dir, "");
}

// Every file or folder beside PATH whose name starts with PATH's last part, PATH itself
// among them ("rm -rf PATH*").
inline std::string RemoveNamesStartingWith(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    return RemoveNamesIn(dir, path.substr(slash == std::string::npos ? 0 : slash + 1));
}

// FROM (a file, or a folder and everything under it, links followed) copied to TO, over
// what is there: a folder's contents go into the folder TO, made when missing
// ("mkdir -p TO && cp -RL FROM/. TO/"); a file to the file TO, or into TO when that is a
// folder ("cp FROM TO").
inline std::string CopyTree(const std::string &from, const std::string &to)
{
    std::error_code ec;
    if (std::filesystem::is_directory(from, ec))
        std::filesystem::create_directories(to, ec);
    if (!ec)
        std::filesystem::copy(from, to,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              ec);
    return ec ? "cannot copy " + from + " to " + to + ": " + ec.message() : std::string();
}

}  // namespace testsupport

#endif
