// What a file's first bytes say it is: a Gerber photoplot file, an Excellon drill file,
// or something else that would go to film as nothing or as noise.
//
// A drill file and a Gerber file look alike to a block reader (both are letters and
// numbers), but a drill file has no "*": its first "block" is then the whole file, and a
// plot of it is an empty film that kpx reports as plotted. So the file's opening
// decides, never its name (a shop names its drill files .drl, .exc, .txt, .nc or .gbr):
//
//   - a drill file: before the first "*" there is no D-code, and a line of its own is a
//     drill file's header ("M48"), a tool ("T01C0.800", "T1") or a hole ("X1000Y2000",
//     with more lines after it);
//   - no Gerber: the first block that holds anything does not open with a word of the
//     dialect (G, D, M, N, X, Y, I, J or W followed by a number), or a file that is read
//     whole holds text but no "*";
//   - otherwise Gerber, which includes an empty file or one of blanks alone (ktx reads a
//     layer that is not on disk as empty), and a first block too long to be looked at.
#pragma once

#include <string>
#include <string_view>

#include "platform/record_file.h"

enum class FileStartKind { kGerber, kDrillHeader, kDrillTool, kDrillHole, kNotGerber };

struct FileStart {
    FileStartKind kind = FileStartKind::kGerber;
    long line = 0;     // the line (from 1) that shows it; 0 for kGerber
    std::string text;  // that line (drill) or the block's opening (no Gerber), at most 40
                       // characters; empty for a text without "*" that is no Gerber
};

// The bytes of a file's start that are looked at.
inline constexpr std::size_t kFileStartBytes = 2 * kRecordSize;

// `head`: the file's first bytes, at most kFileStartBytes of them; `wholeFile`: they are
// the whole file.
FileStart classifyFileStart(std::string_view head, bool wholeFile);

// The same for `file`, read from its first byte (straight from the file: a reader's place
// in it is not moved). Throws FatalError (kCannotRead) when the system fails to read it.
FileStart readFileStart(RecordFile& file);

// What a report says of a drill file's start: `line 1 "M48" is a drill file's header`,
// and the like. Empty for kGerber and kNotGerber.
std::string drillEvidence(const FileStart& start);
