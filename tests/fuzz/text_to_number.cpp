// Any text through textToNumber, held against the conversion rule written out step by
// step, with the C library's correctly rounded conversion as the judge of the value.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "gerber/word_parser.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A number the rule reads: its sign, its digits as a decimal integer and the effective
// power of ten. Nothing: the rule gives 0.
struct DecimalNumber {
    bool negative = false;
    std::string digits;
    int power = 0;
};

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// The rule, one step after the other, on the text as a Gerber word or a settings item
// carries it.
std::optional<DecimalNumber> readByRule(std::string_view text) {
    std::size_t at = 0;
    const auto next = [&]() -> int {
        return at < text.size() ? static_cast<unsigned char>(text[at]) : -1;
    };
    // 1. Blanks, tabs and line feeds before the number; a carriage return is no blank.
    while (next() == ' ' || next() == '\t' || next() == '\n')
        ++at;
    // 2. An optional sign.
    DecimalNumber number;
    if (next() == '+' || next() == '-') {
        number.negative = next() == '-';
        ++at;
    }
    // 3. Digits with at most one point among them.
    int fractionDigits = 0;
    while (isDigit(next()))
        number.digits += static_cast<char>(text[at++]);
    if (next() == '.') {
        ++at;
        while (isDigit(next())) {
            number.digits += static_cast<char>(text[at++]);
            ++fractionDigits;
        }
    }
    if (number.digits.empty() || number.digits.size() > 18) return std::nullopt;
    // 4. An exponent after E, e, D or d, with an optional sign and at least one digit.
    int exponent = 0;
    const int marker = next();
    if (marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd') {
        ++at;
        bool negativeExponent = false;
        if (next() == '+' || next() == '-') {
            negativeExponent = next() == '-';
            ++at;
        }
        if (!isDigit(next())) return std::nullopt;
        while (isDigit(next())) {
            exponent = exponent * 10 + (text[at++] - '0');
            if (exponent > 324) return std::nullopt;
        }
        if (negativeExponent) exponent = -exponent;
    }
    number.power = exponent - fractionDigits;
    if (number.power < -306 || number.power > 306) return std::nullopt;
    return number;
}

// The single-precision rounding of `number` may come out as the neighbour of the
// correctly rounded float only when the exact value lies within a hair of the midpoint
// between the two: extended precision carries 64 bits, so the few roundings on the way
// move the value by far less than 2^-58 of itself, while floats lie 2^-24 apart.
bool withinHairOfMidpoint(long double exact, float a, float b) {
    const long double midpoint =
        std::isinf(a) || std::isinf(b)
            ? 0x1p128L - 0x1p103L  // between FLT_MAX and 2^128
            : (std::fabs(static_cast<long double>(a)) + std::fabs(static_cast<long double>(b))) / 2;
    return std::fabs(exact - midpoint) <= midpoint * 0x1p-58L;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const float got = textToNumber(text);
    fuzzCheck(!std::isnan(got), "textToNumber never gives NaN");
    fuzzCheck(!(got == 0 && std::signbit(got)), "textToNumber gives a plain zero, never -0");

    const std::optional<DecimalNumber> number = readByRule(text);
    if (!number) {
        fuzzCheck(got == 0, "a text the rule gives 0 for converts to 0");
        return 0;
    }
    // The exact value's nearest float and nearest extended value, from the C library,
    // which converts decimal text correctly rounded.
    const std::string magnitude = number->digits + "e" + std::to_string(number->power);
    float nearest = std::strtof(magnitude.c_str(), nullptr);
    const long double exact = std::strtold(magnitude.c_str(), nullptr);
    if (number->negative) nearest = -nearest;
    if (got == nearest) return 0;
    const bool neighbour =
        got == std::nextafter(nearest, HUGE_VALF) || got == std::nextafter(nearest, -HUGE_VALF);
    fuzzCheck(neighbour && withinHairOfMidpoint(exact, got, nearest),
              "textToNumber gives the float nearest to the value the digits and exponent say");
    return 0;
}
