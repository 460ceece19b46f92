// Writing a text file that replaces an earlier one (the PCB file, "ktx.inf").
//
// The lines go to a temporary file in the target's own folder, and only a complete
// file is renamed over the target: a failure part way, or an end before the commit,
// leaves the earlier file exactly as it was and removes the temporary. A target that
// is a symbolic link is followed, so the link stays and the file it names is
// replaced; the replacement keeps the permissions of the file it replaces.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/background_writer.h"

struct ReplacementFile {
    ReplacementFile() = default;
    ReplacementFile(ReplacementFile&& other) noexcept;
    ReplacementFile& operator=(ReplacementFile&& other) noexcept;
    ~ReplacementFile();  // abandons the replacement unless it was committed

    std::string target;     // the name as given, for reports
    std::string finalPath;  // where the file lands (the target, or what its link names)
    std::string temporaryPath;
    std::string step;
    int fd = -1;
    std::string pending;                       // lines not yet written
    std::unique_ptr<BackgroundWriter> writer;  // started once the file is large
};

// Creates the temporary file. Throws FatalError (kCannotOpen, naming the target) when
// the folder does not exist or cannot be written.
ReplacementFile beginReplacement(const std::string& target, const std::string& step);

// Adds `text` and CR LF. Throws FatalError (kCannotWrite) when the writing fails.
void writeLine(ReplacementFile& file, std::string_view text);

// Adds `lines`, text that carries its own CR LF line ends. Throws as writeLine does.
void writeLines(ReplacementFile& file, std::string_view lines);

// Writes what is pending, syncs, and renames the file over the target. Throws
// FatalError (kCannotWrite) on failure, after removing the temporary.
void commitReplacement(ReplacementFile& file);

// Commits several files as one: every file is written whole and synced first, and
// only when all are complete are they renamed over their targets, so a failure of any
// (a full disk) leaves every target as it was. A rename that fails after others were
// done (rare: each file is already in its target's folder) puts the replaced targets
// back from links to their earlier files made just before, and removes the new ones
// that had no earlier file; on a file system without links the earlier files of those
// cannot be brought back. An ending signal during the renames is held until they are
// done, then thrown as EndingSignal (ending_signals.h). Throws FatalError
// (kCannotWrite, naming the file that failed) after removing every temporary.
void commitReplacements(std::span<ReplacementFile* const> files);

// Removes the temporary file; the target is not touched. Safe to call twice.
void abandonReplacement(ReplacementFile& file);
