// The switch settings, the derived file names and the command-line scanner
// that fills them (from the program arguments, a prompt, or a .COMMAND line).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/long_options.h"
#include "driver/text.h"

enum class ObjectFormat : uint8_t { Intel, Motorola };

struct Options {
    bool assemble = true;                   // A (sign)
    ObjectFormat objectFormat = ObjectFormat::Intel;  // A (letter I or M)
    bool symbolFileWanted = false;          // D
    int16_t pageHeight = 66;                // H
    bool listingEnabled = true;             // L (command line)
    bool listingOn = true;                  // L
    bool listingSetOnCommandLine = false;   // L given on the command line
    int16_t machineLevel = 1;               // M
    bool singleObjectFile = true;           // O
    CountedString<80> listDevice;           // P
    bool symbolTableWanted = true;          // S
    CountedString<80> tDevice;              // T (stored, used by nothing)
    int16_t pageWidth = 132;                // W
    bool parsingCommandLine = true;         // the command line, not a .COMMAND operand
    bool useArguments = true;               // the program arguments are still unused
    LongOptions longOptions;                // the "--" options, set once before the run
};

struct FileNames {
    CountedString<80> sourceName;
    CountedString<80> sourceDevice;
    CountedString<80> sourcePath;
    CountedString<80> baseName;
    CountedString<80> listName;
    CountedString<80> objectName;
    CountedString<80> symName;
    // " File: NAME Created: stamp Assembled: stamp", built once the source is
    // found (BuildHeaderText) and used by the listing's title line.
    CountedString<255> headerText;
};

enum class CommandError : uint8_t {
    DeviceBeforePath = 1,
    SourceAlreadySpecified = 2,
    InvalidSwitch = 3,
    ImproperValue = 4,
    InvalidMachineLevel = 5,
};

struct CommandErrorEntry {
    CommandError error;
    int position;  // 1-based index in the command text; recorded, never printed
};

// The scanner's state for one text (command line or .COMMAND operand).
struct CommandScan {
    CountedString<255> text;
    int position = 1;              // 1-based
    CountedString<80> pendingDevice;
    bool sourceGiven = false;
    std::array<CommandErrorEntry, 10> errors{};
    int errorCount = 0;
};

// The program arguments and the attempts of ObtainSource.
struct CommandLine {
    std::vector<std::string> arguments;  // without the program name
};

struct AsmState;

void SetDefaultOptions(Options& options);
// The text of CommandMessages entry `error`, "E" first.
std::string_view CommandMessage(CommandError error);

// Scans scan.text (parsingCommandLine on) into options and names: switches,
// device, source name. Leaves the underived source name token in
// names.sourceName.
void ScanCommandText(CommandScan& scan, Options& options, FileNames& names);
// Derives sourceName (with device, path, .ASM), baseName, listName,
// objectName and symName after a scan.
void DeriveFileNames(Options& options, FileNames& names);
// One attempt: fills the command text from the arguments or the prompt, scans
// it and derives the names. Returns false when standard input ended while
// prompting.
bool ReadCommandText(CommandScan& scan, CommandLine& line, Options& options, FileNames& names);
// The loop of attempts. Returns when the source opens and the attempt had no
// command-line error; headerText is built then. Ends the program with status
// 2 when standard input ends while it prompts, and with the failure stop when
// the source is not a regular file.
void ObtainSource(CommandLine& line, Options& options, FileNames& names);
// The .COMMAND variant: `text` is the operand text (one blank already
// appended by the caller), `startColumn` the reader's column at its first
// character. Errors become diagnostics of the current line.
void ParseCommandDirective(AsmState& state, const CountedString<255>& text, uint8_t startColumn,
                           uint8_t endChar);
