#include "gerber/coordinates.h"

#include <cfloat>
#include <cmath>

#include "platform/error_report.h"

float convertCoordinate(float value, float divisor, const std::string& source) {
    if (divisor == 0) {
        throw FatalError(ErrorCode::kDivisionByZero, source, "the coordinate divisor is 0",
                         "converting a coordinate");
    }
    const double converted = std::floor(static_cast<double>(value) / divisor + 0.5);
    if (!(std::fabs(converted) <= FLT_MAX)) {
        throw FatalError(ErrorCode::kNumberTooLarge, source, "a converted coordinate",
                         "converting a coordinate");
    }
    return static_cast<float>(converted);
}
