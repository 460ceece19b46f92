#include "importer/writing/flat_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "importer/writing/kpx_arc.h"

namespace {

// The largest distance of an arc's chord from the arc, in tenths of a mil: with the
// rounding of the ends to whole tenths (at most 0.71 each way) the moves stay within a
// tenth of a mil of the arc.
constexpr double kChordError = 0.25;

// How far, in mils, the arc kpx plots may stray from the arc the flat file means: about
// as far as its rounding of a straight move's ends to whole mils takes the move. An arc
// that would stray farther (kpx_arc.h) is written as straight moves, this many tenths
// of a mil from it at most.
constexpr double kPlottedArcStray = 0.75;
constexpr double kPlottedChordError = 1;

// Straight moves an arc may take under --segments. An arc that lies on the flat file's
// film (110 inches square) takes fewer than 5,000; more are an arc whose centre lies
// far off the film, which no plot room draws and whose moves would leave the film.
constexpr double kMostArcPieces = 1e5;

// The buffered blocks to the file, after any text before them (the header); without a
// file, into the text.
void flush(FlatWriter& w) {
    const std::string_view blocks(w.buffer.get(), w.buffered);
    w.buffered = 0;
    if (w.file == nullptr) {
        w.text.append(blocks);
        return;
    }
    if (!w.text.empty()) {
        writeLines(*w.file, w.text);
        w.text.clear();
    }
    writeLines(*w.file, blocks);
}

// The longest block kxd writes: an arc with G02 and four numbers of 7 characters.
constexpr std::size_t kLongestBlock = 64;

void appendNumber(std::string& text, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(digits, end);
}

// A letter and its number at `end`, which has room for 24 bytes; gives the end of the
// number.
[[gnu::always_inline]] inline char* putWord(char* end, char letter, long long value) {
    *end++ = letter;
    if (value < 0) {
        *end++ = '-';
        value = -value;
    }
    // Coordinates have up to six digits, D-codes two: up to eight are turned into their
    // characters all at once, in the lanes of one word, and the leading zeros dropped.
    if (value >= 100000000) return std::to_chars(end, end + 24, value).ptr;
    const auto n = static_cast<std::uint64_t>(value);
    // Four digits in each half, two in each quarter, one in each byte, the first digit in
    // the lowest byte.
    const std::uint64_t halves = n / 10000 | (n % 10000) << 32;
    const std::uint64_t hundreds = ((halves * 5243) >> 19) & 0x0000007F0000007F;
    const std::uint64_t quarters = hundreds | (halves - hundreds * 100) << 16;
    const std::uint64_t tens = ((quarters * 103) >> 10) & 0x000F000F000F000F;
    const std::uint64_t digits = tens | (quarters - tens * 10) << 8;
    const int zeros = digits == 0 ? 7 : std::min(7, std::countr_zero(digits) / 8);
    const std::uint64_t text = (digits | 0x3030303030303030) >> (8 * zeros);
    std::memcpy(end, &text, 8);  // the room holds the bytes beyond
    return end + 8 - zeros;
}

// One block put together in the writer's buffer; a large file writes millions of them.
struct Block {
    explicit Block(FlatWriter& w) : writer(w) {
        if (w.buffered + kLongestBlock > FlatWriter::kBufferSize) flush(w);
        end = w.buffer.get() + w.buffered;
    }

    [[gnu::always_inline]] void add(const char* text, std::size_t length) {
        std::memcpy(end, text, length);
        end += length;
    }
    [[gnu::always_inline]] void add(char letter, long long value) {
        end = putWord(end, letter, value);
    }

    FlatWriter& writer;
    char* end;
};

void put(FlatWriter& w, const Block& block) {
    w.buffered = static_cast<std::size_t>(block.end - w.buffer.get());
    ++w.blocks;
}

// The block just written, to kpx's plot counted beside the file.
inline void plotted(FlatWriter& w, float d, long long x, long long y) {
    if (w.plot == nullptr) [[likely]]
        return;
    ParsedBlock block;
    block.d = d;
    block.x = static_cast<float>(x);
    block.y = static_cast<float>(y);
    plotBlock(*w.plot, block);
}

// Room in the buffer for `blocks` blocks; where they begin.
inline char* room(FlatWriter& w, std::size_t blocks) {
    if (w.buffered + blocks * kLongestBlock > FlatWriter::kBufferSize) flush(w);
    return w.buffer.get() + w.buffered;
}

// Once, before the first block.
void header(FlatWriter& w) {
    w.headerWritten = true;
    flush(w);
    std::string& t = w.text;
    t += "G04 flat file of " + safeCommentText(w.sourceName) + ", written by kxd " + KPX_VERSION +
         "*\n";
    t += "G04 units of the source: " + w.sourceUnits;
    if (!w.sourceFormat.empty()) t += ", format " + safeCommentText(w.sourceFormat);
    t += "*\n";
    if (w.shiftX != 0 || w.shiftY != 0) {
        t += "G04 image moved by ";
        appendNumber(t, w.shiftX);
        t += ", ";
        appendNumber(t, w.shiftY);
        t += " tenths of a mil, its lower left corner to 0,0*\n";
    }
    t += "G04 coordinates in 0.1 mil, absolute: Date Format xxxxx.*\n";
    w.blocks += 3 + (w.shiftX != 0 || w.shiftY != 0);
}

[[noreturn, gnu::noinline]] void doesNotFit(FlatWriter& w, const ImageObject& object, double moved,
                                            char letter) {
    const double inch = moved / 10000;
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.4f", inch);
    std::string message = std::string(1, letter) + " at " + shown +
                          " inch does not fit the flat file, which holds -9.9999 to 99.9999 inch";
    if (letter == 'I' || letter == 'J') {
        message += ": an arc this large needs --segments";
    } else if (w.shiftX == 0 && w.shiftY == 0) {
        message += ": --origin moves the image's lower left corner to 0,0";
    }
    fail(*w.diagnostics, object.place, "", message);
}

inline long long flat(FlatWriter& w, const ImageObject& object, double value, long long shift,
                      char letter) {
    // Halves away from zero, as llround, without its call: the value is tested for range
    // before it is turned into a whole number.
    const double moved = value + static_cast<double>(shift);
    if (!(moved > kLowestCoordinate - 0.5 && moved < kHighestCoordinate + 0.5)) [[unlikely]]
        doesNotFit(w, object, moved, letter);
    return static_cast<long long>(moved + (moved < 0 ? -0.5 : 0.5));
}

void moveTo(FlatWriter& w, long long x, long long y) {
    if (x == w.x && y == w.y) return;
    Block block(w);
    block.add('X', x);
    block.add('Y', y);
    block.add("D02*\n", 5);
    put(w, block);
    plotted(w, 2, x, y);
    w.x = x;
    w.y = y;
}

void lineTo(FlatWriter& w, long long x, long long y) {
    Block block(w);
    if (w.mode != 1) {
        block.add("G01", 3);
        w.mode = 1;
    }
    block.add('X', x);
    block.add('Y', y);
    block.add("D01*\n", 5);
    put(w, block);
    plotted(w, 1, x, y);
    w.x = x;
    w.y = y;
}

bool sameEntry(const DcodeShape& a, const DcodeShape& b) {
    return a.xSize == b.xSize && a.ySize == b.ySize && a.shape == b.shape;
}

// The D-code for a shape used the first time: the next one, or with ktx's table the
// first that holds this aperture already, else the first that holds nothing.
int nextCode(FlatWriter& w, const WriterShape& shape, SourcePlace place) {
    if (w.codeShapes.size() == kLastFlatCode - kFirstFlatCode + 1) {
        fail(*w.diagnostics, place, "",
             "a 91st distinct aperture: kpx and ktx read two digits after \"D\", so the flat "
             "file holds 90 (D10 to D99)");
    }
    if (w.ktxShapes == nullptr) return kFirstFlatCode + static_cast<int>(w.codeShapes.size());
    const DcodeShape& entry = shape.ktx;
    const DcodeShape empty{};
    for (const bool same : {true, false}) {
        for (int code = kFirstFlatCode; code <= kLastFlatCode; ++code) {
            const DcodeShape& held = (*w.ktxShapes)[static_cast<std::size_t>(code)];
            if (!w.codeTaken[code] && sameEntry(held, same ? entry : empty)) return code;
        }
    }
    fail(*w.diagnostics, place, "",
         "no D-code from D10 to D99 is free in the shape table: the entries of other boards "
         "hold them (start this board with a table of its own)");
}

void select(FlatWriter& w, const ImageObject& object) {
    ShapeUse& use = w.uses[static_cast<std::size_t>(object.shape)];
    if (use.code == 0) numberShape(w, object.shape, object.place);
    if (use.code != w.code) {
        Block block(w);
        block.add('D', use.code);
        block.add("*\n", 2);
        put(w, block);
        w.code = use.code;
        if (w.plot != nullptr) {
            ParsedBlock selection;
            selection.d = static_cast<float>(use.code);
            plotBlock(*w.plot, selection);
        }
    }
}

void arcAsMoves(FlatWriter& w, const ImageObject& arc, double chordError) {
    const double r0 = std::hypot(arc.from.x - arc.centre.x, arc.from.y - arc.centre.y);
    const double r1 = std::hypot(arc.to.x - arc.centre.x, arc.to.y - arc.centre.y);
    const double a0 = std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x);
    const double r = std::max(r0, r1);
    int pieces = 1;
    if (r > chordError) {
        const double step = 2 * std::acos(1 - chordError / r);
        const double needed = std::ceil(arc.sweep / step);
        if (!(needed <= kMostArcPieces)) {
            char count[32], inches[32];
            std::snprintf(count, sizeof count, "%.0f", needed);
            std::snprintf(inches, sizeof inches, "%.4g", r / 10000);
            fail(*w.diagnostics, arc.place, "",
                 std::string("an arc of radius ") + inches + " inch would take " + count +
                     " straight moves under --segments, more than 100000");
        }
        pieces = std::max(1, static_cast<int>(needed));
    }
    const double direction = arc.clockwise ? -1 : 1;
    for (int n = 1; n <= pieces; ++n) {
        if (n == pieces) {
            lineTo(w, flat(w, arc, arc.to.x, w.shiftX, 'X'), flat(w, arc, arc.to.y, w.shiftY, 'Y'));
            break;
        }
        const double share = static_cast<double>(n) / pieces;
        const double angle = a0 + direction * arc.sweep * share;
        const double radius = r0 + (r1 - r0) * share;
        lineTo(w, flat(w, arc, arc.centre.x + radius * std::cos(angle), w.shiftX, 'X'),
               flat(w, arc, arc.centre.y + radius * std::sin(angle), w.shiftY, 'Y'));
    }
}

void arcTo(FlatWriter& w, const ImageObject& arc, long long x, long long y, long long cx,
           long long cy) {
    const long long i = cx - w.x;
    const long long j = cy - w.y;
    if (i == 0 && j == 0) {
        lineTo(w, x, y);
        return;
    }
    const int mode = arc.clockwise ? 2 : 3;
    Block block(w);
    if (w.mode != mode) {
        block.add(arc.clockwise ? "G02" : "G03", 3);
        w.mode = mode;
    }
    block.add('X', x);
    block.add('Y', y);
    const long long fi = flat(w, arc, static_cast<double>(i), 0, 'I');
    const long long fj = flat(w, arc, static_cast<double>(j), 0, 'J');
    block.add('I', fi);
    block.add('J', fj);
    block.add("D01*\n", 5);
    put(w, block);
    if (w.plot != nullptr) {
        ParsedBlock move;
        move.d = 1;
        move.g = static_cast<float>(mode);
        move.x = static_cast<float>(x);
        move.y = static_cast<float>(y);
        move.i = static_cast<float>(fi);
        move.j = static_cast<float>(fj);
        plotBlock(*w.plot, move);
    }
    w.x = x;
    w.y = y;
}

// The sweep from (x0, y0) to (x1, y1) about (cx, cy), the given way round, in (0, 2 pi].
double sweepBetween(double x0, double y0, double x1, double y1, double cx, double cy,
                    bool clockwise) {
    double sweep = std::atan2(y1 - cy, x1 - cx) - std::atan2(y0 - cy, x0 - cx);
    if (clockwise) sweep = -sweep;
    while (sweep <= 0)
        sweep += 2 * std::numbers::pi;
    while (sweep > 2 * std::numbers::pi)
        sweep -= 2 * std::numbers::pi;
    return sweep;
}

// An arc as the flat file is to write it: one arc or two halves about one centre.
struct ArcPlan {
    long long startX = 0, startY = 0;  // where the arc starts
    long long midX = 0, midY = 0;      // the end of the first half
    long long centreX = 0, centreY = 0;
    double stray = 0;  // mils, what kpx plots from the arc meant (kpx_arc.h)
};

// The centre, of the meant one and the whole mils round it, with which what kpx plots of
// the arc from plan.start (through plan.mid when `halves`) to (ex, ey) strays least.
void chooseCentre(ArcPlan& plan, bool halves, long long ex, long long ey, double cx, double cy,
                  double sweep, bool clockwise) {
    const FlatArc first{plan.startX, plan.startY, halves ? plan.midX : ex,
                        halves ? plan.midY : ey, cx, cy,
                        halves ? sweepBetween(static_cast<double>(plan.startX),
                                              static_cast<double>(plan.startY),
                                              static_cast<double>(plan.midX),
                                              static_cast<double>(plan.midY), cx, cy, clockwise)
                               : sweep,
                        clockwise};
    FlatArc second{plan.midX, plan.midY, ex, ey, cx, cy, 0, clockwise};
    if (halves) {
        second.sweep = sweepBetween(static_cast<double>(plan.midX), static_cast<double>(plan.midY),
                                    static_cast<double>(ex), static_cast<double>(ey), cx, cy,
                                    clockwise);
    }
    // How far the arc strays about a centre, looked at only as far as it can still do
    // better than `best`.
    const auto stray = [&](long long nx, long long ny, double best) {
        double most = kpxArcStray(first, nx - first.x0, ny - first.y0, best);
        if (halves && most <= best)
            most = std::max(most, kpxArcStray(second, nx - second.x0, ny - second.y0, best));
        return most;
    };
    plan.centreX = std::llround(cx);
    plan.centreY = std::llround(cy);
    plan.stray = stray(plan.centreX, plan.centreY, std::numeric_limits<double>::infinity());
    // The centre itself, read as kpx reads it, plots near enough as a rule.
    if (plan.stray <= kPlottedArcStray) return;
    // kpx reads the offsets in whole mils, each rounded on its own: of the offsets it
    // reads as each of the whole mils round the centre, those nearest the centre's own.
    const auto nearestReadAs = [](long long start, double centre, long long k) {
        // Offsets of 10 k - 5 to 10 k + 4 tenths read as k mils.
        return start + std::clamp(std::llround(centre) - start, 10 * k - 5, 10 * k + 4);
    };
    const long long nearX = std::llround(cx / 10) - static_cast<long long>(kpxMils(plan.startX));
    const long long nearY = std::llround(cy / 10) - static_cast<long long>(kpxMils(plan.startY));
    for (long long dx = -1; dx <= 1; ++dx) {
        for (long long dy = -1; dy <= 1; ++dy) {
            const long long nx = nearestReadAs(plan.startX, cx, nearX + dx);
            const long long ny = nearestReadAs(plan.startY, cy, nearY + dy);
            const double s = stray(nx, ny, plan.stray);
            if (s < plan.stray) {
                plan.stray = s;
                plan.centreX = nx;
                plan.centreY = ny;
            }
        }
    }
}

void arc(FlatWriter& w, const ImageObject& object, long long sx, long long sy) {
    if (w.segments) {
        moveTo(w, sx, sy);
        arcAsMoves(w, object, kChordError);
        return;
    }
    const long long cx = flat(w, object, object.centre.x, w.shiftX, 'X');
    const long long cy = flat(w, object, object.centre.y, w.shiftY, 'Y');
    const long long ex = flat(w, object, object.to.x, w.shiftX, 'X');
    const long long ey = flat(w, object, object.to.y, w.shiftY, 'Y');
    // A full circle (and any arc that ends where it began once rounded) in two halves:
    // kpx sends the sweep from the angles of its ends, which a whole turn makes 0.
    const bool halves = object.sweep > std::numbers::pi * 1.5 || (ex == sx && ey == sy);
    const double meantX = object.centre.x + static_cast<double>(w.shiftX);
    const double meantY = object.centre.y + static_cast<double>(w.shiftY);
    const double r = std::hypot(object.from.x - object.centre.x, object.from.y - object.centre.y);
    const double a0 = std::atan2(object.from.y - object.centre.y, object.from.x - object.centre.x);
    ArcPlan plan{sx, sy, ex, ey, cx, cy, 0};
    if (halves) {
        const double half = a0 + (object.clockwise ? -1 : 1) * object.sweep / 2;
        plan.midX = flat(w, object, object.centre.x + r * std::cos(half), w.shiftX, 'X');
        plan.midY = flat(w, object, object.centre.y + r * std::sin(half), w.shiftY, 'Y');
    }
    // An arc of no radius is drawn straight (arcTo), as kpx draws it. Any other names
    // the centre with which what kpx plots strays least from it; a full circle may start
    // instead at a whole mil a few mils along it, opposite its middle about that centre;
    // else the arc is straight moves.
    if (cx != sx || cy != sy) {
        chooseCentre(plan, halves, ex, ey, meantX, meantY, object.sweep, object.clockwise);
        const bool fullCircle = halves && ex == sx && ey == sy;
        // Whole mils along the circle a mil apart, within a few of the start.
        constexpr int kStarts = 4;
        const double step = r > 0 ? 10 / r : 0;
        for (int k = -kStarts; k <= kStarts && fullCircle && plan.stray > kPlottedArcStray; ++k) {
            const double a = a0 + k * step;
            ArcPlan turned;
            turned.startX = 10 * std::llround((meantX + r * std::cos(a)) / 10);
            turned.startY = 10 * std::llround((meantY + r * std::sin(a)) / 10);
            const long long centreX = 10 * std::llround(meantX / 10);
            const long long centreY = 10 * std::llround(meantY / 10);
            for (long long dx = -10; dx <= 10; dx += 10) {
                for (long long dy = -10; dy <= 10; dy += 10) {
                    ArcPlan tried = turned;
                    tried.midX = 2 * (centreX + dx) - tried.startX;
                    tried.midY = 2 * (centreY + dy) - tried.startY;
                    chooseCentre(tried, true, tried.startX, tried.startY, meantX, meantY,
                                 object.sweep, object.clockwise);
                    // The arc meant from a start off the circle is measured from there:
                    // how far the start and the middle lie off it counts too.
                    for (const auto& [x, y] : {std::pair{tried.startX, tried.startY},
                                               std::pair{tried.midX, tried.midY}}) {
                        const double off = std::fabs(
                            std::hypot(static_cast<double>(x) - meantX,
                                       static_cast<double>(y) - meantY) - r);
                        tried.stray = std::max(tried.stray, off / 10);
                    }
                    if (tried.stray < plan.stray) plan = tried;
                }
            }
        }
        if (plan.stray > kPlottedArcStray) {
            moveTo(w, sx, sy);
            arcAsMoves(w, object, kPlottedChordError);
            return;
        }
    }
    const bool turned = plan.startX != sx || plan.startY != sy;
    if (turned) {
        // A circle inside a stroke goes along it to where it starts; one that starts a
        // stroke is reached with the shutter closed. What goes on from its start comes
        // there again with the shutter closed.
        if (w.x == sx && w.y == sy) {
            lineTo(w, plan.startX, plan.startY);
        } else {
            moveTo(w, plan.startX, plan.startY);
        }
        w.endX = w.endY = std::numeric_limits<double>::quiet_NaN();
    } else {
        moveTo(w, sx, sy);
    }
    if (!w.multiQuadrant) {
        Block block(w);
        block.add("G75*\n", 5);
        put(w, block);
        w.multiQuadrant = true;
        if (w.plot != nullptr) {
            ParsedBlock multiQuadrant;
            multiQuadrant.g = 75;
            plotBlock(*w.plot, multiQuadrant);
        }
    }
    if (halves) arcTo(w, object, plan.midX, plan.midY, plan.centreX, plan.centreY);
    arcTo(w, object, turned ? plan.startX : ex, turned ? plan.startY : ey, plan.centreX,
          plan.centreY);
}

}  // namespace

void numberShape(FlatWriter& w, int shape, SourcePlace place) {
    ShapeUse& use = w.uses[static_cast<std::size_t>(shape)];
    if (use.code != 0) return;
    const int next = nextCode(w, w.known[static_cast<std::size_t>(shape)], place);
    use.code = next;
    w.codeTaken[next] = true;
    w.codeShapes.push_back(shape);
}

std::string safeCommentText(std::string_view text) {
    std::string safe;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte >= 127 || c == '*' || c == '%') {
            safe += '_';
        } else if (c == 'D' || c == 'M' || c == 'X' || c == 'Y' || c == 'I' || c == 'J' ||
                   c == 'W') {
            safe += static_cast<char>(c - 'A' + 'a');
        } else {
            safe += c;
        }
    }
    return safe;
}

WriterShape writerShapeOf(const ShapeTable& table, int shape) {
    const ApertureShape& s = table.shapes[static_cast<std::size_t>(shape)];
    return {s.extent, ktxShapeOf(s, table)};
}

void learnShape(FlatWriter& w, const WriterShape& shape) {
    w.known.push_back(shape);
    w.uses.resize(w.known.size());
    w.points.resize(w.known.size() + 1);
}

void writeObject(FlatWriter& w, const ImageObject& object) {
    // Regions and clear objects were painted before: they do not come here.
    if (object.kind > ObjectKind::kArc || !object.dark) return;
    addObjectPoints(w.points[static_cast<std::size_t>(object.shape + 1)], object);
    if (!w.headerWritten) [[unlikely]]
        header(w);
    select(w, object);
    ShapeUse& use = w.uses[static_cast<std::size_t>(object.shape)];
    // A stroke that goes on from where the one before ended starts at the programs'
    // current point: its start needs no rounding again.
    const bool goesOn = object.from.x == w.endX && object.from.y == w.endY;
    const long long fx = goesOn ? w.x : flat(w, object, object.from.x, w.shiftX, 'X');
    const long long fy = goesOn ? w.y : flat(w, object, object.from.y, w.shiftY, 'Y');
    w.endX = object.to.x;
    w.endY = object.to.y;
    switch (object.kind) {
        case ObjectKind::kFlash: {
            // Put together from what was read before the first byte is written: the
            // compiler need not read the writer again after every byte.
            char* const start = room(w, 1);
            char* end = putWord(start, 'X', fx);
            end = putWord(end, 'Y', fy);
            std::memcpy(end, "D03*\n", 5);
            w.buffered += static_cast<std::size_t>(end + 5 - start);
            ++w.blocks;
            plotted(w, 3, fx, fy);
            w.x = fx;
            w.y = fy;
            ++use.flashes;
            break;
        }
        case ObjectKind::kLine: {
            const long long tx = flat(w, object, object.to.x, w.shiftX, 'X');
            const long long ty = flat(w, object, object.to.y, w.shiftY, 'Y');
            const bool move = fx != w.x || fy != w.y;
            const bool mode = w.mode != 1;
            char* const start = room(w, 2);
            char* end = start;
            if (move) {
                end = putWord(end, 'X', fx);
                end = putWord(end, 'Y', fy);
                std::memcpy(end, "D02*\n", 5);
                end += 5;
            }
            if (mode) {
                std::memcpy(end, "G01", 3);
                end += 3;
            }
            end = putWord(end, 'X', tx);
            end = putWord(end, 'Y', ty);
            std::memcpy(end, "D01*\n", 5);
            w.buffered += static_cast<std::size_t>(end + 5 - start);
            w.blocks += 1 + move;
            if (move) plotted(w, 2, fx, fy);
            plotted(w, 1, tx, ty);
            w.mode = 1;
            w.x = tx;
            w.y = ty;
            ++use.strokes;
            break;
        }
        case ObjectKind::kArc:
            arc(w, object, fx, fy);
            ++use.strokes;
            break;
        default:
            break;
    }
}

void finishFlatFile(FlatWriter& w) {
    w.extent = ImageExtent{};
    for (std::size_t slot = 0; slot < w.points.size(); ++slot)
        widenBy(w.extent, w.points[slot], slot == 0 ? Box{} : w.known[slot - 1].extent);
    if (!w.headerWritten) header(w);
    flush(w);
    w.text += "M02*\n";
    ++w.blocks;
    if (w.file != nullptr) {
        writeLines(*w.file, w.text);
        w.text.clear();
    }
}
