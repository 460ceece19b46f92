/*
 * Turns a failed conversion into its error, judging by the divisor alone.
 */
#include "gerber/coordinates.h"

#include "platform/error_report.h"

void coordinateFault(float divisor, const std::string& source) {
    if (divisor == 0) {
        throw FatalError(ErrorCode::kDivisionByZero, source, "the Date Format divisor is 0",
                         "converting a coordinate");
    }
    // With a nonzero divisor, the result was beyond the float range or NaN.
    throw FatalError(ErrorCode::kNumberTooLarge, source, "a converted coordinate",
                     "converting a coordinate");
}
