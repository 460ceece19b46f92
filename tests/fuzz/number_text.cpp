// Bit patterns as floats (4 bytes) and doubles (8 bytes) through the number-to-text
// rule, held against the rule worked out on the exact decimal expansion of the binary
// value, and read back with textToNumber.
//
// Reading back: a float's nearest 16 digits lie within 5e-16 of it, far closer than
// the half step of 2^-24 to its neighbours, so textToNumber gives the float itself.
// Only the digit limit of textToNumber stands in the way: from 10^18 up the text has
// more than 18 digits, and the rule reads it as 0.
//
// A double's text T is the double d rounded to 16 digits, |T - d| <= 5e-16 |d| (under
// 2^-50.8 |d|), and textToNumber rounds T, computed in extended precision, to a float.
// That float is d's own float rounding unless a midpoint between two floats lies
// between d and T: then d is within 2^-50 of that midpoint and either neighbour is
// right. So the check accepts the neighbour only there.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gerber/word_parser.h"
#include "platform/number_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// A whole number in limbs of nine decimal digits, the lowest first.
using BigDecimal = std::vector<std::uint64_t>;
constexpr std::uint64_t kLimb = 1000000000;

void multiplyBy(BigDecimal& number, std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : number) {
        const std::uint64_t product = limb * factor + carry;
        limb = product % kLimb;
        carry = product / kLimb;
    }
    for (; carry != 0; carry /= kLimb)
        number.push_back(carry % kLimb);
}

void multiplyByPower(BigDecimal& number, std::uint64_t base, int power, std::uint64_t chunk,
                     int chunkPower) {
    for (; power >= chunkPower; power -= chunkPower)
        multiplyBy(number, chunk);
    for (; power > 0; --power)
        multiplyBy(number, base);
}

std::string decimalDigits(const BigDecimal& number) {
    std::string digits = std::to_string(number.back());
    for (std::size_t n = number.size() - 1; n-- > 0;) {
        const std::string limb = std::to_string(number[n]);
        digits += std::string(9 - limb.size(), '0') + limb;
    }
    return digits;
}

// The exact decimal expansion of a finite magnitude above zero: digits (the first one
// not zero) and the power of ten of the first digit.
struct Expansion {
    std::string digits;
    int exponent;
};

Expansion exactExpansion(double magnitude) {
    int binaryExponent = 0;
    const double fraction = std::frexp(magnitude, &binaryExponent);
    // magnitude = mantissa * 2^power with a whole mantissa.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    const int power = binaryExponent - 53;
    BigDecimal number;
    for (std::uint64_t rest = mantissa; rest != 0; rest /= kLimb)
        number.push_back(rest % kLimb);
    int tenths = 0;  // magnitude = number * 10^tenths
    if (power >= 0) {
        multiplyByPower(number, 2, power, std::uint64_t{1} << 29, 29);
    } else {
        // m * 2^-k = m * 5^k / 10^k
        multiplyByPower(number, 5, -power, 1220703125, 13);
        tenths = power;
    }
    const std::string digits = decimalDigits(number);
    return {digits, static_cast<int>(digits.size()) - 1 + tenths};
}

// Rounds to 16 significant digits, half to even.
Expansion roundTo16(Expansion value) {
    constexpr std::size_t kDigits = 16;
    std::string& digits = value.digits;
    if (digits.size() <= kDigits) {
        digits.resize(kDigits, '0');
        return value;
    }
    const std::string rest = digits.substr(kDigits);
    digits.resize(kDigits);
    const bool restAboveHalf =
        rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool half = rest[0] == '5' && !restAboveHalf;
    const bool odd = (digits.back() - '0') % 2 == 1;
    if (restAboveHalf || (half && odd)) {
        std::size_t n = kDigits;
        while (n > 0 && digits[n - 1] == '9')
            digits[--n] = '0';
        if (n == 0) {
            digits = "1" + std::string(kDigits - 1, '0');
            ++value.exponent;
        } else {
            ++digits[n - 1];
        }
    }
    return value;
}

std::string withoutTrailingZeros(std::string digits) {
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

// The rule, written out.
std::string ruleText(double value) {
    const std::string sign = value < 0 ? "-" : " ";
    const double magnitude = std::fabs(value);
    if (magnitude == 0) return " 0";
    if (magnitude < 1e15 && magnitude == std::floor(magnitude)) {
        return sign + std::to_string(static_cast<std::uint64_t>(magnitude));
    }
    const Expansion rounded = roundTo16(exactExpansion(magnitude));
    const std::string& digits = rounded.digits;
    const int exponent = rounded.exponent;
    if (exponent >= -1) {
        // 0.1 or more: fixed point, no "0" before the point, no trailing zeros after it.
        const auto whole = static_cast<std::size_t>(exponent + 1);
        if (whole >= digits.size()) return sign + digits + std::string(whole - digits.size(), '0');
        const std::string fraction = withoutTrailingZeros(digits.substr(whole));
        return sign + digits.substr(0, whole) + (fraction.empty() ? "" : "." + fraction);
    }
    const std::string further = withoutTrailingZeros(digits.substr(1));
    // Below 0.1 the exponent is -2 or lower, and never beyond three digits.
    const std::string exponentDigits = std::to_string(-exponent);
    return sign + digits.substr(0, 1) + (further.empty() ? "" : "." + further) + "E-" +
           std::string(3 - exponentDigits.size(), '0') + exponentDigits;
}

// Digits of the text that carry the value: no leading zeros, and no trailing zeros
// before the point or the exponent.
std::size_t significantDigits(const std::string& text) {
    std::string digits;
    for (const char c : text.substr(0, text.find('E'))) {
        if (c >= '0' && c <= '9') digits += c;
    }
    digits.erase(0, digits.find_first_not_of('0'));
    return withoutTrailingZeros(digits).size();
}

std::size_t allDigits(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text.substr(0, text.find('E'))) {
        count += c >= '0' && c <= '9' ? 1 : 0;
    }
    return count;
}

std::string checkedText(double value) {
    const std::string text = numberText(value);
    fuzzCheck(!text.empty() && text[0] == (value < 0 ? '-' : ' '),
              "the text starts with its sign position");
    fuzzCheck(significantDigits(text) <= 16, "at most 16 significant digits");
    fuzzCheck(text == ruleText(value), "the text is the rule's form of the exact value");
    fuzzCheck(screenNumber(value) == text + " ", "the screen form adds one blank");
    return text;
}

bool nearMidpoint(double value, float a, float b) {
    const double midpoint =
        std::isinf(a) || std::isinf(b)
            ? 0x1p128 - 0x1p103  // between the largest float and 2^128
            : (std::fabs(static_cast<double>(a)) + std::fabs(static_cast<double>(b))) / 2;
    return std::fabs(std::fabs(value) - midpoint) <= midpoint * 0x1p-50;
}

void checkFloat(float value) {
    const std::string text = checkedText(value);
    const bool small = value != 0 && std::fabs(static_cast<double>(value)) < 0.1;
    fuzzCheck((text.find('E') != std::string::npos) == small,
              "exponent form exactly below 0.1, fixed point from 0.1 up");
    const float back = textToNumber(text);
    if (allDigits(text) <= 18) {
        fuzzCheck(back == value, "a float's text reads back as the float");
    } else {
        fuzzCheck(back == 0, "a text of more than 18 digits reads as 0");
    }
}

void checkDouble(double value) {
    const std::string text = checkedText(value);
    const float back = textToNumber(text);
    if (allDigits(text) > 18) {
        fuzzCheck(back == 0, "a text of more than 18 digits reads as 0");
        return;
    }
    const auto nearest = static_cast<float>(value);
    if (back == nearest) return;
    const bool neighbour =
        back == std::nextafter(nearest, HUGE_VALF) || back == std::nextafter(nearest, -HUGE_VALF);
    fuzzCheck(neighbour && nearMidpoint(value, back, nearest),
              "a double's text reads back as the double's float, or its neighbour at a midpoint");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) checkFloat(value);
    }
    if (size >= sizeof(double)) {
        double value;
        std::memcpy(&value, data, sizeof value);
        if (std::isfinite(value)) checkDouble(value);
    }
    return 0;
}
