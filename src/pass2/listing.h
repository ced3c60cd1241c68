// The listing writer: pages and title lines, the line operations of the
// replay, the line numbers, and the report of pass 2's diagnostics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/asm_state.h"

// Empties the listing buffer into the listing file (when it is open).
void FlushListing(AsmState& state);
void StartPassTwo(AsmState& state);
// Inline, since every listing byte goes through it.
inline void PutListingChar(AsmState& state, uint8_t c) {
    if (!state.options.listingEnabled || !state.options.listingOn) return;
    ListingState& listing = state.listing;
    if (listing.listingWritePosition >= static_cast<int>(listing.listingBuffer.size())) {
        FlushListing(state);  // empties the buffer, written or not
    }
    listing.listingBuffer[static_cast<size_t>(listing.listingWritePosition++)] = c;
}
// Several bytes at once, exactly as PutListingChar would put them one by one.
void PutListingText(AsmState& state, std::string_view text);
void EndListingLine(AsmState& state);
void NewPage(AsmState& state);
void PutTitleLine(AsmState& state);
void OpenListing(AsmState& state);
void CloseListing(AsmState& state);
void ListCodeLine(AsmState& state);
void ListFullLine(AsmState& state);
void ListSourceLineIfDiagnosed(AsmState& state);
// A line that pass 1 did not assemble (a line of a branch not taken, of a
// macro's definition): its number, the mark '-' behind it, no address, no
// code.
void ListNotAssembledLine(AsmState& state);
void ListCodeLineIfDiagnosed(AsmState& state);
void ReportPassTwoDiagnostics(AsmState& state);
// The records EnterFile and EnterText (with `listed`, the listing was on in
// pass 1, and the index of the file or text) and LeaveSource: the source of
// the listed lines, their numbers, and the marks where an included file
// begins and ends. False for a record out of step, which changes nothing.
bool EnterReplaySource(AsmState& state, uint8_t type, bool listed, uint32_t index);
bool LeaveReplaySource(AsmState& state);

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
