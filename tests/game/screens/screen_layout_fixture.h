// The layout tests' set-up: the screen tour's engine (screen_tour_fixture.h) on one of
// the three displays the game meets (the device's 1024 x 600, the 1024 x 768 the layouts
// are drawn for, a 1920 x 1080 full screen), the display's limits for the checks
// (layout_checks.h), the pictures' folder (layout-<w>x<h>/) and the closing table: the
// checks made and their faults, and the exceptions no screen needed (stale ones fail).
#ifndef TESTS_GAME_SCREENS_SCREEN_LAYOUT_FIXTURE_H
#define TESTS_GAME_SCREENS_SCREEN_LAYOUT_FIXTURE_H

#include "tests/game/screens/layout_checks.h"
#include "tests/game/screens/screen_tour_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layouttest {

struct DisplaySize {
    int w, h;
};

std::string SizeName(const DisplaySize &s);

// The three displays and their test names, for INSTANTIATE_TEST_SUITE_P:
//   INSTANTIATE_TEST_SUITE_P(Displays, T, ::testing::ValuesIn(Displays()), DisplayName);
const std::vector<DisplaySize> &Displays();
std::string DisplayName(const ::testing::TestParamInfo<DisplaySize> &info);

class ScreenLayoutTest : public screentest::ScreenTourTest, public ::testing::WithParamInterface<DisplaySize> {
protected:
    ScreenLayoutTest();
    // The display's checks: texts are measured against the small font on the device.
    Display TheDisplay();
    // Prints the table of checks and turns each fault, and each exception of the list
    // that let nothing pass, into a test failure.
    void Finish(const std::string &title, const Report &report, const std::vector<Exception> &exceptions);
    // The picture's file in the display's shots folder.
    std::string Shot(const std::string &file) const;
    std::string shots_;
};

}  // namespace layouttest

#endif
