// The directives: every statement whose first word is not an instruction
// mnemonic. Each defines the statement's labels before it writes a record;
// none of them consumes the line end while recovering from an error, so the
// stream keeps exactly one line-end record per source line.
#include <algorithm>
#include <array>

#include "base/kinds.h"
#include "base/switches.h"
#include "expr/expression.h"
#include "pass1/operand_rules.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/reader.h"
#include "source/scanner.h"
#include "state/asm_state.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

namespace {

bool AtLineEnd(const AsmState& state) {
    return state.token.kind == Kind::EndOfLine || state.token.kind == Kind::EndOfSource;
}

void WriteValueRecord(AsmState& state, uint8_t type, uint16_t value) {
    WriteRecord(state, type, value >> 8, value & 0xFF);
}

// After the name operand of .EQU/.SET/.OPDEF: the comma, or CommaExpected
// and the current token taken as the next operand.
void ExpectComma(AsmState& state) {
    if (state.token.kind == Kind::Comma)
        NextToken(state);
    else
        ReportError(state, ErrorCode::CommaExpected, state.reader.column);
}

void UndefinedOpcode(AsmState& state) {
    DefineLineLabels(state, false);
    state.pass1.locationCounter += 3;
    WriteRecord(state, Record::Code3, 0, 0, 0);
    ReportError(state, ErrorCode::UndefinedOpcode, state.reader.column);
    while (!AtLineEnd(state)) NextToken(state);
}

void DoNull(AsmState& state) {
    SkipRestOfLine(state);
    DefineLineLabels(state, false);
}

// The new name becomes a copy of the existing symbol; it keeps its own name,
// chain links and index, so references to it stay its own.
void CopySymbolInto(Symbol& target, const Symbol& source) {
    Symbol kept = target;
    target = source;
    target.name = kept.name;
    target.next = kept.next;
    target.prev = kept.prev;
    target.index = kept.index;
}

void DoOpdef(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    if (state.token.kind != Kind::Undefined) {
        ReportError(state, ErrorCode::RedefineNotAllowed, state.token.column);
        if (!AtLineEnd(state)) SkipRestOfLine(state);
        return;
    }
    Symbol* newName = state.token.symbol;
    NextToken(state);
    ExpectComma(state);
    if (state.token.symbol == nullptr) {
        // No existing name to copy: the new name stays as it was.
        ReportError(state, ErrorCode::OperandExpected, state.reader.column);
        if (!AtLineEnd(state)) NextToken(state);
        return;
    }
    CopySymbolInto(*newName, *state.token.symbol);
    NextToken(state);
}

void DoEject(AsmState& state) {
    DefineLineLabels(state, false);
    WriteRecordByte(state, Record::Eject);
    state.pass1.lineRecordType = Record::LineNotListed;
    NextToken(state);
}

void DoPage(AsmState& state) {
    PassOneState& p1 = state.pass1;
    p1.locationCounter = static_cast<uint16_t>((((p1.locationCounter >> 8) + 1) & 0xFF) << 8);
    p1.lineAddress = p1.locationCounter;
    DefineLineLabels(state, false);
    WriteValueRecord(state, Record::Origin, p1.locationCounter);
    NextToken(state);
}

void DoOrg(AsmState& state) {
    PassOneState& p1 = state.pass1;
    NextToken(state);
    ExprResult origin = ParseExpression(state);
    if (!origin.evaluated) {
        DiscardExpression(state);
        ReportError(state, ErrorCode::OriginNotEvaluable, state.reader.column);
    } else {
        p1.locationCounter = p1.lineAddress = static_cast<uint16_t>(origin.value);
        WriteValueRecord(state, Record::Origin, p1.locationCounter);
    }
    DefineLineLabels(state, false);
}

// .DS and .RS: reserve bytes; a negative count moves the counter back.
void Reserve(AsmState& state, uint8_t recordType) {
    PassOneState& p1 = state.pass1;
    DefineLineLabels(state, false);
    NextToken(state);
    ExprResult count = ParseExpression(state);
    if (!count.evaluated) {
        DiscardExpression(state);
        ReportError(state, ErrorCode::NeedsFirstPassValue, state.reader.column);
        return;
    }
    p1.locationCounter = static_cast<uint16_t>(p1.locationCounter + count.value);
    p1.lineAddress = p1.locationCounter;
    WriteValueRecord(state, recordType, p1.locationCounter);
}
void DoDs(AsmState& state) { Reserve(state, Record::Reserve); }
void DoRs(AsmState& state) { Reserve(state, Record::ReserveRs); }

// The value of an equate, with the token at its expression: the labels in
// the list get it now (a value record) or in pass 2 (a deferred value
// record).
void AssignEquate(AsmState& state, bool redefinable) {
    ExprResult result = ParseExpression(state);
    if (result.evaluated) {
        state.pass1.lineAddress = static_cast<uint16_t>(result.value);
        DefineLineLabels(state, redefinable);
        WriteValueRecord(state, Record::Value, static_cast<uint16_t>(result.value));
    } else {
        WriteRecordByte(state, Record::DeferredValue);
        DefinePendingLabels(state, redefinable);
    }
}

// .EQU and .SET: name, comma, expression.
void NamedEquate(AsmState& state, bool redefinable) {
    DefineLineLabels(state, false);
    NextToken(state);
    if (state.token.kind != Kind::UserSymbol && state.token.kind != Kind::Undefined) {
        ReportError(state, ErrorCode::RedefineNotAllowed, state.reader.column);
        if (!AtLineEnd(state)) SkipRestOfLine(state);
        return;
    }
    RecordLabel(state);
    NextToken(state);
    ExpectComma(state);
    AssignEquate(state, redefinable);
}
void DoEqu(AsmState& state) { NamedEquate(state, false); }
void DoSet(AsmState& state) { NamedEquate(state, true); }

// .CEQU and .CSET: the statement's own labels take the value.
void LabelEquate(AsmState& state, bool redefinable) {
    NextToken(state);
    AssignEquate(state, redefinable);
}
void DoCequ(AsmState& state) { LabelEquate(state, false); }
void DoCset(AsmState& state) { LabelEquate(state, true); }

// The characters of a .DB string, one code byte each.
void DataString(AsmState& state) {
    PassOneState& p1 = state.pass1;
    const CountedString<255>& text = state.token.text;
    p1.dataItemCount -= 1;
    for (size_t i = 0; i < text.length; ++i) {
        p1.dataItemCount += 1;
        if (p1.dataItemCount % 8 == 0 && p1.dataItemCount != 0) BreakDataLine(state);
        WriteRecord(state, Record::Code1, text[i]);
    }
    p1.locationCounter = static_cast<uint16_t>(p1.locationCounter + text.length - 1);
    NextToken(state);
}

// One expression item of .DB (width 1), .DW or .DRW (width 2).
void DataExpression(AsmState& state, uint8_t kind, int itemsPerLine) {
    PassOneState& p1 = state.pass1;
    if (p1.dataItemCount % itemsPerLine == 0 && p1.dataItemCount != 0)
        BreakDataLine(state);
    ExprResult item = ParseExpression(state);
    if (!item.evaluated) {
        uint8_t type = kind == Kind::Db   ? Record::DeferredByte
                       : kind == Kind::Dw ? Record::DeferredWord
                                          : Record::DeferredReversedWord;
        WriteRecordByte(state, type);
        return;
    }
    uint8_t hi = static_cast<uint8_t>(static_cast<uint16_t>(item.value) >> 8);
    uint8_t lo = static_cast<uint8_t>(item.value & 0xFF);
    if (kind == Kind::Db) {
        if (!FitsInByte(item.value)) ReportError(state, ErrorCode::ByteRange, 0);
        WriteRecord(state, Record::Code1, lo);
        return;
    }
    WriteRecord(state, Record::Code2, kind == Kind::Dw ? hi : lo, kind == Kind::Dw ? lo : hi);
}

// .DB, .DW and .DRW: a comma-separated list, listed 8 bytes or 4 words a line.
void DataList(AsmState& state) {
    PassOneState& p1 = state.pass1;
    const uint8_t kind = state.token.kind;
    const int itemsPerLine = kind == Kind::Db ? 8 : 4;
    do {
        DefineLineLabels(state, false);
        p1.dataItemCount += 1;
        p1.locationCounter += kind == Kind::Db ? 1 : 2;
        NextToken(state);
        if (kind == Kind::Db && state.token.kind == Kind::String)
            DataString(state);
        else
            DataExpression(state, kind, itemsPerLine);
    } while (state.token.kind == Kind::Comma);
}

void DoCode(AsmState& state) { SelectSegment(state, state.token.symbol); }

void DoSegment(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    // Only a name never defined nor used declares a segment; anything else
    // is left for the leftover check of the line.
    if (state.token.kind != Kind::Undefined) return;
    Symbol* name = state.token.symbol;
    NextToken(state);
    if (state.token.kind == Kind::Comma) NextToken(state);
    ExprResult origin = ParseExpression(state);
    if (!origin.evaluated) {
        DiscardExpression(state);
        ReportError(state, ErrorCode::OriginNotEvaluable, state.reader.column);
        origin.value = 0;
    }
    DeclareSegment(state, name, static_cast<uint16_t>(origin.value));
}

void DoTitle(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    if (state.token.kind == Kind::String) {
        state.listing.titleText = state.token.text;
    } else {
        ReportError(state, ErrorCode::ImproperElement, state.reader.column);
        if (AtLineEnd(state)) return;  // the line end belongs to this line
    }
    NextToken(state);
}

void DoEnd(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    ExprResult start = ParseExpression(state);
    if (start.evaluated)
        state.records.startAddress = static_cast<uint16_t>(start.value);
    else
        DiscardExpression(state);
    state.sourceEnded = true;
    state.sources.endDirective = true;  // in an included file too: the program ends here
}

bool EndsCommandText(uint8_t c) {
    return c == ';' || c == '\r' || c == '\n' || c == '\f' || c == kEndMark;
}

// .COMMAND reads raw characters: the rest of the line up to ";" or the line
// end, with one blank appended, goes to the switch parser.
void DoCommand(AsmState& state) {
    DefineLineLabels(state, false);
    SourceReader& reader = state.reader;
    // The character after the word is dropped, unless it ends the line.
    if (!EndsCommandText(reader.currentChar) || reader.currentChar == ';') NextChar(state);
    const uint8_t startColumn = reader.column;
    CountedString<255> text;
    while (!EndsCommandText(reader.currentChar)) {
        text.Append(static_cast<char>(reader.currentChar));
        NextChar(state);
    }
    text.Append(' ');
    reader.column = startColumn;
    ParseCommandDirective(state.options, state.diagnostics, text, startColumn, reader.currentChar);
    NextToken(state);
}

constexpr int kLargestAlignment = 2048;

// Code records of the fill byte; records 1..8 carry that many bytes.
void WriteFillBytes(AsmState& state, uint8_t fill, uint16_t count) {
    while (count > 0) {
        const auto length = static_cast<uint8_t>(std::min<uint16_t>(count, 8));
        WriteRecordByte(state, length);
        for (uint8_t i = 0; i < length; ++i) WriteRecordByte(state, fill);
        count = static_cast<uint16_t>(count - length);
    }
}

// .ALIGN n[, fill]: up to the next multiple of n (a power of 2 up to 2048).
// The gap is written with the fill byte, or without one skipped as an origin
// (the line lists the new address); no gap, no record. The labels get the
// new address. Both operands are needed in pass 1: an unknown fill leaves
// the gap unwritten.
void DoAlign(AsmState& state) {
    PassOneState& p1 = state.pass1;
    NextToken(state);
    const uint8_t column = state.token.column;
    ExprResult size = ParseExpression(state);
    if (!size.evaluated) {
        DiscardExpression(state);
        ReportError(state, ErrorCode::NeedsFirstPassValue, state.reader.column);
    }
    bool hasFill = false;
    ExprResult fill;
    if (state.token.kind == Kind::Comma) {
        NextToken(state);
        fill = ParseExpression(state);
        if (fill.evaluated) {
            hasFill = true;
            if (!FitsInByte(fill.value)) ReportError(state, ErrorCode::ByteRange, 0);
        } else {
            DiscardExpression(state);
            ReportError(state, ErrorCode::NeedsFirstPassValue, state.reader.column);
        }
    }
    const int n = size.value;
    const bool valid = n >= 1 && n <= kLargestAlignment && (n & (n - 1)) == 0;
    if (size.evaluated && !valid) ReportError(state, ErrorCode::BadAlignment, column);
    const auto gap = static_cast<uint16_t>(valid ? -p1.locationCounter & (n - 1) : 0);
    if (gap != 0 && hasFill) {
        WriteFillBytes(state, static_cast<uint8_t>(fill.value), gap);
        p1.locationCounter = static_cast<uint16_t>(p1.locationCounter + gap);
    } else if (gap != 0) {
        p1.locationCounter = static_cast<uint16_t>(p1.locationCounter + gap);
        WriteValueRecord(state, Record::Origin, p1.locationCounter);
    }
    p1.lineAddress = p1.locationCounter;
    DefineLineLabels(state, false);
}

// The text of .ASSERT as the diagnostic shows it: control characters become
// blanks, so that the text stays on its line.
CountedString<255> AssertionTextOf(const CountedString<255>& text) {
    CountedString<255> shown;
    for (size_t i = 0; i < text.length; ++i) {
        const auto c = static_cast<uint8_t>(text[i]);
        shown.Append(c < ' ' || c == 127 ? ' ' : text[i]);
    }
    return shown;
}

void WriteText(AsmState& state, const CountedString<255>& text) {
    WriteRecordByte(state, text.length);
    for (size_t i = 0; i < text.length; ++i) WriteRecordByte(state, static_cast<uint8_t>(text[i]));
}

// .ASSERT expr[, "text"]: a value of 0 is diagnostic 58 at the expression,
// with the text when there is one; checked now when the value is known,
// else in pass 2.
void DoAssert(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    const uint8_t column = state.token.column;
    ExprResult check = ParseExpression(state);
    CountedString<255> text;
    if (state.token.kind == Kind::Comma) {
        NextToken(state);
        if (state.token.kind == Kind::String) {
            text = AssertionTextOf(state.token.text);
            NextToken(state);
        } else {
            ReportError(state, ErrorCode::ImproperElement, state.reader.column);
            if (!AtLineEnd(state)) NextToken(state);
        }
    }
    if (!check.evaluated) {
        WriteRecord(state, Record::DeferredAssertion, column);
        WriteText(state, text);
    } else if (check.value == 0) {
        state.diagnostics.assertionText = text;
        ReportError(state, ErrorCode::AssertionFailed, column);
        WriteRecordByte(state, Record::AssertionText);
        WriteText(state, text);
    }
}

using DirectiveHandler = void (*)(AsmState&);
// clang-format off
constexpr std::array<DirectiveHandler, Kind::LastDirective + 1> kDirectiveHandlers = {
    DoNull,   DoOpdef,  DoEject,  DoPage,   DoOrg,    DoSet,    DoEqu,
    DoCset,   DoCequ,   DataList, DataList, DataList, DoCode,   DoSegment,
    DoTitle,  DoDs,     DoRs,     DoEnd,    DoCommand, DoAlign, DoAssert,
    DoInclude,
};
// clang-format on

}  // namespace

void ProcessDirective(AsmState& state) {
    const uint8_t kind = state.token.kind;
    if (kind <= Kind::LastDirective) {
        kDirectiveHandlers[kind](state);
    } else if (kind == Kind::EndOfLine) {
        DefineLineLabels(state, false);
    } else if (kind == Kind::EndOfSource) {
        DefineLineLabels(state, false);
        state.sourceEnded = true;
    } else {
        UndefinedOpcode(state);
    }
}

// The caller breaks at every multiple of the items per line; the first break
// of a statement is told by dataContinuation, which cannot wrap as a 16-bit
// item count on a very long line could.
void BreakDataLine(AsmState& state) {
    PassOneState& p1 = state.pass1;
    const uint8_t continuation =
        state.options.listingOn ? Record::ContinuationListed : Record::ContinuationNotListed;
    // The first break of the statement ends the source line itself.
    const bool firstBreak = !p1.dataContinuation;
    p1.dataContinuation = true;
    if (firstBreak) {
        WriteRecordByte(state, ChooseLineEndRecord(state));
        p1.lineRecordType = continuation;
    } else {
        WriteRecordByte(state, continuation);
    }
}
