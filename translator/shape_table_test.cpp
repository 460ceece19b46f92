#include "translator/shape_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error_report.h"
#include "platform/number_text.h"
#include "screens/title_box.h"
#include "tests/support/key_pipe.h"
#include "tests/support/screen_checks.h"
#include "tests/support/temp_folder.h"

namespace {

struct ShapeEntry {
    int dcode;
    float xSize, ySize, shape;
};

// The 747 numbers of "ktx.inf", all zero but the given entries.
std::vector<float> shapeValues(const std::vector<ShapeEntry>& entries) {
    std::vector<float> values(747, 0);
    for (const ShapeEntry& e : entries) {
        values[(e.dcode - 1) * 3] = e.xSize;
        values[(e.dcode - 1) * 3 + 1] = e.ySize;
        values[(e.dcode - 1) * 3 + 2] = e.shape;
    }
    return values;
}

// "ktx.inf" as the shape table writes it: one screen number a line, CR LF.
std::string writtenForm(const std::vector<ShapeEntry>& entries) {
    std::string text;
    for (const float v : shapeValues(entries))
        text += screenNumber(v) + "\r\n";
    return text;
}

// The same numbers as an operator might have typed the file: comma-separated on one
// line. Reading it gives the same table; only a save turns it into the written form.
std::string looseForm(const std::vector<ShapeEntry>& entries) {
    std::string text;
    for (const float v : shapeValues(entries))
        text += numberText(v) + ",";
    return text;
}

std::string dcodeText(int dcode) {
    char text[16];
    std::snprintf(text, sizeof text, "D%03d", dcode);
    return text;
}

// The shape table runs in the board's folder, where "ktx.inf" lives.
class ShapeTableTest : public testing::Test {
  protected:
    ShapeTableTest() : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder.path);
    }
    ~ShapeTableTest() override { std::filesystem::current_path(before); }

    // Runs the table over `codes` as the search found them, with `keys` typed.
    bool run(const std::vector<float>& codes, const std::string& keys) {
        KeyPipe pipe(keys);
        startTestConsole(console, pipe);
        for (std::size_t p = 0; p < codes.size(); ++p)
            context.foundDcodes[p + 1] = codes[p];
        context.foundCount = static_cast<int>(codes.size());
        // As in a run, the table is drawn over a fresh title box.
        drawTitleBox(console.screen, kKtxBanner);
        return editDcodeShapes(context, context.foundCount);
    }

    const Screen& screen() const { return console.screen; }

    TempFolder folder;
    std::filesystem::path before;
    Console console;
    KtxContext context{console};
};

const std::vector<ShapeEntry> kShapes = {
    {10, 8, 8, 1}, {11, 60, 62, 2}, {200, 1.5f, 2.25f, 9}, {5, 3, 3, 3}};

TEST_F(ShapeTableTest, DrawsLegendHeadListAndBar) {
    folder.write("ktx.inf", looseForm(kShapes));
    // Listed in the order the search met them, not sorted.
    ASSERT_TRUE(run({10, 200, 11}, "G"));

    const char* const legend[] = {
        "┌─────────────────────────────────┐",
        "│           D_code Shap           │",
        "├────────────────┬────────────────┤",
        "│  1: Round      │  2: Rectangular│",
        "│  3: Oct        │  4: Ellipse    │",
        "│  5: Targe      │  6: Moire      │",
        "│  7:            │  8:            │",
        "└────────────────┴────────────────┘",
        " Press [ESC] to Quit",
        " Press [G] or [g] to Run",
    };
    for (int row = 13; row <= 22; ++row) {
        const std::string line = legend[row - 13];
        const int length = static_cast<int>(toCp437(line).size());
        EXPECT_EQ(textAt(screen(), row, 44, length), line) << row;
        expectColours(screen(), row, 44, length, 12, 7);
    }

    EXPECT_EQ(textAt(screen(), 2, 4, 38), "┌────────────────────────────────────┐");
    EXPECT_EQ(textAt(screen(), 3, 4, 38), "│        Assigement D_code           │");
    EXPECT_EQ(textAt(screen(), 4, 4, 38), "│ Drift :   X-Size   Y-Size    Shap  │");
    EXPECT_EQ(textAt(screen(), 5, 4, 38), "│------------------------------------│");
    expectColours(screen(), 2, 4, 38, 7, 1);
    expectColours(screen(), 3, 4, 9, 7, 1);
    expectColours(screen(), 3, 13, 17, 14, 1);
    expectColours(screen(), 3, 30, 12, 7, 1);
    expectColours(screen(), 4, 4, 2, 7, 1);
    expectColours(screen(), 4, 6, 33, 14, 1);
    expectColours(screen(), 4, 39, 3, 7, 1);
    expectColours(screen(), 5, 4, 38, 7, 1);
    for (int row = 2; row <= 5; ++row) {
        EXPECT_EQ(cellAt(screen(), row, 42), row == 2 ? (Cell{' ', 1, 7}) : kShadow) << row;
    }

    // Rows 7 and 8 are plain list rows; the bar is on row 6 (position 1).
    struct ListRow {
        int row;
        const char* dcode;
        const char* x;
        const char* y;
        const char* shape;
    };
    for (const ListRow& r : {ListRow{7, "D200", " 1.5 ", " 2.25 ", " 9 "},
                             ListRow{8, "D011", " 60 ", " 62 ", " 2 "}}) {
        EXPECT_EQ(cellAt(screen(), r.row, 4), (Cell{0xB3, 7, 1})) << r.row;
        EXPECT_EQ(cellAt(screen(), r.row, 5), (Cell{' ', 7, 1})) << r.row;
        EXPECT_EQ(cellAt(screen(), r.row, 41), (Cell{0xB3, 7, 1})) << r.row;
        EXPECT_EQ(cellAt(screen(), r.row, 42), kShadow) << r.row;
        EXPECT_EQ(bytesAt(screen(), r.row, 6, 4), r.dcode);
        EXPECT_EQ(bytesAt(screen(), r.row, 17, 6),
                  std::string(r.x).append(6 - std::strlen(r.x), ' '));
        EXPECT_EQ(bytesAt(screen(), r.row, 26, 6),
                  std::string(r.y).append(6 - std::strlen(r.y), ' '));
        EXPECT_EQ(bytesAt(screen(), r.row, 35, 3), r.shape);
        expectColours(screen(), r.row, 6, 4, 15, 1);
        expectColours(screen(), r.row, 17, static_cast<int>(std::strlen(r.x)), 15, 1);
        expectColours(screen(), r.row, 26, static_cast<int>(std::strlen(r.y)), 15, 1);
        expectColours(screen(), r.row, 35, 3, 15, 1);
        EXPECT_EQ(cellAt(screen(), r.row, 16), (Cell{' ', 7, 1})) << r.row;
    }

    EXPECT_EQ(cellAt(screen(), 6, 4), (Cell{0xB3, 7, 1}));
    expectColours(screen(), 6, 5, 36, 15, 4);
    EXPECT_EQ(cellAt(screen(), 6, 41), (Cell{0xB3, 7, 1}));
    EXPECT_EQ(cellAt(screen(), 6, 42), kShadow);
    EXPECT_EQ(bytesAt(screen(), 6, 5, 36), std::string(" D010") + "       " + " 8 " + "      " +
                                               " 8 " + "      " + " 1 " + "   ");

    EXPECT_EQ(textAt(screen(), 9, 4, 38), "└────────────────────────────────────┘");
    expectColours(screen(), 9, 4, 38, 7, 1);
    EXPECT_EQ(cellAt(screen(), 9, 42), kShadow);
    for (int column = 5; column <= 42; ++column) {
        EXPECT_EQ(cellAt(screen(), 10, column), kShadow) << column;
    }
    // The shadow starts one column in from the frame and ends at its right shadow.
    EXPECT_EQ(cellAt(screen(), 10, 4), (Cell{' ', 1, 7}));
    EXPECT_EQ(cellAt(screen(), 10, 43), (Cell{' ', 1, 7}));
}

TEST_F(ShapeTableTest, GSavesInTheWrittenFormAndEscapeSavesNothing) {
    struct Case {
        const char* key;
        bool translate;
    };
    for (const Case& c : {Case{"G", true}, Case{"g", true}, Case{"\x1b", false}}) {
        SCOPED_TRACE(c.key);
        folder.write("ktx.inf", looseForm(kShapes));
        EXPECT_EQ(run({11, 10}, c.key), c.translate);
        // D5 is not on this board's list; its values are carried through all the same.
        EXPECT_EQ(folder.read("ktx.inf"), c.translate ? writtenForm(kShapes) : looseForm(kShapes));
        if (!c.translate) {
            for (int row = 1; row <= 24; ++row)
                EXPECT_EQ(bytesAt(screen(), row, 1, 80), std::string(80, ' ')) << row;
        }
    }
}

// Codes at positions 1..count that differ from the positions, so a row that shows the
// wrong position shows the wrong code.
std::vector<float> manyCodes(int count) {
    std::vector<float> codes;
    for (int p = 1; p <= count; ++p)
        codes.push_back(static_cast<float>(10 + 3 * p));
    return codes;
}

std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int n = 0; n < times; ++n)
        keys += key;
    return keys;
}

// The cursor keys as the terminal sends them; the keyboard turns them into the PC's
// NUL and scan letter.
const std::string kDown = "\x1b[B";
const std::string kUp = "\x1b[A";

struct ScrollCase {
    const char* name;
    int found;
    std::string keys;
    int firstShown;  // the position on the list's first row
    int selected;
};

void PrintTo(const ScrollCase& c, std::ostream* out) {
    *out << c.name;
}

class ShapeTableScrollTest : public ShapeTableTest,
                             public testing::WithParamInterface<ScrollCase> {};

TEST_P(ShapeTableScrollTest, WindowFollowsTheBar) {
    const ScrollCase& c = GetParam();
    std::vector<ShapeEntry> shapes;
    for (int p = 1; p <= c.found; ++p) {
        shapes.push_back({10 + 3 * p, static_cast<float>(p), 0, 0});
    }
    folder.write("ktx.inf", writtenForm(shapes));
    ASSERT_TRUE(run(manyCodes(c.found), c.keys + "G"));

    const int shown = std::min(16, c.found);
    for (int i = 0; i < shown; ++i) {
        const int row = 6 + i;
        const int position = c.firstShown + i;
        EXPECT_EQ(bytesAt(screen(), row, 6, 4), dcodeText(10 + 3 * position)) << "row " << row;
        const std::string xSize = screenNumber(position);
        EXPECT_EQ(bytesAt(screen(), row, 17, static_cast<int>(xSize.size())), xSize)
            << "row " << row;
        const bool bar = position == c.selected;
        EXPECT_EQ(cellAt(screen(), row, 5), bar ? (Cell{' ', 15, 4}) : (Cell{' ', 7, 1}))
            << "row " << row;
        EXPECT_EQ(cellAt(screen(), row, 6).background, bar ? 4 : 1) << "row " << row;
    }
    EXPECT_EQ(textAt(screen(), 6 + shown, 4, 2), "└─");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeTableScrollTest,
    testing::Values(
        ScrollCase{"SixteenFitWithoutScrolling", 16, repeated(kDown, 15), 1, 16},
        ScrollCase{"DownToTheSixteenth", 17, repeated(kDown, 15), 1, 16},
        ScrollCase{"DownPastTheSixteenthScrolls", 17, repeated(kDown, 16), 2, 17},
        ScrollCase{"DownFromTheLastWrapsToTheFirst", 17, repeated(kDown, 17), 1, 1},
        ScrollCase{"UpFromTheFirstWrapsToTheLast", 20, kUp, 5, 20},
        ScrollCase{"UpAgainKeepsTheBarOnTheLastRow", 20, kUp + kUp, 4, 19},
        ScrollCase{"BackBelowSeventeenShowsTheFirstSixteen", 20, kUp + repeated(kUp, 4), 1, 16},
        ScrollCase{"ShortListWrapsUp", 3, kUp, 1, 3},
        ScrollCase{"ShortListWrapsDown", 3, repeated(kDown, 3), 1, 1},
        ScrollCase{"OtherKeysDoNothing", 5, kDown + "x" + "\x1b[D" + "\x1b[C" + "\b", 1, 2}),
    [](const testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

TEST_F(ShapeTableTest, EnterEditsTheBarredCodeAndGSavesIt) {
    folder.write("ktx.inf", looseForm(kShapes));
    // The second code; "3abc" gives its leading number and Backspace takes back a digit.
    ASSERT_TRUE(run({10, 11}, kDown + "\r12.55\b\r3abc\r9\rG"));

    EXPECT_EQ(context.dcodeShapes[11].xSize, 12.5f);
    EXPECT_EQ(context.dcodeShapes[11].ySize, 3);
    EXPECT_EQ(context.dcodeShapes[11].shape, 9);
    EXPECT_EQ(context.dcodeShapes[10].xSize, 8);  // the other code is untouched

    EXPECT_EQ(bytesAt(screen(), 7, 6, 4), "D011");
    EXPECT_EQ(bytesAt(screen(), 7, 17, 6), " 12.5 ");
    EXPECT_EQ(bytesAt(screen(), 7, 26, 3), " 3 ");
    EXPECT_EQ(bytesAt(screen(), 7, 35, 3), " 9 ");
    expectColours(screen(), 7, 5, 36, 15, 4);

    EXPECT_EQ(folder.read("ktx.inf"),
              writtenForm({{10, 8, 8, 1}, {11, 12.5f, 3, 9}, {200, 1.5f, 2.25f, 9}, {5, 3, 3, 3}}));
}

TEST_F(ShapeTableTest, TypedValuesAreEchoedOnTheBar) {
    struct Case {
        std::string keys;
        std::string shown;  // columns 17 to 38 of the bar when the keys run out
    };
    // The old values are " 60 ", " 62 " and " 2 ": four columns are blanked from 17,
    // 26 and 35 in turn, and each value is typed one column further on.
    // Columns 17-21, 22-25, 26-29, 30-34 and 35-38.
    const std::string gap = "    ";
    const std::string wideGap = "     ";
    for (const Case& c : {Case{"\r12.5", " 12.5" + gap + " 62 " + wideGap + " 2  "},
                          Case{"\r12.5\r7", " 12.5" + gap + " 7  " + wideGap + " 2  "},
                          Case{"\r12.5\r7\r4", " 12.5" + gap + " 7  " + wideGap + " 4  "}}) {
        SCOPED_TRACE(c.keys);
        folder.write("ktx.inf", looseForm(kShapes));
        try {
            run({11}, c.keys);
            FAIL() << "the table returned although the keys ran out";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.code, ErrorCode::kKeyboardEnded);
        }
        EXPECT_EQ(bytesAt(screen(), 6, 17, 22), c.shown);
        expectColours(screen(), 6, 5, 36, 15, 4);
        EXPECT_EQ(folder.read("ktx.inf"), looseForm(kShapes));
    }
    // What was ended by Enter is stored already; only a save would keep it.
    EXPECT_EQ(context.dcodeShapes[11].xSize, 12.5f);
    EXPECT_EQ(context.dcodeShapes[11].ySize, 7);
}

TEST_F(ShapeTableTest, EmptyListShowsFrameAndLegendAndTakesOnlyGAndEscape) {
    for (const char* last : {"G", "\x1b"}) {
        SCOPED_TRACE(last);
        folder.write("ktx.inf", looseForm(kShapes));
        // Enter and the cursor keys do nothing: were Enter to edit, it would swallow
        // the keys that follow as typed numbers and run out of keys.
        const bool translate = std::string(last) == "G";
        EXPECT_EQ(run({}, "\r" + kDown + kUp + "\r" + last), translate);
        EXPECT_EQ(folder.read("ktx.inf"), translate ? writtenForm(kShapes) : looseForm(kShapes));
        if (!translate) continue;

        EXPECT_EQ(textAt(screen(), 13, 44, 3), "┌──");
        EXPECT_EQ(textAt(screen(), 22, 44, 24), " Press [G] or [g] to Run");
        EXPECT_EQ(textAt(screen(), 2, 4, 38), "┌────────────────────────────────────┐");
        EXPECT_EQ(textAt(screen(), 5, 4, 38), "│------------------------------------│");
        EXPECT_EQ(textAt(screen(), 6, 4, 38), "└────────────────────────────────────┘");
        expectColours(screen(), 6, 4, 38, 7, 1);
        EXPECT_EQ(cellAt(screen(), 6, 42), kShadow);
        for (int column = 5; column <= 42; ++column) {
            EXPECT_EQ(cellAt(screen(), 7, column), kShadow) << column;
        }
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 80; ++column) {
                EXPECT_NE(cellAt(screen(), row, column).background, 4) << row << "," << column;
            }
        }
    }
}

}  // namespace
