// The values of one Gerber block's words, as the word parser gives them.
#pragma once

inline constexpr float kAbsentCode = 999;       // d, g
inline constexpr float kAbsentCoord = -999999;  // x, y, i, j
inline constexpr float kAbsentWM = 100;         // w, m

// Aperture D-codes run from 10 up to this one; kpx's D-code files and "ktx.inf" hold an
// entry for each D-code from 1 to it.
inline constexpr int kHighestDcode = 249;

struct ParsedBlock {
    float d = kAbsentCode;
    float g = kAbsentCode;
    float x = kAbsentCoord;
    float y = kAbsentCoord;
    float i = kAbsentCoord;
    float j = kAbsentCoord;
    float w = kAbsentWM;
    float m = kAbsentWM;
};
