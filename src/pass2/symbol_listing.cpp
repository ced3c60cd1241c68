// The symbol-table listing at the end of the listing, and the symbol file
// that the same walk writes: user symbols in bucket order, laid out in pages
// of columns filled top to bottom, then left to right.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/kinds.h"
#include "host/host.h"
#include "pass2/hex_pairs.h"
#include "pass2/listing.h"
#include "pass2/pass2.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

constexpr int kBucketRows = 38;
constexpr int kBucketColumns = 38;
constexpr int kEntryWidth = 16;  // pageWidth div 16 entries fit on a line
void PutValueDigits(std::array<char, 4>& digits, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    hex_pairs::Put(&digits[0], static_cast<uint8_t>(bits >> 8));
    hex_pairs::Put(&digits[2], static_cast<uint8_t>(bits & 0xFF));
}

// The room of one page of entries. A page width below 16 or a page height
// below 2 leaves no room; the listing then uses one column or one row.
struct PageShape {
    int columns;
    int rows;
    int64_t capacity;
};

PageShape ShapeOfPage(const Options& options) {
    int columns = options.pageWidth / kEntryWidth;
    int rows = options.pageHeight - 1;
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    return {columns, rows, static_cast<int64_t>(columns) * rows};
}

// The symbols a walk will visit next, fetched ahead of it: in a chain each
// symbol's address is only known once the one before it has arrived, so a
// walk over a large table would wait for memory at every step. The table's
// chain order holds the same symbols in the same order.
struct WalkLookahead {
    static constexpr uint32_t kDistance = 32;
    int row = -1;
    int column = -1;
    uint32_t next = 0;  // position in chainOrder
    uint32_t end = 0;
};

void FetchAhead(const AsmState& state, const SymbolWalk& walk, WalkLookahead& ahead) {
    const SymbolTable& table = state.symbols;
    uint32_t steps = 1;
    if (walk.row != ahead.row || walk.column != ahead.column) {  // a new bucket
        ahead.row = walk.row;
        ahead.column = walk.column;
        size_t bucket = static_cast<size_t>(walk.row) * 38 + static_cast<size_t>(walk.column);
        ahead.next = table.chainStarts[bucket];
        ahead.end = table.chainStarts[bucket + 1];
        steps = WalkLookahead::kDistance;
    }
    for (uint32_t i = 0; i < steps && ahead.next < ahead.end; ++i) {
        __builtin_prefetch(&table.storage[table.chainOrder[ahead.next++]]);
    }
}

// Collects up to one page of printed symbols; false once the walk has ended.
bool CollectPage(const AsmState& state, SymbolWalk& walk, WalkLookahead& ahead, int64_t capacity,
                 std::vector<const Symbol*>& page) {
    page.clear();
    while (static_cast<int64_t>(page.size()) < capacity) {
        NextWalkSymbol(state, walk);
        if (walk.current == nullptr) return false;
        FetchAhead(state, walk, ahead);
        if (walk.current->kind == Kind::UserSymbol) page.push_back(walk.current);
    }
    return true;
}

void PutPage(AsmState& state, const std::vector<const Symbol*>& page, int rows) {
    size_t count = page.size();
    size_t lines = count < static_cast<size_t>(rows) ? count : static_cast<size_t>(rows);
    for (size_t line = 0; line < lines; ++line) {
        for (size_t entry = line; entry < count; entry += static_cast<size_t>(rows)) {
            PutSymbolEntry(state, *page[entry]);
        }
        EndListingLine(state);
    }
}

}  // namespace

void NextWalkSymbol(const AsmState& state, SymbolWalk& walk) {
    if (walk.current != nullptr && walk.current->next != nullptr) {
        walk.current = walk.current->next;
        return;
    }
    walk.current = nullptr;
    while (walk.row < kBucketRows) {
        if (++walk.column >= kBucketColumns) {
            walk.column = 0;
            if (++walk.row >= kBucketRows) return;  // the walk has ended
        }
        Symbol* head =
            state.symbols.buckets[static_cast<size_t>(walk.row)][static_cast<size_t>(walk.column)];
        if (head != nullptr) {
            walk.current = head;
            return;
        }
    }
}

void PutSymbolEntry(AsmState& state, const Symbol& symbol) {
    std::array<char, 4> digits{};
    PutValueDigits(digits, symbol.value);
    std::string_view value(digits.data(), digits.size());
    ListingState& listing = state.listing;
    if (symbol.listed && listing.symbolFileOpen) {
        std::array<char, 15> line{};  // "0123 LOOP    " CR LF
        size_t length = 0;
        for (char c : value) line[length++] = c;
        line[length++] = ' ';
        for (char c : symbol.name.chars) line[length++] = c;
        line[length++] = '\r';
        line[length++] = '\n';
        if (!host::Put(listing.symbolFile, std::string_view(line.data(), length))) {
            StopOnFileFailure(FileAction::WriteFile, state.names.symName.View());
        }
    }
    std::array<char, 15> entry;  // "LOOP    =0123" and two blanks
    std::copy(symbol.name.chars.begin(), symbol.name.chars.end(), entry.begin());
    entry[8] = '=';
    std::copy(value.begin(), value.end(), entry.begin() + 9);
    entry[13] = ' ';
    entry[14] = ' ';
    PutListingText(state, std::string_view(entry.data(), entry.size()));
}

void ListSymbols(AsmState& state) {
    // With the listing off and no symbol file the walk would produce nothing.
    bool listing = state.options.listingEnabled && state.options.listingOn;
    if (!listing && !state.listing.symbolFileOpen) return;
    LinkSymbolChains(state.symbols);
    PageShape shape = ShapeOfPage(state.options);
    std::vector<const Symbol*> page;
    SymbolWalk walk;
    WalkLookahead ahead;
    bool more = true;
    while (more) {
        more = CollectPage(state, walk, ahead, shape.capacity, page);
        NewPage(state);
        PutPage(state, page, shape.rows);
    }
}

void OpenSymbolFile(AsmState& state) {
    host::TextWriter& writer = state.listing.symbolFile;
    writer.used = 0;
    writer.failed = false;
    if (!host::CreateForWriting(writer.file, state.names.symName.View())) {
        ReportError(state, ErrorCode::CannotOpenListing, 0);
        state.options.symbolFileWanted = false;
        return;
    }
    state.listing.symbolFileOpen = true;
}

void CloseSymbolFile(AsmState& state) {
    if (!state.listing.symbolFileOpen) return;
    state.listing.symbolFileOpen = false;
    if (!host::Flush(state.listing.symbolFile)) {
        StopOnFileFailure(FileAction::WriteFile, state.names.symName.View());
    }
    if (!host::CloseWriter(state.listing.symbolFile)) {
        StopOnFileFailure(FileAction::CloseFile, state.names.symName.View());
    }
}
