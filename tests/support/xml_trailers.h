// What may follow a document's root element, and what may not, for the tests of both XML
// readers' rule (the application's data files and the engine's settings): after the root
// only blanks, comments and processing instructions; a text, an element, a cut tag or a
// declaration is more of the document, and that alone damages it.
#ifndef TESTS_SUPPORT_XML_TRAILERS_H
#define TESTS_SUPPORT_XML_TRAILERS_H

#include <vector>

namespace testsupport {

inline constexpr char kAfterRoot[] = "it goes on after its root element is closed";

// One trailer written after a whole document, and whether the document stays whole.
struct XmlTrailer {
    const char *text;
    bool fine;
};

inline const std::vector<XmlTrailer> &XmlTrailers()
{
    static const std::vector<XmlTrailer> trailers = {
        {"", true},
        {"\n \t\r\n", true},
        {"\n<!-- a note -->\n", true},
        {"<!---->", true},
        {"\n<?pi a=\"1\"?>\n", true},
        {"tail", false},
        {"\ntail\n", false},
        {" &amp; ", false},
        {"\"quoted", false},
        {"\"quoted <b/>\"", false},
        {"<b/>", false},
        {"\n<b a=\"1\"/>\n", false},
        {"<b a=\"1\"", false},
        {"<b>", false},
        {"</root>", false},
        {"<root/>", false},
        {"<b", false},
        {"x<!-- a note -->", false},
    };
    return trailers;
}

// A trailer is tried at the very end of the data and before a last comment alike.
inline const std::vector<const char *> &XmlTrailerEndings()
{
    static const std::vector<const char *> endings = {"", "\n<!-- last -->\n"};
    return endings;
}

}  // namespace testsupport

#endif
