// The symbol table: 38 x 38 buckets chosen by the classes of a name's first
// two characters, each a chain sorted by name with next and prev links.
// Symbols live in a deque, which never moves an element it holds.
//
// The chains are what the symbol listing walks. Lookups go through a hash of
// the whole name instead, and a new name finds its place in its chain through
// the bucket's treap, so a program whose names all share their first two
// characters costs no more than any other.
#include "symbols/symbol.h"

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

// The 8 name characters as one number: equal names, equal keys.
uint64_t NameKey(const Name8& name) {
    uint64_t key;
    std::memcpy(&key, name.chars.data(), sizeof key);
    return key;
}

// The 8 characters as a number that orders like the byte-by-byte comparison
// of the chains (first character most significant).
uint64_t OrderKey(const Name8& name) {
    uint64_t key = 0;
    for (char c : name.chars) key = (key << 8) | static_cast<uint8_t>(c);
    return key;
}

size_t HashOf(uint64_t key, size_t mask) {
    key ^= key >> 31;
    key *= 0x9E3779B97F4A7C15ULL;
    key ^= key >> 29;
    return static_cast<size_t>(key) & mask;
}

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
    table.hashSlots.assign(kFirstHashSize, nullptr);
    table.hashCount = 0;
    table.treeLinks.clear();
    for (auto& row : table.treeRoots) row.fill(kNoSymbol);
}

void PlaceInHash(std::vector<Symbol*>& slots, Symbol* symbol) {
    size_t mask = slots.size() - 1;
    size_t i = HashOf(NameKey(symbol->name), mask);
    while (slots[i] != nullptr) i = (i + 1) & mask;
    slots[i] = symbol;
}

// Enters a new symbol into the hash, doubling it when it would be more than
// three quarters full.
void AddToHash(SymbolTable& table, Symbol* symbol) {
    if (4 * (table.hashCount + 1) > 3 * table.hashSlots.size()) {
        std::vector<Symbol*> larger(2 * table.hashSlots.size(), nullptr);
        for (Symbol* s : table.hashSlots)
            if (s != nullptr) PlaceInHash(larger, s);
        table.hashSlots.swap(larger);
    }
    PlaceInHash(table.hashSlots, symbol);
    ++table.hashCount;
}

Symbol* FindInHash(const SymbolTable& table, const Name8& name) {
    uint64_t key = NameKey(name);
    size_t mask = table.hashSlots.size() - 1;
    for (size_t i = HashOf(key, mask);; i = (i + 1) & mask) {
        Symbol* s = table.hashSlots[i];
        if (s == nullptr || NameKey(s->name) == key) return s;
    }
}

// Links a new symbol into its chain between its neighbours in name order,
// which a descent of the bucket's treap finds.
void LinkIntoChain(SymbolTable& table, Symbol*& head, uint32_t root, Symbol* symbol) {
    Symbol* before = nullptr;
    Symbol* after = nullptr;
    uint64_t key = OrderKey(symbol->name);
    for (uint32_t t = root; t != kNoSymbol;) {
        Symbol& s = table.storage[t];
        if (OrderKey(s.name) < key) {
            before = &s;
            t = table.treeLinks[t].right;
        } else {
            after = &s;
            t = table.treeLinks[t].left;
        }
    }
    symbol->prev = before;
    symbol->next = after;
    if (before == nullptr)
        head = symbol;
    else
        before->next = symbol;
    if (after != nullptr) after->prev = symbol;
}

// Treap insertion without recursion: the new node goes where its priority
// ranks, and the subtree it displaces is split by name into its two sides.
void InsertIntoTree(SymbolTable& table, uint32_t& root, const Symbol& symbol) {
    uint32_t id = symbol.index;
    uint32_t rank = Priority(id);
    uint64_t key = OrderKey(symbol.name);
    uint32_t* slot = &root;
    while (*slot != kNoSymbol && Priority(*slot) >= rank) {
        bool goRight = OrderKey(table.storage[*slot].name) < key;
        slot = goRight ? &table.treeLinks[*slot].right : &table.treeLinks[*slot].left;
    }
    uint32_t rest = *slot;
    *slot = id;
    uint32_t* leftSlot = &table.treeLinks[id].left;
    uint32_t* rightSlot = &table.treeLinks[id].right;
    while (rest != kNoSymbol) {
        if (OrderKey(table.storage[rest].name) < key) {
            *leftSlot = rest;
            leftSlot = &table.treeLinks[rest].right;
            rest = *leftSlot;
        } else {
            *rightSlot = rest;
            rightSlot = &table.treeLinks[rest].left;
            rest = *rightSlot;
        }
    }
    *leftSlot = kNoSymbol;
    *rightSlot = kNoSymbol;
}

// A fresh symbol at the end of the storage, entered into the hash, its
// bucket's treap and its chain; running out of memory is the standard
// failure stop.
Symbol* NewSymbol(SymbolTable& table, const Name8& name) {
    try {
        table.storage.emplace_back();
        table.treeLinks.emplace_back();
        Symbol* symbol = &table.storage.back();
        symbol->name = name;
        symbol->name.length = 8;
        symbol->index = static_cast<uint32_t>(table.storage.size() - 1);
        AddToHash(table, symbol);
        return symbol;
    } catch (const std::bad_alloc&) {
        StopOnFileFailure("out of memory for symbol", name.View());
    }
}

}  // namespace

uint8_t HashClass(uint8_t c) { return kHashClasses[c]; }

Symbol* LookupSymbol(SymbolTable& table, const Name8& name) {
    if (table.hashSlots.empty()) ResetIndex(table);
    if (Symbol* found = FindInHash(table, name)) return found;
    size_t i = HashClass(UpperChar(name.chars[0]));
    size_t j = HashClass(UpperChar(name.chars[1]));
    Symbol* created = NewSymbol(table, name);
    LinkIntoChain(table, table.buckets[i][j], table.treeRoots[i][j], created);
    InsertIntoTree(table, table.treeRoots[i][j], *created);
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
