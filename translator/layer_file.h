// Opening a layer file for a pass. A name that names no file reads as an empty
// layer (the operator may leave out a layer the board has not got); anything else
// that cannot be read as a file (a directory, no permission) ends the run.
#pragma once

#include <string>

#include "platform/record_file.h"

RecordFile openLayerFile(const std::string& name, const std::string& step);

// True for the empty layer openLayerFile gives for a name that names no file.
bool layerFileMissing(const RecordFile& file);
