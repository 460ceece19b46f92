/*
 * Runs the screen on which the operator edits the sizes and shape of the D-codes found.
 * editDcodeShapes draws the fixed parts once, then loops: drawList repaints the list and its bar,
 * a key is read, and that key moves the bar, edits a code or ends the loop. ListWindow holds the
 * bar and the visible range as positions in foundDcodes, and after each move of the bar follow
 * must set that range again. Edits go straight into context.dcodeShapes, and only [G] carries them
 * to the file.
 */
#include "translator/shape_table.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "formats/shape_file.h"
#include "platform/number_text.h"
#include "translator/typed_line.h"

namespace {

// The first list row is 6, so a full list ends on row 21, with its bottom frame and shadow on rows
// 22 and 23.
constexpr int kShownRows = 16;

// The columns of the three values on a row (writeEntry), and the list frame's right
// edge: a value is typed one column on from its own, up to the next value's column or
// the frame.
constexpr int kValueColumns[] = {17, 26, 35};
constexpr int kListRightEdge = 41;

// Positions count from 1. A listBottom of 0 means an empty list, for which drawList shows no bar.
struct ListWindow {
    int selected = 1;
    int listTop = 1;
    int listBottom = 0;
};

void drawLegend(Screen& screen) {
    setColours(screen, 12, 7);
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
    int row = 13;
    for (const char* line : legend)
        writeAt(screen, row++, 44, line);
}

void drawListHead(Screen& screen) {
    setColours(screen, 7, 1);
    writeAt(screen, 2, 4, "┌────────────────────────────────────┐");
    writeAt(screen, 3, 4, "│        Assigement D_code           │");
    writeAt(screen, 4, 4, "│ Drift :   X-Size   Y-Size    Shap  │");
    writeAt(screen, 5, 4, "│------------------------------------│");
    setColours(screen, 14, 1);
    writeAt(screen, 3, 13, "Assigement D_code");
    writeAt(screen, 4, 6, "Drift :   X-Size   Y-Size    Shap");
    setColours(screen, 0, 0);
    for (int row = 3; row <= 5; ++row)
        writeAt(screen, row, 42, " ");
}

// The code at `position` and its three values, in the current colours.
void writeEntry(Screen& screen, const KtxContext& context, int position, int row) {
    const float dcode = context.foundDcodes[position];
    // The shape is looked up by the code, not by its position: a 200 found second shows
    // dcodeShapes[200].
    const DcodeShape& shape = context.dcodeShapes[static_cast<int>(dcode)];
    char code[8];
    std::snprintf(code, sizeof code, "D%03d", static_cast<int>(dcode));
    writeAt(screen, row, 6, code);
    writeAt(screen, row, kValueColumns[0], screenNumber(shape.xSize));
    writeAt(screen, row, kValueColumns[1], screenNumber(shape.ySize));
    writeAt(screen, row, kValueColumns[2], screenNumber(shape.shape));
}

int rowOf(const ListWindow& window, int position) {
    return 5 + (position - window.listTop + 1);
}

void drawList(Screen& screen, const KtxContext& context, const ListWindow& window) {
    for (int position = window.listTop; position <= window.listBottom; ++position) {
        const int row = rowOf(window, position);
        setColours(screen, 7, 1);
        writeAt(screen, row, 4, "│                                    │");
        setColours(screen, 15, 1);
        writeEntry(screen, context, position, row);
        setColours(screen, 0, 0);
        writeAt(screen, row, 42, " ");
    }
    const int after = rowOf(window, window.listBottom + 1);
    setColours(screen, 7, 1);
    writeAt(screen, after, 4, "└────────────────────────────────────┘");
    setColours(screen, 0, 0);
    writeAt(screen, after, 42, " ");
    writeAt(screen, after + 1, 5, std::string(38, ' '));

    if (window.listBottom < 1) return;  // nothing found: no bar
    // The bar is drawn last, over the plain row; 36 blanks from column 5 leave the frame at
    // columns 4 and 41 standing.
    const int barRow = rowOf(window, window.selected);
    setColours(screen, 15, 4);
    writeAt(screen, barRow, 5, std::string(36, ' '));
    writeEntry(screen, context, window.selected, barRow);
}

// Each value is stored as soon as it is typed, so if the keyboard ends part way, the values before
// it have already changed.
void editEntry(KtxContext& context, const ListWindow& window) {
    Screen& screen = context.console.screen;
    DcodeShape& shape = context.dcodeShapes[static_cast<int>(context.foundDcodes[window.selected])];
    const int row = rowOf(window, window.selected);
    setColours(screen, 15, 4);
    float* const fields[] = {&shape.xSize, &shape.ySize, &shape.shape};
    for (int n = 0; n < 3; ++n) {
        const int column = kValueColumns[n];
        // Typing starts at column + 1, which leaves widths of 8, 8 and 5: 26 - 18, 35 - 27 and 41
        // - 36.
        const int end = n < 2 ? kValueColumns[n + 1] : kListRightEdge;
        writeAt(screen, row, column, "    ");
        *fields[n] = readTypedNumber(context.console, {row, column + 1, end - (column + 1)});
    }
}

// The window follows the bar: the first 16 while the bar is among them, else the 16
// that end at the bar.
void follow(ListWindow& window, int foundCount) {
    if (window.selected <= kShownRows) {
        window.listTop = 1;
        window.listBottom = std::min(kShownRows, foundCount);
    } else {
        // A bar on 17 shows 2 to 17; Up from 1 with 20 found shows 5 to 20.
        window.listTop = window.selected - (kShownRows - 1);
        window.listBottom = window.selected;
    }
}

}  // namespace

bool editDcodeShapes(KtxContext& context, int foundCount) {
    context.console.step = "filling the D-code shape table";
    Screen& screen = context.console.screen;
    drawLegend(screen);
    // Must come before the first drawList, which shows these values; it replaces the table the
    // context held.
    context.dcodeShapes = loadShapeFile(kShapeFileName, "loading the D-code shapes");
    drawListHead(screen);

    ListWindow window;
    follow(window, foundCount);
    for (;;) {
        drawList(screen, context, window);
        const Key key = waitKey(context.console);
        if (key == kEscapeKey) {
            clearScreen(screen);
            return false;
        }
        if (key == "g" || key == "G") {
            // The whole table is written, so codes that are not on this board's list keep their
            // values.
            ReplacementFile saved = writeShapeFile(kShapeFileName, context.dcodeShapes);
            commitReplacement(saved);
            return true;
        }
        // Without this, Enter would edit a code that was not found, and the cursor keys would move
        // the bar off position 1.
        if (foundCount < 1) continue;
        if (key == kEnterKey) {
            editEntry(context, window);
        } else if (key == kDownKey) {
            window.selected = window.selected == foundCount ? 1 : window.selected + 1;
            follow(window, foundCount);
        } else if (key == kUpKey) {
            window.selected = window.selected == 1 ? foundCount : window.selected - 1;
            follow(window, foundCount);
        }
    }
}
