#include "importer/writing/plot_estimate.h"

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gerber/block_meaning.h"
#include "gerber/gerber_pass.h"
#include "importer/writing/kpx_arc.h"
#include "platform/number_text.h"

namespace {

const std::string kScanStep = "estimating the plot time: the pre-scan";
const std::string kPlotStep = "estimating the plot time";

// The flat file's coordinates are tenths of a mil; kpx plots in mils.
constexpr float kDivisor = 10;

// A row of the plot room's aperture table: where the class sits on the wheel (the
// window is moved by its offsets), how fast it plots, how often a flash exposes and how
// far a track is pulled back from a pad.
struct ClassRow {
    float offsetX, offsetY, speed, firstExposure, secondExposure, trim;
};

constexpr int kClasses = 19;

// The demo job's "kpx.inf": classes 1 to 19.
constexpr ClassRow kRows[kClasses + 1] = {
    {0, 0, 0, 0, 0, 0},     {0, 0, 40, 1, 0, 4},    {3, -2, 36, 1, 0, 6},
    {-4, 1, 34, 1, 0, 8},   {2, 4, 32, 1, 1, 10},   {-3, -3, 30, 1, 1, 12},
    {5, 0, 28, 2, 1, 15},   {0, 0, 10, 2, 1, 0},    {1, -5, 26, 2, 1, 18},
    {-2, 3, 24, 2, 1, 20},  {4, 2, 22, 2, 2, 22},   {-5, -1, 20, 2, 2, 25},
    {2, -4, 18, 3, 2, 28},  {-1, 5, 16, 3, 2, 30},  {3, 3, 14, 3, 2, 33},
    {-4, -4, 12, 3, 3, 36}, {5, -2, 10, 4, 3, 40},  {-3, 2, 8, 4, 3, 45},
    {1, 1, 6, 4, 4, 50},    {0, -3, 4, 5, 4, 60},
};
constexpr float kScaleSpanX = 16311.02f;
constexpr float kScaleSpanY = 11102.36f;

// Pads of smaller apertures are not kept: a track is pulled back from large pads only.
constexpr float kLeastPadKind = 8;

constexpr float kLeastArcRadius = 10;
constexpr double kCentreTolerance = 1.415;

// What kpx sends before a plot file's first block: the defaults and the whole film
// ("DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;"), then the wait at the
// plotter at its shortest ("DP;", ten "OS;", "OD;").
constexpr std::uint64_t kFileStartBytes = 54 + 36;
// The whole-film scaling and the head home after the last block, once the plot pass
// has lifted the pen ("PU;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;PA0,0;").
constexpr std::uint64_t kFileEndBytes = 54;
// "PU;OC;", the change itself (7, 7, 7, 7, 1, the class, ";").
constexpr std::uint64_t kChangeBytes = 6 + 7;

// The length of a number's text inside a command.
std::uint64_t textLength(double value) {
    return numberTextLength(value);
}

// "x,y;" after a command's letters.
std::uint64_t pointLength(float x, float y) {
    return textLength(x) + 1 + textLength(y) + 1;
}

// The pads of the pre-scan, as kpx's flash map keeps them: a whole X from 0 to the
// film's width, and the band of 4 mils that Y lies in, 0 to 6000.
constexpr int kBands = 6001;
constexpr float kHighestKey = 17272;

std::int64_t padKey(float x, float y) {
    const double band = std::floor(static_cast<double>(y) / 4);
    if (band < 0 || band > kBands - 1) return -1;
    if (!(x >= 0 && x <= kHighestKey) || x != std::floor(x)) return -1;
    return static_cast<std::int64_t>(band) * 32768 + static_cast<std::int64_t>(x);
}

// Looked up at both ends of every track: a table of twice as many places as there are
// pads, each key at the place its hash gives or the next free one after it, so that a
// track end that is no pad (nearly all of them) costs one look at one place, where a
// search of sorted keys would cost a guess at every step.
struct Pads {
    std::vector<std::uint32_t> keys;  // during the pre-scan, repeats and all
    std::vector<std::uint32_t> places;  // key + 1 at each place taken, 0 elsewhere
    int shift = 32;

    void add(float x, float y) {
        const std::int64_t key = padKey(x, y);
        if (key >= 0) keys.push_back(static_cast<std::uint32_t>(key));
    }
    std::size_t placeOf(std::uint32_t key) const {
        return static_cast<std::size_t>(static_cast<std::uint32_t>(key * 2654435769u) >> shift);
    }
    void index() {
        if (keys.empty()) return;
        std::size_t size = 16;
        shift = 28;
        while (size < 2 * keys.size()) {
            size *= 2;
            --shift;
        }
        places.assign(size, 0);
        for (const std::uint32_t key : keys) {
            std::size_t at = placeOf(key);
            while (places[at] != 0 && places[at] != key + 1)
                at = (at + 1) & (size - 1);
            places[at] = key + 1;
        }
        keys = {};
    }
    bool has(float x, float y) const {
        if (places.empty()) return false;
        const std::int64_t key = padKey(x, y);
        if (key < 0) return false;
        const auto wanted = static_cast<std::uint32_t>(key) + 1;
        for (std::size_t at = placeOf(wanted - 1);; at = (at + 1) & (places.size() - 1)) {
            if (places[at] == wanted) return true;
            if (places[at] == 0) return false;
        }
    }
};

// The pad kind kpx finds for a D-code. Without a D-code file every D-code is a class of
// its own on class 1's row.
float kindOf(const DcodeTable* kinds, float dcode) {
    if (kinds == nullptr) return 1;
    return (*kinds)[static_cast<std::size_t>(std::nearbyint(dcode))];
}

Pads preScan(RecordFile& flat, const DcodeTable& kinds) {
    Pads pads;
    float padKind = 0;
    ModalState head;
    const auto scanBlock = [&](const BlockText& /*text*/, const ParsedBlock& block) {
        if (block.d >= 10 && block.d <= kHighestDcode) padKind = kindOf(&kinds, block.d);
        takeShutterWord(head, block);
        if (movesHead(block) && block.g != 56 && block.g != 58) {
            const BlockPoint end = moveEnd(head, block, kDivisor, flat.name);
            head.x = end.x;
            head.y = end.y;
        }
        if (flashes(block) && padKind >= kLeastPadKind) pads.add(head.x, head.y);
    };
    runGerberPass<ParsedBlock>(
        flat, kScanStep, PassEnd::kStopCodeOfPlainGerber, [](const GerberReader&) { return true; },
        scanBlock);
    pads.index();
    return pads;
}

// kpx's plot pass, its bytes counted instead of sent.
struct PlotPass {
    PlotPass(const DcodeTable* k, const Pads& p, const std::string& n)
        : kinds(k), pads(p), name(n) {}

    const DcodeTable* kinds;
    const Pads& pads;
    const std::string& name;  // the flat file's, for a number too large
    PlotEstimate estimate;

    ModalState head;
    float arcDirection = 0;  // 0 clockwise
    float quadrantMode = 0;  // 0 single quadrant
    float activeClass = 0;   // without a D-code file: the D-code, on class 1's row
    float selectedKind = 0;
    bool penUp = true;

    const ClassRow& row() const {
        if (kinds == nullptr) return kRows[activeClass == 0 ? 0 : 1];
        return kRows[static_cast<int>(std::nearbyint(activeClass))];
    }

    void send(std::uint64_t bytes) { estimate.passBytes += bytes; }

    // True when the block's D-code turns the wheel.
    bool chooseAperture(float dcode) {
        const float kind = kindOf(kinds, dcode);
        selectedKind = kind;
        float apertureClass = kind >= kClasses ? kClasses : kind;
        if (kinds == nullptr) apertureClass = std::nearbyint(dcode);
        // A negative class stops kpx before it plots; there is nothing to count.
        if (apertureClass == activeClass || apertureClass == 0 || apertureClass < 0) return false;
        activeClass = apertureClass;
        return true;
    }

    // What an aperture change sends besides the head's place, by row: the same for
    // every change to the class, so worked out once.
    std::uint64_t rowBytes[kClasses + 1] = {};

    void changeAperture() {
        const int at = kinds == nullptr ? 1 : static_cast<int>(std::nearbyint(activeClass));
        if (rowBytes[at] == 0) {
            const ClassRow& r = kRows[at];
            const std::uint64_t corners =
                textLength(350 - r.offsetX) + 1 + textLength(300 - r.offsetY) + 1 +
                textLength(16922 - r.offsetX) + 1 + textLength(11580 - r.offsetY) + 1;
            // Not mirrored and no offsets: "SC 0, span X, 0, span Y;".
            const std::uint64_t scaling = 2 + textLength(0.0f) + 1 + textLength(kScaleSpanX) +
                                          1 + textLength(0.0f) + 1 + textLength(kScaleSpanY) + 1;
            rowBytes[at] =
                kChangeBytes + 2 + corners + scaling + 2 + corners + 2 + textLength(r.speed) + 1;
        }
        penUp = true;
        send(rowBytes[at] + 2 + pointLength(head.x, head.y));
        ++estimate.apertureChanges;
    }

    void penMove(bool down, float x, float y) {
        send(2 + pointLength(x, y));
        penUp = !down;
    }

    // A straight move to (x, y), as kpx plans it: pulled back from the pads at its ends.
    void track(float x, float y) {
        if (!head.shutterOpen) {
            if (x != head.x || y != head.y) penMove(false, x, y);
            return;
        }
        ++estimate.tracks;
        const float startX = head.x;
        const float startY = head.y;
        const bool startOnPad = pads.has(startX, startY);
        const bool endOnPad = pads.has(x, y);
        if (!startOnPad && !endOnPad) {
            penMove(true, x, y);
            return;
        }
        const float trim = activeClass == 0 ? 0 : row().trim;
        const double dx = static_cast<double>(x) - startX;
        const double dy = static_cast<double>(y) - startY;
        const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
        float p1x = startX, p1y = startY, p2x = startX, p2y = startY;
        if (length > 0) {
            p1x = static_cast<float>(trim * dx / length + startX);
            p1y = static_cast<float>(trim * dy / length + startY);
            p2x = static_cast<float>(x - trim * dx / length);
            p2y = static_cast<float>(y - trim * dy / length);
        }
        if (startOnPad && !endOnPad) {
            if (trim <= length) penMove(false, p1x, p1y);
            penMove(trim <= length, x, y);
        } else if (!startOnPad && endOnPad) {
            if (trim <= length) penMove(true, p2x, p2y);
            penMove(false, x, y);
        } else if (2 * trim > length) {
            penMove(false, x, y);
        } else {
            penMove(false, p1x, p1y);
            penMove(true, p2x, p2y);
            penMove(false, x, y);
        }
    }

    // The signed offsets whose centre fits the end with the smallest sweep (G74).
    bool chooseQuadrant(float x, float y, float i, float j, float radius, float& ci,
                        float& cj) const {
        const float candidates[4][2] = {{i, j}, {-i, j}, {-i, -j}, {i, -j}};
        bool found = false;
        float best = 360;
        for (const auto& c : candidates) {
            const double cx = static_cast<double>(head.x) + c[0];
            const double cy = static_cast<double>(head.y) + c[1];
            const double distance = std::hypot(x - cx, y - cy);
            if (std::fabs(distance - radius) >= kCentreTolerance) continue;
            const float a0 = kpxVectorAngle(static_cast<float>(head.x - cx),
                                         static_cast<float>(head.y - cy));
            const float a1 = kpxVectorAngle(static_cast<float>(x - cx), static_cast<float>(y - cy));
            float sweep = arcDirection == 0 ? a0 - a1 : a1 - a0;
            if (sweep < 0) sweep += 360;
            if (!found || sweep < best) {
                found = true;
                best = sweep;
                ci = c[0];
                cj = c[1];
            }
        }
        return found;
    }

    void arc(float x, float y, float i, float j) {
        if (!head.shutterOpen) {
            penMove(false, x, y);
            return;
        }
        const float radius =
            static_cast<float>(std::sqrt(static_cast<double>(i) * i + static_cast<double>(j) * j));
        bool asArc = radius >= kLeastArcRadius;
        if (asArc && quadrantMode == 0) {
            float ci = 0, cj = 0;
            asArc = chooseQuadrant(x, y, std::fabs(i), std::fabs(j), radius, ci, cj);
            i = ci;
            j = cj;
        }
        if (asArc) {
            const float toEndX = x - head.x - i;
            const float toEndY = y - head.y - j;
            const float sweep =
                kpxSweep(arcDirection, kpxVectorAngle(-i, -j), kpxVectorAngle(toEndX, toEndY));
            if (penUp) send(3);  // "PD;": the arc is drawn with the pen as it is
            send(2 + textLength(head.x + i) + 1 + textLength(head.y + j) + 1 + textLength(sweep) +
                 1);
        }
        penMove(true, x, y);
        ++estimate.arcs;
    }

    void flash() {
        // "Final" quality: the head comes to the pad from above and to the right.
        send(5 + pointLength(head.x + 10, head.y + 10) + 2 + pointLength(head.x, head.y));
        const float kind = selectedKind;
        if (kind >= 1 && kind <= kClasses) {
            const ClassRow& r = row();
            const double exposures =
                static_cast<double>(r.firstExposure) + 1 + r.secondExposure;
            for (double n = 1; n <= exposures; ++n)
                send(3);
            send(3);
        } else if (kind == 20 || kind == 21 || kind == 22 || kind == 23 || kind == 24 ||
                   kind == 200) {
            send(8);  // "CI12,45;" and the like
        }
        penUp = true;
        ++estimate.flashes;
    }

    void block(const ParsedBlock& block) {
        takeShutterWord(head, block);
        if (!isComment(block)) {
            const bool newAperture = selectsAperture(block) && chooseAperture(block.d);
            const float g = block.g;
            if (g == 2 || g == 20 || g == 21) arcDirection = 0;
            if (g == 3 || g == 30 || g == 31) arcDirection = 1;
            if (g == 74) quadrantMode = 0;
            if (g == 75) quadrantMode = 1;
            // The wheel turns with the head where the block starts.
            if (newAperture) changeAperture();
            if (movesHead(block)) {
                const BlockPoint end = moveEnd(head, block, kDivisor, name);
                const auto convert = [&](float value) {
                    return value != kAbsentCoord ? convertCoordinate(value, kDivisor, name) : 0;
                };
                if (hasCentreOffset(block)) {
                    arc(end.x, end.y, convert(block.i), convert(block.j));
                } else {
                    track(end.x, end.y);
                }
                head.x = end.x;
                head.y = end.y;
            }
        }
        if (flashes(block)) flash();
    }
};

const Pads kNoPads;
const std::string kFlatFileName = "the flat file";

PlotEstimate withFileEnds(PlotEstimate estimate) {
    estimate.passBytes += kFileEndBytes;
    estimate.bytes = kFileStartBytes + estimate.passBytes;
    return estimate;
}

}  // namespace

struct StreamedPlot {
    // About 128 kB of blocks a batch; the writer waits when this many are not counted
    // yet, so that a slow count holds back no more memory than that.
    static constexpr std::size_t kBatchBlocks = 4096;
    static constexpr std::size_t kQueuedBatches = 8;

    PlotPass pass{nullptr, kNoPads, kFlatFileName};
    std::vector<ParsedBlock> filling;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<ParsedBlock>> queue;
    std::vector<std::vector<ParsedBlock>> spare;
    bool closed = false;
    bool finished = false;
    std::thread thread;

    void run() {
        for (;;) {
            std::vector<ParsedBlock> batch;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return closed || !queue.empty(); });
                if (queue.empty()) return;
                batch = std::move(queue.front());
                queue.pop_front();
            }
            changed.notify_all();
            for (const ParsedBlock& block : batch)
                pass.block(block);
            batch.clear();
            std::lock_guard lock(mutex);
            spare.push_back(std::move(batch));
        }
    }

    void hand() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queue.size() < kQueuedBatches; });
        queue.push_back(std::move(filling));
        if (!spare.empty()) {
            filling = std::move(spare.back());
            spare.pop_back();
        } else {
            filling = {};
        }
        lock.unlock();
        changed.notify_all();
        filling.reserve(kBatchBlocks);
    }

    void close() {
        if (finished) return;
        finished = true;
        if (!filling.empty()) hand();
        {
            std::lock_guard lock(mutex);
            closed = true;
        }
        changed.notify_all();
        thread.join();
    }
};

void StreamedPlotEnd::operator()(StreamedPlot* plot) const {
    plot->close();
    delete plot;
}

StreamedPlotPointer startStreamedPlot() {
    StreamedPlotPointer plot(new StreamedPlot);
    plot->filling.reserve(StreamedPlot::kBatchBlocks);
    plot->thread = std::thread([p = plot.get()] { p->run(); });
    return plot;
}

void plotBlock(StreamedPlot& plot, const ParsedBlock& block) {
    plot.filling.push_back(block);
    if (plot.filling.size() == StreamedPlot::kBatchBlocks) [[unlikely]]
        plot.hand();
}

PlotEstimate finishStreamedPlot(StreamedPlot& plot) {
    plot.close();
    return withFileEnds(plot.pass.estimate);
}

PlotEstimate estimatePlot(RecordFile& flat, const DcodeTable* kinds) {
    // No pads are kept when no D-code is of a pad's kind: the pre-scan is then spared.
    bool padKinds = false;
    if (kinds != nullptr) {
        for (int code = 10; code <= kHighestDcode; ++code)
            padKinds = padKinds || (*kinds)[static_cast<std::size_t>(code)] >= kLeastPadKind;
    }
    const Pads pads = padKinds ? preScan(flat, *kinds) : Pads{};
    PlotPass pass(kinds, pads, flat.name);
    runGerberPass<ParsedBlock>(
        flat, kPlotStep, PassEnd::kStopCode, [](const GerberReader&) { return true; },
        [&](const BlockText& /*text*/, const ParsedBlock& block) { pass.block(block); });
    return withFileEnds(pass.estimate);
}
