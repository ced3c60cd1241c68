// The stack of sources: a file or a text held by the run becomes the current
// source in place of the one being read, which waits, its reader saved as it
// stood, until the new source has ended. Both passes enter and leave the
// same sources in the same order; each keeps what it needs of its own in the
// saved record (SavedSource).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/host.h"
#include "state/asm_state.h"

// Empties the stack and the tables and makes the reader's file, the run's
// source, file 0 of the table.
void ResetSources(AsmState& state);
// Saves the current source and makes file `fileIndex` of the table, open in
// `opened` (which the reader takes over), the current source at its first
// byte. With `opened` not open, the reader is left as it is and only the
// record is pushed (pass 2 without a listing reads no source). Returns the
// saved record for the pass to complete.
SavedSource& EnterFileSource(AsmState& state, int32_t fileIndex, host::File& opened);
// The same for texts[textIndex] of the run, read as a file would be and
// ending as a file ends; with `read` false only the record is pushed.
SavedSource& EnterTextSource(AsmState& state, uint32_t textIndex, bool read = true);
// Closes the current source's file and restores the source below it exactly
// as it was saved. Nothing to do when no source is saved.
void LeaveSource(AsmState& state);
// Leaves every source entered, back to the main one.
void UnwindSources(AsmState& state);
// The file's name in the console's messages; empty for the main source.
std::string_view IncludedFileName(const AsmState& state);
