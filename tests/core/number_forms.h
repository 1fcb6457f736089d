// Number forms generated for the readers of numbers in text: every way a value can be
// spelt (signs, a leading or trailing point, exponents of each sign and size, many
// digits, blanks around it, text after it) and the texts that are no decimal number
// (hexadecimal, "inf", "nan", blanks, words), each with what it is, known from how it
// was made: its sign and whole part, whether it has a non-zero fraction, and the text
// of the same number in plain digits for the C library's conversion to compare with.
#ifndef TESTS_CORE_NUMBER_FORMS_H
#define TESTS_CORE_NUMBER_FORMS_H

#include <limits.h>
#include <stdlib.h>

#include <string>
#include <vector>

namespace number_forms {

struct Form {
    std::string text;
    bool number = false;     // a decimal number at the start of the text
    bool text_after = false;  // other text than blanks after it
    bool negative = false;
    std::string whole;       // the whole part's digits (no sign, no leading zeros; "" for 0)
    bool fraction = false;   // a non-zero digit after the point
    std::string plain;       // the number in plain digits with its sign ("-25.5")
    long long Whole() const  // the whole part, held just past the int64 ends
    {
        if (whole.size() > 18)
            return negative ? LLONG_MIN : LLONG_MAX;
        const long long v = whole.empty() ? 0 : std::stoll(whole);
        return negative ? -v : v;
    }
};

// The digits of a magnitude, "" for 0.
inline std::string Digits(unsigned long long m)
{
    return m == 0 ? std::string() : std::to_string(m);
}

// The spellings of sign * (whole . fraction): plain, with a trailing point, with the
// point moved by exponents either way (a leading point where it lands first), with
// leading zeros, blanks around and text after.
inline void Spell(bool negative, const std::string &whole, const std::string &fraction, std::vector<Form> *out)
{
    Form base;
    base.number = true;
    base.negative = negative;
    base.whole = whole;
    base.fraction = fraction.find_first_not_of('0') != std::string::npos;
    const std::string sign = negative ? "-" : "";
    base.plain = sign + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
    const std::string digits = whole + fraction;
    const long long point = (long long)whole.size();
    std::vector<std::string> spellings = {base.plain};
    if (!negative)
        spellings.push_back("+" + base.plain);
    if (fraction.empty())
        spellings.push_back(sign + (whole.empty() ? "0" : whole) + ".");
    spellings.push_back(sign + "000" + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction));
    // The point written at p among the digits (zeros added where it falls outside
    // them), the exponent putting it back.
    for (long long p : {0LL, 1LL, point - 1, point + 2, (long long)digits.size() + 3, -2LL}) {
        if (digits.empty() || p == point)
            continue;
        std::string mantissa;
        if (p <= 0)
            mantissa = "." + std::string((size_t)-p, '0') + digits;
        else if (p >= (long long)digits.size())
            mantissa = digits + std::string((size_t)(p - digits.size()), '0');
        else
            mantissa = digits.substr(0, (size_t)p) + "." + digits.substr((size_t)p);
        const long long exponent = point - p;
        spellings.push_back(sign + mantissa + "e" + std::to_string(exponent));
        spellings.push_back(sign + mantissa + "E" + (exponent >= 0 ? "+" : "") + std::to_string(exponent));
    }
    for (const std::string &s : spellings) {
        Form f = base;
        f.text = s;
        out->push_back(f);
        f.text = " \t" + s + " \n";
        out->push_back(f);
        f.text = s + "px";
        f.text_after = true;
        out->push_back(f);
    }
}

// Every form: values at the ends of an int, one past them and far past, each with no
// fraction, a half, a fraction of many digits just above the whole part and one just
// below the next; the small and large ends of the float and double ranges; texts that
// are no number.
inline std::vector<Form> All()
{
    std::vector<Form> out;
    const unsigned long long magnitudes[] = {0ULL, 1ULL, 5ULL, 6ULL, 25ULL, 100ULL, 101ULL,
                                             2000000000ULL, 2000000001ULL, 2147483647ULL, 2147483648ULL,
                                             2147483649ULL, 99999999999ULL};
    const std::string fractions[] = {"", "0", "5", "00000000000000000001", "99999999999999999999"};
    for (unsigned long long m : magnitudes)
        for (const std::string &fraction : fractions)
            for (bool negative : {false, true})
                Spell(negative, Digits(m), fraction, &out);
    // A whole part of many digits, beyond any int, and one with many zeros after its 1.
    Spell(false, "1" + std::string(40, '0'), "", &out);
    Spell(true, std::string(30, '9'), "5", &out);
    // Far past either end of the float and double ranges, and just within them.
    for (const char *t : {"1e39", "-1e39", "3.4e38", "1e308", "1e309", "-1e309", "1e-38", "1e-46", "-1e-46",
                          "1e-300", "1e-400", "-.5e-330", "0e999999", "0.0e-400", "1e99999999999999999999"}) {
        Form f;
        f.text = t;
        f.number = true;
        f.plain = t;  // the C library reads these alike; their whole parts are below
        const std::string s = t;
        f.negative = s[0] == '-';
        const bool tiny = s.find("e-") != std::string::npos;
        const bool zero = s.find_first_of("123456789") == s.find('e') || s.find_first_of("123456789") > s.find('e');
        f.fraction = tiny && !zero;
        f.whole = tiny || zero ? "" : std::string(400, '9');  // beyond any int
        if (s == "3.4e38")
            f.whole = "34" + std::string(37, '0');
        out.push_back(f);
    }
    // No decimal number: the number 0 with nothing said but that.
    for (const char *t : {"", " ", " \t\n", "inf", "-inf", "INF", "Infinity", "nan", "-nan", "NAN(1)", "0x10",
                          "-0x1A", "0X1p3", "+0x0", ".", "+", "-", "+.", "-.e1", "e5", ".e1", "abc", "x800",
                          "--1", "+-1", " . 5"}) {
        Form f;
        f.text = t;
        out.push_back(f);
    }
    return out;
}

}  // namespace number_forms

#endif
