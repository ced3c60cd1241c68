// Runs of source bytes consumed in one loop: blanks, the characters of a
// name or a number, comment text, the text of a listed line. ConsumeRun does
// exactly what one NextChar per byte would do, but keeps the block position
// in registers and counts the column once at the end of the run.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "state/asm_state.h"
#include "source/reader.h"

// Consumes the bytes from currentChar on while `inRun(byte)` holds, handing
// each to `take(byte)` before it is consumed; leaves currentChar at the first
// byte after the run. `take` must not touch the reader, and `inRun` must not
// hold for the end mark 26, which stands behind the block as its sentinel:
// the block's end is only checked where a run stops.
template <typename InRun, typename Take>
inline void ConsumeRun(AsmState& state, InRun inRun, Take take) {
    SourceReader& reader = state.reader;
    uint8_t c = reader.currentChar;
    if (!inRun(c)) return;
    unsigned consumed = 0;
    size_t position = reader.readPosition;  // the byte after currentChar
    const uint8_t* bytes = reader.buffer.data();
    for (;;) {
        take(c);
        ++consumed;
        c = bytes[position];
        if (inRun(c)) {
            ++position;
            continue;
        }
        if (position < reader.blockLength) {  // a byte of the block ends the run
            ++position;
            break;
        }
        reader.readPosition = static_cast<uint16_t>(position);  // the block is used up
        RefillSourceBlock(state);
        position = reader.readPosition;
        c = bytes[position++];
        if (!inRun(c)) break;
    }
    reader.readPosition = static_cast<uint16_t>(position);
    reader.currentChar = c;
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + consumed);
}

// Consumes the run of bytes from currentChar on that belong to the character
// class `bit` (see below), handing it to `takeSpan(bytes, count)` in the
// pieces in which it lies in the block buffer; leaves currentChar at the
// first byte after the run. The same as one NextChar per byte. The run is
// searched 8 bytes at a time: `wordTest` marks (high bit of a byte) the bytes
// of a word that may end the run, the first of them at least when there is
// one; the class table decides. `takeSpan` must not touch the reader.
template <typename WordTest, typename TakeSpan>
inline void ConsumeSpan(AsmState& state, uint8_t bit, WordTest wordTest, TakeSpan takeSpan);

// Word tests for ConsumeSpan, for 8 bytes read from memory as one word.
namespace source_words {
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kHighs = 0x8080808080808080u;
// Marks bytes below n (n at most 128); exact for the first such byte.
inline uint64_t BytesBelow(uint64_t word, uint8_t n) { return (word - kOnes * n) & ~word & kHighs; }
inline uint64_t BytesEqual(uint64_t word, uint8_t c) { return BytesBelow(word ^ (kOnes * c), 1); }
// Marks every control character but TAB: all that may end the text of a
// line (CR, LF, FF, the end mark 26) or a comment. A byte that a borrow
// marks falsely is a byte after such a character, and the table decides.
inline uint64_t ControlStops(uint64_t word) { return BytesBelow(word, 32) & ~BytesEqual(word, 9); }
}  // namespace source_words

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

template <typename WordTest, typename TakeSpan>
inline void ConsumeSpan(AsmState& state, uint8_t bit, WordTest wordTest, TakeSpan takeSpan) {
    SourceReader& reader = state.reader;
    if (!HasSourceClass(reader.currentChar, bit)) return;
    const uint8_t* bytes = reader.buffer.data();
    const uint8_t* table = source_class::kTable.bits;
    unsigned consumed = 0;
    for (;;) {
        // currentChar is the byte before readPosition and belongs to the run;
        // the sentinel behind the block stops the search.
        size_t start = reader.readPosition - 1u;
        size_t end = reader.readPosition;
        if constexpr (std::endian::native == std::endian::little) {
            for (;;) {
                uint64_t word;
                std::memcpy(&word, bytes + end, sizeof word);
                uint64_t marks = wordTest(word);
                if (marks == 0) {
                    end += sizeof word;
                    continue;
                }
                end += static_cast<size_t>(std::countr_zero(marks)) / 8;
                if ((table[bytes[end]] & bit) == 0) break;
                ++end;
            }
        } else {
            while ((table[bytes[end]] & bit) != 0) ++end;
        }
        takeSpan(bytes + start, end - start);
        consumed += static_cast<unsigned>(end - start);
        if (end < reader.blockLength) {
            reader.readPosition = static_cast<uint16_t>(end + 1);
            reader.currentChar = bytes[end];
            break;
        }
        reader.readPosition = static_cast<uint16_t>(end);
        RefillSourceBlock(state);
        reader.currentChar = bytes[reader.readPosition++];
        if (!HasSourceClass(reader.currentChar, bit)) break;
    }
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + consumed);
}
