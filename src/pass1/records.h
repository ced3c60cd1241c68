// The record stream that pass 1 writes and pass 2 replays: record types,
// the buffered writer and the reader.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "host/host.h"

struct AsmState;

namespace Record {
constexpr uint8_t Nop = 0, Code1 = 1, Code2 = 2, Code3 = 3, DeferredByte = 9,
                  DeferredWord = 10, DeferredReversedWord = 11, DeferredValue = 12,
                  Value = 13, Origin = 15, Reserve = 16, SelectSegment = 17, ReserveRs = 18,
                  ContinuationListed = 19, LineListed = 20, Eject = 23, LineNotListed = 24,
                  ContinuationNotListed = 25, Diagnostic = 26, End = 27, DeferredImmediate = 28,
                  DeferredPageJump = 29, DeferredLongJump = 30;
}

constexpr int kRecordBlock = 8192;
// What reports call the stream's temporary file, which has no name.
inline constexpr std::string_view kRecordStreamName = "temporary record file";

struct IntermediateStream {
    host::File file;
    std::array<uint8_t, kRecordBlock> buffer{};
    int position = 0;      // the buffer is full at kRecordBlock
    bool created = false;  // the temporary file exists
    bool readExhausted = false;  // pass 2: a block read came back short or empty
    uint32_t shortWrites = 0;    // block writes that came back short (disk full)
};

// Appends one byte to the stream, spilling whole 8 KiB blocks to a temporary
// file when the buffer overflows. Inline, since every record byte
// goes through it: defined at the end of driver/asm_state.h.
inline void WriteRecordByte(AsmState& state, uint8_t byte);
// Appends one whole record, its type and fields, as WriteRecordByte would
// byte by byte; when all of it fits the buffer, one room check serves it.
template <typename... Bytes>
inline void WriteRecord(AsmState& state, Bytes... bytes);
// Pass 2: the next byte of the stream. Once the file has no further block
// (a short or empty read), every byte beyond the data read is the end record,
// so a replay always comes to an end. Inline like WriteRecordByte.
inline uint8_t ReadRecordByte(AsmState& state);
// The slow paths of the two: a full buffer is spilled, an empty one loaded.
void SpillRecordBlock(AsmState& state);
uint8_t ReadRecordByteFromNextBlock(AsmState& state);
// End of pass 1, after the end record: spills the last block when the file
// exists, goes back to its start and loads its first block; leaves the read
// position at the start of the buffer.
void PrepareRecordStreamForReading(AsmState& state);
