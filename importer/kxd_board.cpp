/*
 * Turns a set of Gerber and drill files into one board folder: two flat files and an aperture list
 * for each layer, a shape file, a D-code file when a wheel is given, and a board job that ties
 * them together. runBoard wraps buildBoard, which gathers the sources, chooses output names,
 * checks them against the inputs, and only then converts layer by layer. One BoardRun lives
 * through all conversions, so the layers share one shape table and one table of pad kinds. The
 * converted files are held back and committed together. Sorting, plot times and the job come after
 * that commit, because they work on finished layers and on files already in place.
 */
#include "importer/kxd_board.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "formats/board_job.h"
#include "formats/dcode_file.h"
#include "formats/plot_time.h"
#include "formats/shape_file.h"
#include "formats/wheel_file.h"
#include "gerber/file_start.h"
#include "importer/board_layers.h"
#include "importer/conversion.h"
#include "importer/gerber_job_file.h"
#include "importer/kxd_outputs.h"
#include "importer/kxd_run.h"
#include "importer/painting/ktx_shapes.h"
#include "importer/writing/aperture_list.h"
#include "importer/writing/dcode_matching.h"
#include "importer/writing/file_function.h"
#include "importer/writing/plot_estimate.h"
#include "platform/error_report.h"
#include "platform/record_file.h"
#include "platform/replacement_file.h"

namespace {

constexpr const char* kReadStep = "reading the board's files";
constexpr int kListRows = 16;  // the rows of kpx's plot-file list

// A usage error found while the inputs are looked at: reported as kxd reports one.
struct BoardUsage {
    std::string text;
};

std::string baseName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// "jobs/b.gbrjob" gives "jobs", "/b.gbrjob" gives "/", and a bare "b.gbrjob" gives ".", which
// joined then drops again so that the name stays as short as it was typed.
std::string folderOf(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder == ".") return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The name without its last extension; a name whose only dot opens it keeps it.
std::string stemOf(const std::string& name) {
    // Takes a name without its folder, since a dot in a folder's name would count as well. Only
    // the last extension goes: "amp.top.gbr" gives "amp.top", while ".gbr" stays whole rather than
    // becoming empty.
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// One file of the board, as the inputs name it.
struct LayerSource {
    std::string file;          // as the report names it: the input, or its folder and name
    std::string jobFunction;   // the FileFunction a Gerber job file gives it
    std::string jobFile;       // that job file
    bool drill = false;        // told by its content
};

struct BoardSources {
    std::vector<LayerSource> layers;
    std::string projectName;  // a Gerber job file's
    // The input folders as given. checkOutputs refuses to write the board into one of them.
    std::vector<std::string> folders;
};

// A name that stat cannot reach counts as no folder, so buildBoard hands it to
// SourceGathering::add as a file.
bool isFolder(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Told by the name alone, before anything is opened, so that a job file is never sorted by its
// content as a Gerber or drill file would be.
bool isGerberJobFile(const std::string& name) { return endsWithLetters(name, ".gbrjob"); }

FileStart fileStartOf(const std::string& name) {
    RecordFile file = openRecordFile(name, kReadStep);
    return readFileStart(file);
}

bool drillStart(const FileStart& start) {
    return start.kind == FileStartKind::kDrillHeader || start.kind == FileStartKind::kDrillTool ||
           start.kind == FileStartKind::kDrillHole;
}

// Collects the layers in the order the inputs bring them. That order matters later: it decides
// which of two equal names gets a number added, which layer's pad kind stands, and how layers of
// equal place are listed.
class SourceGathering {
  public:
    SourceGathering(BoardSources& sources, std::ostream& out) : sources_(sources), out_(out) {}

    void add(const std::string& name, bool fromFolder) {
        if (isGerberJobFile(name)) {
            readJob(name);
            return;
        }
        // A file named directly, or by a job file, becomes a layer whatever its start looks like.
        // Only files found by scanning a folder are passed over, since a folder may well hold
        // other things.
        const FileStart start = fileStartOf(name);
        if (fromFolder) {
            struct stat status {};
            if (::stat(name.c_str(), &status) == 0 && status.st_size == 0) {
                out_ << "kxd: passed over " << name << ": an empty file\n";
                return;
            }
            if (start.kind == FileStartKind::kNotGerber) {
                out_ << "kxd: passed over " << name << ": neither a Gerber nor a drill file\n";
                return;
            }
        }
        LayerSource& layer = layerOf(name);
        // Only the drill mark is set here. If a job file has already made this entry, its
        // jobFunction and jobFile stay, so it makes no difference whether the job or the file
        // itself comes first.
        layer.drill = drillStart(start);
    }

    void addFolder(const std::string& folder) {
        sources_.folders.push_back(folder);
        std::vector<std::string> names;
        std::error_code failed;
        std::filesystem::directory_iterator entries(folder, failed);
        if (failed) {
            throw FatalError(ErrorCode::kCannotRead, folder, failed.message(),
                             "reading the board's folder");
        }
        for (const std::filesystem::directory_entry& entry : entries) {
            std::error_code unknown;
            // Folders inside the folder are not entered, and an entry whose type cannot be found
            // out is left out instead of ending the run.
            if (entry.is_regular_file(unknown)) names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no fixed order. Sorting makes the layers, and with them the
        // output names and reports, come out the same on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            add(joined(folder, name), true);
    }

  private:
    // The entry of a file, one for each file however many inputs name it.
    LayerSource& layerOf(const std::string& name) {
        // The entry keeps the name under which the file first came. The reference returned points
        // into the vector and holds only until the next layer is added.
        for (LayerSource& layer : sources_.layers) {
            if (sameFile(layer.file, name)) return layer;
        }
        sources_.layers.push_back(LayerSource{name, {}, {}, false});
        return sources_.layers.back();
    }

    void readJob(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        if (!in) throw systemError(ErrorCode::kCannotOpen, name, errno, "reading the Gerber job file");
        GerberJob job;
        const std::string problem = readGerberJob(in, job);
        if (!problem.empty()) {
            throw FatalError(ErrorCode::kCannotRead, name, problem,
                             "reading the Gerber job file");
        }
        // With several job files the last one that has a project name decides the board's name;
        // one without a name leaves the earlier name alone.
        if (!job.projectName.empty()) sources_.projectName = job.projectName;
        for (const GerberJobLayer& file : job.files) {
            // Relative paths count from the job file's own folder, not from the working directory:
            // "jobs/b.gbrjob" listing "top.gbr" leads to "jobs/top.gbr".
            const std::string path =
                file.path.front() == '/' ? file.path : joined(folderOf(name), file.path);
            const FileStart start = fileStartOf(path);
            LayerSource& layer = layerOf(path);
            layer.drill = drillStart(start);
            // This overwrites what an earlier job file said of the same file, so the last job to
            // list it gives both the function and the name shown as its reason.
            layer.jobFunction = file.fileFunction;
            layer.jobFile = name;
        }
    }

    BoardSources& sources_;
    std::ostream& out_;
};

// The TF.FileFunction a drill file's header gives in a comment, as CAD programs write it
// ("; #@! TF.FileFunction,Plated,1,2,PTH"); empty when the header gives none. Only the
// header is read, a line at a time.
std::string drillFileFunction(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    constexpr std::string_view kFunction = "TF.FileFunction,";
    char line[1024];
    // The search is bounded so that a large file without a header end is not read through: it
    // stops after 1000 lines, or at a line of 1024 characters or more, which makes getline fail.
    for (int count = 0; count < 1000 && in.getline(line, sizeof line); ++count) {
        std::string_view text(line);
        // Trailing carriage returns and blanks go first. Otherwise a file with CR LF line ends
        // would never match "%" or "M95", and the function returned would end in a stray
        // character.
        while (!text.empty() && (text.back() == '\r' || text.back() == ' '))
            text.remove_suffix(1);
        if (text == "%" || text == "M95") break;
        if (text.empty() || text.front() != ';') continue;
        const std::size_t at = text.find(kFunction);
        if (at != std::string_view::npos) return std::string(text.substr(at + kFunction.size()));
    }
    return {};
}

// What a converted layer is, and why.
FoundLayer findLayer(const LayerSource& source, const std::string& fileFunction) {
    // For a drill file the job file's function wins over the header comment, and the file's name
    // is only handed on to drillLayer. For a Gerber file the order is its own FileFunction, then
    // the job file's, then the name.
    if (source.drill) {
        const std::string function =
            source.jobFunction.empty() ? drillFileFunction(source.file) : source.jobFunction;
        FoundLayer found = drillLayer(function, source.file);
        found.reason = "a drill file by its content; " + found.reason;
        return found;
    }
    // Builds up the reasons why earlier sources failed, so that an unknown layer's report shows
    // everything that was tried. It is dropped as soon as a later source names a layer.
    std::string passed;  // what gave no layer
    if (!fileFunction.empty()) {
        const FoundLayer found = layerOfFileFunction(fileFunction);
        if (!found.function.empty()) return found;
        passed = found.reason + " names no layer of the board; ";
    }
    if (!source.jobFunction.empty()) {
        FoundLayer found = layerOfFileFunction(source.jobFunction);
        found.reason = "FileFunction " + shownText(source.jobFunction) + " in " + source.jobFile;
        if (!found.function.empty()) return found;
        passed += found.reason + " names no layer of the board; ";
    }
    const FoundLayer byName = layerOfName(source.file);
    if (!byName.function.empty()) return byName;
    if (passed.empty()) passed = "no TF.FileFunction; ";
    return {std::string(kLayerUnknown),
            passed + "the name follows none of the conventions kxd(1) lists"};
}

// The names of the layers' outputs: each file's name without its extension, or where two
// files would share one (board.GTL, board.GBL), with its extension after a "-".
std::vector<std::string> outputStems(const std::vector<LayerSource>& layers) {
    // The first pass counts the stems, the second gives them out, so that both files of a clash
    // get their extension and not just the later one.
    std::map<std::string, int> uses;
    for (const LayerSource& layer : layers)
        ++uses[stemOf(baseName(layer.file))];
    std::vector<std::string> stems;
    std::set<std::string> taken;
    for (const LayerSource& layer : layers) {
        const std::string base = baseName(layer.file);
        std::string stem = stemOf(base);
        // board.GTL and board.GBL become "board-GTL" and "board-GBL"; the +1 skips the dot. A file
        // without an extension has nothing to add and keeps its stem.
        if (uses[stem] > 1 && stem != base) stem += "-" + base.substr(stem.size() + 1);
        const std::string first = stem;
        // Catches what the extension cannot tell apart: a/top.gbr and b/top.gbr both reach
        // "top-gbr", and the second becomes "top-gbr-2". The loop always starts from the first
        // form, so numbers do not pile up as "-2-3".
        for (int n = 2; taken.count(stem) != 0; ++n)
            stem = first + "-" + std::to_string(n);
        taken.insert(stem);
        stems.push_back(stem);
    }
    return stems;
}

std::string millimetres(double tenthMils) {
    char text[32];
    // Tenths of a mil to millimetres: 157.48 gives 0.3999992, printed as "0.400" and cut to "0.4".
    // The zeros are stripped before the point; since three decimals are always printed, the point
    // stops the loop and "10.000" becomes "10", not "1".
    std::snprintf(text, sizeof text, "%.3f", tenthMils * 25.4 / 10000);
    std::string shown = text;
    while (shown.back() == '0')
        shown.pop_back();
    if (shown.back() == '.') shown.pop_back();
    return shown;
}

// A drill film's tools: "D10 0.4 mm (15.748 mil): 1 hole; D11 1 mm (39.3701 mil): 6 holes".
std::string drillToolsText(const FlatWriter& writer) {
    std::string text;
    // codeShapes holds indexes that serve both shapes and uses, so the two must stay parallel. The
    // D-code itself is in the use, not in the index.
    for (const int index : writer.codeShapes) {
        const ApertureShape& shape = writer.shapes->shapes[static_cast<std::size_t>(index)];
        const ShapeUse& use = writer.uses[static_cast<std::size_t>(index)];
        text += text.empty() ? "" : "; ";
        text += "D" + std::to_string(use.code) + " " + millimetres(shape.xSize) + " mm (" +
                milsText(shape.xSize) + " mil): " + counted(use.flashes, "hole", "holes");
        if (use.strokes > 0) text += ", " + counted(use.strokes, "slot", "slots");
    }
    return text.empty() ? "no holes" : text;
}

// A layer converted and waiting for its files to be put in place.
struct ConvertedLayer {
    LayerSource source;
    FoundLayer found;
    std::string stem;
    long long blocks = 0;
    std::size_t codes = 0;
    std::optional<PlotEstimate> plot;  // counted as written; with a wheel, read back later
    // Stays empty for a layer that is not a drill film, and buildBoard then prints no tools line.
    // A drill film without tools has the text "no holes" instead.
    std::string drillTools;
};

// The entries of ktx's table for the flat file's D-codes, as the single run sets them.
void enterShapes(const FlatWriter& writer, DcodeShapes& table) {
    for (const int index : writer.codeShapes) {
        const ApertureShape& shape = writer.shapes->shapes[static_cast<std::size_t>(index)];
        // The table is indexed by D-code, so a later layer that uses the same code overwrites the
        // entry of an earlier one.
        table[static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code)] =
            ktxShapeOf(shape, *writer.shapes);
    }
}

// What the conversions of one board share. The references and the wheel belong to the caller and
// must outlive it; in buildBoard they do.
struct BoardRun {
    BoardRun(const KxdOptions& options, std::ostream& out, std::ostream& errors)
        : options(options), out(out), errors(errors) {}

    const KxdOptions& options;
    std::ostream& out;
    std::ostream& errors;
    // Null when no wheel was given; convertLayer then matches no pad kinds and takes the plot
    // estimate counted while writing.
    const Wheel* wheel = nullptr;
    DcodeShapes table{};
    DcodeTable kinds{};
    // For each D-code, the last layer that agreed on its kind; empty while no layer has set one.
    // The kind itself cannot show this, since an unset entry is zero too.
    std::vector<std::string> kindSetBy = std::vector<std::string>(kHighestDcode + 1);
    // Finished files not yet in place. They gather here until buildBoard commits them all, so a
    // conversion that fails by an exception comes before any of them is committed.
    std::vector<ReplacementFile> files;
    std::vector<std::string> mismatches;

    std::string outPath(const std::string& name) const { return joined(options.board, name); }

    void convertOne(const std::string& source, const std::string& flatName, bool segments,
                    const std::function<void(Conversion&)>& done) {
        ConversionSettings settings = conversionSettings(options, wheel);
        settings.sourceName = source;
        settings.segments = segments;
        // The second reading of a file finds what the first one reported.
        settings.warnings = segments ? nullptr : &errors;
        Conversion conversion(settings);
        conversion.writer.ktxShapes = &table;
        const std::string target = outPath(flatName);
        ReplacementFile flat = beginReplacement(target, "writing the flat file");
        conversion.writer.file = &flat;
        // A restart assigns a fresh file to the same variable, so the pointer the writer was given
        // stays good. The lambda and the pointer both refer to this local, so the conversion must
        // not outlive the function.
        conversion.restartFile = [&] { flat = beginReplacement(target, "writing the flat file"); };
        convert(
            conversion, [&] { return openRecordFile(source, kReadStep); }, settings);
        if (!segments) reportRepeatedWarnings(conversion.diagnostics);
        enterShapes(conversion.writer, table);
        // Must run before the file is moved away and while the conversion still exists, because
        // the callbacks read the writer's counts and shapes from it.
        done(conversion);
        files.push_back(std::move(flat));
    }

    ConvertedLayer convertLayer(const LayerSource& source, const std::string& stem) {
        ConvertedLayer layer;
        layer.source = source;
        layer.stem = stem;
        // The first reading gives everything the report and the aperture list need. findLayer has
        // to wait for it, since the Gerber file's own FileFunction is known only once the file has
        // been converted.
        convertOne(source.file, stem + ".274", false, [&](Conversion& conversion) {
            const FlatWriter& writer = conversion.writer;
            layer.found = findLayer(source, conversion.record.facts.fileFunction);
            layer.blocks = writer.blocks;
            layer.codes = writer.codeShapes.size();
            if (source.drill) layer.drillTools = drillToolsText(writer);
            const LayerAdvice advice = source.drill ? drillLayerAdvice()
                                                    : layerAdvice(conversion.record.facts.fileFunction);
            ReplacementFile list = beginReplacement(outPath(stem + ".apt"), "writing the aperture list");
            writeLines(list, apertureListText(writer, conversion.painting, stem + ".274", advice));
            files.push_back(std::move(list));
            // With a wheel the estimate has to wait: the pad kinds are complete only after the
            // last layer, so buildBoard works it out from the written file.
            if (wheel != nullptr) {
                matchKinds(writer, source.file);
            } else if (writer.plot != nullptr) {
                layer.plot = finishStreamedPlot(*writer.plot);
            }
        });
        // The second reading writes the form in segments that the job names as translateFile. Its
        // callback is empty because the counts, list and pad kinds were taken from the first.
        convertOne(source.file, stem + ".ktx.274", true, [](Conversion&) {});
        return layer;
    }

    // The pad kinds of the layer's D-codes from the wheel. A D-code is one aperture on
    // every layer, so its kind is too; one that another layer matched to another class
    // (two apertures of one size and shape for ktx, told apart by the wheel) is reported.
    void matchKinds(const FlatWriter& writer, const std::string& source) {
        const DcodeFilePlan plan = matchWheel(writer, *wheel);
        for (const int index : writer.codeShapes) {
            const auto code =
                static_cast<std::size_t>(writer.uses[static_cast<std::size_t>(index)].code);
            const auto kind = static_cast<float>(plan.kinds[code]);
            // The first kind set for a code stands. If one layer gives D12 kind 3 and the next
            // gives 5, the second is reported and the table keeps 3. Layers that agree only move
            // the name in kindSetBy on to the latest.
            if (!kindSetBy[code].empty() && kinds[code] != kind) {
                errors << "kxd: " << source << ": D" << code << " matches pad kind " << kind
                       << " on the wheel, on " << kindSetBy[code] << " kind " << kinds[code]
                       << "; the D-code file keeps " << kinds[code] << "\n";
                continue;
            }
            kinds[code] = kind;
            kindSetBy[code] = source;
        }
        for (const std::string& mismatch : plan.mismatches)
            mismatches.push_back(source + ": " + mismatch);
    }
};

// A layer's place: the board's order, inner layers by their number, files in the order
// they came otherwise.
bool boardBefore(const ConvertedLayer& a, const ConvertedLayer& b) {
    // Layers equal in both numbers compare as neither before the other, so the input order
    // survives only because the caller uses a stable sort.
    const int first = boardOrder(a.found.function);
    const int second = boardOrder(b.found.function);
    if (first != second) return first < second;
    return innerLayerNumber(a.found.function) < innerLayerNumber(b.found.function);
}

// Runs before the board's folder is made, so a usage error leaves nothing behind. The output names
// built here must match those that convertLayer and buildBoard write; a new kind of output has to
// be added in both places.
void checkOutputs(const KxdOptions& options, const BoardSources& sources,
                  const std::vector<std::string>& stems) {
    for (const std::string& folder : sources.folders) {
        if (sameFile(folder, options.board)) {
            throw BoardUsage{"the board's folder \"" + options.board + "\" is the input folder \"" +
                             folder + "\": its outputs would be read as layers the next time"};
        }
    }
    std::vector<std::string> outputs = {kBoardJobName, kShapeFileName};
    if (!options.dcodeFile.empty()) outputs.push_back(options.dcodeFile);
    for (const std::string& stem : stems) {
        for (const char* extension : {".274", ".ktx.274", ".apt"})
            outputs.push_back(stem + extension);
    }
    std::vector<std::string> inputs;
    for (const LayerSource& layer : sources.layers)
        inputs.push_back(layer.file);
    if (!options.wheel.empty()) inputs.push_back(options.wheel);
    for (const std::string& output : outputs) {
        const std::string path = joined(options.board, output);
        for (const std::string& input : inputs) {
            if (sameFile(path, input))
                throw BoardUsage{"the output \"" + path + "\" would replace the input \"" + input + "\""};
        }
    }
}

float dcodeFileNumber(const std::string& name) {
    // Reads the two digits at positions 7 and 8, so "0" and "4" give 4. A name that is not empty
    // must have at least nine characters with digits there; without a D-code file the number is 1.
    return name.empty() ? 1.0F : static_cast<float>((name[7] - '0') * 10 + (name[8] - '0'));
}

// Returns 0 when the board is written and 1 for a failure it has reported itself. Other failures
// leave as exceptions for runBoard to turn into a message and a code.
int buildBoard(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    Wheel wheel;
    if (!readWheelOption(options, wheel, errors)) return 1;
    BoardSources sources;
    SourceGathering gathering(sources, out);
    for (const std::string& input : options.inputs) {
        if (isFolder(input)) {
            gathering.addFolder(input);
        } else {
            gathering.add(input, false);
        }
    }
    if (sources.layers.empty()) {
        errors << "kxd: no Gerber or drill file among the board's inputs\n";
        return 1;
    }
    const std::vector<std::string> stems = outputStems(sources.layers);
    checkOutputs(options, sources, stems);

    std::error_code failed;
    // A folder that already exists is no error here, so a board can be built again over its
    // earlier outputs.
    std::filesystem::create_directories(options.board, failed);
    if (failed) {
        throw FatalError(ErrorCode::kCannotWrite, options.board, failed.message(),
                         "making the board's folder");
    }
    BoardRun run(options, out, errors);
    if (!options.wheel.empty()) run.wheel = &wheel;
    std::vector<ConvertedLayer> layers;
    for (std::size_t n = 0; n < sources.layers.size(); ++n)
        layers.push_back(run.convertLayer(sources.layers[n], stems[n]));

    // The shape table and the pad kinds are complete only now that every layer has gone through,
    // so their files cannot be written sooner.
    run.files.push_back(writeShapeFile(run.outPath(kShapeFileName), run.table));
    if (!options.wheel.empty()) {
        keepHolePassEntry(run.kinds, wheel);
        run.files.push_back(writeDcodeFile(run.outPath(options.dcodeFile), run.kinds));
    }
    // The pointers are taken only after the last file has been added, because a growing vector
    // moves its elements and would leave earlier pointers dangling.
    std::vector<ReplacementFile*> outputs;
    for (ReplacementFile& file : run.files)
        outputs.push_back(&file);
    commitReplacements(outputs);
    for (const std::string& mismatch : run.mismatches)
        errors << "kxd: " << mismatch << "\n";

    std::stable_sort(layers.begin(), layers.end(), boardBefore);
    // Two films of one layer are the operator's to sort out: ktx's form takes the first.
    for (std::size_t n = 1; n < layers.size(); ++n) {
        const std::string& function = layers[n].found.function;
        // Looks at neighbours only and so needs the sort above. Unknown layers are skipped, since
        // several of them do not claim the same place.
        if (function == kLayerUnknown || function != layers[n - 1].found.function) continue;
        errors << "kxd: " << layers[n - 1].source.file << " and " << layers[n].source.file
               << " are both " << function << "; ktx's layer form takes the first\n";
    }
    std::vector<std::string> names;
    for (const ConvertedLayer& layer : layers)
        names.push_back(layer.source.file);
    BoardJob job;
    job.name = sources.projectName.empty() ? commonBoardName(names) : sources.projectName;
    int row = 0;
    for (ConvertedLayer& layer : layers) {
        // Estimates left open by convertLayer are made from the flat file under its final name,
        // which is why this follows the commit. A failure costs this layer its plot time and
        // nothing else; it still gets its entry in the job.
        if (!layer.plot) {
            try {
                RecordFile flat = openRecordFile(run.outPath(layer.stem + ".274"),
                                                 "estimating the plot time");
                layer.plot = estimatePlot(flat, options.wheel.empty() ? nullptr : &run.kinds);
            } catch (const FatalError& error) {
                errors << errorReportLine("kxd", error) << " (no plot time for this layer)\n";
            }
        }
        BoardLayer entry;
        entry.function = layer.found.function;
        entry.plotFile = layer.stem + ".274";
        entry.translateFile = layer.stem + ".ktx.274";
        // Rows count from 1 in board order. The sixteenth layer gets row 16 and each one after it
        // 0, which the report shows as not in the list; such layers are still part of the job.
        entry.listRow = row < kListRows ? ++row : 0;
        entry.options.mirror = mirroredLayer(layer.found.function) ? 1 : 0;
        entry.options.dcodeFileNumber = dcodeFileNumber(options.dcodeFile);
        entry.options.coordinateDivisor = 10;
        if (layer.plot)
            entry.plotTime = plotDuration(plotSeconds(static_cast<double>(layer.plot->bytes)));
        job.layers.push_back(entry);

        out << "kxd: " << layer.found.function << " (" << layer.found.reason
            << "): " << layer.source.file << " -> " << run.outPath(entry.plotFile)
            << " (and .ktx.274, .apt); " << layer.blocks << " blocks, "
            << counted(static_cast<std::uint64_t>(layer.codes), "D-code", "D-codes") << "; "
            << (entry.listRow > 0 ? "kpx's list row " + std::to_string(entry.listRow)
                                  : std::string("not in kpx's list, which holds 16 rows"))
            << (entry.options.mirror != 0 ? ", mirrored" : ", not mirrored");
        if (layer.plot) out << "; plot time " << plotTimeText(*layer.plot);
        out << "\n";
        if (!layer.drillTools.empty()) out << "kxd:   drill tools " << layer.drillTools << "\n";
    }
    // The job goes last and is committed by itself, so that by the time it is in place the files
    // it names are there too.
    ReplacementFile jobFile = writeBoardJob(run.outPath(kBoardJobName), job);
    commitReplacement(jobFile);
    out << "kxd: " << run.outPath(kBoardJobName) << ": board " << job.name << ", " << layers.size()
        << (layers.size() == 1 ? " layer; " : " layers; ") << run.outPath(kShapeFileName)
        << ": the board's D-code shapes";
    if (!options.wheel.empty()) {
        out << "; " << run.outPath(options.dcodeFile) << ": pad kinds from " << options.wheel
            << ", " << run.mismatches.size() << " D-codes off by more than 5 % or of another shape"
            << (run.mismatches.empty() ? "" : " (listed on standard error)");
    }
    out << "\n";
    return 0;
}

}  // namespace

// Keeps the longest start that all stems share, then cuts separators off its end: amp-top.gbr and
// amp-bottom.gbr share "amp-" and give "amp". Names with nothing in common, or an empty list, give
// "board". A single file gives its whole stem.
std::string commonBoardName(const std::vector<std::string>& fileNames) {
    std::string common;
    bool first = true;
    for (const std::string& name : fileNames) {
        const std::string stem = stemOf(baseName(name));
        if (first) {
            common = stem;
            first = false;
            continue;
        }
        std::size_t same = 0;
        while (same < common.size() && same < stem.size() && common[same] == stem[same])
            ++same;
        common.resize(same);
    }
    while (!common.empty() &&
           (common.back() == '-' || common.back() == '_' || common.back() == '.' ||
            common.back() == ' '))
        common.pop_back();
    return common.empty() ? "board" : common;
}

int runBoard(const KxdOptions& options, std::ostream& out, std::ostream& errors) {
    return runReporting(
        [&] {
            // A usage error is caught inside the function given to runReporting, so that it gets
            // the hint at the help text and the code 2. Anything else passes through to
            // runReporting.
            try {
                return buildBoard(options, out, errors);
            } catch (const BoardUsage& usage) {
                errors << "kxd: " << usage.text << " (try kxd --help)\n";
                return 2;
            }
        },
        errors);
}
