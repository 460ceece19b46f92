// plotter-sim: a photoplotter at the end of a pseudo terminal.
//
// It stands in for the plotter in the plotter room: `KPX_COM1=PATH kpx` plots into it.
// It reads the command stream as the plotter does, answers the driver's questions
// (position, status, digitised point), records the raw bytes, and draws the exposed
// film as an SVG picture so that the operator sees a plot before spending film.
//
// Film picture: plotter units (17272 x 11880 for the whole film, 40 to the mm), y up.
// The user scale set with IP and SC is applied, so the picture shows what the film
// would show, mirrored plots and aperture offsets included. The window (IW), speed
// (VS) and line type (LT) do not change the picture.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Printed on stdout by --help and on stderr after a usage error, so it has to keep in step with
// the checks in parseOptions and with the widths and answers produced by Film and Plotter.
constexpr const char* kUsage =
    "usage: plotter-sim LINK_PATH [--capture FILE] [--svg FILE] [--point-delay MS] [--once]\n"
    "\n"
    "Creates a pseudo terminal that behaves as the photoplotter and makes LINK_PATH a\n"
    "symbolic link to it (an earlier link there is replaced, any other file is not),\n"
    "so that `KPX_COM1=LINK_PATH kpx` plots into it. Prints\n"
    "\"plotter-sim: listening on LINK_PATH\" when ready. A session ends when the\n"
    "driver closes the link.\n"
    "\n"
    "  --capture FILE     record every byte received, as received\n"
    "  --svg FILE         draw each exposed film into FILE (a plot file that starts\n"
    "                     after another gets FILE-2, FILE-3, ... before its ending):\n"
    "                     plotter units, y up; tracks and arcs 10 units wide per aperture\n"
    "                     class (class 12: 120), flashes as dots of that width, class-7\n"
    "                     flashes (the hole pass) as red rings, CI circles, LB labels\n"
    "  --point-delay MS   after DP, the digitised point is ready only MS milliseconds\n"
    "                     later (the operator walking to the plotter); default at once\n"
    "  --once             end after the first session; otherwise serve again until\n"
    "                     SIGINT or SIGTERM\n"
    "\n"
    "Answers: OC and OD give \"X,Y,PEN\" in user units, OS the status: 1 pen down,\n"
    "4 digitised point waiting, 16 ready for data. Each answer ends with CR LF.\n";

// volatile sig_atomic_t is what the C and C++ standards let a handler write and ordinary code
// read. The serve loop tests it on each round.
volatile sig_atomic_t stopSignal = 0;  // reached by the signal handler

// Only sets the flag. Finishing the film and removing the link use stdio and allocation, which are
// not allowed in a signal handler, so serve and main do that once the loop has seen the flag.
void onStopSignal(int) {
    stopSignal = 1;
}

struct Options {
    std::string linkPath;
    std::string capturePath;
    std::string svgPath;
    int pointDelayMs = 0;
    bool once = false;
};

// A type of its own so that main can tell a wrong command line (usage text, exit code 2) from a
// failure while running (exit code 1).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        // Takes the argument after the option and moves k past it, so the loop does not read the
        // value again as an option or as the link path.
        const auto value = [&]() -> std::string {
            if (k + 1 >= argc) throw UsageError(argument + " needs a value");
            return argv[++k];
        };
        if (argument == "--capture") {
            options.capturePath = value();
        } else if (argument == "--svg") {
            options.svgPath = value();
        } else if (argument == "--point-delay") {
            const std::string text = value();
            char* end = nullptr;
            const long ms = std::strtol(text.c_str(), &end, 10);
            // The end pointer must have reached the terminator, so "500ms" is refused and not read
            // as 500. The upper limit of 3600000 is one hour and keeps the cast to int in range.
            if (text.empty() || *end != '\0' || ms < 0 || ms > 3600000) {
                throw UsageError("--point-delay takes milliseconds, not " + text);
            }
            options.pointDelayMs = static_cast<int>(ms);
        } else if (argument == "--once") {
            options.once = true;
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else if (options.linkPath.empty()) {
            options.linkPath = argument;
        } else {
            throw UsageError("one link path only");
        }
    }
    if (options.linkPath.empty()) throw UsageError("no link path");
    return options;
}

// Reads errno at the moment of the call, so another library call between the failure and this one
// can replace the reason that is reported.
std::runtime_error systemFailure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A number for the SVG text: at most two decimals, no trailing zeros.
std::string svgNumber(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string result = text;
    // "%.2f" always leaves a point in the text of a finite number, and the loop stops there, so
    // zeros of the whole part survive: 100 gives "100.00", then "100.", then "100", and 12.5 gives
    // "12.5". A tiny negative such as -0.001 ends as "-0", which the last line turns into "0".
    while (result.back() == '0')
        result.pop_back();
    if (result.back() == '.') result.pop_back();
    return result == "-0" ? "0" : result;
}

std::string xmlText(const std::string& bytes) {
    std::string text;
    for (const unsigned char c : bytes) {
        if (c == '&') {
            text += "&amp;";
        } else if (c == '<') {
            text += "&lt;";
        } else if (c == '>') {
            text += "&gt;";
        } else if (c < 32 || c > 126) {
            text += '?';  // the film's character set is ASCII; XML takes no control bytes
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// Stroke width on the film, in plotter units, for an aperture class (0: none chosen
// yet, a hairline).
double apertureWidth(int apertureClass) {
    // At 40 units to the mm, class 12 gives 120 units, a 3 mm line, and the hairline of 4 units is
    // 0.1 mm.
    return apertureClass <= 0 ? 4 : 10.0 * apertureClass;
}

struct Point {
    double x = 0;
    double y = 0;
};

// The exposed film, written as SVG while the session runs: into FILE.tmp, renamed
// over FILE when the session ends.
struct Film {
    // Members are initialised in the order of their declaration, path before firstPath. The
    // parameter is therefore copied into path first and moved from afterwards; with the two
    // declarations swapped, path would be copied from a moved-from string.
    explicit Film(std::string path) : path(path), firstPath(std::move(path)) {}
    // If the session ends by an exception, the open body file is closed and deleted here. After
    // finish() the stream is already null and nothing happens. Copying is ruled out because two
    // owners would close the same stream.
    ~Film() { discard(); }
    Film(const Film&) = delete;
    Film& operator=(const Film&) = delete;

    void start() {
        // With no path, out stays null, and that null is how the other methods know that no
        // picture is wanted.
        if (path.empty()) return;
        out = std::fopen((path + ".tmp").c_str(), "w");
        if (out == nullptr) throw systemFailure("cannot write " + path + ".tmp");
    }

    void track(Point from, Point to, int apertureClass) {
        if (out == nullptr) return;  // no film asked for
        include(from, apertureWidth(apertureClass));
        include(to, apertureWidth(apertureClass));
        element("<line class=\"track\" x1=\"" + svgNumber(from.x) + "\" y1=\"" + svgNumber(from.y) +
                "\" x2=\"" + svgNumber(to.x) + "\" y2=\"" + svgNumber(to.y) + "\" stroke-width=\"" +
                svgNumber(apertureWidth(apertureClass)) + "\"/>");
    }

    void arc(const std::vector<Point>& points, int apertureClass) {
        if (out == nullptr) return;  // no film asked for
        std::string d;
        for (const Point& p : points) {
            include(p, apertureWidth(apertureClass));
            // The first point becomes a move and the later ones lines: "M0 0 L10 0 L10 10".
            d += (d.empty() ? "M" : " L") + svgNumber(p.x) + " " + svgNumber(p.y);
        }
        element("<path class=\"arc\" d=\"" + d + "\" stroke-width=\"" +
                svgNumber(apertureWidth(apertureClass)) + "\"/>");
    }

    // Repeated exposures at one point, with nothing in between, are one flash.
    void flash(Point at, int apertureClass) {
        if (out == nullptr) return;  // no film asked for
        // Only the film's own calls count as something in between: a move with the pen up does not
        // reach Film, so returning to the same spot in the dark still adds to the same flash. The
        // coordinates are compared exactly, which works because a head that has not moved keeps
        // the identical values.
        if (pendingExposures > 0 && at.x == pendingAt.x && at.y == pendingAt.y &&
            apertureClass == pendingClass) {
            ++pendingExposures;
            return;
        }
        // A different point or aperture closes the earlier flash. The new one is held back, since
        // its number of exposures is not known until something else is drawn or the film is
        // finished.
        writePendingFlash();
        pendingAt = at;
        pendingClass = apertureClass;
        pendingExposures = 1;
    }

    void circle(Point at, double radius, int apertureClass) {
        if (out == nullptr) return;  // no film asked for
        include(at, radius + apertureWidth(apertureClass));
        element("<circle class=\"circle\" cx=\"" + svgNumber(at.x) + "\" cy=\"" + svgNumber(at.y) +
                "\" r=\"" + svgNumber(radius) + "\" stroke-width=\"" +
                svgNumber(apertureWidth(apertureClass)) + "\"/>");
    }

    void label(Point at, double height, double degrees, const std::string& text) {
        if (out == nullptr) return;  // no film asked for
        include(at, 0);
        // Estimates the extent of the text for the view, taking each character as 0.6 of the
        // height wide: five characters of height 100 reach 300 units to the right.
        include({at.x + height * 0.6 * static_cast<double>(text.size()), at.y + height}, 0);
        // The group written by finish() flips y, which would mirror the letters, so scale(1 -1)
        // flips them back. Within that, y points down and SVG turns clockwise for positive angles,
        // hence the negated angle for a counterclockwise direction.
        element("<text class=\"label\" transform=\"translate(" + svgNumber(at.x) + " " +
                svgNumber(at.y) + ") scale(1 -1) rotate(" + svgNumber(-degrees) +
                ")\" font-size=\"" + svgNumber(height) +
                "\" font-family=\"monospace\" fill=\"#000\" stroke=\"none\">" + xmlText(text) +
                "</text>");
    }

    // The body went to FILE.tmp as the session ran; the film's file gets a view of the
    // exposed area (with a margin; the whole film when nothing was exposed), the film's
    // outline and the body.
    void finish() {
        // Covers both a run without a film and a second call after the film has been completed.
        if (out == nullptr) return;
        // Has to come before the view is computed, because a held flash enters the exposed area
        // only when it is written.
        writePendingFlash();
        // Flushing while the stream is still open brings out errors of buffered writes, such as a
        // full disk, before the body is relied on.
        const bool bodyWritten = std::fflush(out) == 0 && std::ferror(out) == 0;
        std::fclose(out);
        out = nullptr;
        const std::string body = path + ".tmp";
        // The view stands in the SVG header but is known only after the last element. That is why
        // the body is collected in a separate file and copied behind the header here, in blocks,
        // without holding a long plot in memory.
        std::FILE* in = std::fopen(body.c_str(), "r");
        std::FILE* svg = std::fopen(path.c_str(), "w");
        bool written = bodyWritten && in != nullptr && svg != nullptr;
        if (written) {
            constexpr double kMargin = 200;
            // The bounds start inverted, so low.x above high.x means that nothing was included and
            // the whole film is shown.
            const bool exposed = low.x <= high.x;
            const double left = exposed ? std::max(0.0, low.x - kMargin) : 0;
            const double bottom = exposed ? std::max(0.0, low.y - kMargin) : 0;
            const double right = exposed ? std::min(17272.0, high.x + kMargin) : 17272;
            const double top = exposed ? std::min(11880.0, high.y + kMargin) : 11880;
            // The viewBox counts y downwards from the top of the film while the bounds count
            // upwards. An exposed height from 1000 to 3000 becomes 800 to 3200 with the margin, so
            // the view starts at 11880 - 3200 = 8680 and is 2400 high, which the height attribute
            // gives as 60 mm.
            const std::string view = svgNumber(left) + " " + svgNumber(11880 - top) + " " +
                                     svgNumber(right - left) + " " + svgNumber(top - bottom);
            std::fprintf(svg,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%smm\" "
                         "height=\"%smm\" viewBox=\"%s\">\n"
                         "<!-- exposed film, plotter units (40 to the mm), y up -->\n"
                         "<rect class=\"film\" x=\"0\" y=\"0\" width=\"17272\" "
                         "height=\"11880\" fill=\"#f2f2ea\" stroke=\"#808080\" "
                         "stroke-width=\"10\"/>\n"
                         "<g transform=\"matrix(1 0 0 -1 0 11880)\" fill=\"none\" "
                         "stroke=\"#000\" stroke-linecap=\"round\" "
                         "stroke-linejoin=\"round\">\n",
                         svgNumber((right - left) / 40).c_str(),
                         svgNumber((top - bottom) / 40).c_str(), view.c_str());
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
                std::fwrite(buffer, 1, n, svg);
            }
            std::fputs("</g>\n</svg>\n", svg);
            written = std::fflush(svg) == 0 && std::ferror(svg) == 0 && std::ferror(in) == 0;
        }
        if (in != nullptr) std::fclose(in);
        if (svg != nullptr) std::fclose(svg);
        std::remove(body.c_str());
        // A half-written picture is deleted, so that it cannot be taken for a complete plot.
        if (!written) {
            std::remove(path.c_str());
            throw systemFailure("cannot write " + path);
        }
    }

    // Something has been exposed on this film.
    bool exposed() const { return low.x <= high.x; }

    // The operator loads a new sheet for the next plot file: this film is finished and
    // the next goes to FILE with its number ("film.svg", "film-2.svg", ...).
    void nextSheet() {
        // The order matters: finish() still needs the old path and bounds, and start() needs the
        // new path. The bounds are reset in between so that the next sheet gets a view of its own.
        finish();
        ++sheet;
        const std::size_t dot = firstPath.rfind('.');
        const std::size_t slash = firstPath.rfind('/');
        // A dot counts as the start of the ending only in the last path component: "plots.d/film"
        // becomes "plots.d/film-2", not "plots-2.d/film". The number is added to firstPath, so the
        // third sheet is "film-3.svg" and not "film-2-3.svg".
        const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        path = (hasDot ? firstPath.substr(0, dot) : firstPath) + "-" + std::to_string(sheet) +
               (hasDot ? firstPath.substr(dot) : "");
        low = {1e300, 1e300};
        high = {-1e300, -1e300};
        start();
    }

    void discard() {
        if (out == nullptr) return;
        std::fclose(out);
        out = nullptr;
        std::remove((path + ".tmp").c_str());
    }

  private:
    // Grows the exposed area to hold a square of half-side reach around the point. Elements must
    // pass through here, or they may lie outside the picture's view.
    void include(Point at, double reach) {
        low.x = std::min(low.x, at.x - reach);
        low.y = std::min(low.y, at.y - reach);
        high.x = std::max(high.x, at.x + reach);
        high.y = std::max(high.y, at.y + reach);
    }

    void element(const std::string& text) {
        if (out == nullptr) return;
        // A held flash goes out before the new element, so the file keeps the order of exposure
        // and later exposures at that point start a new flash.
        writePendingFlash();
        std::fputs(text.c_str(), out);
        std::fputc('\n', out);
    }

    void writePendingFlash() {
        if (pendingExposures == 0 || out == nullptr) return;
        const int exposures = pendingExposures;
        // Cleared before element() is called, because element() calls back into this method. With
        // the count still set, the two would call each other without end.
        pendingExposures = 0;
        const std::string x = svgNumber(pendingAt.x);
        const std::string y = svgNumber(pendingAt.y);
        include(pendingAt, std::max(35.0, apertureWidth(pendingClass) / 2));
        if (pendingClass == 7) {
            // The hole pass marks every pad with the hole aperture.
            element("<circle class=\"hole\" cx=\"" + x + "\" cy=\"" + y +
                    "\" r=\"35\" stroke=\"#c00000\" stroke-width=\"10\" data-exposures=\"" +
                    std::to_string(exposures) + "\"/>");
        } else {
            element("<circle class=\"flash\" cx=\"" + x + "\" cy=\"" + y + "\" r=\"" +
                    svgNumber(apertureWidth(pendingClass) / 2) +
                    "\" fill=\"#000\" stroke=\"none\" data-exposures=\"" +
                    std::to_string(exposures) + "\"/>");
        }
    }

    std::string path;
    std::string firstPath;
    int sheet = 1;
    std::FILE* out = nullptr;
    // Starts inverted, so the first include() sets both corners through min and max without a
    // special case.
    Point low{1e300, 1e300};  // the exposed area, plotter units
    Point high{-1e300, -1e300};
    Point pendingAt;
    int pendingClass = 0;
    // Zero means that no flash is held, and pendingAt and pendingClass then have no meaning.
    int pendingExposures = 0;
};

// User units to plotter units: SC x1,x2,y1,y2 maps onto the points P1, P2 of IP.
struct Scaling {
    Point p1{0, 0};
    Point p2{17272, 11880};
    bool on = false;
    double x1 = 0, x2 = 1, y1 = 0, y2 = 1;

    // Negative when P1 and P2 lie the other way round from the user range, which is how mirrored
    // plots arise. Users of a size rather than a position have to take the absolute value.
    double scaleX() const { return on ? (p2.x - p1.x) / (x2 - x1) : 1; }
    double scaleY() const { return on ? (p2.y - p1.y) / (y2 - y1) : 1; }
    Point toPlotter(Point user) const {
        if (!on) return user;
        // With P1 at x 17272, P2 at x 0 and a user range of 0 to 100, the scale is -172.72, and
        // user x 25 lands at 17272 - 4318 = 12954. toUser is the inverse.
        return {p1.x + (user.x - x1) * scaleX(), p1.y + (user.y - y1) * scaleY()};
    }
    Point toUser(Point plotter) const {
        if (!on) return plotter;
        return {x1 + (plotter.x - p1.x) / scaleX(), y1 + (plotter.y - p1.y) / scaleY()};
    }
};

// The plotter: its head, shutter, aperture, scaling and the command reader.
struct Plotter {
    Plotter(const Options& options, int masterFd)
        : options(options), masterFd(masterFd), film(options.svgPath) {
        film.start();
    }

    void take(const char* bytes, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k)
            feed(static_cast<unsigned char>(bytes[k]));
    }

    // A reference, so the Options object must outlive the plotter; here it lives in main.
    const Options& options;
    int masterFd;
    Film film;
    // Counts every command that reaches its end, unknown ones included, so an unknown mnemonic
    // adds to both counters.
    std::size_t commands = 0;
    std::size_t notUnderstood = 0;

  private:
    // What the next byte means. Most commands go from kMnemonic to kParameters and back at ";",
    // while labels and aperture changes have endings of their own.
    enum class Reading { kMnemonic, kParameters, kLabel, kLabelEnd, kApertureChange };

    // Handles one byte at a time and keeps all state in members, so a command may be split
    // anywhere between two reads. "PD100,200;" collects "PD", then "100,200", and runs at the
    // semicolon.
    void feed(unsigned char byte) {
        switch (reading) {
            case Reading::kMnemonic:
                // Tested before the letters, so an aperture change is recognised even after half a
                // mnemonic; restart() later drops that half.
                if (byte == 7) {
                    reading = Reading::kApertureChange;
                    changeBytes = 1;
                } else if (std::isalpha(byte)) {
                    mnemonic += static_cast<char>(std::toupper(byte));
                    if (mnemonic.size() == 2) {
                        reading = mnemonic == "LB" ? Reading::kLabel : Reading::kParameters;
                    }
                } else {
                    // Separators between commands pass silently, but a separator after a single
                    // letter means a broken mnemonic: "P;" counts once as not understood.
                    if (!mnemonic.empty() ||
                        (byte != ';' && byte != ' ' && byte != '\r' && byte != '\n')) {
                        ++notUnderstood;
                    }
                    mnemonic.clear();
                }
                return;
            case Reading::kParameters:
                if (byte == ';') {
                    execute();
                    restart();
                } else if (parameters.size() < 4096) {
                    parameters += static_cast<char>(byte);
                }
                return;
            case Reading::kLabel:
                // A label ends at the ETX byte (3), not at ";", so semicolons may be part of its
                // text.
                if (byte == 3) {
                    ++commands;
                    // The height is in cm and 1 cm is 400 plotter units, so the default 0.269
                    // gives 107.6. The direction comes from run and rise: 0 and 1 give 90 degrees.
                    film.label(head, characterHeightCm * 400,
                               std::atan2(rise, run) * 180 / std::numbers::pi, parameters);
                    restart();
                    reading = Reading::kLabelEnd;
                } else {
                    parameters += static_cast<char>(byte);
                }
                return;
            case Reading::kLabelEnd:
                // The ";" after a label is optional. The state changes first, so that any other
                // byte is read by the nested feed() as the start of the next command.
                reading = Reading::kMnemonic;
                if (byte != ';') feed(byte);
                return;
            case Reading::kApertureChange:
                // 7, 7, 7, 7, 1, the class as one byte, ";"
                if (changeBytes == 5) {
                    changeClass = byte;
                    ++changeBytes;
                } else if (changeBytes == 6 && byte == ';') {
                    ++commands;
                    // The class takes effect only once the closing ";" has arrived; a broken
                    // sequence leaves the old aperture in place.
                    apertureClass = changeClass;
                    restart();
                } else if ((changeBytes < 4 && byte == 7) || (changeBytes == 4 && byte == 1)) {
                    ++changeBytes;
                } else {
                    ++notUnderstood;
                    restart();
                    // The byte that broke the sequence may itself begin a command or a new change,
                    // so it is read again from the initial state.
                    feed(byte);
                }
                return;
        }
    }

    void restart() {
        reading = Reading::kMnemonic;
        mnemonic.clear();
        parameters.clear();
    }

    // Commas and spaces both separate and empty fields vanish: "1.5,,2" gives 1.5 and 2, and
    // "100,200,x,5" gives 100 and 200.
    std::vector<double> numbers() const {
        std::vector<double> values;
        const char* at = parameters.c_str();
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

    Point user() const { return scaling.toUser(head); }

    void moveTo(Point userPoint) {
        // The film is drawn in plotter units, so scaling is applied here. The head moves whether
        // or not the pen is down.
        const Point to = scaling.toPlotter(userPoint);
        if (penDown) film.track(head, to, apertureClass);
        head = to;
    }

    void moveThrough(const std::vector<double>& values) {
        // Takes the numbers in pairs and ignores an odd one left at the end.
        for (std::size_t k = 0; k + 1 < values.size(); k += 2)
            moveTo({values[k], values[k + 1]});
    }

    // A positive sweep turns clockwise: the driver sends its clockwise arcs so.
    void arc(Point centre, double sweepDegrees) {
        // Radius and angles are worked out in user units and each point is scaled afterwards.
        // Unequal scales therefore give an ellipse and a mirrored scale reverses the turn, as for
        // straight tracks.
        const Point start = user();
        const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
        const double startAngle = std::atan2(start.y - centre.y, start.x - centre.x);
        // Chords of at most 2 degrees: a sweep of 90 gives 45 steps. The minimum of one avoids a
        // division by zero for a sweep of 0.
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweepDegrees) / 2)));
        std::vector<Point> points{head};
        for (int k = 1; k <= steps; ++k) {
            // Subtracting makes positive sweeps clockwise with y up: from (100,0) around (0,0), a
            // sweep of 90 ends at (0,-100).
            const double angle = startAngle - sweepDegrees * k / steps * std::numbers::pi / 180;
            points.push_back(scaling.toPlotter(
                {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)}));
        }
        if (penDown) film.arc(points, apertureClass);
        head = points.back();
    }

    // The master is non-blocking, so a driver that does not read its answers cannot stall the
    // simulator.
    void answer(const std::string& text) {
        // Whatever the driver does not take is lost, as on the real line.
        if (::write(masterFd, text.data(), text.size()) < 0 && errno != EAGAIN) return;
    }

    std::string position() const {
        const Point at = user();
        // Rounded to whole user units, so a fine position is lost when the user range is coarse.
        return std::to_string(std::llround(at.x)) + "," + std::to_string(std::llround(at.y)) + "," +
               (penDown ? "1" : "0") + "\r\n";
    }

    bool pointWaiting() const { return pointAsked && Clock::now() >= pointReadyAt; }

    void defaults() {
        characterWidthCm = 0.187;
        characterHeightCm = 0.269;
        run = 1;
        rise = 0;
    }

    void execute() {
        ++commands;
        const std::vector<double> v = numbers();
        const std::string& m = mnemonic;
        if (m == "PU" || m == "PD") {
            // The pen state is set before the moves, so PU with coordinates travels dark and PD
            // with coordinates draws. PD without a coordinate pair is a flash at the head's place.
            penDown = m == "PD";
            if (penDown && v.size() < 2) film.flash(head, apertureClass);
            moveThrough(v);
        } else if (m == "PA") {
            moveThrough(v);
        } else if (m == "AA" && v.size() >= 3) {
            arc({v[0], v[1]}, v[2]);
        } else if (m == "CI" && !v.empty()) {
            // A circle has a single radius, so the mean size of both scales is used: scales of 2
            // and -4 turn a radius of 10 into 30.
            const double scale = (std::fabs(scaling.scaleX()) + std::fabs(scaling.scaleY())) / 2;
            film.circle(head, v[0] * scale, apertureClass);
        } else if (m == "SI") {
            if (v.size() >= 2) {
                characterWidthCm = v[0];
                characterHeightCm = v[1];
            } else {
                defaults();
            }
        } else if (m == "DR") {
            run = v.size() >= 2 ? v[0] : 1;
            rise = v.size() >= 2 ? v[1] : 0;
        } else if (m == "IP") {
            // Moves the points to which the user range is tied; the range itself stays. It has an
            // effect only while SC scaling is on.
            scaling.p1 = v.size() >= 4 ? Point{v[0], v[1]} : Point{0, 0};
            scaling.p2 = v.size() >= 4 ? Point{v[2], v[3]} : Point{17272, 11880};
        } else if (m == "SC") {
            // A range of zero width switches scaling off, since its width is the divisor in scaleX
            // and scaleY. The same happens for SC without four numbers.
            scaling.on = v.size() >= 4 && v[0] != v[1] && v[2] != v[3];
            if (scaling.on) {
                scaling.x1 = v[0];
                scaling.x2 = v[1];
                scaling.y1 = v[2];
                scaling.y2 = v[3];
            }
        } else if (m == "IN") {
            // Every plot file starts with IN: a new sheet of film once this one is used.
            if (film.exposed()) film.nextSheet();
            // Back to the starting state for the next plot file, except that the head stays where
            // it is and the aperture class remains selected.
            defaults();
            penDown = false;
            pointAsked = false;
            scaling = Scaling{};
        } else if (m == "DF") {
            defaults();
        } else if (m == "OC") {
            answer(position());
        } else if (m == "OS") {
            // The bits add up: pen down with a point waiting gives 1 + 4 + 16 = 21, an idle
            // plotter with the pen up 16.
            answer(std::to_string((penDown ? 1 : 0) | (pointWaiting() ? 4 : 0) | 16) + "\r\n");
        } else if (m == "DP") {
            // Only the time of readiness is noted, so the delay never blocks the command reader.
            // It shows in the OS status; OD answers with the head's position and ends the request.
            pointAsked = true;
            pointReadyAt = Clock::now() + std::chrono::milliseconds(options.pointDelayMs);
        } else if (m == "OD") {
            pointAsked = false;
            answer(position());
        } else if (m != "IW" && m != "VS" && m != "LT" && m != "IM") {
            ++notUnderstood;
        }
    }

    Reading reading = Reading::kMnemonic;
    std::string mnemonic;
    std::string parameters;  // of the command being read, or the label text
    int changeBytes = 0;
    int changeClass = 0;

    // Kept in plotter units, so a new IP or SC changes the coordinates reported for the head but
    // not its place on the film.
    Point head;  // plotter units
    bool penDown = false;
    int apertureClass = 0;
    Scaling scaling;
    double characterWidthCm = 0.187;
    double characterHeightCm = 0.269;
    double run = 1;
    double rise = 0;
    bool pointAsked = false;
    Clock::time_point pointReadyAt;
};

int createPlotter() {
    // Non-blocking, so that neither a read without data nor an answer nobody collects can hold up
    // the loop. O_NOCTTY keeps the terminal from becoming the simulator's controlling one.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        throw systemFailure("cannot create a pseudo terminal");
    }
    // On the master these are the slave's modes: raw, so that the driver's bytes and
    // the answers pass unchanged even before the driver sets its own.
    termios modes{};
    if (::tcgetattr(master, &modes) == 0) {
        ::cfmakeraw(&modes);
        ::tcsetattr(master, TCSANOW, &modes);
    }
    return master;
}

void makeLink(const std::string& linkPath, const std::string& target) {
    struct stat status {};
    // lstat looks at the link itself. It also finds a link left by an earlier run whose terminal
    // no longer exists, where stat would report nothing there.
    if (::lstat(linkPath.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            throw std::runtime_error("refusing to replace " + linkPath + ": not a link");
        }
        if (::unlink(linkPath.c_str()) != 0) throw systemFailure("cannot replace " + linkPath);
    }
    if (::symlink(target.c_str(), linkPath.c_str()) != 0) {
        throw systemFailure("cannot make the link " + linkPath);
    }
}

void removeLink(const std::string& linkPath, const std::string& target) {
    char pointsTo[4096];
    const ssize_t n = ::readlink(linkPath.c_str(), pointsTo, sizeof pointsTo - 1);
    // Removes the link only while it still leads to this run's terminal, so a link since made by
    // another simulator, or an ordinary file that makeLink refused to replace, is left alone.
    // readlink adds no terminator, hence the explicit length.
    if (n > 0 && std::string(pointsTo, static_cast<std::size_t>(n)) == target) {
        ::unlink(linkPath.c_str());
    }
}

// write() may take only part of the data or be interrupted by a signal; the loop goes on from
// where it stopped, so the capture has no gaps.
void writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw systemFailure("cannot write the capture file");
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

// Runs sessions one after another: bytes go to the capture and then to the plotter, and a hangup
// after activity ends the session. The capture file is opened once, so later sessions are appended
// to the same recording.
void serve(const Options& options, int master) {
    int capture = -1;
    if (!options.capturePath.empty()) {
        capture =
            ::open(options.capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (capture < 0) throw systemFailure("cannot write " + options.capturePath);
    }
    std::size_t received = 0;
    bool opened = false;  // the driver has the link open (or has had it, with data)
    auto plotter = std::make_unique<Plotter>(options, master);
    // Captures plotter and received by reference, so it works on the current session even after
    // the plotter has been replaced.
    const auto endSession = [&] {
        plotter->film.finish();
        std::fprintf(stderr,
                     "plotter-sim: link closed after %zu bytes, %zu commands, %zu not "
                     "understood\n",
                     received, plotter->commands, plotter->notUnderstood);
    };
    while (stopSignal == 0) {
        pollfd watch{master, POLLIN, 0};
        // Looks more often while waiting for a driver, so that a brief opening without data has a
        // better chance of being noticed.
        const int ready = ::poll(&watch, 1, opened ? 200 : 10);
        if (ready < 0) {
            // A signal interrupts poll; going round again lets the loop condition see stopSignal.
            if (errno == EINTR) continue;
            if (capture >= 0) ::close(capture);
            throw systemFailure("cannot watch the link");
        }
        if ((watch.revents & POLLIN) != 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                opened = true;
                received += static_cast<std::size_t>(n);
                if (capture >= 0) writeAll(capture, buffer, static_cast<std::size_t>(n));
                plotter->take(buffer, static_cast<std::size_t>(n));
                // Reading goes on before the hangup is looked at, so the last bytes a driver wrote
                // before closing still reach the film.
                continue;
            }
        }
        if ((watch.revents & POLLHUP) == 0) {
            opened = true;  // a driver has the slave open
            continue;
        }
        // poll returns at once while the hangup lasts, so without this short sleep the loop would
        // use a whole processor while waiting.
        if (!opened) {
            ::poll(nullptr, 0, 10);  // nobody has opened the link yet
            continue;
        }
        endSession();
        if (options.once) break;
        opened = false;
        received = 0;
        // The new plotter opens its FILE.tmp before the old one is destroyed. This works because
        // endSession() has already finished the old film; an unfinished one would delete the new
        // file of the same name in its destructor. Sheet numbers start again at the first path.
        plotter = std::make_unique<Plotter>(options, master);
    }
    // A stop in the middle of a plot still delivers the film drawn so far. If no bytes came in,
    // the plotter's destructor merely discards the temporary file.
    if (stopSignal != 0 && received > 0) endSession();
    if (capture >= 0) ::close(capture);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        // Looked for before parsing, so --help works without a link path and next to options that
        // would be refused.
        for (int k = 1; k < argc; ++k) {
            if (std::strcmp(argv[k], "--help") == 0) {
                std::fputs(kUsage, stdout);
                return 0;
            }
        }
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "plotter-sim: %s\n%s", error.what(), kUsage);
        return 2;
    }

    struct sigaction action {};
    // The flags stay zero, so system calls are not restarted after the signal and the waiting loop
    // gets to look at the flag.
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    // Stays empty until the terminal exists, which tells the error path whether there can be a
    // link to remove.
    std::string slave;
    int master = -1;
    try {
        master = createPlotter();
        slave = ::ptsname(master);
        makeLink(options.linkPath, slave);
        std::printf("plotter-sim: listening on %s\n", options.linkPath.c_str());
        // Into a pipe or file, stdout is fully buffered; without the flush, a script waiting for
        // this line before starting the driver would not see it.
        std::fflush(stdout);
        serve(options, master);
    } catch (const std::exception& error) {
        if (!slave.empty()) removeLink(options.linkPath, slave);
        std::fprintf(stderr, "plotter-sim: error: %s\n", error.what());
        return 1;
    }
    // The link goes before the master is closed, while its target still exists.
    removeLink(options.linkPath, slave);
    ::close(master);
    return 0;
}
