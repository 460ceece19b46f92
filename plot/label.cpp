/*
 * Writes one label, putting the direction back afterwards so that a slant does not carry over to
 * later labels.
 */
#include "plot/label.h"

#include <algorithm>
#include <cmath>

#include "platform/number_text.h"

namespace {

constexpr char kEndOfText = 3;

}  // namespace

void writeLabel(KpxContext& context, std::string_view text, float m) {
    const double angle = m * 3.1415 / 360000;
    sendCommand(context.link, "DR" + numberText(1000 * std::cos(angle)) + "," +
                                  numberText(1000 * std::sin(angle)) + ";");

    const std::size_t s = text.find('S');
    // In "G56S10HELLO*" the S is at 3, so the label starts at 6; "G58 TITLE*" has none and starts
    // at 2.
    const std::size_t from = s == std::string_view::npos ? 2 : s + 3;
    std::string label(from < text.size() ? text.substr(from) : std::string_view());
    label.erase(std::remove(label.begin(), label.end(), kEndOfText), label.end());
    sendCommand(context.link, "LB" + label + kEndOfText + ";");
    sendCommand(context.link, "DR1,0;");
}
