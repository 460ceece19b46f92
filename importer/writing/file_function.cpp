/*
 * Turns the file function into advice on the form row, the mirroring and a line of text. Each
 * branch sets only the slot and the mirror flag, and the text is worded from those two at the end,
 * so they cannot disagree.
 */
#include "importer/writing/file_function.h"

#include <vector>

#include "importer/reading/comma_fields.h"
#include "importer/reading/import_diagnostics.h"

namespace {

int layerNumber(std::string_view field) {
    if (field.size() < 2 || field[0] != 'L') return 0;
    int number = 0;
    for (const char c : field.substr(1)) {
        // The limit is tested before the next digit is added, so the number stays at or below
        // 10009 and cannot overflow.
        if (c < '0' || c > '9' || number > 1000) return 0;
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

LayerAdvice layerAdvice(std::string_view function) {
    LayerAdvice advice;
    if (function.empty()) {
        advice.text = "the file does not say what layer it is (no TF.FileFunction)";
        return advice;
    }
    const std::vector<std::string_view> f = commaFields(function);
    const std::string_view kind = f[0];
    // The last field, and empty when there is only one, so that a lone kind is not taken for a
    // side.
    const std::string_view side = f.size() > 1 ? f.back() : std::string_view();
    // The film of a bottom layer is plotted mirrored, so that it reads right from the
    // side of the board it lies on.
    if (kind == "Copper" && f.size() >= 3) {
        const int layer = layerNumber(f[1]);
        if (f[2] == "Top") {
            advice.slot = "Top";
        } else if (f[2] == "Bot") {
            advice.slot = "*Bottem";
            advice.mirror = true;
        } else if (f[2] == "Inr" && layer >= 2 && layer <= 5) {
            // L2 to L5 become "Mid 1" to "Mid 4"; other inner layers leave the slot empty.
            advice.slot = "Mid " + std::to_string(layer - 1);
        }
    } else if (kind == "Legend" && (side == "Top" || side == "Bot")) {
        advice.slot = side == "Top" ? "Top Ovl" : "Bot Ovl";
        advice.mirror = side == "Bot";
    } else if (side == "Bot") {
        // Other kinds have no row, but a bottom side is still mirrored.
        advice.mirror = true;
    }
    advice.text = "file function " + shownText(function) + ": ";
    advice.text += advice.slot.empty() ? "no row of ktx's layer form"
                                       : "ktx's layer form row \"" + advice.slot + "\"";
    advice.text +=
        advice.mirror ? "; plot it with kpx mirrored" : "; plot it with kpx not mirrored";
    return advice;
}

LayerAdvice drillLayerAdvice() {
    LayerAdvice advice;
    advice.text = "a drill file: its drill film is plotted with kpx not mirrored";
    return advice;
}
