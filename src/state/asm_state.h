// The working state of one assembly run. RunAssembly creates it once, on the
// heap; every subsystem keeps its run state in its own member, a plain
// struct of its own state header. The operations live with their
// subsystems.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/diagnostics.h"
#include "base/gnu_diagnostics.h"
#include "base/options.h"
#include "state/condition_state.h"
#include "state/expr_state.h"
#include "state/macro_state.h"
#include "state/pass1_state.h"
#include "state/pass2_state.h"
#include "state/record_state.h"
#include "state/source_state.h"
#include "state/symbol_state.h"

struct AsmState {
    AsmState(Options& opts, FileNames& fileNames) : options(opts), names(fileNames) {}

    Options& options;  // switches; .COMMAND changes them during pass 1
    FileNames& names;

    bool inPassOne = false;
    uint32_t lineCount = 0;  // source lines processed by pass 1

    SourceReader reader;
    SourceStack sources;
    MacroState macros;
    Token token;
    bool sourceEnded = false;

    SymbolTable symbols;
    SegmentState segments;
    DiagnosticList diagnostics;  // the current line's

    ExprState expr;
    PassOneState pass1;
    ConditionState conditions;
    IntermediateStream records;

    PassTwoState pass2;
    ObjectState object;
    ListingState listing;

    // Only with the long options that ask for them: the source's path as
    // opened on this host (--gnu-diagnostics), the memory image (--image,
    // --page-map).
    std::string sourcePath;
    std::unique_ptr<MemoryImage> image;
};

// Shorthand for a diagnostic on the current line.
inline void ReportError(AsmState& state, ErrorCode code, uint8_t column) {
    ReportError(state.diagnostics, code, column);
}

// The path of the current source's file as opened: the main source's
// until a file is included.
inline std::string_view CurrentSourcePath(const AsmState& state) {
    const SourceStack& sources = state.sources;
    if (sources.currentFile == 0 ||
        static_cast<size_t>(sources.currentFile) >= sources.files.size())
        return state.sourcePath;
    return sources.files[static_cast<size_t>(sources.currentFile)].path;
}

// The expansion that the current source is, or nullptr for a file.
inline const MacroExpansion* CurrentExpansion(const AsmState& state) {
    const int32_t text = state.sources.currentText;
    if (text < 0 || static_cast<size_t>(text) >= state.macros.expansions.size()) return nullptr;
    return &state.macros.expansions[static_cast<size_t>(text)];
}

// The line of --gnu-diagnostics for a diagnostic of the current source, when
// the option is given.
inline void PutGnuDiagnostic(const AsmState& state, uint32_t line, int code, uint8_t column) {
    if (state.options.longOptions.gnuDiagnostics)
        PutGnuDiagnostic(CurrentSourcePath(state), line, code, column,
                         DiagnosticText(state.diagnostics, code));
}
