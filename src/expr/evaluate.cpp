// The evaluator shared by both passes: a 63-slot operand stack over the
// postfix elements of one expression, 16-bit wrapping arithmetic. In pass 2
// it also walks the stored expressions one by one, loading blocks of the
// expression file at each continued header.
#include <algorithm>
#include <array>

#include "expr/expression.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

constexpr int kStackSlots = 63;

// Slots 1..63; slot 1 is the result and starts at 0. Slots 2..63 are left
// unset: a slot is read only at or below top, and each push writes its slot.
struct EvalStack {
    std::array<int16_t, kStackSlots + 1> slot;
    int top = 0;
    bool overflowed = false;  // a push found all 63 slots in use
    EvalStack() { slot[1] = 0; }
};

int16_t Cut(int32_t value) { return static_cast<int16_t>(value & 0xFFFF); }

// A push onto a full stack overwrites slot 63; the evaluation then reports
// the overflow, since its value is no longer that of the expression.
void Push(EvalStack& stack, int16_t value) {
    if (stack.top < kStackSlots) {
        ++stack.top;
    } else {
        stack.overflowed = true;
    }
    stack.slot[stack.top] = value;
}

// A prefix operator with nothing on the stack works on a 0.
void ApplyUnary(EvalStack& stack, uint8_t code) {
    if (stack.top == 0) Push(stack, 0);
    int16_t& b = stack.slot[stack.top];
    if (code == ExprCode::Negate) b = Cut(-int32_t{b});
    if (code == ExprCode::Complement) b = Cut(~int32_t{b});
}

int16_t Shift(int16_t a, int16_t b, bool left) {
    int n = b & 0xFF;
    if (n >= 16) return 0;
    uint32_t bits = static_cast<uint16_t>(a);
    return Cut(static_cast<int32_t>(left ? bits << n : bits >> n));
}

int16_t Combine(AsmState& state, uint8_t code, int16_t a, int16_t b, uint8_t column) {
    int32_t x = a, y = b;
    if ((code == ExprCode::Divide || code == ExprCode::Modulo) && y == 0) {
        ReportError(state, ErrorCode::DivisionByZero, column);
        y = 1;
    }
    switch (code) {
        case ExprCode::Add:
            return Cut(x + y);
        case ExprCode::Subtract:
            return Cut(x - y);
        case ExprCode::Multiply:
            return Cut(x * y);
        case ExprCode::Divide:
            return Cut(x / y);  // 32 bits: -32768 / -1 is +32768, cut
        case ExprCode::Modulo:
            return Cut(x % y);
        case ExprCode::ShiftLeft:
            return Shift(a, b, true);
        case ExprCode::ShiftRight:
            return Shift(a, b, false);
        case ExprCode::OrNot:
            return Cut(x | ~y);
        case ExprCode::And:
            return Cut(x & y);
        case ExprCode::Or:
            return Cut(x | y);
        case ExprCode::Greater:
            return x > y;
        case ExprCode::Less:
            return x < y;
        case ExprCode::NotEqual:
            return x != y;
        case ExprCode::LessEqual:
            return x <= y;
        case ExprCode::GreaterEqual:
            return x >= y;
        case ExprCode::Equal:
            return x == y;
        default:
            return Cut(x ^ y);  // Xor
    }
}

// A missing operand counts as 0 in the place of the right-hand operand.
void ApplyBinary(AsmState& state, EvalStack& stack, const ExprElement& element) {
    int16_t b = 0;
    if (stack.top >= 2) b = stack.slot[stack.top--];
    if (stack.top == 0) Push(stack, 0);
    int16_t& a = stack.slot[stack.top];
    a = Combine(state, element.code, a, b, element.column);
}

void PushSymbol(AsmState& state, EvalStack& stack, const ExprElement& element) {
    Symbol* symbol = SymbolAt(state.symbols, element.symbol);
    if (symbol == nullptr) {
        ReportError(state, ErrorCode::UnrecognizableOperand, element.column);
        Push(stack, 0);
    } else if (symbol->known) {
        Push(stack, symbol->value);
    } else {
        ReportError(state, ErrorCode::UndefinedSymbol, element.column);
        Push(stack, 0);
    }
}

void AssignSymbol(AsmState& state, const EvalStack& stack, const ExprElement& element) {
    Symbol* symbol = SymbolAt(state.symbols, element.symbol);
    if (symbol == nullptr) {
        ReportError(state, ErrorCode::UnrecognizableOperand, element.column);
        return;
    }
    symbol->value = stack.slot[1];
    symbol->known = true;
}

void ApplyElement(AsmState& state, EvalStack& stack, const ExprElement& element) {
    switch (element.code) {
        case ExprCode::Constant:
            Push(stack, element.value);
            return;
        case ExprCode::SymbolRef:
            PushSymbol(state, stack, element);
            return;
        case ExprCode::Assign:
            AssignSymbol(state, stack, element);
            return;
        case ExprCode::UnaryPlus:
            return;
        case ExprCode::Negate:
        case ExprCode::Complement:
            ApplyUnary(stack, element.code);
            return;
        case ExprCode::Add:
        case ExprCode::Subtract:
        case ExprCode::Multiply:
        case ExprCode::Divide:
        case ExprCode::Modulo:
        case ExprCode::ShiftLeft:
        case ExprCode::ShiftRight:
        case ExprCode::OrNot:
        case ExprCode::And:
        case ExprCode::Or:
        case ExprCode::Xor:
        case ExprCode::Greater:
        case ExprCode::Less:
        case ExprCode::NotEqual:
        case ExprCode::LessEqual:
        case ExprCode::GreaterEqual:
        case ExprCode::Equal:
            ApplyBinary(state, stack, element);
            return;
        default:
            ReportError(state, ErrorCode::UnrecognizableOperand, element.column);
            return;
    }
}

// The slot of the last element of the expression whose header is at
// exprStart, kept inside the block whatever the header holds.
int LastSlot(const ExprState& expr) {
    int last = expr.exprList[expr.exprStart].value;
    return std::clamp(last, static_cast<int>(expr.exprStart), kExprSlots - 1);
}

// The value of an expression of one constant or one known symbol, as the
// stack would give it (that value pushed, nothing else); false for any
// other expression, which the stack then evaluates.
bool LoneOperandValue(AsmState& state, int last, int16_t& value) {
    const ExprState& expr = state.expr;
    if (last != expr.exprStart + 1) return false;
    const ExprElement& element = expr.exprList[last];
    if (element.code == ExprCode::Constant) {
        value = element.value;
        return true;
    }
    if (element.code != ExprCode::SymbolRef) return false;
    const Symbol* symbol = SymbolAt(state.symbols, element.symbol);
    if (symbol == nullptr || !symbol->known) return false;
    value = symbol->value;
    return true;
}

int16_t EvaluateAtStart(AsmState& state) {
    int last = LastSlot(state.expr);
    int16_t lone = 0;
    if (LoneOperandValue(state, last, lone)) return lone;
    EvalStack stack;
    uint8_t overflowColumn = 0;
    for (int i = state.expr.exprStart + 1; i <= last; ++i) {
        bool wasFull = stack.overflowed;
        ApplyElement(state, stack, state.expr.exprList[i]);
        if (stack.overflowed && !wasFull) overflowColumn = state.expr.exprList[i].column;
    }
    if (stack.overflowed) ReportError(state, ErrorCode::InstackOverflow, overflowColumn);
    return stack.slot[1];
}

// Pass 2: makes exprStart the header of the next stored expression. False
// when none is left: ExprListLostSync, exprFailed, and so for every later
// request.
bool ReachStoredExpression(AsmState& state) {
    ExprState& expr = state.expr;
    if (expr.exprFailed) {
        ReportError(state, ErrorCode::ExprListLostSync, 0);
        return false;
    }
    if (expr.exprList[expr.exprStart].code == ExprCode::ContinuedHeader) {
        LoadExpressionBlock(state);
        if (expr.exprFailed) return false;
    }
    if (expr.exprList[expr.exprStart].code != ExprCode::Header) {
        ReportError(state, ErrorCode::ExprListLostSync, 0);
        expr.exprFailed = true;
        return false;
    }
    return true;
}

}  // namespace

int16_t EvaluateExpression(AsmState& state) {
    if (state.inPassOne) return EvaluateAtStart(state);
    if (!ReachStoredExpression(state)) return 0;
    int16_t value = EvaluateAtStart(state);
    state.expr.exprStart =
        static_cast<uint16_t>(std::min(LastSlot(state.expr) + 1, kExprSlots - 1));
    return value;
}
