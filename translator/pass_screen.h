// What both ktx passes show for the layer file they read: a framed panel on the left
// with its title and labels, and the figures beside the labels.
//
// A pass keeps its figures in PassFigures and writes them into the screen when the
// terminal is due for a flush and at the end of every file, so a pass over a large
// file spends its time on the file; what the operator sees is the same.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "gerber/gerber_reader.h"
#include "platform/console.h"

// Draws the panel at column 3, 29 cells wide: the title row, a rule, `innerRows`
// empty rows and the bottom edge from row 2 down, with its shadow, and the title in
// bright white at (3, titleColumn). Leaves the colours at black on cyan.
void drawPassPanel(Screen& screen, std::string_view title, int titleColumn, int innerRows);

struct PassFigures {
    std::int64_t blockRecord = 1;  // readerRecord when the block in hand was taken
    std::int64_t fileLength = 0;
    std::optional<float> dcode;  // the aperture selected last in this file
    std::optional<std::int64_t> flashCount;
    std::optional<std::int64_t> trackCount;
    std::optional<float> x, y;  // the point reached
};

// Notes the reader's position at the start of a block; every 64 blocks looks whether
// the terminal is due and then shows the figures (through `show`) and flushes.
template <typename Show>
void passBlockStarts(Console& console, const GerberReader& reader, PassFigures& figures,
                     std::int64_t& blocks, Show show) {
    figures.blockRecord = reader.readerRecord;
    if ((++blocks & 63) == 0 && flushDue(console)) {
        show(console.screen, figures);
        flushIfDue(console);
    }
}

// The search pass's figures: progress at (6, 18), the D-code at (7, 19).
void showSearchFigures(Screen& screen, const PassFigures& figures);

// The translation's figures: progress at (6, 18), flashes (8, 18), tracks (9, 18),
// the D-code (10, 19), X (11, 18) and Y (12, 18).
void showTranslatingFigures(Screen& screen, const PassFigures& figures);
