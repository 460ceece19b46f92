// A Gerber job file (".gbrjob"): the list a CAD program writes beside a board's layers,
// JSON text that names each file and what it is. kxd --board reads two things from it:
// the project's name (GeneralSpecs, ProjectId, Name) and for each of FilesAttributes its
// Path and FileFunction. Everything else in it is passed over.
//
// The text is read a character at a time and only those values are kept, so a job file
// costs what its names cost, whatever else it holds.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct GerberJobLayer {
    std::string path;          // as the job gives it: relative to the job file's folder
    std::string fileFunction;  // "Copper,L1,Top"; empty when the entry gives none
};

struct GerberJob {
    std::string projectName;  // empty when the job gives none
    std::vector<GerberJobLayer> files;
};

// Reads the job from `in`. Gives an empty text, or the problem with its line: "line 7:
// a "," or "}" after a value, not "x"". An entry of FilesAttributes without a Path is a
// problem too.
std::string readGerberJob(std::istream& in, GerberJob& job);
