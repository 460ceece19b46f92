#include "tools/plotter_sim/svg_film.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tools/plotter_sim/hpgl_interpreter.h"

namespace plotter_sim {
namespace {

// The film drawn from `elements` and finished; its text.
std::string drawn(const TempFolder& folder, const std::vector<FilmElement>& elements) {
    SvgFilm film(folder.file("film.svg"));
    film.start();
    film.draw(elements);
    film.finish();
    return folder.read("film.svg");
}

// The data-exposures of each flash and hole mark, in order.
std::vector<std::string> exposures(const std::string& svg) {
    std::vector<std::string> counts;
    const std::regex mark("class=\"(flash|hole)\"[^>]*data-exposures=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), mark); it != std::sregex_iterator();
         ++it) {
        counts.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    return counts;
}

TEST(SvgFilmTest, RepeatedExposuresAtOnePointAreOneFlash) {
    struct Case {
        const char* name;
        std::vector<FilmElement> elements;
        std::vector<std::string> marks;
    };
    const Flash at1{{100, 100}, 12};
    const std::vector<Case> cases{
        {"Three", {at1, at1, at1}, {"flash 3"}},
        {"AnotherPoint", {at1, at1, Flash{{100, 101}, 12}}, {"flash 2", "flash 1"}},
        {"AnotherClass", {at1, Flash{{100, 100}, 11}}, {"flash 1", "flash 1"}},
        {"ATrackBetween", {at1, Track{{0, 0}, {10, 0}, 12}, at1}, {"flash 1", "flash 1"}},
        {"HolePass", {Flash{{7000, 7000}, 7, true}, Flash{{7000, 7000}, 7, true}}, {"hole 2"}},
        // The hole aperture flashing a pad of the plot makes a pad, not a hole mark.
        {"FlashOfTheHoleClass", {Flash{{7000, 7000}, 7}, Flash{{7000, 7000}, 7}}, {"flash 2"}},
        // Without a hole aperture the holes are marked with the plot's last one.
        {"HoleMarkOfAnotherClass", {Flash{{7000, 7000}, 3, true}}, {"hole 1"}},
        {"PadThenHoleAtOnePoint",
         {Flash{{7000, 7000}, 7}, Flash{{7000, 7000}, 7, true}},
         {"flash 1", "hole 1"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        EXPECT_EQ(exposures(drawn(folder, c.elements)), c.marks) << c.name;
    }
}

TEST(SvgFilmTest, ElementsInPlotterUnitsByApertureClass) {
    TempFolder folder;
    const std::string svg =
        drawn(folder, {Track{{1000, 1000}, {2000, 1000.5}, 12}, Track{{0, 0}, {1, 1}, 0},
                       Arc{{{3000, 1000}, {2999.123, 1000.004}}, 3}, Circle{{5000, 5000}, 50, 2},
                       Label{{5000, 5000}, 112.8, 84.8, 45, "A<B&\x01"}});
    for (const char* element : {
             "<line class=\"track\" x1=\"1000\" y1=\"1000\" x2=\"2000\" y2=\"1000.5\" "
             "stroke-width=\"120\"/>",
             "<line class=\"track\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\" stroke-width=\"4\"/>",
             "<path class=\"arc\" d=\"M3000 1000 L2999.12 1000\" stroke-width=\"30\"/>",
             "<circle class=\"circle\" cx=\"5000\" cy=\"5000\" r=\"50\" stroke-width=\"20\"/>",
             "<text class=\"label\" transform=\"translate(5000 5000) scale(1 -1) rotate(-45) "
             "scale(2.3943 1)\" font-size=\"117.78\" data-character-size=\"112.8 84.8\" "
             "xml:space=\"preserve\" "
             "font-family=\"monospace\" fill=\"#000\" stroke=\"none\">A&lt;B&amp;?</text>",
         }) {
        EXPECT_NE(svg.find(element), std::string::npos) << element << "\n" << svg;
    }
    // The view frames what was exposed, 200 units round it, within the film (y down):
    // here up to the far corner of the label's capitals, 846 units along at 45 degrees.
    EXPECT_NE(
        svg.find("width=\"144.96mm\" height=\"146.45mm\" viewBox=\"0 6021.83 5798.21 5858.17\""),
        std::string::npos)
        << svg;
}

// The wheel's apertures on the film, 1.016 plotter units to the mil: what the command
// reader makes of the driver's bytes, drawn with class 3 round (10 mils) and class 14 a
// rectangle (59 by 39 mils: 59.94 by 39.62 units); class 5, not on the wheel, by class.
TEST(SvgFilmTest, TheWheelsAperturesExposeTheirShapeAndSize) {
    Wheel wheel;
    ASSERT_EQ(readWheel("3 round 10\n14 rectangle 59 39\n", "wheel.txt", wheel), "");
    const auto select = [](char apertureClass) {
        return std::string("PU;OC;\x07\x07\x07\x07\x01") + apertureClass + ";";
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string element;
    };
    const std::vector<Case> cases{
        {"RoundTrack", select(3) + "PU;PA0,0;PD;PA1000,0;PU;",
         "<line class=\"track\" x1=\"0\" y1=\"0\" x2=\"1000\" y2=\"0\" stroke-width=\"10.16\"/>"},
        {"RoundFlash", select(3) + "PU;PA500,500;PD;PU;",
         "<circle class=\"flash\" cx=\"500\" cy=\"500\" r=\"5.08\" fill=\"#000\" "
         "stroke=\"none\" data-exposures=\"1\"/>"},
        // Along X the rectangle sweeps a longer rectangle...
        {"RectangleAcross", select(14) + "PU;PA0,0;PD;PA1000,0;PU;",
         "<path class=\"track\" d=\"M-29.97 -19.81 L1029.97 -19.81 L1029.97 19.81 L-29.97 19.81 "
         "Z\" fill=\"#000\" stroke=\"none\"/>"},
        // ...and on the slant a hexagon: it does not turn with the move.
        {"RectangleSlanted", select(14) + "PU;PA0,0;PD;PA100,100;PU;",
         "<path class=\"track\" d=\"M-29.97 -19.81 L29.97 -19.81 L129.97 80.19 L129.97 119.81 "
         "L70.03 119.81 L-29.97 19.81 Z\" fill=\"#000\" stroke=\"none\"/>"},
        {"RectangleFlash", select(14) + "PU;PA500,500;PD;PU;",
         "<rect class=\"flash\" x=\"470.03\" y=\"480.19\" width=\"59.94\" height=\"39.62\" "
         "fill=\"#000\" stroke=\"none\" data-exposures=\"1\"/>"},
        {"NotOnTheWheel", select(5) + "PU;PA0,0;PD;PA1000,0;PU;",
         "<line class=\"track\" x1=\"0\" y1=\"0\" x2=\"1000\" y2=\"0\" stroke-width=\"50\"/>"},
    };
    for (const Case& c : cases) {
        Plotter plotter;
        PlotterOutput output;
        interpretHpgl(plotter, c.bytes, Clock::now(), output);
        finishHpgl(plotter, output);
        TempFolder folder;
        SvgFilm film(folder.file("film.svg"), wheel);
        film.start();
        film.draw(output.film);
        film.finish();
        const std::string svg = folder.read("film.svg");
        EXPECT_NE(svg.find(c.element), std::string::npos) << c.name << "\n" << svg;
    }
}

// The title shows what the film costs: a capture of two strokes and two flashes of
// class 3 (round on the wheel: the pen put down before the first stroke flashes too),
// a flash and a hole mark of class 14, 10 bits a byte.
TEST(SvgFilmTest, TheTitleGivesThePlotTimeAndTheFlashesAndStrokesOfEachClass) {
    Wheel wheel;
    ASSERT_EQ(readWheel("3 round 10\n14 rectangle 59 39\n", "wheel.txt", wheel), "");
    const auto select = [](char apertureClass) {
        return std::string("PU;OC;\x07\x07\x07\x07\x01") + apertureClass + ";";
    };
    // The hole mark: exposures closed by PU and followed by PA.
    const std::string bytes = select(3) + "PU;PA0,0;PD;PA1000,0;PA1000,1000;PU;PA500,500;PD;PU;" +
                              select(14) + "PA2000,2000;PD;PU;OC;PA3000,3000;PD;PU;PA0,0;";
    ASSERT_EQ(bytes.size(), 123u);
    struct Case {
        const char* name;
        long baud;
        double secondsToCome;  // from the first piece to the last
        const char* title;
    };
    const char* const counts =
        "class 3 (round 10 mil): 2 flashes, 2 strokes\n"
        "class 14 (rectangle 59 x 39 mil): 1 flash, 0 strokes, 1 hole mark</title>";
    const std::vector<Case> cases{
        {"Paced", 300, 3.4,
         "<title>plot time 0.5 s at 2400 baud: 2 strokes, 3 flashes\n"
         "123 bytes of 10 bits; the head's moves not counted\n"
         "at this link's 300 baud: 4.1 s\n"},
        {"Unpaced", 0, 0.25,
         "<title>plot time 0.5 s at 2400 baud: 2 strokes, 3 flashes\n"
         "123 bytes of 10 bits; the head's moves not counted\n"
         "this link unpaced: the bytes came in 0.2 s\n"},
    };
    for (const Case& c : cases) {
        Plotter plotter;
        PlotterOutput output;
        interpretHpgl(plotter, bytes, Clock::now(), output);
        finishHpgl(plotter, output);
        TempFolder folder;
        SvgFilm film(folder.file("film.svg"), wheel, c.baud);
        film.start();
        const Clock::time_point at{};
        film.received(60, at);
        film.received(63, at + std::chrono::milliseconds(static_cast<int>(c.secondsToCome * 1000)));
        film.draw(output.film);
        film.finish();
        const std::string svg = folder.read("film.svg");
        EXPECT_NE(svg.find(std::string(c.title) + counts), std::string::npos) << c.name << "\n"
                                                                              << svg;
    }
}

// Each sheet counts its own: the strokes before a new plot file stay on the first.
TEST(SvgFilmTest, EachSheetHasItsOwnCost) {
    TempFolder folder;
    SvgFilm film(folder.file("film.svg"));
    film.start();
    film.received(2400, Clock::time_point{});
    film.draw(
        {Track{{0, 0}, {10, 0}, 1}, Track{{0, 0}, {0, 10}, 1}, PlotFileStart{}, Flash{{0, 0}, 2}});
    film.received(24000, Clock::time_point{});
    film.finish();
    EXPECT_NE(folder.read("film.svg")
                  .find("<title>plot time 10.0 s at 2400 baud: 2 strokes, 0 flashes\n2400 bytes "
                        "of 10 bits; the head's moves not counted\nthis link unpaced: the bytes "
                        "came in 0.0 s\nclass 1: 0 flashes, 2 strokes</title>"),
              std::string::npos)
        << folder.read("film.svg");
    EXPECT_NE(folder.read("film-2.svg")
                  .find("<title>plot time 1 min 40 s at 2400 baud: 0 strokes, 1 flash\n"),
              std::string::npos)
        << folder.read("film-2.svg");
}

// A label covers its characters: as many times one and a half widths along its
// direction as it has characters, and its height across.
TEST(SvgFilmTest, ALabelCoversItsCharactersInItsDirection) {
    struct Case {
        const char* name;
        Label label;
        const char* view;  // 200 units round the label, y down
        const char* size;  // capitals as high as the label's, 0.6 of them a character
    };
    const std::vector<Case> cases{
        {"Across", Label{{1000, 1000}, 100, 200, 0, "ABCD"}, "800 10480 1000 600",
         "scale(0.9 1)\" font-size=\"277.78\""},
        {"Up", Label{{1000, 1000}, 100, 200, 90, "ABCD"}, "600 10080 600 1000",
         "scale(0.9 1)\" font-size=\"277.78\""},
        // The sizes kpx chooses: 0.282 by 0.212 cm and 2.820 by 2.120 cm.
        {"Smallest", Label{{1000, 1000}, 112.8, 84.8, 0, "AB"}, "800 10595.2 738.4 484.8",
         "scale(2.3943 1)\" font-size=\"117.78\""},
        {"Largest", Label{{1000, 1000}, 1128, 848, 0, "AB"}, "800 9832 3784 1248",
         "scale(2.3943 1)\" font-size=\"1177.78\""},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string svg = drawn(folder, {c.label});
        EXPECT_NE(svg.find(std::string("viewBox=\"") + c.view + "\""), std::string::npos)
            << c.name << "\n"
            << svg;
        EXPECT_NE(svg.find(c.size), std::string::npos) << c.name << "\n" << svg;
    }
}

TEST(SvgFilmTest, AnUnexposedFilmShowsTheWholeSheet) {
    TempFolder folder;
    const std::string svg = drawn(folder, {PlotFileStart{}});
    EXPECT_NE(svg.find("width=\"431.8mm\" height=\"297mm\" viewBox=\"0 0 17272 11880\""),
              std::string::npos)
        << svg;
    EXPECT_FALSE(folder.exists("film-2.svg"));
    EXPECT_FALSE(folder.exists("film.svg.tmp"));
}

TEST(SvgFilmTest, EachPlotFileAfterAnExposedOneGetsANumberedSheet) {
    struct Case {
        const char* path;
        const char* second;
        const char* third;
    };
    for (const Case& c :
         {Case{"film.svg", "film-2.svg", "film-3.svg"}, Case{"film", "film-2", "film-3"},
          Case{"a.b/film", "a.b/film-2", "a.b/film-3"}}) {
        TempFolder folder;
        std::filesystem::create_directory(folder.file("a.b"));
        SvgFilm film(folder.file(c.path));
        film.start();
        film.draw({Track{{0, 0}, {10, 0}, 1}, PlotFileStart{}, Track{{0, 0}, {0, 20}, 1},
                   PlotFileStart{}});
        film.finish();
        EXPECT_NE(folder.read(c.path).find("x2=\"10\" y2=\"0\""), std::string::npos) << c.path;
        EXPECT_EQ(folder.read(c.path).find("y2=\"20\""), std::string::npos) << c.path;
        EXPECT_NE(folder.read(c.second).find("x2=\"0\" y2=\"20\""), std::string::npos) << c.second;
        // The last plot file's sheet, left unexposed.
        EXPECT_TRUE(folder.exists(c.third)) << c.third;
        EXPECT_EQ(folder.read(c.third).find("class=\"track\""), std::string::npos) << c.third;
    }
}

TEST(SvgFilmTest, WithNoPathNothingIsWritten) {
    TempFolder folder;
    {
        SvgFilm film("");
        film.start();
        film.draw({Track{{0, 0}, {10, 0}, 1}, PlotFileStart{}, Track{{0, 0}, {0, 20}, 1}});
        film.finish();
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

TEST(SvgFilmTest, AFilmNotFinishedLeavesNothingBehind) {
    TempFolder folder;
    {
        SvgFilm film(folder.file("film.svg"));
        film.start();
        film.draw({Track{{0, 0}, {10, 0}, 1}});
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path));
}

}  // namespace
}  // namespace plotter_sim
