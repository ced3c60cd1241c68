// Segments (up to 256 address spaces, each with its own location counter,
// represented by the symbol of its name) and the initialisation of a run.
#include "symbols/segments.h"

#include "driver/asm_state.h"
#include "base/kinds.h"

namespace {

constexpr uint16_t kMaxSegmentNumber = 255;

void ResetSegments(AsmState& state) {
    SegmentState& segments = state.segments;
    segments.currentSegment = 0;
    segments.lastSegment = 0;
    segments.segmentTable.fill(nullptr);
    segments.segmentsDeclared = false;
    Symbol* code = LookupSymbol(state.symbols, Name8::From(".CODE"));
    code->value = 0;
    code->segmentNumber = 0;
    code->origin = 0;
    segments.segmentTable[0] = code;
}

// The pass-1 state of the statement processor, the record and expression
// streams and the listing, as a new run starts.
void ResetPassOneState(AsmState& state) {
    PassOneState& pass1 = state.pass1;
    pass1.locationCounter = 0;
    pass1.lineAddress = 0;
    state.lineCount = 0;
    pass1.labelCount = 0;
    state.diagnostics.errorCount = 0;
    pass1.echoPassOne = true;
    pass1.previousLineListed = true;
    pass1.dataContinuation = false;
    pass1.nextLineRecordType = 20;
    pass1.startAddress = 0;
    state.records.position = 0;
    state.records.created = false;
    state.records.readExhausted = false;
    state.expr.exprCount = 0;
    state.expr.exprStart = 0;
    state.expr.exprFileCreated = false;
    state.expr.exprFileExhausted = true;
    state.expr.exprFailed = false;
    state.listing.lineOnPage = 0;
    state.listing.titleText.Clear();
    state.sourceEnded = false;
}

}  // namespace

void InitRun(AsmState& state) {
    InitSymbolTable(state.symbols);
    ResetSegments(state);
    ResetPassOneState(state);
    state.reader.column = 1;
    RestartSource(state, false);
}

void DeclareSegment(AsmState& state, Symbol* symbol, uint16_t origin) {
    if (symbol == nullptr) return;
    SegmentState& segments = state.segments;
    segments.segmentsDeclared = true;
    if (segments.lastSegment >= kMaxSegmentNumber) {
        ReportError(state, ErrorCode::TooManySegments, state.reader.column);
        return;
    }
    ++segments.lastSegment;
    segments.segmentTable[segments.lastSegment] = symbol;
    symbol->kind = Kind::Code;
    symbol->redefinable = false;
    symbol->known = true;
    symbol->defined = true;
    symbol->value = 0;
    symbol->segmentNumber = static_cast<uint8_t>(segments.lastSegment);
    symbol->origin = origin;
}

void SelectSegment(AsmState& state, Symbol* symbol) {
    if (symbol == nullptr) return;
    SegmentState& segments = state.segments;
    PassOneState& pass1 = state.pass1;
    segments.segmentTable[segments.currentSegment]->value =
        static_cast<int16_t>(pass1.locationCounter);
    // The table's entry is the segment itself even when `symbol` is a copy
    // made by .OPDEF; a number without a segment selects segment 0.
    uint16_t number = symbol->segmentNumber;
    if (segments.segmentTable[number] == nullptr) number = 0;
    segments.currentSegment = number;
    pass1.locationCounter = static_cast<uint16_t>(segments.segmentTable[number]->value);
    pass1.lineAddress = pass1.locationCounter;
    WriteRecordByte(state, Record::SelectSegment);
    WriteRecordByte(state, static_cast<uint8_t>(segments.currentSegment));
    DefineLineLabels(state, false);
    NextToken(state);
}

void ResetSegmentsForPassTwo(AsmState& state) {
    for (Symbol* segment : state.segments.segmentTable)
        if (segment != nullptr) segment->value = 0;
    state.segments.currentSegment = 0;
}
