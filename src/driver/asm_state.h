// The working state of one assembly run. RunAssembly creates it once, on the
// heap; every subsystem keeps its run state in its own member.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/diagnostics.h"
#include "driver/options.h"
#include "expr/expression.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "pass2/image.h"
#include "pass2/pass2.h"
#include "source/token.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

struct AsmState {
    AsmState(Options& opts, FileNames& fileNames) : options(opts), names(fileNames) {}

    Options& options;  // switches; .COMMAND changes them during pass 1
    FileNames& names;

    bool inPassOne = false;
    uint32_t lineCount = 0;  // source lines processed by pass 1

    SourceReader reader;
    Token token;
    bool sourceEnded = false;

    SymbolTable symbols;
    SegmentState segments;
    DiagnosticList diagnostics;  // the current line's

    ExprState expr;
    PassOneState pass1;
    IntermediateStream records;

    PassTwoState pass2;
    ObjectState object;
    ListingState listing;

    // Only with the long options that ask for them: the source's path as
    // opened on this host (--gnu-diagnostics), the memory image (--image,
    // --page-map).
    std::string sourcePath;
    std::unique_ptr<MemoryImage> image;
};

// A diagnostic on the current line.
inline void ReportError(AsmState& state, ErrorCode code, uint8_t column) {
    ReportError(state.diagnostics, code, column);
}

// The per-byte steps of the passes, declared in source/token.h,
// pass1/records.h and pass2/pass2.h and defined here, where AsmState is
// complete, so that they inline into their callers.
inline void NextChar(AsmState& state) {
    SourceReader& reader = state.reader;
    if (reader.readPosition >= reader.blockLength) RefillSourceBlock(state);
    reader.currentChar = reader.buffer[reader.readPosition];
    ++reader.readPosition;
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + 1);
}

inline void WriteRecordByte(AsmState& state, uint8_t byte) {
    IntermediateStream& stream = state.records;
    if (stream.position >= kRecordBlock) SpillRecordBlock(state);
    stream.buffer[static_cast<size_t>(stream.position++)] = byte;
}

// A record that would not fit goes byte by byte, so that the block spills
// at the same byte as WriteRecordByte's one by one.
template <typename... Bytes>
inline void WriteRecord(AsmState& state, Bytes... bytes) {
    IntermediateStream& stream = state.records;
    constexpr int count = static_cast<int>(sizeof...(Bytes));
    if (stream.position > kRecordBlock - count) {
        (WriteRecordByte(state, static_cast<uint8_t>(bytes)), ...);
        return;
    }
    uint8_t* out = stream.buffer.data() + stream.position;
    int i = 0;
    ((out[i++] = static_cast<uint8_t>(bytes)), ...);
    stream.position += count;
}

inline uint8_t ReadRecordByte(AsmState& state) {
    IntermediateStream& stream = state.records;
    if (stream.position >= kRecordBlock) return ReadRecordByteFromNextBlock(state);
    return stream.buffer[static_cast<size_t>(stream.position++)];
}

inline void PutListingChar(AsmState& state, uint8_t c) {
    if (!state.options.listingEnabled || !state.options.listingOn) return;
    ListingState& listing = state.listing;
    if (listing.listingWritePosition >= static_cast<int>(listing.listingBuffer.size())) {
        FlushListing(state);  // empties the buffer, written or not
    }
    listing.listingBuffer[static_cast<size_t>(listing.listingWritePosition++)] = c;
}
