// The state of pass 1's statement processor: the location counter, the
// labels of the current statement, and the choice of the line-end record.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"
#include "state/record_state.h"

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
    uint8_t lineRecordType = Record::LineListed;
    uint8_t nextLineRecordType = Record::LineListed;
    int16_t dataItemCount = -1;
};
