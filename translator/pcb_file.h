// The translation pass and the "PCB FILE 4" file it writes.
//
// After the header line, every exposing move of every layer file becomes a track
// record and every flash of the pad layer (slot 6) a pad record, in slot order and
// block order. Lines end with CR LF; each number of a record line is written with its
// sign position (a blank, or "-"), and a negative one that follows another number has
// a blank before its "-" (" 100 -200"), so readers that split at blanks read it right.
#pragma once

#include <cstdint>
#include <string>

#include "translator/ktx_tables.h"

inline const std::string kPcbHeader = "PCB FILE 4";

// What a translation wrote, for the line ktx says when it ends.
struct TranslationCounts {
    std::int64_t trackRecords = 0;
    std::int64_t padRecords = 0;
    int layerFiles = 0;        // the layer files read
    std::string missingFiles;  // names that named no file, read as empty: "a.gbr, b.gbr"
};

// Writes the PCB file outputFileName from the layer files. The file replaces an
// earlier one only when it is complete: an error part way (a divisor of 0, a layer
// file that cannot be read) leaves the earlier file as it was. An empty PCB file name
// is reported as the empty "PCB" field it came from.
TranslationCounts translateLayers(KtxContext& context);
