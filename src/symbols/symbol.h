// The symbol table's operations: lookup (inline for a name in its first
// slot), the chains in bucket order, and the 136 predefined names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "state/symbol_state.h"

// Class of a character for the two-character hash: digits 1..10, A..K 11..21,
// L..Z 23..37 (either case), everything else 0.
uint8_t HashClass(uint8_t c);

// Empties the table and loads the 136 predefined names.
void InitSymbolTable(SymbolTable& table);
// Finds the symbol of `name` (upper case, blank-padded), creating an
// undefined one (kind 72) when there is none.
Symbol* LookupSymbol(SymbolTable& table, const Name8& name);
// The symbol of `name` when there is one, else nullptr; creates nothing.
Symbol* FindSymbol(SymbolTable& table, const Name8& name);

// The hash of a name's 8 characters read from memory as one word (`rawKey`):
// the high half of the folded name times an odd constant, so that every
// character reaches every bit. Its low bits choose the slot, its top 7 bits
// make the tag.
inline uint32_t SymbolHashOf(uint64_t rawKey) {
    uint64_t folded = rawKey ^ (rawKey >> 29);
    return static_cast<uint32_t>((folded * 0x9E3779B97F4A7C15ULL) >> 32);
}
inline uint8_t SymbolTagOf(uint32_t hash) { return static_cast<uint8_t>(0x80 | (hash >> 25)); }

// The most common case of LookupSymbol, inline for the scanner, which looks
// up every name it meets: finds the symbol of the name whose 8 characters
// are `rawKey` (as read from memory) when it lies in the first slot its
// hash chooses, as the predefined names, entered first, nearly always do;
// false otherwise, and LookupSymbol decides.
inline bool FindSymbolInFirstSlot(SymbolTable& table, uint64_t rawKey, Symbol*& found) {
    const size_t size = table.hashTags.size();
    if (size == 0) return false;
    const uint32_t hash = SymbolHashOf(rawKey);
    const size_t slot = hash & (size - 1);
    if (table.hashTags[slot] != SymbolTagOf(hash)) return false;
    Symbol* symbol = table.hashSymbols[slot];
    uint64_t symbolKey;
    std::memcpy(&symbolKey, symbol->name.chars.data(), sizeof symbolKey);
    if (symbolKey != rawKey) return false;
    found = symbol;
    return true;
}
// Links every symbol into the sorted chain of its bucket (heads in buckets,
// next and prev) and fills chainOrder; links anew after further lookups.
void LinkSymbolChains(SymbolTable& table);
// True unless the symbol is defined and not redefinable.
bool MayDefine(const Symbol& symbol);
// The symbol with the given index, or nullptr when there is none.
Symbol* SymbolAt(SymbolTable& table, uint32_t index);

// One predefined name: the row loaded by InitSymbolTable.
struct PredefinedName {
    const char* name;
    uint8_t kind;
    bool redefinable;
    int16_t value;
    uint8_t level;
};
extern const std::array<PredefinedName, 136> kPredefinedNames;
