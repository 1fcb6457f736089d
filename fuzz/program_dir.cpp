// The fuzz programs' program directory (see program_dir.h).
#include "fuzz/program_dir.h"

#include "fuzz/fuzz_env.h"
#include "fuzz/patterns.h"
#include "gfx/font.h"
#include "gfx/image.h"
#include "orvex.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <set>

namespace fuzzprog {

namespace fs = std::filesystem;

// Walks the content tree with error codes rather than exceptions, so any failure ends the loop and
// is reported through the return value.
bool CopyContent(const char *program, const std::string &content_dir)
{
    const fs::path root(content_dir);
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path rel = fs::relative(it->path(), root);
        // The first component of the path relative to the root: "art/units/a.png" gives "art", and
        // a top-level "prog.xml" gives itself.
        const std::string top = rel.begin()->string();
        if (top == "art" || top == "music" || top == "sfx" || top == "prog.xml") {
            // Skipping a directory also stops the iterator from descending into it, so none of its
            // files reach the loop.
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        const fs::path to = fuzzenv::ResPath(rel.string());
        if (it->is_directory())
            fs::create_directories(to, error);
        else
            fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, error);
        // Only errors from creating or copying are printed here.
        if (error) {
            fprintf(stderr, "%s: %s: %s\n", program, to.c_str(), error.message().c_str());
            return false;
        }
    }
    // Still false if the iterator itself failed to open or advance, with nothing printed.
    return !error;
}

namespace {

bool WritePicture(const std::string &name, int w, int h)
{
    std::error_code error;
    // The parent directory is created first so that nested names can be written; its error is
    // ignored, and a failed write decides the result.
    fs::create_directories(fs::path(fuzzenv::ResPath(name)).parent_path(), error);
    ov_bitmap_t b = PatternBitmap(w, h, PATTERN_CLEAR_BORDER);
    const bool ok = OVI_WritePNG(&b, fuzzenv::ResPath(name).c_str());
    free(b.pixels);
    return ok;
}

// Every name in quotes ending in ".png" in the files under dir with one of the extensions.
void CollectPngNames(const fs::path &dir, const std::set<std::string> &extensions, std::set<std::string> *names)
{
    // Captures a quoted name made of letters, digits and "_./-" ending in ".png": the text
    // "\"ui/gfx/panel.png\"" yields ui/gfx/panel.png.
    const std::regex png("\"([A-Za-z0-9_./-]+\\.png)\"");
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(dir, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file() || !extensions.count(it->path().extension().string()))
            continue;
        const std::string text = fuzzenv::ReadText(it->path().string());
        for (auto m = std::sregex_iterator(text.begin(), text.end(), png); m != std::sregex_iterator(); ++m)
            names->insert((*m)[1].str());
    }
}

}  // namespace

bool WritePictures(const std::vector<std::string> &source_dirs)
{
    // Seeded into a set so that "fuzz/tile.png" is always written, and a name found in several
    // files is written once.
    std::set<std::string> names = {"fuzz/tile.png"};
    CollectPngNames(fuzzenv::ResPath(""), {".lua", ".xml"}, &names);
    for (const std::string &dir : source_dirs)
        CollectPngNames(dir, {".cpp"}, &names);
    bool ok = WritePicture("fuzz/wide.png", 96, 8);
    for (const std::string &name : names)
        ok = ok && WritePicture(name, 24, 20);
    return ok;
}

bool WriteFonts()
{
    // One Latin-1 pattern font is saved under every name and freed once after the loop.
    ov_font_t f = PatternFont(OV_FONT_LATIN1);
    ov->OV_CreateDirectory("res://fonts");
    ov->OV_CreateDirectory("res://core");
    bool ok = true;
    for (const char *name : {"fonts/large.mft", "fonts/medium.mft", "fonts/small.mft", "fonts/title.mft",
                             "fonts/large_2x.mft", "fonts/medium_2x.mft", "core/console.mft"})
        ok = ok && OV_SaveFont(&f, (std::string("res://") + name).c_str()) == 1;
    OVI_FreeFontGlyphs(&f);
    return ok;
}

}  // namespace fuzzprog
