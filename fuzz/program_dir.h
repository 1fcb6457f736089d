// The program directory of the fuzz programs that run the game's screens and battles:
// the source tree's content without its art, music and sounds (which are not built for
// them), a picture of a pattern under every bitmap name the content and the code give,
// and a font of a pattern under every font name the UI uses.
#ifndef ORVEX_FUZZ_PROGRAM_DIR_H
#define ORVEX_FUZZ_PROGRAM_DIR_H

#include <string>
#include <vector>

namespace fuzzprog {

// Copies the content at `content_dir` but its art, music and sounds (and prog.xml) under
// res://; false (said on stderr, with `program` first) when a copy fails.
bool CopyContent(const char *program, const std::string &content_dir);
// A 24 x 20 picture under every ".png" name in quotes in the ".lua" and ".xml" files under
// res:// and in the ".cpp" files under each of `source_dirs` (the code's own bitmaps), and
// the pictures the fuzz inputs name ("fuzz/tile.png", "fuzz/wide.png").
bool WritePictures(const std::vector<std::string> &source_dirs = {});
// A font of the pattern under each name the UI uses.
bool WriteFonts();

}  // namespace fuzzprog

#endif
