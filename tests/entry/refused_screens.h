// What the program checks of refused screens share: the player they play as, the ways a
// screen's script cannot be used, and the held tap.
#ifndef TESTS_ENTRY_REFUSED_SCREENS_H
#define TESTS_ENTRY_REFUSED_SCREENS_H

#include <string>

namespace refusedscreens {

// The player: the first two missions won, the third open, the first chapter's tips seen.
inline constexpr char kPlayer[] = "\t<array id=\"!INFO\">\n\t\t<node id=\"name\" value=\"Player\" />\n\t</array>\n"
                       "\t<array id=\"features\">\n\t\t<node id=\"POWERUP_MONEY\" tag=\"1\" />\n\t</array>\n"
                       "\t<array id=\"missions\">\n"
                       "\t\t<node id=\"MISSION1_1\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_2\" rating=\"3\" times_played=\"1\" />\n"
                       "\t\t<node id=\"MISSION1_3\" tag=\"1\" />\n\t</array>\n";

// The ways a script cannot be used (its line out of the list of sizes, as a modder may
// leave it): its text ("-": removed) and the reason told ("%s": the script's name).
struct Fault {
    const char *what;
    const char *text;
    const char *said;
};
inline constexpr Fault kFaults[] = {
    {"does not compile", "CreateComp (\"Button\", \"Back\"\nthis is no Lua\n", "cannot be used: it does not compile: %s:2: "},
    {"fails when it runs", "CreateComp (\"Button\", \"Back\");\nerror (\"planted\");\n",
     "fails when it runs: %s:2: planted."},
    {"is not there", "-", "cannot be used: it is not there"},
};

// A tap held a quarter of a second: on a busy machine a frame may take longer than a
// quick tap, and the press must be seen before its release.
inline std::string HeldTap(const std::string &at)
{
    return "touch down 0 " + at + "\nwait 250\ntouch up 0 " + at + "\n";
}

}  // namespace refusedscreens

#endif
