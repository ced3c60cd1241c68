// The directives: their records, their effects on symbols, counters and
// segments, and their error paths, none of which may swallow a line end.
#include <gtest/gtest.h>

#include "pass1_fixture.h"
#include "base/kinds.h"

namespace {

// Walks the stream record by record and counts the records that stand for a
// source line (20 and 24).
int CountSourceLineEnds(const std::vector<uint8_t>& stream) {
    int count = 0;
    for (size_t i = 0; i < stream.size(); i += 1 + RecordFieldCount(stream[i]))
        if (stream[i] == Record::LineListed || stream[i] == Record::LineNotListed) ++count;
    return count;
}

struct StreamCase {
    const char* source;
    std::vector<uint8_t> expected;
};

TEST(DirectivesTest, RecordsOfDirectives) {
    const StreamCase cases[] = {
        {"START: .ORG 100H\r\n", Bytes({15, 0x01, 0x00, 20, 27})},
        {".ORG 100H\r\n.DS 10\r\n", Bytes({15, 0x01, 0x00, 20, 16, 0x01, 0x0A, 20, 27})},
        {".ORG 100H\r\n.RS 4\r\n", Bytes({15, 0x01, 0x00, 20, 18, 0x01, 0x04, 20, 27})},
        {".ORG 20H\r\n.DS -2\r\n", Bytes({15, 0x00, 0x20, 20, 16, 0x00, 0x1E, 20, 27})},
        {".ORG 100H\r\n.PAGE\r\n", Bytes({15, 0x01, 0x00, 20, 15, 0x02, 0x00, 20, 27})},
        {".ORG 0FFH\r\n.PAGE\r\n", Bytes({15, 0x00, 0xFF, 20, 15, 0x01, 0x00, 20, 27})},
        {".ORG 0FF80H\r\n.PAGE\r\n", Bytes({15, 0xFF, 0x80, 20, 15, 0x00, 0x00, 20, 27})},
        {"\r\n.DB 1, \"AB\", 300\r\n",
         Bytes({20, 1, 1, 1, 0x41, 1, 0x42, 1, 0x2C, 26, 36, 0, 20, 27})},
        {".DB \"\"\r\n", Bytes({20, 27})},
        {".DB -1, -128, 255\r\n", Bytes({1, 0xFF, 1, 0x80, 1, 0xFF, 20, 27})},
        {"\r\n.DB -129\r\n", Bytes({20, 1, 0x7F, 26, 36, 0, 20, 27})},
        {".DW 1234H\r\n", Bytes({2, 0x12, 0x34, 20, 27})},
        {".DRW 1234H\r\n", Bytes({2, 0x34, 0x12, 20, 27})},
        // Deferred items: one record each, no bytes yet.
        {".DB F\r\n.DW F\r\n.DRW F\r\nF:\r\n", Bytes({9, 20, 10, 20, 11, 20, 20, 27})},
        {".EQU X, 5\r\n", Bytes({13, 0, 5, 20, 27})},
        {".EQU Z, W + 1\r\nW:\r\n", Bytes({12, 20, 20, 27})},
        {"U: V: .CEQU 7\r\n", Bytes({13, 0, 7, 20, 27})},
        {"\r\n.EJECT\r\n.DB 1\r\n", Bytes({20, 23, 24, 1, 1, 20, 27})},
        {".NULL FOO BAR, 3 *\r\n", Bytes({20, 27})},
        {".SEGMENT DATA, 1000H\r\nDATA\r\n.DB 1\r\n.CODE\r\n",
         Bytes({20, 17, 1, 20, 1, 1, 20, 17, 0, 20, 27})},
        {".END 0\r\nFOO\r\n", Bytes({20, 27})},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source);
        EXPECT_EQ(p.stream, c.expected);
    }
}

TEST(DirectivesTest, DataListsBreakIntoListingLines) {
    std::vector<uint8_t> db20;
    for (int i = 1; i <= 20; ++i) {
        db20.insert(db20.end(), {1, static_cast<uint8_t>(i)});
        if (i == 8) db20.push_back(20);   // the line's own line end
        if (i == 16) db20.push_back(19);  // a continuation line
    }
    db20.insert(db20.end(), {19, 27});

    std::vector<uint8_t> dw5;
    for (int i = 1; i <= 5; ++i) {
        dw5.insert(dw5.end(), {2, 0, static_cast<uint8_t>(i)});
        if (i == 4) dw5.push_back(20);
    }
    dw5.insert(dw5.end(), {19, 27});

    // With the listing off, the line's own end is 24 and the rest are 25.
    std::vector<uint8_t> db9off{24};
    for (int i = 1; i <= 9; ++i) {
        db9off.insert(db9off.end(), {1, static_cast<uint8_t>(i)});
        if (i == 8) db9off.push_back(24);
    }
    db9off.insert(db9off.end(), {25, 27});

    // A string counts by its characters.
    std::vector<uint8_t> str{20};
    for (int i = 0; i < 10; ++i) {
        str.insert(str.end(), {1, static_cast<uint8_t>('A' + i)});
        if (i == 7) str.push_back(20);
    }
    str.insert(str.end(), {1, 0x2C, 26, 36, 0, 19, 27});

    // A diagnostic raised before the first break makes that line end 20
    // even with the listing off.
    std::vector<uint8_t> diagOff{24, 1, 0x2C};
    for (int i = 2; i <= 9; ++i) {
        diagOff.insert(diagOff.end(), {1, static_cast<uint8_t>(i)});
        if (i == 8) diagOff.push_back(20);
    }
    diagOff.insert(diagOff.end(), {26, 36, 0, 25, 27});

    struct Case {
        std::string source;
        std::vector<uint8_t> expected;
        bool listingOn;
    };
    const Case cases[] = {
        {".DB 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20\r\n", db20, true},
        {".DW 1,2,3,4,5\r\n", dw5, true},
        {"\r\n.DB 1,2,3,4,5,6,7,8,9\r\n", db9off, false},
        {"\r\n.DB \"ABCDEFGHIJ\", 300\r\n", str, true},
        {"\r\n.DB 300,2,3,4,5,6,7,8,9\r\n", diagOff, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source, 1, c.listingOn);
        EXPECT_EQ(p.stream, c.expected);
        EXPECT_EQ(CountSourceLineEnds(p.stream), static_cast<int>(p.state().lineCount));
    }
}

TEST(DirectivesTest, LocationCounterAndLabels) {
    struct Case {
        const char* source;
        const char* label;
        int16_t labelValue;
        uint16_t counter;
    };
    const Case cases[] = {
        {"START: .ORG 100H\r\n", "START", 0x100, 0x100},
        {".ORG 20H\r\nHERE: .DS 10\r\n", "HERE", 0x20, 0x2A},
        {".ORG 20H\r\nHERE: .DS -2\r\n", "HERE", 0x20, 0x1E},
        {".ORG 0F0H\r\nP: .PAGE\r\n", "P", 0x100, 0x100},
        {".ORG 10H\r\nD: .DB 1, \"XYZ\", \"\"\r\n", "D", 0x10, 0x14},
        {".ORG 10H\r\nD: .DW 1, 2\r\n.DRW 3\r\n", "D", 0x10, 0x16},
        {".ORG 10H\r\nL: FOO\r\n", "L", 0x10, 0x13},
        {".ORG 30H\r\nP: .EQU Q, 7\r\n", "P", 0x30, 0x30},
        {".ORG 30H\r\nE: .EJECT\r\n", "E", 0x30, 0x30},
        // .ORG that pass 1 cannot evaluate changes nothing.
        {".ORG 30H\r\nO: .ORG X\r\nX:\r\n", "O", 0x30, 0x30},
        {".ORG 30H\r\nR: .DS X\r\nX:\r\n", "R", 0x30, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source);
        EXPECT_EQ(p.Sym(c.label).value, c.labelValue);
        EXPECT_EQ(p.state().pass1.locationCounter, c.counter);
        // Nothing of an expression that a directive could not use is kept.
        EXPECT_EQ(p.state().expr.exprCount, 0);
    }
}

TEST(DirectivesTest, EquatesDefineTheirSymbols) {
    {
        PassOneRun p("\r\n.EQU X, 5\r\n.EQU X, 6\r\n");
        EXPECT_EQ(p.Sym("X").value, 5);
        EXPECT_EQ(p.stream, Bytes({20, 13, 0, 5, 20, 13, 0, 6, 26, 12, 6, 20, 27}));
    }
    {
        PassOneRun p(".ORG 30H\r\nP: .EQU Q, 7\r\n");
        EXPECT_EQ(p.Sym("P").value, 0x30);
        EXPECT_EQ(p.Sym("Q").value, 7);
        EXPECT_TRUE(p.Sym("Q").listed);
        EXPECT_FALSE(p.Sym("Q").redefinable);
    }
    {
        PassOneRun p(".SET Y, 1\r\n.SET Y, 2\r\n");
        EXPECT_EQ(p.Sym("Y").value, 2);
        EXPECT_TRUE(p.Sym("Y").redefinable);
    }
    {
        PassOneRun p("U: V: .CEQU 7\r\nW: .CSET 8\r\nW: .CSET 9\r\n");
        EXPECT_EQ(p.Sym("U").value, 7);
        EXPECT_EQ(p.Sym("V").value, 7);
        EXPECT_FALSE(p.Sym("V").redefinable);
        EXPECT_EQ(p.Sym("W").value, 9);
    }
    {
        // A deferred equate: defined, not known, not listed; an expression
        // that uses it is deferred too; the assign element follows.
        PassOneRun p(".EQU Z, W + 1\r\n.DB Z\r\nW: .CSET 3\r\n");
        Symbol& z = p.Sym("Z");
        EXPECT_TRUE(z.defined);
        EXPECT_FALSE(z.known);
        EXPECT_FALSE(z.listed);
        EXPECT_EQ(p.stream, Bytes({12, 20, 9, 20, 13, 0, 3, 20, 27}));
    }
    {
        // Pending labels of a deferred .CEQU; a defined one draws 27.
        PassOneRun p("\r\nK: .CEQU 1\r\nK: M: .CEQU LATER\r\nLATER:\r\n");
        EXPECT_EQ(p.Sym("K").value, 1);
        EXPECT_TRUE(p.Sym("K").known);
        EXPECT_TRUE(p.Sym("M").defined);
        EXPECT_FALSE(p.Sym("M").known);
        ASSERT_GE(p.stream.size(), 9u);
        EXPECT_EQ(std::vector<uint8_t>(p.stream.begin() + 5, p.stream.begin() + 9),
                  Bytes({12, 26, 27, 19}));
    }
}

TEST(DirectivesTest, EquateNameErrorsSkipTheRestOfTheirLineOnly) {
    struct Case {
        const char* line;
        uint8_t code;
        uint8_t column;
    };
    const Case cases[] = {
        {".EQU 5, 6", 27, 6},   // a number is no name
        {".EQU A, 6", 27, 6},   // a register word
        {".SET NOP, 1", 27, 8},  // a mnemonic
        {".EQU", 27, 6},        // at the line end: reported there, not beyond
        {".OPDEF MOV, LD", 27, 8},  // the new name must never have been used
        {".OPDEF", 27, 7},
        {".OPDEF NEW", 24, 12},  // 19 comes first, see below
        {".OPDEF NEW, 5", 24, 13},
        {".TITLE", 17, 8},
        {".TITLE 5", 17, 8},
        {"FOO 1, 2", 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PassOneRun p(std::string("\r\n") + c.line + "\r\n.DB 7\r\n");
        EXPECT_EQ(p.state().lineCount, 3u);
        EXPECT_EQ(CountSourceLineEnds(p.stream), 3);
        ASSERT_GE(p.stream.size(), 8u);
        // The next line is assembled normally.
        EXPECT_EQ(std::vector<uint8_t>(p.stream.end() - 4, p.stream.end()),
                  Bytes({1, 7, 20, 27}));
        // The line's last diagnostic is the expected one.
        const size_t lineEnd = p.stream.size() - 5;
        EXPECT_EQ(p.stream[lineEnd], 20);
        EXPECT_EQ(p.stream[lineEnd - 3], 26);
        EXPECT_EQ(p.stream[lineEnd - 2], c.code);
        EXPECT_EQ(p.stream[lineEnd - 1], c.column);
    }
}

// No directive, bare at the end of its line, may consume that line end.
TEST(DirectivesTest, BareDirectivesKeepTheNextLine) {
    const char* words[] = {".NULL", ".OPDEF",   ".EJECT", ".PAGE", ".ORG", ".SET",  ".EQU",
                           ".CSET", ".CEQU",    ".DB",    ".DW",   ".DRW", ".CODE", ".SEGMENT",
                           ".TITLE", ".DS",     ".RS",    ".COMMAND", "FOO", "AND", "&",
                           ".EQU N,", ".OPDEF N,", ".SEGMENT S,", ".DB 1,"};
    for (const char* word : words) {
        SCOPED_TRACE(word);
        PassOneRun p(std::string("\r\n") + word + "\r\n.DB 7\r\n");
        EXPECT_EQ(p.state().lineCount, 3u);
        EXPECT_EQ(CountSourceLineEnds(p.stream), 3);
        ASSERT_GE(p.stream.size(), 4u);
        EXPECT_EQ(std::vector<uint8_t>(p.stream.end() - 4, p.stream.end()),
                  Bytes({1, 7, 20, 27}));
    }
}

TEST(DirectivesTest, TitleWithoutOperandReportsAndKeepsTheNextLine) {
    PassOneRun p("\r\n.TITLE \"First\"\r\n.TITLE\r\n.DB 5\r\n");
    EXPECT_EQ(p.state().listing.titleText.View(), "First");
    EXPECT_EQ(p.state().lineCount, 4u);
    EXPECT_EQ(p.stream, Bytes({20, 20, 26, 17, 8, 20, 1, 5, 20, 27}));
}

TEST(DirectivesTest, OpdefCopiesTheSymbolAsItIsNow) {
    {
        PassOneRun p(".OPDEF LD, MOV\r\nLD A, R0\r\nMOV A, R0\r\n");
        EXPECT_EQ(p.stream, Bytes({20, 1, 0xF8, 20, 1, 0xF8, 20, 27}));
        EXPECT_EQ(p.Sym("LD").kind, Kind::Mov);
    }
    {
        // Without the comma: 19, and the next token is the existing name.
        PassOneRun p("\r\n.OPDEF LD MOV\r\nLD A, R0\r\n");
        EXPECT_EQ(p.stream, Bytes({20, 26, 19, 13, 20, 1, 0xF8, 20, 27}));
    }
    {
        // Later changes to the existing symbol do not reach the copy.
        PassOneRun p(".SET V, 1\r\n.OPDEF W, V\r\n.SET V, 2\r\n");
        EXPECT_EQ(p.Sym("W").value, 1);
        EXPECT_EQ(p.Sym("V").value, 2);
        EXPECT_NE(p.Sym("W").index, p.Sym("V").index);
    }
    {
        // A second operand that is no name leaves the new name undefined.
        PassOneRun p("\r\n.OPDEF NEW, 5\r\n");
        EXPECT_EQ(p.Sym("NEW").kind, Kind::Undefined);
        EXPECT_FALSE(p.Sym("NEW").defined);
    }
}

TEST(DirectivesTest, SegmentDeclarationAndSelection) {
    {
        PassOneRun p(
            ".SEGMENT DATA, 1000H\r\nDATA\r\n.DW 1\r\n.CODE\r\nNOP\r\nHERE: DATA\r\n");
        Symbol& data = p.Sym("DATA");
        EXPECT_EQ(data.kind, Kind::Code);
        EXPECT_EQ(data.origin, 0x1000);
        EXPECT_TRUE(p.state().segments.segmentsDeclared);
        EXPECT_EQ(p.Sym("HERE").value, 2);  // DATA continues where it left off
        EXPECT_EQ(p.state().pass1.locationCounter, 2);
    }
    {
        // An origin pass 1 cannot compute: 14, origin 0, nothing kept.
        PassOneRun p("\r\n.SEGMENT DATA, X\r\nX:\r\n");
        EXPECT_EQ(p.Sym("DATA").kind, Kind::Code);
        EXPECT_EQ(p.Sym("DATA").origin, 0);
        EXPECT_EQ(p.state().expr.exprCount, 0);
        EXPECT_EQ(p.stream, Bytes({20, 26, 14, 18, 20, 20, 27}));
    }
    {
        // A defined name declares nothing; the line draws 7, not 29.
        PassOneRun p("\r\nL: .SEGMENT L, 10H\r\n");
        EXPECT_EQ(p.Sym("L").kind, Kind::UserSymbol);
        EXPECT_FALSE(p.state().segments.segmentsDeclared);
        EXPECT_EQ(p.stream, Bytes({20, 26, 7, 13, 20, 27}));
    }
}

TEST(DirectivesTest, EndSetsTheStartAddressAndStopsReading) {
    struct Case {
        const char* source;
        uint16_t start;
        uint32_t lines;
    };
    const Case cases[] = {
        {".END 0\r\nNOP\r\n", 0, 1},
        {".ORG 5\r\nSTART: NOP\r\n.END START\r\nNOP\r\n", 5, 3},
        {".END\r\n", 0, 1},
        {".END LATER\r\nLATER:\r\n", 0, 1},  // dropped without a diagnostic
        {".END 7 FOO BAR\r\n", 7, 1},         // the rest is never looked at
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source);
        EXPECT_EQ(p.state().records.startAddress, c.start);
        EXPECT_EQ(p.state().lineCount, c.lines);
        EXPECT_EQ(p.state().expr.exprCount, 0);
        EXPECT_EQ(p.stream.end()[-2], 20);
    }
    // Text after .END is not even scanned: no symbol is made of it.
    PassOneRun p(".END\r\nNEVERMET\r\n");
    for (const Symbol& s : p.state().symbols.storage) EXPECT_NE(s.name.View(), "NEVERMET");
}

TEST(DirectivesTest, CommandAppliesSwitches) {
    {
        PassOneRun p(".COMMAND -L ; listing off\r\n");
        EXPECT_FALSE(p.state().options.listingOn);
        EXPECT_EQ(p.stream, Bytes({24, 27}));  // the comment is scanned as usual
    }
    {
        PassOneRun p(".COMMAND +M2\r\n");
        EXPECT_EQ(p.state().options.machineLevel, 2);
    }
    {
        // The character after the word is dropped: "+M2" loses its "+" and
        // becomes a name, which a .COMMAND may not give.
        PassOneRun p("\r\n.COMMAND+M2\r\n");
        EXPECT_EQ(p.state().options.machineLevel, 1);
        EXPECT_EQ(p.stream[1], 26);
        EXPECT_EQ(p.stream[2], 32);
    }
    {
        // A line that ends with LF alone ends the text too: the next line is
        // assembled.
        PassOneRun p(".COMMAND -L\n.DB 5\n");
        EXPECT_FALSE(p.state().options.listingOn);
        EXPECT_EQ(p.state().lineCount, 2u);
        EXPECT_EQ(p.stream, Bytes({24, 1, 5, 24, 27}));
    }
}

}  // namespace
