// Expressions: the parser that turns an operand into postfix elements, the
// evaluator shared by both passes, and the expression file that keeps the
// deferred expressions (forward references) for pass 2.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/asm_state.h"

// Element codes besides the operator and operand token kinds.
namespace ExprCode {
constexpr uint8_t Header = 29, ContinuedHeader = 48, Constant = 47, SymbolRef = 23, Assign = 28,
                  Add = 30, Subtract = 32, UnaryPlus = 31, Negate = 33, Complement = 42,
                  Multiply = 38, Divide = 39, Modulo = 25, ShiftLeft = 40, ShiftRight = 41,
                  OrNot = 35, And = 34, Or = 36, Xor = 37;
// The comparisons, 1 for true and 0 for false, carry their token kinds.
constexpr uint8_t Greater = 58, Less = 59, NotEqual = 60, LessEqual = 61, GreaterEqual = 62,
                  Equal = 63;
}

// Parentheses and prefix operators nest at most this deep in one expression.
constexpr int kMaxExprNesting = 200;
// What reports call the temporary file of the deferred expressions, which
// has no name.
inline constexpr std::string_view kExpressionStreamName = "temporary expression file";

struct ExprResult {
    bool evaluated = false;
    int16_t value = 0;
};

// Parses the expression that starts at the current token. Evaluated: the
// value, nothing kept. Otherwise the expression stays deferred and the caller
// writes exactly one deferred record for it, or calls DiscardExpression.
ExprResult ParseExpression(AsmState& state);
void DiscardExpression(AsmState& state);
// Appends an assign element for `symbol` (a label's, at `column`) to the
// expression just deferred.
void AppendAssign(AsmState& state, const Symbol& symbol, uint8_t column);
// An element that would make its expression longer than kExprSlotsUsable
// slots is dropped (InstackOverflow, once per expression).
void AppendElement(AsmState& state, uint8_t code, int16_t value, uint32_t symbol, uint8_t column);
// Pass 1: the expression just parsed. Pass 2: the next stored expression.
int16_t EvaluateExpression(AsmState& state);

void FlushExpressionBlock(AsmState& state);
void FinishExpressionFile(AsmState& state);
void LoadExpressionBlock(AsmState& state);
