// The two upper-case hexadecimal digits of every byte value, for the object
// records and the listing: a byte becomes text with one load and one store.
#pragma once

#include <cstdint>
#include <cstring>

namespace hex_pairs {

struct Table {
    char pairs[256][2];
};

constexpr Table MakeTable() {
    constexpr char kDigits[] = "0123456789ABCDEF";
    Table table{};
    for (int b = 0; b < 256; ++b) {
        table.pairs[b][0] = kDigits[b >> 4];
        table.pairs[b][1] = kDigits[b & 0x0F];
    }
    return table;
}

inline constexpr Table kTable = MakeTable();

// Writes the two digits of `b` at `out`.
inline void Put(char* out, uint8_t b) { std::memcpy(out, kTable.pairs[b], 2); }

}  // namespace hex_pairs
