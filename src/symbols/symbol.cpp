// The symbol table: 38 x 38 buckets chosen by the classes of a name's first
// two characters, each a chain sorted by name with next and prev links.
// Symbols live in a deque, which never moves an element it holds.
#include "symbols/symbol.h"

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

// A fresh symbol at the end of the storage; running out of memory is the
// standard failure stop.
Symbol* NewSymbol(SymbolTable& table, const Name8& name) {
    try {
        table.storage.emplace_back();
    } catch (const std::bad_alloc&) {
        StopOnFileFailure("out of memory for symbol", name.View());
    }
    Symbol* symbol = &table.storage.back();
    symbol->name = name;
    symbol->name.length = 8;
    symbol->index = static_cast<uint32_t>(table.storage.size() - 1);
    return symbol;
}

}  // namespace

uint8_t HashClass(uint8_t c) { return kHashClasses[c]; }

Symbol* LookupSymbol(SymbolTable& table, const Name8& name) {
    Symbol*& head =
        table.buckets[HashClass(UpperChar(name.chars[0]))][HashClass(UpperChar(name.chars[1]))];
    if (head == nullptr) return head = NewSymbol(table, name);
    Symbol* s = head;
    while (s->name.Compare(name) < 0 && s->next != nullptr) s = s->next;
    int order = s->name.Compare(name);
    if (order == 0) return s;
    Symbol* created = NewSymbol(table, name);
    if (order < 0) {  // s is the tail
        created->prev = s;
        s->next = created;
        return created;
    }
    created->next = s;
    created->prev = s->prev;
    s->prev = created;
    if (created->prev == nullptr)
        head = created;
    else
        created->prev->next = created;
    return created;
}

bool MayDefine(const Symbol& symbol) { return !(symbol.defined && !symbol.redefinable); }

Symbol* SymbolAt(SymbolTable& table, uint32_t index) {
    return index < table.storage.size() ? &table.storage[index] : nullptr;
}

void InitSymbolTable(SymbolTable& table) {
    for (auto& row : table.buckets) row.fill(nullptr);
    table.storage.clear();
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
