// The macros of a run: their definitions, and one entry for each expansion
// made (the text of an expansion is a text of the source stack, at the same
// index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"

// Expansions nest to this depth: a macro that calls itself without end
// stops there.
constexpr int kMaxMacroDepth = 16;
// The expansions of a run, held until pass 2 has listed them, take at most
// this much: their texts, and a share for each one's own bookkeeping. A
// body that calls itself several times grows its expansions exponentially
// with the depth; this is where such a run stops.
constexpr size_t kMaxExpansionBytes = size_t{1} << 20;
constexpr size_t kExpansionOverhead = 64;

struct MacroDefinition {
    Name8 name;
    std::vector<Name8> parameters;
    std::vector<Name8> locals;  // the names of the body's .LOCAL lines
    std::string body;           // the lines between .MACRO and .ENDM, line ends and all
};

// Where an expansion was made: the macro, and the line of a file that made
// it (for an expansion made inside another, the line that made the
// outermost one), its number in that file and the file's index.
struct MacroExpansion {
    uint32_t macro = 0;
    uint32_t callLine = 0;
    int32_t callFile = 0;
};

struct MacroState {
    std::vector<MacroDefinition> definitions;
    std::vector<MacroExpansion> expansions;  // SourceStack::texts[i] is expansion i
    uint32_t localSerial = 0;                // the spellings given out so far
    size_t expansionBytes = 0;               // counted against kMaxExpansionBytes
    // Pass 1: a .MACRO line has been read; its body follows. The index of
    // the definition, or -1 when the body is read and dropped (a name that
    // cannot be defined).
    bool readingBody = false;
    int32_t bodyDefinition = -1;
};
