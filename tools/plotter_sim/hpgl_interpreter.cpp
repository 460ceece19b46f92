#include "tools/plotter_sim/hpgl_interpreter.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <utility>

namespace plotter_sim {
namespace {

// Flashes of the plot and marks of the hole pass. Both are exposures with the head
// standing still ("PD;" with no point), and the aperture does not tell them apart:
// the hole aperture may flash pads of the plot too, and a job without one makes its
// holes with the last aperture of the plot. The commands round them do:
//
//   a flash:      PU;PA x,y;[PA x,y;]PD;[PD;...]PU;
//   the holes:    PU;[PU;OC; aperture change, IP, SC, IW, VS, PA x,y;]
//                 PA x,y;PD;PU;PA x,y;PD;PU; ... PA x,y;PD;PU;IP0,0,17272,11880;
//
// A flash comes to its pad with a pen-up of its own ahead of the move, so what
// follows the "PU;" that closes a flash is never a bare "PA": it is the next flash's
// "PU;", a pen-up or pen-down move, an arc, a label, an aperture change (which
// starts with "PU;OC;") or the "PU;" that ends the plot. The hole pass sends its
// marks one after another, each "PA" straight after the "PU;" of the mark before,
// and the last is followed by the scaling points "IP" that send the plotter home.
// So the rule: exposures closed by "PU;" and followed by "PA" or "IP" are hole marks;
// followed by anything else, or by nothing (the link closed), they are flashes.

// One call of interpretHpgl: the plotter, where its answers and exposures go, and the
// time the bytes arrived.
struct Interpretation {
    Plotter& plotter;
    PlotterOutput& output;
    Clock::time_point now;

    void feed(unsigned char byte) {
        Plotter& p = plotter;
        switch (p.reading) {
            case Reading::kMnemonic:
                if (byte == 7) {
                    p.reading = Reading::kApertureChange;
                    p.changeBytes = 1;
                } else if (std::isalpha(byte)) {
                    p.mnemonic += static_cast<char>(std::toupper(byte));
                    if (p.mnemonic.size() == 2) {
                        p.reading = p.mnemonic == "LB" ? Reading::kLabel : Reading::kParameters;
                    }
                } else {
                    if (!p.mnemonic.empty() ||
                        (byte != ';' && byte != ' ' && byte != '\r' && byte != '\n')) {
                        ++p.notUnderstood;
                    }
                    p.mnemonic.clear();
                }
                return;
            case Reading::kParameters:
                if (byte == ';') {
                    execute();
                    restart();
                } else if (p.parameters.size() < 4096) {
                    p.parameters += static_cast<char>(byte);
                }
                return;
            case Reading::kLabel:
                if (byte == 3) {
                    ++p.commands;
                    settleMark("LB", false);
                    expose(label());
                    restart();
                    p.reading = Reading::kLabelEnd;
                } else {
                    p.parameters += static_cast<char>(byte);
                }
                return;
            case Reading::kLabelEnd:
                p.reading = Reading::kMnemonic;
                if (byte != ';') feed(byte);
                return;
            case Reading::kApertureChange:
                // 7, 7, 7, 7, 1, the class as one byte, ";"
                if (p.changeBytes == 5) {
                    p.changeClass = byte;
                    ++p.changeBytes;
                } else if (p.changeBytes == 6 && byte == ';') {
                    ++p.commands;
                    settleMark("aperture change", false);
                    p.apertureClass = p.changeClass;
                    restart();
                } else if ((p.changeBytes < 4 && byte == 7) || (p.changeBytes == 4 && byte == 1)) {
                    ++p.changeBytes;
                } else {
                    ++p.notUnderstood;
                    restart();
                    feed(byte);
                }
                return;
        }
    }

    // Built in place: g++ 12 takes a moved-in variant for a read of uninitialised text.
    template <typename Element>
    void expose(Element element) {
        output.film.emplace_back(std::in_place_type<Element>, std::move(element));
    }

    // What the command `mnemonic` (with no point when `noPoint`), about to act, says of
    // the exposures kept back: by the rule at the top of this file.
    void settleMark(const std::string& mnemonic, bool noPoint) {
        switch (plotter.mark) {
            case Mark::kNone:
                return;
            case Mark::kExposing:
                if (noPoint && mnemonic == "PD") return;  // once more at the same point
                if (noPoint && mnemonic == "PU") {
                    plotter.mark = Mark::kPenLifted;
                    return;
                }
                releaseMark(false);
                return;
            case Mark::kPenLifted:
                releaseMark(mnemonic == "PA" || mnemonic == "IP");
                return;
        }
    }

    void releaseMark(bool hole) {
        for (Flash& exposure : plotter.markExposures) {
            exposure.hole = hole;
            expose(exposure);
        }
        plotter.markExposures.clear();
        plotter.mark = Mark::kNone;
    }

    // SI's centimetres at 400 plotter units to the centimetre; DR's run and rise are
    // parts of the distance from P1 to P2 across and up.
    Label label() const {
        const Scaling& s = plotter.scaling;
        const double across = plotter.run * (s.p2.x - s.p1.x);
        const double up = plotter.rise * (s.p2.y - s.p1.y);
        return Label{plotter.head, plotter.characterWidthCm * 400, plotter.characterHeightCm * 400,
                     std::atan2(up, across) * 180 / std::numbers::pi, plotter.parameters};
    }

    void restart() {
        plotter.reading = Reading::kMnemonic;
        plotter.mnemonic.clear();
        plotter.parameters.clear();
    }

    std::vector<double> numbers() const {
        std::vector<double> values;
        const char* at = plotter.parameters.c_str();
        while (*at != '\0') {
            if (*at == ',' || *at == ' ') {
                ++at;
                continue;
            }
            char* end = nullptr;
            const double value = std::strtod(at, &end);
            if (end == at) return values;  // not a number: the rest is ignored
            values.push_back(value);
            at = end;
        }
        return values;
    }

    Point user() const { return plotter.scaling.toUser(plotter.head); }

    void moveTo(Point userPoint) {
        const Point to = plotter.scaling.toPlotter(userPoint);
        if (plotter.penDown) expose(Track{plotter.head, to, plotter.apertureClass});
        plotter.head = to;
    }

    void moveThrough(const std::vector<double>& values) {
        for (std::size_t k = 0; k + 1 < values.size(); k += 2)
            moveTo({values[k], values[k + 1]});
    }

    // A positive sweep turns clockwise: the driver sends its clockwise arcs so.
    void arc(Point centre, double sweepDegrees) {
        const Point start = user();
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const double startAngle = std::atan2(start.y - centre.y, start.x - centre.x);
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepDegrees) / 2)));
        std::vector<Point> points{plotter.head};
        for (int k = 1; k <= steps; ++k) {
            const double angle = startAngle - sweepDegrees * k / steps * std::numbers::pi / 180;
            points.push_back(plotter.scaling.toPlotter(
                {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}));
        }
        plotter.head = points.back();
        if (plotter.penDown) expose(Arc{std::move(points), plotter.apertureClass});
    }

    std::string position() const {
        const Point at = user();
        return std::to_string(std::llround(at.x)) + "," + std::to_string(std::llround(at.y)) + "," +
               (plotter.penDown ? "1" : "0") + "\r\n";
    }

    bool pointWaiting() const { return plotter.pointAsked && now >= plotter.pointReadyAt; }

    void defaults() {
        plotter.characterWidthCm = 0.187;
        plotter.characterHeightCm = 0.269;
        plotter.run = 1;
        plotter.rise = 0;
    }

    void execute() {
        Plotter& p = plotter;
        ++p.commands;
        const std::vector<double> v = numbers();
        const std::string& m = p.mnemonic;
        settleMark(m, v.size() < 2);
        if (m == "PU" || m == "PD") {
            p.penDown = m == "PD";
            if (p.penDown && v.size() < 2) {
                p.markExposures.push_back(Flash{p.head, p.apertureClass});
                p.mark = Mark::kExposing;
            }
            moveThrough(v);
        } else if (m == "PA") {
            moveThrough(v);
        } else if (m == "AA" && v.size() >= 3) {
            arc({v[0], v[1]}, v[2]);
        } else if (m == "CI" && !v.empty()) {
            const double scale =
                (std::fabs(p.scaling.scaleX()) + std::fabs(p.scaling.scaleY())) / 2;
            expose(Circle{p.head, v[0] * scale, p.apertureClass});
        } else if (m == "SI") {
            if (v.size() >= 2) {
                p.characterWidthCm = v[0];
                p.characterHeightCm = v[1];
            } else {
                defaults();
            }
        } else if (m == "DR") {
            p.run = v.size() >= 2 ? v[0] : 1;
            p.rise = v.size() >= 2 ? v[1] : 0;
        } else if (m == "IP") {
            p.scaling.p1 = v.size() >= 4 ? Point{v[0], v[1]} : Point{0, 0};
            p.scaling.p2 = v.size() >= 4 ? Point{v[2], v[3]} : Point{kFilmWidth, kFilmHeight};
        } else if (m == "SC") {
            p.scaling.on = v.size() >= 4 && v[0] != v[1] && v[2] != v[3];
            if (p.scaling.on) {
                p.scaling.x1 = v[0];
                p.scaling.x2 = v[1];
                p.scaling.y1 = v[2];
                p.scaling.y2 = v[3];
            }
        } else if (m == "IN") {
            // Every plot file starts with IN: a new sheet of film once this one is used.
            expose(PlotFileStart{});
            defaults();
            p.penDown = false;
            p.pointAsked = false;
            p.scaling = Scaling{};
        } else if (m == "DF") {
            defaults();
        } else if (m == "OC") {
            output.answers.push_back(position());
        } else if (m == "OS") {
            output.answers.push_back(
                std::to_string((p.penDown ? 1 : 0) | (pointWaiting() ? 4 : 0) | 16) + "\r\n");
        } else if (m == "DP") {
            p.pointAsked = true;
            p.pointReadyAt = now + p.pointDelay;
        } else if (m == "OD") {
            p.pointAsked = false;
            output.answers.push_back(position());
        } else if (m != "IW" && m != "VS" && m != "LT" && m != "IM") {
            ++p.notUnderstood;
        }
    }
};

}  // namespace

void interpretHpgl(Plotter& plotter, std::string_view bytes, Clock::time_point now,
                   PlotterOutput& output) {
    Interpretation interpretation{plotter, output, now};
    for (const char byte : bytes)
        interpretation.feed(static_cast<unsigned char>(byte));
}

void finishHpgl(Plotter& plotter, PlotterOutput& output) {
    Interpretation{plotter, output, Clock::now()}.releaseMark(false);
}

}  // namespace plotter_sim
