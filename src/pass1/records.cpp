// The record stream: one 8 KiB buffer that pass 1 fills byte by byte and pass
// 2 replays. Its temporary file exists only once the buffer has overflowed,
// and then holds whole blocks only.
#include "pass1/records.h"

#include <algorithm>

#include "base/failure.h"
#include "state/asm_state.h"

namespace {

// Reads the next block of the file. What a short or empty read leaves of the
// buffer becomes end records, and no further block is read after it.
void LoadRecordBlock(AsmState& state) {
    IntermediateStream& stream = state.records;
    long got = host::ReadBlock(stream.file, stream.buffer.data(), kRecordBlock);
    if (got < 0) StopOnFileFailure(FileAction::Read, stream.file.name);
    if (got < kRecordBlock) {
        stream.readExhausted = true;
        std::fill(stream.buffer.begin() + got, stream.buffer.end(), Record::End);
    }
    stream.position = 0;
}

}  // namespace

// Writes the full buffer as one block, creating the file on the first spill.
// A short write (a full disk) is "disk full" on the current line, and the
// buffer is reused as if the block had been written; any other write failure
// ends the run.
void SpillRecordBlock(AsmState& state) {
    IntermediateStream& stream = state.records;
    if (!stream.created) {
        stream.created = true;
        if (!host::CreateTemporaryStream(stream.file, kRecordStreamName))
            StopOnFileFailure(FileAction::Create, kRecordStreamName);
    }
    long written = host::WriteBlock(stream.file, stream.buffer.data(), kRecordBlock);
    if (written < 0) StopOnFileFailure(FileAction::Write, stream.file.name);
    if (written != kRecordBlock) {
        ++stream.shortWrites;
        ReportError(state, ErrorCode::DiskFull, 0);
    }
    stream.position = 0;
}

uint8_t ReadRecordByteFromNextBlock(AsmState& state) {
    IntermediateStream& stream = state.records;
    // A stream held in memory, or a file with no block left: the end.
    if (!stream.created || stream.readExhausted) return Record::End;
    LoadRecordBlock(state);
    return stream.buffer[stream.position++];
}

void PrepareRecordStreamForReading(AsmState& state) {
    IntermediateStream& stream = state.records;
    stream.readExhausted = false;
    if (!stream.created) {
        stream.position = 0;
        return;
    }
    // Spill the block that holds the end record; the second end record lands
    // in the emptied buffer and never reaches the disk.
    stream.position = kRecordBlock;
    WriteRecordByte(state, Record::End);
    if (!host::Rewind(stream.file)) StopOnFileFailure(FileAction::Reset, stream.file.name);
    LoadRecordBlock(state);
}
