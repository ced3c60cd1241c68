// The symbol table: 38 x 38 buckets of sorted doubly linked chains holding
// the 125 predefined names and every user name met in pass 1.
//
// Symbols never move and are never freed during a run: tokens, kept
// expressions and the segment table may hold pointers to them. Each symbol
// also has a 32-bit index (its place in creation order) by which the
// expression file refers to it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "driver/text.h"

struct Symbol {
    Symbol* next = nullptr;
    Symbol* prev = nullptr;
    Name8 name;
    uint8_t kind = 72;   // Kind::Undefined
    bool known = false;
    bool defined = false;
    bool redefinable = true;
    uint8_t level = 1;
    int16_t value = 0;
    uint8_t segmentNumber = 0;
    uint16_t origin = 0;
    bool listed = false;
    uint32_t index = 0;  // creation order; stable for the run
};

constexpr uint32_t kNoSymbol = UINT32_MAX;

// A symbol's place in the search tree of its bucket, by symbol index.
struct SymbolTreeLinks {
    uint32_t left = kNoSymbol;
    uint32_t right = kNoSymbol;
};

struct SymbolTable {
    std::array<std::array<Symbol*, 38>, 38> buckets{};
    std::deque<Symbol> storage;  // owns every symbol; deque keeps them in place

    // The lookup index beside the chains, so that no lookup walks a chain,
    // however many names share their first two characters:
    // - hashSlots: open addressing over the 8 name characters, a power of two
    //   in size and at most three quarters full (doubled as it fills);
    // - per bucket a treap (a search tree balanced by a fixed priority drawn
    //   from the symbol index) that finds where a new name joins its sorted
    //   chain. treeLinks runs parallel to storage.
    std::vector<Symbol*> hashSlots;
    size_t hashCount = 0;
    std::deque<SymbolTreeLinks> treeLinks;
    std::array<std::array<uint32_t, 38>, 38> treeRoots{};
};

// Class of a character for the two-character hash: digits 1..10, A..K 11..21,
// L..Z 23..37 (either case), everything else 0.
uint8_t HashClass(uint8_t c);

// Empties the table and loads the 125 predefined names.
void InitSymbolTable(SymbolTable& table);
// Finds the symbol of `name` (upper case, blank-padded), creating an
// undefined one (kind 72) when there is none.
Symbol* LookupSymbol(SymbolTable& table, const Name8& name);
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
extern const std::array<PredefinedName, 125> kPredefinedNames;
