// The state of the source reader (bytes through an 8 KiB block buffer) and
// the current token of pass 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "host/host.h"

struct Symbol;

constexpr uint8_t kEndMark = 26;  // Ctrl-Z: the end of the source

constexpr size_t kSourceBlock = 8192;  // bytes per block read

struct SourceReader {
    host::File file;
    // The block, and behind its last byte (at blockLength) the end mark 26 as
    // a sentinel that ends every run of scanned characters; 8 bytes of room
    // behind the block let a run be searched a word at a time.
    std::array<uint8_t, kSourceBlock + 8> buffer{};
    uint16_t blockLength = 0;
    uint16_t readPosition = 0;
    bool exhausted = false;          // the file has no further block
    uint8_t currentChar = kEndMark;  // the byte being looked at
    uint8_t column = 0;              // wraps at 256; counted in pass 1 only
};

// The one current token of pass 1; a plain value, copied to keep labels.
struct Token {
    Name8 name;
    uint8_t kind = 0;
    int16_t value = 0;
    Symbol* symbol = nullptr;
    uint8_t column = 0;
    CountedString<255> text;
};
