// The symbol table: 38 x 38 buckets chosen by the classes of a name's first
// two characters, each a chain sorted by name with next and prev links.
// Symbols live in the chunks of a SymbolStore, which never move.
//
// The chains are what the symbol listing walks, and nothing before it: a
// lookup goes through a hash of the whole name, and the chains are linked
// once, when they are wanted, by sorting each bucket's names. So a program
// whose names all share their first two characters costs no more than any
// other, and a run without a symbol listing never sorts.
#include "symbols/symbol.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "base/failure.h"

namespace {

constexpr std::array<uint8_t, 256> MakeHashClasses() {
    std::array<uint8_t, 256> classes{};
    for (int c = '0'; c <= '9'; ++c) classes[c] = static_cast<uint8_t>(c - '0' + 1);
    for (int c = 'A'; c <= 'K'; ++c) {
        classes[c] = static_cast<uint8_t>(c - 'A' + 11);
        classes[c + 32] = classes[c];
    }
    for (int c = 'L'; c <= 'Z'; ++c) {
        classes[c] = static_cast<uint8_t>(c - 'L' + 23);
        classes[c + 32] = classes[c];
    }
    return classes;
}
constexpr std::array<uint8_t, 256> kHashClasses = MakeHashClasses();
static_assert(kHashClasses['Z'] == 37 && kHashClasses['k'] == 21 && kHashClasses['.'] == 0);

uint8_t UpperChar(char c) {
    auto u = static_cast<uint8_t>(c);
    return (u >= 'a' && u <= 'z') ? static_cast<uint8_t>(u - 32) : u;
}

constexpr size_t kFirstHashSize = 512;  // room for the predefined names

// The 8 name characters as they lie in memory: equal names, equal keys.
uint64_t RawKey(const Name8& name) {
    uint64_t key;
    std::memcpy(&key, name.chars.data(), sizeof key);
    return key;
}

// The 8 characters as a number that orders like the byte-by-byte comparison
// of the chains (first character most significant).
uint64_t OrderKey(uint64_t rawKey) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(rawKey);
    return rawKey;
}

size_t BucketOf(const Name8& name) {
    return HashClass(UpperChar(name.chars[0])) * size_t{38} + HashClass(UpperChar(name.chars[1]));
}

void PlaceInHash(SymbolTable& table, Symbol* symbol, uint32_t hash) {
    size_t mask = table.hashTags.size() - 1;
    size_t i = hash & mask;
    while (table.hashTags[i] != 0) i = (i + 1) & mask;
    table.hashTags[i] = SymbolTagOf(hash);
    table.hashSymbols[i] = symbol;
}

// Empties the hash and gives it `size` slots, then enters the symbols there
// are, in creation order (a pass along the storage).
void RebuildHash(SymbolTable& table, size_t size) {
    table.hashTags.assign(size, 0);
    table.hashSymbols.assign(size, nullptr);
    for (Symbol& symbol : table.storage)
        PlaceInHash(table, &symbol, SymbolHashOf(RawKey(symbol.name)));
}

// The symbol whose name has the raw key, or nullptr. The name is compared in
// the symbol itself, which the caller is about to use anyway.
Symbol* FindInHash(SymbolTable& table, uint64_t rawKey, uint32_t hash) {
    const uint8_t tag = SymbolTagOf(hash);
    const uint8_t* tags = table.hashTags.data();
    size_t mask = table.hashTags.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        if (tags[i] == 0) return nullptr;
        if (tags[i] != tag) continue;
        Symbol* symbol = table.hashSymbols[i];
        if (RawKey(symbol->name) == rawKey) return symbol;
    }
}

// A fresh symbol at the end of the storage, entered into the hash (twice as
// large when it would be more than three quarters full); running out of
// memory is the standard failure stop. Kept out of line, so that a lookup
// that finds its name stays short.
[[gnu::noinline]] Symbol* NewSymbol(SymbolTable& table, const Name8& name, uint32_t hash) {
    try {
        // The hash holds every symbol there is.
        if (4 * (table.storage.size() + 1) > 3 * table.hashTags.size())
            RebuildHash(table, 2 * table.hashTags.size());
        Symbol* symbol = &table.storage.emplace_back();
        symbol->name = name;
        symbol->name.length = 8;
        symbol->index = static_cast<uint32_t>(table.storage.size() - 1);
        PlaceInHash(table, symbol, hash);
        return symbol;
    } catch (const std::bad_alloc&) {
        StopOnFileFailure(FileAction::StoreSymbol, name.View());
    }
}

// One name of a bucket being sorted: its order key in two halves (so that
// the entry takes 12 bytes) and its symbol index.
struct SortEntry {
    uint32_t keyHigh;
    uint32_t keyLow;
    uint32_t index;
    bool operator<(const SortEntry& other) const {
        return keyHigh != other.keyHigh ? keyHigh < other.keyHigh : keyLow < other.keyLow;
    }
};

}  // namespace

uint8_t HashClass(uint8_t c) { return kHashClasses[c]; }

Symbol* LookupSymbol(SymbolTable& table, const Name8& name) {
    if (table.hashTags.empty()) RebuildHash(table, kFirstHashSize);
    uint64_t rawKey = RawKey(name);
    uint32_t hash = SymbolHashOf(rawKey);
    if (Symbol* found = FindInHash(table, rawKey, hash)) return found;
    return NewSymbol(table, name, hash);
}

Symbol* FindSymbol(SymbolTable& table, const Name8& name) {
    if (table.hashTags.empty()) return nullptr;
    const uint64_t rawKey = RawKey(name);
    return FindInHash(table, rawKey, SymbolHashOf(rawKey));
}

void LinkSymbolChains(SymbolTable& table) {
    try {
        // The indices bucket by bucket, each bucket in creation order ...
        std::array<uint32_t, kSymbolBuckets + 1>& starts = table.chainStarts;
        starts.fill(0);
        for (const Symbol& symbol : table.storage) ++starts[BucketOf(symbol.name) + 1];
        for (size_t b = 0; b < kSymbolBuckets; ++b) starts[b + 1] += starts[b];
        table.chainOrder.assign(table.storage.size(), kNoSymbol);
        std::array<uint32_t, kSymbolBuckets> fill;
        std::copy(starts.begin(), starts.end() - 1, fill.begin());
        for (const Symbol& symbol : table.storage)
            table.chainOrder[fill[BucketOf(symbol.name)]++] = symbol.index;
        // ... then each bucket sorted by name and linked in that order.
        std::vector<SortEntry> entries;
        for (size_t b = 0; b < kSymbolBuckets; ++b) {
            entries.clear();
            for (uint32_t k = starts[b]; k < starts[b + 1]; ++k) {
                uint32_t id = table.chainOrder[k];
                uint64_t key = OrderKey(RawKey(table.storage[id].name));
                entries.push_back(
                    {static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key), id});
            }
            std::sort(entries.begin(), entries.end());
            Symbol* prev = nullptr;
            Symbol*& head = table.buckets[b / 38][b % 38];
            head = nullptr;
            for (size_t k = 0; k < entries.size(); ++k) {
                Symbol* symbol = &table.storage[entries[k].index];
                table.chainOrder[starts[b] + k] = entries[k].index;
                symbol->prev = prev;
                symbol->next = nullptr;
                if (prev == nullptr)
                    head = symbol;
                else
                    prev->next = symbol;
                prev = symbol;
            }
        }
    } catch (const std::bad_alloc&) {
        StopOnFileFailure(FileAction::StoreSymbol, "table");
    }
}

bool MayDefine(const Symbol& symbol) { return !(symbol.defined && !symbol.redefinable); }

Symbol* SymbolAt(SymbolTable& table, uint32_t index) {
    return index < table.storage.size() ? &table.storage[index] : nullptr;
}

void InitSymbolTable(SymbolTable& table) {
    for (auto& row : table.buckets) row.fill(nullptr);
    table.storage.clear();
    table.chainOrder.clear();
    table.chainStarts.fill(0);
    RebuildHash(table, kFirstHashSize);
    for (const PredefinedName& row : kPredefinedNames) {
        Symbol* symbol = LookupSymbol(table, Name8::From(row.name));
        symbol->kind = row.kind;
        symbol->value = row.value;
        symbol->level = row.level;
        symbol->redefinable = row.redefinable;
        symbol->defined = true;
        symbol->known = true;
    }
}
