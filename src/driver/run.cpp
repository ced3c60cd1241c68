// The program entry and the run of one assembly: banner, command line,
// pass 1, pass 2, summary; and the stop on an unrecoverable file failure.
#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/asm_state.h"
#include "host/host.h"

void PrintBanner(Options& options) {
    host::ConsoleLine("");
    host::ConsoleLine("Corvane(tm) 48 assembler. V1.6.00");
    host::ConsoleLine("Two-pass cross-assembler for the Intel 8048 (MCS-48) family.");
    host::ConsoleLine("Writes Intel hex or Motorola S-record object files and a listing.");
    host::ConsoleLine("");
    options.objectFormat = ObjectFormat::Intel;
}

void OpenRunFiles(AsmState& state) {
    const FileNames& names = state.names;
    if (!host::OpenForReading(state.reader.file, names.sourceName.View()))
        StopOnFileFailure("cannot open file", names.sourceName.View());
    // No output of the run may overwrite its source: an output that leads to
    // it cannot be created, as if the disk refused it.
    host::ProtectFromWriting(state.reader.file);
    // The listing and object files are only named here; pass 2 creates them.
    state.listing.listingFile.name = names.listName.Str();
    state.object.writer.file.name = names.objectName.Str();
}

void RunAssembly(Options& options, FileNames& names) {
    host::ConsoleLine("start assembly");
    auto state = std::make_unique<AsmState>(options, names);
    OpenRunFiles(*state);
    state->inPassOne = true;
    RunPassOne(*state);
    state->inPassOne = false;
    host::ConsoleLine("second pass");
    RunPassTwo(*state);
    // Pass 2 closes every file it opened; the source is the driver's own.
    if (!host::Close(state->reader.file))
        StopOnFileFailure("cannot close file", names.sourceName.View());
    host::Unprotect();
    PrintSummary(*state);
    host::ConsoleFlush();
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
    options.assemble = true;
    PrintBanner(options);
    SetDefaultOptions(options);
    for (int i = 0; i < argc; ++i) commandLine.arguments.emplace_back(argv[i]);
    ObtainSource(commandLine, options, names);
    if (options.assemble) RunAssembly(options, names);
    host::ConsoleFlush();
    return 0;
}

std::string FileFailureText(std::string_view action, std::string_view name,
                            std::string_view reason) {
    std::string text = "asm48: ";
    text += action;
    text += ' ';
    text += name;
    text += ": ";
    text += reason;
    return text;
}

void StopOnFileFailure(std::string_view action, std::string_view name) {
    std::string reason = host::LastErrorText();  // before any console write can change errno
    StopOnFailure(action, name, reason);
}

void StopOnFailure(std::string_view action, std::string_view name, std::string_view reason) {
    host::ConsoleLine(FileFailureText(action, name, reason));
    host::ConsoleFlush();
    std::exit(1);
}
