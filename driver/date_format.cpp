/*
 * Measures the divisor's number text; the length guard keeps the unsigned subtraction from
 * wrapping.
 */
#include "driver/date_format.h"

#include "platform/number_text.h"

std::string dateFormatPicture(float divisor) {
    const std::size_t length = numberText(divisor).size();
    return "xxxxx" + std::string(length > 2 ? length - 2 : 0, '.');
}
