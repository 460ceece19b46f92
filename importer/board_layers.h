// The layers of a board: what each file is (top copper, bottom overlay, drill, ...),
// found as the plot room would find it. A file's own TF.FileFunction says it first;
// else its name, by the conventions the common CAD programs name their files with (the
// table in kxd(1)); a drill file is told by its content, and plated or not by its
// header's TF.FileFunction or its name. A file neither names is "layer unknown": it is
// listed as such, never guessed.
#pragma once

#include <string>
#include <string_view>

struct FoundLayer {
    std::string function;  // a layer word of board_job.h; empty: this source names none
    std::string reason;    // why, for the report: "TF.FileFunction Copper,L1,Top", "name: -F_Cu"
};

// What a TF.FileFunction value ("Copper,L2,Inr", "Legend,Bot") makes of a layer. An inner
// layer is numbered from the top among the inner ones: L2 is "inner copper 1". A value
// that names no layer of the board order (a drawing, a drill map) gives no function.
FoundLayer layerOfFileFunction(std::string_view value);

// What the name of a Gerber file (with or without its folder) makes of it, by the table
// of kxd(1): KiCad's "-F_Cu" endings, the ".GTL" extensions, ".cmp" and the like, and
// the ".top" names of gEDA-style exports. Letters count in either case.
FoundLayer layerOfName(std::string_view fileName);

// A drill file's layer: "drill" (plated) or "drill non-plated", from the TF.FileFunction
// value of its header ("Plated,1,2,PTH", "NonPlated,1,2,NPTH"; empty when it has none),
// else its name ("-NPTH", "-PTH", the "unplated-drill" of gEDA-style exports), else plated.
FoundLayer drillLayer(std::string_view fileFunction, std::string_view fileName);

// The layer's place in the board's order, top to bottom: top copper, inner layers,
// bottom copper, overlays, masks, paste, outline, drill, then what is not known.
int boardOrder(std::string_view function);
int innerLayerNumber(std::string_view function);  // "inner copper 2": 2; otherwise 0

// A layer on the board's underside, whose film kpx plots mirrored so that it reads right
// from the side it lies on.
bool mirroredLayer(std::string_view function);

// True when `text` ends in `ending`, letters in either case (".GBRJOB" ends in ".gbrjob").
bool endsWithLetters(std::string_view text, std::string_view ending);
