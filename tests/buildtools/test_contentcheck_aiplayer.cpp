// orvex-contentcheck on the test player's navigation hints ("ai-player.xml"): a file
// whose screens and components exist passes; then one fault at a time, each reported
// with its own message; a screen without a route, and mission ids the player does not
// know.
#include "tests/buildtools/contentcheck_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every file these tests write starts with this prologue and an open root, and each builder closes
// the root itself. kHead plus "</root>\n" alone gives a hints file with no arrays at all.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n";

// Callers pass whole node lines, each ending in a newline. An empty argument gives an empty array,
// and the arrays are always written navigation first, then forward.
std::string Hints(const std::string &navigation, const std::string &forward)
{
    return std::string(kHead) + "<array id=\"navigation\">\n" + navigation + "</array>\n<array id=\"forward\">\n" +
           forward + "</array>\n</root>\n";
}

// Shop is answered OK and PopupLoadGame is answered Yes, the two buttons that the layouts written
// in SetUp create. The passing test depends on these names staying in step.
const char kNavigation[] = "<node id=\"Shop\" forward=\"OK\" probability=\"100\" />\n"
                           "<node id=\"PopupLoadGame\" forward=\"Yes\" />\n";
// Both probabilities lie within the whole-number range 0 to 100 that the check accepts; the cases
// below show 150 and "half" rejected.
const char kForward[] = "<node id=\"OK\" probability=\"100\" />\n<node id=\"Yes\" probability=\"0\" />\n";

class ContentCheckAiPlayer : public cctest::ContentCheckFixture {
public:
    ContentCheckAiPlayer() : ContentCheckFixture("ai", "native/") {}
    // The base SetUp runs first, then both screen layouts are written. Each layout creates one
    // Button whose name the hints refer to.
    void SetUp() override
    {
        ContentCheckFixture::SetUp();
        Put("ui/shop.lua", "UIEvents (\"ui/shop-events.lua\")\nCreateComp (\"Button\", \"OK\")\n");
        Put("ui/popup-load-game.lua",
              "UIEvents (\"ui/popup-load-game-events.lua\")\nCreateComp (\"Button\", \"Yes\")\n");
    }
    // The check's lines about the hints file for this text of it.
    std::vector<std::string> Problems(const std::string &hints)
    {
        // Each call rewrites ai-player.xml, so one test can try several hint texts in turn against
        // the same layouts.
        Put("ai-player.xml", hints);
        std::vector<std::string> lines, out;
        // Only -1 counts as a failure here. A run that finds problems still hands back its lines,
        // and the fault tests need those lines.
        EXPECT_NE(Run("native", &lines), -1);
        // Matching "test player" as well keeps route lines like the NewProfile one in the next
        // test, whatever file they are filed under. Lines that mention neither text are dropped.
        for (const std::string &line : lines)
            if (line.find("ai-player.xml") != std::string::npos || line.find("test player") != std::string::npos)
                out.push_back(line);
        return out;
    }
};

TEST_F(ContentCheckAiPlayer, HintsNamingExistingScreensAndComponentsPass)
{
    EXPECT_EQ(Problems(Hints(kNavigation, kForward)), std::vector<std::string>());
}

TEST_F(ContentCheckAiPlayer, EachFaultIsReportedWithItsMessage)
{
    struct Case {
        std::string navigation, forward, message;
    } cases[] = {
        {std::string(kNavigation) + "<node id=\"Nowhere\" forward=\"OK\" />\n", kForward,
         "navigation names unknown screen 'Nowhere'"},
        {"<node id=\"Shop\" forward=\"Buy\" />\n", kForward, "navigation 'Shop': layout 'ui/shop.lua' has no component 'Buy'"},
        {"<node id=\"Options\" forward=\"Back\" />\n", kForward,
         "navigation 'Options': the screen's layout 'ui/options.lua' is missing"},
        {"<node id=\"Shop\" probability=\"50\" />\n", kForward, "navigation 'Shop' has no 'forward' component"},
        {kNavigation, std::string(kForward) + "<node id=\"Zzz\" />\n", "forward names component 'Zzz' that no layout creates"},
        {"<node id=\"Shop\" forward=\"OK\" probability=\"150\" />\n", kForward,
         "array 'navigation' node 'Shop' has \"probability\" '150', out of range (a whole number 0 to 100)"},
        {kNavigation, "<node id=\"OK\" probability=\"half\" />\n",
         "array 'forward' node 'OK' has \"probability\" 'half', not a decimal number (a whole number 0 to 100)"},
    };
    // Each case rebuilds the whole hints text, so it carries only its own fault. If the count is
    // not one, the assertion prints the expected message and stops the test.
    for (const Case &c : cases) {
        std::vector<std::string> lines = Problems(Hints(c.navigation, c.forward));
        ASSERT_EQ(lines.size(), 1u) << c.message;
        // This is a substring match, so the check's line may carry a prefix before the message.
        EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    }
    // Without its arrays: both reported, and the two screens that only the hints served
    // lose their route.
    std::vector<std::string> lines = Problems(std::string(kHead) + "</root>\n");
    // The two missing-array lines come first, in this order. The other two lines are counted but
    // not read.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("has no array 'navigation'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("has no array 'forward'"), std::string::npos) << lines[1];
}

TEST_F(ContentCheckAiPlayer, AScreenWithoutARouteIsReported)
{
    // "NewProfile" is answered "Cancel"; its layout has none, and no hint helps.
    Put("ui/new-profile.lua", "UIEvents (\"ui/new-profile-events.lua\")\nCreateComp (\"Button\", \"Done\")\n");
    // These are the passing hints, so the single line comes from the new layout alone.
    std::vector<std::string> lines = Problems(Hints(kNavigation, kForward));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("screen 'NewProfile' offers the test player nothing to press (layout "
                            "'ui/new-profile.lua' has none of Cancel"),
              std::string::npos)
        << lines[0];
    // A forward hint naming its component is a route.
    EXPECT_EQ(Problems(Hints(kNavigation, std::string(kForward) + "<node id=\"Done\" />\n")),
              std::vector<std::string>());
}

TEST_F(ContentCheckAiPlayer, MissionIdsThePlayerKnows)
{
    std::string chapters;
    for (int c = 1; c <= 3; c++)
        chapters += "<array id=\"CHAPTER" + std::to_string(c) + "\">\n<node id=\"MISSION" + std::to_string(c) +
                    "_10\" />\n</array>\n";
    Put("missions.xml", std::string(kHead) + chapters +
                              "<array id=\"EXTRAS\">\n<node id=\"INCOMING_MODE\" mode=\"INCOMING\" />\n</array>\n</root>\n");
    EXPECT_EQ(Problems(Hints(kNavigation, kForward)), std::vector<std::string>());
    // The splice swaps just the id. find gives the offset of "MISSION1_10" and 11 is its length,
    // so the text resumes right after it. The EXTRAS id and the case of its mode change in the
    // same write.
    Put("missions.xml", std::string(kHead) + chapters.substr(0, chapters.find("MISSION1_10")) + "MISSION1_9" +
                              chapters.substr(chapters.find("MISSION1_10") + 11) +
                              "<array id=\"EXTRAS\">\n<node id=\"X_INCOMING\" mode=\"incoming\" />\n</array>\n</root>\n");
    std::vector<std::string> lines = Problems(Hints(kNavigation, kForward));
    // Both faults appear, in catalogue order: first the chapter's last id, then the INCOMING
    // mission's id.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("array 'CHAPTER1' does not end with 'MISSION1_10'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("the INCOMING mission is 'X_INCOMING', not 'INCOMING_MODE'"), std::string::npos) << lines[1];
}

}  // namespace
