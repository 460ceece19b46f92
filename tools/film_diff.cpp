// film-diff: how far the exposed film lies from gerbv's picture of the same Gerber file.
//
// Both pictures come in as binary PGM or PPM files of one size (ImageMagick's `convert`
// writes them), rendered into the same window at the same resolution. A pixel is dark
// when its grey value is below half of the maximum. For each picture film-diff counts the
// dark pixels that lie farther than the given distance (Euclidean, in pixels) from every
// dark pixel of the other picture: what the film shows that gerbv does not, and what
// gerbv shows that the film lacks. Edges that differ by a rounding of the plotter units
// or the antialiasing of one renderer stay within the distance and are not counted.
//
// The pictures are read row by row and only 2 * distance + 1 rows of each are held, so a
// film of a large board at a fine resolution needs no more memory than a few rows.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: film-diff FILM.pgm GERBV.pgm [--distance PX] [--picture DIFF.ppm]\n"
    "\n"
    "Compares two pictures of one size (binary PGM or PPM, 8 bits): a pixel is dark\n"
    "when its grey value is below half of the maximum. Prints the dark pixels of each\n"
    "and, each way, the dark pixels farther than PX pixels (default 2) from every dark\n"
    "pixel of the other picture:\n"
    "\n"
    "  dark pixels: film N, gerbv N\n"
    "  beyond PX px: film only N, gerbv only N\n"
    "\n"
    "  --picture FILE   write the difference as a PPM picture: black where both are\n"
    "                   dark, red where only the film is (light red within the\n"
    "                   distance), blue where only gerbv is (light blue within it)\n";

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::string filmPath;
    std::string gerbvPath;
    std::string picturePath;
    int distance = 2;
};

Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> paths;
    for (int k = 1; k < argc; ++k) {
        const std::string argument = argv[k];
        const auto value = [&]() -> std::string {
            if (k + 1 >= argc) throw UsageError(argument + " needs a value");
            return argv[++k];
        };
        if (argument == "--distance") {
            const std::string text = value();
            char* end = nullptr;
            const long pixels = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || pixels < 0 || pixels > 100) {
                throw UsageError("--distance takes whole pixels from 0 to 100, not " + text);
            }
            options.distance = static_cast<int>(pixels);
        } else if (argument == "--picture") {
            options.picturePath = value();
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else {
            paths.push_back(argument);
        }
    }
    if (paths.size() != 2) throw UsageError("two pictures, the film's and gerbv's");
    options.filmPath = paths[0];
    options.gerbvPath = paths[1];
    return options;
}

// One picture, read a row at a time.
struct Picture {
    explicit Picture(const std::string& path) : path(path) {
        file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
        }
        readHeader();
        bytes.resize(static_cast<std::size_t>(width) * channels);
    }
    ~Picture() {
        if (file != nullptr) std::fclose(file);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // The next row as dark (1) and light (0) pixels.
    void readRow(std::vector<std::uint8_t>& dark) {
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            throw std::runtime_error(path + " ends before its last row");
        }
        dark.resize(static_cast<std::size_t>(width));
        for (std::size_t x = 0; x < dark.size(); ++x) {
            int grey = 0;
            for (int c = 0; c < channels; ++c)
                grey += bytes[x * channels + c];
            // grey / channels < maxValue / 2, in whole numbers
            dark[x] = 2 * grey < maxValue * channels ? 1 : 0;
        }
    }

    std::string path;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    int channels = 1;

  private:
    // The header of a binary PGM (P5) or PPM (P6): the magic, width, height and maximum
    // as text, with comments from "#" to the line end, then one blank before the pixels.
    void readHeader() {
        char magic[2];
        if (std::fread(magic, 1, 2, file) != 2 || magic[0] != 'P' ||
            (magic[1] != '5' && magic[1] != '6')) {
            throw std::runtime_error(path + " is not a binary PGM or PPM picture");
        }
        channels = magic[1] == '6' ? 3 : 1;
        width = headerNumber();
        height = headerNumber();
        maxValue = headerNumber();
        if (width <= 0 || height <= 0 || maxValue <= 0 || maxValue > 255) {
            throw std::runtime_error(path + ": only 8-bit pictures with a size are compared");
        }
    }

    int headerNumber() {
        int c = std::fgetc(file);
        while (c == '#' || (c != EOF && std::strchr(" \t\r\n", c) != nullptr)) {
            if (c == '#') {
                while (c != EOF && c != '\n')
                    c = std::fgetc(file);
            }
            c = std::fgetc(file);
        }
        long value = 0;
        bool digits = false;
        for (; c >= '0' && c <= '9'; c = std::fgetc(file)) {
            value = value * 10 + (c - '0');
            digits = true;
            if (value > 1000000) throw std::runtime_error(path + ": picture too large");
        }
        if (!digits) throw std::runtime_error(path + ": broken picture header");
        return static_cast<int>(value);  // the blank after the maximum has been read
    }

    std::FILE* file = nullptr;
    std::vector<std::uint8_t> bytes;
};

// Rows y - distance .. y + distance of one picture, kept as they come: the dark pixels
// and, per pixel, the distance along its row to the nearest dark pixel of that row
// (capped at distance + 1, which already means "too far").
struct RowWindow {
    RowWindow(int width, int distance)
        : distance(distance),
          dark(static_cast<std::size_t>(2 * distance + 1),
               std::vector<std::uint8_t>(static_cast<std::size_t>(width))),
          along(dark.size(), std::vector<int>(static_cast<std::size_t>(width))) {}

    void take(Picture& picture, int y) {
        const std::size_t slot = slotOf(y);
        picture.readRow(dark[slot]);
        std::vector<int>& reach = along[slot];
        const int width = static_cast<int>(reach.size());
        const int far = distance + 1;
        int gap = far;
        for (int x = 0; x < width; ++x) {
            gap = dark[slot][x] != 0 ? 0 : std::min(gap + 1, far);
            reach[x] = gap;
        }
        gap = far;
        for (int x = width - 1; x >= 0; --x) {
            gap = dark[slot][x] != 0 ? 0 : std::min(gap + 1, far);
            reach[x] = std::min(reach[x], gap);
        }
    }

    bool isDark(int x, int y) const { return dark[slotOf(y)][x] != 0; }

    // Whether a dark pixel lies within `distance` of (x, y); `last` is the last row read.
    bool darkNear(int x, int y, int last) const {
        for (int row = std::max(0, y - distance); row <= std::min(last, y + distance); ++row) {
            const int across = along[slotOf(row)][x];
            const int up = row - y;
            if (across * across + up * up <= distance * distance) return true;
        }
        return false;
    }

    std::size_t slotOf(int y) const { return static_cast<std::size_t>(y) % dark.size(); }

    int distance;
    std::vector<std::vector<std::uint8_t>> dark;
    std::vector<std::vector<int>> along;
};

struct Counts {
    std::uint64_t filmDark = 0;
    std::uint64_t gerbvDark = 0;
    std::uint64_t filmOnly = 0;
    std::uint64_t gerbvOnly = 0;
};

struct Colour {
    std::uint8_t red, green, blue;
};

constexpr Colour kBoth{0, 0, 0};
constexpr Colour kNeither{255, 255, 255};
constexpr Colour kFilmOnly{220, 0, 0};
constexpr Colour kFilmOnlyNear{255, 185, 185};
constexpr Colour kGerbvOnly{0, 0, 220};
constexpr Colour kGerbvOnlyNear{185, 185, 255};

Counts compare(const Options& options) {
    Picture film(options.filmPath);
    Picture gerbv(options.gerbvPath);
    if (film.width != gerbv.width || film.height != gerbv.height) {
        throw std::runtime_error("the pictures differ in size: " + std::to_string(film.width) +
                                 "x" + std::to_string(film.height) + " and " +
                                 std::to_string(gerbv.width) + "x" + std::to_string(gerbv.height));
    }
    std::FILE* picture = nullptr;
    if (!options.picturePath.empty()) {
        picture = std::fopen(options.picturePath.c_str(), "wb");
        if (picture == nullptr) {
            throw std::runtime_error("cannot write " + options.picturePath + ": " +
                                     std::strerror(errno));
        }
        std::fprintf(picture, "P6\n%d %d\n255\n", film.width, film.height);
    }
    const int width = film.width;
    const int height = film.height;
    const int distance = options.distance;
    RowWindow filmRows(width, distance);
    RowWindow gerbvRows(width, distance);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * 3);
    Counts counts;
    // Row y is judged once row y + distance has been read.
    for (int read = 0; read < height + distance; ++read) {
        if (read < height) {
            filmRows.take(film, read);
            gerbvRows.take(gerbv, read);
        }
        const int y = read - distance;
        if (y < 0) continue;
        const int last = std::min(read, height - 1);
        for (int x = 0; x < width; ++x) {
            const bool onFilm = filmRows.isDark(x, y);
            const bool inGerbv = gerbvRows.isDark(x, y);
            Colour colour = kNeither;
            if (onFilm && inGerbv) {
                colour = kBoth;
            } else if (onFilm) {
                const bool near = gerbvRows.darkNear(x, y, last);
                counts.filmOnly += near ? 0 : 1;
                colour = near ? kFilmOnlyNear : kFilmOnly;
            } else if (inGerbv) {
                const bool near = filmRows.darkNear(x, y, last);
                counts.gerbvOnly += near ? 0 : 1;
                colour = near ? kGerbvOnlyNear : kGerbvOnly;
            }
            counts.filmDark += onFilm ? 1 : 0;
            counts.gerbvDark += inGerbv ? 1 : 0;
            pixels[3 * static_cast<std::size_t>(x)] = colour.red;
            pixels[3 * static_cast<std::size_t>(x) + 1] = colour.green;
            pixels[3 * static_cast<std::size_t>(x) + 2] = colour.blue;
        }
        if (picture != nullptr) std::fwrite(pixels.data(), 1, pixels.size(), picture);
    }
    if (picture != nullptr) {
        const bool written = std::fflush(picture) == 0 && std::ferror(picture) == 0;
        std::fclose(picture);
        if (!written) throw std::runtime_error("cannot write " + options.picturePath);
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        for (int k = 1; k < argc; ++k) {
            if (std::strcmp(argv[k], "--help") == 0) {
                std::fputs(kUsage, stdout);
                return 0;
            }
        }
        options = parseOptions(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "film-diff: %s\n%s", error.what(), kUsage);
        return 2;
    }
    try {
        const Counts counts = compare(options);
        std::printf("dark pixels: film %llu, gerbv %llu\n",
                    static_cast<unsigned long long>(counts.filmDark),
                    static_cast<unsigned long long>(counts.gerbvDark));
        std::printf("beyond %d px: film only %llu, gerbv only %llu\n", options.distance,
                    static_cast<unsigned long long>(counts.filmOnly),
                    static_cast<unsigned long long>(counts.gerbvOnly));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "film-diff: %s\n", error.what());
        return 1;
    }
    return 0;
}
