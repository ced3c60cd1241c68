// The working state of one assembly run. RunAssembly creates it once, on the
// heap; every subsystem keeps its run state in its own member.
#pragma once

#include <cstdint>

#include "driver/diagnostics.h"
#include "driver/options.h"
#include "expr/expression.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "pass2/pass2.h"
#include "source/token.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

struct AsmState {
    AsmState(Options& opts, FileNames& fileNames) : options(opts), names(fileNames) {}

    Options& options;  // switches; .COMMAND changes them during pass 1
    FileNames& names;

    bool inPassOne = false;
    uint32_t lineCount = 0;  // source lines processed by pass 1

    SourceReader reader;
    Token token;
    bool sourceEnded = false;

    SymbolTable symbols;
    SegmentState segments;
    DiagnosticList diagnostics;  // the current line's

    ExprState expr;
    PassOneState pass1;
    IntermediateStream records;

    PassTwoState pass2;
    ObjectState object;
    ListingState listing;
};

// Shorthand used everywhere a Part raises a diagnostic on the current line.
inline void ReportError(AsmState& state, ErrorCode code, uint8_t column) {
    ReportError(state.diagnostics, code, column);
}
