// Pass 2 on record streams that pass 1 never writes (lost steps), and whole
// runs for the listing's failures and for page sizes without sound meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/run.h"
#include "expr/expression.h"
#include "test_support.h"
#include "pass1/pass1.h"
#include "pass2/listing.h"
#include "pass2/pass2.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CountOf(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Replays `stream` as pass 1's record stream (held in memory; the rest of the
// buffer is zero, the no-operation record). Returns the console output.
std::string Replay(TestRun& run, const std::vector<uint8_t>& stream) {
    AsmState& state = run.Start();
    state.inPassOne = false;
    state.expr.exprList[0].code = ExprCode::ContinuedHeader;  // nothing kept
    std::copy(stream.begin(), stream.end(), state.records.buffer.begin());
    state.records.position = 0;
    testing::internal::CaptureStdout();
    RunPassTwo(state);
    host::ConsoleFlush();
    return testing::internal::GetCapturedStdout();
}

// A whole assembly of the run's source; returns the console output.
std::string Assemble(TestRun& run) {
    testing::internal::CaptureStdout();
    RunAssembly(run.options(), run.names());
    host::ConsoleFlush();
    return testing::internal::GetCapturedStdout();
}

constexpr const char* kLoss = "loss of sync between first and second passes\n";
constexpr const char* kFailure = "assembler failure\n";

TEST(PassTwoReplay, TypesOutOfStepAreReportedAndSkipped) {
    struct Case {
        uint8_t type;
        const char* line;
    };
    // 14 and the reserved 21 and 22 are out of step, as are the negative
    // bytes and the end of a source never entered; 37..127 are no record type.
    const Case cases[] = {{14, kLoss},  {21, kLoss},  {22, kLoss},    {128, kLoss},
                          {255, kLoss}, {35, kLoss},  {37, kFailure}, {127, kFailure}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        TestRun run("NOP\r\n");
        // The bad byte, then one code byte and the line: the replay goes on.
        std::string console = Replay(run, {c.type, 1, 0x00, 20, 27});
        EXPECT_EQ(console, c.line);
        EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":0100000000FF\r\n:00000001FF\r\n");
        EXPECT_EQ(ReadFile(run.dir() / "PROG.LST"), "000001 0000 00               NOP\r\n\r\n\f");
    }
}

TEST(PassTwoReplay, StreamWithoutEndRecordEnds) {
    TestRun run("NOP\r\n");
    // No record 27: the buffer runs out and the reader delivers the end.
    std::string console = Replay(run, {1, 0x00, 20});
    EXPECT_EQ(console, "");
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":0100000000FF\r\n:00000001FF\r\n");
}

TEST(PassTwoReplay, MoreThanEightPendingBytesKeepEightInTheListing) {
    TestRun run("X\r\n");
    Replay(run, {8, 1, 2, 3, 4, 5, 6, 7, 8, 3, 9, 10, 11, 20, 27});
    EXPECT_EQ(ReadFile(run.dir() / "PROG.LST"), "000001 0000 0102030405060708 X\r\n\r\n\f");
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"),
              ":0B0000000102030405060708090A0BB3\r\n:00000001FF\r\n");
}

TEST(PassTwoReplay, SwitchToUndeclaredSegmentIsOutOfStep) {
    TestRun run("NOP\r\n");
    std::string console = Replay(run, {17, 5, 1, 0x00, 20, 27});
    EXPECT_EQ(console, kLoss);
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":0100000000FF\r\n:00000001FF\r\n");
}

TEST(PassTwoReplay, DiagnosticsWithoutALineAreStillReported) {
    TestRun run("");
    run.options().symbolTableWanted = false;
    // A recorded warning at column 3 and no line end before the end record.
    Replay(run, {26, 7, 3, 27});
    EXPECT_EQ(run.state().listing.diagnosticTotal, 1);
    EXPECT_EQ(
        ReadFile(run.dir() / "PROG.LST"),
        "\r\n" + std::string(31, ' ') + "^\r\n  *****  Warning  ***** unnecessary expressions\r\n");
}

// Listed lines of every length, with TABs, other control characters and
// high bytes in their text, across source blocks and listing buffers: each
// line comes out as its prefix, its text and its CR LF. A first line of each
// length in turn moves the rest, so that a block or the buffer ends at every
// place in and around a line end.
constexpr size_t kListedLineCount = 1500;  // some 16 listing buffers

std::string ListedLines(size_t firstLength, std::string& expected) {
    // Every other line has no control characters and is searched in whole
    // words, the last of which ends with the last byte of the text.
    const std::string plain = "AB ;x.\t\x7F\x80\xFF";
    const std::string mixed = plain + "\x01\x08\x1B";
    std::string source;
    expected.clear();
    for (size_t i = 0; i < kListedLineCount; ++i) {
        size_t length = i % 2 == 0 ? i % 12 * 8 + 7 : i * 37 % 101;
        if (i == 0) length = firstLength;
        const std::string& alphabet = i % 2 == 0 ? plain : mixed;
        std::string text;
        for (size_t k = 0; k < length; ++k) text += alphabet[(i * 7 + k * 13) % alphabet.size()];
        if (!text.empty() && static_cast<unsigned char>(text[0]) < 32) text[0] = 'Z';
        source += text + "\r\n";
        // Control characters after a line end are taken with it, before the
        // next line's number.
        if (i % 5 == 1) {
            source += "\x01\x1B";
            text += "\r\n\x01\x1B";
        } else {
            text += "\r\n";
        }
        char number[24];
        std::snprintf(number, sizeof number, "%06zu", i + 1);
        expected += std::string(number) + " 0000" + std::string(18, ' ') + text;
    }
    expected += "\r\n";  // the end of the listing
    return source;
}

TEST(PassTwoReplay, ListedLinesAcrossBlocksAndBuffers) {
    for (size_t first = 0; first < 104; ++first) {
        SCOPED_TRACE(first);
        std::string expected;
        TestRun run(ListedLines(first, expected));
        run.options().symbolTableWanted = false;
        run.options().pageHeight = 32000;
        std::vector<uint8_t> stream(kListedLineCount, Record::LineListed);
        stream.push_back(Record::End);
        Replay(run, stream);
        std::string listing = ReadFile(run.dir() / "PROG.LST");
        ASSERT_EQ(listing.size(), expected.size());
        ASSERT_TRUE(listing == expected);
    }
}

TEST(PassTwoRun, TemporaryFilesAreReplayedAndClosed) {
    // 3,000 forward jumps: 9,000 bytes of records and 6,000 kept elements.
    std::string source;
    for (int i = 0; i < 3000; ++i) source += "        JMP     FWD\r\n";
    source += "FWD:    NOP\r\n";
    TestRun run(source);
    run.options().listingEnabled = false;
    AsmState& state = run.OpenSource();
    RunPassOne(state);
    state.inPassOne = false;
    ASSERT_TRUE(state.records.created);
    ASSERT_TRUE(state.expr.exprFileCreated);
    // Both temporary files exist, spilled, but have no name.
    EXPECT_GT(StreamSize(state.records.file), 0u);
    EXPECT_GT(StreamSize(state.expr.expressionFile), 0u);
    EXPECT_EQ(EntriesOf(run.dir()), std::vector<std::string>{"PROG.ASM"});
    RunPassTwo(state);
    EXPECT_FALSE(state.records.file.IsOpen());
    EXPECT_FALSE(state.expr.expressionFile.IsOpen());
    EXPECT_EQ(EntriesOf(run.dir()), (std::vector<std::string>{"PROG.ASM", "PROG.OBJ"}));
    // FWD = 6000 = 1770H: each jump is E4 70; 6,001 bytes in 376 records.
    std::string object = ReadFile(run.dir() / "PROG.OBJ");
    EXPECT_EQ(object.substr(0, 45), ":10000000E470E470E470E470E470E470E470E47050\r\n");
    EXPECT_EQ(CountOf(object, "\r\n"), 377u);
    EXPECT_EQ(CountOf(object, "E470"), 3000u);
    EXPECT_NE(object.find(":011770000078\r\n:00000001FF\r\n"), std::string::npos);
}

TEST(PassTwoListing, DiagnosticTotalSaturates) {
    TestRun run("");
    AsmState& state = run.Start();
    state.listing.diagnosticTotal = INT16_MAX - 1;
    ReportError(state.diagnostics, static_cast<uint8_t>(7 + kRepeatedMark), 0);
    ReportError(state.diagnostics, static_cast<uint8_t>(7 + kRepeatedMark), 0);
    ReportPassTwoDiagnostics(state);
    EXPECT_EQ(state.listing.diagnosticTotal, INT16_MAX);
    EXPECT_EQ(state.diagnostics.errorCount, 0);
}

TEST(PassTwoListing, DiskFullIsReportedAndTheRunGoesOn) {
    TestRun run("        NOP\r\n");
    run.names().listName.Assign("/dev/full");
    std::string console = Assemble(run);
    EXPECT_NE(console.find("second pass\ndisk full cannot finish listing\n000001 lines"),
              std::string::npos)
        << console;
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":0100000000FF\r\n:00000001FF\r\n");
}

TEST(PassTwoListing, ListingThatCannotBeCreatedIsDiagnostic42) {
    TestRun run("        NOP\r\n        NOP\r\n");
    run.names().listName.Assign("nodir/PROG.LST");
    std::string console = Assemble(run);
    EXPECT_NE(console.find("second pass\ncannot open listing file on line:000001 column:0\n"
                           "000002 lines assembled\n     1 Errors detected\n"),
              std::string::npos)
        << console;
    EXPECT_FALSE(std::filesystem::exists(run.dir() / "nodir"));
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":020000000000FE\r\n:00000001FF\r\n");
}

TEST(PassTwoListing, SymbolFileThatCannotBeCreatedIsDiagnostic42) {
    TestRun run("HERE:   NOP\r\n");
    run.options().symbolFileWanted = true;
    run.names().symName.Assign("nodir/PROG.sym");
    std::string console = Assemble(run);
    EXPECT_NE(console.find("cannot open listing file on line:000001 column:0\n"),
              std::string::npos);
    std::string listing = ReadFile(run.dir() / "PROG.LST");
    EXPECT_EQ(listing,
              "000001 0000 00               HERE:   NOP\r\n"
              "  ******  Error  ****** cannot open listing file\r\n"
              "\r\n\fHERE    =0000  \r\n");
}

// Page heights and widths that leave no room must end with a finite listing.
TEST(PassTwoListing, PageSizesWithoutRoomTerminate) {
    struct Case {
        const char* name;
        int16_t height;
        int16_t width;
        bool title;
        size_t formFeeds;
    };
    // Four source lines, the final line end, the symbol page and, with room for
    // one row only, its one line of three entries: seven page breaks.
    const Case cases[] = {
        // No title: every line end starts a page.
        {"height 1, no title", 1, 132, false, 7},
        {"height 0, no title", 0, 132, false, 7},
        {"height -7, no title", -7, 132, false, 7},
        // With a title: a page is the title and one line.
        {"height 1, title", 1, 132, true, 7},
        {"height 2, title", 2, 132, true, 7},
        // Width below 16: one column, 65 rows.
        {"width 0", 66, 0, false, 1},
        {"width -20", 66, -20, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = "P1X:    NOP\r\nQ1X:    NOP\r\nR1X:    NOP\r\n";
        source = (c.title ? "        .TITLE \"T\"\r\n" : "        .NULL\r\n") + source;
        TestRun run(source);
        run.options().pageHeight = c.height;
        run.options().pageWidth = c.width;
        Assemble(run);
        std::string listing = ReadFile(run.dir() / "PROG.LST");
        EXPECT_EQ(CountOf(listing, "\f"), c.formFeeds) << listing;
        // Each symbol is listed once, on a line of its own when one column fits.
        for (const char* entry : {"P1X     =0000  ", "Q1X     =0001  ", "R1X     =0002  "}) {
            EXPECT_EQ(CountOf(listing, entry), 1u) << entry;
        }
        if (c.width < 16) {
            EXPECT_EQ(CountOf(listing, "=0000  Q1X"), 0u);
        }
    }
}

}  // namespace
