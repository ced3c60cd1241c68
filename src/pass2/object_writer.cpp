// The object writer: code bytes gathered into records of up to 16 bytes at
// consecutive addresses, written as Intel hexadecimal records or Motorola
// S-records, in one file or in one ".SEG" file per segment. Its finish also
// closes the listing and the temporary files of pass 1.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "host/host.h"
#include "pass2/hex_pairs.h"
#include "pass2/image.h"
#include "pass2/listing.h"
#include "pass2/pass2.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

constexpr uint8_t kRecordCapacity = kObjectRecordCapacity;

void OpenObjectFile(host::TextWriter& writer, std::string_view name, bool append) {
    writer.used = 0;
    writer.failed = false;
    bool opened = append ? host::OpenForAppending(writer.file, name)
                         : host::CreateForWriting(writer.file, name);
    if (!opened) StopOnFileFailure(append ? FileAction::OpenFile : FileAction::CreateFile, name);
}

void CloseObjectFile(host::TextWriter& writer) {
    std::string name = writer.file.name;
    if (!host::Flush(writer)) StopOnFileFailure(FileAction::WriteFile, name);
    if (!host::CloseWriter(writer)) StopOnFileFailure(FileAction::CloseFile, name);
}

void PutObjectText(host::TextWriter& writer, std::string_view text) {
    if (!host::Put(writer, text)) StopOnFileFailure(FileAction::WriteFile, writer.file.name);
}

// One record as a text line with its CR LF at `start`, which has room for
// kObjectLineCapacity characters: at most ":" or "S1", 2 + 4 digits of count
// and address, 2 of the Intel type, 32 of data, 2 of checksum and CR LF, 45
// in all, so the digits are put without a check.
size_t FormatObjectLine(ObjectRecord& record, ObjectFormat format, bool isEnd, char* start) {
    static_assert(kObjectLineCapacity >= 1 + 2 + 4 + 2 + 2 * kRecordCapacity + 2 + 2);
    const uint8_t end = record.count <= kRecordCapacity ? record.count : kRecordCapacity;
    const uint8_t first = record.first <= end ? record.first : end;
    const auto count = static_cast<uint8_t>(end - first);
    const uint8_t* data = record.data.data() + first;
    uint8_t hi = static_cast<uint8_t>(record.loadAddress >> 8);
    uint8_t lo = static_cast<uint8_t>(record.loadAddress & 0xFF);
    bool intel = format == ObjectFormat::Intel;
    char* out = start;
    unsigned sum;  // only its low byte counts
    if (intel) {
        *out++ = ':';
        sum = count;
    } else {
        *out++ = 'S';
        *out++ = isEnd ? '9' : '1';
        sum = count + 3u;
    }
    hex_pairs::Put(out, static_cast<uint8_t>(sum));
    hex_pairs::Put(out + 2, hi);
    hex_pairs::Put(out + 4, lo);
    out += 6;
    sum += hi + lo;
    if (intel) {
        sum += isEnd ? 1 : 0;
        hex_pairs::Put(out, isEnd ? 1 : 0);
        out += 2;
    }
    for (uint8_t i = 0; i < count; ++i) {
        sum += data[i];
        hex_pairs::Put(out, data[i]);
        out += 2;
    }
    uint8_t low = static_cast<uint8_t>(sum & 0xFF);
    hex_pairs::Put(out, intel ? static_cast<uint8_t>(0 - low) : static_cast<uint8_t>(~low));
    out[2] = '\r';
    out[3] = '\n';
    out += 4;
    record.count = 0;
    record.first = 0;
    return static_cast<size_t>(out - start);
}

// With room for a whole line the record is formatted straight into the
// writer's block: the same bytes and the same block writes as a Put of it.
void WriteObjectRecord(AsmState& state, bool isEnd) {
    if (state.image && !isEnd) {
        const ObjectRecord& record = state.object.record;
        // A record near FFFFH holds its bytes from data[first] on.
        const size_t count = std::min<size_t>(record.count, kRecordCapacity);
        AddImageBytes(*state.image, record.loadAddress, record.data.data() + record.first,
                      count - std::min<size_t>(record.first, count));
    }
    host::TextWriter& writer = state.object.writer;
    ObjectFormat format = state.options.objectFormat;
    if (sizeof writer.buffer - writer.used >= kObjectLineCapacity) {
        writer.used +=
            FormatObjectLine(state.object.record, format, isEnd, writer.buffer + writer.used);
        if (writer.failed) StopOnFileFailure(FileAction::WriteFile, writer.file.name);
        return;
    }
    std::array<char, kObjectLineCapacity> line{};
    size_t length = FormatObjectRecord(state.object.record, format, isEnd, line);
    PutObjectText(writer, std::string_view(line.data(), length));
}

void FlushObjectRecord(AsmState& state) {
    if (state.object.record.count > 0) WriteObjectRecord(state, false);
}

void WriteEndRecord(AsmState& state) {
    FlushObjectRecord(state);
    state.object.record.loadAddress = state.records.startAddress;
    WriteObjectRecord(state, true);
}

// A full record stays open until a seventeenth byte arrives, and a new one
// starts at the address of its first byte (StartObjectRecord).
[[gnu::noinline]] void StartObjectRecordForByte(AsmState& state) {
    ObjectRecord& record = state.object.record;
    if (record.count >= kRecordCapacity) WriteObjectRecord(state, false);
    if (record.count == 0) StartObjectRecord(record, ObjectAddress(state.pass2));
}

Symbol* SegmentAt(AsmState& state, int number) {
    return state.segments.segmentTable[static_cast<size_t>(number)];
}

int LastSegment(const AsmState& state) {
    int last = state.segments.lastSegment;
    return last < 256 ? last : 255;
}

void OpenSegmentFile(AsmState& state, int number, bool append) {
    Symbol* segment = SegmentAt(state, number);
    if (segment != nullptr) OpenObjectFile(state.object.writer, SegmentFileName(*segment), append);
}

// A segment's name as written: up to its first blank.
std::string_view SegmentName(const Symbol& segment) {
    std::string_view name = segment.name.View();
    return name.substr(0, name.find(' '));
}

// Segments whose files would have one name (X and .X, CODE and .CODE) would
// write two programs and two end records into one file: the run stops before
// any segment file is made.
void CheckSegmentFileNames(AsmState& state) {
    std::vector<std::string> fileNames(static_cast<size_t>(LastSegment(state)) + 1);
    for (int number = 0; number <= LastSegment(state); ++number) {
        const Symbol* segment = SegmentAt(state, number);
        if (segment == nullptr) continue;
        std::string fileName = SegmentFileName(*segment);
        for (int earlier = 0; earlier < number; ++earlier) {
            if (fileNames[static_cast<size_t>(earlier)] != fileName) continue;
            std::string reason = "segments ";
            reason += SegmentName(*SegmentAt(state, earlier));
            reason += " and ";
            reason += SegmentName(*segment);
            reason += " would both be written to it";
            StopOnFileFailure(FileAction::WriteFile, fileName, reason);
        }
        fileNames[static_cast<size_t>(number)] = std::move(fileName);
    }
}

// A temporary file has no name: closing it removes it.
void CloseTemporaryFile(host::File& file) {
    if (!host::Close(file)) StopOnFileFailure(FileAction::Close, file.name);
}

}  // namespace

size_t FormatObjectRecord(ObjectRecord& record, ObjectFormat format, bool isEnd,
                          std::array<char, kObjectLineCapacity>& line) {
    return FormatObjectLine(record, format, isEnd, line.data());
}

std::string SegmentFileName(const Symbol& segment) {
    std::string_view name = segment.name.View();
    size_t blank = name.find(' ');
    if (blank != std::string_view::npos) name = name.substr(0, blank);
    while (!name.empty() && name.front() == '.') name.remove_prefix(1);
    std::string fileName(name);
    fileName += ".SEG";
    return fileName;
}

void OpenObjectOutput(AsmState& state) {
    ObjectState& object = state.object;
    object.record.count = 0;
    object.separateSegmentFiles =
        state.segments.segmentsDeclared && !state.options.singleObjectFile;
    if (!object.separateSegmentFiles) {
        OpenObjectFile(object.writer, state.names.objectName.View(), false);
        return;
    }
    CheckSegmentFileNames(state);
    // Every segment file starts with an empty line, even one that gets no code.
    for (int number = 0; number <= LastSegment(state); ++number) {
        if (SegmentAt(state, number) == nullptr) continue;
        OpenSegmentFile(state, number, false);
        PutObjectText(object.writer, "\r\n");
        CloseObjectFile(object.writer);
    }
    OpenSegmentFile(state, 0, true);
}

void AppendObjectByte(AsmState& state, uint8_t byte) {
    ObjectRecord& record = state.object.record;
    // An empty record (count 0) or a full one (16) needs a new record first.
    if (static_cast<unsigned>(record.count - 1) >= kRecordCapacity - 1u) {
        StartObjectRecordForByte(state);
    }
    record.data[record.count++] = byte;
}

void RestartObjectRecord(AsmState& state) { FlushObjectRecord(state); }

void SwitchObjectSegment(AsmState& state) {
    RestartObjectRecord(state);
    if (!state.object.separateSegmentFiles) return;
    CloseObjectFile(state.object.writer);
    OpenSegmentFile(state, state.segments.currentSegment, true);
}

void FinishObjectOutput(AsmState& state) {
    CloseListing(state);
    FlushObjectRecord(state);
    if (state.records.created) CloseTemporaryFile(state.records.file);
    if (state.expr.exprFileCreated) CloseTemporaryFile(state.expr.expressionFile);
    ObjectState& object = state.object;
    if (!object.separateSegmentFiles) {
        WriteEndRecord(state);
        CloseObjectFile(object.writer);
        return;
    }
    // Each segment file ends with its own end record.
    CloseObjectFile(object.writer);
    for (int number = 0; number <= LastSegment(state); ++number) {
        if (SegmentAt(state, number) == nullptr) continue;
        OpenSegmentFile(state, number, true);
        WriteEndRecord(state);
        CloseObjectFile(object.writer);
    }
}
