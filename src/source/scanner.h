// The scanner: the tokens of pass 1, one at a time, into AsmState::token.
#pragma once

#include <cstdint>
#include <string>

#include "state/asm_state.h"

// Scans exactly one token (blank tokens included).
void ScanToken(AsmState& state);
// Scans tokens until one is not blank.
void NextToken(AsmState& state);
// Scans tokens until the end of the line or of the source.
void SkipRestOfLine(AsmState& state);
// The start of a line of a branch not taken, read without the scan (which
// would look its names up and report what it cannot read): blanks,
// comments and the characters the scan replaces by blanks are passed over,
// then labels, then the first name, looked up without creating a symbol.
// Reads no further than that name, or than the first character that is
// none of these.
void ReadSkippedLineStart(AsmState& state, SkippedLineStart& start);
// Passes over the rest of a line and its line end as the scanner takes the
// line end, without reading any token (a string ends with the line); stops
// before the end mark.
void PassSkippedLineRest(AsmState& state);
// One character of a character or string constant, escapes processed.
uint8_t ReadEscapedChar(AsmState& state);
// Reads the current line as it stands, without scanning it, up to and with
// its line end (and the control characters behind it), as the listing reads
// a line in pass 2; appends its bytes to `line`.
void ReadRawLine(AsmState& state, std::string& line);
