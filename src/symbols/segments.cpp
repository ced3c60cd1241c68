// Segments (up to 256 address spaces, each with its own location counter,
// represented by the symbol of its name).
#include "symbols/segments.h"

#include "base/kinds.h"
#include "symbols/symbol.h"

namespace {

constexpr uint16_t kMaxSegmentNumber = 255;

}  // namespace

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

uint16_t EnterSegment(SegmentState& segments, const Symbol& symbol, uint16_t locationCounter) {
    segments.segmentTable[segments.currentSegment]->value = static_cast<int16_t>(locationCounter);
    // The table's entry is the segment itself even when `symbol` is a copy
    // made by .OPDEF; a number without a segment selects segment 0.
    uint16_t number = symbol.segmentNumber;
    if (segments.segmentTable[number] == nullptr) number = 0;
    segments.currentSegment = number;
    return static_cast<uint16_t>(segments.segmentTable[number]->value);
}

void ResetSegmentsForPassTwo(AsmState& state) {
    for (Symbol* segment : state.segments.segmentTable)
        if (segment != nullptr) segment->value = 0;
    state.segments.currentSegment = 0;
}
