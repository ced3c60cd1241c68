// The failure stop: a file operation that the run cannot do without ends the
// program with one line on the console and exit status 1.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What could not be done. A file the user names (a source to open, an
// output) is reported as "file NAME"; a stream already open (the source as
// it is read, a temporary stream) by its name alone.
enum class FileAction : uint8_t {
    OpenFile,           // "cannot open file"
    CreateFile,         // "cannot create file"
    ReadFile,           // "cannot read file"
    WriteFile,          // "cannot write file"
    CloseFile,          // "cannot close file"
    ReadFileTimeStamp,  // "cannot read the time stamp of file"
    Create,             // "cannot create"
    Read,               // "cannot read"
    Write,              // "cannot write"
    Reset,              // "cannot reset"
    Close,              // "cannot close"
    StoreSymbol,        // "out of memory for symbol"
};

// The words of an action, as the report prints them.
std::string_view FileActionText(FileAction action);

// The line of the failure stop: "asm48: " + action + " " + name + ": " +
// reason, e.g. "asm48: cannot open file PROG.ASM: No such file or
// directory".
std::string FileFailureText(FileAction action, std::string_view name, std::string_view reason);
// The failure stop: that line for the last system error, then exit status 1.
// The run's pending outputs are removed first, so that the files of their
// names stay as they were.
[[noreturn]] void StopOnFileFailure(FileAction action, std::string_view name);
// The same stop with a reason of its own.
[[noreturn]] void StopOnFileFailure(FileAction action, std::string_view name,
                                    std::string_view reason);
// How the failure stop ends the program once its line is out: std::exit by
// default. A harness that runs whole programs in one process (the source
// fuzz target) puts here a function that leaves the run another way; should
// it return, the program exits all the same.
using FailureExit = void (*)(int status);
void SetFailureExit(FailureExit exit);
// The stop for a source that is not a regular file (a FIFO, a pipe, a
// device): "asm48: cannot read file NAME: not a regular file".
[[noreturn]] void StopOnSourceNotRegular(std::string_view name);
