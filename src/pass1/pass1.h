// Pass 1: the statement processor, the directives and the instruction
// encoder.
#pragma once

#include <cstdint>

#include "state/asm_state.h"

// Puts the run state into its starting state for pass 1 (symbol table,
// default segment, counters, buffers, source reader at the first byte).
void InitRun(AsmState& state);
void RunPassOne(AsmState& state);
void CollectLabels(AsmState& state);
void ProcessStatement(AsmState& state);
void FinishLine(AsmState& state);
void ReportPassOneDiagnostics(AsmState& state);
void RecordLabel(AsmState& state);
// Defines the statement's labels at lineAddress and empties the list; a
// statement without labels costs a test of the count.
void DefineLineLabels(AsmState& state, bool redefinable);
// The same for an equate that pass 1 cannot evaluate: the labels become
// known in pass 2, when the equate's deferred expression assigns them.
void DefinePendingLabels(AsmState& state, bool redefinable);
void FinishPassOne(AsmState& state);
// The record that ends the current source line: applies the listing state
// (listing off now, or off at the end of the previous line, gives 24) and
// returns 20 for a line with diagnostics, else lineRecordType. Used by
// FinishLine and by the first break of a data list.
uint8_t ChooseLineEndRecord(AsmState& state);

void ProcessDirective(AsmState& state);
// Echoes the current diagnostics (writing their records) as those of line
// `line` of the current source.
void ReportDiagnosticsOfLine(AsmState& state, uint32_t line);

// Sources (include.cpp). .INCLUDE, a directive.
void DoInclude(AsmState& state);
// Makes texts[textIndex] of the run the source once the current line is
// finished, in place of the rest of the current source until it ends.
void RequestTextSource(AsmState& state, uint32_t textIndex);
// The line loop's switches: the requested source becomes the current one;
// the current source, ended, gives way to the one it interrupted.
void EnterPendingSource(AsmState& state);
void LeaveEndedSource(AsmState& state);
// The hook at the end of an included file or a text (see include.cpp).
void EndOfIncludedSource(AsmState& state);
void BreakDataLine(AsmState& state);

// Macros (macro.cpp). The statements of the macro words: .MACRO, .ENDM,
// .LOCAL and a call; any other kind (a register word as the first word) is
// left to the line's leftover check.
void ProcessMacroStatement(AsmState& state);
// The body of the definition whose .MACRO line has just been finished, up
// to and with its .ENDM line: each line listed, not assembled.
void ReadMacroBody(AsmState& state);
// The end of a line that pass 1 has read without the scanner (a line of a
// macro's body, `notAssembled`, or the .ENDM line after it): its
// diagnostics, its line-end record, the line counted.
void EndRawLine(AsmState& state, bool notAssembled);
// EndRawLine without counting the line: also the end of a line of a branch
// not taken (`notAssembled`), whose loop counts it.
void EndLineNotScanned(AsmState& state, bool notAssembled);
// Makes the segment of `symbol` current (the location counters saved and
// restored), writes record 17, defines the line's labels, reads the next
// token.
void SelectSegment(AsmState& state, Symbol* symbol);
void EncodeInstruction(AsmState& state);

// Conditional assembly (conditions.cpp).
// A statement of .IF, .IFDEF, .IFNDEF, .ELSE or .ENDIF.
void ProcessConditional(AsmState& state);
// At the start of a line while the conditions skip: passes over the lines
// not assembled, each with its line end, up to the .ELSE or .ENDIF that
// ends the skip (the current token then, its labels held for it) or the end
// of the source (then the current token).
void SkipLinesNotTaken(AsmState& state);
// The conditional levels open now, for CheckConditionsClosed.
uint32_t ConditionDepth(const AsmState& state);
// Where a source ends that was entered at conditional depth `depthAtEntry`:
// when a level opened in it is still open, reports that on the current line
// and closes the levels down to that depth; true when it did.
bool CheckConditionsClosed(AsmState& state, uint32_t depthAtEntry);
void ResetConditions(AsmState& state);
