// Expressions: the parser that turns an operand into postfix elements, the
// evaluator shared by both passes, and the expression file that keeps the
// deferred expressions (forward references) for pass 2.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/host.h"

struct AsmState;
struct Symbol;
struct Token;

// One postfix element; exactly 8 bytes, the layout of the expression file:
// code; 16-bit little-endian value; 32-bit symbol index; column.
#pragma pack(push, 1)
struct ExprElement {
    uint8_t code = 0;
    int16_t value = 0;    // constant; for a header, the index of the last element
    uint32_t symbol = 0;  // index of the Symbol (SymbolAt) for symbol and assign elements
    uint8_t column = 0;
};
#pragma pack(pop)
static_assert(sizeof(ExprElement) == 8, "an element is 8 bytes in the expression file");

// Element codes besides the operator and operand token kinds.
namespace ExprCode {
constexpr uint8_t Header = 29, ContinuedHeader = 48, Constant = 47, SymbolRef = 23, Assign = 28,
                  Add = 30, Subtract = 32, UnaryPlus = 31, Negate = 33, Complement = 42,
                  Multiply = 38, Divide = 39, Modulo = 25, ShiftLeft = 40, ShiftRight = 41,
                  OrNot = 35, And = 34, Or = 36, Xor = 37;
}

constexpr int kExprSlots = 1024;
// An expression (header and elements) takes at most this many slots: the
// last slot of a block is kept for the continued header.
constexpr int kExprSlotsUsable = kExprSlots - 1;
// Parentheses and prefix operators nest at most this deep in one expression.
constexpr int kMaxExprNesting = 200;
// What reports call the temporary file of the deferred expressions, which
// has no name.
inline constexpr std::string_view kExpressionStreamName = "temporary expression file";

struct ExprState {
    std::array<ExprElement, kExprSlots> exprList{};
    uint16_t exprCount = 0;
    uint16_t exprStart = 0;
    host::File expressionFile;
    bool exprFileCreated = false;
    bool exprFileExhausted = true;
    bool exprFailed = false;
    bool exprOverflowReported = false;  // the expression being built lost elements
};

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
