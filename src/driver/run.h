// The program entry's steps: the banner, one assembly run, the summary.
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
