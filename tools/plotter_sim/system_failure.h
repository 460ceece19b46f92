// The one error that plotter-sim reports: what it could not do, and the system's
// reason (errno).
#pragma once

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace plotter_sim {

inline std::runtime_error systemFailure(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace plotter_sim
