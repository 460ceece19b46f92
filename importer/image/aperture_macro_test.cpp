/*
 * Tests the reading and evaluation of aperture macros and the box that the exposed primitives
 * fill. Each macro body goes through partsOf, which cuts it at the stars, and evaluate, which runs
 * readApertureMacro and then evaluateApertureMacro and keeps the first problem, the primitives and
 * the notes together. A table of parameters checks the modifiers of single primitives, and
 * separate tests cover variables, error texts and macroExtent. Lengths in the expectations are
 * tenths of a mil, so 0.1 in a body becomes 1000.
 */
#include "importer/image/aperture_macro.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Text after the last star is dropped, so a body must end in "*" for its last statement to count.
// The views point into `body`, which has to outlive them.
std::vector<std::string_view> partsOf(std::string_view body) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t star = body.find('*'); star != std::string_view::npos;
         star = body.find('*', start)) {
        parts.push_back(body.substr(start, star - start));
        // The next search starts behind the star, so two stars in a row would give an empty part.
        start = star + 1;
    }
    return parts;
}

struct Evaluated {
    std::string problem;
    std::vector<MacroPrimitive> primitives;
    std::vector<std::string> notes;
};

// Reads and evaluates a macro body in inch units (10000 tenths of a mil each).
Evaluated evaluate(std::string_view body, const std::vector<double>& values) {
    ApertureMacro macro;
    std::size_t part = 0;
    Evaluated result;
    result.problem = readApertureMacro(partsOf(body), macro, part);
    // A macro that failed to read is not evaluated; `problem` then holds the reader's text,
    // otherwise the evaluator's.
    if (result.problem.empty()) {
        result.problem =
            evaluateApertureMacro(macro, values, 10000, result.primitives, result.notes);
    }
    return result;
}

struct PrimitiveCase {
    std::string body;
    std::vector<double> values;
    int code;
    std::vector<double> modifiers;
    // The first note expected; an empty text means that no note may appear.
    std::string note;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PrimitiveCase. A failing case is then shown by its macro body.
void PrintTo(const PrimitiveCase& c, std::ostream* out) {
    *out << c.body;
}

class MacroPrimitiveTest : public testing::TestWithParam<PrimitiveCase> {};

TEST_P(MacroPrimitiveTest, EvaluatesItsModifiersWithLengthsInTenthsOfAMil) {
    const PrimitiveCase& c = GetParam();
    const Evaluated result = evaluate(c.body, c.values);
    ASSERT_EQ(result.problem, "");
    // The fatal assertions on sizes come before the indexing, which would otherwise run past the
    // end of a vector.
    ASSERT_EQ(result.primitives.size(), 1u);
    EXPECT_EQ(result.primitives[0].code, c.code);
    ASSERT_EQ(result.primitives[0].modifiers.size(), c.modifiers.size());
    for (std::size_t n = 0; n < c.modifiers.size(); ++n)
        EXPECT_NEAR(result.primitives[0].modifiers[n], c.modifiers[n], 1e-9) << n;
    EXPECT_EQ(result.notes.empty() ? "" : result.notes[0], c.note);
}

// Exposures, vertex counts and angles stay as written while lengths grow by 10000. A circle given
// without a rotation gets a fifth modifier of 0, and code 2 comes out as 20. In the last case $3 =
// 0.25 x 2 = 0.5, then $1 = 0.5 + 0.1 = 0.6, hence a diameter of 6000.
INSTANTIATE_TEST_SUITE_P(
    EachPrimitive, MacroPrimitiveTest,
    testing::Values(
        PrimitiveCase{"0 a comment*1,1,$1,0.1,0.2*", {0.5}, 1, {1, 5000, 1000, 2000, 0}, ""},
        PrimitiveCase{"1,0,0.5,0,0,30*", {}, 1, {0, 5000, 0, 0, 30}, ""},
        PrimitiveCase{"20,1,0.01,0,0,0.1,0,45*", {}, 20, {1, 100, 0, 0, 1000, 0, 45}, ""},
        PrimitiveCase{"2,1,0.01,0,0,0.1,0,0*",
                      {},
                      20,
                      {1, 100, 0, 0, 1000, 0, 0},
                      "primitive 2, the old code of the vector line 20"},
        PrimitiveCase{"21,1,0.1,0.05,0,0,0*", {}, 21, {1, 1000, 500, 0, 0, 0}, ""},
        PrimitiveCase{"22,1,0.1,0.05,0,0,0*",
                      {},
                      22,
                      {1, 1000, 500, 0, 0, 0},
                      "primitive 22, the lower-left line, which the format no longer has"},
        PrimitiveCase{"4,1,3,0,0,0.1,0,0.1,0.1,0,0,30*",
                      {},
                      4,
                      {1, 3, 0, 0, 1000, 0, 1000, 1000, 0, 0, 30},
                      ""},
        PrimitiveCase{"4,1,3,0,0,0.1,0,0.1,0.1,0.1,0.1,30*",
                      {},
                      4,
                      {1, 3, 0, 0, 1000, 0, 1000, 1000, 1000, 1000, 30},
                      "an outline whose last point is not its first"},
        PrimitiveCase{"5,1,6,0,0,0.2,0*", {}, 5, {1, 6, 0, 0, 2000, 0}, ""},
        PrimitiveCase{"6,0,0,0.5,0.05,0.05,3,0.01,0.6,0*",
                      {},
                      6,
                      {0, 0, 5000, 500, 500, 3, 100, 6000, 0},
                      ""},
        PrimitiveCase{"7,0,0,0.3,0.2,0.05,45*", {}, 7, {0, 0, 3000, 2000, 500, 45}, ""},
        PrimitiveCase{"$3=$1x2*$1=$3+$2*1,1,$1,0,0*", {0.25, 0.1}, 1, {1, 6000, 0, 0, 0}, ""}));

// A primitive takes the value a variable has at its place in the macro: the first circle sees $2 =
// 0.25 x 2 = 0.5, the second sees the later 1.
TEST(ApertureMacroTest, VariablesTakeTheirValueInOrder) {
    const Evaluated result = evaluate("$2=$1x2*1,1,$2,0,0*$2=1*1,1,$2,0,0*", {0.25});
    ASSERT_EQ(result.problem, "");
    ASSERT_EQ(result.primitives.size(), 2u);
    EXPECT_DOUBLE_EQ(result.primitives[0].modifiers[1], 5000);
    EXPECT_DOUBLE_EQ(result.primitives[1].modifiers[1], 10000);
}

TEST(ApertureMacroTest, SaysWhatIsWrong) {
    // The outline of 3 vertices needs 11 modifiers: exposure, count, four points of two
    // coordinates as the first is repeated, and the rotation. The body gives 8.
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"1,1,0.5*", "primitive 1 needs 4 modifiers, not 2"},
        {"4,1,3,0,0,1,1,0,0*", "primitive 4: 3 vertices need 11 modifiers, not 8"},
        {"5,1,13,0,0,1,0*", "primitive 5: a polygon of 13.000000 vertices"},
        {"1,2,1,0,0*", "primitive 1: an exposure of 2.000000, not 0 or 1"},
        {"9,1,1*", "unknown primitive code 9"},
        {"1,1,1/$1,0,0*", "primitive 1: division by zero"},
        {"$1 1*", "a variable without \"=\""},
        {",1*", "a primitive must begin with its code"},
        {"1 1,1*", "a comma must follow the primitive code"},
    };
    // The single value 0 becomes $1, which is what makes 1/$1 a division by zero; the other bodies
    // do not read it.
    for (const auto& [body, problem] : faults)
        EXPECT_EQ(evaluate(body, {0}).problem, problem) << body;
}

TEST(ApertureMacroTest, ExtentOfWhatIsExposed) {
    // A circle of 1 inch at (1, 0) turned a quarter round: its centre at (0, 1). The
    // cleared circle inside does not count.
    Evaluated result = evaluate("1,1,1,1,0,90*1,0,0.5,1,0,90*", {});
    ASSERT_EQ(result.problem, "");
    Box box;
    ASSERT_TRUE(macroExtent(result.primitives, false, 0, 1, box));
    EXPECT_NEAR(box.minX, -5000, 1e-6);
    EXPECT_NEAR(box.maxX, 5000, 1e-6);
    EXPECT_NEAR(box.minY, 5000, 1e-6);
    EXPECT_NEAR(box.maxY, 15000, 1e-6);
    // A centre line 2 by 1 inch, mirrored, turned a quarter and scaled by 2.
    result = evaluate("21,1,2,1,1,0,0*", {});
    // Before the turn the line spans x 0 to 20000 and y -5000 to 5000. Mirrored, x runs from
    // -20000 to 0; a quarter turn moves that range to y, and the scale doubles it to -40000 to 0.
    // Turning before mirroring would put it above the axis, so the case also fixes the order.
    ASSERT_TRUE(macroExtent(result.primitives, true, 90, 2, box));
    EXPECT_NEAR(box.minX, -10000, 1e-6);
    EXPECT_NEAR(box.maxX, 10000, 1e-6);
    EXPECT_NEAR(box.minY, -40000, 1e-6);
    EXPECT_NEAR(box.maxY, 0, 1e-6);
    // With exposure off in its only primitive the macro has no extent, and the result is false
    // rather than an empty box.
    result = evaluate("1,0,1,0,0*", {});
    EXPECT_FALSE(macroExtent(result.primitives, false, 0, 1, box));
}

}  // namespace
