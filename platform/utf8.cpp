#include "platform/utf8.h"

namespace {

struct LeadRule {
    std::size_t length = 0;    // 0: the byte leads no character of two bytes or more
    unsigned char low = 0x80;  // the range allowed for the second byte
    unsigned char high = 0xBF;
};

LeadRule leadRule(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead == 0xE0) return {3, 0xA0, 0xBF};  // overlong below U+0800
    if (lead == 0xED) return {3, 0x80, 0x9F};  // surrogates
    if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
    if (lead == 0xF0) return {4, 0x90, 0xBF};  // overlong below U+10000
    if (lead == 0xF4) return {4, 0x80, 0x8F};  // past U+10FFFF
    if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
    return {};
}

// How many bytes from `at` fit the character that begins there, up to its length.
std::size_t fittingBytes(std::string_view text, std::size_t at, const LeadRule& rule) {
    std::size_t n = 1;
    for (; n < rule.length && at + n < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[at + n]);
        const unsigned char low = n == 1 ? rule.low : 0x80;
        const unsigned char high = n == 1 ? rule.high : 0xBF;
        if (c < low || c > high) break;
    }
    return n;
}

}  // namespace

std::size_t utf8Length(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const LeadRule rule = leadRule(static_cast<unsigned char>(text[at]));
    if (rule.length == 0) return 0;
    return fittingBytes(text, at, rule) == rule.length ? rule.length : 0;
}

bool utf8Begun(std::string_view text, std::size_t at) {
    if (at >= text.size()) return false;
    const LeadRule rule = leadRule(static_cast<unsigned char>(text[at]));
    if (rule.length == 0) return false;
    const std::size_t fit = fittingBytes(text, at, rule);
    return fit < rule.length && at + fit == text.size();
}
