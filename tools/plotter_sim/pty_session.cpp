#include "tools/plotter_sim/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tools/plotter_sim/hpgl_interpreter.h"
#include "tools/plotter_sim/line_pace.h"
#include "tools/plotter_sim/svg_film.h"
#include "tools/plotter_sim/system_failure.h"

namespace plotter_sim {
namespace {

int createPlotter() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        throw systemFailure("cannot create a pseudo terminal");
    }
    // On the master these are the slave's modes: raw, so that the driver's bytes and
    // the answers pass unchanged even before the driver sets its own.
    termios modes{};
    if (::tcgetattr(master, &modes) == 0) {
        ::cfmakeraw(&modes);
        ::tcsetattr(master, TCSANOW, &modes);
    }
    return master;
}

void makeLink(const std::string& linkPath, const std::string& target) {
    struct stat status {};
    if (::lstat(linkPath.c_str(), &status) == 0) {
        if (!S_ISLNK(status.st_mode)) {
            throw std::runtime_error("refusing to replace " + linkPath + ": not a link");
        }
        if (::unlink(linkPath.c_str()) != 0) throw systemFailure("cannot replace " + linkPath);
    }
    if (::symlink(target.c_str(), linkPath.c_str()) != 0) {
        throw systemFailure("cannot make the link " + linkPath);
    }
}

void removeLink(const std::string& linkPath, const std::string& target) {
    char pointsTo[4096];
    const ssize_t n = ::readlink(linkPath.c_str(), pointsTo, sizeof pointsTo - 1);
    if (n > 0 && std::string(pointsTo, static_cast<std::size_t>(n)) == target) {
        ::unlink(linkPath.c_str());
    }
}

void writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw systemFailure("cannot write the capture file");
        bytes += n;
        count -= static_cast<std::size_t>(n);
    }
}

void answer(int master, const std::string& text) {
    // Whatever the driver does not take is lost, as on the real line.
    if (::write(master, text.data(), text.size()) < 0 && errno != EAGAIN) return;
}

// One driver's time on the link: a plotter as switched on and a fresh film.
struct Session {
    explicit Session(const Options& options) : film(options.svgPath, options.wheel, options.baud) {
        plotter.pointDelay = std::chrono::milliseconds(options.pointDelayMs);
        film.start();
    }

    // Hands bytes received to the plotter, its answers to the driver and its
    // exposures to the film.
    void take(int master, const char* bytes, std::size_t count) {
        output.answers.clear();
        output.film.clear();
        const Clock::time_point now = Clock::now();
        interpretHpgl(plotter, std::string_view(bytes, count), now, output);
        for (const std::string& text : output.answers)
            answer(master, text);
        film.draw(output.film);
        film.received(count, now);
    }

    // The driver has closed the link: what the plotter still kept back goes on the
    // film, and the film is finished.
    void end() {
        output.answers.clear();
        output.film.clear();
        finishHpgl(plotter, output);
        film.draw(output.film);
        film.finish();
    }

    Plotter plotter;
    SvgFilm film;
    PlotterOutput output;
};

void serve(const Options& options, int master, const volatile sig_atomic_t& stop) {
    int capture = -1;
    if (!options.capturePath.empty()) {
        capture =
            ::open(options.capturePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (capture < 0) throw systemFailure("cannot write " + options.capturePath);
    }
    std::size_t received = 0;
    bool opened = false;  // the driver has the link open (or has had it, with data)
    auto session = std::make_unique<Session>(options);
    LinePace pace = linePace(options.baud);
    const auto endSession = [&] {
        session->end();
        std::fprintf(stderr,
                     "plotter-sim: link closed after %zu bytes, %zu commands, %zu not "
                     "understood\n",
                     received, session->plotter.commands, session->plotter.notUnderstood);
    };
    while (stop == 0) {
        // On a paced line the next piece comes once the line has carried the last.
        if (Clock::now() < pace.freeAt) {
            std::this_thread::sleep_for(std::min<Clock::duration>(pace.freeAt - Clock::now(),
                                                                  std::chrono::milliseconds(100)));
            continue;
        }
        pollfd watch{master, POLLIN, 0};
        const int ready = ::poll(&watch, 1, opened ? 200 : 10);
        if (ready < 0) {
            if (errno == EINTR) continue;
            if (capture >= 0) ::close(capture);
            throw systemFailure("cannot watch the link");
        }
        if ((watch.revents & POLLIN) != 0) {
            char buffer[4096];
            const std::size_t want =
                pace.piece == 0 ? sizeof buffer : std::min(pace.piece, sizeof buffer);
            const ssize_t n = ::read(master, buffer, want);
            if (n > 0) {
                takeBytes(pace, static_cast<std::size_t>(n), Clock::now());
                opened = true;
                received += static_cast<std::size_t>(n);
                if (capture >= 0) writeAll(capture, buffer, static_cast<std::size_t>(n));
                session->take(master, buffer, static_cast<std::size_t>(n));
                continue;
            }
        }
        if ((watch.revents & POLLHUP) == 0) {
            opened = true;  // a driver has the slave open
            continue;
        }
        if (!opened) {
            ::poll(nullptr, 0, 10);  // nobody has opened the link yet
            continue;
        }
        endSession();
        if (options.once) break;
        opened = false;
        received = 0;
        session = std::make_unique<Session>(options);
    }
    if (stop != 0 && received > 0) endSession();
    if (capture >= 0) ::close(capture);
}

}  // namespace

void runPlotterSim(const Options& options, const volatile sig_atomic_t& stop) {
    const int master = createPlotter();
    const std::string slave = ::ptsname(master);
    try {
        makeLink(options.linkPath, slave);
        std::printf("plotter-sim: listening on %s\n", options.linkPath.c_str());
        std::fflush(stdout);
        serve(options, master, stop);
    } catch (...) {
        removeLink(options.linkPath, slave);
        throw;
    }
    removeLink(options.linkPath, slave);
    ::close(master);
}

}  // namespace plotter_sim
