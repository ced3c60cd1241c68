// The record stream: held in memory while it fits in one 8 KiB block,
// spilled to a temporary file in whole blocks once it does not, and read back
// by ReadRecordByte, which always comes to an end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "driver/run.h"
#include "pass1_fixture.h"
#include "pass1/pass1.h"
#include "pass1/records.h"

namespace {

// A generated source and the stream it must give: `dbLines` lines of
// ".DB 1" (records 1 1 20) and `emptyLines` empty lines (record 20).
struct Generated {
    std::string source;
    std::vector<uint8_t> stream;
};

Generated DbLines(int dbLines, int emptyLines) {
    Generated g;
    for (int i = 0; i < dbLines; ++i) {
        g.source += ".DB " + std::to_string(i % 256) + "\r\n";
        g.stream.insert(g.stream.end(), {1, static_cast<uint8_t>(i % 256), 20});
    }
    for (int i = 0; i < emptyLines; ++i) {
        g.source += "\r\n";
        g.stream.push_back(20);
    }
    g.stream.push_back(27);
    return g;
}

// Lines of eight bytes each: 17 bytes of records a line.
Generated ListLines(int lines) {
    Generated g;
    for (int i = 0; i < lines; ++i) {
        g.source += ".DB";
        for (int b = 0; b < 8; ++b) {
            uint8_t value = static_cast<uint8_t>((i * 8 + b) % 251);
            g.source += (b == 0 ? " " : ",") + std::to_string(value);
            g.stream.insert(g.stream.end(), {1, value});
        }
        g.source += "\r\n";
        g.stream.push_back(20);
    }
    g.stream.push_back(27);
    return g;
}

uintmax_t TempFileSize(PassOneRun& p) { return StreamSize(p.state().records.file); }

TEST(RecordsTest, StreamOfOneBlockStaysInMemory) {
    Generated g = DbLines(2730, 1);  // 8,190 + 1 + the end record: 8,192 bytes
    ASSERT_EQ(g.stream.size(), 8192u);
    PassOneRun p(g.source);
    EXPECT_FALSE(p.state().records.created);
    EXPECT_FALSE(p.TempFileExists());
    EXPECT_EQ(p.stream, g.stream);
}

TEST(RecordsTest, OneByteMoreSpillsTwoWholeBlocks) {
    Generated g = DbLines(2730, 2);  // 8,193 bytes
    PassOneRun p(g.source);
    ASSERT_TRUE(p.TempFileExists());
    EXPECT_EQ(TempFileSize(p), 16384u);
    EXPECT_EQ(p.stream, g.stream);
    // The second block holds the end record, then stale bytes of the first.
    std::string disk = StreamBytes(p.state().records.file);
    ASSERT_EQ(disk.size(), 16384u);
    EXPECT_EQ(disk[8192], 27);
    EXPECT_EQ(std::vector<uint8_t>(disk.begin(), disk.begin() + 8192),
              std::vector<uint8_t>(g.stream.begin(), g.stream.begin() + 8192));
}

TEST(RecordsTest, LongStreamReadsBackThroughSeveralBlocks) {
    Generated g = ListLines(1500);  // 25,501 bytes: four blocks
    PassOneRun p(g.source);
    EXPECT_EQ(TempFileSize(p), 4u * 8192u);
    EXPECT_EQ(p.stream, g.stream);
    EXPECT_EQ(p.state().lineCount, 1500u);
}

// A file that ends early (as after a failed block write): the replay reads
// what there is, then only end records.
TEST(RecordsTest, ReadingAShortFileComesToAnEnd) {
    Generated g = ListLines(1500);
    for (uintmax_t cut : {uintmax_t{8192}, uintmax_t{8192 + 100}}) {
        SCOPED_TRACE(cut);
        TestRun run(g.source);
        AsmState& s = run.OpenSource();
        RunPassOne(s);
        s.inPassOne = false;
        ASSERT_EQ(ftruncate(s.records.file.fd, static_cast<off_t>(cut)), 0);
        std::vector<uint8_t> got = ReadStream(s, 100000);
        ASSERT_LE(got.size(), cut + 8);
        EXPECT_EQ(got.back(), 27);
        const size_t kept = std::min<size_t>(got.size() - 1, cut);
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + kept, g.stream.begin()));
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(ReadRecordByte(s), 27);
    }
}

// What the buffer and the spill file hold after a record of three bytes is
// written at `position`, whole (WriteRecord) or byte by byte.
struct AfterRecord {
    std::vector<uint8_t> buffer;
    std::vector<char> file;
    int position = 0;
};

AfterRecord WriteThreeBytesAt(int position, bool whole) {
    TestRun run("");
    AsmState& s = run.Start();
    for (int i = 0; i < kRecordBlock; ++i) s.records.buffer[i] = static_cast<uint8_t>(i % 7);
    s.records.position = position;
    if (whole) {
        WriteRecord(s, Record::Code2, 0xAA, 0xBB);
    } else {
        for (uint8_t byte : {Record::Code2, uint8_t{0xAA}, uint8_t{0xBB}}) WriteRecordByte(s, byte);
    }
    AfterRecord after;
    after.buffer.assign(s.records.buffer.begin(), s.records.buffer.end());
    after.position = s.records.position;
    if (s.records.created) {
        std::string bytes = StreamBytes(s.records.file);
        after.file.assign(bytes.begin(), bytes.end());
    }
    return after;
}

// A whole record spills where its bytes one by one would: not while it fits
// (up to the last byte of the block), else after the bytes that fit.
TEST(RecordsTest, WholeRecordSpillsWhereItsBytesWould) {
    for (int position : {0, kRecordBlock - 4, kRecordBlock - 3, kRecordBlock - 2,
                         kRecordBlock - 1, kRecordBlock}) {
        SCOPED_TRACE(position);
        AfterRecord whole = WriteThreeBytesAt(position, true);
        AfterRecord byByte = WriteThreeBytesAt(position, false);
        EXPECT_EQ(whole.position, byByte.position);
        EXPECT_EQ(whole.buffer, byByte.buffer);
        EXPECT_EQ(whole.file, byByte.file);
        EXPECT_EQ(whole.file.size(), position > kRecordBlock - 3 ? size_t{8192} : 0u);
    }
}

// Restores the file size limit and the signal it raises.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedHandler);
    }
};

// A block write cut short is "disk full" on the current line, the run goes
// on, and pass 2 still reaches an end of what was written.
TEST(RecordsTest, ShortBlockWriteReportsDiskFull) {
    Generated g = ListLines(1500);
    TestRun run(g.source);
    AsmState& s = run.OpenSource();
    testing::internal::CaptureStdout();
    {
        FileSizeLimit limit(8192 + 100);
        RunPassOne(s);
        s.inPassOne = false;
    }
    host::ConsoleFlush();
    std::string out = testing::internal::GetCapturedStdout();
    // The second block spills on line 964 (8,192 bytes / 17 a line + 1),
    // the third on line 1,446.
    EXPECT_EQ(out,
              " ***** disk full in line    964,column=  0\n"
              " ***** disk full in line   1446,column=  0\n");
    EXPECT_EQ(s.lineCount, 1500u);
    std::vector<uint8_t> got = ReadStream(s, 100000);
    EXPECT_LE(got.size(), 8192u + 100u + 8u);
    EXPECT_EQ(got.back(), 27);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 8192, g.stream.begin()));
}

// A block that spills for a line's own line end onto a full disk: the line
// itself has no diagnostics, and "disk full" goes with the next line.
TEST(RecordsTest, ShortWriteOfALineEndGoesWithTheNextLine) {
    Generated g = DbLines(2731, 1);  // line 2,731's line end is byte 8,193
    TestRun run(g.source);
    AsmState& s = run.OpenSource();
    testing::internal::CaptureStdout();
    {
        FileSizeLimit limit(100);
        RunPassOne(s);
        s.inPassOne = false;
    }
    host::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " ***** disk full in line   2732,column=  0\n");
}

// The data records of an Intel hexadecimal object file as an address map.
std::map<uint16_t, uint8_t> ReadIntelHex(const std::filesystem::path& path) {
    std::map<uint16_t, uint8_t> image;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    auto hex = [&line](size_t at) { return std::stoi(line.substr(at, 2), nullptr, 16); };
    while (std::getline(in, line)) {
        if (line.size() < 11 || line[0] != ':' || hex(7) != 0) continue;
        int count = hex(1);
        int address = hex(3) * 256 + hex(5);
        for (int i = 0; i < count; ++i)
            image[static_cast<uint16_t>(address + i)] = static_cast<uint8_t>(hex(9 + 2 * i));
    }
    return image;
}

// A program whose record stream spills to disk assembles to exactly the bytes
// it stands for, forward references included, and leaves no temporary file.
TEST(RecordsTest, SpilledProgramAssemblesEndToEnd) {
    std::string source;
    std::map<uint16_t, uint8_t> expected;
    uint16_t address = 0;
    std::vector<uint16_t> fwdPlaces;
    for (int i = 0; i < 1500; ++i) {
        if (i % 10 == 9) {
            source += " .DW FWD, *\r\n";
            fwdPlaces.push_back(address);
            expected[address + 2] = static_cast<uint8_t>(address >> 8);
            expected[address + 3] = static_cast<uint8_t>(address & 0xFF);
            address += 4;
            continue;
        }
        source += " .DB";
        for (int b = 0; b < 8; ++b) {
            uint8_t value = static_cast<uint8_t>((i * 8 + b) % 253);
            source += (b == 0 ? " " : ",") + std::to_string(value);
            expected[address++] = value;
        }
        source += "\r\n";
    }
    source += "FWD: .END\r\n";
    for (uint16_t place : fwdPlaces) {
        expected[place] = static_cast<uint8_t>(address >> 8);
        expected[place + 1] = static_cast<uint8_t>(address & 0xFF);
    }
    TestRun run(source);
    run.options().listingOn = false;
    testing::internal::CaptureStdout();
    RunAssembly(run.options(), run.names());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("001501 lines assembled"), std::string::npos) << out;
    EXPECT_NE(out.find("     0 Errors detected"), std::string::npos) << out;
    EXPECT_EQ(ReadIntelHex(run.dir() / "PROG.OBJ"), expected);
    EXPECT_EQ(EntriesOf(run.dir()), (std::vector<std::string>{"PROG.ASM", "PROG.LST", "PROG.OBJ"}));
}

}  // namespace
