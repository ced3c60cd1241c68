// Pass 2: the replay of the record stream, the object file writer, the
// listing writer and the symbol-table listing.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "driver/options.h"
#include "driver/text.h"
#include "host/host.h"

struct AsmState;
struct Symbol;

// A listing line shows 8 code bytes at most; an object record holds 16.
constexpr uint8_t kListedBytes = 8;
constexpr uint8_t kObjectRecordCapacity = 16;
// The last address at which a record can start with room for 16 bytes.
constexpr uint16_t kLastFullRecordStart = 0x10000 - kObjectRecordCapacity;
// Room for one word behind the bytes of both, never read: a code record of
// up to 8 bytes is copied into them as one 8-byte word (EmitCodeRecord).
constexpr size_t kWordRoom = 8;

struct PassTwoState {
    uint16_t currentAddress = 0;
    uint16_t segmentOrigin = 0;
    uint16_t listedAddress = 0;
    int16_t valueOverride = 0;
    uint8_t pendingCount = 0;
    bool valueOverrideSet = false;  // beside pendingCount: a line end clears both at once
    bool replaying = false;
    std::array<uint8_t, kListedBytes + kWordRoom> pendingBytes{};
};

// A record holds data[first] up to data[count - 1]. It never loads past
// FFFFH: one that starts less than 16 bytes below 10000H starts its bytes
// at `first` above 0, so that it is full at FFFFH and the next byte, at
// 0000H, starts a new record.
struct ObjectRecord {
    uint8_t count = 0;
    uint8_t first = 0;
    uint16_t loadAddress = 0;
    std::array<uint8_t, kObjectRecordCapacity + kWordRoom> data{};
};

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

struct ObjectState {
    ObjectRecord record;
    host::TextWriter writer;  // the object file, or the current segment file
    bool separateSegmentFiles = false;
};

// A line number: six digits, wrapping after 999999, and two blanks that make
// the text one word long, so that copying it is a single move.
constexpr size_t kLineNumberDigits = 6;
using LineNumberText = std::array<char, 8>;
constexpr LineNumberText kFirstLineNumber{'0', '0', '0', '0', '0', '1', ' ', ' '};

struct ListingState {
    host::File listingFile;
    std::array<uint8_t, 8192> listingBuffer{};
    int listingWritePosition = 0;
    int16_t lineOnPage = 1;
    LineNumberText lineNumberText = kFirstLineNumber;
    LineNumberText previousLineNumberText = kFirstLineNumber;
    uint32_t lineNumberWraps = 0;  // times lineNumberText went from 999999 to 000000
    CountedString<255> titleText;
    CountedString<255> titleLine;
    int16_t diagnosticTotal = 0;
    host::TextWriter symbolFile;
    bool symbolFileOpen = false;
    bool inTitleLine = false;  // the title line's end never starts a new page
};

// Position of the walk over the symbol table in bucket order.
struct SymbolWalk {
    int row = 0;
    int column = -1;  // before bucket [0][0]
    Symbol* current = nullptr;
};

// Builds " File: NAME Created: STAMP Assembled: STAMP" from the open source
// file's last-write time and the present time.
void BuildHeaderText(CountedString<255>& headerText, std::string_view sourceName,
                     const std::tm& created, const std::tm& now);
// The 19-character stamp " 5/07/1988  9:05:03".
std::string FormatStamp(const std::tm& time);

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

// Steps the line number on, keeping the one before for the console echo of
// diagnostics. Nine lines in ten only step the units digit; the carry into
// the higher digits (and the wrap to 000000) is out of line.
void CarryLineNumber(ListingState& listing);
// The full number of the line that previousLineNumberText shows (the line
// whose diagnostics are reported), counting its wraps.
uint32_t PreviousLineNumber(const ListingState& listing);
inline void AdvanceLineNumber(ListingState& listing) {
    listing.previousLineNumberText = listing.lineNumberText;
    char& units = listing.lineNumberText[kLineNumberDigits - 1];
    if (units != '9') {
        ++units;
        return;
    }
    CarryLineNumber(listing);
}

// Object writer.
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

// Listing writer.
void StartPassTwo(AsmState& state);
// Inline, since every listing byte goes through it: the definition is at the
// end of driver/asm_state.h, where AsmState is complete.
inline void PutListingChar(AsmState& state, uint8_t c);
// Several bytes at once, exactly as PutListingChar would put them one by one.
void PutListingText(AsmState& state, std::string_view text);
void EndListingLine(AsmState& state);
void NewPage(AsmState& state);
void PutTitleLine(AsmState& state);
void FlushListing(AsmState& state);
void OpenListing(AsmState& state);
void CloseListing(AsmState& state);
void ListCodeLine(AsmState& state);
void ListFullLine(AsmState& state);
void ListSourceLineIfDiagnosed(AsmState& state);
void ListCodeLineIfDiagnosed(AsmState& state);
void ReportPassTwoDiagnostics(AsmState& state);

// Symbol-table listing and symbol file.
void ListSymbols(AsmState& state);
// Moves the walk to the next symbol in bucket order (current none at the end).
void NextWalkSymbol(const AsmState& state, SymbolWalk& walk);
void PutSymbolEntry(AsmState& state, const Symbol& symbol);
void OpenSymbolFile(AsmState& state);
void CloseSymbolFile(AsmState& state);
