// The long options: program arguments that begin with "--". They are taken
// out of the arguments before the command text is built from the rest, so
// that every other argument keeps its meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/options.h"

// The exit status of a run that --strict fails, and of a bad long option.
constexpr int kStrictFailureStatus = 3;
constexpr int kUsageErrorStatus = 2;

// Moves every argument that begins with "--" out of `arguments` into
// `options`, in order; the others stay as they were. On the first unknown
// option or bad value returns false with the one-line report in `problem`
// (arguments and options are then of no further use). The checks that
// relate options to each other are made after all of them are read.
bool TakeLongOptions(std::vector<std::string>& arguments, LongOptions& options,
                     std::string& problem);

// The text of --help, every line ended by "\n".
std::string_view HelpText();
// The line of --version, without its line end: "asm48 " and the version.
std::string VersionLine();

// A hexadecimal number of at most `limit`: digits alone, after "0x", or
// before a trailing "H" (either case). False for anything else.
bool ParseHexNumber(std::string_view text, uint32_t limit, uint32_t& value);
