// Word commands: the G, D and M codes and the coordinates of draws, moves and flashes.
// The common commands of a large file are read straight from their text, inline; every
// other is split into its words first.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "importer/image/interpreter_state.h"
#include "importer/reading/command_reader.h"

// Carries out one word command (the text up to its "*"), handing what it makes to `next`.
template <class Next>
void wordCommand(InterpreterState& in, Next& next, const Command& command);

// The steps of a word command.
namespace word_steps {

// The words of one command. Only what the flags say is there is read, so nothing else
// needs setting for each of the millions of commands of a large file.
// A coordinate's number as written, and, when it is a sign and at most 18 digits, its
// digits' value, read while the command was split.
struct Number {
    std::string_view text;
    long long digits = 0;
    int count = 0;  // digits read; 0 when the number is not that plain
};

struct Words {
    int gcodes[4];
    int gcodeCount = 0;
    long long d = -1;
    long long m = -1;
    Number x, y, i, j;
    bool hasX = false, hasY = false, hasI = false, hasJ = false;
    bool isComment = false;
    std::string_view comment;
};

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

inline bool isLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// Splits the command into its words. Blanks between words are passed over (old
// files write them); a comment (G04) takes the rest of the command.
void splitWords(InterpreterState& in, std::string_view text, Words& words);

// A coordinate's value in tenths of a mil, the way that checks and reports everything.
double checkedCoordinate(InterpreterState& in, const Number& word, char letter, bool isX);

// A coordinate's value in tenths of a mil. The common case at the speed a large file
// needs: leading zeros omitted, digits alone within the format, the unit known, the same
// value as coordinateValue gives.
inline double coordinate(InterpreterState& in, const Number& word, char letter, bool isX) {
    const GraphicsState& s = in.state;
    const int width =
        isX ? s.format.xInteger + s.format.xDecimal : s.format.yInteger + s.format.yDecimal;
    if (word.count > 0 && word.count <= width && in.formatWarned && s.format.set &&
        s.format.zeros == ZeroOmission::kLeading) {
        const double value = static_cast<double>(word.digits) * (isX ? s.xStep : s.yStep);
        return word.text[0] == '-' ? -value : value;
    }
    return checkedCoordinate(in, word, letter, isX);
}

// The centre and sweep of an arc from the current point to `to`. Multi quadrant: the
// offsets are signed, and an arc that ends where it began is a full circle. Single
// quadrant: the offsets are unsigned and the centre is the one of the four that
// makes an arc of at most 90 degrees whose two radii agree best.
bool arcOf(InterpreterState& in, Point from, Point to, double i, double j, bool clockwise,
           Point& centre, double& sweep);

// A draw from `from` to `to` under `interpolation`, its kind left to the caller: along the
// arc the offsets give (`isArc`), or straight where there is none.
inline ImageObject drawnObject(InterpreterState& in, Point from, Point to, double i, double j,
                               Interpolation interpolation, bool& isArc) {
    ImageObject draw;
    draw.dark = in.state.dark;
    draw.from = from;
    draw.to = to;
    draw.centre = to;
    isArc = false;
    if (interpolation != Interpolation::kLinear) {
        draw.clockwise = interpolation == Interpolation::kClockwise;
        isArc = arcOf(in, from, to, i, j, draw.clockwise, draw.centre, draw.sweep);
        if (!isArc) draw.centre = to;
    }
    return draw;
}

inline void selectAperture(InterpreterState& in, long long dcode) {
    if (dcode > 2147483647) failHere(in, "a D-code beyond range");
    in.state.dcode = static_cast<int>(dcode);
    in.currentShape = -1;
}

template <class Next>
void operate(InterpreterState& in, Next& next, const Words& words, Operation operation) {
    GraphicsState& s = in.state;
    Point target = s.point;
    if (words.hasX) {
        const double x = coordinate(in, words.x, 'X', true);
        target.x = s.incremental ? s.point.x + x : x;
    }
    if (words.hasY) {
        const double y = coordinate(in, words.y, 'Y', false);
        target.y = s.incremental ? s.point.y + y : y;
    }
    const double i = words.hasI ? coordinate(in, words.i, 'I', true) : 0;
    const double j = words.hasJ ? coordinate(in, words.j, 'J', false) : 0;
    const Point from = s.point;
    switch (operation) {
        case Operation::kMove:
            if (s.inRegion) {
                ImageObject start;
                start.kind = ObjectKind::kContourStart;
                start.dark = s.dark;
                start.from = start.to = start.centre = target;
                emitObject(in, next, start);
                s.contourOpen = true;
            }
            break;
        case Operation::kDraw: {
            bool isArc = false;
            ImageObject draw = drawnObject(in, from, target, i, j, s.interpolation, isArc);
            if (s.interpolation == Interpolation::kLinear && (words.hasI || words.hasJ)) {
                warnHere(in, "offsets in a line", "I or J in a straight draw (G01): passed over");
            }
            if (s.inRegion) {
                if (!s.contourOpen) {
                    ImageObject start;
                    start.kind = ObjectKind::kContourStart;
                    start.dark = s.dark;
                    start.from = start.to = start.centre = from;
                    emitObject(in, next, start);
                    s.contourOpen = true;
                }
                draw.kind = isArc ? ObjectKind::kContourArc : ObjectKind::kContourLine;
            } else {
                draw.kind = isArc ? ObjectKind::kArc : ObjectKind::kLine;
                draw.shape = currentApertureShape(in);
            }
            emitObject(in, next, draw);
            break;
        }
        case Operation::kFlash:
            if (s.inRegion) failHere(in, "a flash (D03) inside a region");
            flashAperture(in, next, target);
            break;
        case Operation::kNone:
            break;
    }
    s.point = target;
}

// A G-code other than the region's end: what it sets.
void gcodeState(InterpreterState& in, int code);

// A G-code: the region's end (G37) hands the region on; every other sets the state.
template <class Next>
void gcode(InterpreterState& in, Next& next, int code) {
    if (code != 37) {
        gcodeState(in, code);
        return;
    }
    GraphicsState& s = in.state;
    if (!s.inRegion) failHere(in, "a region ends (G37) where none began");
    ImageObject end;
    end.kind = ObjectKind::kRegionEnd;
    end.dark = s.dark;
    end.from = end.to = end.centre = s.point;
    emitObject(in, next, end);
    s.inRegion = false;
    s.contourOpen = false;
}

// "G04 #@! TF.FileFunction,Copper,L1,Top": the attribute written as a comment, as
// programs do for readers that know no attributes.
void commentAttribute(InterpreterState& in, std::string_view comment);

// The digits at the start of the eight bytes at `p` (which must be there): their count,
// 0 to 8, and their value, turned into a number by a few multiplications instead of one
// step a digit.
inline std::uint64_t eightDigits(const char* p, int& count) {
    std::uint64_t bytes;
    std::memcpy(&bytes, p, 8);
    // A byte is a digit when its high half is 3 and stays 3 with 6 added. A carry out of a
    // byte only reaches the bytes after it, past the first that is no digit.
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t kThrees = 0x3030303030303030;
    const std::uint64_t others =
        ((bytes & kHigh) ^ kThrees) | (((bytes + 0x0606060606060606) & kHigh) ^ kThrees);
    count = others == 0 ? 8 : std::countr_zero(others) / 8;
    if (count == 0) return 0;
    // The digits as the last `count` of eight, the first ones zeros, then summed up in
    // pairs, fours and eights.
    std::uint64_t v = (bytes - kThrees) << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    return (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
            (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >>
           32;
}

// Reads up to 18 digits from `p` into `value`, moving `p` past them: eight at a time
// where eight bytes are there to look at.
inline void readDigits(const char*& p, const char* end, long long& value) {
    const char* const first = p;
    while (end - p >= 8 && p - first <= 10) {
        int count = 0;
        const std::uint64_t v = eightDigits(p, count);
        if (count == 0) return;
        static constexpr long long kScale[] = {1,      10,      100,      1000,     10000,
                                               100000, 1000000, 10000000, 100000000};
        value = value * kScale[count] + static_cast<long long>(v);
        p += count;
        if (count < 8) return;
    }
    while (p < end && isDigit(*p) && p - first < 18)
        value = value * 10 + (*p++ - '0');
}

// The bulk of a large file: coordinates and D01, D02 or D03 alone, as "X1200Y-350D01".
// True when the command was one and is carried out; false leaves it to the full way.
template <class Next>
bool plainOperation(InterpreterState& in, Next& next, std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    Words words;
    while (p < end && (*p == 'X' || *p == 'Y' || *p == 'I' || *p == 'J')) {
        const char letter = *p++;
        const char* const start = p;
        if (p < end && (*p == '-' || *p == '+')) ++p;
        const char* const first = p;
        long long digits = 0;
        readDigits(p, end, digits);
        if (p == first || (p < end && isDigit(*p))) return false;
        bool& has = letter == 'X'   ? words.hasX
                    : letter == 'Y' ? words.hasY
                    : letter == 'I' ? words.hasI
                                    : words.hasJ;
        if (has) return false;
        has = true;
        Number& number = letter == 'X'   ? words.x
                         : letter == 'Y' ? words.y
                         : letter == 'I' ? words.i
                                         : words.j;
        number.text = std::string_view(start, static_cast<std::size_t>(p - start));
        number.digits = digits;
        number.count = static_cast<int>(p - first);
    }
    if (end - p != 3 || p[0] != 'D' || p[1] != '0' || p[2] < '1' || p[2] > '3') return false;
    if (!(words.hasX || words.hasY || words.hasI || words.hasJ)) return false;
    const Operation operation = p[2] == '1'   ? Operation::kDraw
                                : p[2] == '2' ? Operation::kMove
                                              : Operation::kFlash;
    in.state.lastOperation = operation;
    operate(in, next, words, operation);
    return true;
}

// A coordinate's digits after its letter, as the common case writes them: an optional
// sign, then 1 to `width` digits, ended by the next letter. Gives false for anything else,
// left to the general way; `value` is then what coordinate() would give.
[[gnu::always_inline]] inline bool fastNumber(const char*& p, const char* end, int width,
                                              double step, double& value) {
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    const char* const first = p;
    long long digits = 0;
    if (end - p >= 8) {
        // Nearly every coordinate ends within eight digits or one after.
        int count = 0;
        const std::uint64_t v = eightDigits(p, count);
        if (count == 0) return false;
        digits = static_cast<long long>(v);
        p += count;
        // A ninth digit, as format 4.5 and 4.6 write most coordinates.
        if (count == 8 && p < end && static_cast<unsigned char>(*p - '0') < 10) {
            digits = digits * 10 + (*p - '0');
            ++p;
        }
        if (p == end || static_cast<unsigned char>(*p - '0') >= 10) {
            if (p - first > width) return false;
            value = static_cast<double>(digits) * step;
            if (negative) value = -value;
            return true;
        }
    }
    while (p < end && static_cast<unsigned char>(*p - '0') < 10) {
        digits = digits * 10 + (*p - '0');
        ++p;
        if (p - first > width) return false;
    }
    if (p == first || p - first > width) return false;
    value = static_cast<double>(digits) * step;
    if (negative) value = -value;
    return true;
}

// The bulk of a large file read straight from the command's text, without splitting it
// into words: an optional G01, G02 or G03, then X, Y, I and J in that order (each may be
// missing) and D01, D02 or D03; an interpolation code alone; an aperture selection. Only
// when the format and units are settled and no region is open. True when the command
// was one and is carried out; false when nothing was done yet, for the other ways.
template <class Next>
[[gnu::always_inline]] inline bool shortCommand(InterpreterState& in, Next& next,
                                                std::string_view text) {
    GraphicsState& s = in.state;
    if (!in.formatWarned || !s.format.set || s.format.zeros != ZeroOmission::kLeading || s.inRegion)
        return false;
    const char* p = text.data();
    const char* const end = p + text.size();
    Interpolation interpolation = s.interpolation;
    if (*p == 'G') {
        if (end - p < 3 || p[1] != '0' || p[2] < '1' || p[2] > '3') return false;
        interpolation = p[2] == '1'   ? Interpolation::kLinear
                        : p[2] == '2' ? Interpolation::kClockwise
                                      : Interpolation::kCounterClockwise;
        p += 3;
        if (p == end) {
            s.interpolation = interpolation;
            return true;
        }
    } else if (*p == 'D') {
        // An aperture selection, D10 and up.
        long long code = 0;
        const char* q = p + 1;
        while (q < end && static_cast<unsigned char>(*q - '0') < 10 && q - p <= 9) {
            code = code * 10 + (*q - '0');
            ++q;
        }
        if (q != end || q - p < 3 || code < 10) return false;
        selectAperture(in, code);
        return true;
    }
    Point target = s.point;
    double i = 0, j = 0;
    bool offsets = false;
    const int xWidth = s.xWidth;
    const int yWidth = s.yWidth;
    const char* const coordinates = p;
    if (p < end && *p == 'X') {
        if (!fastNumber(++p, end, xWidth, s.xStep, target.x)) return false;
        if (s.incremental) target.x += s.point.x;
    }
    if (p < end && *p == 'Y') {
        if (!fastNumber(++p, end, yWidth, s.yStep, target.y)) return false;
        if (s.incremental) target.y += s.point.y;
    }
    if (p < end && *p == 'I') {
        if (!fastNumber(++p, end, xWidth, s.xStep, i)) return false;
        offsets = true;
    }
    if (p < end && *p == 'J') {
        if (!fastNumber(++p, end, yWidth, s.yStep, j)) return false;
        offsets = true;
    }
    if (p == coordinates || end - p != 3 || p[0] != 'D' || p[1] != '0' || p[2] < '1' || p[2] > '3')
        return false;
    const char operation = p[2];
    const bool linear = interpolation == Interpolation::kLinear;
    if (operation == '1' && linear && offsets) return false;  // warned the general way
    s.interpolation = interpolation;
    const Point from = s.point;
    if (operation == '1') {
        s.lastOperation = Operation::kDraw;
        bool isArc = false;
        ImageObject draw = drawnObject(in, from, target, i, j, interpolation, isArc);
        draw.kind = isArc ? ObjectKind::kArc : ObjectKind::kLine;
        draw.shape = currentApertureShape(in);
        emitObject(in, next, draw);
    } else if (operation == '2') {
        s.lastOperation = Operation::kMove;
    } else {
        s.lastOperation = Operation::kFlash;
        flashAperture(in, next, target);
    }
    s.point = target;
    return true;
}

// Every other word command, word by word: out of line, so that the common commands above
// do not pay for its room on the stack.
template <class Next>
[[gnu::noinline]] void wordByWord(InterpreterState& in, Next& next, const Command& command) {
    if (plainOperation(in, next, command.text)) return;
    Words words;
    splitWords(in, command.text, words);
    for (int n = 0; n < words.gcodeCount; ++n)
        gcode(in, next, words.gcodes[n]);
    const bool hasCoordinates = words.hasX || words.hasY || words.hasI || words.hasJ;
    if (words.isComment) {
        if (hasCoordinates || words.d >= 0 || words.m >= 0)
            failHere(in, "a comment (G04) after other words in one command");
        commentAttribute(in, words.comment);
        return;
    }
    if (words.m >= 0) {
        if (hasCoordinates || words.d >= 0)
            failHere(in, "an M-code with other words in one command");
        if (words.m == 0 || words.m == 2) {
            in.ended = true;        // M00, the old program stop, ends the file as M02 does
        } else if (words.m != 1) {  // M01, the old optional stop, does nothing
            passOverHere(in, "unknown M-code", "unknown M-code M" + std::to_string(words.m));
        }
        return;
    }
    if (words.d >= 10) {
        if (hasCoordinates) failHere(in, "an aperture selection with coordinates");
        selectAperture(in, words.d);
        return;
    }
    Operation operation = Operation::kNone;
    if (words.d >= 1 && words.d <= 3) {
        operation = words.d == 1   ? Operation::kDraw
                    : words.d == 2 ? Operation::kMove
                                   : Operation::kFlash;
        in.state.lastOperation = operation;
    } else if (words.d >= 0) {
        passOverHere(in, "unknown D-code", "D" + std::to_string(words.d) + " is no operation");
        return;
    } else if (hasCoordinates) {
        // The old modal operation: coordinates alone repeat the operation before.
        operation = in.state.lastOperation;
        if (operation == Operation::kNone) {
            warnHere(in, "no operation",
                     "coordinates without D01, D02 or D03 and none before: a move");
            operation = Operation::kMove;
        }
    }
    if (operation != Operation::kNone && (hasCoordinates || operation == Operation::kFlash))
        operate(in, next, words, operation);
}

}  // namespace word_steps

// One call a word command: the common ones (shortCommand) are inline in it, and so are
// the next stages' common cases in them.
template <class Next>
[[gnu::noinline]] void wordCommand(InterpreterState& in, Next& next, const Command& command) {
    if (command.text.empty()) return;
    if (word_steps::shortCommand(in, next, command.text)) return;
    word_steps::wordByWord(in, next, command);
}
