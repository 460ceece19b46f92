// The 80 x 25 colour text screen, as a model in memory.
//
// Both programs draw only into this model; the terminal (terminal.h) shows it and
// tests read it back. A cell holds a code-page-437 character code and the colours
// it shows. Rows and columns count from 1 at the top left.
//
// Colours are numbers of the 16-colour text palette. A background above 7 shows as
// that number minus 8 (15 shows light grey, 12 red); cells store the colour shown.
//
// The cursor (row, column) is where writing goes on. It is shown to the operator only
// while `cursorShown` is set: ktx shows it where a typed line's next character goes,
// and hides it when the line is ended; every other screen keeps it hidden.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;

    friend bool operator==(const Cell&, const Cell&) = default;
};

struct Screen {
    std::array<Cell, kScreenRows * kScreenColumns> cells{};
    int row = 1;
    int column = 1;
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool cursorShown = false;
};

// Sets the current colours; a foreground is taken modulo 16, a background modulo 8.
void setColours(Screen& screen, int foreground, int background);

// Moves the cursor; positions outside the screen are pulled to its nearest edge.
void moveCursor(Screen& screen, int row, int column);

// Moves the cursor to (row, column), as moveCursor, and shows it there.
void showCursorAt(Screen& screen, int row, int column);

// Hides the cursor; it stays where it was.
void hideCursor(Screen& screen);

// Puts `cell` at (row, column), as it is, leaving the cursor and the colours alone: a
// cell read with cellAt is given back this way.
void putCell(Screen& screen, int row, int column, Cell cell);

// Writes code-page-437 character codes at the cursor in the current colours: bytes
// taken from files, settings or keys. Every byte is a character, none is a control.
// Text past column 80 goes on at column 1 of the next row; the screen never scrolls.
void writeBytes(Screen& screen, std::string_view codes);

// Writes the program's own text, given in UTF-8 with the frame and line glyphs of
// the PC text screen ("┌", "═", "│", ...), as their code-page-437 codes.
void writeText(Screen& screen, std::string_view utf8);

// writeText at (row, column): the way the screens draw their fixed texts.
void writeAt(Screen& screen, int row, int column, std::string_view utf8);

// Moves the cursor to column 1 of the next row (it stays on row 25 at the bottom).
void writeLineEnd(Screen& screen);

// Clears rows 1 to 24 to blanks in the current colours and puts the cursor at (1, 1).
void clearScreen(Screen& screen);

// Reading back.
Cell cellAt(const Screen& screen, int row, int column);

// Code-page-437 conversions. toCp437 maps each UTF-8 character to the code of its
// glyph, the pictures of codes 1 to 31 and 127 included ('?' for one the code page
// lacks, and for a control); unicodeOf gives the glyph of a code, with codes 0 to 31
// and 127 shown as their code-page pictures (so a control byte is never sent raw).
std::string toCp437(std::string_view utf8);
char32_t unicodeOf(std::uint8_t code);

// The code whose glyph is the one UTF-8 character `character` (its whole text), also
// among the pictures of codes 1 to 31 and 127; -1 when the code page has no glyph for
// it or the text is not exactly one character. Plain ASCII letters are their own code.
int cp437CodeOf(std::string_view character);

// Appends the UTF-8 bytes of `c` to `out`.
void appendUtf8(std::string& out, char32_t c);
