#include "tools/plotter_sim/hpgl_interpreter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace plotter_sim {

// What a failed comparison shows of the film.
void PrintTo(const Point& p, std::ostream* out) {
    *out << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const Track& t, std::ostream* out) {
    *out << "Track " << testing::PrintToString(t.from) << "-" << testing::PrintToString(t.to)
         << " class " << t.apertureClass;
}
void PrintTo(const Arc& a, std::ostream* out) {
    *out << "Arc of " << a.points.size() << " points, class " << a.apertureClass;
}
void PrintTo(const Flash& f, std::ostream* out) {
    *out << (f.hole ? "Hole mark " : "Flash ") << testing::PrintToString(f.at) << " class "
         << f.apertureClass;
}
void PrintTo(const Circle& c, std::ostream* out) {
    *out << "Circle " << testing::PrintToString(c.at) << " r " << c.radius << " class "
         << c.apertureClass;
}
void PrintTo(const Label& l, std::ostream* out) {
    *out << "Label " << testing::PrintToString(l.at) << " \"" << l.text << "\" " << l.width
         << " by " << l.height << " at " << l.degrees << " degrees";
}
void PrintTo(const PlotFileStart&, std::ostream* out) {
    *out << "PlotFileStart";
}

namespace {

const Clock::time_point kSwitchedOn{};

// Everything the plotter did with `stream`, given in one part on a plotter just switched
// on, the link then closed.
struct Interpreted {
    explicit Interpreted(const std::string& stream, std::chrono::milliseconds pointDelay = {}) {
        plotter.pointDelay = pointDelay;
        interpretHpgl(plotter, stream, kSwitchedOn, output);
        finishHpgl(plotter, output);
    }
    Plotter plotter;
    PlotterOutput output;
};

const std::string kChangeTo12("\x07\x07\x07\x07\x01\x0c;", 7);
const std::string kChangeTo7("\x07\x07\x07\x07\x01\x07;", 7);

TEST(HpglInterpreterTest, MovesExposeTracksAndFlashesOnlyWithThePenDown) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<FilmElement> film;
        Point head;
        bool penDown;
    };
    const std::vector<Case> cases{
        {"PenUpMoves", "PU 100, 200;PU 300,400;", {}, {300, 400}, false},
        {"PenDownMove", "PD 100, 200;", {Track{{0, 0}, {100, 200}, 0}}, {100, 200}, true},
        {"PairsInOneCommand",
         "PD 100,0 100,100;",
         {Track{{0, 0}, {100, 0}, 0}, Track{{100, 0}, {100, 100}, 0}},
         {100, 100},
         true},
        {"PaKeepsThePen",
         "PU;PA 10,20;PD;PA 30, 40;",
         // PD with no point is one exposure where the head stands.
         {Flash{{10, 20}, 0}, Track{{10, 20}, {30, 40}, 0}},
         {30, 40},
         true},
        {"HalfAPointIsAFlash", "PA 5,6;PD 7;", {Flash{{5, 6}, 0}}, {5, 6}, true},
        {"LowerCaseMnemonics", "pd 7,8;pu;", {Track{{0, 0}, {7, 8}, 0}}, {7, 8}, false},
        {"NumbersEndAtText", "PA 1,2 xyz 3,4;", {}, {1, 2}, false},
        {"ApertureClassOfTheTrack",
         kChangeTo12 + "PD 50,0;",
         {Track{{0, 0}, {50, 0}, 12}},
         {50, 0},
         true},
        // Nothing follows the pen-up: a flash, whatever its aperture.
        {"FlashOfTheHoleClass",
         kChangeTo7 + "PA 70,70;PD;PU;",
         {Flash{{70, 70}, 7}},
         {70, 70},
         false},
        {"EachPlotFileStarts",
         "PD 10,0;IN;PD 20,0;",
         {Track{{0, 0}, {10, 0}, 0}, PlotFileStart{}, Track{{10, 0}, {20, 0}, 0}},
         {20, 0},
         true},
        {"CircleRoundTheHead",
         "PA 5000,5000;CI 50,30;",
         {Circle{{5000, 5000}, 50, 0}},
         {5000, 5000},
         false},
        // 2 plotter units to the user unit across, 4 up: the radius takes the mean.
        {"CircleInUserUnits",
         "IP 0,0,2000,4000;SC 0,1000,0,1000;PA 100,100;CI 10;",
         {Circle{{200, 400}, 30, 0}},
         {200, 400},
         false},
    };
    for (const Case& c : cases) {
        const Interpreted run(c.stream);
        EXPECT_EQ(run.output.film, c.film) << c.name;
        EXPECT_EQ(run.plotter.head, c.head) << c.name;
        EXPECT_EQ(run.plotter.penDown, c.penDown) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, 0u) << c.name;
        EXPECT_TRUE(run.output.answers.empty()) << c.name;
    }
}

TEST(HpglInterpreterTest, AMirroredUserScaleWithOffsetsMapsOntoTheFilm) {
    // Mils, mirrored, inside the film's margins, as the driver sets it up.
    const Interpreted run("IP 346, 303, 16918, 11583;SC 16000, 0, 0, 11000;PU 0, 0;PD 1000, 0;OC;");
    ASSERT_EQ(run.output.film.size(), 1u);
    const Track& track = std::get<Track>(run.output.film[0]);
    EXPECT_NEAR(track.from.x, 16918, 1e-9);  // user (0, 0) at the right-hand point
    EXPECT_NEAR(track.from.y, 303, 1e-9);
    EXPECT_NEAR(track.to.x, 16918 - 1000 * 16572.0 / 16000, 1e-9);  // leftwards
    EXPECT_NEAR(track.to.y, 303, 1e-9);
    EXPECT_EQ(run.output.answers, std::vector<std::string>{"1000,0,1\r\n"});
}

// A positive AA sweep turns clockwise, as the driver sends its clockwise arcs.
TEST(HpglInterpreterTest, ArcsTurnClockwiseForAPositiveSweep) {
    struct Case {
        const char* name;
        Point start, centre;
        double sweep;
        Point end;
        std::size_t points;  // the start and one per 2 degrees or part of them
    };
    const std::vector<Case> cases{
        {"QuarterClockwise", {3000, 1000}, {3000, 2000}, 90, {2000, 2000}, 46},
        {"QuarterAnticlockwise", {3000, 1000}, {3000, 2000}, -90, {4000, 2000}, 46},
        {"HalfClockwiseFromEast", {1000, 0}, {0, 0}, 180, {-1000, 0}, 91},
        {"ThreeQuartersAnticlockwise", {0, 500}, {0, 0}, -270, {500, 0}, 136},
        {"OddSweep",
         {100, 0},
         {0, 0},
         45.5,
         {100 * std::cos(-45.5 * std::numbers::pi / 180),
          100 * std::sin(-45.5 * std::numbers::pi / 180)},
         24},
        {"OneDegree",
         {100, 0},
         {0, 0},
         1,
         {100 * std::cos(-std::numbers::pi / 180), 100 * std::sin(-std::numbers::pi / 180)},
         2},
    };
    for (const Case& c : cases) {
        const Interpreted run("PA " + std::to_string(c.start.x) + "," + std::to_string(c.start.y) +
                              ";PD;AA " + std::to_string(c.centre.x) + "," +
                              std::to_string(c.centre.y) + "," + std::to_string(c.sweep) + ";");
        ASSERT_EQ(run.output.film.size(), 2u) << c.name;  // the flash of PD, then the arc
        const Arc& arc = std::get<Arc>(run.output.film[1]);
        ASSERT_EQ(arc.points.size(), c.points) << c.name;
        EXPECT_EQ(arc.points.front(), c.start) << c.name;
        const double radius = std::hypot(c.start.x - c.centre.x, c.start.y - c.centre.y);
        for (std::size_t k = 1; k < arc.points.size(); ++k) {
            const Point a = arc.points[k - 1], b = arc.points[k];
            EXPECT_NEAR(std::hypot(b.x - c.centre.x, b.y - c.centre.y), radius, 1e-6) << c.name;
            // Clockwise steps turn the radius negatively.
            const double turn =
                (a.x - c.centre.x) * (b.y - c.centre.y) - (a.y - c.centre.y) * (b.x - c.centre.x);
            EXPECT_EQ(turn<0, c.sweep> 0) << c.name << " step " << k;
        }
        EXPECT_NEAR(arc.points.back().x, c.end.x, 1e-6) << c.name;
        EXPECT_NEAR(arc.points.back().y, c.end.y, 1e-6) << c.name;
        EXPECT_EQ(run.plotter.head, arc.points.back()) << c.name;
    }
}

TEST(HpglInterpreterTest, AnArcWithThePenUpOnlyMovesTheHead) {
    const Interpreted run("PU 1000,0;AA 0,0,90;OC;");
    EXPECT_TRUE(run.output.film.empty());
    EXPECT_EQ(run.output.answers, std::vector<std::string>{"0,-1000,0\r\n"});
}

TEST(HpglInterpreterTest, LabelsRunToByteThreeAtTheSizeAndDirectionSet) {
    // The film as switched on: P1 at the origin, P2 at 17272, 11880.
    const double filmDiagonal = std::atan2(11880.0, 17272.0) * 180 / std::numbers::pi;
    struct Case {
        const char* name;
        std::string stream;
        std::string text;
        double width, height;  // plotter units: SI's centimetres at 400 to the cm
        double degrees;
    };
    const std::vector<Case> cases{
        {"DefaultSize", "LBAB\x03;", "AB", 0.187 * 400, 0.269 * 400, 0},
        {"SizeSet", "SI0.282,0.212;LBA<B*\x03;", "A<B*", 112.8, 84.8, 0},
        {"LargestSizeOfTheDriver", "SI2.820,2.120;LBX\x03;", "X", 1128, 848, 0},
        {"SizeReset", "SI0.282,0.212;SI;LBX\x03;", "X", 0.187 * 400, 0.269 * 400, 0},
        {"DefaultsReset", "SI0.282,0.212;DR 0,1;DF;LBX\x03;", "X", 0.187 * 400, 0.269 * 400, 0},
        // Run and rise are parts of the distance from P1 to P2: on the whole film an
        // equal run and rise go along its diagonal, between square scaling points at 45
        // degrees.
        {"DirectionAlongTheFilm", "DR 1,1;LBX\x03;", "X", 0.187 * 400, 0.269 * 400, filmDiagonal},
        {"DirectionBetweenSquarePoints", "IP 0,0,8000,8000;DR 1,1;LBX\x03;", "X", 0.187 * 400,
         0.269 * 400, 45},
        {"DirectionUp", "DR 0,1;LBX\x03;", "X", 0.187 * 400, 0.269 * 400, 90},
        {"DirectionBackwards", "IP 0,0,8000,8000;DR -1,0;LBX\x03;", "X", 0.187 * 400, 0.269 * 400,
         180},
        {"DirectionReset", "DR 0,1;DR;LBX\x03;", "X", 0.187 * 400, 0.269 * 400, 0},
        // Inside a label, mnemonics and ";" are text: no answers come.
        {"CommandsAreText", "LBOC;OS;\x03;", "OC;OS;", 0.187 * 400, 0.269 * 400, 0},
    };
    for (const Case& c : cases) {
        const Interpreted run("PA 5000,5000;" + c.stream);
        ASSERT_EQ(run.output.film.size(), 1u) << c.name;
        const Label& label = std::get<Label>(run.output.film[0]);
        EXPECT_EQ(label.at, (Point{5000, 5000})) << c.name;
        EXPECT_EQ(label.text, c.text) << c.name;
        EXPECT_DOUBLE_EQ(label.width, c.width) << c.name;
        EXPECT_DOUBLE_EQ(label.height, c.height) << c.name;
        EXPECT_NEAR(label.degrees, c.degrees, 1e-9) << c.name;
        EXPECT_TRUE(run.output.answers.empty()) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, 0u) << c.name;
    }
}

// The overlay's title as kpx sends it: the aperture's scaling, the size of M51, the
// move, the direction of a block without an M word, the label and the reset.
TEST(HpglInterpreterTest, TheDriversLabelIsWrittenAtItsSizeAlongItsDirection) {
    const Interpreted run(
        "IP 350, 300, 16922, 11580;SC 0, 16572, 0, 11280;IW 350, 300, 16922, 11580;VS 40;"
        "SI0.705,0.530;PU 200, 1300;DR 999.999619250709, .8726387781366733;LBPCB REV 1*\x03;"
        "DR1,0;");
    ASSERT_EQ(run.output.film.size(), 1u);
    const Label& label = std::get<Label>(run.output.film[0]);
    EXPECT_EQ(label.at, (Point{550, 1600}));
    EXPECT_EQ(label.text, "PCB REV 1*");
    EXPECT_DOUBLE_EQ(label.width, 282);
    EXPECT_DOUBLE_EQ(label.height, 212);
    EXPECT_NEAR(
        label.degrees,
        std::atan2(0.8726387781366733 * 11280, 999.999619250709 * 16572) * 180 / std::numbers::pi,
        1e-12);
    EXPECT_NEAR(label.degrees, 0.034, 0.001);
    EXPECT_EQ(run.plotter.notUnderstood, 0u);
}

// The exposures with the head standing still, in order: "flash" or "hole", the
// aperture class, and "x N" for N exposures in a row at one point.
std::vector<std::string> marks(const std::vector<FilmElement>& film) {
    std::vector<std::string> marks;
    const Flash* last = nullptr;
    int repeats = 0;
    const auto close = [&] {
        if (repeats > 1) marks.back() += " x" + std::to_string(repeats);
    };
    for (const FilmElement& element : film) {
        const Flash* flash = std::get_if<Flash>(&element);
        if (flash == nullptr) continue;
        if (last != nullptr && *flash == *last) {
            ++repeats;
            continue;
        }
        close();
        marks.push_back((flash->hole ? "hole " : "flash ") + std::to_string(flash->apertureClass));
        last = flash;
        repeats = 1;
    }
    close();
    return marks;
}

std::string change(int apertureClass) {
    return std::string{7, 7, 7, 7, 1, static_cast<char>(apertureClass), ';'};
}

const std::string kDriverInit = "DF;IN;IM;IP0,0,17272,11880;SC0,17272,0,11880;PU;PA0,0;";
const std::string kHome = "IP0,0,17272,11880;SC0,17272,0,11880;";
// The scaling after an aperture change with no offsets, spans 16000 by 11000 mils.
const std::string kSetUp =
    "IP 350, 300, 16922, 11580;SC 0, 16000, 0, 11000;IW 350, 300, 16922, 11580;";

// Streams as kpx sends them, the D-code of kind 7 (the hole aperture, class 7) flashing
// pads of the plot too, and the hole pass on.
TEST(HpglInterpreterTest, TheHolePassIsToldFromTheFlashesOfThePlot) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> marks;
    };
    const std::vector<Case> cases{
        // Two pads in "Final" quality (each approached from above and to the right);
        // the hole aperture is still on the plotter, so the hole pass starts with no
        // aperture change, straight after the "PU;" that ends the plot.
        {"FinalQualityNoApertureChange",
         kDriverInit + "PU;OC;" + change(7) + kSetUp + "VS 5;PA 0, 0;PU 1000, 1000;" +
             "PU;PA 1010, 1010;PA 1000, 1000;PD;PU;PU 2000, 1000;" +
             "PU;PA 2010, 1010;PA 2000, 1000;PD;PU;PU;" +
             "PA 1000, 1000;PD;PU;PA 2000, 1000;PD;PU;" + kHome + "PU;PA0,0;PA0,0;",
         {"flash 7", "flash 7", "hole 7", "hole 7"}},
        // "Normal" quality: the first hole mark looks like a flash ("PU;PA...;PD;PU;"),
        // but what follows its pen-up is the next mark's move.
        {"NormalQualityNoApertureChange",
         kDriverInit + "PU;OC;" + change(7) + kSetUp + "VS 5;PA 0, 0;PU 1000, 1000;" +
             "PU;PA 1000, 1000;PD;PU;PU 2000, 1000;PU;PA 2000, 1000;PD;PU;PU;" +
             "PA 1000, 1000;PD;PU;PA 2000, 1000;PD;PU;" + kHome + "PU;PA0,0;PA0,0;",
         {"flash 7", "flash 7", "hole 7", "hole 7"}},
        // One pad: its hole mark is followed by the scaling points that send the
        // plotter home, the flash by the "PU;" that ends the plot.
        {"OnePad",
         kDriverInit + "PU;OC;" + change(7) + kSetUp + "VS 5;PA 0, 0;PU 1000, 1000;" +
             "PU;PA 1000, 1000;PD;PU;PU;PA 1000, 1000;PD;PU;" + kHome + "PU;PA0,0;PA0,0;",
         {"flash 7", "hole 7"}},
        // A mirrored plot with a pad of class 4, then the hole pass after its change to
        // the hole aperture.
        {"AfterAnApertureChange",
         kDriverInit + "PU;PA17272,0;PU;OC;" + change(4) +
             "IP 350, 300, 16922, 11580;SC 15500,-500, 0, 11000;IW 350, 300, 16922, 11580;" +
             "VS 0;PA 0, 0;PU 1000, 500;PD 2000, 500;PU 1500, 1500;PU;PA 1500, 1500;PD;PU;PU;" +
             "PU;OC;" + change(7) +
             "IP 350, 300, 16922, 11580;SC 15500,-500, 0, 11000;IW 350, 300, 16922, 11580;" +
             "VS 5;PA 1500, 1500;PA 1500, 1500;PD;PU;" + kHome + "PU;PA17272,0;PA0,0;",
         {"flash 4", "hole 7"}},
        // The same plot without the hole pass: the hole aperture's flashes stay pads,
        // each exposed as often as its class asks.
        {"NoHolePass",
         kDriverInit + "PU;OC;" + change(7) + kSetUp + "VS 5;PA 0, 0;PU 1000, 1000;" +
             "PU;PA 1010, 1010;PA 1000, 1000;PD;PD;PD;PU;PU 2000, 1000;" +
             "PU;PA 2010, 1010;PA 2000, 1000;PD;PD;PD;PU;PU;" + kHome + "PU;PA0,0;PA0,0;",
         {"flash 7 x3", "flash 7 x3"}},
    };
    for (const Case& c : cases) {
        const Interpreted run(c.stream);
        EXPECT_EQ(marks(run.output.film), c.marks) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, 0u) << c.name;
    }
}

// What may follow a flash of the plot in kpx's stream, and what follows a hole mark.
TEST(HpglInterpreterTest, TheCommandAfterThePenUpDecides) {
    struct Case {
        const char* name;
        std::string after;
        std::string mark;
    };
    const std::vector<Case> cases{
        {"NextFlash", "PU;PA 2000, 1000;PD;PU;PU;", "flash 7"},
        {"Move", "PU 2000, 1000;", "flash 7"},
        {"Track", "PD 2000, 1000;", "flash 7"},
        {"ApertureChange", "PU;OC;" + change(3), "flash 7"},
        {"CharacterSize", "SI0.282,0.212;", "flash 7"},
        {"Label", "DR 1000, 0;LBX\x03;DR1,0;", "flash 7"},
        {"EndOfThePlot", "PU;" + kHome, "flash 7"},
        {"NextPlotFile", "IN;", "flash 7"},
        {"LinkClosed", "", "flash 7"},
        {"NextHoleMark", "PA 2000, 1000;PD;PU;", "hole 7"},
        {"BackHome", kHome, "hole 7"},
    };
    for (const Case& c : cases) {
        const Interpreted run(change(7) + "PU;PA 1000, 1000;PD;PU;" + c.after);
        const std::vector<std::string> found = marks(run.output.film);
        ASSERT_FALSE(found.empty()) << c.name;
        EXPECT_EQ(found.front(), c.mark) << c.name;
        // The exposure comes out once, before whatever the next command exposes.
        EXPECT_EQ(run.output.film.front(), (FilmElement{Flash{{1000, 1000}, 7, c.mark[0] == 'h'}}))
            << c.name;
    }
}

TEST(HpglInterpreterTest, TheSemicolonAfterALabelMayBeLeftOut) {
    const Interpreted run("LBAB\x03PD 10,0;");
    ASSERT_EQ(run.output.film.size(), 2u);
    EXPECT_EQ(std::get<Label>(run.output.film[0]).text, "AB");
    EXPECT_EQ(run.output.film[1], (FilmElement{Track{{0, 0}, {10, 0}, 0}}));
    EXPECT_EQ(run.plotter.commands, 2u);
    EXPECT_EQ(run.plotter.notUnderstood, 0u);
}

TEST(HpglInterpreterTest, TheApertureChangeTakesAnyByteAsTheClass) {
    struct Case {
        const char* name;
        std::string stream;
        int apertureClass;
        std::size_t notUnderstood;
    };
    const std::vector<Case> cases{
        {"Class12", kChangeTo12, 12, 0},
        {"HoleClass", kChangeTo7, 7, 0},
        // A class byte that reads as a letter or a separator is still the class.
        {"LetterClass", "\x07\x07\x07\x07\x01P;", 'P', 0},
        {"SemicolonClass", "\x07\x07\x07\x07\x01;;", ';', 0},
        // A broken change is not understood, and the byte that broke it is read again.
        {"BrokenAfterTwo", "\x07\x07\x05", 0, 2},
        {"BrokenByALetter", "\x07\x07\x07\x07PU;", 0, 1},
        {"NoSemicolon", "\x07\x07\x07\x07\x01\x0cPU;", 0, 1},
    };
    for (const Case& c : cases) {
        const Interpreted run(c.stream + "PD 10,0;");
        EXPECT_EQ(run.plotter.apertureClass, c.apertureClass) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, c.notUnderstood) << c.name;
        ASSERT_FALSE(run.output.film.empty()) << c.name;
        EXPECT_EQ(run.output.film.back(), (FilmElement{Track{{0, 0}, {10, 0}, c.apertureClass}}))
            << c.name;
    }
}

TEST(HpglInterpreterTest, ACommandMayRunOnIntoTheNextPartOfTheStream) {
    Plotter plotter;
    PlotterOutput output;
    for (const std::string part : {"\x07\x07\x07", "\x07\x01\x0c", ";P", "D 10", "0,200;O", "C;"})
        interpretHpgl(plotter, part, kSwitchedOn, output);
    EXPECT_EQ(output.film, (std::vector<FilmElement>{Track{{0, 0}, {100, 200}, 12}}));
    EXPECT_EQ(output.answers, std::vector<std::string>{"100,200,1\r\n"});
    EXPECT_EQ(plotter.commands, 3u);
}

TEST(HpglInterpreterTest, AnswersPositionAndStatus) {
    struct Case {
        const char* name;
        std::string stream;
        std::vector<std::string> answers;
    };
    const std::vector<Case> cases{
        {"SwitchedOn", "OC;OS;", {"0,0,0\r\n", "16\r\n"}},
        {"PenDown", "PD 100,200;OC;OS;", {"100,200,1\r\n", "17\r\n"}},
        {"RoundedToUnits", "PA 1.4,2.6;OC;PA -1.5,0;OC;", {"1,3,0\r\n", "-2,0,0\r\n"}},
        {"InUserUnits", "IP 0,0,2000,4000;SC 0,1000,0,1000;PA 100,100;OC;", {"100,100,0\r\n"}},
        // The point waits, and OS says so, until OD reads it.
        {"DigitisedPoint",
         "PA 30,40;DP;OS;OS;OD;OS;",
         {"20\r\n", "20\r\n", "30,40,0\r\n", "16\r\n"}},
        {"PenDownWithPointWaiting", "PD;DP;OS;", {"21\r\n"}},
        // IN lifts the pen and forgets the point; the head stays where it is.
        {"InitialiseKeepsTheHead", "PD 100,200;DP;IN;OS;OC;", {"16\r\n", "100,200,0\r\n"}},
        {"InitialiseEndsTheUserScale",
         "IP 0,0,2000,4000;SC 0,1000,0,1000;PA 100,100;IN;OC;",
         {"200,400,0\r\n"}},
        {"OdWithNoPoint", "OD;", {"0,0,0\r\n"}},
    };
    for (const Case& c : cases) {
        const Interpreted run(c.stream);
        EXPECT_EQ(run.output.answers, c.answers) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, 0u) << c.name;
    }
}

TEST(HpglInterpreterTest, ThePointIsReadyOnlyAfterThePointDelay) {
    using std::chrono::milliseconds;
    Plotter plotter;
    plotter.pointDelay = milliseconds(300);
    PlotterOutput output;
    interpretHpgl(plotter, "OS;DP;OS;", kSwitchedOn, output);
    interpretHpgl(plotter, "OS;", kSwitchedOn + milliseconds(299), output);
    interpretHpgl(plotter, "OS;", kSwitchedOn + milliseconds(300), output);
    interpretHpgl(plotter, "OS;OD;OS;", kSwitchedOn + milliseconds(5000), output);
    EXPECT_EQ(output.answers, (std::vector<std::string>{"16\r\n", "16\r\n", "16\r\n", "20\r\n",
                                                        "20\r\n", "0,0,0\r\n", "16\r\n"}));
}

TEST(HpglInterpreterTest, CountsWhatItDoesNotUnderstand) {
    struct Case {
        const char* name;
        std::string stream;
        std::size_t commands;
        std::size_t notUnderstood;
    };
    const std::vector<Case> cases{
        // The window, speed, line type and mask change nothing on the film.
        {"UnderstoodAndIgnored", "IW 0,0,100,100;VS 3;LT;IM 0;", 4, 0},
        {"Separators", ";; \r\n", 0, 0},
        {"UnknownMnemonic", "XX;", 1, 1},
        {"StrayByte", "?", 0, 1},
        {"OneLetter", "P;", 0, 1},
        {"ArcWithoutSweep", "AA 0,0;", 1, 1},
        {"CircleWithoutRadius", "CI;", 1, 1},
    };
    for (const Case& c : cases) {
        const Interpreted run(c.stream);
        EXPECT_EQ(run.plotter.commands, c.commands) << c.name;
        EXPECT_EQ(run.plotter.notUnderstood, c.notUnderstood) << c.name;
        EXPECT_TRUE(run.output.film.empty()) << c.name;
    }
}

}  // namespace
}  // namespace plotter_sim
