/*
 * Supplies the three display sizes the layout tests run on and the per-display fixture. Each size
 * becomes a "<w>x<h>" name, used both as the test's name and in the pictures' folder. The fixture
 * takes the engine's device size from the test parameter before the tour's set-up runs. Finish
 * turns a screen's report into a printed table and test failures.
 */
#include "tests/game/screens/screen_layout_fixture.h"

#include "tests/support/headless_engine.h"

#include "ovrecords.h"

#include <stdio.h>

namespace layouttest {

std::string SizeName(const DisplaySize &s)
{
    return std::to_string(s.w) + "x" + std::to_string(s.h);
}

const std::vector<DisplaySize> &Displays()
{
    static const std::vector<DisplaySize> sizes = {{1024, 600}, {1024, 768}, {1920, 1080}};
    return sizes;
}

std::string DisplayName(const ::testing::TestParamInfo<DisplaySize> &info)
{
    return SizeName(info.param);
}

ScreenLayoutTest::ScreenLayoutTest()
{
    device_width_ = GetParam().w;
    device_height_ = GetParam().h;
    shots_ = "layout-" + SizeName(GetParam());
}

Display ScreenLayoutTest::TheDisplay()
{
    Display d = {device_width_, device_height_, 0.0f};
    // Only the 1024 x 600 device gets a minimum text height; every other display keeps 0, which
    // turns the size check off.
    if (device_width_ == 1024 && device_height_ == 600) {
        // The engine counts one reference per font name taken: it is not given back.
        ov_font_t *small = ov->OV_GetFont("fonts/small.mft");
        EXPECT_NE(small, nullptr);
        // If the font cannot be had, the expectation above fails and the check still runs at 14
        // pixels.
        d.min_text_height = small ? (float)small->height : 14.0f;
    }
    return d;
}

std::string ScreenLayoutTest::Shot(const std::string &file) const
{
    std::string name = file;
    // Spaces and colons in a picture's name become dashes, so "PlayMenu extras:1" is written as
    // "PlayMenu-extras-1".
    for (char &c : name)
        c = (c == ' ' || c == ':') ? '-' : c;
    return enginetest::ShotPath(shots_.c_str(), name.c_str());
}

void ScreenLayoutTest::Finish(const std::string &title, const Report &report, const std::vector<Exception> &exceptions)
{
    printf("layout of %s at %s:\n", title.c_str(), SizeName(GetParam()).c_str());
    for (int c = 0; c < NUM_CHECKS; c++)
        printf("  %-24s %4d checked  %3d faults\n", CheckName((Check)c), report.checked[c],
               (int)report.faults[c].size());
    printf("  %d of %d exceptions used\n", (int)report.excused.size(), (int)exceptions.size());
    // The faults are reported only after the whole table is printed, in the order of the checks,
    // one failure per fault.
    for (int c = 0; c < NUM_CHECKS; c++)
        for (const std::string &f : report.faults[c])
            ADD_FAILURE() << CheckName((Check)c) << ": " << f;
    // An exception that excused nothing in this report fails the test as well, so the list cannot
    // keep entries no screen needs any more.
    for (const Exception *e : Unused(exceptions, report))
        ADD_FAILURE() << "stale exception: " << e->screen << "/" << e->component << " (" << CheckName(e->check)
                      << ") let nothing pass";
}

}  // namespace layouttest
