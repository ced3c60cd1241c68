// A run state over a small source text, for unit tests of pass-1 pieces.
//
// Each TestRun works in a fresh temporary directory (the temporary files of
// a run are created in the current directory) and leaves it on destruction,
// discarding whatever outputs are still pending.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "state/asm_state.h"
#include "host/host.h"

class TestRun {
public:
    // Writes `source` to PROG.ASM in a fresh directory. Options may be
    // adjusted through options() before OpenSource() or Start().
    explicit TestRun(std::string_view source);
    ~TestRun();
    TestRun(const TestRun&) = delete;
    TestRun& operator=(const TestRun&) = delete;

    Options& options() { return options_; }
    FileNames& names() { return names_; }
    AsmState& state() { return *state_; }
    // Opens the source as the run's source file and sets inPassOne: the state
    // in which RunPassOne (which initialises the run itself) may be called.
    AsmState& OpenSource();
    // OpenSource, then InitRun: the reader holds the first byte, ready for
    // the scanner. Not for RunPassOne, whose own InitRun would not rewind.
    AsmState& Start();
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previousDir_;
    Options options_;
    FileNames names_;
    std::unique_ptr<AsmState> state_;
};

// The size and the bytes of a temporary stream, which has no name: through
// its descriptor, without moving its offset.
uintmax_t StreamSize(const host::File& file);
std::string StreamBytes(const host::File& file);
// The names of every entry of a directory, sorted.
std::vector<std::string> EntriesOf(const std::filesystem::path& dir);
