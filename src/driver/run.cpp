// The program entry and the run of one assembly: banner, command line,
// pass 1, pass 2, summary.
#include "driver/run.h"

#include <cstdio>
#include <memory>
#include <string>

#include "base/failure.h"
#include "base/switches.h"
#include "driver/command_line.h"
#include "driver/long_options.h"
#include "host/host.h"
#include "pass1/pass1.h"
#include "pass2/image.h"
#include "pass2/pass2.h"
#include "state/asm_state.h"

void PrintBanner(Options& options) {
    host::ConsoleLine("");
    host::ConsoleLine("Corvane(tm) 48 assembler. " + std::string(kVersion));
    host::ConsoleLine("Two-pass cross-assembler for the Intel 8048 (MCS-48) family.");
    host::ConsoleLine("Writes Intel hex or Motorola S-record object files and a listing.");
    host::ConsoleLine("");
    options.objectFormat = ObjectFormat::Intel;
}

void OpenRunFiles(AsmState& state) {
    const FileNames& names = state.names;
    host::OpenResult opened = host::OpenForReading(state.reader.file, names.sourceName.View());
    if (opened == host::OpenResult::NotRegular) StopOnSourceNotRegular(names.sourceName.View());
    if (opened != host::OpenResult::Opened)
        StopOnFileFailure(FileAction::OpenFile, names.sourceName.View());
    // No output of the run may overwrite its source: an output that leads to
    // it cannot be created, as if the disk refused it.
    host::ProtectFromWriting(state.reader.file);
    // The listing and object files are only named here; pass 2 creates them.
    state.listing.listingFile.name = names.listName.Str();
    state.object.writer.file.name = names.objectName.Str();
}

int RunAssembly(Options& options, FileNames& names) {
    host::ConsoleLine("start assembly");
    auto state = std::make_unique<AsmState>(options, names);
    OpenRunFiles(*state);
    state->sourcePath = host::FindExisting(names.sourceName.View());
    StartMemoryImage(*state);
    state->inPassOne = true;
    RunPassOne(*state);
    state->inPassOne = false;
    host::ConsoleLine("second pass");
    RunPassTwo(*state);
    // Pass 2 closes every file it opened; the source is the driver's own.
    if (!host::Close(state->reader.file))
        StopOnFileFailure(FileAction::CloseFile, names.sourceName.View());
    host::Unprotect();
    PrintSummary(*state);
    PrintPageMap(*state);
    host::ConsoleFlush();
    return state->listing.diagnosticTotal;
}

void PrintSummary(const AsmState& state) {
    char line[64];
    // Lines are counted in six digits, as pass 2 numbers them (999999 + 1 = 000000).
    std::snprintf(line, sizeof line, "%06u lines assembled",
                  static_cast<unsigned>(state.lineCount % 1000000u));
    host::ConsoleLine(line);
    std::snprintf(line, sizeof line, "%6d Errors detected",
                  static_cast<int>(state.listing.diagnosticTotal));
    host::ConsoleLine(line);
}

int RunProgram(int argc, char** argv) {
    Options options;
    FileNames names;
    CommandLine commandLine;
    for (int i = 0; i < argc; ++i) commandLine.arguments.emplace_back(argv[i]);
    // The long options come out first; a bad one ends the program at once.
    std::string problem;
    if (!TakeLongOptions(commandLine.arguments, options.longOptions, problem)) {
        host::ErrorLine(problem);
        return kUsageErrorStatus;
    }
    if (options.longOptions.action != ProgramAction::Assemble) {
        if (options.longOptions.action == ProgramAction::Help)
            host::ConsoleWrite(HelpText());
        else
            host::ConsoleLine(VersionLine());
        host::ConsoleFlush();
        return 0;
    }
    options.assemble = true;
    PrintBanner(options);
    SetDefaultOptions(options);
    ObtainSource(commandLine, options, names);
    int diagnostics = 0;
    if (options.assemble) diagnostics = RunAssembly(options, names);
    host::ConsoleFlush();
    return options.longOptions.strict && diagnostics != 0 ? kStrictFailureStatus : 0;
}
