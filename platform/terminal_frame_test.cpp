/*
 * Checks the bytes that appendFrame and appendSizeNotice produce in two ways: against exact
 * expected strings, and by feeding them to an emulated terminal (VtScreen) whose cells, cursor and
 * scroll count are compared with the model. terminalShowing brings such a terminal to a known
 * state with a whole frame; a test can then encode the difference to a second Screen and feed that
 * on top. The order matters, because a difference frame leaves out every cell it takes as already
 * shown. Several tests loop over both colour modes, as the colour sequences differ while the
 * picture must not.
 */
#include "platform/terminal_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/vt_screen.h"

namespace {

// The text palette as a terminal shows it: the ANSI colour index of each colour of
// the PC screen, and its exact value on a terminal with 24-bit colour.
constexpr int kAnsiIndex[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
// Held apart from the encoder's own table, so a value changed there alone makes the 24-bit
// comparisons here fail.
constexpr std::uint32_t kVgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr ColourMode kModes[] = {ColourMode::kPalette16, ColourMode::kTrueColour};

// What the emulated terminal should hold once it has read the encoder's colours. In the 16-colour
// mode colour 14 is index 11: the encoder sends 93, which is bright colour 3, and the bright half
// of the palette starts at 8. The tables are indexed unchecked, so `colour` must be 0 to 15.
VtColour shownColour(int colour, ColourMode mode) {
    return mode == ColourMode::kTrueColour ? vtRgb(kVgaRgb[colour]) : vtPalette(kAnsiIndex[colour]);
}

std::string modeName(ColourMode mode) {
    return mode == ColourMode::kTrueColour ? "24-bit" : "16 colours";
}

// The escape sequences of `bytes` that end in `final` ('H' cursor moves, 'm' colours).
std::vector<std::string> sequencesEndingIn(std::string_view bytes, char final) {
    std::vector<std::string> found;
    // The search resumes just past the ESC. That skips no sequence, since the parameters scanned
    // below hold no ESC.
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
         at = bytes.find("\x1b[", at + 1)) {
        // Past the ESC and the bracket, then over the parameters: in "\x1b[2;6H" `end` comes to
        // rest on the H, five bytes after `at`.
        std::size_t end = at + 2;
        while (end < bytes.size() &&
               (bytes[end] == ';' || bytes[end] == '?' || (bytes[end] >= '0' && bytes[end] <= '9')))
            ++end;
        // A sequence cut off by the end of the bytes leaves `end` at the size and is not counted;
        // one with another final byte, such as the J that clears the screen, is passed over.
        if (end < bytes.size() && bytes[end] == final)
            found.emplace_back(bytes.substr(at, end + 1 - at));
    }
    return found;
}

// A model that uses every character code and every pair of colours.
Screen busyScreen() {
    Screen screen;
    for (std::size_t at = 0; at < screen.cells.size(); ++at) {
        // The divisors 7 and 3 make the two colours change at different cells, and the remainders
        // keep them in the ranges the encoder can send. Cell 100 gets character 100, foreground 14
        // (100 / 7) and background 1 (33 % 8).
        screen.cells[at] =
            Cell{static_cast<std::uint8_t>(at % 256), static_cast<std::uint8_t>(at / 7 % 16),
                 static_cast<std::uint8_t>(at / 3 % 8)};
    }
    return screen;
}

// Whether the emulated terminal shows every cell of the model, glyph and colours.
testing::AssertionResult showsModel(const VtScreen& vt, const Screen& model, ColourMode mode) {
    for (int row = 1; row <= kScreenRows; ++row) {
        for (int column = 1; column <= kScreenColumns; ++column) {
            const Cell cell = cellAt(model, row, column);
            // The colours are looked up without the masks the encoder applies (& 15 and & 7), so a
            // model checked here needs foregrounds below 16 and backgrounds below 8; otherwise the
            // two would disagree about the colour wanted.
            const VtCell wanted{unicodeOf(cell.character), shownColour(cell.foreground, mode),
                                shownColour(cell.background, mode)};
            if (!(vtCellAt(vt, row, column) == wanted)) {
                return testing::AssertionFailure() << "cell " << row << "," << column;
            }
        }
    }
    return testing::AssertionSuccess();
}

// A terminal that shows `model`, from a whole frame.
VtScreen terminalShowing(const Screen& model, ColourMode mode) {
    // The glyphs of this first frame count in `vt.printed`, so a test that counts what a later
    // frame prints has to subtract them.
    std::string frame;
    appendFrame(frame, nullptr, model, mode);
    VtScreen vt;
    feedVtScreen(vt, frame);
    return vt;
}

TEST(TerminalFrameTest, AWholeFrameClearsAndDrawsEveryCell) {
    const Screen model = busyScreen();
    for (const ColourMode mode : kModes) {
        // Starting with text already in the string shows that the encoder appends and does not
        // overwrite. Its four bytes are cut off again before the terminal reads the frame.
        std::string frame = "kept";
        appendFrame(frame, nullptr, model, mode);
        EXPECT_TRUE(frame.starts_with("kept\x1b[0m\x1b[2J")) << modeName(mode);
        VtScreen vt;
        feedVtScreen(vt, frame.substr(4));
        EXPECT_TRUE(showsModel(vt, model, mode)) << modeName(mode);
        // 25 x 80 = 2000 glyphs. The comparison of the cells alone would still pass if some cell
        // were drawn twice.
        EXPECT_EQ(vt.printed, kScreenRows * kScreenColumns) << modeName(mode);
        EXPECT_TRUE(vt.unknownSequences.empty()) << modeName(mode);
        EXPECT_EQ(vt.rawControls, "") << modeName(mode);
        EXPECT_EQ(vt.scrolls, 0) << modeName(mode);
    }
}

TEST(TerminalFrameTest, OnlyChangedCellsAreSent) {
    const Screen before = busyScreen();
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // (row, column)
    };
    // The cells of the last case are neighbours in the array, (7 - 1) * 80 + 79 = 559 and 560, but
    // lie on two rows, so the second needs its own cursor move to land in the right place.
    const std::vector<Case> cases = {
        {"nothing", {}},
        {"one cell", {{12, 40}}},
        {"a run in a row", {{3, 10}, {3, 11}, {3, 12}, {3, 13}}},
        {"cells far apart", {{1, 1}, {9, 33}, {25, 80}}},
        {"across a row's end", {{7, 80}, {8, 1}}},
    };
    for (const ColourMode mode : kModes) {
        for (const Case& c : cases) {
            Screen after = before;
            for (const auto& [row, column] : c.changed) {
                Cell& cell =
                    after.cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
                // XOR with a value other than zero always changes the character, so each listed
                // cell really differs and the count of printed glyphs can be exact. Cell (12, 40)
                // is index 919 and goes from 0x97 to 0xC2.
                cell.character = static_cast<std::uint8_t>(cell.character ^ 0x55);
            }
            VtScreen vt = terminalShowing(before, mode);
            const int printedBefore = vt.printed;
            std::string frame;
            appendFrame(frame, &before, after, mode);
            feedVtScreen(vt, frame);
            EXPECT_EQ(vt.printed - printedBefore, static_cast<int>(c.changed.size()))
                << c.what << ", " << modeName(mode);
            EXPECT_TRUE(showsModel(vt, after, mode)) << c.what << ", " << modeName(mode);
            // The two screens agree in their cursor too, so not even a cursor sequence may appear.
            if (c.changed.empty()) {
                EXPECT_EQ(frame, "") << modeName(mode);
            }
        }
    }
}

TEST(TerminalFrameTest, CursorMovesAndColoursAreSentOnlyWhereTheyChange) {
    Screen before;
    struct Case {
        const char* what;
        std::vector<std::pair<int, Cell>> changed;  // (cell index, new cell)
        std::size_t moves;
        std::size_t colours;
    };
    const Cell yellowOnBlue{'A', 14, 1};
    const Cell greyOnBlack{'B', 7, 0};
    // A move is due where a cell does not follow the last one sent, a colour sequence where the
    // pair differs from the last one sent. Colours outlast a move, hence two moves but one colour
    // for cells 100 and 900. Cells 79 and 80 are the end of row 1 and the start of row 2, which
    // takes a second move.
    const std::vector<Case> cases = {
        {"a run in one colour",
         {{100, yellowOnBlue}, {101, yellowOnBlue}, {102, yellowOnBlue}},
         1,
         1},
        {"a run in two colours",
         {{100, yellowOnBlue}, {101, greyOnBlack}, {102, greyOnBlack}},
         1,
         2},
        {"apart in one colour", {{100, yellowOnBlue}, {900, yellowOnBlue}}, 2, 1},
        {"over a row's end", {{79, yellowOnBlue}, {80, yellowOnBlue}}, 2, 1},
        {"colours back and forth", {{5, yellowOnBlue}, {6, greyOnBlack}, {7, yellowOnBlue}}, 1, 3},
    };
    for (const Case& c : cases) {
        Screen after = before;
        for (const auto& [at, cell] : c.changed)
            after.cells[static_cast<std::size_t>(at)] = cell;
        std::string frame;
        appendFrame(frame, &before, after, ColourMode::kPalette16);
        // The cursor is hidden in both screens, so the frame adds no move for it after the cells,
        // and each H counted here belongs to a cell.
        EXPECT_EQ(sequencesEndingIn(frame, 'H').size(), c.moves) << c.what;
        EXPECT_EQ(sequencesEndingIn(frame, 'm').size(), c.colours) << c.what;
    }

    // The bytes of a small change: where, both colours in one go, the glyphs.
    Screen after = before;
    // Index 85 is row 2, column 6, as 85 = 1 * 80 + 5. Foreground 14 becomes 90 + 3 = 93 and
    // background 1 becomes 40 + 4 = 44; the next cell has the same colours and follows directly,
    // so it costs only its glyph.
    after.cells[85] = yellowOnBlue;
    after.cells[86] = Cell{'B', 14, 1};
    std::string frame;
    appendFrame(frame, &before, after, ColourMode::kPalette16);
    EXPECT_EQ(frame, "\x1b[2;6H\x1b[93;44mAB");
}

TEST(TerminalFrameTest, ColoursAreTheTerminalsSixteenOrTheExactVgaOnes) {
    struct Case {
        Cell cell;
        std::string palette16;
        std::string trueColour;
    };
    // The PC order swaps red and blue against the ANSI order: background 4 is sent as 41 and
    // background 1 as 44. Foreground 6 is 33 in the palette, and its exact value 0xAA5500 is
    // written in decimal as 170;85;0.
    const std::vector<Case> cases = {
        {{'x', 7, 0}, "\x1b[37;40m", "\x1b[38;2;170;170;170;48;2;0;0;0m"},
        {{'x', 6, 1}, "\x1b[33;44m", "\x1b[38;2;170;85;0;48;2;0;0;170m"},  // brown on blue
        {{'x', 15, 4}, "\x1b[97;41m", "\x1b[38;2;255;255;255;48;2;170;0;0m"},
        {{'x', 8, 3}, "\x1b[90;46m", "\x1b[38;2;85;85;85;48;2;0;170;170m"},
        {{'x', 12, 7}, "\x1b[91;47m", "\x1b[38;2;255;85;85;48;2;170;170;170m"},
    };
    for (const Case& c : cases) {
        Screen before;
        Screen after;
        after.cells[0] = c.cell;
        for (const ColourMode mode : kModes) {
            std::string frame;
            appendFrame(frame, &before, after, mode);
            EXPECT_EQ(
                frame,
                "\x1b[1;1H" + (mode == ColourMode::kTrueColour ? c.trueColour : c.palette16) + "x")
                << int{c.cell.foreground} << " on " << int{c.cell.background} << ", "
                << modeName(mode);
        }
    }
    // Every colour of the palette, through a terminal that reads the sequences.
    for (const ColourMode mode : kModes) {
        // Backgrounds exist only for colours 0 to 7, so the upper eight foregrounds reuse them:
        // colour 14 stands on background 6.
        Screen model;
        for (int colour = 0; colour < 16; ++colour)
            model.cells[static_cast<std::size_t>(colour)] =
                Cell{'#', static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(colour & 7)};
        const VtScreen vt = terminalShowing(model, mode);
        for (int colour = 0; colour < 16; ++colour) {
            EXPECT_EQ(vtCellAt(vt, 1, colour + 1),
                      (VtCell{U'#', shownColour(colour, mode), shownColour(colour & 7, mode)}))
                << colour << ", " << modeName(mode);
        }
    }
}

TEST(TerminalFrameTest, ControlCodesShowAsTheirPictures) {
    struct Case {
        std::uint8_t code;
        char32_t glyph;
    };
    // The ordinary letter and the two codes above 127 stand beside the control codes to show that
    // the mapping covers them as well. Code 0 has no picture of its own and comes out as a space.
    const std::vector<Case> cases = {
        {0, U' '},  {1, U'☺'},  {7, U'•'},   {8, U'◘'},   {10, U'◙'},   {13, U'♪'},
        {27, U'←'}, {31, U'▼'}, {127, U'⌂'}, {'A', U'A'}, {0xB0, U'░'}, {0xFF, U'\u00A0'},
    };
    Screen model;
    for (std::size_t n = 0; n < cases.size(); ++n)
        model.cells[n].character = cases[n].code;
    std::string frame;
    appendFrame(frame, nullptr, model, ColourMode::kPalette16);
    // No byte of the frame is a control, apart from the escapes that start its own
    // sequences.
    for (const char c : frame) {
        // Where plain char is signed, the UTF-8 bytes from 0x80 up would be negative and pass for
        // controls in the comparison below.
        const auto byte = static_cast<unsigned char>(c);
        // ESC has to be let through here, so a cell with code 27 sent raw would pass this check;
        // the glyph comparison at the end, which wants an arrow in that cell, covers it.
        EXPECT_FALSE((byte < 0x20 && byte != 0x1B) || byte == 0x7F) << int{byte};
    }
    VtScreen vt;
    feedVtScreen(vt, frame);
    EXPECT_EQ(vt.rawControls, "");
    EXPECT_EQ(vt.bells, 0);
    EXPECT_TRUE(vt.unknownSequences.empty());
    for (std::size_t n = 0; n < cases.size(); ++n) {
        EXPECT_EQ(vtCellAt(vt, 1, static_cast<int>(n) + 1).glyph, cases[n].glyph)
            << int{cases[n].code};
    }
}

TEST(TerminalFrameTest, TheLastCellOfRow25NeverScrolls) {
    const Screen before;
    Screen after;
    // The model's cursor stays hidden, which is why the frame can end with the glyph itself. With
    // a shown cursor a move would come after it.
    after.cells.back() = Cell{'Z', 15, 1};
    for (const ColourMode mode : kModes) {
        // The cast gives both entries the same pointer type, without which the list's element type
        // cannot be deduced.
        for (const Screen* shown : {static_cast<const Screen*>(nullptr), &before}) {
            std::string frame;
            appendFrame(frame, shown, after, mode);
            // Nothing follows the last glyph, not even a colour or a cursor move.
            EXPECT_TRUE(frame.ends_with("Z")) << modeName(mode);
            VtScreen vt = terminalShowing(before, mode);
            feedVtScreen(vt, frame);
            EXPECT_EQ(vt.scrolls, 0) << modeName(mode);
            EXPECT_EQ(vtCellAt(vt, 25, 80).glyph, U'Z') << modeName(mode);
            EXPECT_EQ(vtCellAt(vt, 1, 1).glyph, U' ') << modeName(mode);
        }
    }
}

TEST(TerminalFrameTest, TheSizeNoticeFitsOnOneLine) {
    struct Case {
        int rows, columns;
        std::string notice;
    };
    // The notice names columns before rows, though the function takes rows first. It is cut by the
    // column count alone: 20 columns keep the first 20 characters, and one column keeps the T. The
    // escape sequences around it do not count towards the width.
    const std::vector<Case> cases = {
        {24, 80, "This screen needs at least 80 x 25 cells (now 80 x 24)"},
        {25, 79, "This screen needs at least 80 x 25 cells (now 79 x 25)"},
        {1, 20, "This screen needs at"},
        {10, 1, "T"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendSizeNotice(out, c.rows, c.columns);
        // The cursor is hidden after the notice: nothing is there to type into.
        EXPECT_EQ(out, "\x1b[0m\x1b[2J\x1b[1;1H" + c.notice + "\x1b[?25l")
            << c.rows << " x " << c.columns;
    }
}

// The terminal's cursor follows the model's: shown at the typing position while a line
// is typed, hidden otherwise, and the sequences that move, show and hide it go out only
// where the terminal's cursor differs from the model's.
TEST(TerminalFrameTest, TheCursorIsSentOnlyWhereItChanges) {
    // Each screen below is a copy of an earlier one with one step of typing applied, so any two
    // differ only by the steps between them. `ended` and `typed` hold the same cells and differ
    // only in the cursor.
    Screen hidden;
    Screen typing = hidden;
    showCursorAt(typing, 5, 20);
    Screen typed = typing;  // one character typed: the cell, and the cursor one on
    typed.cells[4 * kScreenColumns + 19] = Cell{'a', 14, 1};
    showCursorAt(typed, 5, 21);
    Screen moved = typed;  // Enter: the next field's line, nothing drawn
    showCursorAt(moved, 10, 15);
    Screen ended = moved;
    hideCursor(ended);
    Screen elsewhere = hidden;  // the model's cursor moves while drawing, unshown
    moveCursor(elsewhere, 12, 3);

    struct Case {
        const char* what;
        const Screen& before;
        const Screen& after;
        std::string frame;
    };
    // Once a cell has been sent the cursor is placed again, even where the glyph already left it:
    // typing at (5, 20) ends with a move to (5, 21). Showing comes last, after that move. A hidden
    // cursor that moves in the model sends nothing, as its position cannot be seen.
    const std::vector<Case> cases = {
        {"hidden, unchanged", hidden, hidden, ""},
        {"a hidden cursor that moves", hidden, elsewhere, ""},
        {"shown where typing begins", hidden, typing, "\x1b[5;20H\x1b[?25h"},
        {"shown, unchanged", typing, typing, ""},
        {"a character typed", typing, typed, "\x1b[5;20H\x1b[93;44ma\x1b[5;21H"},
        {"moved to the next field", typed, moved, "\x1b[10;15H"},
        {"hidden after the line", moved, ended, "\x1b[?25l"},
        {"shown again", ended, typed, "\x1b[5;21H\x1b[?25h"},
        {"a cell drawn as it is shown", hidden, typed, "\x1b[5;20H\x1b[93;44ma\x1b[5;21H\x1b[?25h"},
    };
    for (const Case& c : cases) {
        std::string frame;
        appendFrame(frame, &c.before, c.after, ColourMode::kPalette16);
        EXPECT_EQ(frame, c.frame) << c.what;
        // Through a terminal: the cursor shows where the model has it, or not at all.
        VtScreen vt = terminalShowing(c.before, ColourMode::kPalette16);
        feedVtScreen(vt, frame);
        EXPECT_EQ(vt.cursorVisible, c.after.cursorShown) << c.what;
        // The position is compared only while the cursor shows. For a hidden one the frame sends
        // no position, so the terminal's cursor may stand elsewhere than the model's.
        if (c.after.cursorShown) {
            EXPECT_EQ(vt.row, c.after.row) << c.what;
            EXPECT_EQ(vt.column, c.after.column) << c.what;
        }
    }
}

TEST(TerminalFrameTest, AWholeFrameStatesTheCursorWhateverTheTerminalHad) {
    Screen typing = busyScreen();
    showCursorAt(typing, 25, 80);
    const Screen hidden = busyScreen();
    for (const ColourMode mode : kModes) {
        std::string frame;
        appendFrame(frame, nullptr, hidden, mode);
        EXPECT_TRUE(frame.starts_with("\x1b[0m\x1b[2J\x1b[?25l")) << modeName(mode);
        // With `shown` null the encoder hides the cursor first, so a model without a cursor needs
        // no further cursor sequence after its cells.
        EXPECT_EQ(frame.find("\x1b[?25h"), std::string::npos) << modeName(mode);

        frame.clear();
        appendFrame(frame, nullptr, typing, mode);
        // Hidden while the cells are drawn, then shown at the model's cursor, even in
        // the last cell, with no scroll.
        EXPECT_TRUE(frame.starts_with("\x1b[0m\x1b[2J\x1b[?25l")) << modeName(mode);
        EXPECT_TRUE(frame.ends_with("\x1b[25;80H\x1b[?25h")) << modeName(mode);
        VtScreen vt;
        // This state contradicts what the frame will ask for, so the checks below pass only if the
        // frame sets the cursor's position itself.
        feedVtScreen(vt, "\x1b[?25h\x1b[3;3H");  // a terminal showing its cursor elsewhere
        feedVtScreen(vt, frame);
        EXPECT_TRUE(vt.cursorVisible) << modeName(mode);
        EXPECT_EQ(vt.row, 25) << modeName(mode);
        EXPECT_EQ(vt.column, 80) << modeName(mode);
        EXPECT_EQ(vt.scrolls, 0) << modeName(mode);
        EXPECT_TRUE(showsModel(vt, typing, mode)) << modeName(mode);

        // Makes sure the cursor is visible first, so that the check after the next frame shows the
        // frame hiding it.
        feedVtScreen(vt, "\x1b[?25h");
        frame.clear();
        appendFrame(frame, nullptr, hidden, mode);
        feedVtScreen(vt, frame);
        EXPECT_FALSE(vt.cursorVisible) << modeName(mode);
    }
}

}  // namespace
