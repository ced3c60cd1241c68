// Pass 1: the statement processor, the directives and the instruction
// encoder.
#pragma once

#include <array>
#include <cstdint>

#include "source/token.h"

struct AsmState;

constexpr int kMaxLabels = 32;

// A label of the current statement: what defining it and its diagnostics
// need (the label token's text is never used).
struct LineLabel {
    Name8 name;
    uint8_t column = 0;
};

struct PassOneState {
    uint16_t locationCounter = 0;
    uint16_t lineAddress = 0;
    int16_t labelCount = 0;
    std::array<LineLabel, kMaxLabels> labels{};
    bool previousLineListed = true;
    bool dataContinuation = false;
    bool echoPassOne = true;
    uint8_t lineRecordType = 20;
    uint8_t nextLineRecordType = 20;
    int16_t dataItemCount = -1;
    uint16_t startAddress = 0;
};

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
void BreakDataLine(AsmState& state);
void EncodeInstruction(AsmState& state);
