// The desktop's message box, shown before (or instead of) the game's window: its text
// wrapped to the screen it is on, and shown by a process of its own (the program's file
// executed again in its box mode, see message_box.cpp) that a shutdown signal to the
// program, or the program's death, ends with the program.
#ifndef OVDEV_MESSAGE_BOX_H
#define OVDEV_MESSAGE_BOX_H

#include <functional>
#include <string>

namespace ovdev {

// The text with every line that does not fit broken at blanks (a word that does not
// fit on a line of its own is cut where it must be); the line feeds of the text stay.
// fits answers whether a line fits the width.
std::string WrapLines(const std::string &text, const std::function<bool(const std::string &)> &fits);

}  // namespace ovdev

#endif
