// The source reader (bytes through an 8 KiB block buffer) and the scanner
// (tokens for pass 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "host/host.h"

struct AsmState;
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
    bool exhausted = false;     // sourceExhausted
    uint8_t currentChar = kEndMark;  // CurrentChar
    uint8_t column = 0;         // wraps at 256; counted in pass 1 only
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

// Delivers the next byte into currentChar; counts the column in pass 1.
// Inline, since every byte of both passes goes through it: the definition is
// at the end of driver/asm_state.h, where AsmState is complete.
inline void NextChar(AsmState& state);
// Loads the next block of the source (NextChar's slow path).
void RefillSourceBlock(AsmState& state);
// Marks the buffer used up, clears `exhausted` and reads the first byte; with
// `reopen` the file is first reset to its start (pass 2).
void RestartSource(AsmState& state, bool reopen);

// Scans exactly one token (blank tokens included).
void ScanToken(AsmState& state);
// Scans tokens until one is not blank.
void NextToken(AsmState& state);
// Scans tokens until the end of the line or of the source.
void SkipRestOfLine(AsmState& state);
// One character of a character or string constant, escapes processed.
uint8_t ReadEscapedChar(AsmState& state);
