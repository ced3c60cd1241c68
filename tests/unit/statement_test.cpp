// The statement loop: labels, dispatch, the leftover check, the line-end
// records and the console echo of pass-1 diagnostics.
#include <gtest/gtest.h>

#include "pass1_fixture.h"
#include "base/kinds.h"
#include "pass1/pass1.h"
#include "source/scanner.h"

namespace {

struct StreamCase {
    const char* source;
    std::vector<uint8_t> expected;
    int16_t machineLevel = 1;
    bool listingOn = true;
};

// Sources whose diagnostics matter start with an empty line: from the second
// line on, a column is the count of characters read on the line.
TEST(StatementTest, RecordsOfWholeLines) {
    const StreamCase cases[] = {
        {"MOV A,#FWD\r\nFWD: NOP\r\n", Bytes({28, 0x23, 20, 1, 0x00, 20, 27})},
        {"MOV A,#5\r\n", Bytes({2, 0x23, 0x05, 20, 27})},
        {"\r\nHERE:\r\n", Bytes({20, 20, 27})},
        {"\r\nLOOP NOP\r\n", Bytes({20, 3, 0, 0, 0, 26, 20, 4, 20, 27})},
        {"\r\nFOO\r\n", Bytes({20, 3, 0, 0, 0, 26, 20, 3, 20, 27})},
        {"\r\n.TITLE 5 6\r\n", Bytes({20, 26, 17, 8, 26, 7, 10, 20, 27})},
        {"\r\nNOP 5\r\n", Bytes({20, 1, 0x00, 26, 7, 5, 20, 27})},
        // Operator words as opcodes: the character form, and AND without
        // an .OPDEF of "AND.....", are undefined opcodes.
        {"\r\n& 5\r\n", Bytes({20, 3, 0, 0, 0, 26, 20, 1, 20, 27})},
        {"\r\nAND A,#5\r\n", Bytes({20, 3, 0, 0, 0, 26, 20, 3, 20, 27})},
        {".OPDEF AND.....,ANL\r\nAND A,#5\r\n", Bytes({20, 2, 0x53, 0x05, 20, 27})},
        {".OPDEF SHL.....,RL\r\nSHL A\r\n", Bytes({20, 1, 0xE7, 20, 27})},
        {"START: .DB 1\r\nSTART: .DB 2\r\n", Bytes({1, 1, 20, 1, 2, 26, 12, 1, 20, 27})},
        // Machine level 0: every statement that starts with a name draws 45
        // after its handler; a line of labels or an empty line does not.
        {"\r\nX: Y:\r\n", Bytes({20, 20, 27}), 0},
        {".DB 1\r\nNOP\r\n", Bytes({1, 1, 26, 45, 0, 20, 1, 0, 26, 45, 0, 20, 27}), 0},
        {"\r\nFOO\r\n", Bytes({20, 3, 0, 0, 0, 26, 20, 3, 26, 45, 0, 20, 27}), 0},
        // Listing off: lines end with 24, a line with diagnostics with 20.
        {"\r\n.DB 1\r\n", Bytes({24, 1, 1, 24, 27}), 1, false},
        {"\r\nFOO\r\n", Bytes({24, 3, 0, 0, 0, 26, 20, 3, 20, 27}), 1, false},
        // A line is listed only if the listing was on at the end of the
        // previous line and at the end of this one.
        {"\r\n.COMMAND -L\r\n.DB 1\r\n.COMMAND +L\r\n.DB 2\r\n",
         Bytes({20, 24, 1, 1, 24, 24, 1, 2, 20, 27})},
        // A source without a final line end still ends its last line.
        {".DB 3", Bytes({1, 3, 20, 27})},
        {"", Bytes({27})},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source, c.machineLevel, c.listingOn);
        EXPECT_EQ(p.stream, c.expected);
        EXPECT_FALSE(p.TempFileExists());
    }
}

TEST(StatementTest, LineCountAndLabelAddresses) {
    PassOneRun p("LA: LB:\r\n.ORG 10H\r\nLC: .DB 1,2\r\nLD:\r\n");
    EXPECT_EQ(p.state().lineCount, 4u);
    EXPECT_EQ(p.Sym("LA").value, 0);
    EXPECT_EQ(p.Sym("LB").value, 0);
    EXPECT_EQ(p.Sym("LC").value, 0x10);
    EXPECT_EQ(p.Sym("LD").value, 0x12);
    EXPECT_TRUE(p.Sym("LD").known);
    EXPECT_TRUE(p.Sym("LD").listed);
    EXPECT_FALSE(p.Sym("LD").redefinable);
    EXPECT_EQ(p.Sym("LD").kind, Kind::UserSymbol);
}

// A line that starts with blanks (a TAB, as most do) is a line even when
// the source ends behind the blanks; at the very start of the source they
// make no line. Labels and diagnostics behind the blanks keep their columns.
TEST(StatementTest, LinesThatStartWithBlanks) {
    struct Case {
        const char* source;
        uint32_t lines;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {"\tNOP\r\n", 1, Bytes({1, 0, 20, 27})},
        {"\tNOP\r\n\t\t", 2, Bytes({1, 0, 20, 20, 27})},
        {"\tNOP\r\n \t; note", 2, Bytes({1, 0, 20, 20, 27})},
        {"\tNOP\r\n; note", 2, Bytes({1, 0, 20, 20, 27})},
        {"\t\t", 0, Bytes({27})},
        {"\r\n\t\tFOO\r\n", 2, Bytes({20, 3, 0, 0, 0, 26, 20, 5, 20, 27})},
        {"\r\n \x01 NOP\r\n", 2, Bytes({20, 1, 0, 26, 30, 1, 20, 27})},
        {"\r\n\tL1:\tL2: NOP\r\n\tL1:", 3, Bytes({20, 1, 0, 20, 26, 12, 2, 20, 27})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source);
        EXPECT_EQ(p.state().lineCount, c.lines);
        EXPECT_EQ(p.stream, c.expected);
    }
}

TEST(StatementTest, SecondDefinitionOfLabelKeepsTheFirst) {
    PassOneRun p("START: NOP\r\nSTART: NOP\r\n");
    EXPECT_EQ(p.Sym("START").value, 0);
    EXPECT_EQ(p.stream, Bytes({1, 0, 20, 1, 0, 26, 12, 1, 20, 27}));
}

TEST(StatementTest, ThirtyThirdLabelIsDropped) {
    std::string line;
    for (int i = 1; i <= 33; ++i) line += "L" + std::to_string(100 + i) + ": ";
    // The 33rd label is reported at the column of its colon.
    const int colon = static_cast<int>(line.rfind(':')) + 1;
    PassOneRun p("\r\n" + line + "\r\n");
    EXPECT_EQ(p.stream, Bytes({20, 26, 8, colon, 20, 27}));
    EXPECT_TRUE(p.Sym("L132").defined);
    EXPECT_FALSE(p.Sym("L133").defined);
}

TEST(StatementTest, LeftoverIsSkippedToTheLineEndOnly) {
    PassOneRun p("\r\nNOP 1 2 3\r\n.DB 9\r\n");
    EXPECT_EQ(p.state().lineCount, 3u);
    EXPECT_EQ(p.stream, Bytes({20, 1, 0, 26, 7, 5, 20, 1, 9, 20, 27}));
}

TEST(StatementTest, ConsoleEchoOfPassOneDiagnostics) {
    testing::internal::CaptureStdout();
    {
        PassOneRun p("\r\n\r\n       FOO\r\n\r\n.TITLE 5 6\r\n");
    }
    host::ConsoleFlush();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              " ***** undefined opcode in line      3,column= 10\n"
              " ***** improper element in expression in line      5,column=  8\n"
              " ***** unnecessary expressions in line      5,column= 10\n");
}

TEST(StatementTest, NoEchoWhenEchoIsOff) {
    TestRun run("FOO\r\n");
    AsmState& s = run.Start();
    s.pass1.echoPassOne = false;
    testing::internal::CaptureStdout();
    NextToken(s);
    CollectLabels(s);
    ProcessStatement(s);
    FinishLine(s);
    host::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The diagnostic record is written all the same.
    EXPECT_EQ(s.records.position, 8);
    EXPECT_EQ(s.records.buffer[4], 26);
    EXPECT_EQ(s.records.buffer[5], 20);
}

}  // namespace
