// The symbol table: 38 x 38 buckets of sorted doubly linked chains holding
// the 131 predefined names and every user name met in pass 1; and the
// segment table.
//
// Symbols never move and are never freed during a run: tokens, kept
// expressions and the segment table may hold pointers to them. Each symbol
// also has a 32-bit index (its place in creation order) by which the
// expression file refers to it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/text.h"

// The byte-sized fields come first, so that a symbol takes 40 bytes.
struct Symbol {
    Symbol* next = nullptr;
    Symbol* prev = nullptr;
    Name8 name;
    uint8_t kind = 72;  // Kind::Undefined
    bool known = false;
    bool defined = false;
    bool redefinable = true;
    uint8_t level = 1;
    bool listed = false;
    uint8_t segmentNumber = 0;
    int16_t value = 0;
    uint16_t origin = 0;
    uint32_t index = 0;  // creation order; stable for the run
};

constexpr uint32_t kNoSymbol = UINT32_MAX;

// Owns every symbol, in creation order (the symbol index), in chunks of 1024
// that are never moved or freed until clear(): a symbol stays where it was
// created. Used like a container of Symbol.
class SymbolStore {
public:
    static constexpr size_t kChunkBits = 10;
    static constexpr size_t kChunkSize = size_t{1} << kChunkBits;

    template <typename Store, typename Value>
    struct Iterator {
        Store* store;
        size_t position;
        Value& operator*() const { return (*store)[position]; }
        Value* operator->() const { return &(*store)[position]; }
        Iterator& operator++() {
            ++position;
            return *this;
        }
        bool operator==(const Iterator& other) const { return position == other.position; }
    };
    using iterator = Iterator<SymbolStore, Symbol>;
    using const_iterator = Iterator<const SymbolStore, const Symbol>;

    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    Symbol& operator[](size_t i) { return chunks[i >> kChunkBits]->symbols[i & (kChunkSize - 1)]; }
    const Symbol& operator[](size_t i) const {
        return chunks[i >> kChunkBits]->symbols[i & (kChunkSize - 1)];
    }
    Symbol& back() { return (*this)[count - 1]; }
    // A fresh default symbol at the end (chunks are made with default
    // symbols and never reused); may throw std::bad_alloc.
    Symbol& emplace_back() {
        if ((count >> kChunkBits) == chunks.size()) chunks.push_back(std::make_unique<Chunk>());
        return (*this)[count++];
    }
    void clear() {
        chunks.clear();
        count = 0;
    }
    iterator begin() { return {this, 0}; }
    iterator end() { return {this, count}; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count}; }

private:
    struct Chunk {
        std::array<Symbol, kChunkSize> symbols;
    };
    std::vector<std::unique_ptr<Chunk>> chunks;
    size_t count = 0;
};

constexpr size_t kSymbolBuckets = 38 * 38;

struct SymbolTable {
    std::array<std::array<Symbol*, 38>, 38> buckets{};
    SymbolStore storage;  // owns every symbol; symbols never move

    // The lookup index: open addressing over the 8 name characters, a power
    // of two in size and at most three quarters full (rebuilt twice as large
    // as it fills). Per slot a tag byte (0 empty, else 0x80 and 7 bits of
    // the name's hash) and the symbol itself (symbols never move). The tags
    // are a small array that stays in the cache, so a new name is found
    // absent without a look at the larger array of symbols or at any symbol.
    std::vector<uint8_t> hashTags;
    std::vector<Symbol*> hashSymbols;

    // The chains are linked by LinkSymbolChains, not by each lookup: until
    // then next and prev are null. chainOrder then holds every symbol index
    // bucket by bucket ([0][0], [0][1], ...), each bucket in chain order,
    // bucket b at [chainStarts[b], chainStarts[b + 1]).
    std::vector<uint32_t> chainOrder;
    std::array<uint32_t, kSymbolBuckets + 1> chainStarts{};
};

// Segments: up to 256 address spaces, each with its own location counter,
// each represented by the symbol of its name (segment 0 is .CODE).
struct SegmentState {
    std::array<Symbol*, 256> segmentTable{};
    uint16_t currentSegment = 0;
    uint16_t lastSegment = 0;
    bool segmentsDeclared = false;
};
