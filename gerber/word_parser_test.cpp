#include "gerber/word_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::array<float, 8> fields(const ParsedBlock& block) {
    return {block.d, block.g, block.x, block.y, block.i, block.j, block.w, block.m};
}

struct ParseCase {
    std::string text;
    std::string textAfter;  // the caller's text once parsed
    ParsedBlock expected;
    bool finite = true;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class ParseBlockTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseBlockTest, FillsEveryField) {
    const ParseCase& c = GetParam();
    std::string text = c.text;
    // Leftovers of the previous block must not survive: every field is set each call.
    ParsedBlock block{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(parseBlock(text, block), c.finite);
    EXPECT_EQ(fields(block), fields(c.expected));
    EXPECT_EQ(text, c.textAfter);
}

// parseCodes on `original`, as the reader would hand it out: bytes follow the block,
// here letters that would count if the block's end were missed. Its D, M, result and
// text as parseBlock gives them.
struct Codes {
    float d;
    float m;
    bool finite;
    std::string text;
};

Codes codesOf(const std::string& original) {
    std::string buffer = original;
    for (std::size_t n = 0; n < kBlockWindow; ++n)
        buffer += "DEedM*"[n % 6];
    float d = 1, m = 1;
    const bool finite = parseCodes(BlockText{buffer.data(), original.size()}, d, m);
    return {d, m, finite, buffer.substr(0, original.size())};
}

TEST_P(ParseBlockTest, CodesAloneAreTheSame) {
    const ParseCase& c = GetParam();
    const Codes codes = codesOf(c.text);
    EXPECT_EQ(codes.finite, c.finite);
    EXPECT_EQ(codes.d, c.expected.d);
    EXPECT_EQ(codes.m, c.expected.m);
    EXPECT_EQ(codes.text, c.textAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, ParseBlockTest,
    testing::Values(
        ParseCase{"X1234Y5678D01*", "X1234Y5678S01*", {.d = 1, .x = 1234, .y = 5678}},
        ParseCase{"G54D10*", "G54S10*", {.d = 10, .g = 54}},
        // The D-code, turned into "S", ends the Y number: 456, not 45600.
        ParseCase{"X123Y456D02*", "X123Y456S02*", {.d = 2, .x = 123, .y = 456}},
        // A second D stays and reads as an exponent marker inside the X word.
        ParseCase{"D10X5D3*", "S10X5D3*", {.d = 10, .x = 5000}},
        ParseCase{"X5D*", "X5S*", {.d = 0, .x = 5}},
        ParseCase{"D10X5D*", "S10X5D*", {.d = 10, .x = 0}},
        // The two characters after the D are "1D": an exponent marker without digits.
        ParseCase{"D1D2*", "S1D2*", {.d = 0}},
        ParseCase{"X-1234Y+0012D02*", "X-1234Y+0012S02*", {.d = 2, .x = -1234, .y = 12}},
        ParseCase{"X1.5*", "X1.5*", {.x = 1.5F}}, ParseCase{"end", "end", {}},
        ParseCase{"", "", {}}, ParseCase{"M02*", "M02*", {.m = 2}},
        ParseCase{"G04 TOP LAYER*", "G04 TOP LAYER*", {.g = 4, .y = 0}},
        ParseCase{"%ADD10C,0.010*", "%ASD10C,0.010*", {.d = 0}}, ParseCase{"x100*", "x100*", {}},
        // Lower-case exponent markers still count inside a word.
        ParseCase{"X5e3Y2d2*", "X5e3Y2d2*", {.x = 5000, .y = 200}},
        // Six characters for coordinates, two for codes: the rest is cut off.
        ParseCase{"X0025000Y-123456*", "X0025000Y-123456*", {.x = 2500, .y = -12345}},
        ParseCase{"G100D100*", "G100S100*", {.d = 10, .g = 10}}, ParseCase{"D1*", "S1*", {.d = 1}},
        ParseCase{"X*", "X*", {.x = 0}}, ParseCase{"X25", "X25", {.x = 25}},
        ParseCase{"X1X2Y3Y4*", "X1X2Y3Y4*", {.x = 1, .y = 3}},
        ParseCase{"\r\nG03X1000Y2000I-500J250D01*",
                  "\r\nG03X1000Y2000I-500J250S01*",
                  {.d = 1, .g = 3, .x = 1000, .y = 2000, .i = -500, .j = 250}},
        ParseCase{"W12M00*", "W12M00*", {.w = 12, .m = 0}},
        // Too large for a float: the field holds an infinity and the caller is told.
        ParseCase{"X1E50*", "X1E50*", {.x = kInfinity}, false},
        ParseCase{"Y-1E50*D01*", "Y-1E50*S01*", {.d = 1, .y = -kInfinity}, false},
        // A second D is an exponent: D01X1D50 makes X too large.
        ParseCase{"D01X1D50*", "S01X1D50*", {.d = 1, .x = kInfinity}, false},
        // The M word reads the replaced D: "1S", so 1, not "1D" (no exponent digits, 0).
        ParseCase{"M1D02*", "M1S02*", {.d = 2, .m = 1}},
        // Longer than a look at 32 bytes takes in: the M lies past them.
        ParseCase{"\r\nG04 A LONG NOTE ON THE TOP AREA M02*",
                  "\r\nG04 A LONG NOTE ON THE TOP AREA M02*",
                  {.g = 4, .m = 2}},
        // Too small is no fault: it is zero.
        ParseCase{"X1E-50*", "X1E-50*", {.x = 0}}));

// The rules taken literally, one letter at a time over the whole text.
bool literalParse(std::string& text, ParsedBlock& block) {
    const std::size_t dPlace = text.find('D');
    if (dPlace != std::string::npos) text[dPlace] = 'S';
    bool finite = true;
    const auto word = [&](std::size_t at, std::size_t width, float absent) {
        if (at == std::string::npos) return absent;
        const float value = textToNumber(std::string_view(text).substr(at + 1, width));
        if (std::isinf(value)) finite = false;
        return value;
    };
    block.d = word(dPlace, 2, kAbsentCode);
    block.g = word(text.find('G'), 2, kAbsentCode);
    block.x = word(text.find('X'), 6, kAbsentCoord);
    block.y = word(text.find('Y'), 6, kAbsentCoord);
    block.i = word(text.find('I'), 6, kAbsentCoord);
    block.j = word(text.find('J'), 6, kAbsentCoord);
    block.w = word(text.find('W'), 2, kAbsentWM);
    block.m = word(text.find('M'), 2, kAbsentWM);
    return finite;
}

// Blocks made mostly of words, with now and then a byte that makes them unusual: a
// point, an exponent marker, a blank, a line end, a zero byte, a byte above 127.
std::string randomBlock(std::mt19937& random) {
    static constexpr std::string_view kLetters = "DGXYIJWM";
    static constexpr std::string_view kOddBytes{
        "+-.EedD \r\n\t*S%,x\0\xC4\xD8\xFF"
        "9",
        21};
    const auto below = [&](std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
    };
    std::string text = below(3) == 0 ? "\r\n" : "";
    const std::size_t words = below(6);
    for (std::size_t n = 0; n < words; ++n) {
        text += kLetters[below(kLetters.size())];
        if (below(4) == 0) text += below(2) == 0 ? '-' : '+';
        const std::size_t digits = below(9);
        for (std::size_t k = 0; k < digits; ++k)
            text += static_cast<char>('0' + below(10));
        if (below(6) == 0) text += kOddBytes[below(kOddBytes.size())];
    }
    if (below(10) != 0) text += '*';
    return text;
}

// Blocks as a plot file carries them: line ends, then distinct letters, each with a sign
// now and then and no more digits than its width, then the "*". Now and then one breaks
// the pattern with a letter twice, a digit past the width, a missing "*" or an odd byte.
std::string plotBlock(std::mt19937& random) {
    static constexpr std::array<std::string_view, 5> kLineEnds = {"", "\r\n", "\n", "\r\n\r\n",
                                                                  "\r"};
    // Besides a point, an exponent, blanks, a zero byte and a byte above 127, the two
    // bytes on either side of the digits.
    static constexpr std::string_view kOddBytes{"+-.E/: \t\0\xB0", 10};
    const auto below = [&](std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
    };
    std::string letters = "DGXYIJWM";
    std::shuffle(letters.begin(), letters.end(), random);
    letters.resize(below(7));
    if (!letters.empty() && below(12) == 0) letters += letters[below(letters.size())];

    std::string text(kLineEnds[below(kLineEnds.size())]);
    for (const char letter : letters) {
        text += letter;
        std::size_t width = std::string_view("XYIJ").find(letter) != std::string_view::npos ? 6 : 2;
        if (below(4) == 0) {
            text += below(2) == 0 ? '-' : '+';
            --width;
        }
        const std::size_t digits = below(8) == 0 ? width + 1 : below(width + 1);
        for (std::size_t k = 0; k < digits; ++k)
            text += static_cast<char>('0' + below(10));
        if (below(16) == 0) text += kOddBytes[below(kOddBytes.size())];
    }
    if (below(20) != 0) text += '*';
    return text;
}

TEST(ParseBlockTest, FollowsTheRulesLetterByLetter) {
    std::mt19937 random(1987);
    for (int n = 0; n < 100000; ++n) {
        const std::string original = n % 2 == 0 ? randomBlock(random) : plotBlock(random);
        std::string text = original;
        std::string literalText = original;
        ParsedBlock parsed;
        ParsedBlock literal;
        const bool finite = parseBlock(text, parsed);
        ASSERT_EQ(finite, literalParse(literalText, literal)) << original;
        ASSERT_EQ(fields(parsed), fields(literal)) << original;
        ASSERT_EQ(text, literalText) << original;
        const Codes codes = codesOf(original);
        ASSERT_EQ(codes.finite, finite) << original;
        ASSERT_EQ(codes.d, parsed.d) << original;
        ASSERT_EQ(codes.m, parsed.m) << original;
        ASSERT_EQ(codes.text, text) << original;
    }
}

struct NumberCase {
    std::string text;
    float expected;
};

void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class TextToNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(TextToNumberTest, Converts) {
    const NumberCase& c = GetParam();
    const float value = textToNumber(c.text);
    EXPECT_EQ(value, c.expected);
    // A zero result is a plain zero, so nothing shows "-0".
    if (c.expected == 0) {
        EXPECT_FALSE(std::signbit(value));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, TextToNumberTest,
    testing::Values(
        // Points and signs.
        NumberCase{"12", 12}, NumberCase{"12.5", 12.5F}, NumberCase{".5", 0.5F},
        NumberCase{"5.", 5}, NumberCase{"1.2.3", 1.2F}, NumberCase{"+7", 7}, NumberCase{"-7", -7},
        NumberCase{"-0", 0}, NumberCase{"0.1", 0.1F}, NumberCase{"2.1", 2.1F},
        NumberCase{"1234.567", 1234.567F}, NumberCase{"-", 0}, NumberCase{".", 0},
        NumberCase{"+-5", 0}, NumberCase{"", 0}, NumberCase{"Y12", 0}, NumberCase{"123abc", 123},
        // Blanks, tabs and line feeds are skipped, a carriage return is not.
        NumberCase{" \t\n42", 42}, NumberCase{"\r42", 0}, NumberCase{" - 5", 0},
        // Exponents after E, e, D or d.
        NumberCase{"1.5E2", 150}, NumberCase{"15e-1", 1.5F}, NumberCase{"2d3", 2000},
        NumberCase{"2D+3", 2000}, NumberCase{"5.E3", 5000}, NumberCase{"1E0000000000002", 100},
        NumberCase{"12E", 0}, NumberCase{"5D*", 0}, NumberCase{"12E+", 0}, NumberCase{"12e-x", 0},
        // Digit limit: 18 digits, leading zeros and those after the point included.
        NumberCase{"123456789012345678", 123456789012345678.0F},
        NumberCase{"1234567890.12345678", 1234567890.12345678F},
        NumberCase{"000000000000000001", 1}, NumberCase{"0000000000000000001", 0},
        NumberCase{"1234567890123456789", 0}, NumberCase{"1234567890.123456789", 0},
        NumberCase{"123456789012345678901234567890", 0},
        // Exponent limits: an exponent past 324 gives 0, so does an effective power of
        // ten outside -306..306; an exponent of 324 itself is still taken.
        NumberCase{"1E400", 0}, NumberCase{"1E325", 0}, NumberCase{"1E-325", 0},
        NumberCase{"1E324", 0}, NumberCase{".000000000000000001E324", kInfinity},
        NumberCase{".000000000000000001E325", 0}, NumberCase{"1E306", kInfinity},
        NumberCase{"1E307", 0}, NumberCase{"-1E306", -kInfinity}, NumberCase{"1E-306", 0},
        // Float range: the largest float, just past it, and the tiny values below it.
        NumberCase{"1E38", 1E38F}, NumberCase{"3.4028235E38", std::numeric_limits<float>::max()},
        NumberCase{"3.402824E38", kInfinity}, NumberCase{"-1E39", -kInfinity},
        NumberCase{"1E-40", 1E-40F}, NumberCase{"1E-50", 0}, NumberCase{"-1E-50", 0}));

}  // namespace
