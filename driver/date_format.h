// The "Date Format" option as the editor and the job panel show it.
#pragma once

#include <string>

// A picture of the Gerber number format: five "x" for the digits, then one "." for
// every place the coordinate divisor moves the point (none for 1, one for 10, three
// for 1000), as many as its number text has characters past the sign and first digit.
std::string dateFormatPicture(float divisor);
