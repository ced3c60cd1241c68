// The record stream's operations: the buffered writer of pass 1 and the
// reader of pass 2.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "state/asm_state.h"

// What reports call the stream's temporary file, which has no name.
inline constexpr std::string_view kRecordStreamName = "temporary record file";

// The slow paths of the per-byte steps below: a full buffer is spilled, an
// empty one loaded.
void SpillRecordBlock(AsmState& state);
uint8_t ReadRecordByteFromNextBlock(AsmState& state);

// Appends one byte to the stream, spilling whole 8 KiB blocks to a temporary
// file when the buffer overflows. Inline, since every record byte goes
// through it.
inline void WriteRecordByte(AsmState& state, uint8_t byte) {
    IntermediateStream& stream = state.records;
    if (stream.position >= kRecordBlock) SpillRecordBlock(state);
    stream.buffer[static_cast<size_t>(stream.position++)] = byte;
}

// Appends one whole record, its type and fields, as WriteRecordByte would
// byte by byte; when all of it fits the buffer, one room check serves it. A
// record that would not fit goes byte by byte, so that the block spills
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

// Pass 2: the next byte of the stream. Once the file has no further block
// (a short or empty read), every byte beyond the data read is the end record,
// so a replay always comes to an end. Inline like WriteRecordByte.
inline uint8_t ReadRecordByte(AsmState& state) {
    IntermediateStream& stream = state.records;
    if (stream.position >= kRecordBlock) return ReadRecordByteFromNextBlock(state);
    return stream.buffer[static_cast<size_t>(stream.position++)];
}
// End of pass 1, after the end record: spills the last block when the file
// exists, goes back to its start and loads its first block; leaves the read
// position at the start of the buffer.
void PrepareRecordStreamForReading(AsmState& state);
