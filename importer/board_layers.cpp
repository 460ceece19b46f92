/*
 * Decides which board layer a file holds and records the evidence for it. Header attributes go
 * through layerOfFileFunction and file names through layerOfName, while drillLayer tries the
 * attribute first and then its own name endings. The answer is a layer word with a reason, and the
 * word is what boardOrder, innerLayerNumber and mirroredLayer work on afterwards. Attribute values
 * must match to the letter, whereas the marks in the name tables match in either case.
 */
#include "importer/board_layers.h"

#include <array>
#include <charconv>
#include <vector>

#include "formats/board_job.h"
#include "importer/reading/comma_fields.h"
#include "importer/reading/import_diagnostics.h"

namespace {

// Folds ASCII letters only and does not depend on the locale; other bytes compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n) {
        if (lower(a[n]) != lower(b[n])) return false;
    }
    return true;
}

// A whole number of at most four digits, the whole of `digits`; 0 otherwise.
int smallNumber(std::string_view digits) {
    // Four digits cannot overflow an int. A result of 0 also stands for a real "0", so callers
    // take only numbers above 0 as a layer.
    if (digits.empty() || digits.size() > 4) return 0;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && end == digits.data() + digits.size() ? number : 0;
}

std::string innerCopper(int number) {
    return std::string(kInnerCopper) + " " + std::to_string(number);
}

std::string_view baseName(std::string_view name) {
    // Without a slash the whole name is returned; with one, a dot in a folder's name can no longer
    // pass for the start of an extension.
    const std::size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The name's last extension, and the name before it; no extension for a name whose only
// dot opens it (".gbr" is a stem).
struct SplitName {
    // Both views point into the text given to splitName, so they hold only as long as that text
    // does.
    std::string_view stem;
    std::string_view extension;  // without the dot
};

SplitName splitName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

// The extensions a Gerber file carries whatever it holds: the layer is said before them.
bool plainGerberExtension(std::string_view extension) {
    for (const std::string_view plain : {"gbr", "ger", "pho", "art", "gbx"}) {
        if (sameLetters(extension, plain)) return true;
    }
    return false;
}

struct NamedLayer {
    std::string_view mark;
    std::string_view function;
};

// KiCad's endings of the name (before the extension), as its plot dialog writes them.
constexpr std::array kKicadEndings{
    NamedLayer{"-F_Cu", kTopCopper},          NamedLayer{"-B_Cu", kBottomCopper},
    NamedLayer{"-F_SilkS", kTopOverlay},      NamedLayer{"-B_SilkS", kBottomOverlay},
    NamedLayer{"-F_Silkscreen", kTopOverlay}, NamedLayer{"-B_Silkscreen", kBottomOverlay},
    NamedLayer{"-F_Mask", kTopMask},          NamedLayer{"-B_Mask", kBottomMask},
    NamedLayer{"-F_Paste", kTopPaste},        NamedLayer{"-B_Paste", kBottomPaste},
    NamedLayer{"-Edge_Cuts", kOutline},
};

// Extensions that say the layer: the three-letter ones most CAD programs write, the ones
// of the older programs (.cmp for the component side, .sol for the solder side), and the
// whole-word names of gEDA-style exports ("board.topsilk.gbr").
constexpr std::array kExtensions{
    NamedLayer{"GTL", kTopCopper},      NamedLayer{"GBL", kBottomCopper},
    NamedLayer{"GTO", kTopOverlay},     NamedLayer{"GBO", kBottomOverlay},
    NamedLayer{"GTS", kTopMask},        NamedLayer{"GBS", kBottomMask},
    NamedLayer{"GTP", kTopPaste},       NamedLayer{"GBP", kBottomPaste},
    NamedLayer{"GKO", kOutline},        NamedLayer{"GM1", kOutline},
    NamedLayer{"cmp", kTopCopper},      NamedLayer{"sol", kBottomCopper},
    NamedLayer{"plc", kTopOverlay},     NamedLayer{"pls", kBottomOverlay},
    NamedLayer{"stc", kTopMask},        NamedLayer{"sts", kBottomMask},
    NamedLayer{"crc", kTopPaste},       NamedLayer{"crs", kBottomPaste},
    NamedLayer{"top", kTopCopper},      NamedLayer{"bottom", kBottomCopper},
    NamedLayer{"topsilk", kTopOverlay}, NamedLayer{"bottomsilk", kBottomOverlay},
    NamedLayer{"topmask", kTopMask},    NamedLayer{"bottommask", kBottomMask},
    NamedLayer{"toppaste", kTopPaste},  NamedLayer{"bottompaste", kBottomPaste},
    NamedLayer{"outline", kOutline},
};

// Copies both views into strings, which lets callers pass a temporary such as the result of
// innerCopper.
FoundLayer byName(std::string_view function, std::string_view mark) {
    return {std::string(function), "name: " + std::string(mark)};
}

// "-In2_Cu": KiCad's second inner layer.
int kicadInnerLayer(std::string_view stem) {
    const std::size_t dash = stem.rfind("-In");
    if (dash == std::string_view::npos || !endsWithLetters(stem, "_Cu")) return 0;
    // Cuts out what stands between "-In" and "_Cu". In "demo-In12_Cu" the dash is at 4 and the
    // size is 12, so two characters from 7 on give "12". The two marks cannot overlap, so the
    // length never drops below zero; "-In_Cu" leaves an empty text and gives 0.
    return smallNumber(stem.substr(dash + 3, stem.size() - dash - 3 - 3));
}

// ".G2": the second inner (mid) layer, in the extensions that say the layer.
int innerExtension(std::string_view extension) {
    if (extension.size() < 2 || lower(extension[0]) != 'g') return 0;
    // "GTL" or "gbr" also start with a g, but their rest is no number and gives 0.
    return smallNumber(extension.substr(1));
}

}  // namespace

FoundLayer layerOfFileFunction(std::string_view value) {
    FoundLayer found;
    found.reason = "TF.FileFunction " + shownText(value);
    const std::vector<std::string_view> f = commaFields(value);
    // Needs commaFields to return at least one field. The reason is already set by now, so a value
    // that names no layer still comes back with its reason and an empty function.
    const std::string_view kind = f[0];
    // The side is the last field; a lone "Legend" has no side and so names no layer.
    const std::string_view side = f.size() > 1 ? f.back() : std::string_view();
    const auto sided = [&](std::string_view top, std::string_view bottom) {
        if (side == "Top") found.function = top;
        if (side == "Bot") found.function = bottom;
    };
    // Copper reads its third field, not the last, because a further one may follow, as in
    // "Copper,L3,Inr,Plane".
    if (kind == "Copper" && f.size() >= 3) {
        if (f[2] == "Top") found.function = kTopCopper;
        if (f[2] == "Bot") found.function = kBottomCopper;
        const int layer = f[1].size() > 1 && f[1][0] == 'L' ? smallNumber(f[1].substr(1)) : 0;
        // L1 is the top copper, so inner numbers start at L2: "L3" gives "inner copper 2", and
        // "L1" with "Inr" gives nothing.
        if (f[2] == "Inr" && layer >= 2) found.function = innerCopper(layer - 1);
    } else if (kind == "Legend") {
        sided(kTopOverlay, kBottomOverlay);
    } else if (kind == "Soldermask") {
        sided(kTopMask, kBottomMask);
    } else if (kind == "Paste") {
        sided(kTopPaste, kBottomPaste);
    } else if (kind == "Profile") {
        found.function = kOutline;
    } else if (kind == "Plated") {
        found.function = kDrill;
    } else if (kind == "NonPlated") {
        found.function = kDrillNonPlated;
    }
    return found;
}

FoundLayer layerOfName(std::string_view fileName) {
    SplitName name = splitName(baseName(fileName));
    // The first round looks at the name without its last extension and at that extension. If this
    // is a plain Gerber one, a second round looks one extension deeper: "board.topsilk.gbr"
    // becomes "board.topsilk", whose extension names the layer. Two rounds are the limit, so
    // "board.GBR.gbr" ends with no layer.
    for (int round = 0; round < 2; ++round) {
        for (const NamedLayer& ending : kKicadEndings) {
            // Endings are tried before the extension is looked at, so "demo-F_Cu" is found without
            // one. The reason shows the table's spelling, while an extension is quoted as the file
            // has it.
            if (endsWithLetters(name.stem, ending.mark)) return byName(ending.function, ending.mark);
        }
        if (const int inner = kicadInnerLayer(name.stem); inner > 0) {
            const std::size_t dash = name.stem.rfind("-In");
            return byName(innerCopper(inner), name.stem.substr(dash));
        }
        if (name.extension.empty()) break;
        for (const NamedLayer& extension : kExtensions) {
            if (sameLetters(name.extension, extension.mark))
                return byName(extension.function, "." + std::string(name.extension));
        }
        if (const int inner = innerExtension(name.extension); inner > 0)
            return byName(innerCopper(inner), "." + std::string(name.extension));
        // "board.topsilk.gbr", "board-F_Cu.gbr": the layer is said before the extension.
        if (!plainGerberExtension(name.extension)) break;
        name = splitName(name.stem);
    }
    return {};
}

FoundLayer drillLayer(std::string_view fileFunction, std::string_view fileName) {
    if (!fileFunction.empty()) {
        FoundLayer found = layerOfFileFunction(fileFunction);
        // A header that names something other than a drill layer, such as "Drillmap", does not
        // settle the matter, and the name is asked next.
        if (found.function == kDrill || found.function == kDrillNonPlated) return found;
    }
    const std::string_view stem = splitName(baseName(fileName)).stem;
    if (endsWithLetters(stem, "-NPTH")) return byName(kDrillNonPlated, "-NPTH");
    if (endsWithLetters(stem, "unplated-drill")) return byName(kDrillNonPlated, "unplated-drill");
    if (endsWithLetters(stem, "-PTH")) return byName(kDrill, "-PTH");
    return {std::string(kDrill), "plated, as neither its header nor its name says otherwise"};
}

int innerLayerNumber(std::string_view function) {
    // The size test comes first so that the index below stays inside the text and at least one
    // character follows the blank.
    if (function.size() <= kInnerCopper.size() + 1 || !function.starts_with(kInnerCopper) ||
        function[kInnerCopper.size()] != ' ')
        return 0;
    return smallNumber(function.substr(kInnerCopper.size() + 1));
}

int boardOrder(std::string_view function) {
    if (function == kTopCopper) return 0;
    // All inner layers share place 1; innerLayerNumber tells them apart.
    if (innerLayerNumber(function) > 0) return 1;
    constexpr std::array<std::string_view, 11> kBelow{
        kBottomCopper, kTopOverlay, kBottomOverlay, kTopMask, kBottomMask,     kTopPaste,
        kBottomPaste,  kOutline,    kDrill,         kDrillNonPlated, kLayerUnknown};
    for (std::size_t n = 0; n < kBelow.size(); ++n) {
        // The position in the table is the order: bottom copper gets 2, kLayerUnknown 12, and a
        // word not listed at all 13.
        if (function == kBelow[n]) return 2 + static_cast<int>(n);
    }
    return 2 + static_cast<int>(kBelow.size());
}

bool mirroredLayer(std::string_view function) {
    return function == kBottomCopper || function == kBottomOverlay || function == kBottomMask ||
           function == kBottomPaste;
}

bool endsWithLetters(std::string_view text, std::string_view ending) {
    // The size test keeps the subtraction from wrapping around when the ending is longer than the
    // text.
    return text.size() >= ending.size() &&
           sameLetters(text.substr(text.size() - ending.size()), ending);
}
