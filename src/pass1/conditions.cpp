// Conditional assembly: .IF, .IFDEF, .IFNDEF, .ELSE and .ENDIF, and the
// skip of a branch not taken.
//
// A line of a branch not taken is not assembled: it defines nothing, writes
// no code and raises nothing but what concerns the nesting. The skip reads
// only the start of each such line, as far as it tells whether the line is
// a conditional directive (found by a lookup that creates nothing, so an
// .OPDEF name of one counts as well), passes over the rest to the line end
// and writes record 33 for it. The .ELSE or .ENDIF that ends the branch is
// handed back to the statement path, as an ordinary directive line.
#include "base/kinds.h"
#include "expr/expression.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/scanner.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

bool AtLineEnd(const AsmState& state) {
    return state.token.kind == Kind::EndOfLine || state.token.kind == Kind::EndOfSource;
}

// Whether the lines from here on are skipped: inside a level beyond the
// limit, or when the innermost level or one around it is not taken.
void UpdateSkipping(ConditionState& conditions) {
    bool skipping = conditions.beyond > 0;
    if (!skipping && conditions.depth > 0) {
        const ConditionLevel& top = conditions.levels[conditions.depth - 1u];
        skipping = !(top.parentActive && top.taken);
    }
    conditions.skipping = skipping;
}

// A new innermost level; beyond the limit the level is skipped whole (a
// diagnostic where the statement path opens it).
void OpenLevel(AsmState& state, bool taken, bool parentActive, uint8_t column) {
    ConditionState& conditions = state.conditions;
    if (conditions.beyond > 0 || conditions.depth >= kMaxConditionDepth) {
        if (conditions.beyond == 0) {
            ReportError(state, ErrorCode::ConditionalsTooDeep, column);
            conditions.beyondOpenedLive = parentActive;
        }
        ++conditions.beyond;
    } else {
        conditions.levels[conditions.depth++] = {taken, false, parentActive};
    }
    UpdateSkipping(conditions);
}

// The labels of a line that the skip has read (see ConditionState::line)
// join the statement's labels.
void TakeHeldLabels(AsmState& state) {
    ConditionState& conditions = state.conditions;
    if (!conditions.lineHeld) return;
    conditions.lineHeld = false;
    const SkippedLineStart& line = conditions.line;
    PassOneState& p1 = state.pass1;
    for (int i = 0; i < line.labelCount; ++i)
        p1.labels[static_cast<size_t>(p1.labelCount++)] = line.labels[static_cast<size_t>(i)];
    if (line.tooManyLabels) ReportError(state, ErrorCode::TooManyLabels, line.tooManyColumn);
}

void DoIf(AsmState& state) {
    DefineLineLabels(state, false);
    const uint8_t column = state.token.column;
    NextToken(state);
    ExprResult condition = ParseExpression(state);
    if (!condition.evaluated) {
        DiscardExpression(state);
        ReportError(state, ErrorCode::NeedsFirstPassValue, state.reader.column);
    }
    OpenLevel(state, condition.evaluated && condition.value != 0, true, column);
}

// Whether a name is defined at this point of pass 1: a symbol or label
// defined on an earlier line (or by --define), a segment name, an .OPDEF
// name or a word of the language. A name that has only been used is not.
bool IsDefinedName(const Symbol& symbol) {
    if (symbol.kind == Kind::UserSymbol) return symbol.defined;
    return symbol.kind != Kind::Undefined;
}

void DoIfDefined(AsmState& state, bool wanted) {
    DefineLineLabels(state, false);
    const uint8_t column = state.token.column;
    NextToken(state);
    const Symbol* name = state.token.kind == Kind::Label ? nullptr : state.token.symbol;
    if (name == nullptr) {
        ReportError(state, ErrorCode::OperandExpected, state.reader.column);
        if (!AtLineEnd(state)) NextToken(state);
        OpenLevel(state, false, true, column);
        return;
    }
    NextToken(state);
    OpenLevel(state, IsDefinedName(*name) == wanted, true, column);
}

void DoElse(AsmState& state) {
    TakeHeldLabels(state);
    DefineLineLabels(state, false);
    ConditionState& conditions = state.conditions;
    const uint8_t column = state.token.column;
    if (conditions.depth == 0) {
        ReportError(state, ErrorCode::UnmatchedConditional, column);
    } else if (ConditionLevel& top = conditions.levels[conditions.depth - 1u]; top.elseSeen) {
        ReportError(state, ErrorCode::SecondElse, column);
    } else {
        top.elseSeen = true;
        top.taken = !top.taken;
    }
    UpdateSkipping(conditions);
    NextToken(state);
}

void DoEndif(AsmState& state) {
    TakeHeldLabels(state);
    DefineLineLabels(state, false);
    ConditionState& conditions = state.conditions;
    if (conditions.beyond > 0)
        --conditions.beyond;
    else if (conditions.depth > 0)
        --conditions.depth;
    else
        ReportError(state, ErrorCode::UnmatchedConditional, state.token.column);
    UpdateSkipping(conditions);
    NextToken(state);
}

// The kind of a skipped line's first word, with .OPDEF names taken as what
// they stand for; 0 when it is no conditional directive.
uint8_t ConditionalKindOf(const SkippedLineStart& line) {
    if (line.symbol == nullptr) return 0;
    const uint8_t kind = line.symbol->kind;
    return kind >= Kind::FirstConditional && kind <= Kind::LastConditional ? kind : 0;
}

// True when the line is the .ELSE or .ENDIF of the innermost level whose
// branch is not taken while its parent is assembled: the end of the skip.
// Inside levels beyond the limit only the .ENDIF of the first of them is.
bool EndsSkippedBranch(const ConditionState& conditions, uint8_t kind) {
    if (conditions.beyond > 0)
        return kind == Kind::Endif && conditions.beyond == 1 && conditions.beyondOpenedLive;
    if (kind != Kind::Else && kind != Kind::Endif) return false;
    return conditions.depth > 0 && conditions.levels[conditions.depth - 1u].parentActive;
}

// The nesting of a skipped line: its levels count, nothing is chosen.
void NestSkippedLine(AsmState& state, uint8_t kind, uint8_t column) {
    ConditionState& conditions = state.conditions;
    switch (kind) {
        case Kind::If:
        case Kind::Ifdef:
        case Kind::Ifndef:
            OpenLevel(state, false, false, column);
            break;
        case Kind::Else:
            if (conditions.beyond > 0) break;
            if (ConditionLevel& top = conditions.levels[conditions.depth - 1u]; top.elseSeen)
                ReportError(state, ErrorCode::SecondElse, column);
            else
                top.elseSeen = true;
            break;
        case Kind::Endif:
            if (conditions.beyond > 0)
                --conditions.beyond;
            else
                --conditions.depth;
            break;
        default:
            break;
    }
}

}  // namespace

void ProcessConditional(AsmState& state) {
    switch (state.token.kind) {
        case Kind::If:
            DoIf(state);
            break;
        case Kind::Ifdef:
            DoIfDefined(state, true);
            break;
        case Kind::Ifndef:
            DoIfDefined(state, false);
            break;
        case Kind::Else:
            DoElse(state);
            break;
        default:  // Kind::Endif
            DoEndif(state);
            break;
    }
}

void SkipLinesNotTaken(AsmState& state) {
    ConditionState& conditions = state.conditions;
    while (conditions.skipping) {
        if (state.reader.currentChar == kEndMark) {
            ScanToken(state);  // the end of the source
            return;
        }
        SkippedLineStart& line = conditions.line;
        ReadSkippedLineStart(state, line);
        const uint8_t kind = ConditionalKindOf(line);
        if (EndsSkippedBranch(conditions, kind)) {
            // The statement path takes the line on from its directive.
            Token& token = state.token;
            token.kind = kind;
            token.symbol = line.symbol;
            token.name = line.word;
            token.column = line.column;
            token.text.Clear();
            conditions.lineHeld = true;
            return;
        }
        state.lineCount += 1;
        NestSkippedLine(state, kind, line.column);
        PassSkippedLineRest(state);
        EndLineNotScanned(state, true);
    }
    ScanToken(state);
}

uint32_t ConditionDepth(const AsmState& state) {
    return state.conditions.depth + state.conditions.beyond;
}

bool CheckConditionsClosed(AsmState& state, uint32_t depthAtEntry) {
    ConditionState& conditions = state.conditions;
    if (ConditionDepth(state) <= depthAtEntry) return false;
    ReportError(state, ErrorCode::ConditionalNotClosed, 0);
    while (ConditionDepth(state) > depthAtEntry) {
        if (conditions.beyond > 0)
            --conditions.beyond;
        else
            --conditions.depth;
    }
    UpdateSkipping(conditions);
    return true;
}

void ResetConditions(AsmState& state) {
    ConditionState& conditions = state.conditions;
    conditions.depth = 0;
    conditions.beyond = 0;
    conditions.beyondOpenedLive = false;
    conditions.skipping = false;
    conditions.lineHeld = false;
}
