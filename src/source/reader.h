// The source reader: the source one byte at a time through the block buffer
// of SourceReader, the end mark 26 behind its last byte.
#pragma once

#include <cstdint>

#include "state/asm_state.h"

// Loads the next block of the source (NextChar's slow path).
void RefillSourceBlock(AsmState& state);
// Delivers the next byte into currentChar; counts the column in pass 1.
// Inline, since every byte of both passes goes through it.
inline void NextChar(AsmState& state) {
    SourceReader& reader = state.reader;
    if (reader.readPosition >= reader.blockLength) RefillSourceBlock(state);
    reader.currentChar = reader.buffer[reader.readPosition];
    ++reader.readPosition;
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + 1);
}
// Marks the buffer used up, clears `exhausted` and reads the first byte; with
// `reopen` the file is first reset to its start (pass 2).
void RestartSource(AsmState& state, bool reopen);
