/*
 * Runs loadFilm on a recorded screen with scripted keys and plotter answers, and checks what it
 * draws and what it sends. Each test builds its own FilmFixture, sets the pre-scan extents,
 * options or answers, calls loadFilm, then reads the screen's cells, the commands sent and the
 * answers left over. Drawing is tested with the wait off, so no answers are needed; the wait tests
 * switch it on and count the status polls.
 */
#include "driver/film_loading.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/error_report.h"
#include "screens/title_box.h"
#include "tests/support/plot_fixture.h"
#include "tests/support/screen_checks.h"

namespace {

// The job panel's title box lies under the window, as in a job; the wait is off
// unless a test turns it on.
struct FilmFixture : PlotFixture {
    // `keys` is the scripted keyboard input. With keyboardStaysOpen false, the end of that script
    // counts as the end of the keyboard, and a wait then stops at the first poll without a point.
    explicit FilmFixture(const std::string& keys = "", bool keyboardStaysOpen = false)
        : PlotFixture(keys, keyboardStaysOpen) {
        drawTitleBox(context.console.screen, kKpxBanner);
        setOption(kWaitAtPlotter, 1);
    }
    std::string cells(int row, int column, int length) {
        return bytesAt(context.console.screen, row, column, length);
    }
    Cell cell(int row, int column) { return cellAt(context.console.screen, row, column); }
};

// Without offsets and with a small extent, both sides come out below 15 cm and are raised to it;
// 15 / 2.54 + 1 = 6.9 gives the 6 inches.
TEST(FilmLoadingTest, TheWindow) {
    FilmFixture film;
    loadFilm(film.context);
    const Screen& screen = film.context.console.screen;
    const char* const rows[] = {
        "┌───────────────────────────────┐", "│  Loading Film And Start Plot  │",
        "├───────────────────────────────┤", "│  Film's Width  : 15       cm  │",
        "│                : 6      inch  │", "│         Length : 15       cm  │",
        "│                : 6      inch  │", "│  Put it at Left Down Corner   │",
        "│ Strick Ploter's ENTER To Plot │", "└───────────────────────────────┘",
    };
    for (int row = 2; row <= 11; ++row) {
        EXPECT_EQ(textAt(screen, row, 3, 33), rows[row - 2]) << row;
    }
    // A cell is its byte, foreground and background. 0xDA and 0xB3 are the code page 437 bytes
    // that the rows above show as "┌" and "│".
    EXPECT_EQ(film.cell(2, 3), (Cell{0xDA, 1, 3}));
    EXPECT_EQ(film.cell(7, 35), (Cell{0xB3, 1, 3}));
    EXPECT_EQ(film.cell(3, 6), (Cell{'L', 15, 3}));
    EXPECT_EQ(film.cell(3, 32), (Cell{'t', 15, 3}));
    EXPECT_EQ(film.cell(5, 5), (Cell{' ', 0, 3}));
    EXPECT_EQ(film.cell(5, 22), (Cell{'1', 0, 3}));
    EXPECT_EQ(film.cell(10, 33), (Cell{'t', 0, 3}));
    // The labels start at column 5, so column 4 keeps the frame's colour 1 while the text beside
    // it has 0.
    EXPECT_EQ(film.cell(10, 4), (Cell{' ', 1, 3}));
    // The shadow, and the title box around it untouched.
    for (int row = 3; row <= 11; ++row)
        EXPECT_EQ(film.cell(row, 36), (Cell{' ', 0, 0})) << row;
    for (int column = 4; column <= 36; ++column) {
        EXPECT_EQ(film.cell(12, column), (Cell{' ', 0, 0})) << column;
    }
    // The shadow is shifted one row down and one column right, so the cells at its two open ends
    // still belong to the title box.
    EXPECT_EQ(film.cell(2, 36), (Cell{' ', 1, 7}));
    EXPECT_EQ(film.cell(12, 3), (Cell{' ', 1, 7}));
    EXPECT_EQ(film.cell(12, 37), (Cell{' ', 1, 7}));
    EXPECT_EQ(film.cell(22, 69), (Cell{' ', 1, 7}));
    EXPECT_EQ(screen.foreground, 0);
    EXPECT_EQ(screen.background, 3);
    // With the wait off the plotter is not addressed at all, not even to leave a mode.
    EXPECT_EQ(film.takeSent(), "");
}

TEST(FilmLoadingTest, FilmSizes) {
    // The expected texts are the four cells from column 21: the blank for the sign, the digits,
    // then blanks. Inches come from the centimetres already rounded and limited, so 44 and 45 cm
    // both give 18: 44 / 2.54 + 1 = 18.3 and 45 / 2.54 + 1 = 18.7.
    const struct {
        float maxMils, offsetInch;
        const char *centimetres, *inches;
    } cases[] = {
        {0, 0, " 15 ", " 6  "},         // 6 cm, raised to 15
        {20000, 0, " 45 ", " 18 "},     // 56.8 cm, lowered to 45
        {3500, 0.5f, " 16 ", " 7  "},   // 16.16 cm
        {3500, -0.5f, " 15 ", " 6  "},  // 13.62 cm
        {15000, 0, " 44 ", " 18 "},     // 44.1 cm
        {15354, 0, " 44 ", " 18 "},     // 44.99916 cm still rounds down
        {15355, 0, " 45 ", " 18 "},     // 45.0017 cm
        {6000, 1.5f, " 25 ", " 10 "},   // 25.05 cm; 25 / 2.54 = 9.84
    };
    for (const auto& c : cases) {
        // Width and length use the same formula on different inputs; setting one axis at a time
        // shows that neither reads the other's extent or offset.
        for (const bool alongX : {true, false}) {
            FilmFixture film;
            if (alongX) {
                film.context.prescanStats.maxX = c.maxMils;
                film.setOption(kXOffsetInch, c.offsetInch);
            } else {
                film.context.prescanStats.maxY = c.maxMils;
                film.setOption(kYOffsetInch, c.offsetInch);
            }
            loadFilm(film.context);
            const int row = alongX ? 5 : 7;
            const std::string what = std::to_string(c.maxMils) + (alongX ? " along X" : " along Y");
            EXPECT_EQ(film.cells(row, 21, 4), c.centimetres) << what;
            EXPECT_EQ(film.cells(row + 1, 21, 4), c.inches) << what;
            // The other axis keeps the smallest sheet.
            EXPECT_EQ(film.cells(alongX ? 7 : 5, 21, 4), " 15 ") << what;
        }
    }
}

TEST(FilmLoadingTest, OnlyMirrorOneShowsTheBadge) {
    // The badge and the right-corner text need exactly 1. The other nonzero values still start the
    // head at the right-hand corner, which the job panel decides by comparing with 0.
    const struct {
        float mirror;
        bool badge;
    } cases[] = {{0, false}, {1, true}, {2, false}, {-1, false}, {0.5f, false}};
    for (const auto& c : cases) {
        FilmFixture film;
        film.setOption(kMirror, c.mirror);
        loadFilm(film.context);
        const Screen& screen = film.context.console.screen;
        EXPECT_EQ(textAt(screen, 9, 5, 28),
                  c.badge ? " Put it at Right Down Corner" : " Put it at Left Down Corner ")
            << c.mirror;
        if (c.badge) {
            EXPECT_EQ(textAt(screen, 22, 69, 10), "┌────────┐");
            EXPECT_EQ(textAt(screen, 23, 69, 10), "│ Mirror │");
            EXPECT_EQ(textAt(screen, 24, 69, 10), "└────────┘");
            for (int row = 22; row <= 24; ++row) {
                for (int column = 69; column <= 78; ++column) {
                    // The word is written a second time in colour 14 over columns 71 to 76; the
                    // frame and the blank on either side of it stay 15.
                    const bool word = row == 23 && column >= 71 && column <= 76;
                    const Cell cell = cellAt(screen, row, column);
                    EXPECT_EQ(cell.foreground, word ? 14 : 15) << row << "," << column;
                    EXPECT_EQ(cell.background, 4) << row << "," << column;
                }
            }
            // The badge is drawn last, so its colours are the ones loadFilm leaves set.
            EXPECT_EQ(screen.foreground, 14);
            EXPECT_EQ(screen.background, 4);
        } else {
            for (int row = 22; row <= 24; ++row) {
                EXPECT_EQ(textAt(screen, row, 69, 10), std::string(10, ' ')) << c.mirror;
                EXPECT_EQ(cellAt(screen, row, 69), (Cell{' ', 1, 7})) << c.mirror;
            }
            EXPECT_EQ(screen.foreground, 0);
            EXPECT_EQ(screen.background, 3);
        }
        // The corner text is written before the badge changes the colours, so it has the window's
        // black on cyan in both cases.
        EXPECT_EQ(cellAt(screen, 9, 5), (Cell{' ', 0, 3}));
        // The right-corner text is one cell longer than the window's blank under it.
        EXPECT_EQ(cellAt(screen, 9, 32), c.badge ? (Cell{'r', 0, 3}) : (Cell{' ', 1, 3}));
    }
}

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int n = 0; n < times; ++n)
        all += text;
    return all;
}

TEST(FilmLoadingTest, WaitsForTheOperatorAtThePlotter) {
    // Answers OD; with three values on one line. loadFilm has to read all three, or the rest would
    // be taken for the answer to a later command.
    const std::string point = "1016,2032,0\r\n";
    const std::string after = "77\r\n";  // must still wait on the line afterwards
    // A poll counts when the rounded status has the bit of value 4: 12 and 5 have it, 8, 3 and 1
    // do not. In the third case nine pairs of 4 and 0 take 18 polls for nine points, and the 12 is
    // the tenth point at poll 19. With the keys "ab\r", each letter uses up one poll, and ENTER
    // stops the third round before its OS; is sent.
    const struct {
        const char* what;
        std::string keys, answers;
        int statusPolls;
    } cases[] = {
        {"point at once", "", repeated("4\r\n", 10), 10},
        {"clear status is not counted", "", repeated("0\r\n", 5) + repeated("4\r\n", 10), 15},
        {"counted polls need not follow each other", "", repeated("4\r\n0\r\n", 9) + "12\r\n", 19},
        {"other bits do not count", "", "8\r\n3\r\n1\r\n" + repeated("5\r\n", 10), 13},
        {"4.5 rounds to 4", "", repeated("4.5\r\n", 10), 10},
        {"3.5 rounds to 4", "", repeated("3.5\r\n", 10), 10},
        {"2.5 rounds to 2", "", "2.5\r\n" + repeated("4\r\n", 10), 11},
        {"ENTER on the keyboard at once", "\r", "", 0},
        {"other keys are taken and ignored", "ab\r", "0\r\n4\r\n", 2},
    };
    for (const auto& c : cases) {
        // The operator is still at the keyboard, so polls without a point go on.
        FilmFixture film(c.keys, true);
        // 0 is the value that asks for the wait.
        film.setOption(kWaitAtPlotter, 0);
        film.context.link.answers = c.answers + point + after;
        loadFilm(film.context);
        // DP; comes once before the polls and OD; once after them, also when the keyboard ended
        // the wait.
        EXPECT_EQ(film.takeSent(), "DP;" + repeated("OS;", c.statusPolls) + "OD;") << c.what;
        EXPECT_EQ(film.context.link.answers, after) << c.what;
    }
}

// Once the keys have run out only the plotter can end the wait: a poll that finds no
// point ends the run with the report, while points keep being counted.
TEST(FilmLoadingTest, AWaitWithoutKeysEndsAtTheFirstPollWithoutAPoint) {
    FilmFixture film;
    film.setOption(kWaitAtPlotter, 0);
    // Two points are counted, the third answer shows none and ends the run; the fourth is there
    // but is not asked for.
    film.context.link.answers = "4\r\n4\r\n0\r\n4\r\n";
    try {
        loadFilm(film.context);
        ADD_FAILURE() << "the wait went on";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
        EXPECT_EQ(error.step, "waiting at the plotter for the film");
    }
    // The error leaves before OD;, so the commands stop at the third poll.
    EXPECT_EQ(film.takeSent(), "DP;OS;OS;OS;");
}

TEST(FilmLoadingTest, NoWaitSendsNothing) {
    // Any value but 0 switches the wait off, negative ones too. The ENTER and the answer are on
    // offer, so a wait begun here would show as commands sent or as an answer used up.
    for (const float wait : {1.0f, 2.0f, -1.0f}) {
        FilmFixture film("\r");
        film.setOption(kWaitAtPlotter, wait);
        film.context.link.answers = "4\r\n";
        loadFilm(film.context);
        EXPECT_EQ(film.takeSent(), "") << wait;
        EXPECT_EQ(film.context.link.answers, "4\r\n") << wait;
    }
}

}  // namespace
