// Reading an Excellon drill file, as CAD programs write a board's holes, a line at a
// time in constant memory, into what the drilling machine would do: holes, slots and
// the tool that makes them, every place absolute and in tenths of a mil.
//
// The header (M48 to "%" or M95) says the units (INCH or METRIC, or M72 and M71), how
// numbers without a decimal point are written (LZ: leading zeros kept, so the digits
// are read from the left; TZ: trailing zeros kept, read from the right; the digits of
// the unit statement, "METRIC,TZ,000.000", or a ";FILE_FORMAT=2:4" note), and the tools
// (T01C0.800, feeds and speeds passed over). Without a unit statement the file is in
// inches; the format is 2.4 in inches and 3.3 in millimetres; without LZ or TZ leading
// zeros are taken as left out, as the machines that write neither do. A tool's size
// takes the units stated before it, or, where none were, the units in force when the
// tool is taken up (a header without units and M71 in the body: sizes in mm).
//
// The body: tool selections (T01; T0 unloads the tool, unless the file gave it a size), holes (X
// and Y are modal), G90 and G91 (absolute and incremental; ICI,ON in the header too), G93 (the zero
// set at the given place), M71 and M72 (units), repeats (R05X0.1: five more holes, each that far
// from the one before), slots (X1Y1G85X2Y2), routed paths (G00 to the start, M15 the
// tool down, G01 moves that cut, M16 or M17 the tool up, G05 back to drilling; G40 to
// G42 leave the path as written), ";" comments, and M30 or M00, the end. Anything else
// is reported at its line as an error, or passed over with a warning under --lenient.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "importer/reading/coordinate_format.h"
#include "importer/reading/import_diagnostics.h"
#include "platform/record_file.h"

// No line of a drill file may be longer than this: a file without line ends is
// reported at its first line instead of filling the memory.
inline constexpr std::size_t kLongestDrillLine = 4096;

// The repeats (R) of a file make at most this many holes in all: a count of millions
// is a fault of the file, not a board.
inline constexpr long kMostRepeats = 99999;

// A letter and the text up to the next letter: "X1000", "G85", "C0.8".
struct DrillWord {
    char letter;
    std::string_view number;
};

struct DrillPoint {
    double x = 0;  // tenths of a mil
    double y = 0;
};

enum class DrillCommandKind : unsigned char {
    kToolSelection,  // `tool` is taken up, `diameter` its size (0: unloaded or no size)
    kHole,           // at `to`
    kSlot,           // from `from` to `to`, the width of the tool
    kEnd,            // M30 or M00: what follows is not read
};

struct DrillCommand {
    DrillCommandKind kind = DrillCommandKind::kHole;
    int tool = 0;
    double diameter = 0;  // tenths of a mil
    DrillPoint from, to;
    SourcePlace place;  // the line's
};

class DrillReader {
  public:
    // Starts reading `file` from its first byte.
    void open(RecordFile file);

    // The next command, or false at the end of the file or after M30. Throws ImportError
    // at a fault that cannot be passed over, naming its line.
    bool next(DrillCommand& command, Diagnostics& diagnostics);

    // "inch" or "millimetre", as the header left them; and the number format, as the list says it.
    std::string unitsText() const;
    std::string formatText() const;

  private:
    struct ToolSize {
        double value = 0;     // as written
        bool stated = false;  // the units were stated before it
        bool metric = false;  // those units
    };

    // The next line into line_ (without its line end), false at the end of the file.
    bool readLine(const Diagnostics& diagnostics);
    // Reads `text` (a line without its comment and blanks) as the header's or the
    // body's; true when it gave `command`.
    bool headerLine(std::string_view text, DrillCommand& command, Diagnostics& diagnostics);
    bool bodyLine(std::string_view text, DrillCommand& command, Diagnostics& diagnostics);
    // A tool word ("T01", "T01C0.8F200S100"): defines and, with `select`, selects.
    bool toolWord(std::string_view text, DrillCommand& command, Diagnostics& diagnostics,
                  bool select);
    // A number of the file in tenths of a mil; false, passed over, when it is not one.
    bool length(std::string_view number, double& tenths, Diagnostics& diagnostics);
    bool unitStatement(std::string_view text, Diagnostics& diagnostics);
    void setMetric(bool metric);
    double toolDiameter(const ToolSize& size) const;
    double tenthMilsPerUnit() const { return metric_ ? 10000.0 / 25.4 : 10000.0; }
    int& integerDigits() { return metric_ ? metricDigits_[0] : inchDigits_[0]; }
    int& decimalDigits() { return metric_ ? metricDigits_[1] : inchDigits_[1]; }
    int integerDigits() const { return metric_ ? metricDigits_[0] : inchDigits_[0]; }
    int decimalDigits() const { return metric_ ? metricDigits_[1] : inchDigits_[1]; }
    void passOverLine(Diagnostics& diagnostics, std::string_view kind, const std::string& message);
    SourcePlace place() const { return {lineNumber_, 1}; }

    RecordFile file_;
    std::vector<char> chunk_;
    std::size_t chunkLength_ = 0;
    std::size_t at_ = 0;
    std::int64_t nextRecord_ = 1;
    bool lastWasReturn_ = false;
    std::string line_;
    long lineNumber_ = 0;
    std::vector<DrillWord> words_;  // of the line, kept for the next

    bool inHeader_ = false;
    bool ended_ = false;
    bool metric_ = false;
    bool unitsStated_ = false;
    bool zerosStated_ = false;
    ZeroOmission zeros_ = ZeroOmission::kLeading;  // the omitted ones, as Gerber says it
    int inchDigits_[2] = {2, 4};                   // before and after the point
    int metricDigits_[2] = {3, 3};
    bool incremental_ = false;
    bool routing_ = false;   // G00: moves do not drill
    bool toolDown_ = false;  // M15: moves cut
    DrillPoint position_;    // the machine's place, tenths of a mil
    DrillPoint zero_;        // G93
    std::map<int, ToolSize> tools_;
    int tool_ = 0;
    long repeatsLeft_ = 0;
    long repeatsMade_ = 0;  // by all the repeats so far
    DrillPoint repeatStep_;
};
