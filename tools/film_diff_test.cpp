// film-diff run whole on small pictures drawn here: a film and gerbv's picture that
// differ by known pixels, and the counts and difference picture it makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/support/temp_folder.h"

namespace {

// A binary PGM of rows drawn with "#" for a dark pixel and "." for a light one.
std::string greyPicture(const std::vector<std::string>& rows) {
    std::string bytes =
        "P5\n" + std::to_string(rows.at(0).size()) + " " + std::to_string(rows.size()) + "\n255\n";
    for (const std::string& row : rows) {
        for (const char cell : row)
            bytes += static_cast<char>(cell == '#' ? 0 : 255);
    }
    return bytes;
}

std::string counts(const std::string& filmDark, const std::string& gerbvDark, int distance,
                   const std::string& filmOnly, const std::string& gerbvOnly) {
    return "dark pixels: film " + filmDark + ", gerbv " + gerbvDark + "\nbeyond " +
           std::to_string(distance) + " px: film only " + filmOnly + ", gerbv only " + gerbvOnly +
           "\n";
}

struct Comparison {
    const char* what;
    std::vector<std::string> film;
    std::vector<std::string> gerbv;
    int distance;
    const char* filmOnly;
    const char* gerbvOnly;
};

void PrintTo(const Comparison& c, std::ostream* out) {
    *out << c.what;
}

class FilmDiffTest : public testing::TestWithParam<Comparison> {};

TEST_P(FilmDiffTest, CountsTheDarkPixelsBeyondTheDistanceEachWay) {
    const Comparison& c = GetParam();
    TempFolder folder;
    folder.write("film.pgm", greyPicture(c.film));
    folder.write("gerbv.pgm", greyPicture(c.gerbv));
    const BinaryRun run =
        runBinary(FILM_DIFF_PATH, folder.path, "",
                  {"film.pgm", "gerbv.pgm", "--distance", std::to_string(c.distance)}, {}, 10);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    std::size_t filmDark = 0;
    std::size_t gerbvDark = 0;
    for (const std::string& row : c.film)
        filmDark += static_cast<std::size_t>(std::count(row.begin(), row.end(), '#'));
    for (const std::string& row : c.gerbv)
        gerbvDark += static_cast<std::size_t>(std::count(row.begin(), row.end(), '#'));
    EXPECT_EQ(run.standardOutput, counts(std::to_string(filmDark), std::to_string(gerbvDark),
                                         c.distance, c.filmOnly, c.gerbvOnly));
}

// One dark pixel each, 3 across and 4 down from each other: 5 pixels apart in a
// straight line (4 along the larger axis, 7 along both).
const std::vector<std::string> kPixelAt11{".........", ".#.......", ".........", ".........",
                                          ".........", ".........", "........."};
const std::vector<std::string> kPixelAt45{".........", ".........", ".........", ".........",
                                          ".........", "....#....", "........."};

INSTANTIATE_TEST_SUITE_P(
    Pictures, FilmDiffTest,
    testing::Values(
        Comparison{"the same picture",
                   {"..##..", ".####.", "..##.."},
                   {"..##..", ".####.", "..##.."},
                   0,
                   "0",
                   "0"},
        Comparison{"five pixels apart, within 5", kPixelAt11, kPixelAt45, 5, "0", "0"},
        Comparison{"five pixels apart, beyond 4", kPixelAt11, kPixelAt45, 4, "1", "1"},
        // A stroke one pixel wider on the film: its extra edge lies within 1 pixel.
        Comparison{"a wider stroke within 1",
                   {"......", "######", "######", "......"},
                   {"......", "######", "......", "......"},
                   1,
                   "0",
                   "0"},
        Comparison{"a wider stroke beyond 0",
                   {"......", "######", "######", "......"},
                   {"......", "######", "......", "......"},
                   0,
                   "6",
                   "0"},
        // The first and last rows look at the rows there are, and no farther.
        Comparison{"first and last rows",
                   {"#...", "....", "....", "...#"},
                   {"....", "#...", "...#", "...."},
                   1,
                   "0",
                   "0"},
        Comparison{"first and last rows, two apart",
                   {"#...", "....", "....", "...#"},
                   {"....", "....", "#...", "...."},
                   1,
                   "2",
                   "1"},
        Comparison{"nothing in gerbv", {".#.", "###", ".#."}, {"...", "...", "..."}, 3, "5", "0"},
        Comparison{"nothing on the film", {"...."}, {"#..#"}, 2, "0", "2"}),
    [](const testing::TestParamInfo<Comparison>& info) {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(FilmDiffTest, ReadsGreyAndColourAndDrawsTheDifference) {
    TempFolder folder;
    // A colour film with a comment in its header: dark where the mean of red, green and
    // blue is below half (the hole marks' red is dark, the film's light sheet is not).
    std::string film = "P6\n# film\n4 1\n255\n";
    film += std::string("\xc0\x00\x00", 3);  // red
    film += std::string("\xf2\xf2\xea", 3);  // the film's sheet
    film += std::string("\x00\x00\x00", 3);
    film += std::string("\xf2\xf2\xea", 3);
    folder.write("film.ppm", film);
    folder.write("gerbv.pgm", greyPicture({"...#"}));
    const BinaryRun run =
        runBinary(FILM_DIFF_PATH, folder.path, "",
                  {"film.ppm", "gerbv.pgm", "--distance", "1", "--picture", "diff.ppm"}, {}, 10);
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    EXPECT_EQ(run.standardOutput, counts("2", "1", 1, "1", "0"));
    // Red beyond the distance, white, light red within it, light blue within it.
    const std::string expected = "P6\n4 1\n255\n" + std::string("\xdc\x00\x00", 3) +
                                 std::string("\xff\xff\xff", 3) + std::string("\xff\xb9\xb9", 3) +
                                 std::string("\xb9\xb9\xff", 3);
    EXPECT_EQ(folder.read("diff.ppm"), expected);
}

TEST(FilmDiffTest, RefusesPicturesOfDifferentSizesAndExplainsItsUse) {
    TempFolder folder;
    folder.write("film.pgm", greyPicture({"....", "...."}));
    folder.write("gerbv.pgm", greyPicture({"...", "..."}));
    folder.write("text.pgm", "P2\n1 1\n255\n0\n");
    const BinaryRun sizes =
        runBinary(FILM_DIFF_PATH, folder.path, "", {"film.pgm", "gerbv.pgm"}, {}, 10);
    EXPECT_EQ(sizes.exitStatus, 1);
    EXPECT_EQ(sizes.standardError, "film-diff: the pictures differ in size: 4x2 and 3x2\n");
    const BinaryRun text =
        runBinary(FILM_DIFF_PATH, folder.path, "", {"text.pgm", "film.pgm"}, {}, 10);
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.standardError, "film-diff: text.pgm is not a binary PGM or PPM picture\n");
    const BinaryRun shortPicture = [&] {
        folder.write("short.pgm", greyPicture({"....", "...."}).substr(0, 15));
        return runBinary(FILM_DIFF_PATH, folder.path, "", {"short.pgm", "film.pgm"}, {}, 10);
    }();
    EXPECT_EQ(shortPicture.exitStatus, 1);
    EXPECT_EQ(shortPicture.standardError, "film-diff: short.pgm ends before its last row\n");
    EXPECT_EQ(runBinary(FILM_DIFF_PATH, folder.path, "", {"film.pgm"}, {}, 10).exitStatus, 2);
    EXPECT_EQ(runBinary(FILM_DIFF_PATH, folder.path, "",
                        {"film.pgm", "gerbv.pgm", "--distance", "-1"}, {}, 10)
                  .exitStatus,
              2);
    const BinaryRun help = runBinary(FILM_DIFF_PATH, folder.path, "", {"--help"}, {}, 10);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.standardOutput.find("usage: film-diff FILM.pgm GERBV.pgm"), std::string::npos);
}

}  // namespace
