// The program's memory image, gathered from the object records as they are
// written: the binary image file NAME.BIN (--image) and the table of bytes
// per 256-byte page (--page-map). Nothing of it exists unless one of the two
// options is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/asm_state.h"

// One object record: `count` bytes from `address` on, the address wrapping
// after FFFFH. A later write of an address replaces the earlier byte.
void AddImageBytes(MemoryImage& image, uint16_t address, const uint8_t* data, size_t count);
bool IsWritten(const MemoryImage& image, uint16_t address);
// The lowest and highest address written; false when none is.
bool WrittenRange(const MemoryImage& image, uint16_t& lowest, uint16_t& highest);

// The bytes of the image file that the options ask for: the range given, or
// the written range widened to the checksum address; the fill byte where
// nothing was written; the checksum byte last. Empty when the program
// writes no byte and no range or checksum address gives one. `start` is the
// address of the first byte.
std::vector<uint8_t> BuildImageBytes(const MemoryImage& image, const LongOptions& options,
                                     uint16_t& start);

// The page map's lines, without line ends.
std::vector<std::string> PageMapLines(const MemoryImage& image);

// The run's side: sets up the image when an option asks for it (and the
// range watched for overlaps), writes NAME.BIN with its warnings on
// standard error, prints the page map on the console.
void StartMemoryImage(AsmState& state);
void WriteImageFile(AsmState& state);
void PrintPageMap(const AsmState& state);
// NAME.BIN: the base name and ".BIN", cut as the other derived names are.
std::string ImageFileName(const AsmState& state);
