// The word test with which the listing searches the text of a source line,
// 8 bytes at a time (see ReadWholeLine in listing.cpp).
#pragma once

#include <cstdint>

namespace line_words {

constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t kHighs = 0x8080808080808080u;

// Marks (the high bit of a byte) exactly the bytes 10..31 of a word: all
// that can end the text of a line (LF, FF, CR, the end mark 26) are among
// them, while TAB and the other bytes below 10, which belong to the text,
// are not. Each byte is tested on its own: its low seven bits are taken
// apart, so that no borrow or carry reaches the next byte.
constexpr uint64_t Bytes10To31(uint64_t word) {
    uint64_t low = word & kLows;
    uint64_t below32 = kOnes * (127 + 32) - low;  // high bit set when low < 32
    uint64_t above9 = low + kOnes * (127 - 9);    // high bit set when low > 9
    return below32 & above9 & ~word & kHighs;     // and not 128 or above
}

}  // namespace line_words
