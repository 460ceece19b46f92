// The arithmetic of aperture macros: numbers, the variables $1, $2, ..., unary and
// binary + and -, x (or X) for multiplication and / for division, with the usual
// precedence (x and / before + and -, left to right) and parentheses.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// An expression compiled into steps for a stack: push a number, push a variable,
// or apply an operator to the top of the stack.
struct MacroExpression {
    enum class Op : std::uint8_t {
        kNumber,
        kVariable,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kNegate
    };
    struct Step {
        Op op;
        double number = 0;  // kNumber
        int variable = 0;   // kVariable
    };
    std::vector<Step> steps;
};

// Compiles `text` (blanks allowed anywhere). Gives an empty text, or what is wrong.
std::string compileExpression(std::string_view text, MacroExpression& expression);

// The value with `variables` ($n is variables[n - 1]); a variable that has no value
// reads as 0. A division by zero gives false.
bool evaluateExpression(const MacroExpression& expression, const std::vector<double>& variables,
                        double& value);
