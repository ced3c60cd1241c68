// The pass-1 driver: one source line at a time, labels, dispatch of the
// statement to the directives or the encoder, the leftover check, the line's
// diagnostics and its line-end record.
#include <algorithm>
#include <cstdio>

#include "base/gnu_diagnostics.h"
#include "base/kinds.h"
#include "expr/expression.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "state/asm_state.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

namespace {

// The operator words (MOD, AND, OR, XOR, SHL, SHR, NOT) and their characters.
bool IsOperatorWordKind(uint8_t kind) {
    switch (kind) {
        case Kind::Mod:
        case Kind::And:
        case Kind::Or:
        case Kind::Xor:
        case Kind::Shl:
        case Kind::Shr:
        case Kind::Not:
            return true;
        default:
            return false;
    }
}

// An operator word as opcode stands for its dotted name ("AND....."), which
// only .OPDEF can give a meaning.
void TakeDottedName(AsmState& state) {
    Name8 dotted = state.token.name;
    for (size_t i = 3; i < dotted.chars.size(); ++i) dotted.chars[i] = '.';
    Symbol* symbol = LookupSymbol(state.symbols, dotted);
    state.token.kind = symbol->kind;
    state.token.symbol = symbol;
}

// " ***** TEXT in line NNNNNN,column=CCC", and ",file=PATH" for a line of
// an included file.
void EchoDiagnostic(const AsmState& state, const DiagnosticEntry& entry, uint32_t lineNumber) {
    std::string_view text = DiagnosticText(state.diagnostics, entry.code);
    std::string_view file = IncludedFileName(state);
    char line[320 + 4096];  // room for an assertion text of 255 characters and a path
    if (const MacroExpansion* expansion = CurrentExpansion(state)) {
        // A line of a macro's expansion: the line of the file that made the
        // call, and the line of the expansion.
        const MacroExpansion& made = *expansion;
        const std::string_view name = state.macros.definitions[made.macro].name.View();
        std::snprintf(
            line, sizeof line, " ***** %.*s in line %6lu,column=%3u,macro %.*s line %lu%s%.*s",
            static_cast<int>(text.size()), text.data(), static_cast<unsigned long>(made.callLine),
            static_cast<unsigned>(entry.column), static_cast<int>(name.find_last_not_of(' ') + 1),
            name.data(), static_cast<unsigned long>(lineNumber),
            file.empty() ? "" : ",file=", static_cast<int>(file.size()), file.data());
        host::ConsoleLine(line);
        PutGnuDiagnostic(state, made.callLine, entry.code, 0);
        return;
    }
    std::snprintf(line, sizeof line, " ***** %.*s in line %6lu,column=%3u%s%.*s",
                  static_cast<int>(text.size()), text.data(),
                  static_cast<unsigned long>(lineNumber), static_cast<unsigned>(entry.column),
                  file.empty() ? "" : ",file=", static_cast<int>(file.size()), file.data());
    host::ConsoleLine(line);
    PutGnuDiagnostic(state, lineNumber, entry.code, entry.column);
}

}  // namespace

void CollectLabels(AsmState& state) {
    PassOneState& p1 = state.pass1;
    p1.labelCount = 0;
    p1.lineAddress = p1.locationCounter;
    p1.lineRecordType = p1.nextLineRecordType;
    if (state.token.kind == Kind::Blank) NextToken(state);
    while (state.token.kind == Kind::Label) {
        RecordLabel(state);
        NextToken(state);
    }
}

void RecordLabel(AsmState& state) {
    PassOneState& p1 = state.pass1;
    if (p1.labelCount >= kMaxLabels) {
        ReportError(state, ErrorCode::TooManyLabels, state.reader.column);
        return;
    }
    LineLabel& label = p1.labels[p1.labelCount++];
    label.name = state.token.name;
    label.column = state.token.column;
}

namespace {

// Defines each label of the statement at lineAddress and empties the list.
// A label whose value pass 1 knows is listed in the symbol file; a pending
// one (an equate that only pass 2 can evaluate) is known in pass 2 only,
// through an assign element behind the deferred expression. A label that
// may not be defined is refused: for a pending one at the reader's column,
// as the equate's own name would be.
template <bool pending>
[[gnu::noinline]] void DefineLabels(AsmState& state, bool redefinable) {
    PassOneState& p1 = state.pass1;
    for (int i = 0; i < p1.labelCount; ++i) {
        const LineLabel& label = p1.labels[i];
        Symbol* symbol = LookupSymbol(state.symbols, label.name);
        if (!MayDefine(*symbol)) {
            if (pending)
                ReportError(state, ErrorCode::RedefineNotAllowed, state.reader.column);
            else
                ReportError(state, ErrorCode::RedefineSymbol, label.column);
            continue;
        }
        symbol->defined = true;
        symbol->known = !pending;
        symbol->kind = Kind::UserSymbol;
        symbol->value = static_cast<int16_t>(p1.lineAddress);
        symbol->redefinable = redefinable;
        if (pending)
            AppendAssign(state, *symbol, label.column);
        else
            symbol->listed = true;
    }
    p1.labelCount = 0;
}

// The operator words as opcodes (see TakeDottedName).
[[gnu::noinline]] void ProcessOperatorWordStatement(AsmState& state) {
    if (state.token.name.length == 0) {
        ProcessDirective(state);  // "&" and the like: an undefined opcode
        return;
    }
    TakeDottedName(state);
    if (state.token.kind > Kind::Undefined)
        EncodeInstruction(state);
    else
        ProcessDirective(state);
}

}  // namespace

void DefineLineLabels(AsmState& state, bool redefinable) {
    if (state.pass1.labelCount > 0) DefineLabels<false>(state, redefinable);
}

void DefinePendingLabels(AsmState& state, bool redefinable) {
    DefineLabels<true>(state, redefinable);
}

void SelectSegment(AsmState& state, Symbol* symbol) {
    if (symbol == nullptr) return;
    PassOneState& pass1 = state.pass1;
    pass1.locationCounter = EnterSegment(state.segments, *symbol, pass1.locationCounter);
    pass1.lineAddress = pass1.locationCounter;
    WriteRecordByte(state, Record::SelectSegment);
    WriteRecordByte(state, static_cast<uint8_t>(state.segments.currentSegment));
    DefineLineLabels(state, false);
    NextToken(state);
}

void ProcessStatement(AsmState& state) {
    state.pass1.dataItemCount = -1;
    const Symbol* firstWord = state.token.symbol;
    const uint8_t kind = state.token.kind;
    // The operator words all lie below Kind::Undefined.
    static_assert(Kind::Mod < Kind::Undefined && Kind::And < Kind::Undefined &&
                  Kind::Or < Kind::Undefined && Kind::Xor < Kind::Undefined &&
                  Kind::Shl < Kind::Undefined && Kind::Shr < Kind::Undefined &&
                  Kind::Not < Kind::Undefined);
    if (kind > Kind::Undefined)
        EncodeInstruction(state);
    else if (IsOperatorWordKind(kind))
        ProcessOperatorWordStatement(state);
    else
        ProcessDirective(state);
    if (firstWord != nullptr && firstWord->level > state.options.machineLevel)
        ReportError(state, ErrorCode::MachineLevel, 0);
}

uint8_t ChooseLineEndRecord(AsmState& state) {
    PassOneState& p1 = state.pass1;
    if (!state.options.listingOn || !p1.previousLineListed) {
        p1.nextLineRecordType = Record::LineNotListed;
        if (p1.lineRecordType != Record::ContinuationListed &&
            p1.lineRecordType != Record::ContinuationNotListed)
            p1.lineRecordType = Record::LineNotListed;
    }
    return state.diagnostics.errorCount > 0 ? Record::LineListed : p1.lineRecordType;
}

namespace {

// The line's line-end record, and the state the next line starts from.
[[gnu::always_inline]] inline void WriteLineEnd(AsmState& state, uint8_t lineEnd) {
    PassOneState& p1 = state.pass1;
    WriteRecordByte(state, lineEnd);
    p1.previousLineListed = state.options.listingOn;
    p1.nextLineRecordType = Record::LineListed;
    state.reader.column = 0;
}

// The end of a line that FinishLineAndScanNext cannot take in its few
// steps: a line with something left over, with diagnostics, or broken by a
// data list. Reports the leftover, writes the diagnostic records and the
// line end, and scans the next line's first token.
[[gnu::noinline]] void FinishUncommonLine(AsmState& state) {
    PassOneState& p1 = state.pass1;
    if (state.token.kind != Kind::EndOfLine && !state.sourceEnded) {
        ReportError(state, ErrorCode::UnnecessaryExpressions, state.reader.column);
        while (state.token.kind != Kind::EndOfLine && !state.sourceEnded) ScanToken(state);
    }
    const uint32_t shortWritesBefore = state.records.shortWrites;
    ReportPassOneDiagnostics(state);
    uint8_t lineEnd = ChooseLineEndRecord(state);
    // After a data list has broken the line, its own line end is written
    // already; the last line end is a continuation.
    WriteLineEnd(state, p1.dataContinuation ? p1.lineRecordType : lineEnd);
    // The list is emptied before the next line's first token is scanned, so
    // that what the scan finds (an unrecognized first character) stays with
    // that line. A "disk full" met while this line's diagnostic records or
    // its line end were written comes too late for this line: it goes with
    // the next one (or, after the last line, with the first line of pass 2).
    state.diagnostics.errorCount = 0;
    p1.dataContinuation = false;
    if (state.records.shortWrites != shortWritesBefore) ReportError(state, ErrorCode::DiskFull, 0);
    // After .END the rest of the source is never read, not even one token.
    if (state.token.kind == Kind::EndOfLine && !state.sourceEnded) {
        if (state.conditions.skipping)
            SkipLinesNotTaken(state);
        else
            ScanToken(state);
    }
}

// The next line's first token in RunPassOne's loop. When the line starts
// with blanks, as most lines do with a TAB, the blank token they make is at
// once followed by the token behind it, which CollectLabels would scan next:
// NextToken passes the blanks over as the two scans would, column by column,
// and raises nothing that the blank scan would have raised earlier. True
// when the loop has a further line to run: a line that starts with blanks is
// one even when the source ends behind them.
[[gnu::always_inline]] inline bool ScanLineStart(AsmState& state) {
    const uint8_t c = state.reader.currentChar;
    if (c == ' ' || c == '\t') {
        NextToken(state);
        return true;
    }
    ScanToken(state);
    return !state.sourceEnded;
}

// Ends the statement's line past its trailing blank and scans the next
// line's first token: by ScanLineStart in RunPassOne's loop (`inLoop`), else
// by ScanToken. True when a further line follows.
template <bool inLoop>
[[gnu::always_inline]] inline bool FinishLineAndScanNext(AsmState& state) {
    PassOneState& p1 = state.pass1;
    if (state.token.kind == Kind::Blank) ScanToken(state);
    // The common line has ended, raised nothing and broken no data list:
    // nothing is left over and nothing is reported, so its end comes down
    // to the line end and the next token. A block spilled for the line end
    // onto a full disk puts "disk full" into the empty list, where it goes
    // with the next line, as FinishUncommonLine would have it.
    if (state.token.kind != Kind::EndOfLine || state.diagnostics.errorCount != 0 ||
        p1.dataContinuation) {
        FinishUncommonLine(state);
        return !state.sourceEnded;
    }
    WriteLineEnd(state, ChooseLineEndRecord(state));
    if (state.sourceEnded) return false;
    if (state.conditions.skipping) [[unlikely]] {
        SkipLinesNotTaken(state);
        return !state.sourceEnded;
    }
    if (inLoop) return ScanLineStart(state);
    ScanToken(state);
    return !state.sourceEnded;
}

// The line loop has come to a halt: a line has brought in a source, or the
// current source has ended. True when a further line follows, in the source
// entered or in the one that the ended source had interrupted; only .END
// and the end of the main source end pass 1.
[[gnu::noinline]] bool ContinueAfterHalt(AsmState& state) {
    SourceStack& sources = state.sources;
    for (;;) {
        if (state.macros.readingBody) {
            ReadMacroBody(state);
        } else if (sources.pendingKind != PendingSource::None) {
            EnterPendingSource(state);
        } else if (sources.endDirective || sources.saved.empty()) {
            return false;
        } else {
            LeaveEndedSource(state);
        }
        // A source entered starts as if after a line end, and so does the
        // rest of the one left.
        if (ScanLineStart(state)) return true;
    }
}

// A diagnostic of the source's end (an .IF left open), reported with the
// last line: its records come after that line's end, and pass 2 reports
// them after the listing's last line.
[[gnu::noinline]] void ReportAtSourceEnd(AsmState& state) {
    const uint32_t lines = state.lineCount;
    if (lines > 0) state.lineCount = lines - 1;
    ReportPassOneDiagnostics(state);
    state.lineCount = lines;
    state.diagnostics.errorCount = 0;
}

}  // namespace

void FinishLine(AsmState& state) { FinishLineAndScanNext<false>(state); }

void EndLineNotScanned(AsmState& state, bool notAssembled) {
    PassOneState& p1 = state.pass1;
    const uint32_t shortWritesBefore = state.records.shortWrites;
    if (notAssembled) p1.lineRecordType = p1.nextLineRecordType;
    ReportPassOneDiagnostics(state);
    uint8_t lineEnd = ChooseLineEndRecord(state);
    if (notAssembled && lineEnd == Record::LineListed) lineEnd = Record::LineNotAssembled;
    WriteLineEnd(state, lineEnd);
    state.diagnostics.errorCount = 0;
    // As at the end of any line, a "disk full" of these records goes with
    // the next line.
    if (state.records.shortWrites != shortWritesBefore) ReportError(state, ErrorCode::DiskFull, 0);
}

void EndRawLine(AsmState& state, bool notAssembled) {
    EndLineNotScanned(state, notAssembled);
    state.lineCount += 1;
}

void RunPassOne(AsmState& state) {
    InitRun(state);
    NextToken(state);
    bool lineAhead = !state.sourceEnded;
    while (lineAhead) {
        CollectLabels(state);
        ProcessStatement(state);
        lineAhead = FinishLineAndScanNext<true>(state);
        state.lineCount += 1;
        if (!lineAhead) lineAhead = ContinueAfterHalt(state);
    }
    if (CheckConditionsClosed(state, 0)) ReportAtSourceEnd(state);
    FinishPassOne(state);
}

void ReportPassOneDiagnostics(AsmState& state) {
    ReportDiagnosticsOfLine(state, state.lineCount + 1 - state.sources.lineBase);
}

void ReportDiagnosticsOfLine(AsmState& state, uint32_t lineNumber) {
    DiagnosticList& list = state.diagnostics;
    if (list.errorCount <= 0) return;
    // A "disk full" raised while these records are written comes after the
    // n entries and may replace the last one in the list: work on a copy.
    const int count = std::min<int>(list.errorCount, static_cast<int>(list.errorList.size()));
    const std::array<DiagnosticEntry, 256> entries = list.errorList;
    for (int i = 0; i < count; ++i) {
        WriteRecordByte(state, Record::Diagnostic);
        WriteRecordByte(state, entries[i].code);
        WriteRecordByte(state, entries[i].column);
        if (state.pass1.echoPassOne) EchoDiagnostic(state, entries[i], lineNumber);
    }
}

void FinishPassOne(AsmState& state) {
    WriteRecordByte(state, Record::End);
    // After .END in an included file, the files that include it are left
    // unread; the main source stays the reader's.
    UnwindSources(state);
    PrepareRecordStreamForReading(state);
    FinishExpressionFile(state);
}
