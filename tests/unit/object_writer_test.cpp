/*
 * Tests object-file output: single Intel hex and Motorola S-record lines with their checksums, how
 * pass 2 splits its code into lines at 16 bytes and at FFFFH, and the file names of segments.
 * Format fills an ObjectRecord and formats it alone. ObjectOfCode writes a record stream straight
 * into the assembler's record buffer, replays it through RunPassTwo and reads PROG.OBJ back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "expr/expression.h"
#include "pass2/pass2.h"
#include "symbols/symbol.h"
#include "test_support.h"

namespace {

// FormatObjectRecord returns the line's length and empties the record, which the check on count
// confirms.
std::string Format(uint16_t address, const std::vector<uint8_t>& bytes, ObjectFormat format,
                   bool isEnd) {
    ObjectRecord record;
    record.loadAddress = address;
    for (uint8_t b : bytes) record.data[record.count++] = b;
    std::array<char, kObjectLineCapacity> line{};
    size_t length = FormatObjectRecord(record, format, isEnd, line);
    EXPECT_EQ(record.count, 0);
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
    // Intel sums count, address, type and data and takes the two's complement:
    // 03+00+00+00+23+05+83 = AEH gives 52H. Motorola's count covers address and checksum bytes
    // too, and it takes the one's complement: 06+00+00+23+05+83 = B1H gives 4EH, and the end
    // record S903 0000 gives FCH.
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

// The object file of a replay that sets the address to `origin` and then
// emits code records of the given lengths (bytes 10H, 11H, ... in turn),
// each on a line of its own, without a listing.
std::string ObjectOfCode(uint16_t origin, const std::vector<uint8_t>& lengths,
                         ObjectFormat format) {
    // Origin comes first with the address high byte first. Each code record is then its length,
    // its bytes and LineNotListed, and End closes the stream.
    std::vector<uint8_t> stream = {Record::Origin, static_cast<uint8_t>(origin >> 8),
                                   static_cast<uint8_t>(origin & 0xFF)};
    uint8_t next = 0x10;
    for (uint8_t length : lengths) {
        stream.push_back(length);
        for (uint8_t i = 0; i < length; ++i) stream.push_back(next++);
        stream.push_back(Record::LineNotListed);
    }
    stream.push_back(Record::End);
    TestRun run("");
    run.options().listingEnabled = false;
    AsmState& state = run.Start();
    state.options.objectFormat = format;
    state.inPassOne = false;
    state.expr.exprList[0].code = ExprCode::ContinuedHeader;  // nothing kept
    std::copy(stream.begin(), stream.end(), state.records.buffer.begin());
    // Position 0 makes RunPassTwo replay from the stream's first byte.
    state.records.position = 0;
    RunPassTwo(state);
    std::ifstream in(run.dir() / "PROG.OBJ", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A record never loads past FFFFH: it ends there, and the next byte starts
// a record at 0000H, whether the bytes come as whole code records or one by
// one, and whether the record started at its code record or inside one.
TEST(ObjectRecord, RecordsEndAtFFFFH) {
    struct Case {
        const char* name;
        uint16_t origin;
        std::vector<uint8_t> lengths;
        ObjectFormat format;
        const char* object;
    };
    const ObjectFormat intel = ObjectFormat::Intel;
    // A line holds at most 16 bytes and never crosses FFFFH. At FFF0H sixteen bytes fit exactly;
    // at FFF1H only fifteen (0FH). From FFECH, the 24 bytes split as 16 up to FFFBH, then 4 to
    // FFFFH, then 4 from 0000H, though the splits fall inside code records.
    const Case cases[] = {
        {"eight bytes below 10000H",
         0xFFF8,
         {8, 8},
         intel,
         ":08FFF800101112131415161765\r\n:0800000018191A1B1C1D1E1F1C\r\n:00000001FF\r\n"},
        {"one byte at FFFFH",
         0xFFFF,
         {2},
         intel,
         ":01FFFF0010F1\r\n:0100000011EE\r\n:00000001FF\r\n"},
        {"FFF0H still takes sixteen",
         0xFFF0,
         {8, 8, 1},
         intel,
         ":10FFF000101112131415161718191A1B1C1D1E1F89\r\n:0100000020DF\r\n:00000001FF\r\n"},
        {"FFF1H takes fifteen",
         0xFFF1,
         {8, 8},
         intel,
         ":0FFFF100101112131415161718191A1B1C1D1EA8\r\n:010000001FE0\r\n:00000001FF\r\n"},
        {"a record started inside a code record",
         0xFFEC,
         {4, 8, 8, 4},
         intel,
         ":10FFEC00101112131415161718191A1B1C1D1E1F8D\r\n:04FFFC00202122237B\r\n"
         ":040000002425262766\r\n:00000001FF\r\n"},
        {"Motorola alike",
         0xFFFE,
         {4},
         ObjectFormat::Motorola,
         "S105FFFE1011DC\r\nS10500001213D5\r\nS9030000FC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectOfCode(c.origin, c.lengths, c.format), c.object);
    }
}

TEST(ObjectRecord, SegmentFileNames) {
    struct Case {
        const char* name;
        const char* file;
    };
    // Leading dots are dropped, inner dots and underscores are kept, and .SEG is appended: ..X.Y
    // gives X.Y.SEG.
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
