/*
 * Turns the text of a macro expression into steps in postfix order and runs them on a stack. Three
 * functions call one another, one for each level of precedence: sum reads products, product reads
 * factors, and factor reads a number, a variable, a sign or a parenthesis holding another sum.
 * Each of them that succeeds leaves steps that add exactly one value to the stack.
 * evaluateExpression relies on this and does not check for an empty stack, so it may be given only
 * an expression that compiled without a problem.
 */
#include "importer/image/macro_expression.h"

#include <charconv>

namespace {

using Op = MacroExpression::Op;

// The steps go straight into the caller's expression, so after a failure it holds whatever was
// compiled up to there.
struct Compiler {
    std::string text;  // without blanks
    std::size_t at = 0;
    std::vector<MacroExpression::Step>& steps;
    std::string problem;
    int depth = 0;
};

// Bounds the recursion, and with it the call stack. The innermost value counts as a level too: 63
// parentheses around a number pass, 64 do not.
constexpr int kDeepest = 64;  // parentheses and signs within one another

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The zero character at the end matches no digit, operator or parenthesis, so the loops stop there
// without a check of their own.
char next(const Compiler& compiler) {
    return compiler.at < compiler.text.size() ? compiler.text[compiler.at] : '\0';
}

bool sum(Compiler& compiler);

bool factor(Compiler& compiler) {
    if (++compiler.depth > kDeepest) {
        compiler.problem = "nested too deeply";
        return false;
    }
    const char c = next(compiler);
    bool done = false;
    if (c == '+' || c == '-') {
        ++compiler.at;
        done = factor(compiler);
        // A sign applies to the factor alone: "-2x3" gives 2, negate, 3, multiply. A plus needs no
        // step.
        if (done && c == '-') compiler.steps.push_back({Op::kNegate});
    } else if (c == '(') {
        ++compiler.at;
        done = sum(compiler);
        if (done && next(compiler) != ')') {
            compiler.problem = "a \")\" is missing";
            done = false;
        }
        if (done) ++compiler.at;
    } else if (c == '$') {
        ++compiler.at;
        int variable = 0;
        const std::size_t start = compiler.at;
        // The bound stops the loop long before an int could overflow: at most six digits after
        // leading zeros are taken, and 100000 or more is refused below.
        while (isDigit(next(compiler)) && variable < 100000) {
            variable = variable * 10 + (next(compiler) - '0');
            ++compiler.at;
        }
        if (compiler.at == start || variable == 0 || variable >= 100000) {
            compiler.problem = "\"$\" must be followed by a variable number from 1";
        } else {
            compiler.steps.push_back({Op::kVariable, 0, variable});
            done = true;
        }
    } else if (isDigit(c) || c == '.') {
        const std::size_t start = compiler.at;
        // All digits and points are taken first, so that "1.2.3" is reported whole rather than
        // read as 1.2 with a rest.
        while (isDigit(next(compiler)) || next(compiler) == '.')
            ++compiler.at;
        double number = 0;
        const char* first = compiler.text.data() + start;
        const char* last = compiler.text.data() + compiler.at;
        const auto [end, error] = std::from_chars(first, last, number, std::chars_format::fixed);
        if (error != std::errc() || end != last) {
            compiler.problem = "\"" + std::string(first, last) + "\" is not a number";
        } else {
            compiler.steps.push_back({Op::kNumber, number, 0});
            done = true;
        }
    } else {
        compiler.problem =
            c == '\0' ? "a value is missing" : std::string("unexpected \"") + c + "\"";
    }
    --compiler.depth;
    return done;
}

bool product(Compiler& compiler) {
    if (!factor(compiler)) return false;
    for (;;) {
        const char c = next(compiler);
        if (c != 'x' && c != 'X' && c != '/') return true;
        ++compiler.at;
        if (!factor(compiler)) return false;
        // The operator follows its right operand at once, which makes the order left to right:
        // "8/4/2" becomes 8, 4, divide, 2, divide, giving 1.
        compiler.steps.push_back({c == '/' ? Op::kDivide : Op::kMultiply});
    }
}

bool sum(Compiler& compiler) {
    if (!product(compiler)) return false;
    for (;;) {
        const char c = next(compiler);
        // Any other character ends the sum without a fault; the caller decides whether a ")" or
        // the end of the text belongs there.
        if (c != '+' && c != '-') return true;
        ++compiler.at;
        if (!product(compiler)) return false;
        compiler.steps.push_back({c == '+' ? Op::kAdd : Op::kSubtract});
    }
}

}  // namespace

std::string compileExpression(std::string_view text, MacroExpression& expression) {
    expression.steps.clear();
    Compiler compiler{{}, 0, expression.steps, {}, 0};
    for (const char c : text) {
        // Blanks vanish before anything is read, so "1 2" is the number 12.
        if (c != ' ' && c != '\t') compiler.text.push_back(c);
    }
    if (!sum(compiler)) return compiler.problem;
    if (compiler.at != compiler.text.size())
        return std::string("unexpected \"") + compiler.text[compiler.at] + "\"";
    return {};
}

bool evaluateExpression(const MacroExpression& expression, const std::vector<double>& variables,
                        double& value) {
    std::vector<double> stack;
    stack.reserve(8);
    for (const MacroExpression::Step& step : expression.steps) {
        switch (step.op) {
            case Op::kNumber:
                stack.push_back(step.number);
                break;
            case Op::kVariable: {
                const auto n = static_cast<std::size_t>(step.variable);
                // The compiler refuses $0, so n - 1 cannot wrap round.
                stack.push_back(n <= variables.size() ? variables[n - 1] : 0.0);
                break;
            }
            case Op::kNegate:
                stack.back() = -stack.back();
                break;
            default: {
                // The right operand was pushed last and is on top. For "1+2x3" the stack goes 1 2
                // 3, then 1 6, then 7.
                const double right = stack.back();
                stack.pop_back();
                double& left = stack.back();
                if (step.op == Op::kAdd) left += right;
                if (step.op == Op::kSubtract) left -= right;
                if (step.op == Op::kMultiply) left *= right;
                if (step.op == Op::kDivide) {
                    // `value` is left as the caller had it.
                    if (right == 0) return false;
                    left /= right;
                }
            }
        }
    }
    value = stack.back();
    return true;
}
