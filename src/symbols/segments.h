// Segments (up to 256 address spaces, each with its own location counter)
// and the initialisation of a run.
#pragma once

#include <array>
#include <cstdint>

struct AsmState;
struct Symbol;

struct SegmentState {
    std::array<Symbol*, 256> segmentTable{};
    uint16_t currentSegment = 0;
    uint16_t lastSegment = 0;
    bool segmentsDeclared = false;
};

// Puts the run state into its starting state for pass 1 (symbol table,
// default segment, counters, buffers, source reader at the first byte).
void InitRun(AsmState& state);
// Enters a new segment (the caller has checked that the name was never
// defined); TooManySegments once 255 segments exist besides .CODE.
void DeclareSegment(AsmState& state, Symbol* symbol, uint16_t origin);
// Makes the segment of `symbol` current: saves and restores the location
// counters, writes the segment record, defines the line's labels, reads the
// next token.
void SelectSegment(AsmState& state, Symbol* symbol);
// Pass 2 start: every segment's saved counter 0, segment 0 current.
void ResetSegmentsForPassTwo(AsmState& state);
