// The state of conditional assembly in pass 1: the open conditional levels,
// whether the current line lies in a branch not taken, and the start of a
// line that the skip of such a branch has read for the statement path.
#pragma once

#include <array>
#include <cstdint>

#include "base/text.h"
#include "state/pass1_state.h"

struct Symbol;

// Conditionals nest this deep; a level opened beyond is skipped whole.
constexpr int kMaxConditionDepth = 64;

struct ConditionLevel {
    bool taken = false;         // the level's current branch is chosen
    bool elseSeen = false;      // its .ELSE has been met
    bool parentActive = false;  // every enclosing level is assembled
};

// The start of a line of a skipped branch, read without the scan: its
// labels and the first name behind them.
struct SkippedLineStart {
    std::array<LineLabel, kMaxLabels> labels{};
    int16_t labelCount = 0;
    bool tooManyLabels = false;  // more labels than fit; the first column is kept
    uint8_t tooManyColumn = 0;
    Name8 word;
    Symbol* symbol = nullptr;  // the word's symbol; none when it has none or no word was found
    uint8_t column = 0;        // the word's column
};

struct ConditionState {
    std::array<ConditionLevel, kMaxConditionDepth> levels{};
    uint16_t depth = 0;             // levels in `levels`
    uint32_t beyond = 0;            // levels opened beyond kMaxConditionDepth, inside the last one
    bool beyondOpenedLive = false;  // the first of them by an assembled line
    bool skipping = false;          // the lines from here on are not assembled
    // A line that ends a skipped branch (its .ELSE or .ENDIF): read by the
    // skip, its labels are defined by the directive.
    SkippedLineStart line;
    bool lineHeld = false;
};
