#include "importer/reading/coordinate_format.h"

#include <charconv>
#include <cmath>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string readFormatStatement(std::string_view body, CoordinateFormat& format,
                                std::string& assumed) {
    CoordinateFormat read;
    std::size_t at = 0;
    bool zerosGiven = false;
    bool notationGiven = false;
    bool xGiven = false;
    bool yGiven = false;
    if (at < body.size() && (body[at] == 'L' || body[at] == 'T' || body[at] == 'D') &&
        !(at + 1 < body.size() && isDigit(body[at + 1]))) {
        read.zeros = body[at] == 'T' ? ZeroOmission::kTrailing : ZeroOmission::kLeading;
        zerosGiven = true;
        ++at;
    }
    while (at < body.size()) {
        const char letter = body[at++];
        if (letter == 'A' || letter == 'I') {
            if (notationGiven || xGiven) return "the notation letter A or I out of place";
            read.incremental = letter == 'I';
            notationGiven = true;
            continue;
        }
        if (letter == 'X' || letter == 'Y' || letter == 'Z') {
            if (at + 2 > body.size() || !isDigit(body[at]) || !isDigit(body[at + 1]))
                return std::string("two digits must follow ") + letter;
            const int integer = body[at] - '0';
            const int decimal = body[at + 1] - '0';
            at += 2;
            if (letter == 'X') {
                read.xInteger = integer;
                read.xDecimal = decimal;
                xGiven = true;
            } else if (letter == 'Y') {
                read.yInteger = integer;
                read.yDecimal = decimal;
                yGiven = true;
            }
            continue;
        }
        if (letter == 'N' || letter == 'G' || letter == 'D' || letter == 'M') {
            if (at >= body.size() || !isDigit(body[at]))
                return std::string("a digit must follow ") + letter;
            ++at;
            continue;
        }
        return std::string("unexpected \"") + letter + "\"";
    }
    if (!xGiven || !yGiven) return "the digits of X and Y are missing";
    if (read.xInteger + read.xDecimal == 0 || read.yInteger + read.yDecimal == 0)
        return "a coordinate of no digits";
    assumed.clear();
    if (!zerosGiven) assumed = "no zero omission letter: leading zeros omitted (L) assumed";
    if (!notationGiven) {
        if (!assumed.empty()) assumed += "; ";
        assumed += "no notation letter: absolute (A) assumed";
    }
    read.set = true;
    format = read;
    return {};
}

std::string digitsBeyondTheFormat(const CoordinateFormat& format) {
    constexpr int kMostDigits = 6;
    const auto beyond = [&](char letter, int integer, int decimal) -> std::string {
        if (integer <= kMostDigits && decimal <= kMostDigits) return {};
        return std::string(1, letter) + " with " + std::to_string(integer) +
               " digits before the point and " + std::to_string(decimal) +
               " after, where the format allows 6 and 6";
    };
    const std::string x = beyond('X', format.xInteger, format.xDecimal);
    return x.empty() ? beyond('Y', format.yInteger, format.yDecimal) : x;
}

bool coordinateValue(std::string_view number, int integer, int decimal, ZeroOmission zeros,
                     double& value, bool& tooLong, bool& hasPoint) {
    tooLong = false;
    hasPoint = false;
    std::size_t at = 0;
    bool negative = false;
    if (at < number.size() && (number[at] == '+' || number[at] == '-')) {
        negative = number[at] == '-';
        ++at;
    }
    const std::string_view digits = number.substr(at);
    if (digits.empty()) return false;
    if (digits.find('.') != std::string_view::npos) {
        hasPoint = true;
        const char* first = digits.data();
        const char* last = first + digits.size();
        double read = 0;
        const auto [end, error] = std::from_chars(first, last, read, std::chars_format::fixed);
        if (error != std::errc() || end != last) return false;
        value = negative ? -read : read;
        return true;
    }
    long long whole = 0;
    for (const char c : digits) {
        if (!isDigit(c)) return false;
        if (whole > 100000000000000LL) return false;  // beyond any format's 18 digits
        whole = whole * 10 + (c - '0');
    }
    const int width = integer + decimal;
    const int count = static_cast<int>(digits.size());
    tooLong = count > width;
    int power = decimal;
    // Trailing zeros omitted: the digits given are the leading ones of the full width.
    if (zeros == ZeroOmission::kTrailing && count < width) power = decimal - (width - count);
    // Powers of ten up to 10^22 are exact doubles: one division or product rounds once.
    double read = static_cast<double>(whole);
    if (power >= 0) {
        read = power <= 22 ? read / exactPowerOfTen(power) : read / std::pow(10.0, power);
    } else {
        read = -power <= 22 ? read * exactPowerOfTen(-power) : read * std::pow(10.0, -power);
    }
    value = negative ? -read : read;
    return true;
}

std::string formatDescription(const CoordinateFormat& format) {
    std::string text = std::to_string(format.xInteger) + "." + std::to_string(format.xDecimal);
    if (format.yInteger != format.xInteger || format.yDecimal != format.xDecimal)
        text += " and " + std::to_string(format.yInteger) + "." + std::to_string(format.yDecimal);
    text += format.zeros == ZeroOmission::kLeading ? ", leading zeros omitted"
                                                   : ", trailing zeros omitted";
    text += format.incremental ? ", incremental" : ", absolute";
    return text;
}
