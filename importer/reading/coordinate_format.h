// The coordinate format of an extended Gerber file (the FS statement and the unit of
// MO, G70 and G71), and turning a coordinate's digits into a length.
#pragma once

#include <string>
#include <string_view>

enum class ZeroOmission { kLeading, kTrailing };
enum class Units { kInch, kMillimetre };

struct CoordinateFormat {
    bool set = false;
    ZeroOmission zeros = ZeroOmission::kLeading;
    bool incremental = false;
    int xInteger = 0, xDecimal = 0;
    int yInteger = 0, yDecimal = 0;
};

// Flat file units (tenths of a mil, 0.0001 inch) in one unit of the file.
inline double tenthMilsPer(Units units) {
    return units == Units::kInch ? 10000.0 : 10000.0 / 25.4;
}

// 10^n for n from 0 to 22, exactly.
inline double exactPowerOfTen(int n) {
    static constexpr double kTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return kTens[n];
}

// Reads the body of an FS statement (the text after "FS"): the zero omission (L, or
// the deprecated T; D, an old way of saying no zeros are omitted, reads as L), the
// notation (A, or the deprecated I), the digits of X and Y, and the historic N, G, D and
// M digit counts, which are passed over. Gives an empty text, or what is wrong. A
// missing omission or notation letter is taken as L or A and noted in `assumed`.
std::string readFormatStatement(std::string_view body, CoordinateFormat& format,
                                std::string& assumed);

// A read format whose X or Y has more digits before or after the point than the format
// allows (6 and 6): what to report, or an empty text.
std::string digitsBeyondTheFormat(const CoordinateFormat& format);

// The value, in file units, of a coordinate's number as written (an optional sign, then
// digits) with `integer` and `decimal` digits under `zeros`. A number with a decimal
// point is read as it stands. Gives false for a number that is not one; `tooLong` tells
// a number with more digits than the format has.
bool coordinateValue(std::string_view number, int integer, int decimal, ZeroOmission zeros,
                     double& value, bool& tooLong, bool& hasPoint);

// "2.4, leading zeros omitted, absolute" and the like, for the header and the list.
std::string formatDescription(const CoordinateFormat& format);
