// Each chapter's end as a player meets it, in the built program in developer mode: the
// test player wins the chapter's last mission (the seed fixed, so the same battle every
// run), clicks on through the won level's screen and its feature pages, and the
// chapter's page is shown. Its log must hold nothing the unattended run forbids, a
// developer popup ("OV: ") above all: the page sets its title and story at run time.
// The pages' pictures are test_flow_screens' (flow/Chapter_*_Completed.png).
#include <fstream>
#include <string>
#include <vector>

#include "tests/entry/program_run_fixture.h"

#ifndef ORVEX_FORBIDDEN_LIST
#error "ORVEX_FORBIDDEN_LIST: the unattended run's list of forbidden log messages"
#endif

using namespace programrun;

namespace {

struct ChapterEnd {
    const char *battle;  // CHAPTER:MISSION of the chapter's last mission
    const char *page;    // the chapter's page
};

const ChapterEnd kChapterEnds[] = {
    {"CHAPTER1:MISSION1_10", "Chapter_1_Completed"},
    {"CHAPTER2:MISSION2_10", "Chapter_2_Completed"},
    {"CHAPTER3:MISSION3_10", "Chapter_3_Completed"},
};

// The unattended run's arguments for one mission, on a seed the test player wins it
// (its frames count a fixed time: the same battle every run).
std::vector<std::string> Arguments(const ChapterEnd &c)
{
    return {"--developer",       "--features", "AUTO_TESTING_MODE", "--seed", "1", "--autoplay-mission",
            c.battle,            "--autoplay-limit", "900"};
}

std::string Joined(const std::vector<std::string> &words)
{
    std::string line;
    for (const std::string &w : words)
        line += (line.empty() ? "" : " ") + w;
    return line;
}

// The lines of the log that hold a fragment of the unattended run's forbidden list
// ("Array File '" only for names outside user://), with the fragment each holds.
std::vector<std::string> ForbiddenLines(const std::string &log)
{
    std::vector<std::string> fragments;
    std::ifstream in(ORVEX_FORBIDDEN_LIST);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            fragments.push_back(line);
    EXPECT_GT(fragments.size(), 10u) << ORVEX_FORBIDDEN_LIST;
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        for (const std::string &f : fragments)
            if (line.find(f) != std::string::npos &&
                !(f == "Array File '" && line.find("Array File 'user://") != std::string::npos))
                found.push_back("'" + f + "' in: " + line);
        start = end + 1;
    }
    return found;
}

// The won battle, its result screen, the feature pages and the chapter's page, in that
// order, and nothing forbidden on the way.
void ExpectChapterEnd(const std::string &log, const ChapterEnd &c)
{
    ExpectInOrder(log, {std::string("AI player: battle '") + c.battle + "' ended with 'LevelWon'",
                        "Screen 'FeatureUnlocked' shown.", std::string("Screen '") + c.page + "' shown."});
    EXPECT_EQ(ForbiddenLines(log), std::vector<std::string>{}) << c.page;
}

class ProgramChapterEnd : public ProgramRunTest, public ::testing::WithParamInterface<ChapterEnd> {};

std::string PageName(const ::testing::TestParamInfo<ChapterEnd> &info)
{
    return info.param.page;
}

}  // namespace

TEST_P(ProgramChapterEnd, PageShowsWithoutADeveloperPopup)
{
    const ChapterEnd &c = GetParam();
    const std::string log = LogName(1);
    const int status = RunScript(Await(log, std::string("Screen '") + c.page + "' shown.", 90000) + "wait 300\nexit\n",
                                 Joined(Arguments(c)), std::string("env ") + kHaltOnSanitizerReport);
    const std::string out = Output();
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(AllAwaitsSeen()) << out;
    EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
    ExpectChapterEnd(Log(1), c);
}

INSTANTIATE_TEST_SUITE_P(EveryChapter, ProgramChapterEnd, ::testing::ValuesIn(kChapterEnds), PageName);
