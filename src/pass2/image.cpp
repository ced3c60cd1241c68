// The memory image: the bytes of every object record placed at their
// addresses, the image file cut from them, and the page map.
#include "pass2/image.h"

#include <bit>
#include <cstdio>
#include <memory>

#include "base/failure.h"
#include "base/options.h"
#include "host/host.h"
#include "state/asm_state.h"

namespace {

// The page count follows from the address space. A bank is kPagesPerBank pages, and PageMapLines
// prints one row per bank.
constexpr size_t kPageCount = kAddressSpace / kPageSize;
constexpr size_t kBankSize = kPageSize * kPagesPerBank;

bool InWatch(const MemoryImage& image, uint16_t address) {
    return address >= image.watchStart && address <= image.watchEnd;
}

// Four upper-case hex digits and "H". For example, 2048 gives "0800H".
std::string HexAddress(uint32_t address) {
    char text[8];
    std::snprintf(text, sizeof text, "%04XH", static_cast<unsigned>(address));
    return text;
}

// The number of addresses written in each page.
std::array<uint16_t, kPageCount> PageCounts(const MemoryImage& image) {
    std::array<uint16_t, kPageCount> counts{};
    // The written bitmap holds one bit per address, 64 addresses per word, so a page's count is
    // the popcount of its words. With 256-byte pages that is four words.
    constexpr size_t wordsPerPage = kPageSize / 64;
    for (size_t page = 0; page < kPageCount; ++page) {
        unsigned count = 0;
        for (size_t w = 0; w < wordsPerPage; ++w)
            count += static_cast<unsigned>(std::popcount(image.written[page * wordsPerPage + w]));
        counts[page] = static_cast<uint16_t>(count);
    }
    return counts;
}

// A cell of the page map: "full", "." for none, else the count.
std::string PageCell(uint16_t count) {
    char text[8];
    // " full" and the count share the width of five characters, so the columns stay aligned.
    if (count == kPageSize) return " full";
    if (count == 0) return "    .";
    std::snprintf(text, sizeof text, "%5u", static_cast<unsigned>(count));
    return text;
}

// The file is created and closed even when there are no bytes, so an empty image still leaves an
// empty file.
void WriteImageBlock(const std::string& name, const std::vector<uint8_t>& bytes) {
    host::File file;
    if (!host::CreateForWriting(file, name)) StopOnFileFailure(FileAction::CreateFile, name);
    if (!bytes.empty()) {
        long written = host::WriteBlock(file, bytes.data(), bytes.size());
        if (written < 0 || static_cast<size_t>(written) != bytes.size())
            StopOnFileFailure(FileAction::WriteFile, name);
    }
    if (!host::Close(file)) StopOnFileFailure(FileAction::CloseFile, name);
}

}  // namespace

// Each address is cut to 16 bits, so a run past FFFFH wraps. For example, three bytes at FFFEH
// land at FFFEH, FFFFH and 0000H. A later byte overwrites an earlier one.
void AddImageBytes(MemoryImage& image, uint16_t address, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto at = static_cast<uint16_t>(address + i);
        uint64_t& word = image.written[at / 64];
        const uint64_t bit = uint64_t{1} << (at % 64);
        // Only the first address written twice inside the watch range is kept, for the warning in
        // WriteImageFile.
        if ((word & bit) != 0 && !image.overlapFound && InWatch(image, at)) {
            image.overlapFound = true;
            image.firstOverlap = at;
        }
        word |= bit;
        image.bytes[at] = data[i];
    }
}

bool IsWritten(const MemoryImage& image, uint16_t address) {
    return (image.written[address / 64] >> (address % 64) & 1) != 0;
}

// Skips zero words from both ends, then takes the lowest and highest set bits. For example, a
// first non-zero word at index 2 whose lowest set bit is 5 gives 133. The backward loop cannot run
// past the front because a non-zero word has already been found. It returns false on an empty
// bitmap and leaves both outputs untouched.
bool WrittenRange(const MemoryImage& image, uint16_t& lowest, uint16_t& highest) {
    const size_t words = image.written.size();
    size_t first = 0;
    while (first < words && image.written[first] == 0) ++first;
    if (first == words) return false;
    size_t last = words - 1;
    while (image.written[last] == 0) --last;
    lowest = static_cast<uint16_t>(first * 64 + std::countr_zero(image.written[first]));
    highest = static_cast<uint16_t>(last * 64 + 63 - std::countl_zero(image.written[last]));
    return true;
}

// The range is an explicit one if given. Otherwise it is the written range, widened to take in the
// checksum address. With nothing written, it is only the checksum byte, or else an empty image at
// start 0. The bounds are uint32_t so that a full 0..FFFFH range gives 65536 bytes without
// overflow. Addresses never written keep the fill byte.
std::vector<uint8_t> BuildImageBytes(const MemoryImage& image, const LongOptions& options,
                                     uint16_t& start) {
    uint32_t first = 0, last = 0;
    uint16_t lowest = 0, highest = 0;
    if (options.imageRangeGiven) {
        first = options.imageStart;
        last = options.imageEnd;
    } else if (WrittenRange(image, lowest, highest)) {
        first = lowest;
        last = highest;
        if (options.checksum) {
            first = std::min<uint32_t>(first, options.checksumAddress);
            last = std::max<uint32_t>(last, options.checksumAddress);
        }
    } else if (options.checksum) {
        first = last = options.checksumAddress;
    } else {
        start = 0;
        return {};
    }
    start = static_cast<uint16_t>(first);
    std::vector<uint8_t> bytes(last - first + 1, options.fill);
    for (uint32_t address = first; address <= last; ++address) {
        if (IsWritten(image, static_cast<uint16_t>(address)))
            bytes[address - first] = image.bytes[address];
    }
    if (options.checksum) {
        uint8_t& target = bytes[options.checksumAddress - first];
        // The target is zeroed before summing so that its old value does not count. It then
        // becomes the negated sum, so all bytes add to 0 mod 256. For example, if the other bytes
        // sum to 37H, the target is C9H.
        target = 0;
        uint8_t sum = 0;
        for (uint8_t byte : bytes) sum = static_cast<uint8_t>(sum + byte);
        target = static_cast<uint8_t>(0 - sum);
    }
    return bytes;
}

// Banks without a written byte are left out. When none remains beyond the title and header, the
// whole map becomes one line.
std::vector<std::string> PageMapLines(const MemoryImage& image) {
    const auto counts = PageCounts(image);
    std::vector<std::string> lines;
    lines.emplace_back("Page map: bytes written in each 256-byte page (full = 256, . = none)");
    std::string header = "bank  start";
    for (size_t page = 0; page < kPagesPerBank; ++page) {
        char cell[8];
        std::snprintf(cell, sizeof cell, "  +%X00", static_cast<unsigned>(page));
        header += cell;
    }
    header += "   bytes";
    lines.push_back(header);
    for (size_t bank = 0; bank < kPageCount / kPagesPerBank; ++bank) {
        unsigned total = 0;
        for (size_t page = 0; page < kPagesPerBank; ++page)
            total += counts[bank * kPagesPerBank + page];
        if (total == 0) continue;
        char head[16];
        std::snprintf(head, sizeof head, "%4u  ", static_cast<unsigned>(bank));
        std::string line = head;
        line += HexAddress(static_cast<uint32_t>(bank * kBankSize));
        for (size_t page = 0; page < kPagesPerBank; ++page) {
            line += ' ';
            line += PageCell(counts[bank * kPagesPerBank + page]);
        }
        char tail[16];
        std::snprintf(tail, sizeof tail, "%8u", total);
        lines.push_back(line + tail);
    }
    if (lines.size() == 2) lines = {"Page map: the program writes no byte"};
    return lines;
}

// The image is allocated only when an image file or a page map is asked for. The watch range for
// overlaps is set only from an explicit image range.
void StartMemoryImage(AsmState& state) {
    const LongOptions& options = state.options.longOptions;
    if (!options.image && !options.pageMap) return;
    state.image = std::make_unique<MemoryImage>();
    if (options.image && options.imageRangeGiven) {
        state.image->watchStart = options.imageStart;
        state.image->watchEnd = options.imageEnd;
    }
}

std::string ImageFileName(const AsmState& state) {
    std::string name = state.names.objectName.Str();  // ends in ".OBJ" once derived
    // Only an upper-case ".OBJ" is removed. For example, "PROG.OBJ" gives "PROG.BIN", but "prog.o"
    // gives "prog.o.BIN".
    if (name.ends_with(".OBJ")) name.resize(name.size() - 4);
    return name + ".BIN";
}

// An empty image still writes its file, then warns. An overlap warning names only the first such
// address.
void WriteImageFile(AsmState& state) {
    if (!state.options.longOptions.image || !state.image) return;
    const std::string name = ImageFileName(state);
    uint16_t start = 0;
    std::vector<uint8_t> bytes = BuildImageBytes(*state.image, state.options.longOptions, start);
    WriteImageBlock(name, bytes);
    if (bytes.empty())
        host::ErrorLine("asm48: warning: " + name + " is empty: the program writes no byte");
    if (state.image->overlapFound)
        host::ErrorLine("asm48: warning: " + name + ": address " +
                        HexAddress(state.image->firstOverlap) +
                        " is written more than once (the first such address); the later byte "
                        "is kept");
}

void PrintPageMap(const AsmState& state) {
    if (!state.options.longOptions.pageMap || !state.image) return;
    host::ConsoleLine("");
    for (const std::string& line : PageMapLines(*state.image)) host::ConsoleLine(line);
}
