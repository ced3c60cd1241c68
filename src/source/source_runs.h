// Runs of source bytes consumed in one loop: blanks, the characters of a
// name or a number, comment text, the text of a listed line. ConsumeRun does
// exactly what one NextChar per byte would do, but keeps the block position
// in registers and counts the column once at the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/asm_state.h"

// Consumes the bytes from currentChar on while `inRun(byte)` holds, handing
// each to `take(byte)` before it is consumed; leaves currentChar at the first
// byte after the run. `take` must not touch the reader.
template <typename InRun, typename Take>
inline void ConsumeRun(AsmState& state, InRun inRun, Take take) {
    SourceReader& reader = state.reader;
    uint8_t c = reader.currentChar;
    if (!inRun(c)) return;
    unsigned consumed = 0;
    size_t position = reader.readPosition;
    size_t length = reader.blockLength;
    const uint8_t* bytes = reader.buffer.data();
    do {
        take(c);
        if (position >= length) {
            reader.readPosition = static_cast<uint16_t>(position);
            RefillSourceBlock(state);
            position = reader.readPosition;
            length = reader.blockLength;
        }
        c = bytes[position++];
        ++consumed;
    } while (inRun(c));
    reader.readPosition = static_cast<uint16_t>(position);
    reader.currentChar = c;
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + consumed);
}

// Character classes of the scanner and the listing, one bit each.
namespace source_class {
constexpr uint8_t kNameChar = 1;     // letter, digit, '_' or '.'
constexpr uint8_t kBlank = 2;        // space or TAB
constexpr uint8_t kHexDigit = 4;     // 0-9, A-F, a-f
constexpr uint8_t kCommentText = 8;  // what a comment runs over: 32 and above, TAB
constexpr uint8_t kLineText = 16;    // not CR, LF, FF or the end mark 26

constexpr uint8_t ClassOf(int c) {
    uint8_t bits = 0;
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    bool digit = c >= '0' && c <= '9';
    if (letter || digit || c == '_' || c == '.') bits |= kNameChar;
    if (c == ' ' || c == 9) bits |= kBlank;
    if (digit || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= kHexDigit;
    if (c >= 32 || c == 9) bits |= kCommentText;
    if (c != 13 && c != 10 && c != 12 && c != 26) bits |= kLineText;
    return bits;
}

struct Table {
    uint8_t bits[256];
};
constexpr Table MakeTable() {
    Table table{};
    for (int c = 0; c < 256; ++c) table.bits[c] = ClassOf(c);
    return table;
}
inline constexpr Table kTable = MakeTable();
}  // namespace source_class

inline bool HasSourceClass(uint8_t c, uint8_t bit) {
    return (source_class::kTable.bits[c] & bit) != 0;
}
