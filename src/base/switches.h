// The switch scanner: reads a command text (the program arguments, a typed
// line, or the operand of .COMMAND) into the switch settings and, on the
// command line, the source name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/diagnostics.h"
#include "base/options.h"
#include "base/text.h"

// An error of the command line: its diagnostic code and where it was found.
struct CommandErrorEntry {
    ErrorCode error;
    int position;  // 1-based index in the command text; recorded, never printed
};

// The scanner's state for one text (command line or .COMMAND operand).
struct CommandScan {
    CountedString<255> text;
    int position = 1;  // 1-based
    CountedString<80> pendingDevice;
    bool sourceGiven = false;
    std::array<CommandErrorEntry, 10> errors{};
    int errorCount = 0;
};

void SetDefaultOptions(Options& options);

// Scans scan.text (parsingCommandLine on) into options and names: switches,
// device, source name. Leaves the underived source name token in
// names.sourceName. Errors go to scan.errors (ten at most, the last one
// replacing the tenth).
void ScanCommandText(CommandScan& scan, Options& options, FileNames& names);
// Takes a whole-file argument as the source name, in upper case as a typed
// name is, its path up to the last '\' or '/'; a device given in the text
// does not apply to it. A second source is the usual error.
void TakeWholeFileSource(CommandScan& scan, Options& options, FileNames& names,
                         std::string_view argument);
// The .COMMAND variant: `text` is the operand text (one blank already
// appended by the caller), `startColumn` the reader's column at its first
// character. Errors become diagnostics of the current line.
void ParseCommandDirective(Options& options, DiagnosticList& diagnostics,
                           const CountedString<255>& text, uint8_t startColumn, uint8_t endChar);
