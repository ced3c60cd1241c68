// The program entry's steps: the banner, one assembly run, the summary, and
// the standard failure stop.
#pragma once

#include <string>
#include <string_view>

// The version that the banner and --version show.
inline constexpr std::string_view kVersion = "V1.6.00";

struct AsmState;
struct Options;
struct FileNames;

void PrintBanner(Options& options);
// Opens the source for pass 1 (a failure, or a source that is not a regular
// file, is the standard failure stop) and names the listing and object files
// without creating them.
void OpenRunFiles(AsmState& state);
// One assembly run: "start assembly", pass 1, "second pass", pass 2, summary
// (and the outputs the long options ask for). Returns the summary's count of
// diagnostics.
int RunAssembly(Options& options, FileNames& names);
void PrintSummary(const AsmState& state);
// Runs the whole program with the given arguments (without the program
// name); returns the exit status.
int RunProgram(int argc, char** argv);

// The line of the standard failure stop: "asm48: " + action + " " + name +
// ": " + reason, e.g. "asm48: cannot open file PROG.ASM: No such file or
// directory".
std::string FileFailureText(std::string_view action, std::string_view name,
                            std::string_view reason);
// The standard failure stop: that line for the last system error, then exit
// status 1. The run's pending outputs are removed first, so that the files
// of their names stay as they were.
[[noreturn]] void StopOnFileFailure(std::string_view action, std::string_view name);
// The same stop with a reason of its own.
[[noreturn]] void StopOnFileFailure(std::string_view action, std::string_view name,
                                    std::string_view reason);
// The stop for a source that is not a regular file (a FIFO, a pipe, a
// device): "asm48: cannot read file NAME: not a regular file".
[[noreturn]] void StopOnSourceNotRegular(std::string_view name);
