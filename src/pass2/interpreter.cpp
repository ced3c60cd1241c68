// Pass 2: replays the record stream of pass 1. Code bytes go to the object
// writer and to the bytes pending for the listing, deferred records take the
// next kept expression, line-end records list the source line.
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>

#include "base/failure.h"
#include "expr/expression.h"
#include "host/host.h"
#include "pass1/operand_rules.h"
#include "pass1/records.h"
#include "pass2/image.h"
#include "pass2/listing.h"
#include "pass2/pass2.h"
#include "source/source_stack.h"
#include "state/asm_state.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

namespace {

constexpr std::string_view kLossOfSync = "loss of sync between first and second passes";
constexpr std::string_view kAssemblerFailure = "assembler failure";

uint16_t ReadRecordWord(AsmState& state) {
    uint16_t hi = ReadRecordByte(state);
    uint16_t lo = ReadRecordByte(state);
    return static_cast<uint16_t>(hi << 8 | lo);
}

uint8_t LowByte(int16_t value) { return static_cast<uint8_t>(static_cast<uint16_t>(value)); }
uint8_t HighByte(int16_t value) { return static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8); }

// The origin and reserve records: pass 1's location counter after
// .ORG/.PAGE or a reservation. Only the origin records move the listed address.
void SetLocation(AsmState& state, bool movesListedAddress) {
    state.pass2.currentAddress = ReadRecordWord(state);
    if (movesListedAddress) state.pass2.listedAddress = state.pass2.currentAddress;
    RestartObjectRecord(state);
}

// The segment record: the same save-and-restore of the segment counters as pass 1.
void SwitchSegment(AsmState& state, uint8_t number) {
    SegmentState& segments = state.segments;
    Symbol* next = segments.segmentTable[number];
    Symbol* current = segments.currentSegment < segments.segmentTable.size()
                          ? segments.segmentTable[segments.currentSegment]
                          : nullptr;
    if (next == nullptr || current == nullptr) {
        // A segment that pass 1 never declared: the stream is out of step.
        host::ConsoleLine(kLossOfSync);
        return;
    }
    PassTwoState& p2 = state.pass2;
    current->value = static_cast<int16_t>(p2.currentAddress);
    segments.currentSegment = number;
    p2.currentAddress = static_cast<uint16_t>(next->value);
    p2.segmentOrigin = next->origin;
    p2.listedAddress = p2.currentAddress;
    SwitchObjectSegment(state);
}

void EmitDeferredData(AsmState& state, uint8_t type) {
    int16_t value = EvaluateExpression(state);
    switch (type) {
        case Record::DeferredByte:
            if (!FitsInByte(value)) ReportError(state, ErrorCode::ByteRange, 0);
            EmitCodeByte(state, LowByte(value));
            break;
        case Record::DeferredWord:
            EmitCodeByte(state, HighByte(value));
            EmitCodeByte(state, LowByte(value));
            break;
        default:  // Record::DeferredReversedWord
            EmitCodeByte(state, LowByte(value));
            EmitCodeByte(state, HighByte(value));
            break;
    }
}

// The deferred instructions: the expression is taken before the opcode byte
// is read.
void ApplyDeferredInstruction(AsmState& state, uint8_t type) {
    int16_t value = EvaluateExpression(state);
    if (type == Record::DeferredImmediate && !FitsInByte(value)) {
        ReportError(state, ErrorCode::ByteRange, 0);
    }
    uint8_t op = ReadRecordByte(state);
    if (type == Record::DeferredPageJump) {
        if (!TargetInPageAfter(state.pass2.currentAddress, value)) {
            ReportError(state, ErrorCode::BranchOutOfBounds, 0);
        }
    } else if (type == Record::DeferredLongJump) {
        op = LongJumpOpcode(op, value);
    }
    EmitCodeByte(state, op);
    EmitCodeByte(state, LowByte(value));
}

// Records 31 and 32: the text of a failed assertion for its line's
// diagnostic, or an assertion whose expression pass 2 checks.
void ApplyAssertion(AsmState& state, uint8_t type) {
    const uint8_t column = type == Record::DeferredAssertion ? ReadRecordByte(state) : 0;
    CountedString<255> text;
    const uint8_t length = ReadRecordByte(state);
    for (uint8_t i = 0; i < length; ++i) text.Append(static_cast<char>(ReadRecordByte(state)));
    if (type == Record::DeferredAssertion && EvaluateExpression(state) != 0) return;
    state.diagnostics.assertionText = text;
    if (type == Record::DeferredAssertion) ReportError(state, ErrorCode::AssertionFailed, column);
}

// The line-end and eject records (and the line not assembled): the listing's
// line operations.
bool ApplyListingRecord(AsmState& state, uint8_t type) {
    switch (type) {
        case Record::ContinuationListed:
            ListCodeLine(state);
            return true;
        case Record::LineListed:
            ListFullLine(state);
            return true;
        case Record::Eject:
            NewPage(state);
            return true;
        case Record::LineNotListed:
            ListSourceLineIfDiagnosed(state);
            return true;
        case Record::LineNotAssembled:
            ListNotAssembledLine(state);
            return true;
        case Record::ContinuationNotListed:
            ListCodeLineIfDiagnosed(state);
            return true;
        default:
            return false;
    }
}

// Types 0, 9..27 and 31..36 (and 14, 21, 22, which pass 1 never writes);
// the code records 1..8 are taken by the replay loop itself.
void ApplyStreamRecord(AsmState& state, uint8_t type) {
    PassTwoState& p2 = state.pass2;
    if (ApplyListingRecord(state, type)) return;
    switch (type) {
        case Record::Nop:
            break;
        case Record::DeferredByte:
        case Record::DeferredWord:
        case Record::DeferredReversedWord:
            EmitDeferredData(state, type);
            break;
        case Record::DeferredValue:
            p2.valueOverride = EvaluateExpression(state);
            p2.valueOverrideSet = true;
            break;
        case Record::Value:
            p2.valueOverride = static_cast<int16_t>(ReadRecordWord(state));
            p2.valueOverrideSet = true;
            break;
        case Record::Origin:
            SetLocation(state, true);
            break;
        case Record::Reserve:
        case Record::ReserveRs:
            SetLocation(state, false);
            break;
        case Record::SelectSegment:
            SwitchSegment(state, ReadRecordByte(state));
            break;
        case Record::Diagnostic: {
            uint8_t code = ReadRecordByte(state);
            uint8_t column = ReadRecordByte(state);
            // The mark tells the report that pass 1 has echoed it already.
            ReportError(state.diagnostics, static_cast<uint8_t>(code + kRepeatedMark), column);
            break;
        }
        case Record::End:
            p2.replaying = false;
            break;
        case Record::AssertionText:
        case Record::DeferredAssertion:
            ApplyAssertion(state, type);
            break;
        case Record::EnterFile:
        case Record::EnterText: {
            const bool listed = ReadRecordByte(state) != 0;
            uint32_t index = 0;
            for (int i = 0; i < 4; ++i) index = index << 8 | ReadRecordByte(state);
            if (!EnterReplaySource(state, type, listed, index)) host::ConsoleLine(kLossOfSync);
            break;
        }
        case Record::LeaveSource:
            if (!LeaveReplaySource(state)) host::ConsoleLine(kLossOfSync);
            break;
        default:  // 14 and the reserved 21 and 22: the stream is out of step
            host::ConsoleLine(kLossOfSync);
            break;
    }
}

// The type byte counts as signed: 28..30 are the deferred instructions,
// 37..127 unknown, 128..255 negative and out of step. False after the end
// record.
bool ApplyRecord(AsmState& state, uint8_t type) {
    if (type >= 128) {
        host::ConsoleLine(kLossOfSync);
    } else if (type > Record::LastType) {
        host::ConsoleLine(kAssemblerFailure);
    } else if (type >= Record::DeferredImmediate && type <= Record::DeferredLongJump) {
        ApplyDeferredInstruction(state, type);
    } else {
        ApplyStreamRecord(state, type);
    }
    return state.pass2.replaying;
}

// Records 1..8 byte by byte.
[[gnu::noinline]] void EmitCodeBytes(AsmState& state, unsigned length) {
    for (unsigned i = 0; i < length; ++i) EmitCodeByte(state, ReadRecordByte(state));
}

// Records 1..8, `length` code bytes: the same as one EmitCodeByte per byte.
// The common case, a record whose bytes fit into both the pending bytes and
// the open object record, copies them as one word: the word read stays
// inside the record buffer, and the bytes written behind the new counts
// land in the room kept for them and are never read. An empty object record
// is started as AppendObjectByte starts it; the copy itself never ends one.
inline void EmitCodeRecord(AsmState& state, unsigned length) {
    IntermediateStream& stream = state.records;
    PassTwoState& p2 = state.pass2;
    ObjectRecord& record = state.object.record;
    if (record.count == 0) StartObjectRecord(record, ObjectAddress(p2));
    auto at = static_cast<unsigned>(stream.position);
    unsigned pending = p2.pendingCount;
    unsigned count = record.count;
    if (at + kWordRoom > kRecordBlock || pending + length > kListedBytes ||
        count + length > kObjectRecordCapacity) {
        return EmitCodeBytes(state, length);
    }
    static_assert(kListedBytes + kWordRoom <= std::tuple_size_v<decltype(p2.pendingBytes)>);
    static_assert(kObjectRecordCapacity - 1 + kWordRoom <=
                  std::tuple_size_v<decltype(record.data)>);
    uint64_t word;
    std::memcpy(&word, stream.buffer.data() + at, sizeof word);
    std::memcpy(p2.pendingBytes.data() + pending, &word, sizeof word);
    std::memcpy(record.data.data() + count, &word, sizeof word);
    stream.position = static_cast<int>(at + length);
    p2.pendingCount = static_cast<uint8_t>(pending + length);
    record.count = static_cast<uint8_t>(count + length);
    p2.currentAddress = static_cast<uint16_t>(p2.currentAddress + length);
}

// The replay loop. Code records and, without a listing, the line ends of
// lines without diagnostics are the bulk of the stream and are taken here;
// the listing switches do not change in pass 2, and without a listing a line
// end only counts the line (see ListSourceLineIfDiagnosed).
void ReplayRecords(AsmState& state) {
    const bool listingShown = state.options.listingEnabled && state.options.listingOn;
    const int quietLineEnd = listingShown ? -1 : Record::LineNotListed;  // -1: none
    for (;;) {
        uint8_t type = ReadRecordByte(state);
        if (type - 1u < 8u) {  // 1..8: that many code bytes follow
            EmitCodeRecord(state, type);
        } else if (type == quietLineEnd && state.diagnostics.errorCount == 0) {
            AdvanceLineNumber(state.listing);
            EndLineOperation(state.pass2);
        } else if (!ApplyRecord(state, type)) {
            return;
        }
    }
}

}  // namespace

void ResetPassTwoState(AsmState& state) {
    PassTwoState& p2 = state.pass2;
    p2.currentAddress = 0;
    p2.segmentOrigin = 0;
    p2.listedAddress = 0;
    p2.pendingCount = 0;
    p2.valueOverrideSet = false;
}

// Every code byte of pass 2. After a lost step more than 8 bytes can come
// before a line end: the listing keeps the first 8, the object all of them.
void EmitCodeByte(AsmState& state, uint8_t byte) {
    PassTwoState& p2 = state.pass2;
    if (p2.pendingCount < kListedBytes) p2.pendingBytes[p2.pendingCount++] = byte;
    AppendObjectByte(state, byte);
    ++p2.currentAddress;
}

void RunPassTwo(AsmState& state) {
    StartPassTwo(state);
    state.pass2.replaying = true;
    ReplayRecords(state);
    EndListingLine(state);
    // Diagnostics that no line-end record followed (a source without lines,
    // or a stream out of step) are still reported and counted.
    if (state.diagnostics.errorCount > 0) ReportPassTwoDiagnostics(state);
    // After .END in an included file: back to the main source.
    UnwindSources(state);
    if (state.options.symbolTableWanted) ListSymbols(state);
    FinishObjectOutput(state);
    WriteImageFile(state);
    if (state.options.longOptions.deps) WriteDepsFile(state);
    // Every output is complete: now each one replaces the file of its name.
    std::string failed;
    if (!host::CommitOutputs(failed)) StopOnFileFailure(FileAction::CreateFile, failed);
}
