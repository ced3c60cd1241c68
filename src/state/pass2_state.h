// The state of pass 2: the replay's addresses and pending code bytes, the
// object record being filled, the listing, and the memory image that
// --image and --page-map ask for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "host/host.h"

// A listing line shows 8 code bytes at most; an object record holds 16.
constexpr uint8_t kListedBytes = 8;
constexpr uint8_t kObjectRecordCapacity = 16;
// The last address at which a record can start with room for 16 bytes.
constexpr uint16_t kLastFullRecordStart = 0x10000 - kObjectRecordCapacity;
// Room for one word behind the bytes of both, never read: a code record of
// up to 8 bytes is copied into them as one 8-byte word (EmitCodeRecord).
constexpr size_t kWordRoom = 8;

struct PassTwoState {
    uint16_t currentAddress = 0;
    uint16_t segmentOrigin = 0;
    uint16_t listedAddress = 0;
    int16_t valueOverride = 0;
    uint8_t pendingCount = 0;
    bool valueOverrideSet = false;  // beside pendingCount: a line end clears both at once
    bool replaying = false;
    std::array<uint8_t, kListedBytes + kWordRoom> pendingBytes{};
};

// A record holds data[first] up to data[count - 1]. It never loads past
// FFFFH: one that starts less than 16 bytes below 10000H starts its bytes
// at `first` above 0, so that it is full at FFFFH and the next byte, at
// 0000H, starts a new record.
struct ObjectRecord {
    uint8_t count = 0;
    uint8_t first = 0;
    uint16_t loadAddress = 0;
    std::array<uint8_t, kObjectRecordCapacity + kWordRoom> data{};
};

struct ObjectState {
    ObjectRecord record;
    host::TextWriter writer;  // the object file, or the current segment file
    bool separateSegmentFiles = false;
};

// A line number: six digits, wrapping after 999999, and two blanks that make
// the text one word long, so that copying it is a single move.
constexpr size_t kLineNumberDigits = 6;
using LineNumberText = std::array<char, 8>;
constexpr LineNumberText kFirstLineNumber{'0', '0', '0', '0', '0', '1', ' ', ' '};

struct ListingState {
    host::File listingFile;
    std::array<uint8_t, 8192> listingBuffer{};
    int listingWritePosition = 0;
    int16_t lineOnPage = 1;
    LineNumberText lineNumberText = kFirstLineNumber;
    LineNumberText previousLineNumberText = kFirstLineNumber;
    uint32_t lineNumberWraps = 0;  // times lineNumberText went from 999999 to 000000
    CountedString<255> titleText;
    CountedString<255> titleLine;
    int16_t diagnosticTotal = 0;
    host::TextWriter symbolFile;
    bool symbolFileOpen = false;
    bool inTitleLine = false;  // the title line's end never starts a new page
};

// The program's memory image, gathered from the object records as they are
// written.
constexpr size_t kAddressSpace = 0x10000;
constexpr size_t kPageSize = 0x100;
constexpr size_t kPagesPerBank = 8;  // a 2 KiB memory bank

struct MemoryImage {
    std::array<uint8_t, kAddressSpace> bytes{};
    std::array<uint64_t, kAddressSpace / 64> written{};  // one bit per address
    // A second write counts as an overlap only inside the image's range.
    uint16_t watchStart = 0;
    uint16_t watchEnd = 0xFFFF;
    bool overlapFound = false;
    uint16_t firstOverlap = 0;  // in the order of the writes
};
