// The help a tool screen shows while F1 is held: one line per key (or run of keys) with
// what it does, under "INSTRUCTIONS", on a dark box that holds them all. The level and
// obstacle editors draw theirs with it, each from its own table.
#ifndef TOOLS_TOOL_HELP_H
#define TOOLS_TOOL_HELP_H

#include "orvex.h"

#include <string>
#include <vector>

struct ToolHelpLine {
    std::string keys;  // the key column ("a/z", "1..7", "escape")
    std::string what;  // what they do
};

// Draws the help in white on its box, from display point (100, 100): the keys at one
// column, what they do at the next, one font line apart.
void DrawToolHelp(ov_font_t *font, const std::vector<ToolHelpLine> &lines);

#endif
