// The tables of one ktx run: the eight layer slots, the output name and divisor
// typed in the form, the aperture D-codes the search found, and the shape of every
// D-code. They live for the whole run in one context, passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "gerber/parsed_block.h"
#include "platform/console.h"

inline constexpr int kLayerSlots = 8;
inline constexpr int kPadSlot = 6;  // the bottom layer: only its flashes become pads
inline constexpr int kShapeItems = 3 * kHighestDcode;  // numbers in "ktx.inf"

struct LayerEntry {
    std::string_view formLabel;
    int labelColumn;
    std::string_view statusLabel;
    std::string fileName;  // empty: the slot is unused
};

struct DcodeShape {
    float xSize = 0;  // track width, pad X size
    float ySize = 0;  // pad Y size
    float shape = 0;  // 1 Round, 2 Rectangular, 3 Oct, 4 Ellipse, 5 Targe, 6 Moire
};

struct KtxContext {
    explicit KtxContext(Console& console) : console(console) {}

    Console& console;
    // Slots 1..8; element 0 is not used, so slot numbers index directly.
    std::array<LayerEntry, kLayerSlots + 1> layers{{
        {"", 0, "", {}},
        {"Top    :", 6, "Top", {}},
        {"Mid 1  :", 6, "Mid 1", {}},
        {"Mid 2  :", 6, "Mid 2", {}},
        {"Mid 3  :", 6, "Mid 3", {}},
        {"Mid 4  :", 6, "Mid 4", {}},
        {"*Bottem :", 5, "Botttem", {}},
        {"Top Ovl:", 6, "Top over", {}},
        {"Bot Ovl:", 6, "Bot over", {}},
    }};
    std::string outputFileName;
    float coordinateDivisor = 0;

    // Positions 1..foundCount hold the aperture codes in order of first appearance.
    std::array<float, kHighestDcode + 1> foundDcodes{};
    int foundCount = 0;
    // The aperture in effect; carried from the search into the translation and from
    // one layer file to the next.
    float currentDcode = 0;

    std::array<DcodeShape, kHighestDcode + 1> dcodeShapes{};
};
