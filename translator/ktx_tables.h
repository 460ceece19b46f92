// The tables of one ktx run: the eight layer slots, the output name and divisor
// typed in the form, the aperture D-codes the search found, and the shape of every
// D-code. They live for the whole run in one context, passed by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/shape_file.h"
#include "gerber/parsed_block.h"
#include "platform/console.h"

inline constexpr int kLayerSlots = 8;
inline constexpr int kPadSlot = 6;  // the bottom layer: only its flashes become pads

struct LayerEntry {
    std::string_view formLabel;
    int labelColumn;
    std::string_view statusLabel;
    std::string fileName;  // empty: the slot is unused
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

    DcodeShapes dcodeShapes{};  // as "ktx.inf" holds them
};
