// The symbol table: 38 x 38 buckets chosen by the classes of a name's first
// two characters, each a chain sorted by name with next and prev links.
// Symbols live in the chunks of a SymbolStore, which never move.
//
// The chains are what the symbol listing walks. Lookups go through a hash of
// the whole name instead, and a new name finds its place in its chain by
// binary search in the bucket's ordered blocks, so a program whose names all
// share their first two characters costs no more than any other.
#include "symbols/symbol.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <tuple>
#include <utility>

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

// The hash of a name as a slot's check, whose low bits choose the slot: the
// high half of the folded name times an odd constant, so that every
// character reaches the low bits.
uint32_t CheckOf(uint64_t rawKey) {
    uint64_t folded = rawKey ^ (rawKey >> 29);
    return static_cast<uint32_t>((folded * 0x9E3779B97F4A7C15ULL) >> 32);
}

// Empties the index of a table that has never had one or is being reset.
void ResetIndex(SymbolTable& table) {
    table.hashSlots.assign(kFirstHashSize, SymbolHashSlot{});
    table.hashCount = 0;
    for (auto& row : table.order) {
        for (SymbolBucketOrder& bucket : row) {
            bucket.firstKeys.clear();
            bucket.blocks.clear();
        }
    }
}

void PlaceInHash(std::vector<SymbolHashSlot>& slots, SymbolHashSlot entry) {
    size_t mask = slots.size() - 1;
    size_t i = entry.check & mask;
    while (slots[i].index != kNoSymbol) i = (i + 1) & mask;
    slots[i] = entry;
}

// Enters a new symbol into the hash, doubling it when it would be more than
// three quarters full; the checks alone place the old entries anew.
void AddToHash(SymbolTable& table, uint32_t index, uint32_t check) {
    if (4 * (table.hashCount + 1) > 3 * table.hashSlots.size()) {
        std::vector<SymbolHashSlot> larger(2 * table.hashSlots.size());
        for (const SymbolHashSlot& slot : table.hashSlots)
            if (slot.index != kNoSymbol) PlaceInHash(larger, slot);
        table.hashSlots.swap(larger);
    }
    PlaceInHash(table.hashSlots, {index, check});
    ++table.hashCount;
}

// The symbol whose name has the raw key, or nullptr. The name is compared in
// the symbol itself, which the caller is about to use anyway.
Symbol* FindInHash(SymbolTable& table, uint64_t rawKey, uint32_t check) {
    size_t mask = table.hashSlots.size() - 1;
    for (size_t i = check & mask;; i = (i + 1) & mask) {
        const SymbolHashSlot& slot = table.hashSlots[i];
        if (slot.index == kNoSymbol) return nullptr;
        if (slot.check != check) continue;
        Symbol& symbol = table.storage[slot.index];
        if (RawKey(symbol.name) == rawKey) return &symbol;
    }
}

// Makes room for one more name in the full block b of a bucket, at `pos`:
// a name after all others opens a new last block; otherwise the block's upper
// half moves into a new block behind it. Returns the block and position that
// take the name.
std::pair<size_t, uint32_t> MakeRoom(SymbolBucketOrder& order, size_t b, uint32_t pos,
                                     uint64_t key) {
    constexpr uint32_t kCapacity = SymbolOrderBlock::kCapacity;
    if (pos == kCapacity && b + 1 == order.blocks.size()) {
        order.blocks.push_back(std::make_unique<SymbolOrderBlock>());
        order.firstKeys.push_back(key);
        return {b + 1, 0};
    }
    constexpr uint32_t kHalf = kCapacity / 2;
    SymbolOrderBlock& lower = *order.blocks[b];
    auto upper = std::make_unique<SymbolOrderBlock>();
    upper->count = kCapacity - kHalf;
    std::copy(lower.keys.begin() + kHalf, lower.keys.end(), upper->keys.begin());
    std::copy(lower.ids.begin() + kHalf, lower.ids.end(), upper->ids.begin());
    lower.count = kHalf;
    order.firstKeys.insert(order.firstKeys.begin() + static_cast<ptrdiff_t>(b + 1), upper->keys[0]);
    order.blocks.insert(order.blocks.begin() + static_cast<ptrdiff_t>(b + 1), std::move(upper));
    if (pos > kHalf) return {b + 1, pos - kHalf};
    return {b, pos};
}

// Links a new symbol into its chain between its neighbours in name order.
void LinkIntoChain(SymbolTable& table, Symbol*& head, Symbol& symbol, uint32_t before,
                   uint32_t after) {
    Symbol* prev = before == kNoSymbol ? nullptr : &table.storage[before];
    Symbol* next = after == kNoSymbol ? nullptr : &table.storage[after];
    symbol.prev = prev;
    symbol.next = next;
    if (prev == nullptr)
        head = &symbol;
    else
        prev->next = &symbol;
    if (next != nullptr) next->prev = &symbol;
}

// Enters a new symbol into its bucket's order and its chain. Two binary
// searches (over the blocks' first keys, then within one block) find the
// place, whose neighbours are the new symbol's neighbours in the chain.
void InsertIntoBucket(SymbolTable& table, SymbolBucketOrder& order, Symbol*& head, Symbol& symbol,
                      uint64_t key) {
    if (order.blocks.empty()) {
        order.blocks.push_back(std::make_unique<SymbolOrderBlock>());
        order.firstKeys.push_back(key);
    }
    // Names often come in ascending order (LOOP1, LOOP2, ...): a name after
    // all others needs no search.
    SymbolOrderBlock& last = *order.blocks.back();
    if (last.count > 0 && last.count < SymbolOrderBlock::kCapacity &&
        key > last.keys[last.count - 1]) {
        uint32_t before = last.ids[last.count - 1];
        last.keys[last.count] = key;
        last.ids[last.count] = symbol.index;
        ++last.count;
        LinkIntoChain(table, head, symbol, before, kNoSymbol);
        return;
    }
    auto firstAbove = std::upper_bound(order.firstKeys.begin(), order.firstKeys.end(), key);
    size_t b = firstAbove == order.firstKeys.begin()
                   ? 0
                   : static_cast<size_t>(firstAbove - order.firstKeys.begin()) - 1;
    SymbolOrderBlock* block = order.blocks[b].get();
    uint32_t pos = static_cast<uint32_t>(
        std::lower_bound(block->keys.begin(), block->keys.begin() + block->count, key) -
        block->keys.begin());
    uint32_t before = kNoSymbol;
    uint32_t after = kNoSymbol;
    if (pos > 0)
        before = block->ids[pos - 1];
    else if (b > 0)
        before = order.blocks[b - 1]->ids[order.blocks[b - 1]->count - 1];
    if (pos < block->count)
        after = block->ids[pos];
    else if (b + 1 < order.blocks.size())
        after = order.blocks[b + 1]->ids[0];

    if (block->count == SymbolOrderBlock::kCapacity) {
        std::tie(b, pos) = MakeRoom(order, b, pos, key);
        block = order.blocks[b].get();
    }
    std::copy_backward(block->keys.begin() + pos, block->keys.begin() + block->count,
                       block->keys.begin() + block->count + 1);
    std::copy_backward(block->ids.begin() + pos, block->ids.begin() + block->count,
                       block->ids.begin() + block->count + 1);
    block->keys[pos] = key;
    block->ids[pos] = symbol.index;
    ++block->count;
    if (pos == 0) order.firstKeys[b] = key;
    LinkIntoChain(table, head, symbol, before, after);
}

// A fresh symbol at the end of the storage, entered into the hash, its
// bucket's order and its chain; running out of memory is the standard
// failure stop. Kept out of line, so that a lookup that finds its name stays
// short.
[[gnu::noinline]] Symbol* NewSymbol(SymbolTable& table, const Name8& name, uint64_t key,
                                    uint32_t check) {
    try {
        Symbol* symbol = &table.storage.emplace_back();
        symbol->name = name;
        symbol->name.length = 8;
        symbol->index = static_cast<uint32_t>(table.storage.size() - 1);
        AddToHash(table, symbol->index, check);
        size_t i = HashClass(UpperChar(name.chars[0]));
        size_t j = HashClass(UpperChar(name.chars[1]));
        InsertIntoBucket(table, table.order[i][j], table.buckets[i][j], *symbol, key);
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
    uint32_t check = CheckOf(rawKey);
    if (Symbol* found = FindInHash(table, rawKey, check)) return found;
    return NewSymbol(table, name, OrderKey(rawKey), check);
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
