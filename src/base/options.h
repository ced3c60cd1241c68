// The settings of a run: the switches (from the command line, changed by
// .COMMAND during pass 1), the long options, and the file names derived
// from the source name.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"

// What the program does besides (or instead of) an assembly run.
enum class ProgramAction : uint8_t { Assemble, Help, Version };

// Each field is named after its option; the action is that of the first of
// --help and --version given.
struct LongOptions {
    ProgramAction action = ProgramAction::Assemble;
    bool strict = false;
    bool gnuDiagnostics = false;
    bool image = false;
    bool imageRangeGiven = false;  // --image=START-END, inclusive
    uint16_t imageStart = 0;
    uint16_t imageEnd = 0;
    bool fillGiven = false;
    uint8_t fill = 0xFF;
    bool checksum = false;
    uint16_t checksumAddress = 0;
    bool pageMap = false;
    std::vector<std::string> includeDirs;  // --include-dir=DIR, in the order given
    bool deps = false;
};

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
