// The memory image: records placed at their addresses, the image bytes for
// a range, fill and checksum, and the page map.
#include "pass2/image.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "driver/long_options.h"

namespace {

// Records are added in the order given, so where two overlap, the later one's bytes are the ones
// kept.
std::unique_ptr<MemoryImage> ImageOf(
    const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& records) {
    auto image = std::make_unique<MemoryImage>();
    for (const auto& [address, data] : records)
        AddImageBytes(*image, address, data.data(), data.size());
    return image;
}

// The default fill of FFH is what ChecksumMakesTheSumZero expects at every unwritten address.
LongOptions ImageOptions(uint8_t fill = 0xFF) {
    LongOptions options;
    options.image = true;
    options.fill = fill;
    return options;
}

// Writes at 0300H and 0302H..0303H leave 0301H unwritten. Without a range, the image runs from the
// lowest written address to the highest, 0300H..0303H, with the hole filled. With a range, it
// covers exactly first..last: 02FEH..0304H gets fill on both sides, and 0310H..0310H, which holds
// no written byte, still gives one fill byte.
TEST(MemoryImage, BytesFromTheWrittenRangeOrTheRangeGiven) {
    auto image = ImageOf({{0x0302, {0xA1, 0xA2}}, {0x0300, {0xB0}}});
    struct Case {
        bool rangeGiven;
        uint16_t first, last;
        uint16_t start;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {false, 0, 0, 0x300, {0xB0, 0xEE, 0xA1, 0xA2}},
        {true, 0x2FE, 0x304, 0x2FE, {0xEE, 0xEE, 0xB0, 0xEE, 0xA1, 0xA2, 0xEE}},
        {true, 0x301, 0x302, 0x301, {0xEE, 0xA1}},
        {true, 0x310, 0x310, 0x310, {0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        LongOptions options = ImageOptions(0xEE);
        options.imageRangeGiven = c.rangeGiven;
        options.imageStart = c.first;
        options.imageEnd = c.last;
        uint16_t start = 0;
        // BuildImageBytes returns the bytes and reports the address of the first one through
        // start.
        EXPECT_EQ(BuildImageBytes(*image, options, start), c.bytes);
        EXPECT_EQ(start, c.start);
    }
}

TEST(MemoryImage, FullAddressSpaceAndWrap) {
    // A record running past FFFFH goes on at 0000H.
    auto image = ImageOf({{0xFFFE, {1, 2, 3, 4}}});
    EXPECT_TRUE(IsWritten(*image, 0xFFFF));
    EXPECT_TRUE(IsWritten(*image, 0x0001));
    EXPECT_FALSE(IsWritten(*image, 0x0002));
    LongOptions options = ImageOptions();
    // start begins at 1 so the check shows that BuildImageBytes sets it. With written bytes at
    // both ends, the image is all 10000H addresses from 0000H, so the record's last two bytes come
    // first and its first two come last.
    uint16_t start = 1;
    std::vector<uint8_t> bytes = BuildImageBytes(*image, options, start);
    ASSERT_EQ(bytes.size(), 0x10000u);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 4);
    EXPECT_EQ(bytes[2], 0xFF);
    EXPECT_EQ(bytes[0xFFFE], 1);
    EXPECT_EQ(bytes[0xFFFF], 2);
}

// With nothing written, WrittenRange fails and a plain image is empty. A checksum alone makes a
// one-byte image at its address, holding 0, since a sum of nothing is already zero.
TEST(MemoryImage, NothingWritten) {
    auto image = ImageOf({});
    uint16_t lowest = 0, highest = 0;
    EXPECT_FALSE(WrittenRange(*image, lowest, highest));
    uint16_t start = 0;
    EXPECT_TRUE(BuildImageBytes(*image, ImageOptions(), start).empty());
    LongOptions options = ImageOptions();
    options.checksum = true;
    options.checksumAddress = 0x7FF;
    EXPECT_EQ(BuildImageBytes(*image, options, start), std::vector<uint8_t>{0});
    EXPECT_EQ(start, 0x7FF);
}

// Program bytes sit at 0010H..0012H and 0020H..0021H. With no range, the image spans the written
// bytes and the checksum address together. 0010H..0021H is 12H bytes; reaching 07FFH gives 7F0H;
// starting at 0008H gives 1AH. A checksum at 0011H replaces a program byte.
TEST(MemoryImage, ChecksumMakesTheSumZero) {
    auto image = ImageOf({{0x10, {0x12, 0x34, 0x56}}, {0x20, {0xFF, 0xFF}}});
    struct Case {
        bool rangeGiven;
        uint16_t first, last;
        uint16_t checksumAddress;
        uint16_t start;
        size_t size;
    };
    const std::vector<Case> cases = {
        {true, 0, 0x7FF, 0x7FF, 0, 0x800},  // the last byte of a 2 KiB ROM
        {true, 0, 0x7FF, 0x11, 0, 0x800},   // over a byte of the program
        {false, 0, 0, 0x21, 0x10, 0x12},    // inside the written range
        {false, 0, 0, 0x7FF, 0x10, 0x7F0},  // beyond it: the image grows to it
        {false, 0, 0, 0x08, 0x08, 0x1A},    // before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checksumAddress);
        LongOptions options = ImageOptions();
        options.imageRangeGiven = c.rangeGiven;
        options.imageStart = c.first;
        options.imageEnd = c.last;
        options.checksum = true;
        options.checksumAddress = c.checksumAddress;
        uint16_t start = 0;
        std::vector<uint8_t> bytes = BuildImageBytes(*image, options, start);
        EXPECT_EQ(start, c.start);
        ASSERT_EQ(bytes.size(), c.size);
        // Starting the sum at 0u makes it unsigned, so the bytes add up without wrapping before
        // the modulo.
        EXPECT_EQ(std::accumulate(bytes.begin(), bytes.end(), 0u) % 256, 0u);
        // Every other byte is the program's or the fill.
        for (size_t i = 0; i < bytes.size(); ++i) {
            auto address = static_cast<uint16_t>(start + i);
            if (address == c.checksumAddress) continue;
            // Unwritten addresses must hold the FFH fill of ImageOptions' default.
            uint8_t expected = IsWritten(*image, address) ? image->bytes[address] : 0xFF;
            ASSERT_EQ(bytes[i], expected) << address;
        }
    }
}

// Writing 0100H..0103H and then 0102H..0103H overlaps first at 0102H; the later write at 0100H
// overlaps again. Only overlaps inside watchStart..watchEnd count, and the first one counted is
// kept. The whole space finds 0102H. A watch of 0100H alone skips 0102H and finds 0100H.
// 0104H..07FFH finds none, and firstOverlap reads 0.
TEST(MemoryImage, FirstOverlapInsideTheWatchedRange) {
    struct Case {
        uint16_t watchStart, watchEnd;
        bool found;
        uint16_t first;
    };
    // Written twice: 0102H..0103H, then 0100H; in that order.
    const std::vector<Case> cases = {
        {0, 0xFFFF, true, 0x102},
        {0x100, 0x100, true, 0x100},
        {0x104, 0x7FF, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.watchStart);
        // A fresh image for each case, since the overlap state lives in the image.
        MemoryImage image;
        image.watchStart = c.watchStart;
        image.watchEnd = c.watchEnd;
        const uint8_t first[] = {1, 2, 3, 4}, second[] = {9, 9}, third[] = {7};
        AddImageBytes(image, 0x100, first, 4);
        AddImageBytes(image, 0x102, second, 2);
        AddImageBytes(image, 0x100, third, 1);
        EXPECT_EQ(image.overlapFound, c.found);
        EXPECT_EQ(image.firstOverlap, c.first);
        EXPECT_EQ(image.bytes[0x100], 7);  // the later write wins
        EXPECT_EQ(image.bytes[0x102], 9);
    }
}

// Banks are 800H bytes, each a row of eight 256-byte pages, and only banks with a written byte get
// a row. Page 0000H is full. 0380H..0382H puts 3 in column +300, for 259 in bank 0. 0BFFH is +300
// of bank 1. The record at FFFFH fills bank 31's +700 page and wraps onto 0000H, which is already
// counted.
TEST(MemoryImage, PageMap) {
    std::vector<uint8_t> page(256, 0x55);
    auto image = ImageOf({{0x0000, page},
                          {0x0010, {1, 2}},  // twice written: counted once
                          {0x0380, {1, 2, 3}},
                          {0x0BFF, {1}},
                          {0xFFFF, {1, 2}}});
    const std::vector<std::string> expected = {
        "Page map: bytes written in each 256-byte page (full = 256, . = none)",
        "bank  start  +000  +100  +200  +300  +400  +500  +600  +700   bytes",
        "   0  0000H  full     .     .     3     .     .     .     .     259",
        "   1  0800H     .     .     .     1     .     .     .     .       1",
        "  31  F800H     .     .     .     .     .     .     .     1       1",
    };
    EXPECT_EQ(PageMapLines(*image), expected);
    EXPECT_EQ(PageMapLines(*ImageOf({})),
              std::vector<std::string>{"Page map: the program writes no byte"});
}

}  // namespace
