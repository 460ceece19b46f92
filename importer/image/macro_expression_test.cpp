/*
 * Checks the compiler and the evaluator of macro expressions together. The parameterized cases
 * compile a text and compare its value under one fixed set of variables; the other tests cover the
 * exact wording of the problems and the division by zero.
 */
#include "importer/image/macro_expression.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct ExpressionCase {
    std::string text;
    double value;
};

// GoogleTest finds this by its name and argument type, and shows the expression's text when a case
// fails.
void PrintTo(const ExpressionCase& c, std::ostream* out) {
    *out << c.text;
}

class MacroExpressionTest : public testing::TestWithParam<ExpressionCase> {};

// $1 = 2, $2 = 0.5, $3 = -3; $4 and beyond have no value.
TEST_P(MacroExpressionTest, EvaluatesAsTheFormatDefines) {
    MacroExpression expression;
    // An ASSERT, not an EXPECT: steps of a failed compilation must not be evaluated, since the
    // evaluator takes its operands from the stack unchecked.
    ASSERT_EQ(compileExpression(GetParam().text, expression), "");
    double value = 0;
    ASSERT_TRUE(evaluateExpression(expression, {2, 0.5, -3}, value));
    EXPECT_DOUBLE_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Arithmetic, MacroExpressionTest,
    testing::Values(ExpressionCase{"1.5", 1.5}, ExpressionCase{".5", 0.5}, ExpressionCase{"5.", 5},
                    ExpressionCase{"1.8+1X0+0.1", 1.9},  // x before +
                    ExpressionCase{"1+2x3", 7}, ExpressionCase{"(1+2)x3", 9},
                    ExpressionCase{"8/4/2", 1},  // left to right
                    ExpressionCase{"8-4-2", 2}, ExpressionCase{"2x3/4", 1.5},
                    ExpressionCase{"-$1", -2}, ExpressionCase{"0-$3", 3},
                    ExpressionCase{"$1x-$2", -1}, ExpressionCase{"--1", 1},
                    ExpressionCase{"+$2", 0.5}, ExpressionCase{"$2/4.8284x2", 0.5 / 4.8284 * 2},
                    ExpressionCase{"$4+1", 1},  // no value reads as 0
                    ExpressionCase{" $1 x ( $2 + 1 ) ", 3}, ExpressionCase{"$1X$3", -6}));

TEST(MacroExpressionTest, SaysWhatIsWrong) {
    const std::vector<std::pair<std::string, std::string>> faults = {
        {"", "a value is missing"},
        {"1+", "a value is missing"},
        {"(1+2", "a \")\" is missing"},
        {"1+2)", "unexpected \")\""},
        {"$", "\"$\" must be followed by a variable number from 1"},
        {"$0", "\"$\" must be followed by a variable number from 1"},
        {"1.2.3", "\"1.2.3\" is not a number"},
        {"2*3", "unexpected \"*\""},
        {std::string(100, '(') + "1" + std::string(100, ')'), "nested too deeply"},
    };
    // The whole message is compared, so a change of wording in the compiler has to be made here as
    // well. The case of 100 parentheses must stay above the compiler's limit of 64.
    for (const auto& [text, problem] : faults) {
        MacroExpression expression;
        EXPECT_EQ(compileExpression(text, expression), problem) << text;
    }
}

TEST(MacroExpressionTest, DivisionByZeroIsRefused) {
    MacroExpression expression;
    ASSERT_EQ(compileExpression("1/$1", expression), "");
    double value = 7;
    EXPECT_FALSE(evaluateExpression(expression, {0}, value));
    // The same compiled steps are run again with $1 = 4: a refused evaluation must leave the
    // expression usable.
    EXPECT_TRUE(evaluateExpression(expression, {4}, value));
    EXPECT_DOUBLE_EQ(value, 0.25);
}

}  // namespace
