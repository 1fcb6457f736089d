// Tests of the package lists of the program settings: items become res:// search
// paths, conditional items (@res=, @resolution=, @feature=, @open) only when they hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fs/fs.h"
#include "core/ov_state.h"
#include "core/services.h"
#include "fs_test_env.h"

using fstest::FsTest;
using fstest::SearchPaths;

namespace {

class PackageTest : public FsTest {
protected:
    void SetUp() override
    {
        FsTest::SetUp();
        // Empties the search paths so each test sees only what it adds itself. Every removal must
        // report 1.
        while (OV_GetNumberOfSearchPaths() > 0)
            ASSERT_EQ(OV_RemoveSearchPath(OV_GetSearchPath(0)), 1);
    }
    // The @res and @resolution conditions compare against these program sizes.
    void SetProgramSize(int width, int height)
    {
        ov_prog->parms.width = width;
        ov_prog->parms.height = height;
    }
};

struct ListCase {
    const char *list;
    int width, height;
    std::vector<std::string> paths;  // search paths afterwards, in order
};

TEST_F(PackageTest, ListsBecomeSearchPathsAtTheFront)
{
    // Each item goes to the front, so later items land before earlier ones: 'hd,base' on 1024x600
    // gives base, then hd. Width and height match in either order, and '@res' works without '='.
    // Height 0 matches '@res=1024'. Items with no ':' and empty items are skipped, one-letter
    // names add nothing, and a backslash becomes '/'.
    const ListCase cases[] = {
        {"@res=1024x600:hd,base", 600, 1024, {"res://base/", "res://hd/"}},
        {"@res=1024x600:hd,base", 1024, 600, {"res://base/", "res://hd/"}},
        {"@res=1024x600:hd,base", 800, 480, {"res://base/"}},
        {"@res1024x600:hd", 1024, 600, {"res://hd/"}},
        {"@resolution=480x800:sd", 800, 480, {"res://sd/"}},
        {"@resolution=480x800:sd", 1024, 600, {}},
        {"@res=1024:hd", 1024, 0, {"res://hd/"}},
        {"@open:extra", 800, 480, {"res://extra/"}},
        {"@feature=NO_SUCH_FEATURE:hd", 800, 480, {}},
        {"@nocolon,base", 800, 480, {"res://base/"}},
        {"aa,bb,", 800, 480, {"res://bb/", "res://aa/"}},
        {"aa,,bb", 800, 480, {"res://bb/", "res://aa/"}},
        {"a,b", 800, 480, {}},
        {"x,yy", 800, 480, {"res://yy/"}},
        {"data-sfx-wav", 800, 480, {"res://data-sfx-wav/"}},
        {"sub\\dir", 800, 480, {"res://sub/dir/"}},
    };
    for (const ListCase &c : cases) {
        while (OV_GetNumberOfSearchPaths() > 0)
            OV_RemoveSearchPath(OV_GetSearchPath(0));
        SetProgramSize(c.width, c.height);
        // true puts the items at the front; ListsAppendedAtTheEndKeepTheirOrder passes false to
        // append them.
        OVI_AddPackages(c.list, true);
        EXPECT_EQ(SearchPaths(), c.paths) << c.list << " on " << c.width << "x" << c.height;
    }
}

// A size in a condition that is no decimal number, or out of the int range, is held (the
// condition does not hold) and said once, naming the list's file and key.
TEST_F(PackageTest, BadSizesInConditionsAreHeldAndSaidOnce)
{
    SetProgramSize(1024, 600);
    const size_t mark = fstest::LogMark();
    // Of the three items, only cc holds. The second call repeats the bad item to show that its
    // message is not said again.
    OVI_AddPackages("@res=infx600:aa,@res=1024x99999999999:bb,@res=1024x600:cc", true, "res://prog.xml", "packages");
    OVI_AddPackages("@res=infx600:aa", true, "res://prog.xml", "packages");
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://cc/"}));
    EXPECT_EQ(fstest::CountLoggedSince(mark, "res://prog.xml: value 'infx600' of packages is not a decimal number; read as 0."),
              1);
    // The 11 digits exceed the int range, so the value is clamped to 2147483647.
    EXPECT_EQ(fstest::CountLoggedSince(
                  mark, "res://prog.xml: value '99999999999' of packages is out of range; read as 2147483647."),
              1);
}

TEST_F(PackageTest, FeatureConditionFollowsTheProductFeatures)
{
    const char *list = "@feature=HD_ART:hd,@feature=NO_SUCH_FEATURE:never,base";
    OVI_AddPackages(list, true);
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://base/"}));

    while (OV_GetNumberOfSearchPaths() > 0)
        OV_RemoveSearchPath(OV_GetSearchPath(0));
    // Features may be separated by ', ' or ';', and HD_ART in the middle is still found.
    nStringFree(ov_state.features);
    ov_state.features = nStringDuplicate("SHOW_FPS, HD_ART;MULTITOUCH");
    OVI_AddPackages(list, true);
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://base/", "res://hd/"}));
}

TEST_F(PackageTest, ListsAppendedAtTheEndKeepTheirOrder)
{
    OV_AddSearchPath("res://", false);
    OVI_AddPackages("one,two", false);
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://", "res://one/", "res://two/"}));
}

TEST_F(PackageTest, AtMostThirtyTwoItemsAreRead)
{
    std::string list;
    // 40 items, p0 to p39, of which only the first 32 become paths, in order.
    for (int i = 0; i < 40; i++)
        list += (i ? "," : "") + std::string("p") + std::to_string(i);
    OVI_AddPackages(list.c_str(), false);
    std::vector<std::string> paths = SearchPaths();
    ASSERT_EQ(paths.size(), 32u);
    EXPECT_EQ(paths.front(), "res://p0/");
    EXPECT_EQ(paths.back(), "res://p31/");
}

TEST_F(PackageTest, OverlongOrMissingListsAddNothing)
{
    // A 604-character list adds nothing at all, not even its first item 'ok'. A null list also
    // adds nothing.
    std::string list = "ok," + std::string(600, 'x');
    OVI_AddPackages(list.c_str(), true);
    OVI_AddPackages(nullptr, true);
    EXPECT_EQ(OV_GetNumberOfSearchPaths(), 0);
}

TEST_F(PackageTest, SettingsListsAreAddedInTheirOrder)
{
    ov_state.packages = nStringDuplicate("p1,p2");
    ov_state.addon_packages = nStringDuplicate("addon");
    ov_state.sfx_package = nStringDuplicate("data-sfx-wav");
    ov_state.music_package = nStringDuplicate("data-music-ogg");
    ov_state.developer_packages = nStringDuplicate("dev1,dev2");
    OV_AddSearchPath("user://", false);
    OV_AddSearchPath("res://", false);
    // With no arguments the lists are read from ov_state. The front lists go in the order
    // packages, addon, sfx, music, each placed before the previous one, and the developer packages
    // are appended after the existing paths.
    OVI_AddPackages();
    // Each front item goes before the ones added earlier; developer packages go last.
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"res://data-music-ogg/", "res://data-sfx-wav/", "res://addon/", "res://p2/",
                                                       "res://p1/", "user://", "res://", "res://dev1/", "res://dev2/"}));
}

// Handed to SetExtraSettings so that these settings are in place when StartEngine runs.
void SettingsWithPackages()
{
    ov_state.packages = nStringDuplicate("p1,p2");
    ov_state.sfx_package = nStringDuplicate("data-sfx-wav");
    ov_state.music_package = nStringDuplicate("data-music-ogg");
    ov_state.developer_packages = nStringDuplicate("dev1");
}

TEST_F(PackageTest, StartUpAddsSettingsPackagesBehindUserAndRes)
{
    StopEngine();
    fstest::SetExtraSettings(SettingsWithPackages);
    StartEngine();
    EXPECT_EQ(SearchPaths(), (std::vector<std::string>{"user://", "res://", "res://data-music-ogg/", "res://data-sfx-wav/",
                                                       "res://p2/", "res://p1/", "res://dev1/"}));
}

TEST_F(PackageTest, PackagedFilesAreFoundThroughTheirSearchPath)
{
    fstest::WritePak(fstest::ResDir() + "/data-sfx-wav.pak", {{"sfx/shot.wav", "packed shot"}});
    ov_state.sfx_package = nStringDuplicate("data-sfx-wav");
    OVI_AddPackages();
    std::string got;
    ASSERT_TRUE(fstest::ReadEngineFile("sfx/shot.wav", &got));
    EXPECT_EQ(got, "packed shot");
}

}  // namespace
