// The program entry's steps: the banner, one assembly run, the summary, and
// the standard failure stop.
#pragma once

#include <string_view>

struct AsmState;
struct Options;
struct FileNames;

void PrintBanner(Options& options);
// One assembly run: "start assembly", pass 1, "second pass", pass 2, summary.
void RunAssembly(Options& options, FileNames& names);
void PrintSummary(const AsmState& state);
// Runs the whole program with the given arguments (without the program
// name); returns the exit status.
int RunProgram(int argc, char** argv);

// The standard failure stop: one console line naming the file and the
// system's reason, then exit status 1.
[[noreturn]] void StopOnFileFailure(std::string_view action, std::string_view name);
