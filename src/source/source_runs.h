// Runs of source bytes of one character class: blanks, the characters of a
// name or a number, comment text, the text of a listed line. The classes,
// the search for a run's end 8 bytes at a time (FindRunEnd) that the scanner
// and the listing share, and two ways to consume a run through the reader:
// ConsumeRun a byte at a time, ConsumeSpan in the pieces in which it lies in
// the block. Both do exactly what one NextChar per byte would do, but keep
// the block position in registers and count the column once at the end.
// Beside them, the rule of a line end (PassLineEnd), which the scanner and
// the listing share.
//
// Every search relies on the end mark 26 that stands behind the block as
// its sentinel: no run class holds it, so a run stops there at the latest,
// and the block's end is only checked where a run stops.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "state/asm_state.h"
#include "source/reader.h"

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

// The place of the first byte from `pos` on that is not of class `bit`, a
// byte at a time.
inline size_t ClassRunEnd(const uint8_t* bytes, size_t pos, uint8_t bit) {
    while (HasSourceClass(bytes[pos], bit)) ++pos;
    return pos;
}

// Tests of 8 bytes read from memory as one word (the first byte the lowest),
// each marking bytes by their high bit.
namespace source_words {
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kHighs = 0x8080808080808080u;

// Marks bytes below n (n at most 128); exact for the first such byte, while
// the borrow it leaves may mark a later byte as well.
constexpr uint64_t BytesBelow(uint64_t word, uint8_t n) {
    return (word - kOnes * n) & ~word & kHighs;
}
constexpr uint64_t BytesEqual(uint64_t word, uint8_t c) {
    return BytesBelow(word ^ (kOnes * c), 1);
}

// Marks exactly the control characters but TAB (bytes 0..31 other than 9):
// each byte is tested on its own, as in Bytes10To31, so that no borrow from
// a TAB can hide a backspace behind it.
constexpr uint64_t ControlsButTab(uint64_t word) {
    uint64_t low = word & kLows;
    uint64_t below32 = kOnes * (127 + 32) - low;  // high bit set when low < 32
    uint64_t notTab = (low ^ kOnes * 9) + kLows;  // high bit set when low != 9
    return below32 & notTab & ~word & kHighs;     // and not 128 or above
}

// Marks exactly the bytes 10..31: each byte is tested on its own, its low
// seven bits taken apart, so that no borrow or carry reaches the next byte.
constexpr uint64_t Bytes10To31(uint64_t word) {
    uint64_t low = word & kLows;
    uint64_t below32 = kOnes * (127 + 32) - low;  // high bit set when low < 32
    uint64_t above9 = low + kOnes * (127 - 9);    // high bit set when low > 9
    return below32 & above9 & ~word & kHighs;     // and not 128 or above
}
}  // namespace source_words

// The runs searched a word at a time: a class, and the word test that marks
// at least the first byte of a word that ends a run of it (when one does).
// The class table decides each marked byte.
struct CommentTextRun {
    static constexpr uint8_t kClass = source_class::kCommentText;
    static constexpr uint64_t Stops(uint64_t word) { return source_words::ControlsButTab(word); }
};
struct LineTextRun {
    static constexpr uint8_t kClass = source_class::kLineText;
    // CR, LF, FF and the end mark 26 are among the bytes 10..31, while TAB
    // and the other bytes below 10, which belong to the text, are not.
    static constexpr uint64_t Stops(uint64_t word) { return source_words::Bytes10To31(word); }
};

constexpr size_t kNoRunEnd = SIZE_MAX;

// Where FindRunEnd may put the words it reads: nowhere, by default. A sink
// says whether it takes the word at a place (`Takes`), and is then given it
// (`Put`).
struct NoWordSink {
    bool Takes(size_t) const { return true; }
    void Put(size_t, uint64_t) const {}
};

// The place of the first byte from `pos` on that is not of Run's class,
// searched 8 bytes at a time; the block's 8 bytes of room behind the
// sentinel keep each word read inside the buffer. Each word is put into
// `sink` as it is read (place: where it was read); kNoRunEnd when the sink
// does not take one. On a big-endian host the search steps a byte at a
// time and puts no word.
template <typename Run, typename Sink = NoWordSink>
inline size_t FindRunEnd(const uint8_t* bytes, size_t pos, Sink sink = {}) {
    if constexpr (std::endian::native != std::endian::little) {
        return ClassRunEnd(bytes, pos, Run::kClass);
    } else {
        for (;;) {
            if (!sink.Takes(pos)) return kNoRunEnd;
            uint64_t word;
            std::memcpy(&word, bytes + pos, sizeof word);
            sink.Put(pos, word);
            const uint64_t marks = Run::Stops(word);
            if (marks == 0) {
                pos += sizeof word;
                continue;
            }
            pos += static_cast<size_t>(std::countr_zero(marks)) / 8;
            if (!HasSourceClass(bytes[pos], Run::kClass)) return pos;
            ++pos;
        }
    }
}

// A line end, from its first character (CR, LF or FF) on: after CR or FF
// one LF, which makes the pair one line end (an LF after an LF is a line
// end of its own, as editors count them); then one FF. `steps` walks the
// source: Current() is the current byte, Advance() passes it. The scanner
// walks the reader or the block, the listing copies what it passes.
template <typename Steps>
inline void PassLineEnd(Steps& steps, bool startsWithLineFeed) {
    constexpr uint8_t kLineFeed = 10, kFormFeed = 12;
    steps.Advance();
    if (!startsWithLineFeed && steps.Current() == kLineFeed) steps.Advance();
    if (steps.Current() == kFormFeed) steps.Advance();
}

// Consumes the bytes from currentChar on while `inRun(byte)` holds, handing
// each to `take(byte)` before it is consumed; leaves currentChar at the first
// byte after the run. `take` must not touch the reader, and `inRun` must not
// hold for the end mark 26.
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

// Consumes the run of Run's class from currentChar on (see FindRunEnd),
// handing it to `takeSpan(bytes, count)` in the pieces in which it lies in
// the block buffer; leaves currentChar at the first byte after the run. The
// same as one NextChar per byte. `takeSpan` must not touch the reader.
template <typename Run, typename TakeSpan>
inline void ConsumeSpan(AsmState& state, TakeSpan takeSpan) {
    SourceReader& reader = state.reader;
    if (!HasSourceClass(reader.currentChar, Run::kClass)) return;
    const uint8_t* bytes = reader.buffer.data();
    unsigned consumed = 0;
    for (;;) {
        // currentChar is the byte before readPosition and belongs to the run.
        const size_t start = reader.readPosition - 1u;
        const size_t end = FindRunEnd<Run>(bytes, reader.readPosition);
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
        if (!HasSourceClass(reader.currentChar, Run::kClass)) break;
    }
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + consumed);
}
