// The message box's text is wrapped to the screen: every line fits, the words and the
// text's own line breaks stay, and a word too long for a line is cut, never inside a
// UTF-8 character.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Width in characters, a UTF-8 sequence counting once.
size_t Columns(const std::string &line)
{
    size_t n = 0;
    for (unsigned char c : line)
        n += (c & 0xC0) != 0x80;
    return n;
}

TEST(MessageBoxWrap, EveryLineFitsAndNothingIsLost)
{
    struct Case {
        const char *text;
        size_t width;
        const char *wrapped;
    } cases[] = {
        {"Orvex cannot start: its program settings cannot be read.", 20,
         "Orvex cannot start:\nits program settings\ncannot be read."},
        {"short\n\nkept as it is", 40, "short\n\nkept as it is"},
        {"/a/very/long/path/without/any/blank/in/it", 10, "/a/very/lo\nng/path/wi\nthout/any/\nblank/in/i\nt"},
        {"caf\xc3\xa9\xc3\xa9\xc3\xa9 x", 5, "caf\xc3\xa9\xc3\xa9\n\xc3\xa9 x"},
        {"", 10, ""},
    };
    for (const Case &c : cases) {
        const auto fits = [&](const std::string &line) { return Columns(line) <= c.width; };
        const std::string wrapped = ovdev::WrapLines(c.text, fits);
        EXPECT_EQ(wrapped, c.wrapped) << c.text;
        for (const std::string &line : Lines(wrapped))
            EXPECT_TRUE(fits(line)) << line;
    }
}

}  // namespace
