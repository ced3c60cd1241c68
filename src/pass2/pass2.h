// Pass 2: the replay of the record stream, the object file writer and the
// symbol-table listing (the listing writer is listing.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/asm_state.h"

// Position of the walk over the symbol table in bucket order.
struct SymbolWalk {
    int row = 0;
    int column = -1;  // before bucket [0][0]
    Symbol* current = nullptr;
};

// The replay, the listing's end and the symbol table; at its end the outputs
// of the run are put in place (a failure there is the failure stop).
void RunPassTwo(AsmState& state);
void ResetPassTwoState(AsmState& state);
void EmitCodeByte(AsmState& state, uint8_t byte);

// The end of every line operation: the next line starts at the present
// address with no pending bytes, and an equate's value is never carried over.
inline void EndLineOperation(PassTwoState& p2) {
    p2.listedAddress = p2.currentAddress;
    p2.pendingCount = 0;
    p2.valueOverrideSet = false;
}

// Object writer.
// Starts an empty record for a first byte at `address`, its load address.
// A record that starts above kLastFullRecordStart keeps that byte at
// data[first], so that it is full at FFFFH.
inline void StartObjectRecord(ObjectRecord& record, uint16_t address) {
    record.loadAddress = address;
    if (address > kLastFullRecordStart) {
        record.first = static_cast<uint8_t>(address - kLastFullRecordStart);
        record.count = record.first;
    }
}

// Where the next code byte lies in the object: a record starts there.
inline uint16_t ObjectAddress(const PassTwoState& p2) {
    return static_cast<uint16_t>(p2.currentAddress + p2.segmentOrigin);
}

// One record as a text line with its CR LF; returns the number of characters
// (at most 45). Leaves `count` and `first` at 0, as after a write.
constexpr size_t kObjectLineCapacity = 48;
size_t FormatObjectRecord(ObjectRecord& record, ObjectFormat format, bool isEnd,
                          std::array<char, kObjectLineCapacity>& line);
// The file name of a segment: its name up to the first blank, leading dots
// removed, with ".SEG".
std::string SegmentFileName(const Symbol& segment);
void OpenObjectOutput(AsmState& state);
void AppendObjectByte(AsmState& state, uint8_t byte);
// Writes the open record, if any: the next byte starts a record of its own.
void RestartObjectRecord(AsmState& state);
void SwitchObjectSegment(AsmState& state);
void FinishObjectOutput(AsmState& state);

// --deps: NAME.d beside the object file, a make rule whose targets are the
// outputs made so far and whose prerequisites are the source and every file
// it included, with an empty rule for each included file.
std::string DepsFileName(std::string_view objectName);
// A path as make reads it in a rule: blanks, '#' and '$' escaped.
std::string MakeEscaped(std::string_view path);
void WriteDepsFile(AsmState& state);

// Symbol-table listing and symbol file.
void ListSymbols(AsmState& state);
// Moves the walk to the next symbol in bucket order (current none at the end).
void NextWalkSymbol(const AsmState& state, SymbolWalk& walk);
void PutSymbolEntry(AsmState& state, const Symbol& symbol);
void OpenSymbolFile(AsmState& state);
void CloseSymbolFile(AsmState& state);
