// Tests of the string helpers, the token splitter, nStringReplace, OV_fprintf and nString.
#include <gtest/gtest.h>

#include <string.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "nstring.h"
#include "orvex.h"

// The engine defines the interface pointer; this test links only the string helpers.
orvex_t *ov = nullptr;

namespace {

// One case for both matchers: `exact` is what nStringsMatch must return and `ignoring_case` what
// nStringsMatchIncaseSensitive must return for the pair a, b.
struct MatchCase {
    const char *a;
    const char *b;
    bool exact;
    bool ignoring_case;
};

// A null on either side never matches, even against another null, while two empty texts match
// under both rules; ignoring case folds letters only.
const MatchCase kMatchCases[] = {
    {nullptr, nullptr, false, false},
    {"", "", true, true},
    {"a", nullptr, false, false},
    {nullptr, "a", false, false},
    {"abc", "abc", true, true},
    {"abc", "abd", false, false},
    {"abc", "ab", false, false},
    {"ab", "abc", false, false},
    {"Abc", "aBC", false, true},
    {"HELLO-42", "hello-42", false, true},
    {"[", "{", false, false},  // differ by 0x20 but are not letters
    {"@", "`", false, false},
};

TEST(StringMatch, ExactAndIgnoringCase) {
    for (const MatchCase &c : kMatchCases) {
        // std::string cannot be built from a null pointer, so a null is shown as "(null)" in the
        // trace.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(nStringsMatch(c.a, c.b), c.exact);
        EXPECT_EQ(nStringsMatchIncaseSensitive(c.a, c.b), c.ignoring_case);
    }
}

// The endings the program looks for: file kinds by their extension in any case, feature
// ids by a suffix written in capitals.
TEST(StringBasics, EndsWithComparesOnlyTheEnding) {
    // Expected results of nStringEndsWith and its case-ignoring form for one text and ending; a
    // null text or ending gives false in both.
    struct Case {
        const char *text, *ending;
        bool exact, ignoring_case;
    };
    const Case cases[] = {
        {"missions.xml", ".xml", true, true},
        {"MISSIONS.XML", ".xml", false, true},
        {"sounds/shot.Wav", "wav", false, true},
        {"MINIGUN_TROOPER", "_TROOPER", true, true},
        {"MINIGUN_trooper", "_TROOPER", false, true},
        {"xml", ".xml", false, false},            // shorter than the ending
        {".xml", ".xml", true, true},             // the ending alone
        {"missions.xml.bak", ".xml", false, false},
        {"anything", "", true, true},             // every text ends in nothing
        {nullptr, ".xml", false, false},
        {"missions.xml", nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " / " + (c.ending ? c.ending : "(null)"));
        EXPECT_EQ(nStringEndsWith(c.text, c.ending), c.exact);
        EXPECT_EQ(nStringEndsWithIncaseSensitive(c.text, c.ending), c.ignoring_case);
    }
}

// Changing the source after the copy shows the duplicate has storage of its own; a null source
// still yields a non-null empty text that is freed like any other, and freeing null is allowed.
TEST(StringBasics, DuplicateMakesAnIndependentCopy) {
    char source[] = "hello";
    char *copy = nStringDuplicate(source);
    source[0] = 'j';
    EXPECT_STREQ(copy, "hello");
    nStringFree(copy);

    char *empty = nStringDuplicate(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    nStringFree(empty);
    nStringFree(nullptr);
}

TEST(StringBasics, CopyAndLength) {
    // nStringCopy takes no size, so the texts here are kept shorter than the 16-byte buffer; a
    // null source empties the destination, and a null destination is ignored.
    char buf[16] = "junk";
    nStringCopy(buf, "text");
    EXPECT_STREQ(buf, "text");
    nStringCopy(buf, nullptr);
    EXPECT_STREQ(buf, "");
    nStringCopy(nullptr, "ignored");

    EXPECT_EQ(nStringLength(nullptr), 0);
    EXPECT_EQ(nStringLength(""), 0);
    EXPECT_EQ(nStringLength("four"), 4);
}

TEST(StringBasics, SearchFindsFirstOccurrence) {
    const char *hay = "one two two";
    // The result points into the searched text itself: "one " is 4 characters, so the first "two"
    // starts at hay + 4.
    EXPECT_EQ(nStringSearch(hay, "two"), hay + 4);
    EXPECT_EQ(nStringSearch(hay, "three"), nullptr);
    EXPECT_EQ(nStringSearch(nullptr, "two"), nullptr);
    EXPECT_EQ(nStringSearch(hay, nullptr), nullptr);

    // On writable text the search returns a writable pointer, so the caller can cut the text at
    // the match.
    char writable[] = "a=b";
    char *eq = nStringSearch(writable, "=");
    ASSERT_NE(eq, nullptr);
    *eq = '\0';
    EXPECT_STREQ(writable, "a");
}

TEST(StringFormat, SprintfCopiesAndReturnsLength) {
    char dst[64];
    // The return value is the length written: "id-42" is 5 characters.
    EXPECT_EQ(nSprintf(dst, "%s-%d", "id", 42), 5);
    EXPECT_STREQ(dst, "id-42");
}

TEST(StringFormat, SprintfCutsAt1023AndReportsFullLength) {
    std::string longer(2000, 'q');
    // The buffer is prefilled with 'X' and is large enough to hold the full text, so the test
    // shows the output is cut at NSTRING_FORMAT_BUFFER - 1 characters while the return value is
    // the full 2001, "q" x 2000 plus "!".
    std::vector<char> dst(4096, 'X');
    EXPECT_EQ(nSprintf(dst.data(), "%s!", longer.c_str()), 2001);
    EXPECT_EQ(std::string(dst.data()), longer.substr(0, NSTRING_FORMAT_BUFFER - 1));
}

TEST(StringFormat, FormatIsBoundedBySize) {
    char dst[8];
    memset(dst, 'X', sizeof dst);
    // With size 5 only 4 characters and the terminator fit, so "abcd" results and dst[5] keeps its
    // 'X'.
    nStringFormat(dst, 5, "%s", "abcdefgh");
    EXPECT_STREQ(dst, "abcd");
    EXPECT_EQ(dst[5], 'X');  // nothing written past size

    nStringFormat(dst, 8, "%d", 12);
    EXPECT_STREQ(dst, "12");
}

// Splitting `text` at every occurrence of `separator` and taking the token at `index`; an index
// past the last token or below zero gives null.
struct TokenCase {
    const char *text;
    const char *separator;
    int index;
    const char *expected;  // null: no token
};

const TokenCase kTokenCases[] = {
    {"a,b,c", ",", 0, "a"},
    {"a,b,c", ",", 1, "b"},
    {"a,b,c", ",", 2, "c"},
    {"a,b,c", ",", 3, nullptr},
    {"a,b,", ",", 1, "b"},
    {"a,b,", ",", 2, nullptr},  // nothing follows the last separator
    {"abc", ",", 0, "abc"},
    {"abc", ",", 1, nullptr},
    {"a,,b", ",", 1, ""},
    {"a,,b", ",", 2, "b"},
    {",a", ",", 0, ""},
    {"a::b::c", "::", 1, "b"},
    {"a:b;c", ":;", 1, nullptr},  // the separator is a substring, not a set
    {"a:;b", ":;", 1, "b"},
    {"a,b", ",", -1, nullptr},
    {nullptr, ",", 0, nullptr},
};

// ASSERT_NE leaves only this helper, not the test, so a null result stops the string comparison
// without ending the loop over cases.
void ExpectToken(const char *got, const char *expected) {
    if (expected == nullptr) {
        EXPECT_EQ(got, nullptr);
    } else {
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, expected);
    }
}

// This form returns a pointer into buffers kept by the splitter, not into the caller's text.
TEST(StringToken, SharedBufferForm) {
    for (const TokenCase &c : kTokenCases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " #" + std::to_string(c.index));
        ExpectToken(nStringGetToken(c.text, c.separator, c.index), c.expected);
    }
}

TEST(StringToken, CallerBufferForm) {
    for (const TokenCase &c : kTokenCases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " #" + std::to_string(c.index));
        char buf[32];
        char *got = nStringGetToken(buf, sizeof buf, c.text, c.separator, c.index);
        ExpectToken(got, c.expected);
        // The returned token must lie inside the caller's buffer, not in the splitter's own
        // storage.
        if (got != nullptr) {
            EXPECT_GE(got, buf);
            EXPECT_LT(got, buf + sizeof buf);
        }
    }
}

// A text of NSTRING_TOKEN_BUFFER - 1 characters is split normally, whichever token is asked for.
TEST(StringToken, SharedFormTakesUpTo255Characters) {
    std::string fits(NSTRING_TOKEN_BUFFER - 1, 'a');
    fits[100] = ',';
    ExpectToken(nStringGetToken(fits.c_str(), ",", 1), fits.substr(101).c_str());
    ExpectToken(nStringGetToken(fits.c_str(), ",", 0), fits.substr(0, 100).c_str());

    // One character longer and even token 0, only 100 characters long, is refused: the whole text
    // must fit the buffer, not only the token.
    std::string too_long(NSTRING_TOKEN_BUFFER, 'a');
    too_long[100] = ',';
    EXPECT_EQ(nStringGetToken(too_long.c_str(), ",", 0), nullptr);
}

TEST(StringToken, CallerFormNeedsRoomForTerminator) {
    char buf[6];
    // "ab,cd" is 5 characters plus the terminator, exactly the 6 bytes of buf; "ab,cde" needs 7,
    // so it is refused although "cde" alone would fit.
    ExpectToken(nStringGetToken(buf, sizeof buf, "ab,cd", ",", 1), "cd");
    EXPECT_EQ(nStringGetToken(buf, sizeof buf, "ab,cde", ",", 1), nullptr);
    EXPECT_EQ(nStringGetToken(nullptr, 16, "a,b", ",", 0), nullptr);
}

// Each source text is destroyed at the end of its loop step, so the tokens can only still read
// right if they are copies in separate buffers.
TEST(StringToken, SharedResultsSurviveSevenFurtherCalls) {
    std::vector<char *> tokens;
    for (int i = 0; i < NSTRING_TOKEN_BUFFERS; i++) {
        std::string text = "x," + std::to_string(i);
        tokens.push_back(nStringGetToken(text.c_str(), ",", 1));
    }
    for (int i = 0; i < NSTRING_TOKEN_BUFFERS; i++) {
        ExpectToken(tokens[i], std::to_string(i).c_str());
    }
}

TEST(StringToken, RotationAdvancesOnCallsThatYieldNull) {
    // The first call takes one buffer; the calls with a null text that follow still move the
    // rotation on.
    char *first = nStringGetToken("p,q", ",", 0);
    for (int i = 1; i < NSTRING_TOKEN_BUFFERS; i++) {
        EXPECT_EQ(nStringGetToken(nullptr, ",", 0), nullptr);
    }
    // Eight calls later the first buffer comes round again.
    EXPECT_EQ(nStringGetToken("r,s", ",", 0), first);
    EXPECT_STREQ(first, "r");
}

// The first thread keeps its token while the second makes twice NSTRING_TOKEN_BUFFERS calls,
// enough to go round any shared rotation twice, and only then reads it.
TEST(StringToken, ThreadsNeverShareBuffers) {
    std::promise<void> first_has_token;
    std::promise<void> second_done;
    std::shared_future<void> first_ready = first_has_token.get_future().share();
    std::shared_future<void> second_finished = second_done.get_future().share();
    char *first_token = nullptr;
    std::string first_seen;
    std::vector<char *> second_tokens;

    std::thread first([&] {
        first_token = nStringGetToken("alpha,beta", ",", 1);
        first_has_token.set_value();
        second_finished.wait();
        first_seen = first_token;
    });
    std::thread second([&] {
        first_ready.wait();
        for (int i = 0; i < 2 * NSTRING_TOKEN_BUFFERS; i++) {
            second_tokens.push_back(nStringGetToken("gamma,delta", ",", i % 2));
        }
        second_done.set_value();
    });
    first.join();
    second.join();

    // The first thread's token is unchanged, and none of the second thread's results uses its
    // buffer.
    EXPECT_EQ(first_seen, "beta");
    for (char *token : second_tokens) {
        EXPECT_NE(token, first_token);
    }
}

// `size` is the capacity of the destination, terminator included.
struct ReplaceCase {
    const char *source;
    const char *find;
    const char *replacement;
    int size;
    const char *expected;
};

// Matches are found in the source from left to right: "abab" becomes "cc"; an empty search text
// replaces nothing; an empty source in 1 byte gives "".
const ReplaceCase kReplaceCases[] = {
    {"xxx", "x", "yz", 6, "yzyzx"},  // a third replacement would need 7 bytes
    {"xxx", "x", "yz", 7, "yzyzyz"},
    {"aaa", "a", "aa", 16, "aaaaaa"},  // inserted text is not scanned again
    {"hello world", "o", "", 32, "hell wrld"},
    {"abab", "ab", "c", 5, "cc"},
    {"abc", "z", "y", 8, "abc"},
    {"abc", "", "y", 8, "abc"},
    {"", "a", "b", 1, ""},
};

TEST(StringReplace, ReplacesWhileTheResultFits) {
    for (const ReplaceCase &c : kReplaceCases) {
        SCOPED_TRACE(std::string(c.source) + " size " + std::to_string(c.size));
        // Four spare bytes prefilled with 'X' make any write at or past `size` visible.
        std::vector<char> dst(static_cast<size_t>(c.size) + 4, 'X');
        nStringReplace(c.source, c.find, c.replacement, dst.data(), c.size);
        EXPECT_STREQ(dst.data(), c.expected);
        EXPECT_EQ(dst[c.size], 'X');  // nothing written past size
    }
}

TEST(StringReplace, RefusesSourcesThatDoNotFit) {
    char dst[4] = {'X', 'X', 'X', 'X'};
    // "abcd" with its terminator needs 5 bytes, so with size 4 nothing at all is written, not even
    // a terminator.
    nStringReplace("abcd", "a", "b", dst, 4);
    EXPECT_EQ(std::string(dst, 4), "XXXX");
    nStringReplace(nullptr, "a", "b", dst, 4);
    EXPECT_EQ(std::string(dst, 4), "XXXX");
    // A size of zero or a null source leaves the destination untouched, and a null destination is
    // accepted without a write.
    nStringReplace("a", "a", "b", dst, 0);
    EXPECT_EQ(std::string(dst, 4), "XXXX");
    nStringReplace("a", "a", "b", nullptr, 4);
}

// Collects what OV_fprintf hands to the interface's write call.
struct WriteLog {
    // Every call's bytes are appended; the remaining fields keep only the last call's arguments.
    std::string bytes;
    unsigned element_size = 0;
    unsigned count = 0;
    ov_file_t *file = nullptr;
    int calls = 0;
};
WriteLog write_log;

unsigned FakeWrite(const void *buf, unsigned size, unsigned count, ov_file_t *f) {
    write_log.bytes.append(static_cast<const char *>(buf), static_cast<size_t>(size) * count);
    write_log.element_size = size;
    write_log.count = count;
    write_log.file = f;
    write_log.calls++;
    // Reports every element as written.
    return count;
}

class OvFprintf : public ::testing::Test {
protected:
    // The interface is value-initialised, so only OV_fwrite is set; ov is global, which is why it
    // is reset before each test and cleared after.
    void SetUp() override {
        write_log = WriteLog();
        fake_ = orvex_t();
        fake_.OV_fwrite = FakeWrite;
        ov = &fake_;
    }
    void TearDown() override { ov = nullptr; }

    orvex_t fake_;
    ov_file_t *file_ = reinterpret_cast<ov_file_t *>(&fake_);  // any distinct handle
};

// The text goes out in a single call of element size 1, with the count equal to its length and no
// terminator.
TEST_F(OvFprintf, WritesTheTextWithoutTerminator) {
    const std::string expected = "line 7: ok\n";
    EXPECT_EQ(OV_fprintf(file_, "line %d: %s\n", 7, "ok"), static_cast<int>(expected.size()));
    EXPECT_EQ(write_log.calls, 1);
    EXPECT_EQ(write_log.bytes, expected);
    EXPECT_EQ(write_log.element_size, 1u);
    EXPECT_EQ(write_log.count, expected.size());
    EXPECT_EQ(write_log.file, file_);
}

TEST_F(OvFprintf, WritesAtMost1023BytesAndReportsFullLength) {
    std::string longer(1500, 'w');
    // As with nSprintf, the return value is the full 1500 while only NSTRING_FORMAT_BUFFER - 1
    // bytes reach the write call.
    EXPECT_EQ(OV_fprintf(file_, "%s", longer.c_str()), 1500);
    EXPECT_EQ(write_log.bytes, longer.substr(0, NSTRING_FORMAT_BUFFER - 1));
    EXPECT_EQ(write_log.count, static_cast<unsigned>(NSTRING_FORMAT_BUFFER - 1));
}

TEST_F(OvFprintf, WithoutInterfaceWritesNothing) {
    // With no interface the length is still returned, 3 for "abc", yet nothing is written.
    ov = nullptr;
    EXPECT_EQ(OV_fprintf(file_, "%s", "abc"), 3);
    EXPECT_EQ(write_log.calls, 0);
}

TEST(NString, SetCopiesAndNullEmpties) {
    char source[] = "first";
    nString s;
    // A new nString holds null, not an empty text; Set copies its argument and Set(nullptr)
    // returns it to null.
    EXPECT_EQ(s.Get(), nullptr);
    s.Set(source);
    source[0] = 'F';
    EXPECT_STREQ(s.Get(), "first");
    EXPECT_NE(s.Get(), source);
    s.Set(nullptr);
    EXPECT_EQ(s.Get(), nullptr);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(NString, SetWithOwnTextKeepsIt) {
    nString s("self");
    // Setting a string from its own text must keep that text readable while it is copied.
    s.Set(s.Get());
    EXPECT_STREQ(s.Get(), "self");
}

TEST(NString, FormatReplacesAndCuts) {
    nString s("old");
    // The current text may be an argument to Format; the 1100-character result is cut to
    // NSTRING_FORMAT_BUFFER - 1.
    s.Format("%s+%d", s.Get(), 1);
    EXPECT_STREQ(s.Get(), "old+1");

    std::string longer(1100, 'z');
    s.Format("%s", longer.c_str());
    EXPECT_EQ(s.Length(), NSTRING_FORMAT_BUFFER - 1);
}

TEST(NString, Append) {
    nString s;
    // Appending null to an empty string keeps it null; appending null or "" to text leaves it
    // unchanged, and self-append doubles it.
    s.Append(nullptr);
    EXPECT_EQ(s.Get(), nullptr);
    s.Append("ab");
    EXPECT_STREQ(s.Get(), "ab");
    s.Append(s.Get());
    EXPECT_STREQ(s.Get(), "abab");
    s.Append(nullptr);
    EXPECT_STREQ(s.Get(), "abab");
    s.Append("");
    EXPECT_STREQ(s.Get(), "abab");
}

TEST(NString, CopiesAreDeepAndMovesTransfer) {
    nString a("text");
    nString b(a);
    EXPECT_STREQ(b.Get(), "text");
    EXPECT_NE(b.Get(), a.Get());
    b.Append("!");
    EXPECT_STREQ(a.Get(), "text");

    nString c;
    c = a;
    EXPECT_NE(c.Get(), a.Get());
    EXPECT_STREQ(c.Get(), "text");

    // A move hands over the same storage: the pointer taken from `a` is what both the move
    // construction and the move assignment end up holding.
    const char *owned = a.Get();
    nString d(std::move(a));
    EXPECT_EQ(d.Get(), owned);
    c = std::move(d);
    EXPECT_EQ(c.Get(), owned);
}

}  // namespace
