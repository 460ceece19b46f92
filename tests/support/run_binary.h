// Running one of the project's programs whole, as an operator's script would: in a
// given folder, with keys on standard input, standard output and error captured.
#pragma once

#include <string>
#include <vector>

struct BinaryRun {
    int exitStatus = -1;  // the exit status, or 128 + the signal that ended it
    std::string standardOutput;
    std::string standardError;
};

// What the program may do: `dropRoot` runs it as the user "nobody" when the test runs as
// root (so file permissions count); `fileSizeLimit` (bytes, when not negative) makes a
// write that would grow a file past it fail, as on a full disk (SIGXFSZ ignored, so the
// write fails rather than the program ending).
// `closeStandardInput` starts it with descriptor 0 closed instead of the keys.
struct RunLimits {
    bool dropRoot = false;
    long fileSizeLimit = -1;
    bool closeStandardInput = false;
};

// Runs `path` with `arguments` in `folder`, writing `keys` to its standard input and
// then closing it. `environment` entries ("NAME=value") are added to the test's own.
// A run that takes longer than `timeoutSeconds` is killed (status 128 + 9).
BinaryRun runBinary(const std::string& path, const std::string& folder, const std::string& keys,
                    const std::vector<std::string>& arguments = {},
                    const std::vector<std::string>& environment = {}, int timeoutSeconds = 60,
                    const RunLimits& limits = {});
