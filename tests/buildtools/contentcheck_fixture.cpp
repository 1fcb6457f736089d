/*
 * Gives each content-check test a scratch directory under /tmp and runs the checker program inside
 * it. SetUp creates the directory and TearDown removes it, so every other member assumes SetUp has
 * run first. Put and PutBytes write files below files_root_ inside it, making any missing parent
 * directories. Run executes the checker there with the given arguments and returns its exit status
 * together with its combined output, one line per entry. ExpectReported and Swap are free helpers
 * for matching those output lines and for editing file text before it is written.
 */
#include "tests/buildtools/contentcheck_fixture.h"
#include "tests/support/scratch_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <set>

namespace cctest {

std::string Joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

// Matching is against whole lines, so a line carrying extra text does not count.
void ExpectReported(const std::vector<std::string> &out, const std::string &line, bool own_file_only)
{
    std::set<std::string> lines(out.begin(), out.end());
    EXPECT_TRUE(lines.count(line)) << "expected: " << line << "\ngot:\n" << Joined(out);
    if (!own_file_only)
        return;
    // The fault is reported in its own file only.
    std::string file = line.substr(0, line.find(": ", 9) + 2);
    // The last output line is left out of the prefix check. With empty output the condition is
    // false from the start, so nothing is checked.
    for (size_t i = 0; i + 1 < out.size(); i++)
        EXPECT_EQ(out[i].compare(0, file.size(), file), 0) << out[i];
}

void Swap(std::string *text, const std::string &from, const std::string &to)
{
    size_t at = text->find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text->replace(at, from.size(), to);
}

void ContentCheckFixture::SetUp()
{
    std::string tmpl = "/tmp/orvex-contentcheck-" + name_ + "-XXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so the string then holds the real directory
    // name.
    ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
    dir_ = tmpl;
}

void ContentCheckFixture::TearDown()
{
    EXPECT_EQ(testsupport::RemoveTree(dir_), "");
}

void ContentCheckFixture::Put(const std::string &rel, const std::string &text)
{
    PutBytes(rel, std::vector<uint8_t>(text.begin(), text.end()));
}

void ContentCheckFixture::PutBytes(const std::string &rel, const std::vector<uint8_t> &bytes)
{
    std::string path = dir_ + "/" + files_root_ + rel;
    // Starting just past dir_ means only the directories below the scratch directory are created.
    // mkdir's failure on one that already exists is ignored.
    for (size_t i = dir_.size() + 1; i < path.size(); i++)
        if (path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    ASSERT_TRUE(f.good()) << rel;
}

void ContentCheckFixture::Remove(const std::string &rel)
{
    ASSERT_EQ(remove((dir_ + "/" + files_root_ + rel).c_str()), 0) << rel;
}

int ContentCheckFixture::Run(const std::string &args, std::vector<std::string> *out)
{
    // The paths are single-quoted so spaces survive the shell. Stdout and stderr both go to
    // check.out inside the scratch directory.
    std::string cmd = "cd '" + dir_ + "' && '" + ORVEX_CONTENTCHECK + "' " + args + " > check.out 2>&1";
    int status = system(cmd.c_str());
    std::ifstream in(dir_ + "/check.out");
    out->clear();
    for (std::string line; std::getline(in, line);)
        out->push_back(line);
    // A checker ended by a signal reports -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace cctest
