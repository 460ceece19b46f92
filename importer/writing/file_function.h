// What an X2 file says it is (TF.FileFunction), in the operator's terms: the row of
// ktx's layer form it belongs in, and whether kpx should plot it mirrored.
#pragma once

#include <string>
#include <string_view>

struct LayerAdvice {
    std::string slot;  // the form's label ("Top", "Mid 1", "*Bottem", "Top Ovl", ...), or empty
    bool mirror = false;
    std::string text;  // one line for the operator
};

// `function` is the attribute's value, such as "Copper,L2,Bot" or "Legend,Top"; empty
// when the file gives none.
LayerAdvice layerAdvice(std::string_view function);

// A drill file's: no row of the form; its film is plotted as the copper's top side is,
// not mirrored.
LayerAdvice drillLayerAdvice();
