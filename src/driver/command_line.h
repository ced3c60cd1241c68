// The command line of a run: the command text from the program arguments or
// a prompt, the derived file names, and the attempts until the source opens.
#pragma once

#include <string>
#include <vector>

#include "base/options.h"
#include "base/switches.h"

// The program arguments and the attempts of ObtainSource.
struct CommandLine {
    std::vector<std::string> arguments;  // without the program name
};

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
