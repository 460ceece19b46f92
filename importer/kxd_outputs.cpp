/*
 * Finds out, before a single conversion starts, whether one of its outputs would land on a file it
 * reads or on another output. Names that both exist are compared by device and inode; otherwise
 * each is resolved to the place where it would land, and those names are compared. The option
 * names must already be filled in by readKxdOptions.
 */
#include "importer/kxd_outputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

struct NamedFile {
    std::string what;  // "the flat file", "--ktx-inf"
    std::string name;  // as given
};

std::string shown(const NamedFile& file) {
    return file.what + " \"" + file.name + "\"";
}

// Where a file not there yet would land: its full name, its folders' links followed,
// and a dangling link followed to the name it gives, as the replacement follows it.
std::string landingName(const std::string& name) {
    std::filesystem::path path = name;
    // The bound ends the walk when links point at each other in a circle.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        // lstat looks at the link itself, where stat would fail on a dangling one. A name that is
        // missing or no link ends the walk.
        if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
        std::error_code failed;
        const std::filesystem::path linked = std::filesystem::read_symlink(path, failed);
        if (failed) break;
        // A relative target counts from the link's own folder: "sub/x" pointing to "y" leads to
        // "sub/y".
        path = linked.is_absolute() ? linked : path.parent_path() / linked;
    }
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(path, failed);
    if (failed) return path.lexically_normal().string();
    // weakly_canonical accepts a path whose last parts do not exist yet, which is the usual case
    // for a new output.
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(full, failed);
    return (failed ? full.lexically_normal() : resolved).string();
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return landingName(a) == landingName(b);
}

std::string outputClash(const KxdOptions& options) {
    std::vector<NamedFile> inputs = {{"the input file", options.input}};
    if (!options.wheel.empty()) inputs.push_back({"the wheel file", options.wheel});
    std::vector<NamedFile> outputs = {{"the flat file", options.flatFile},
                                      {"the aperture list", options.apertureList}};
    if (!options.ktxInf.empty()) outputs.push_back({"--ktx-inf", options.ktxInf});
    if (!options.dcodeFile.empty()) outputs.push_back({"--dcode-file", options.dcodeFile});
    // Inputs are checked before pairs of outputs, so a source at risk is what gets reported when
    // both kinds of clash are present.
    for (const NamedFile& output : outputs) {
        for (const NamedFile& input : inputs) {
            if (sameFile(output.name, input.name))
                return shown(output) + " would replace " + shown(input);
        }
    }
    for (std::size_t n = 0; n < outputs.size(); ++n) {
        // Starting at n + 1 meets each pair once and never compares an output with itself.
        for (std::size_t m = n + 1; m < outputs.size(); ++m) {
            if (sameFile(outputs[n].name, outputs[m].name))
                return shown(outputs[n]) + " and " + shown(outputs[m]) + " would be one file";
        }
    }
    return {};
}
