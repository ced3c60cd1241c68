// The segment table's operations: declaring a segment, switching the current
// one, and the start of pass 2.
#pragma once

#include <cstdint>

#include "state/asm_state.h"

// Enters a new segment (the caller has checked that the name was never
// defined); TooManySegments once 255 segments exist besides .CODE.
void DeclareSegment(AsmState& state, Symbol* symbol, uint16_t origin);
// Makes the segment of `symbol` current: `locationCounter` is saved as the
// counter of the segment left, and the selected segment's counter returned.
// A symbol whose number has no segment (a copy made by .OPDEF keeps the
// number) selects segment 0.
uint16_t EnterSegment(SegmentState& segments, const Symbol& symbol, uint16_t locationCounter);
// Pass 1 start: no segment but .CODE (segment 0, counter 0), current.
void ResetSegments(AsmState& state);
// Pass 2 start: every segment's saved counter 0, segment 0 current.
void ResetSegmentsForPassTwo(AsmState& state);
