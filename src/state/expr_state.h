// The state of the expressions: the postfix elements of the expressions
// being built or replayed, and the temporary file that keeps the deferred
// expressions for pass 2.
#pragma once

#include <array>
#include <cstdint>

#include "host/host.h"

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

constexpr int kExprSlots = 1024;
// An expression (header and elements) takes at most this many slots: the
// last slot of a block is kept for the continued header.
constexpr int kExprSlotsUsable = kExprSlots - 1;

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
