// The symbol table: 38 x 38 buckets chosen by the classes of a name's first
// two characters, each a chain sorted by name with next and prev links.
// Symbols live in the chunks of a SymbolStore, which never move.
//
// The chains are what the symbol listing walks. Lookups go through a hash of
// the whole name instead, and a new name finds its place in its chain through
// the bucket's treap, so a program whose names all share their first two
// characters costs no more than any other.
#include "symbols/symbol.h"

#include <bit>
#include <cstring>
#include <new>

#include "driver/run.h"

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

// 64 well-mixed bits of a name: the low ones choose the slot, the high ones
// are the slot's check.
uint64_t HashOf(uint64_t key) {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ULL;
    key ^= key >> 29;
    key *= 0xBF58476D1CE4E5B9ULL;
    key ^= key >> 32;
    return key;
}

uint32_t CheckOf(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// The treap priority of a symbol: a fixed scramble of its index.
uint32_t Priority(uint32_t index) {
    uint32_t x = index * 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

// Empties the index of a table that has never had one or is being reset.
void ResetIndex(SymbolTable& table) {
    table.hashSlots.assign(kFirstHashSize, SymbolHashSlot{});
    table.hashCount = 0;
    for (auto& row : table.treeRoots) row.fill(kNoSymbol);
}

void PlaceInHash(std::vector<SymbolHashSlot>& slots, uint32_t index, uint64_t hash) {
    size_t mask = slots.size() - 1;
    size_t i = static_cast<size_t>(hash) & mask;
    while (slots[i].index != kNoSymbol) i = (i + 1) & mask;
    slots[i] = {index, CheckOf(hash)};
}

// Enters a new symbol into the hash, doubling it when it would be more than
// three quarters full.
void AddToHash(SymbolTable& table, uint32_t index, uint64_t hash) {
    if (4 * (table.hashCount + 1) > 3 * table.hashSlots.size()) {
        std::vector<SymbolHashSlot> larger(2 * table.hashSlots.size());
        for (const SymbolHashSlot& slot : table.hashSlots) {
            if (slot.index != kNoSymbol)
                PlaceInHash(larger, slot.index, HashOf(table.storage.Node(slot.index).orderKey));
        }
        table.hashSlots.swap(larger);
    }
    PlaceInHash(table.hashSlots, index, hash);
    ++table.hashCount;
}

// The symbol whose name has the raw key, or nullptr. The name is compared in
// the symbol itself, which the caller is about to use anyway.
Symbol* FindInHash(SymbolTable& table, uint64_t rawKey, uint64_t hash) {
    size_t mask = table.hashSlots.size() - 1;
    uint32_t check = CheckOf(hash);
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
        const SymbolHashSlot& slot = table.hashSlots[i];
        if (slot.index == kNoSymbol) return nullptr;
        if (slot.check != check) continue;
        Symbol& symbol = table.storage[slot.index];
        if (RawKey(symbol.name) == rawKey) return &symbol;
    }
}

// Enters a new symbol into its bucket's treap and links it into the chain
// between its neighbours in name order. One descent along the new name's
// search path does both: the last node left to the right is its predecessor,
// the last one left to the left its successor. The new node goes where its
// priority ranks, and the subtree it displaces is split by name into its two
// sides; no recursion.
void InsertIntoBucket(SymbolTable& table, uint32_t& root, Symbol*& head, Symbol& symbol) {
    SymbolStore& store = table.storage;
    uint32_t id = symbol.index;
    uint32_t rank = Priority(id);
    uint64_t key = store.Node(id).orderKey;
    uint32_t before = kNoSymbol;
    uint32_t after = kNoSymbol;
    uint32_t* slot = &root;
    while (*slot != kNoSymbol && Priority(*slot) >= rank) {
        SymbolTreeNode& node = store.Node(*slot);
        if (node.orderKey < key) {
            before = *slot;
            slot = &node.right;
        } else {
            after = *slot;
            slot = &node.left;
        }
    }
    uint32_t rest = *slot;
    *slot = id;
    uint32_t* leftSlot = &store.Node(id).left;
    uint32_t* rightSlot = &store.Node(id).right;
    while (rest != kNoSymbol) {
        SymbolTreeNode& node = store.Node(rest);
        if (node.orderKey < key) {
            before = rest;
            *leftSlot = rest;
            leftSlot = &node.right;
            rest = node.right;
        } else {
            after = rest;
            *rightSlot = rest;
            rightSlot = &node.left;
            rest = node.left;
        }
    }
    *leftSlot = kNoSymbol;
    *rightSlot = kNoSymbol;

    Symbol* prev = before == kNoSymbol ? nullptr : &store[before];
    Symbol* next = after == kNoSymbol ? nullptr : &store[after];
    symbol.prev = prev;
    symbol.next = next;
    if (prev == nullptr)
        head = &symbol;
    else
        prev->next = &symbol;
    if (next != nullptr) next->prev = &symbol;
}

// A fresh symbol at the end of the storage, with its tree node and its hash
// slot; running out of memory is the standard failure stop.
Symbol* NewSymbol(SymbolTable& table, const Name8& name, uint64_t key, uint64_t hash) {
    try {
        Symbol* symbol = &table.storage.emplace_back();
        symbol->name = name;
        symbol->name.length = 8;
        symbol->index = static_cast<uint32_t>(table.storage.size() - 1);
        table.storage.Node(symbol->index).orderKey = key;
        AddToHash(table, symbol->index, hash);
        return symbol;
    } catch (const std::bad_alloc&) {
        StopOnFileFailure("out of memory for symbol", name.View());
    }
}

}  // namespace

uint8_t HashClass(uint8_t c) { return kHashClasses[c]; }

Symbol* LookupSymbol(SymbolTable& table, const Name8& name) {
    if (table.hashSlots.empty()) ResetIndex(table);
    uint64_t rawKey = RawKey(name);
    uint64_t key = OrderKey(rawKey);
    uint64_t hash = HashOf(key);
    if (Symbol* found = FindInHash(table, rawKey, hash)) return found;
    size_t i = HashClass(UpperChar(name.chars[0]));
    size_t j = HashClass(UpperChar(name.chars[1]));
    Symbol* created = NewSymbol(table, name, key, hash);
    InsertIntoBucket(table, table.treeRoots[i][j], table.buckets[i][j], *created);
    return created;
}

bool MayDefine(const Symbol& symbol) { return !(symbol.defined && !symbol.redefinable); }

Symbol* SymbolAt(SymbolTable& table, uint32_t index) {
    return index < table.storage.size() ? &table.storage[index] : nullptr;
}

void InitSymbolTable(SymbolTable& table) {
    for (auto& row : table.buckets) row.fill(nullptr);
    table.storage.clear();
    ResetIndex(table);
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
