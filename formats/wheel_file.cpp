/*
 * Reads the wheel file in two stages: the file is checked and taken into memory whole, then its
 * text is parsed line by line. What is wrong with the content comes back as a text for the
 * operator, while a failing system call throws. The wheel is built in a local copy and handed over
 * at the very end, so the caller's wheel keeps its entries whenever a problem is returned or
 * thrown.
 */
#include "formats/wheel_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

#include "platform/error_report.h"

namespace {

// One MiB. The size is checked after each piece is added, so the text passes this by at most one
// buffer before reading stops.
constexpr std::size_t kLargestWheelFile = 1 << 20;

// Takes a word only when the number fills it to the end: "5mil" stops at the m and is refused. The
// fixed format allows no exponent, so "1e2" is refused too. The finite check is needed because
// from_chars also accepts "inf" and "nan".
bool readNumber(const std::string& text, double& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    return error == std::errc() && end == last && std::isfinite(value);
}

}  // namespace

std::string readWheel(const std::string& text, const std::string& name, Wheel& wheel) {
    Wheel read{};
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        const std::size_t hash = line.find('#');
        // Cut before the line is split, so a comment may follow a size with no blank between them.
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::vector<std::string> words;
        // Splitting at white space also drops the CR of a CR LF line, which would otherwise stick
        // to the last word.
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.empty()) continue;
        double classNumber = 0;
        // The range check keeps the index below inside the 20 entries, and the floor test refuses
        // 1.5 rather than cutting it to class 1.
        if (!readNumber(words[0], classNumber) || classNumber != std::floor(classNumber) ||
            classNumber < 1 || classNumber > 19) {
            return where + "\"" + words[0] + "\" is no aperture class (1 to 19)";
        }
        WheelAperture& aperture = read[static_cast<std::size_t>(classNumber)];
        // A shape other than kNone marks the class as already named, which works because each line
        // that gets through sets one.
        if (aperture.shape != WheelShape::kNone)
            return where + "class " + words[0] + " is named twice";
        if (words.size() < 2) return where + "the shape is missing (round, square or rectangle)";
        const std::string& shape = words[1];
        const std::size_t sizes = shape == "rectangle" ? 2 : 1;
        if (shape == "round") {
            aperture.shape = WheelShape::kRound;
        } else if (shape == "square") {
            aperture.shape = WheelShape::kSquare;
        } else if (shape == "rectangle") {
            aperture.shape = WheelShape::kRectangle;
        } else {
            return where + "unknown shape \"" + shape + "\" (round, square or rectangle)";
        }
        // The full count is asked for: class, shape, sizes and "hole" make four words for a round,
        // five for a rectangle. In "7 rectangle 5 hole" the word therefore stays and is refused as
        // a size.
        if (words.size() == 3 + sizes && words.back() == "hole") {
            if (classNumber != kHoleClass) {
                return where + "the hole pass uses class " + std::to_string(kHoleClass) +
                       ", not class " + words[0];
            }
            aperture.holePass = true;
            words.pop_back();
        }
        // With "hole" taken off, exactly the class, the shape and the sizes must be left, so the
        // size loop never reads past the words.
        if (words.size() != 2 + sizes) {
            return where + "a " + shape + " aperture takes " +
                   (sizes == 2 ? "two sizes" : "one size") + " in mils";
        }
        double sizeValues[2] = {0, 0};
        for (std::size_t n = 0; n < sizes; ++n) {
            if (!readNumber(words[2 + n], sizeValues[n]) || sizeValues[n] <= 0)
                return where + "\"" + words[2 + n] + "\" is no size in mils";
        }
        aperture.xSize = sizeValues[0];
        // A round or square aperture has its one size in both fields.
        aperture.ySize = sizes == 2 ? sizeValues[1] : sizeValues[0];
    }
    // A wheel of nothing would have kxd paint every pad and the plotter expose none:
    // more likely the wrong file than an empty wheel.
    bool mounted = false;
    for (const WheelAperture& aperture : read)
        mounted = mounted || aperture.shape != WheelShape::kNone;
    if (!mounted) return name + ": no aperture class on the wheel (an empty wheel file)";
    wheel = read;
    return {};
}

std::string loadWheel(const std::string& name, Wheel& wheel) {
    const std::string step = "reading the wheel file";
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw systemError(ErrorCode::kCannotOpen, name, errno, step);
    // A pipe or a device gives whatever writes to it, or nothing at once (it is opened
    // without waiting for a writer), not what is mounted.
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Kept before the close, which may set errno itself.
        const int reason = errno;
        ::close(fd);
        throw systemError(ErrorCode::kCannotRead, name, reason, step);
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return name + ": not a regular file, as a wheel file is";
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal broke into the read before any data came; it is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int reason = errno;
            ::close(fd);
            throw systemError(ErrorCode::kCannotRead, name, reason, step);
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kLargestWheelFile) {
            ::close(fd);
            return name + ": larger than a wheel file can be";
        }
    }
    ::close(fd);
    return readWheel(text, name, wheel);
}
