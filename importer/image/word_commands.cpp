/*
 * Turns a word command that the inline paths of the header decline into words, coordinate values,
 * arc geometry and state changes. The caller splits the command first, then applies its G-codes in
 * written order, and only then converts coordinates, so a unit or interpolation code governs the
 * coordinates beside it. Coordinates come out in tenths of a mil and sweeps in radians. Everything
 * shared travels in the InterpreterState: the format, units and modes set by one command are read
 * by the next. Errors go through failHere, and the code after such a call counts on it not
 * returning.
 */
#include "importer/image/word_commands.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// Angle travelled from `from` to `to` about `centre`, as a positive amount in either direction, at
// least 0 and below a full turn. From (1,0) to (0,1) about the origin it is a quarter turn
// counterclockwise and, clockwise, -90 degrees brought up to 270. Equal directions give 0, which
// the caller must interpret.
double sweepOf(Point from, Point to, Point centre, bool clockwise) {
    const double a0 = std::atan2(from.y - centre.y, from.x - centre.x);
    const double a1 = std::atan2(to.y - centre.y, to.x - centre.x);
    double sweep = clockwise ? a0 - a1 : a1 - a0;
    while (sweep < 0)
        sweep += kTurn;
    // Adding a turn to a tiny negative sweep can round to exactly kTurn; this brings it back to 0.
    while (sweep >= kTurn)
        sweep -= kTurn;
    return sweep;
}

}  // namespace

namespace word_steps {

// The words keep views into `text`, so its characters must outlive them.
void splitWords(InterpreterState& in, std::string_view text, Words& words) {
    std::size_t at = 0;
    while (at < text.size()) {
        const char letter = text[at];
        if (letter == ' ' || letter == '\t') {
            ++at;
            continue;
        }
        ++at;
        if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J') {
            const std::size_t start = at;
            if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
            const std::size_t first = at;
            long long digits = 0;
            // Eighteen digits always fit a long long; a nineteenth stops this loop and sends the
            // number the slow way.
            while (at < text.size() && isDigit(text[at]) && at - first < 18) {
                digits = digits * 10 + (text[at] - '0');
                ++at;
            }
            // A count of 0 makes coordinate() turn to checkedCoordinate, which reads the text
            // instead of `digits`. "X1.5" stops at the point with digits 1, so the count is
            // cleared and the text runs on to "1.5". A bare sign or a lone letter also leaves 0.
            int count = static_cast<int>(at - first);
            if (at < text.size() && !isLetter(text[at]) && text[at] != ' ') {
                count = 0;  // a point, or more digits: read by the slow way
                while (at < text.size() && !isLetter(text[at]) && text[at] != ' ')
                    ++at;
            }
            bool& has = letter == 'X'   ? words.hasX
                        : letter == 'Y' ? words.hasY
                        : letter == 'I' ? words.hasI
                                        : words.hasJ;
            if (has) failHere(in, std::string("two ") + letter + " words");
            has = true;
            Number& number = letter == 'X'   ? words.x
                             : letter == 'Y' ? words.y
                             : letter == 'I' ? words.i
                                             : words.j;
            // The sign stays in the text: `digits` holds the magnitude alone, and coordinate()
            // looks at the first character for a minus.
            number.text = text.substr(start, at - start);
            number.digits = digits;
            number.count = count;
            continue;
        }
        if (letter != 'G' && letter != 'D' && letter != 'M' && letter != 'N') {
            passOverHere(in, "unknown word", std::string("unknown word \"") + letter + "\"");
            while (at < text.size() && !isLetter(text[at]))
                ++at;
            continue;
        }
        const std::size_t start = at;
        long long value = 0;
        // The bound is tested before each step, so the value stays below ten thousand million and
        // cannot overflow. Leading zeros do not count towards it.
        while (at < text.size() && isDigit(text[at]) && value < 1000000000LL) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        if (at == start) failHere(in, std::string("a number must follow ") + letter);
        if (at < text.size() && isDigit(text[at])) failHere(in, "a code beyond range");
        if (letter == 'G') {
            // G04 is not stored among the G-codes. Words before it stay set, which lets wordByWord
            // refuse a comment that follows coordinates, a D-code or an M-code.
            if (value == 4) {
                words.isComment = true;
                words.comment = text.substr(at);
                return;
            }
            if (words.gcodeCount == 4) failHere(in, "more than four G-codes in one command");
            words.gcodes[words.gcodeCount++] = static_cast<int>(value);
        } else if (letter == 'D') {
            // -1 stands for no D-code, so D00 counts as one.
            if (words.d >= 0) failHere(in, "two D-codes in one command");
            words.d = value;
        } else if (letter == 'M') {
            if (words.m >= 0) failHere(in, "two M-codes in one command");
            words.m = value;
        } else {
            warnHere(in, "sequence number", "a sequence number (N) is passed over");
        }
    }
}

// Also takes the first coordinate of a file, since the quick paths wait for formatWarned. `isX`
// picks the axis format: true for X and I, false for Y and J.
double checkedCoordinate(InterpreterState& in, const Number& word, char letter, bool isX) {
    const GraphicsState& s = in.state;
    const std::string_view number = word.text;
    if (!s.format.set) {
        // A file of word commands alone is the plain dialect kpx and ktx read already.
        if (!in.parameterBlockRead) {
            failHere(in, in.diagnostics.fileName +
                             " is a plain RS-274D file: plot it with kpx as it is; its "
                             "apertures live in its D-code file");
        }
        failHere(in, "a coordinate before the format statement (FS)");
    }
    if (!s.unitsSet && !in.formatWarned) {
        warnHere(in, "no units",
                 "no unit statement (MO) before the first coordinate: inch assumed");
    }
    // Set whether or not a warning was given: it marks the format and units as looked at, which
    // opens the quick paths in coordinate() and shortCommand.
    in.formatWarned = true;
    double value = 0;
    bool tooLong = false;
    bool hasPoint = false;
    if (!coordinateValue(number, isX ? s.format.xInteger : s.format.yInteger,
                         isX ? s.format.xDecimal : s.format.yDecimal, s.format.zeros, value,
                         tooLong, hasPoint)) {
        failHere(in, std::string("\"") + letter + std::string(number) + "\" is not a coordinate");
    }
    // Too many digits are fatal only with trailing zeros omitted, where places are counted from
    // the first digit; otherwise the value is kept with a warning.
    if (tooLong && s.format.zeros == ZeroOmission::kTrailing)
        failHere(in, std::string(1, letter) + " has more digits than the format statement gives");
    if (tooLong)
        warnHere(in, "long coordinate", "a coordinate with more digits than the format gives");
    if (hasPoint)
        warnHere(in, "decimal point", "a coordinate with a decimal point, read as written");
    return value * tenthMilsPer(s.units);
}

// On false the caller draws a straight line and resets the centre itself.
bool arcOf(InterpreterState& in, Point from, Point to, double i, double j, bool clockwise,
           Point& centre, double& sweep) {
    if (in.state.multiQuadrant) {
        centre = {from.x + i, from.y + j};
        if (i == 0 && j == 0 && (from.x != to.x || from.y != to.y)) {
            warnHere(in, "arc of no radius",
                     "an arc of no radius (I and J 0) between two points: drawn straight");
        }
        if (from.x == to.x && from.y == to.y) {
            sweep = kTurn;
        } else {
            // Distinct ends in the same direction from the centre also give 0, and are taken as a
            // full turn.
            sweep = sweepOf(from, to, centre, clockwise);
            if (sweep == 0) sweep = kTurn;
        }
        return true;
    }
    if (from.x == to.x && from.y == to.y) return false;  // a zero-length arc: a point
    const double ai = std::fabs(i);
    const double aj = std::fabs(j);
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    double bestMismatch = 0;
    bool found = false;
    // Tries each sign pair. From (10,0) to (0,10) counterclockwise with I 10 and J 0, centre
    // (20,0) needs about 333 degrees and is dropped, while (0,0) gives 90 with equal radii and is
    // kept.
    for (const auto& sign : signs) {
        const Point c{from.x + sign[0] * ai, from.y + sign[1] * aj};
        const double s = sweepOf(from, to, c, clockwise);
        // The small margin keeps an exact quarter circle whose computed angle rounds just above 90
        // degrees.
        if (s > kTurn / 4 * (1 + 1e-6)) continue;
        const double mismatch =
            std::fabs(std::hypot(from.x - c.x, from.y - c.y) - std::hypot(to.x - c.x, to.y - c.y));
        // `found` lets the first candidate in whatever its mismatch. No limit is set on the
        // mismatch, so rounded offsets still give an arc.
        if (!found || mismatch < bestMismatch) {
            found = true;
            bestMismatch = mismatch;
            centre = c;
            sweep = s;
        }
    }
    if (!found) {
        warnHere(in, "quadrant arc",
                 "no centre makes an arc of at most 90 degrees: drawn straight");
        return false;
    }
    return true;
}

// G37 is handled by gcode() and G04 by splitWords, so neither arrives here.
void gcodeState(InterpreterState& in, int code) {
    GraphicsState& s = in.state;
    switch (code) {
        case 1:
            s.interpolation = Interpolation::kLinear;
            break;
        case 2:
            s.interpolation = Interpolation::kClockwise;
            break;
        case 3:
            s.interpolation = Interpolation::kCounterClockwise;
            break;
        case 36:
            if (s.inRegion) failHere(in, "a region begins (G36) inside a region");
            s.inRegion = true;
            // With no contour open, a draw that comes before any move starts one at the current
            // point.
            s.contourOpen = false;
            break;
        // In "G54D10" the D word does the selecting, after this.
        case 54:  // the old prefix of an aperture selection
        case 55:  // the old "prepare for flash": no effect
            break;
        case 70:
            s.units = Units::kInch;
            s.unitsSet = true;
            in.facts.units = "inch";
            // The quick paths multiply by the stored steps, not the unit, so a unit change must
            // refresh them or later coordinates keep the old scale.
            updateSteps(s);
            break;
        case 71:
            s.units = Units::kMillimetre;
            s.unitsSet = true;
            in.facts.units = "millimetre";
            updateSteps(s);
            break;
        case 74:
            s.multiQuadrant = false;
            break;
        case 75:
            s.multiQuadrant = true;
            break;
        case 90:
            s.incremental = false;
            break;
        case 91:
            s.incremental = true;
            break;
        default:
            passOverHere(in, "unknown G-code", "unknown G-code G" + std::to_string(code));
    }
}

// The mark may stand anywhere in the comment; attributes other than the file function are ignored.
void commentAttribute(InterpreterState& in, std::string_view comment) {
    constexpr std::string_view kMark = "#@!";
    std::size_t at = comment.find(kMark);
    if (at == std::string_view::npos) return;
    std::string_view rest = comment.substr(at + kMark.size());
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    constexpr std::string_view kFunction = "TF.FileFunction,";
    // The first value found stays, and a later one does not replace it. substr clamps its length,
    // so a short remainder simply fails to match.
    if (rest.substr(0, kFunction.size()) == kFunction && in.facts.fileFunction.empty())
        in.facts.fileFunction = std::string(rest.substr(kFunction.size()));
}

}  // namespace word_steps
