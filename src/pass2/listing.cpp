// The listing writer: the set-up of pass 2, the paged listing with its title
// lines, the line operations that the line-end records call, and the report
// of each line's diagnostics under it and on the console.
#include "pass2/listing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/diagnostics.h"
#include "base/failure.h"
#include "base/gnu_diagnostics.h"
#include "host/host.h"
#include "pass2/hex_pairs.h"
#include "pass2/pass2.h"
#include "source/reader.h"
#include "source/source_runs.h"
#include "source/source_stack.h"
#include "state/asm_state.h"
#include "symbols/segments.h"

namespace {

constexpr std::string_view kErrorBanner = "  ******  Error  ****** ";
constexpr std::string_view kWarningBanner = "  *****  Warning  ***** ";
constexpr std::string_view kDiskFull = "disk full cannot finish listing";
constexpr uint8_t kTab = 9, kLf = 10, kFf = 12, kCr = 13;

// Appends bytes to the listing as PutListingChar would one by one: a full
// buffer is written out when the next byte comes. The common case, room in
// the buffer, is inline; a piece of known length is copied in place.
[[gnu::noinline]] void PutBytesAcrossFlushes(AsmState& state, const uint8_t* bytes, size_t count) {
    ListingState& listing = state.listing;
    while (count > 0) {
        size_t position = static_cast<size_t>(listing.listingWritePosition);
        if (position >= listing.listingBuffer.size()) {
            FlushListing(state);
            position = 0;
        }
        size_t piece = std::min(count, listing.listingBuffer.size() - position);
        std::memcpy(listing.listingBuffer.data() + position, bytes, piece);
        listing.listingWritePosition = static_cast<int>(position + piece);
        bytes += piece;
        count -= piece;
    }
}

inline void PutBytes(AsmState& state, const uint8_t* bytes, size_t count) {
    if (!state.options.listingEnabled || !state.options.listingOn) return;
    ListingState& listing = state.listing;
    size_t position = static_cast<size_t>(listing.listingWritePosition);
    if (position + count <= listing.listingBuffer.size()) {
        std::memcpy(listing.listingBuffer.data() + position, bytes, count);
        listing.listingWritePosition = static_cast<int>(position + count);
        return;
    }
    PutBytesAcrossFlushes(state, bytes, count);
}

inline void PutText(AsmState& state, std::string_view text) {
    PutBytes(state, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

void PutListingText(AsmState& state, std::string_view text) { PutText(state, text); }

namespace {

void PutBlanks(AsmState& state, int count) {
    constexpr std::string_view kBlanks = "                                ";
    for (; count > 0; count -= static_cast<int>(kBlanks.size()))
        PutText(state,
                kBlanks.substr(0, std::min<size_t>(static_cast<size_t>(count), kBlanks.size())));
}

// The first 29 columns of a listing line, put into the listing at once.
using LinePrefix = std::array<char, 29>;

// The column between a line's number and its address (blank for a line of
// a file): '+' for a line of a macro's expansion, '-' for a line not
// assembled.
constexpr size_t kLineMarkColumn = kLineNumberDigits;
constexpr char kExpansionMark = '+', kNotAssembledMark = '-';

// Columns 1-8 of a prefix: the number of the line and two blanks.
void FormatLineNumber(const AsmState& state, LinePrefix& prefix) {
    std::memcpy(prefix.data(), state.listing.lineNumberText.data(), sizeof(LineNumberText));
}

// Columns 8-28 of a prefix: the address (or an equate's value), a blank,
// eight byte slots.
void FormatAddressAndBytes(AsmState& state, LinePrefix& prefix) {
    PassTwoState& p2 = state.pass2;
    uint16_t address =
        p2.valueOverrideSet ? static_cast<uint16_t>(p2.valueOverride) : p2.listedAddress;
    p2.valueOverrideSet = false;
    hex_pairs::Put(&prefix[7], static_cast<uint8_t>(address >> 8));
    hex_pairs::Put(&prefix[9], static_cast<uint8_t>(address & 0xFF));
    size_t count = std::min<size_t>(p2.pendingCount, kListedBytes);
    for (size_t i = 0; i < count; ++i) hex_pairs::Put(&prefix[12 + 2 * i], p2.pendingBytes[i]);
}

LinePrefix BlankPrefix() {
    LinePrefix prefix;
    std::memset(prefix.data(), ' ', prefix.size());
    return prefix;
}

constexpr bool IsLineEnd(uint8_t c) { return c == kCr || c == kLf || c == kFf; }

// Control characters that may trail a line end and are taken with it.
constexpr bool IsTrailingControl(uint8_t c) {
    return c < 32 && c != kTab && c != kEndMark && !IsLineEnd(c);
}

// The bytes after a CR LF that the general steps of a line end take with
// it: a form feed and the trailing control characters, one bit each.
constexpr uint32_t kTakenAfterCrLf = [] {
    uint32_t bits = 0;
    for (uint8_t c = 0; c < 32; ++c) {
        if (c == kFf || IsTrailingControl(c)) bits |= 1u << c;
    }
    return bits;
}();

// True for a byte after CR LF that the general steps must take.
constexpr bool TakenAfterCrLf(uint8_t c) { return c < 32 && (kTakenAfterCrLf >> c & 1) != 0; }

// The rest of the listing buffer, for a source line that starts at `start`
// in the block: the byte at a place of the block goes to place + shift
// (modulo 2^64), and the line must end before `limit`.
struct ListingSink {
    uint8_t* buffer;
    size_t shift;
    size_t limit;
    ListingSink(ListingState& listing, size_t start)
        : buffer(listing.listingBuffer.data()),
          shift(static_cast<size_t>(listing.listingWritePosition) - start),
          limit(start + listing.listingBuffer.size() -
                static_cast<size_t>(listing.listingWritePosition)) {}
    // FindRunEnd's words: each one read is stored as it is read, while it
    // fits; what lands behind the line's text is overwritten by its line
    // end or lies beyond the write position.
    bool Takes(size_t place) const { return place + sizeof(uint64_t) <= limit; }
    void Put(size_t place, uint64_t word) const {
        std::memcpy(buffer + (place + shift), &word, sizeof word);
    }
};

// The common line of ReadSourceLine in one pass: its text and a plain CR LF
// (see below) lie in the block and, with `kCopy`, fit into the rest
// of the listing buffer (ListingSink). False, with nothing read or put, for
// any other line. Pass 2 counts no columns.
template <bool kCopy>
bool ReadWholeLine(AsmState& state) {
    if constexpr (std::endian::native != std::endian::little) return false;
    SourceReader& reader = state.reader;
    const size_t start = reader.readPosition - 1u;  // where currentChar lies
    const uint8_t* bytes = reader.buffer.data();
    const ListingSink sink(state.listing, start);
    const size_t end =
        kCopy ? FindRunEnd<LineTextRun>(bytes, start, sink) : FindRunEnd<LineTextRun>(bytes, start);
    if (kCopy && end == kNoRunEnd) return false;
    // bytes[end] ends the text: CR, LF, FF or the end mark. The line end
    // taken here is CR LF before a byte of the block that the general steps
    // would leave to the next line.
    uint16_t lineEnd;
    std::memcpy(&lineEnd, bytes + end, sizeof lineEnd);
    if (lineEnd != (kLf << 8 | kCr) || end + 2 >= reader.blockLength) return false;
    const uint8_t after = bytes[end + 2];
    if (TakenAfterCrLf(after)) return false;
    if constexpr (kCopy) {
        if (end + 2 > sink.limit) return false;
        std::memcpy(sink.buffer + (end + sink.shift), &lineEnd, sizeof lineEnd);
        state.listing.listingWritePosition = static_cast<int>(end + 2 + sink.shift);
    }
    reader.currentChar = after;
    reader.readPosition = static_cast<uint16_t>(end + 3);
    return true;
}

// The steps of PassLineEnd over the source in pass 2: with `copy` each byte
// passed goes into the listing, and a form feed restarts the page count.
struct ListingSteps {
    AsmState& state;
    bool copy;
    uint8_t Current() const { return state.reader.currentChar; }
    void Advance() {
        if (copy) {
            const uint8_t c = state.reader.currentChar;
            PutListingChar(state, c);
            if (c == kFf) state.listing.lineOnPage = 1;
        }
        NextChar(state);
    }
};

// ReadSourceLine for any line, a run or a byte at a time.
[[gnu::noinline]] void ReadSourceLineInSteps(AsmState& state, bool copy) {
    // The text of the line in one run; a form feed cannot be part of it.
    if (copy) {
        ConsumeSpan<LineTextRun>(
            state, [&state](const uint8_t* bytes, size_t count) { PutBytes(state, bytes, count); });
    } else {
        ConsumeSpan<LineTextRun>(state, [](const uint8_t*, size_t) {});
    }
    ListingSteps steps{state, copy};
    // The line end exactly as the scanner takes it.
    if (const uint8_t first = state.reader.currentChar; IsLineEnd(first))
        PassLineEnd(steps, first == kLf);
    while (IsTrailingControl(state.reader.currentChar)) steps.Advance();
}

// Reads one source line and its line end exactly as pass 1 counted it: the
// text up to CR, LF, FF or the end mark; then one of CR, LF, FF, at most one
// LF after CR or FF, and at most one FF; then other control characters. With `copy` every
// byte read goes into the listing, and a form feed restarts the page count.
void ReadSourceLine(AsmState& state, bool copy) {
    // Without a listing nothing of the source is shown again (the listing
    // switches do not change in pass 2): the line numbers run on by the
    // records alone, and the source need not be read a second time.
    if (!state.options.listingEnabled || !state.options.listingOn) return;
    if (copy ? ReadWholeLine<true>(state) : ReadWholeLine<false>(state)) return;
    ReadSourceLineInSteps(state, copy);
}

bool LineHasDiagnostics(const AsmState& state) { return state.diagnostics.errorCount > 0; }

// Page count after a line that was ended by its own source line end.
void CountListingLine(AsmState& state) {
    ListingState& listing = state.listing;
    if (listing.lineOnPage < state.options.pageHeight - 1) {
        ++listing.lineOnPage;
    } else if (!listing.inTitleLine) {
        NewPage(state);
    }
}

// A source line that its source ended without a line end gets one in the
// listing when more follows it: the start or the end of an included file
// or a text, or the report of an included line. (The main source's last
// line gets its line end at the end of the listing, after its report.)
void EndOpenListingLine(AsmState& state) {
    const ListingState& listing = state.listing;
    if (listing.listingWritePosition <= 0 || !state.options.listingEnabled ||
        !state.options.listingOn)
        return;
    if (!IsLineEnd(listing.listingBuffer[static_cast<size_t>(listing.listingWritePosition - 1)]))
        PutText(state, "\r\n");
}

[[gnu::noinline]] void EndUnterminatedLine(AsmState& state) {
    if (!state.sources.saved.empty()) EndOpenListingLine(state);
}

// Column 30 and on: the source line, then the page count and the report.
void CopySourceLine(AsmState& state) {
    AdvanceLineNumber(state.listing);
    ReadSourceLine(state, true);
    CountListingLine(state);
    if (LineHasDiagnostics(state)) {
        EndUnterminatedLine(state);
        ReportPassTwoDiagnostics(state);
    }
}

void PassOverSourceLine(AsmState& state) {
    AdvanceLineNumber(state.listing);
    ReadSourceLine(state, false);
}

// A line number in six digits (the last six of a larger one).
CountedString<8> SixDigits(uint32_t value) {
    std::array<char, kLineNumberDigits> digits{};
    for (size_t i = digits.size(); i-- > 0; value /= 10)
        digits[i] = static_cast<char>('0' + value % 10);
    CountedString<8> text;
    for (char c : digits) text.Append(c);
    return text;
}

// "text on line:000007 column:14", built in a fixed buffer, and
// " file:PATH" for a line of an included file.
void EchoDiagnostic(const AsmState& state, int code, uint8_t column) {
    std::array<char, 320 + 4096> line{};  // room for an assertion text of 255 characters and a path
    size_t length = 0;
    auto put = [&line, &length](std::string_view text) {
        for (char c : text) {
            if (length < line.size()) line[length++] = c;
        }
    };
    put(DiagnosticText(state.diagnostics, code));
    put(" on line:");
    const auto& number = state.listing.previousLineNumberText;
    const MacroExpansion* expansion = CurrentExpansion(state);
    if (expansion != nullptr) {
        // A line of a macro's expansion: the line of the file that made the
        // call first.
        put(SixDigits(expansion->callLine).View());
    } else {
        put(std::string_view(number.data(), kLineNumberDigits));
    }
    put(" column:");
    std::array<char, 3> digits{};
    size_t count = 0;
    int value = column;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && count < digits.size());
    while (count > 0) put(std::string_view(&digits[--count], 1));
    if (expansion != nullptr) {
        const std::string_view name = state.macros.definitions[expansion->macro].name.View();
        put(" macro ");
        put(name.substr(0, name.find_last_not_of(' ') + 1));
        put(" line:");
        put(std::string_view(number.data(), kLineNumberDigits));
    }
    if (std::string_view file = IncludedFileName(state); !file.empty()) {
        put(" file:");
        put(file);
    }
    host::ConsoleLine(std::string_view(line.data(), length));
}

}  // namespace

void CarryLineNumber(ListingState& listing) {
    for (size_t i = kLineNumberDigits; i-- > 0;) {
        char& digit = listing.lineNumberText[i];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    ++listing.lineNumberWraps;
}

uint32_t PreviousLineNumber(const ListingState& listing) {
    auto value = [](const LineNumberText& text) {
        uint32_t number = 0;
        for (size_t i = 0; i < kLineNumberDigits; ++i)
            number = number * 10 + static_cast<uint32_t>(text[i] - '0');
        return number;
    };
    const uint32_t previous = value(listing.previousLineNumberText);
    // Behind the wrap itself, the previous line still has the wraps before it.
    uint32_t wraps = listing.lineNumberWraps;
    if (previous > value(listing.lineNumberText)) --wraps;
    return wraps * 1000000u + previous;
}

// A page holds pageHeight - 1 lines, the title line included. The title
// line's own end never starts a page, so a page height too small for a title
// gives pages of the title and one line instead of endless page breaks.
void EndListingLine(AsmState& state) {
    PutText(state, "\r\n");
    CountListingLine(state);
}

void NewPage(AsmState& state) {
    PutListingChar(state, kFf);
    state.listing.lineOnPage = 1;
    PutTitleLine(state);
}

void PutTitleLine(AsmState& state) {
    ListingState& listing = state.listing;
    if (listing.titleText.Empty()) return;
    PutText(state, listing.titleLine.View());
    listing.inTitleLine = true;
    EndListingLine(state);
    listing.inTitleLine = false;
}

void FlushListing(AsmState& state) {
    ListingState& listing = state.listing;
    if (state.options.listingEnabled && listing.listingWritePosition > 0) {
        long asked = listing.listingWritePosition;
        long written = host::WriteBlock(listing.listingFile, listing.listingBuffer.data(),
                                        static_cast<size_t>(asked));
        if (written != asked) host::ConsoleLine(kDiskFull);
    }
    listing.listingWritePosition = 0;
}

void OpenListing(AsmState& state) {
    if (state.options.symbolFileWanted) OpenSymbolFile(state);
    state.listing.listingWritePosition = 0;
    if (!host::CreateForWriting(state.listing.listingFile, state.names.listName.View())) {
        ReportError(state, ErrorCode::CannotOpenListing, 0);
        state.options.listingEnabled = false;
    }
}

void CloseListing(AsmState& state) {
    CloseSymbolFile(state);
    if (!state.options.listingEnabled) return;
    FlushListing(state);
    if (!host::Close(state.listing.listingFile)) {
        StopOnFileFailure(FileAction::CloseFile, state.names.listName.View());
    }
}

void StartPassTwo(AsmState& state) {
    ListingState& listing = state.listing;
    listing.titleLine.Clear();
    if (!listing.titleText.Empty()) {
        listing.titleLine.Append("Title: ");
        listing.titleLine.Append(listing.titleText.View());
        listing.titleLine.Append(state.names.headerText.View());
    }
    listing.lineNumberText = kFirstLineNumber;
    listing.lineNumberWraps = 0;
    listing.previousLineNumberText = listing.lineNumberText;
    listing.lineOnPage = 1;
    listing.inTitleLine = false;
    listing.diagnosticTotal = 0;
    ResetPassTwoState(state);
    ResetSegmentsForPassTwo(state);
    OpenObjectOutput(state);
    listing.listingWritePosition = 0;
    if (state.options.listingEnabled) OpenListing(state);
    RestartSource(state, true);
    PutTitleLine(state);
}

void ListFullLine(AsmState& state) {
    LinePrefix prefix = BlankPrefix();
    FormatLineNumber(state, prefix);
    FormatAddressAndBytes(state, prefix);
    PutText(state, std::string_view(prefix.data(), prefix.size()));
    CopySourceLine(state);
    EndLineOperation(state.pass2);
}

void ListCodeLine(AsmState& state) {
    LinePrefix prefix = BlankPrefix();
    FormatAddressAndBytes(state, prefix);
    PutText(state, std::string_view(prefix.data(), prefix.size() - 1));  // to column 28
    EndListingLine(state);
    ReportPassTwoDiagnostics(state);
    EndLineOperation(state.pass2);
}

void ListSourceLineIfDiagnosed(AsmState& state) {
    if (LineHasDiagnostics(state)) {
        LinePrefix prefix = BlankPrefix();
        FormatLineNumber(state, prefix);
        PutText(state, std::string_view(prefix.data(), prefix.size()));
        CopySourceLine(state);
    } else {
        PassOverSourceLine(state);
    }
    EndLineOperation(state.pass2);
}

void ListNotAssembledLine(AsmState& state) {
    LinePrefix prefix = BlankPrefix();
    FormatLineNumber(state, prefix);
    prefix[kLineMarkColumn] = kNotAssembledMark;
    PutText(state, std::string_view(prefix.data(), prefix.size()));
    CopySourceLine(state);
    EndLineOperation(state.pass2);
}

void ListCodeLineIfDiagnosed(AsmState& state) {
    if (LineHasDiagnostics(state)) {
        ListCodeLine(state);
        return;
    }
    EndLineOperation(state.pass2);  // the pending bytes are dropped from the listing
}

void ReportPassTwoDiagnostics(AsmState& state) {
    DiagnosticList& list = state.diagnostics;
    if (list.errorCount == 0) return;  // the common case
    int count = list.errorCount;
    if (count > static_cast<int>(list.errorList.size())) {
        count = static_cast<int>(list.errorList.size());
    }
    for (int i = 0; i < count; ++i) {
        const DiagnosticEntry entry = list.errorList[static_cast<size_t>(i)];
        // The total saturates instead of wrapping to a negative count.
        if (state.listing.diagnosticTotal < INT16_MAX) ++state.listing.diagnosticTotal;
        int code = entry.code;
        if (code > kRepeatedMark) {
            code -= kRepeatedMark;  // pass 1 has shown it on the console
        } else {
            EchoDiagnostic(state, code, entry.column);
            if (const MacroExpansion* expansion = CurrentExpansion(state))
                PutGnuDiagnostic(state, expansion->callLine, code, 0);
            else
                PutGnuDiagnostic(state, PreviousLineNumber(state.listing), code, entry.column);
        }
        if (entry.column != 0) {
            PutBlanks(state, entry.column + 28);
            PutListingChar(state, '^');
            EndListingLine(state);
        }
        PutText(state, MessageClass(code) == 'E' ? kErrorBanner : kWarningBanner);
        PutText(state, DiagnosticText(state.diagnostics, code));
        EndListingLine(state);
    }
    list.errorCount = 0;
}

namespace {

// The line of a mark: no number, no address, the text in the source column.
void PutMarkLine(AsmState& state, std::string_view mark, std::string_view path) {
    const LinePrefix prefix = BlankPrefix();
    PutText(state, std::string_view(prefix.data(), prefix.size()));
    PutText(state, mark);
    PutText(state, path);
    EndListingLine(state);
}

constexpr LineNumberText kLineZero{'0', '0', '0', '0', '0', '0', ' ', ' '};

}  // namespace

bool EnterReplaySource(AsmState& state, uint8_t type, bool listed, uint32_t index) {
    SourceStack& sources = state.sources;
    const bool isFile = type == Record::EnterFile;
    if (index >= (isFile ? sources.files.size() : sources.texts.size())) return false;
    EndOpenListingLine(state);
    // Without a listing no line is read again: only the numbers are kept.
    const bool read = state.options.listingEnabled && state.options.listingOn;
    SavedSource* saved;
    if (isFile) {
        host::File file;
        const std::string& path = sources.files[index].path;
        if (read) {
            const host::OpenResult opened = host::OpenForReading(file, path);
            if (opened == host::OpenResult::NotRegular) StopOnSourceNotRegular(path);
            if (opened != host::OpenResult::Opened) StopOnFileFailure(FileAction::OpenFile, path);
        }
        saved = &EnterFileSource(state, static_cast<int32_t>(index), file);
    } else {
        saved = &EnterTextSource(state, index, read);
    }
    ListingState& listing = state.listing;
    saved->lineNumberText = listing.lineNumberText;
    saved->previousLineNumberText = listing.previousLineNumberText;
    saved->lineNumberWraps = listing.lineNumberWraps;
    saved->marked = listed && isFile;
    listing.lineNumberText = kFirstLineNumber;
    listing.previousLineNumberText = kLineZero;
    listing.lineNumberWraps = 0;
    // The lines of a macro's expansion carry their mark in the number's text.
    if (!isFile) listing.lineNumberText[kLineMarkColumn] = kExpansionMark;
    if (saved->marked) PutMarkLine(state, ";>>> begin ", CurrentSourcePath(state));
    return true;
}

bool LeaveReplaySource(AsmState& state) {
    SourceStack& sources = state.sources;
    if (sources.saved.empty()) return false;
    EndOpenListingLine(state);
    // What pass 1 found at the end of the source, against its last line.
    ReportPassTwoDiagnostics(state);
    const SavedSource& saved = sources.saved.back();
    if (saved.marked) PutMarkLine(state, ";<<< end ", CurrentSourcePath(state));
    ListingState& listing = state.listing;
    listing.lineNumberText = saved.lineNumberText;
    listing.previousLineNumberText = saved.previousLineNumberText;
    listing.lineNumberWraps = saved.lineNumberWraps;
    LeaveSource(state);
    return true;
}
