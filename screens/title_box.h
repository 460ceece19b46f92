// The frame that every full screen of kpx and ktx starts from: a single-line box
// over the whole screen with the program's banner set into its top edge.
#pragma once

#include <string_view>

#include "platform/screen.h"

inline constexpr std::string_view kKpxBanner =
    "KELDAR VR Series Photoploter. K.PX V6.1 .Gerber Plot Progamme.";
inline constexpr std::string_view kKtxBanner =
    "KELDAR VR Series Photoploter. K.TX Ver 1.0 .Gerber File to PCB.";

// Clears the screen and draws the frame (columns 1 to 79, blue on light grey) with
// `banner` in red from (1, 9). Afterwards the colours are red on light grey and the
// cursor stands at (2, 1).
void drawTitleBox(Screen& screen, std::string_view banner);
