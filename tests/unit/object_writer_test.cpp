#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass2/pass2.h"
#include "symbols/symbol.h"

namespace {

std::string Format(uint16_t address, const std::vector<uint8_t>& bytes, ObjectFormat format,
                   bool isEnd) {
    ObjectRecord record;
    record.loadAddress = address;
    for (uint8_t b : bytes) record.data[record.count++] = b;
    record.sum = 0x1234;  // whatever a record left behind; the format starts afresh
    std::array<char, kObjectLineCapacity> line{};
    size_t length = FormatObjectRecord(record, format, isEnd, line);
    EXPECT_EQ(record.count, 0);
    EXPECT_EQ(record.sum, 0);
    return std::string(line.data(), length);
}

TEST(ObjectRecord, LinesAndChecksums) {
    std::vector<uint8_t> sixteen;
    for (int i = 0; i < 16; ++i) sixteen.push_back(static_cast<uint8_t>(0xF0 + i));
    struct Case {
        const char* name;
        uint16_t address;
        std::vector<uint8_t> bytes;
        ObjectFormat format;
        bool isEnd;
        const char* line;
    };
    const Case cases[] = {
        {"Intel end, start 0", 0, {}, ObjectFormat::Intel, true, ":00000001FF\r\n"},
        {"Motorola end, start 0", 0, {}, ObjectFormat::Motorola, true, "S9030000FC\r\n"},
        {"Intel three bytes",
         0,
         {0x23, 0x05, 0x83},
         ObjectFormat::Intel,
         false,
         ":0300000023058352\r\n"},
        {"Motorola three bytes",
         0,
         {0x23, 0x05, 0x83},
         ObjectFormat::Motorola,
         false,
         "S10600002305834E\r\n"},
        {"Intel end carries the start", 0x8000, {}, ObjectFormat::Intel, true, ":008000017F\r\n"},
        {"Motorola end carries the start",
         0x0123,
         {},
         ObjectFormat::Motorola,
         true,
         "S9030123D8\r\n"},
        // A checksum whose sum is a multiple of 256.
        {"Intel zero checksum",
         0x0000,
         {0xFF, 0x01},
         ObjectFormat::Intel,
         false,
         ":02000000FF01FE\r\n"},
        {"Intel sixteen bytes", 0x07F0, sixteen, ObjectFormat::Intel, false,
         ":1007F000F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF81\r\n"},
        {"Motorola sixteen bytes", 0xFFF0, sixteen, ObjectFormat::Motorola, false,
         "S113FFF0F0F1F2F3F4F5F6F7F8F9FAFBFCFDFEFF85\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.address, c.bytes, c.format, c.isEnd), c.line);
    }
}

TEST(ObjectRecord, SegmentFileNames) {
    struct Case {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {".CODE", "CODE.SEG"},        {"TABLES", "TABLES.SEG"}, {"..X.Y", "X.Y.SEG"},
        {"ABCDEFGH", "ABCDEFGH.SEG"}, {"_DATA", "_DATA.SEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol segment;
        segment.name = Name8::From(c.name);
        EXPECT_EQ(SegmentFileName(segment), c.file);
    }
}

}  // namespace
