// The built program on a reference resolution (the layouts' design size in prog.xml)
// that is no size it can lay its screens out at: "0x0" and "1e9x1e9" (with which no
// button could be pressed: the screens were laid out at a billion units, or at none,
// and the battle's captions stood where no tap reaches), words, a lone number, hex and
// trailing text. The engine reads it once, under its range, and the game asks the engine
// for it; the program reads the default (1024 x 768, the layouts' own), says so once in
// the log, and plays: Play of the main menu opens the play menu, and on a private Xvfb
// the menu is drawn as on the shipped settings. Every wait is for the program's own word
// in its log, with a deadline.
#include "tests/entry/program_on_screen_fixture.h"

#include <string>

using namespace programrun;

namespace {

const char kShotsDir[] = ORVEX_SHOTS_DIR;

class ProgramReferenceResolution : public ProgramRunTest {
protected:
    // The shipped prog.xml with its reference resolution set to value.
    void SetReferenceResolution(const std::string &value)
    {
        std::string text = ReadAll(fs::path(kProgramDir) / "prog.xml");
        const std::string shipped = "reference_resolution=\"1024x768\"";
        const size_t at = text.find(shipped);
        ASSERT_NE(at, std::string::npos) << "the shipped prog.xml holds " << shipped;
        text.replace(at, shipped.size(), "reference_resolution=\"" + value + "\"");
        ReplaceProgramFile("prog.xml", text);
    }
};

TEST_F(ProgramReferenceResolution, AValueOutOfItsRangeReadsTheDefaultAndAButtonCanBePressed)
{
    const struct {
        const char *value, *problem;
    } kCases[] = {
        {"0x0", "out of range"},          {"1e9x1e9", "out of range"},     {"abc", "not a size"},
        {"-5", "not a size"},             {"0x10", "out of range"},        {"1024x768 cm", "not wholly a number"},
        {"99999999999x600", "out of range"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.value);
        fs::remove_all(dir_ / "data");
        ASSERT_NO_FATAL_FAILURE(SetReferenceResolution(c.value));
        const std::string log = LogName(1);
        const int status = RunScript(TapOn(log, "MainMenu", "512 342") + Await(log, "Screen 'PlayMenu' shown.", 20000) +
                                         "exit\n",
                                     "", std::string("env ") + kHaltOnSanitizerReport);
        const std::string out = Output();
        EXPECT_EQ(status, 0) << out;
        EXPECT_TRUE(AllAwaitsSeen()) << "Play was not pressed\n" << out << Log(1);
        EXPECT_EQ(out.find(kSanitizerReport), std::string::npos) << out;
        EXPECT_EQ(Count(Log(1), std::string("res://prog.xml: value '") + c.value + "' of reference_resolution is " +
                                    c.problem + " (240 to 8192 for each side); read as the default 1024x768.\n"),
                  1u)
            << Log(1);
    }
}

// The menu on the desktop with the hostile value and with the shipped one: the same
// picture (the window is the menu's size and the Play button stands where it stood).
using ProgramReferenceResolutionOnScreen = OnScreen<ProgramReferenceResolution>;

TEST_F(ProgramReferenceResolutionOnScreen, TheMenuIsDrawnAsOnTheShippedSettings)
{
    ASSERT_NO_FATAL_FAILURE(SetReferenceResolution("1e9x1e9"));
    ASSERT_NO_FATAL_FAILURE(LaunchToMainMenu());
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(x_->display(), window_, &attributes));
    x_->Shot(std::string(kShotsDir) + "/reference-resolution", "menu-at-1e9x1e9.png");
    EXPECT_EQ(x_->Stop(), 0);
    EXPECT_EQ(Count(Log(1), "res://prog.xml: value '1e9x1e9' of reference_resolution is out of range"), 1u) << Log(1);
    // The window the default's layouts open: as on the shipped settings' first start.
    EXPECT_EQ(attributes.width, 1024);
    EXPECT_EQ(attributes.height, 600);
}

}  // namespace
