// One ktx run, always the same four screens in order: the layer file form, the
// aperture search, the D-code shape table and the translation.
#pragma once

#include <string>

#include "translator/ktx_tables.h"
#include "translator/pcb_file.h"

// Runs the four steps; with a board job (`boardJob` its file, "" for none) the layer
// form starts filled from it (board_job_form.h). Returns when the PCB file is written,
// with what was written in context.console.summary, or when the operator quits at the
// shape table with [ESC] (then no PCB file is touched, "ktx.inf" is not saved and there
// is no summary).
void runKtx(KtxContext& context, const std::string& boardJob = "");

// The line ktx says once the PCB file is written:
// "wrote demo.pcb: 27 track and 7 pad records from 3 layer files", and after it
// " (not found, read as empty: mid.gbr)" when names named no file.
std::string translationSummary(const std::string& pcbFileName, const TranslationCounts& counts);
