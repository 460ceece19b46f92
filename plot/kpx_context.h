// The context of one kpx run: its tables, the file being plotted with its reader,
// the plotter link and the console, passed by reference to every step.
#pragma once

#include "formats/dcode_file.h"
#include "gerber/gerber_reader.h"
#include "platform/console.h"
#include "platform/record_file.h"
#include "plot/flash_map.h"
#include "plot/kpx_tables.h"
#include "plot/plotter_link.h"

struct KpxContext {
    explicit KpxContext(Console& console) : console(console) {}

    Console& console;
    Settings settings;
    PlotFileTable plotFiles;
    DcodeTable dcodeTable{};
    PlotState plotState;
    PrescanStats prescanStats;
    FlashMap flashMap;
    PlotterLink link;
    RecordFile gerberFile;  // the Gerber file of the job in progress
    GerberReader reader;
    int currentFile = 0;  // the row of the plot-file table being plotted
};

inline PlotFileEntry& currentEntry(KpxContext& context) {
    return context.plotFiles[context.currentFile];
}

inline float option(const KpxContext& context, int number) {
    return context.plotFiles[context.currentFile].options[number];
}
