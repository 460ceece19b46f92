/*
 * Turns the infinity that textToNumber gives on overflow into a fatal error.
 */
#include "gerber/number_item.h"

#include <cmath>

#include "gerber/word_parser.h"
#include "platform/error_report.h"

float numberItemValue(std::string_view text, const std::string& subject, const std::string& detail,
                      const std::string& step) {
    const float value = textToNumber(text);
    // Either sign of infinity throws, as for "-1E39"; malformed text such as "12E" is 0 and
    // passes.
    if (std::isinf(value)) throw FatalError(ErrorCode::kNumberTooLarge, subject, detail, step);
    return value;
}
