// The record stream that pass 1 writes and pass 2 replays: the record types
// and the stream's buffer and file.
#pragma once

#include <array>
#include <cstdint>

#include "host/host.h"

namespace Record {
constexpr uint8_t Nop = 0, Code1 = 1, Code2 = 2, Code3 = 3, DeferredByte = 9, DeferredWord = 10,
                  DeferredReversedWord = 11, DeferredValue = 12, Value = 13, Origin = 15,
                  Reserve = 16, SelectSegment = 17, ReserveRs = 18, ContinuationListed = 19,
                  LineListed = 20, Eject = 23, LineNotListed = 24, ContinuationNotListed = 25,
                  Diagnostic = 26, End = 27, DeferredImmediate = 28, DeferredPageJump = 29,
                  DeferredLongJump = 30, AssertionText = 31, DeferredAssertion = 32,
                  LineNotAssembled = 33, EnterFile = 34, EnterText = 35, LeaveSource = 36;
constexpr uint8_t LastType = LeaveSource;
}  // namespace Record
// AssertionText: a length byte and that many characters, the text of an
// assertion that failed in pass 1 (before its line's diagnostic records).
// DeferredAssertion: the column of the expression, a length byte and the
// text; the expression is the next kept one, checked in pass 2.
// LineNotAssembled: the line end of a line in a branch not taken.
// EnterFile, EnterText: a byte, 1 when the listing was on, and the 32-bit
// index (high byte first) of the file in SourceStack::files or of the text
// in SourceStack::texts; from here on the lines are that source's, up to
// the matching LeaveSource. They come after the line end of the line that
// brought the source in.
// LineNotAssembled: the line end of a line that pass 1 read without
// assembling it (a line of a macro's definition), listed without address
// or code.

constexpr int kRecordBlock = 8192;

struct IntermediateStream {
    host::File file;
    std::array<uint8_t, kRecordBlock> buffer{};
    int position = 0;            // the buffer is full at kRecordBlock
    bool created = false;        // the temporary file exists
    bool readExhausted = false;  // pass 2: a block read came back short or empty
    uint32_t shortWrites = 0;    // block writes that came back short (disk full)
    // The start address that .END gives, which pass 1 hands to pass 2 for
    // the end record.
    uint16_t startAddress = 0;
};
