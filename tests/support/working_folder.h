// Runs a test in a folder of its own, as kpx and ktx run where their files are, and
// goes back to the folder it started in afterwards.
#pragma once

#include <unistd.h>

#include <stdexcept>
#include <string>

struct WorkingFolder {
    explicit WorkingFolder(const std::string& path) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd failed");
        previous = cwd;
        if (::chdir(path.c_str()) != 0) throw std::runtime_error("cannot enter " + path);
    }
    ~WorkingFolder() { static_cast<void>(::chdir(previous.c_str())); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    std::string previous;
};
