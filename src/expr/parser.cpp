// The expression parser: recursive descent over the scanner's tokens with
// five levels (factor, term, logic, sum, comparison), appending postfix elements straight
// into exprList. An operator waiting for its right operand lives in the
// recursion as a local copy of its kind and column; nothing is allocated.
#include "base/kinds.h"
#include "expr/expression.h"
#include "source/scanner.h"
#include "state/asm_state.h"

namespace {

// The state of one ParseExpression call.
struct Parser {
    AsmState& state;
    bool evaluable = true;  // cleared by a symbol whose value is not known
    int depth = 0;          // factors nested through parentheses and prefixes
    bool tooDeepReported = false;
};

void ParseComparison(Parser& p);

uint8_t CurrentKind(const Parser& p) { return p.state.token.kind; }

void Report(Parser& p, ErrorCode code) { ReportError(p.state, code, p.state.reader.column); }

// The tokens that end an expression.
bool IsTerminator(uint8_t kind) {
    return kind == Kind::RightParen || kind == Kind::LeftParen || kind == Kind::EndOfLine ||
           kind == Kind::EndOfSource || kind == Kind::LeftBracket || kind == Kind::RightBracket ||
           kind == Kind::Comma;
}

bool IsLineEnd(uint8_t kind) { return kind == Kind::EndOfLine || kind == Kind::EndOfSource; }

void AppendOperator(Parser& p, uint8_t code, uint8_t column) {
    AppendElement(p.state, code, 0, 0, column);
}

// Nesting beyond kMaxExprNesting: InstackOverflow once, then the rest of the
// nesting is skipped up to the `)` that closes the level where it began, a
// comma outside any skipped parenthesis, or the line end. No element.
void SkipTooDeep(Parser& p) {
    if (!p.tooDeepReported) {
        Report(p, ErrorCode::InstackOverflow);
        p.tooDeepReported = true;
    }
    uint32_t open = 0;
    while (!IsLineEnd(CurrentKind(p))) {
        uint8_t kind = CurrentKind(p);
        if ((kind == Kind::RightParen || kind == Kind::Comma) && open == 0) return;
        if (kind == Kind::LeftParen && open < UINT32_MAX) ++open;
        if (kind == Kind::RightParen) --open;
        NextToken(p.state);
    }
}

void ParseFactor(Parser& p);

// An identifier in operand position: a name never defined becomes a user
// symbol at once; a symbol without a known value defers the expression.
void ParseSymbol(Parser& p) {
    Token& token = p.state.token;
    Symbol* symbol = token.symbol;
    if (symbol == nullptr) {  // a scanner token always has one; be safe anyway
        Report(p, ErrorCode::OperandExpected);
        NextToken(p.state);
        return;
    }
    if (symbol->kind == Kind::Undefined) symbol->kind = Kind::UserSymbol;
    if (!symbol->known) p.evaluable = false;
    AppendElement(p.state, ExprCode::SymbolRef, 0, symbol->index, token.column);
    NextToken(p.state);
}

void ParseParenthesised(Parser& p) {
    NextToken(p.state);
    ParseComparison(p);
    if (CurrentKind(p) == Kind::RightParen) {
        NextToken(p.state);
    } else {
        Report(p, ErrorCode::UnmatchedParenthesis);
    }
}

void ParseFactorAt(Parser& p) {
    Token& token = p.state.token;
    switch (token.kind) {
        case Kind::Plus:
        case Kind::Minus:
        case Kind::Not: {
            uint8_t code = token.kind;
            uint8_t column = token.column;
            NextToken(p.state);
            ParseFactor(p);
            AppendOperator(p, code, column);
            return;
        }
        case Kind::Number:
            AppendElement(p.state, ExprCode::Constant, token.value, 0, token.column);
            NextToken(p.state);
            return;
        case Kind::Undefined:
        case Kind::UserSymbol:
            ParseSymbol(p);
            return;
        case Kind::Star:
            AppendElement(p.state, ExprCode::Constant,
                          static_cast<int16_t>(p.state.pass1.lineAddress), 0, token.column);
            NextToken(p.state);
            return;
        case Kind::LeftParen:
            ParseParenthesised(p);
            return;
        case Kind::String:
            AppendElement(p.state, ExprCode::Constant, 0, 0, token.column);
            Report(p, ErrorCode::StringInExpression);
            NextToken(p.state);
            return;
        case Kind::EndOfLine:
        case Kind::EndOfSource:
        case Kind::Comma:
            return;  // a missing operand: no element, no diagnostic
        default:
            Report(p, ErrorCode::OperandExpected);
            NextToken(p.state);
            return;
    }
}

void ParseFactor(Parser& p) {
    if (p.depth >= kMaxExprNesting) {
        SkipTooDeep(p);
        return;
    }
    ++p.depth;
    ParseFactorAt(p);
    --p.depth;
}

// ParseFactor for the first factor of the expression (depth 0, so never too
// deep), with its two common cases, a number and a user symbol, taken first.
void ParseFirstFactor(Parser& p) {
    const Token& token = p.state.token;
    if (token.kind == Kind::Number) {
        AppendElement(p.state, ExprCode::Constant, token.value, 0, token.column);
        NextToken(p.state);
    } else if (token.kind == Kind::UserSymbol) {
        ParseSymbol(p);
    } else {
        ParseFactor(p);
    }
}

bool IsTermOperator(uint8_t kind) {
    return kind == Kind::Star || kind == Kind::Slash || kind == Kind::Mod || kind == Kind::Shl ||
           kind == Kind::Shr || kind == Kind::Not;
}

// Each level is its first operand and then its continuation, the loop over
// the level's operators, so that an operand already parsed can go on from
// there (ContinueExpression).
void ContinueTerm(Parser& p) {
    while (IsTermOperator(CurrentKind(p))) {
        uint8_t kind = CurrentKind(p);
        uint8_t column = p.state.token.column;
        NextToken(p.state);
        ParseFactor(p);
        AppendOperator(p, kind == Kind::Not ? ExprCode::OrNot : kind, column);
    }
}

void ParseTerm(Parser& p) {
    ParseFactor(p);
    ContinueTerm(p);
}

void ContinueLogic(Parser& p) {
    while (CurrentKind(p) == Kind::And || CurrentKind(p) == Kind::Or ||
           CurrentKind(p) == Kind::Xor) {
        uint8_t kind = CurrentKind(p);
        uint8_t column = p.state.token.column;
        NextToken(p.state);
        ParseTerm(p);
        AppendOperator(p, kind, column);
    }
}

void ParseLogic(Parser& p) {
    ParseTerm(p);
    ContinueLogic(p);
}

// The operators after the first factor of a sum.
void ContinueSum(Parser& p) {
    ContinueTerm(p);
    ContinueLogic(p);
    while (CurrentKind(p) == Kind::Plus || CurrentKind(p) == Kind::Minus) {
        uint8_t kind = CurrentKind(p);
        uint8_t column = p.state.token.column;
        NextToken(p.state);
        ParseLogic(p);
        AppendOperator(p, kind == Kind::Plus ? ExprCode::Add : ExprCode::Subtract, column);
    }
}

// The comparisons (= <> < > <= >=), the loosest level; the element codes
// are the token kinds.
bool IsComparison(uint8_t kind) { return kind >= Kind::Greater && kind <= Kind::Equals; }
static_assert(ExprCode::Greater == Kind::Greater && ExprCode::Less == Kind::Less &&
              ExprCode::NotEqual == Kind::NotEqual && ExprCode::LessEqual == Kind::LessEqual &&
              ExprCode::GreaterEqual == Kind::GreaterEqual && ExprCode::Equal == Kind::Equals);

// The operators after the first factor of an expression, and its
// terminator check.
void ContinueExpression(Parser& p) {
    ContinueSum(p);
    while (IsComparison(CurrentKind(p))) {
        uint8_t kind = CurrentKind(p);
        uint8_t column = p.state.token.column;
        NextToken(p.state);
        ParseFactor(p);
        ContinueSum(p);
        AppendOperator(p, kind, column);
    }
    if (IsTerminator(CurrentKind(p))) return;
    Report(p, ErrorCode::OperatorExpected);
    while (!IsTerminator(CurrentKind(p))) NextToken(p.state);
}

// The whole operand, or one parenthesised part, with its terminator check.
void ParseComparison(Parser& p) {
    ParseFactor(p);
    ContinueExpression(p);
}

}  // namespace

void AppendElement(AsmState& state, uint8_t code, int16_t value, uint32_t symbol, uint8_t column) {
    ExprState& expr = state.expr;
    if (expr.exprCount >= kExprSlotsUsable) {
        // A new header can always make room; an element of an expression that
        // already fills the block cannot.
        if (expr.exprStart == 0 && code != ExprCode::Header) {
            if (!expr.exprOverflowReported) ReportError(state, ErrorCode::InstackOverflow, column);
            expr.exprOverflowReported = true;
            return;
        }
        FlushExpressionBlock(state);
    }
    ExprElement& slot = expr.exprList[expr.exprCount];
    slot.code = code;
    slot.value = value;
    slot.symbol = symbol;
    slot.column = column;
    ++expr.exprCount;
}

ExprResult ParseExpression(AsmState& state) {
    ExprState& expr = state.expr;
    ExprResult result;
    Parser parser{state};
    expr.exprOverflowReported = false;
    AppendElement(state, ExprCode::Header, 0, 0, 0);
    expr.exprStart = static_cast<uint16_t>(expr.exprCount - 1);
    // ParseComparison, with the common operand that ends at its terminator (no
    // operator follows, no diagnostic) taken without the continuation.
    ParseFirstFactor(parser);
    if (!IsTerminator(state.token.kind)) ContinueExpression(parser);
    expr.exprList[expr.exprStart].value = static_cast<int16_t>(expr.exprCount - 1);
    if (parser.evaluable) {
        result.value = EvaluateExpression(state);
        result.evaluated = true;
        expr.exprCount = expr.exprStart;
    }
    return result;
}

void DiscardExpression(AsmState& state) { state.expr.exprCount = state.expr.exprStart; }

void AppendAssign(AsmState& state, const Symbol& symbol, uint8_t column) {
    AppendElement(state, ExprCode::Assign, 0, symbol.index, column);
    ExprState& expr = state.expr;
    expr.exprList[expr.exprStart].value = static_cast<int16_t>(expr.exprCount - 1);
}
