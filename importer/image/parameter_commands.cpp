/*
 * Reads the commands that stand between "%" marks and changes the interpreter's state by them.
 * partsOf cuts a block at each "*"; macroBlock takes the whole block when it defines a macro,
 * stepAndRepeatPart picks out step and repeat, and parameterPart carries out the other codes. No
 * object is handed on from here. Order matters throughout: sizes, offsets and steps are converted
 * with the units in force when they are read, and a macro must be defined before an aperture uses
 * it.
 */
#include "importer/image/parameter_commands.h"

#include <charconv>
#include <cmath>

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole text must be a plain decimal number. from_chars takes no leading "+", so it is removed
// first; an exponent as in "1e3" is left over and refused, and "inf" or "nan", which from_chars
// does read, fail the last check.
bool number(std::string_view text, double& value) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Letters each followed by a number, as in "A0.5B1" or "X2Y3I0.5J1": the numbers of
// `letters` found, in `values`; false when something else stands there.
bool lettered(std::string_view text, std::string_view letters, double* values, bool* given) {
    // In "X2Y3I0.5J1" with the letters "XYIJ", X is found at 0, its number runs up to Y, and so
    // on, giving 2, 3, 0.5 and 1. A letter that is absent leaves the caller's default in `values`,
    // and an empty text is accepted with all defaults.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t which = letters.find(text[at]);
        // A letter may stand once only.
        if (which == std::string_view::npos || given[which]) return false;
        std::size_t end = at + 1;
        // A letter outside `letters` does not end the number, so it becomes part of it and
        // number() refuses it.
        while (end < text.size() && letters.find(text[end]) == std::string_view::npos)
            ++end;
        if (!number(text.substr(at + 1, end - at - 1), values[which])) return false;
        given[which] = true;
        at = end;
    }
    return true;
}

// Reads one definition, evaluates its macro if it has one, and binds the D-code to a new entry in
// the table of definitions. Earlier entries are never changed or removed, because D-codes and
// cached shapes refer to them by index.
void defineAperture(InterpreterState& in, std::string_view text) {
    if (text.empty() || text.front() != 'D') failHere(in, "an aperture definition begins ADD");
    int dcode = 0;
    ApertureDefinition definition;
    bool passable = false;
    const std::string problem =
        readApertureDefinition(text.substr(1), dcode, definition, in.macros, passable);
    // A passable problem is reported and the definition is still used, unless the reader gave no
    // D-code.
    if (!problem.empty() && !passable) failHere(in, problem);
    if (!problem.empty()) passOverHere(in, problem, problem);
    if (dcode == 0) return;  // passed over whole
    // Fixed at the definition: a later change of units does not resize this aperture.
    definition.unitScale = tenthMilsPer(in.state.units);
    // The flag keeps this to one report, however many apertures follow.
    if (!in.state.unitsSet && !in.formatWarned) {
        warnHere(in, "no units", "no unit statement (MO) before the first aperture: inch assumed");
        in.formatWarned = true;
    }
    if (definition.kind == Template::kMacro) {
        // The macro is looked up and evaluated now, so defining the macro again later leaves this
        // aperture as it is.
        definition.macro = in.macros.byName.at(definition.name);
        std::vector<std::string> notes;
        const std::string macroProblem = evaluateApertureMacro(
            in.macros.macros[static_cast<std::size_t>(definition.macro)], definition.values,
            definition.unitScale, definition.primitives, notes);
        if (!macroProblem.empty()) failHere(in, "macro " + definition.name + ": " + macroProblem);
        const std::string nothing = macroExposingNothing(definition.primitives);
        if (!nothing.empty()) passOverHere(in, nothing, "macro " + definition.name + ": " + nothing);
        for (const std::string& note : notes)
            warnHere(in, note, "macro " + definition.name + ": " + note);
    }
    const auto known = in.dcodes.find(dcode);
    if (known != in.dcodes.end()) {
        const ApertureDefinition& before =
            in.shapes.definitions[static_cast<std::size_t>(known->second)];
        // The scale is compared too, since the same numbers after a change of units mean another
        // size. An equal definition keeps its index, and with it the shapes already found.
        if (before.name == definition.name && before.values == definition.values &&
            before.unitScale == definition.unitScale) {
            return;  // the same again
        }
        warnHere(in, "defined again",
                 "D" + std::to_string(dcode) + " is defined again: the later definition holds");
    }
    in.dcodes[dcode] = static_cast<int>(in.shapes.definitions.size());
    in.shapes.definitions.push_back(std::move(definition));
    // Without this, a current or recently used D-code would go on with the shape of its earlier
    // definition.
    forgetDcode(in, dcode);
}

// `parts` are the statements after the name. As with apertures, a macro defined again gets a new
// entry and the name is pointed to it.
void defineMacro(InterpreterState& in, std::string_view name,
                 const std::vector<std::string_view>& parts) {
    name = trimmed(name);
    if (name.empty()) failHere(in, "the macro's name is missing");
    ApertureMacro macro;
    macro.name = std::string(name);
    std::size_t part = 0;
    // `part` counts from 0 and tells which statement failed; the report counts from 1.
    const std::string problem = readApertureMacro(parts, macro, part);
    if (!problem.empty())
        failHere(
            in, "macro " + macro.name + ", statement " + std::to_string(part + 1) + ": " + problem);
    if (name.find_first_of(" \t") != std::string_view::npos)
        warnHere(in, "macro name", "a macro name with blanks, which the format does not allow");
    if (in.macros.byName.count(macro.name) > 0) {
        warnHere(in, "macro again",
                 "macro " + macro.name + " is defined again: the later one holds");
    }
    in.macros.byName[macro.name] = static_cast<int>(in.macros.macros.size());
    in.macros.macros.push_back(std::move(macro));
}

// An empty text closes the innermost block; otherwise a new one opens within those already open.
// While any is open, prepareObject sends the objects to the innermost.
void apertureBlock(InterpreterState& in, std::string_view text) {
    if (text.empty()) {
        if (in.openBlocks.empty())
            failHere(in, "an aperture block closes (%AB*%) where none is open");
        in.openBlocks.pop_back();
        return;
    }
    if (text.front() != 'D') failHere(in, "an aperture block opens with ABD and its D-code");
    // Read as a long long so that a number too large for an int is still compared with the limit
    // before it is cast. D-codes below 10 are not apertures: D01 to D03 are the operations.
    long long dcode = 0;
    const auto [end, error] = std::from_chars(text.data() + 1, text.data() + text.size(), dcode);
    if (error != std::errc() || end != text.data() + text.size() || dcode < 10 ||
        dcode > 2147483647) {
        failHere(in, "an aperture block needs a D-code from 10");
    }
    ApertureDefinition definition;
    definition.kind = Template::kBlock;
    definition.name = "block D" + std::to_string(dcode);
    definition.block = static_cast<int>(in.blocks.size());
    in.blocks.emplace_back();
    // The D-code is known from the opening on, not from the close, so that flashAperture can
    // recognise a block flashed inside itself.
    in.dcodes[static_cast<int>(dcode)] = static_cast<int>(in.shapes.definitions.size());
    in.shapes.definitions.push_back(std::move(definition));
    in.openBlocks.push_back(static_cast<int>(in.blocks.size()) - 1);
    forgetDcode(in, static_cast<int>(dcode));
}

}  // namespace

namespace parameter_steps {

// Reads the numbers of copies and the steps without opening anything. An empty text gives 1 by 1
// with no steps, for which closeStepRepeat makes no further copies.
StepRepeatSize readStepRepeat(InterpreterState& in, std::string_view text) {
    if (!in.openBlocks.empty()) failHere(in, "step and repeat inside an aperture block");
    double values[4] = {1, 1, 0, 0};
    bool given[4] = {};
    if (!lettered(text, "XYIJ", values, given))
        failHere(in, "step and repeat reads SRX..Y..I..J..");
    if (values[0] != std::floor(values[0]) || values[1] != std::floor(values[1]) || values[0] < 1 ||
        values[1] < 1) {
        failHere(in, "step and repeat takes 1 or more copies along X and Y");
    }
    // Multiplied as doubles, so huge counts cannot overflow an int before they are refused. With
    // the default limit of 100000, 400 by 250 passes and 400 by 300 does not.
    if (values[0] * values[1] > static_cast<double>(in.limits.copies))
        failHere(in,
                 "step and repeat of more than " + std::to_string(in.limits.copies) + " copies");
    if (values[2] < 0 || values[3] < 0) failHere(in, "step and repeat takes steps of 0 or more");
    // With inches, I0.5 becomes 5000 tenths of a mil.
    const double unit = tenthMilsPer(in.state.units);
    return {static_cast<int>(values[0]), static_cast<int>(values[1]), values[2] * unit,
            values[3] * unit};
}

}  // namespace parameter_steps

namespace {

void setImageParameter(InterpreterState& in, ImageTransform& image, std::string_view code,
                       std::string_view body);

void imageParameter(InterpreterState& in, std::string_view code, std::string_view body) {
    setImageParameter(in, in.image, code, body);
    // Worked out anew after each change: emitObject has a short way for untransformed images,
    // which opens again when the transformation returns to the identity.
    in.imageTransformed = !isIdentity(in.image);
}

void setImageParameter(InterpreterState& in, ImageTransform& image, std::string_view code,
                       std::string_view body) {
    // The polarity is only recorded as a fact; the objects keep their own polarity, and the
    // transformation is not touched.
    if (code == "IP") {
        if (body == "POS") {
            in.facts.negativeImage = false;
        } else if (body == "NEG") {
            in.facts.negativeImage = true;
        } else {
            failHere(in, "image polarity is POS or NEG");
        }
    } else if (code == "AS") {
        if (body == "AXBY") {
            image.swapAxes = false;
        } else if (body == "AYBX") {
            image.swapAxes = true;
        } else {
            failHere(in, "axis select is AXBY or AYBX");
        }
    } else if (code == "MI") {
        // Both axes are set each time: MIA1 alone mirrors A and switches a mirror of B off.
        double values[2] = {0, 0};
        bool given[2] = {};
        if (!lettered(body, "AB", values, given) || (values[0] != 0 && values[0] != 1) ||
            (values[1] != 0 && values[1] != 1)) {
            failHere(in, "mirror image reads MIA0B0 with 0 or 1");
        }
        image.mirrorA = values[0] == 1;
        image.mirrorB = values[1] == 1;
    } else if (code == "SF") {
        // A factor left out is 1, not the one set before.
        double values[2] = {1, 1};
        bool given[2] = {};
        if (!lettered(body, "AB", values, given) || values[0] <= 0 || values[1] <= 0)
            failHere(in, "scale factor reads SFA..B.. with factors above 0");
        image.scaleA = values[0];
        image.scaleB = values[1];
        if (values[0] != values[1])
            warnHere(in, "unequal scale", "unequal scale factors: arcs stay circles");
    } else if (code == "OF") {
        double values[2] = {0, 0};
        bool given[2] = {};
        if (!lettered(body, "AB", values, given)) failHere(in, "offset reads OFA..B..");
        // Converted with the current units, so an MO that comes later does not move the image.
        image.offsetA = values[0] * tenthMilsPer(in.state.units);
        image.offsetB = values[1] * tenthMilsPer(in.state.units);
    } else if (code == "IR") {
        double value = 0;
        if (!number(body, value) || (value != 0 && value != 90 && value != 180 && value != 270))
            failHere(in, "image rotation is 0, 90, 180 or 270");
        // The cast loses nothing, as just four whole values get this far.
        image.rotation = static_cast<int>(value);
    }
}

// LM, LR and LS each replace their own part of the turn and leave the other two as they were; the
// turn is then built from all three.
void loadParameter(InterpreterState& in, std::string_view code, std::string_view body) {
    GraphicsState& s = in.state;
    if (code == "LP") {
        if (body != "D" && body != "C") failHere(in, "polarity is D or C");
        // Polarity does not alter an aperture's shape, so this returns before the shapes are
        // forgotten.
        s.dark = body == "D";
        return;
    }
    if (code == "LM") {
        if (body != "N" && body != "X" && body != "Y" && body != "XY")
            failHere(in, "mirroring is N, X, Y or XY");
        // X negates x; Y negates y, which is a mirror in x turned half way round; XY
        // negates both, the half turn alone.
        s.mirrorX = body == "X" || body == "Y";
        // For Y, the point (3, 2) is mirrored to (-3, 2) and turned to (3, -2).
        s.mirrorTurn = body == "Y" || body == "XY" ? 180 : 0;
    } else if (code == "LR") {
        double value = 0;
        if (!number(body, value)) failHere(in, "rotation reads LR and the degrees");
        // It adds to the half turn of the mirror: LMY with LR30 turns by 210 degrees.
        s.rotation = value;
    } else if (code == "LS") {
        double value = 0;
        if (!number(body, value) || value <= 0)
            failHere(in, "scaling reads LS and a factor above 0");
        s.scale = value;
    }
    // The mirror comes first, then the rotation; the scale is the same either way.
    s.apertureTurn = {s.mirrorX, s.mirrorTurn + s.rotation, s.scale};
    in.currentShape = -1;
    forgetShapes(in);
}

// Of all attributes only the file's function is kept: "TF.FileFunction,Copper,L1,Top" gives
// "Copper,L1,Top". The others pass without a report, as they do not change the image.
void attribute(InterpreterState& in, std::string_view code, std::string_view body) {
    constexpr std::string_view kFunction = ".FileFunction,";
    if (code == "TF" && body.substr(0, kFunction.size()) == kFunction)
        in.facts.fileFunction = std::string(body.substr(kFunction.size()));
}

}  // namespace

namespace parameter_steps {

// Carries out one part, its "*" already removed. Macros and step and repeat have no branch here
// and would be reported as unknown, so macroBlock and stepAndRepeatPart have to be asked first.
void parameterPart(InterpreterState& in, std::string_view part) {
    part = trimmed(part);
    if (part.empty()) return;
    if (part.size() < 2) {
        passOverHere(in, "unknown parameter", "unknown parameter block");
        return;
    }
    const std::string_view code = part.substr(0, 2);
    const std::string_view body = part.substr(2);
    if (code == "FS") {
        std::string assumed;
        const std::string problem = readFormatStatement(body, in.state.format, assumed);
        if (!problem.empty()) failHere(in, "format statement: " + problem);
        const std::string beyond = digitsBeyondTheFormat(in.state.format);
        if (!beyond.empty()) passOverHere(in, "format digits", "format statement: " + beyond);
        if (!assumed.empty()) warnHere(in, "format assumed", assumed);
        in.state.incremental = in.state.format.incremental;
        // Both the format and the units enter the steps, so FS and MO each renew them and may come
        // in either order.
        updateSteps(in.state);
        in.facts.format = formatDescription(in.state.format);
        if (in.state.format.incremental)
            warnHere(in, "incremental", "incremental coordinates, which the format deprecates");
    } else if (code == "MO") {
        if (body != "IN" && body != "MM") failHere(in, "units are IN or MM");
        in.state.units = body == "IN" ? Units::kInch : Units::kMillimetre;
        in.state.unitsSet = true;
        in.facts.units = body == "IN" ? "inch" : "millimetre";
        updateSteps(in.state);
    } else if (code == "AD") {
        defineAperture(in, body);
    } else if (code == "AB") {
        apertureBlock(in, body);
    } else if (code == "LP" || code == "LM" || code == "LR" || code == "LS") {
        loadParameter(in, code, body);
    } else if (code == "TF" || code == "TA" || code == "TO" || code == "TD") {
        attribute(in, code, body);
    } else if (code == "IP" || code == "AS" || code == "MI" || code == "SF" || code == "OF" ||
               code == "IR") {
        imageParameter(in, code, body);
    } else if (code == "IN" || code == "LN") {
        // The image's and the layer's names: no effect on the image.
    } else if (code == "IC") {
        if (body != "AS") failHere(in, "input code other than ASCII (ICAS)");
        warnHere(in, "input code",
                 "the historic input code statement ICAS: the file is read as ASCII");
    } else {
        // An unknown code is reported under one kind, with the code itself in the message.
        passOverHere(in, "unknown parameter", "unknown parameter block " + std::string(code));
    }
}

// `body` is set only when the answer is true. "SRX2Y3I0.5J1" gives "X2Y3I0.5J1", and a bare "SR"
// gives an empty body.
bool stepAndRepeatPart(std::string_view part, std::string_view& body) {
    part = trimmed(part);
    if (part.size() < 2 || part.substr(0, 2) != "SR") return false;
    body = part.substr(2);
    return true;
}

// "FSLAX24Y24*MOIN*" gives "FSLAX24Y24" and "MOIN". The parts are views into the command's text
// and must not outlive it. A block without any "*" gives no parts.
std::vector<std::string_view> partsOf(InterpreterState& in, const Command& command) {
    std::vector<std::string_view> parts;
    std::string_view text = command.text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t star = text.find('*', start);
        if (star == std::string_view::npos) {
            // Blanks after the last "*" are ignored; other text there is reported and not carried
            // out.
            if (!trimmed(text.substr(start)).empty())
                passOverHere(in, "last part", "text after the last \"*\" of a parameter block");
            break;
        }
        parts.push_back(text.substr(start, star - start));
        start = star + 1;
    }
    return parts;
}

// Needs at least one part, so the caller must rule out an empty list. The statements of a macro
// are separated by "*" as well, which is why a macro takes all parts of its block:
// "AMRING*1,1,$1,0,0*" defines RING with one statement.
bool macroBlock(InterpreterState& in, const std::vector<std::string_view>& parts) {
    const std::string_view first = trimmed(parts[0]);
    if (first.substr(0, 2) != "AM") return false;
    defineMacro(in, first.substr(2), std::vector<std::string_view>(parts.begin() + 1, parts.end()));
    return true;
}

}  // namespace parameter_steps
