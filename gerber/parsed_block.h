// The values of one Gerber block's words, as the word parser gives them.
#pragma once

inline constexpr float kAbsentCode = 999;       // d, g
inline constexpr float kAbsentCoord = -999999;  // x, y, i, j
inline constexpr float kAbsentWM = 100;         // w, m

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
