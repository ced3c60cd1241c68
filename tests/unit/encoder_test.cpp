// The instruction encoder, driven through pass 1: the records written for
// each instruction form, the diagnostics, and how far the location counter
// moves.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pass1/opcode_table.h"
#include "test_support.h"
#include "base/kinds.h"
#include "expr/expression.h"
#include "pass1/pass1.h"
#include "symbols/symbol.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The records of one source line, split as pass 2 would see them.
struct LineRecords {
    Bytes code;         // the statement's records (types and fields)
    Bytes diagnostics;  // codes of the record-26 entries, in order
    Bytes columns;      // their columns
    uint8_t lineEnd = 0;
};

// Number of field bytes after a record type byte.
int FieldCount(uint8_t type) {
    switch (type) {
        case 1:
        case 17:
        case 28:
        case 29:
        case 30:
            return 1;
        case 2:
        case 13:
        case 15:
        case 16:
        case 18:
        case 26:
            return 2;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return type;
        default:
            return 0;
    }
}

bool IsLineEnd(uint8_t type) { return type == 19 || type == 20 || type == 24 || type == 25; }

// Splits the in-memory record stream (up to record 27) into lines.
std::vector<LineRecords> ReadLines(const AsmState& state) {
    EXPECT_FALSE(state.records.created) << "the test streams fit in the buffer";
    std::vector<LineRecords> lines(1);
    const auto& buffer = state.records.buffer;
    size_t at = 0;
    while (at < buffer.size() && buffer[at] != 27) {
        uint8_t type = buffer[at];
        int fields = FieldCount(type);
        if (at + 1 + fields > buffer.size()) break;
        LineRecords& line = lines.back();
        if (type == 26) {
            line.diagnostics.push_back(buffer[at + 1]);
            line.columns.push_back(buffer[at + 2]);
        } else if (IsLineEnd(type)) {
            line.lineEnd = type;
            lines.emplace_back();
        } else {
            line.code.insert(line.code.end(), buffer.begin() + at,
                             buffer.begin() + at + 1 + fields);
        }
        at += 1 + fields;
    }
    EXPECT_LT(at, buffer.size()) << "no end record";
    lines.pop_back();  // the empty tail after the last line end
    return lines;
}

AsmState& RunPassOneAt(TestRun& run, int level) {
    run.options().machineLevel = static_cast<int16_t>(level);
    AsmState& state = run.OpenSource();
    RunPassOne(state);
    return state;
}

// Bytes of code that the records stand for (deferred records count 2).
int CodeLength(const Bytes& records) {
    int length = 0;
    for (size_t at = 0; at < records.size(); at += 1 + FieldCount(records[at])) {
        uint8_t type = records[at];
        length += (type >= 28 && type <= 30) ? 2 : FieldCount(type);
    }
    return length;
}

struct Case {
    const char* source;  // one instruction line
    Bytes records;       // what the statement writes
    Bytes diagnostics;   // codes raised on the line, in order
};

// Assembles each case as a one-line program and checks the statement's
// records, the line's diagnostics, and that the location counter moved by the
// length of what was written.
void CheckCases(const std::vector<Case>& cases, int level) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " at level " + std::to_string(level));
        TestRun run(std::string(" ") + c.source + "\r\n");
        AsmState& state = RunPassOneAt(run, level);
        std::vector<LineRecords> lines = ReadLines(state);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].code, c.records);
        EXPECT_EQ(lines[0].diagnostics, c.diagnostics);
        EXPECT_EQ(lines[0].lineEnd, 20);
        EXPECT_EQ(state.pass1.locationCounter, CodeLength(c.records));
    }
}

constexpr uint8_t k17 = 17, k19 = 19, k36 = 36, k45 = 45, k53 = 53, k7 = 7;

TEST(Encoder, EveryFormOfTheOpcodeTableAtLevel1) {
    CheckCases(
        {
            {"ADD A,R3", {1, 0x6B}, {}},
            {"ADD A,@R1", {1, 0x61}, {}},
            {"ADD A,#5", {2, 0x03, 0x05}, {}},
            {"ADDC A,R0", {1, 0x78}, {}},
            {"ADDC A,@R0", {1, 0x70}, {}},
            {"ADDC A,#12H", {2, 0x13, 0x12}, {}},
            {"ANL A,R7", {1, 0x5F}, {}},
            {"ANL A,@R1", {1, 0x51}, {}},
            {"ANL A,#0F0H", {2, 0x53, 0xF0}, {}},
            {"ANL P1,#3", {2, 0x99, 0x03}, {}},
            {"ANL P2,#3", {2, 0x9A, 0x03}, {}},
            {"ANL BUS,#5", {2, 0x98, 0x05}, {}},
            {"ANLD P4,A", {1, 0x9C}, {}},
            {"ANLD P7,A", {1, 0x9F}, {}},
            {"CALL 345H", {2, 0x74, 0x45}, {}},
            {"CLR A", {1, 0x27}, {}},
            {"CLR C", {1, 0x97}, {}},
            {"CLR F0", {1, 0x85}, {}},
            {"CLR F1", {1, 0xA5}, {}},
            {"CPL A", {1, 0x37}, {}},
            {"CPL C", {1, 0xA7}, {}},
            {"CPL F0", {1, 0x95}, {}},
            {"CPL F1", {1, 0xB5}, {}},
            {"DA A", {1, 0x57}, {}},
            {"DEC A", {1, 0x07}, {}},
            {"DEC R5", {1, 0xCD}, {}},
            {"DIS I", {1, 0x15}, {}},
            {"DIS TCNTI", {1, 0x35}, {}},
            {"DJNZ R2,10H", {2, 0xEA, 0x10}, {}},
            {"EN I", {1, 0x05}, {}},
            {"EN TCNTI", {1, 0x25}, {}},
            {"ENT0 CLK", {1, 0x75}, {}},
            {"IN A,P1", {1, 0x09}, {}},
            {"IN A,P2", {1, 0x0A}, {}},
            {"INC A", {1, 0x17}, {}},
            {"INC R6", {1, 0x1E}, {}},
            {"INC @R1", {1, 0x11}, {}},
            {"INS A,BUS", {1, 0x08}, {}},
            {"JB0 20H", {2, 0x12, 0x20}, {}},
            {"JB1 20H", {2, 0x32, 0x20}, {}},
            {"JB2 20H", {2, 0x52, 0x20}, {}},
            {"JB3 20H", {2, 0x72, 0x20}, {}},
            {"JB4 20H", {2, 0x92, 0x20}, {}},
            {"JB5 20H", {2, 0xB2, 0x20}, {}},
            {"JB6 20H", {2, 0xD2, 0x20}, {}},
            {"JB7 20H", {2, 0xF2, 0x20}, {}},
            {"JC 20H", {2, 0xF6, 0x20}, {}},
            {"JNC 20H", {2, 0xE6, 0x20}, {}},
            {"JZ 20H", {2, 0xC6, 0x20}, {}},
            {"JNZ 20H", {2, 0x96, 0x20}, {}},
            {"JT0 20H", {2, 0x36, 0x20}, {}},
            {"JNT0 20H", {2, 0x26, 0x20}, {}},
            {"JT1 20H", {2, 0x56, 0x20}, {}},
            {"JNT1 20H", {2, 0x46, 0x20}, {}},
            {"JF0 20H", {2, 0xB6, 0x20}, {}},
            {"JF1 20H", {2, 0x76, 0x20}, {}},
            {"JTF 20H", {2, 0x16, 0x20}, {}},
            {"JNI 20H", {2, 0x86, 0x20}, {}},
            {"JMP 123H", {2, 0x24, 0x23}, {}},
            {"JMP 7FFH", {2, 0xE4, 0xFF}, {}},
            {"JMPP @A", {1, 0xB3}, {}},
            {"MOV A,R4", {1, 0xFC}, {}},
            {"MOV A,@R0", {1, 0xF0}, {}},
            {"MOV A,#7", {2, 0x23, 0x07}, {}},
            {"MOV A,T", {1, 0x42}, {}},
            {"MOV A,PSW", {1, 0xC7}, {}},
            {"MOV R2,A", {1, 0xAA}, {}},
            {"MOV R7,#55H", {2, 0xBF, 0x55}, {}},
            {"MOV @R1,A", {1, 0xA1}, {}},
            {"MOV @R0,#9", {2, 0xB0, 0x09}, {}},
            {"MOV T,A", {1, 0x62}, {}},
            {"MOV PSW,A", {1, 0xD7}, {}},
            {"MOVD A,P4", {1, 0x0C}, {}},
            {"MOVD A,P6", {1, 0x0E}, {}},
            {"MOVD P5,A", {1, 0x3D}, {}},
            {"MOVD P7,A", {1, 0x3F}, {}},
            {"MOVP A,@A", {1, 0xA3}, {}},
            {"MOVP3 A,@A", {1, 0xE3}, {}},
            {"MOVX A,@R1", {1, 0x81}, {}},
            {"MOVX @R0,A", {1, 0x90}, {}},
            {"NOP", {1, 0x00}, {}},
            {"ORL A,R1", {1, 0x49}, {}},
            {"ORL A,@R0", {1, 0x40}, {}},
            {"ORL A,#1", {2, 0x43, 0x01}, {}},
            {"ORL P1,#2", {2, 0x89, 0x02}, {}},
            {"ORL P2,#2", {2, 0x8A, 0x02}, {}},
            {"ORL BUS,#4", {2, 0x88, 0x04}, {}},
            {"ORLD P5,A", {1, 0x8D}, {}},
            {"OUTL P1,A", {1, 0x39}, {}},
            {"OUTL P2,A", {1, 0x3A}, {}},
            {"OUTL BUS,A", {1, 0x02}, {}},
            {"RET", {1, 0x83}, {}},
            {"RETR", {1, 0x93}, {}},
            {"RL A", {1, 0xE7}, {}},
            {"RLC A", {1, 0xF7}, {}},
            {"RR A", {1, 0x77}, {}},
            {"RRC A", {1, 0x67}, {}},
            {"SEL RB0", {1, 0xC5}, {}},
            {"SEL RB1", {1, 0xD5}, {}},
            {"SEL MB0", {1, 0xE5}, {}},
            {"SEL MB1", {1, 0xF5}, {}},
            {"STOP TCNT", {1, 0x65}, {}},
            {"STRT T", {1, 0x55}, {}},
            {"STRT CNT", {1, 0x45}, {}},
            {"SWAP A", {1, 0x47}, {}},
            {"XCH A,R3", {1, 0x2B}, {}},
            {"XCH A,@R1", {1, 0x21}, {}},
            {"XCHD A,@R0", {1, 0x30}, {}},
            {"XRL A,R2", {1, 0xDA}, {}},
            {"XRL A,@R1", {1, 0xD1}, {}},
            {"XRL A,#80H", {2, 0xD3, 0x80}, {}},
            // The UPI-41 forms outside level 2.
            {"MOV STS,A", {}, {k45, k7}},
            {"EN FLAGS", {}, {k45}},
            {"EN DMA", {}, {k45}},
            {"IN A,DBB", {1, 0x22}, {k45}},
            {"OUT DBB,A", {1, 0x02}, {k45}},
            {"JNIBF 20H", {2, 0xD6, 0x20}, {k45}},
            {"JOBF 20H", {2, 0x86, 0x20}, {k45}},
        },
        1);
}

TEST(Encoder, UpiFormsAndRestrictedFormsAtLevel2) {
    CheckCases(
        {
            {"MOV STS,A", {1, 0x90}, {}},
            {"EN DMA", {1, 0xE5}, {}},
            {"EN FLAGS", {1, 0xF5}, {}},
            {"IN A,DBB", {1, 0x22}, {}},
            {"OUT DBB,A", {1, 0x02}, {}},
            {"JNIBF 20H", {2, 0xD6, 0x20}, {}},
            {"JOBF 20H", {2, 0x86, 0x20}, {}},
            // Dropped from the UPI-41: what is written all the same.
            {"ANL BUS,#5", {2, 0x00, 0x05}, {k45}},
            {"ORL BUS,#5", {2, 0x00, 0x05}, {k45}},
            {"OUTL BUS,A", {1, 0x00}, {k17}},
            {"INS A,BUS", {1, 0x00}, {k17}},
            {"MOVX A,@R0", {1, 0x80}, {k45}},
            {"MOVX @R1,A", {1, 0x91}, {k45}},
            {"JNI 20H", {2, 0x86, 0x20}, {k45}},
            {"ENT0 CLK", {1, 0x75}, {k45}},
            {"SEL MB0", {1, 0xE5}, {k45}},
            {"SEL MB1", {1, 0xF5}, {k45}},
            // Forms common to both sets are unchanged.
            {"ANL P1,#3", {2, 0x99, 0x03}, {}},
            {"OUTL P2,A", {1, 0x3A}, {}},
            {"IN A,P1", {1, 0x09}, {}},
            {"SEL RB1", {1, 0xD5}, {}},
            {"MOV A,@R1", {1, 0xF1}, {}},
        },
        2);
}

// At level 0 every mnemonic is above the machine level: the statement
// processor adds 45 after whatever the encoder reported.
TEST(Encoder, LevelZeroAddsTheStatementLevelCheck) {
    CheckCases(
        {
            {"NOP", {1, 0x00}, {k45}},
            {"ANL BUS,#5", {2, 0x98, 0x05}, {k45}},
            {"MOV STS,A", {}, {k45, k45, k7}},
            {"EN FLAGS", {}, {k45, k45}},
            {"JNIBF 20H", {2, 0xD6, 0x20}, {k45, k45}},
            {"MOV A", {}, {k19, k45}},
        },
        0);
}

TEST(Encoder, OperandChecksAndWhatTheyLeaveWritten) {
    CheckCases(
        {
            // Immediate data range: -128..255 inclusive.
            {"MOV A,#255", {2, 0x23, 0xFF}, {}},
            {"MOV A,#-128", {2, 0x23, 0x80}, {}},
            {"MOV A,#256", {2, 0x23, 0x00}, {k36}},
            {"MOV A,#-129", {2, 0x23, 0x7F}, {k36}},
            {"ADD A,#", {2, 0x03, 0x00}, {}},
            // Indirect registers above R1: 53, encoded with i = n & 1.
            {"MOV A,@R2", {1, 0xF0}, {k53}},
            {"MOV @R3,#1", {2, 0xB1, 0x01}, {k53}},
            {"MOV @R2,A", {1, 0xA0}, {k53}},
            {"INC @R7", {1, 0x11}, {k53}},
            {"XCHD A,@R5", {1, 0x31}, {k53}},
            {"MOVX @R2,A", {1, 0x90}, {k53}},
            // Ports outside the form's set: 53, the number kept as given.
            {"IN A,P3", {1, 0x0B}, {k53}},
            {"OUTL P0,A", {1, 0x38}, {k53}},
            {"ANL P0,#1", {2, 0x98, 0x01}, {k53}},
            {"ORL P3,#1", {2, 0x8B, 0x01}, {k53}},
            {"ANLD P1,A", {1, 0x9D}, {k53}},
            {"MOVD A,P2", {1, 0x0E}, {k53}},
            {"MOVD P3,A", {1, 0x3F}, {k53}},
            // A form the mnemonic lacks: 17, base 0, length kept.
            {"CLR R3", {1, 0x03}, {k17}},
            {"DEC @R1", {1, 0x01}, {k17}},
            {"INC C", {1, 0x00}, {k17}},
            {"IN A,BUS", {1, 0x00}, {k17}},
            {"OUTL A,P1", {1, 0x01}, {k17}},
            {"OUT P1,A", {1, 0x01}, {k17}},
            // Failed requires: nothing written, the rest left over (7).
            {"MOV A", {}, {k19}},
            {"MOV A R1", {}, {k19, k7}},
            {"ADD R1,A", {}, {k17, k7}},
            {"MOV R1,R2", {}, {k17, k7}},
            {"MOV @A,R1", {}, {k17, k7}},
            {"MOV A,I", {}, {k17, k7}},
            {"XCHD A,R1", {}, {k17, k7}},
            {"ANL P1,A", {}, {k17, k7}},
            {"ANLD A,P4", {}, {k17, k7}},
            {"OUTL P1,R1", {}, {k17, k7}},
            {"MOVD R1,P4", {}, {k17, k7}},
            {"CLR I", {}, {k17, k7}},
            {"STRT TCNT", {}, {k17, k7}},
            {"SEL RB2", {}, {k17, k7}},
            {"EN", {}, {k17}},
            {"DIS", {}, {k17}},
            // Failed expects: reported, the instruction written.
            {"XCH R3", {1, 0x2B}, {k17, k19}},
            {"JMPP A", {1, 0xB3}, {k17}},
            {"STOP", {1, 0x65}, {k17}},
            {"ENT0", {1, 0x75}, {k17}},
            {"MOVP A @A", {1, 0xA3}, {k19}},
            {"MOV T A", {1, 0x62}, {k19}},
            {"MOVX A,R0", {1, 0x80}, {k17}},
            // An operand the implied form does not read is left over.
            {"RET A", {1, 0x83}, {k7}},
            // DJNZ without a register keeps its two bytes, with R0.
            {"DJNZ 5", {2, 0xE8, 0x05}, {k17, k19}},
            {"DJNZ R7 5", {2, 0xEF, 0x05}, {k19}},
            // Long jumps drop bits 11..15 of the target silently.
            {"JMP 0A34H", {2, 0x44, 0x34}, {}},
            {"JMP 1234H", {2, 0x44, 0x34}, {}},
            {"CALL 0FFFFH", {2, 0xF4, 0xFF}, {}},
        },
        1);
}

TEST(Encoder, JumpWithinAPageUsesTheSecondByte) {
    struct PageCase {
        const char* source;
        Bytes records;
        Bytes diagnostics;
    };
    const PageCase cases[] = {
        {" .ORG 0FEH\r\n JC 10H\r\n", {2, 0xF6, 0x10}, {}},
        {" .ORG 0FFH\r\n JC 10H\r\n", {2, 0xF6, 0x10}, {39}},
        {" .ORG 0FFH\r\n JC 110H\r\n", {2, 0xF6, 0x10}, {}},
        {" .ORG 1FEH\r\n DJNZ R1,1FFH\r\n", {2, 0xE9, 0xFF}, {}},
        {" .ORG 1FFH\r\n DJNZ R1,1FFH\r\n", {2, 0xE9, 0xFF}, {39}},
        {" .ORG 0FFFFH\r\n JZ 0\r\n", {2, 0xC6, 0x00}, {}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.source);
        TestRun run(c.source);
        AsmState& state = RunPassOneAt(run, 1);
        std::vector<LineRecords> lines = ReadLines(state);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].code, c.records);
        EXPECT_EQ(lines[1].diagnostics, c.diagnostics);
        for (uint8_t column : lines[1].columns) EXPECT_EQ(column, 0);
    }
}

Symbol* Find(AsmState& state, const char* name) {
    return LookupSymbol(state.symbols, Name8::From(name));
}

// A forward reference writes the deferred record and still moves the
// location counter by 2, so the next label lands where it would with the
// complete instruction.
TEST(Encoder, ForwardReferencesWriteDeferredRecords) {
    const Case cases[] = {
        {"MOV A,#LATER", {28, 0x23}, {}},   {"MOV R1,#LATER", {28, 0xB9}, {}},
        {"MOV @R1,#LATER", {28, 0xB1}, {}}, {"ANL P2,#LATER", {28, 0x9A}, {}},
        {"ORL BUS,#LATER", {28, 0x88}, {}}, {"JC LATER", {29, 0xF6}, {}},
        {"JB3 LATER", {29, 0x72}, {}},      {"DJNZ R3,LATER", {29, 0xEB}, {}},
        {"JMP LATER", {30, 0x04}, {}},      {"CALL LATER+1", {30, 0x14}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        TestRun run(std::string(" ") + c.source + "\r\nLATER: NOP\r\n");
        AsmState& state = RunPassOneAt(run, 1);
        std::vector<LineRecords> lines = ReadLines(state);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].code, c.records);
        EXPECT_TRUE(lines[0].diagnostics.empty());
        EXPECT_EQ(lines[1].code, (Bytes{1, 0x00}));
        EXPECT_EQ(Find(state, "LATER")->value, 2);
        EXPECT_EQ(state.pass1.locationCounter, 3);
    }
}

TEST(Encoder, LabelsAreDefinedAtTheInstructionAddress) {
    TestRun run(" NOP\r\nSTART: JMP START\r\nAGAIN: DJNZ R0,AGAIN\r\n");
    AsmState& state = RunPassOneAt(run, 1);
    std::vector<LineRecords> lines = ReadLines(state);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].code, (Bytes{2, 0x04, 0x01}));
    EXPECT_EQ(lines[2].code, (Bytes{2, 0xE8, 0x03}));
    EXPECT_EQ(Find(state, "START")->value, 1);
    EXPECT_EQ(Find(state, "AGAIN")->value, 3);
}

// The dispatcher's level check comes before the labels are defined: a label
// defined twice on a line that fails the check reports 45, then 12.
TEST(Encoder, LevelCheckPrecedesTheLabelDefinitions) {
    TestRun run(" NOP\r\nTWICE: NOP\r\nTWICE: JNI TWICE\r\nONCE: MOVX A,@R0\r\n");
    AsmState& state = RunPassOneAt(run, 2);
    std::vector<LineRecords> lines = ReadLines(state);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].diagnostics, (Bytes{k45, 12}));
    EXPECT_EQ(lines[2].code, (Bytes{2, 0x86, 0x01}));
    EXPECT_EQ(lines[3].diagnostics, Bytes{k45});
    EXPECT_EQ(Find(state, "TWICE")->value, 1);
    EXPECT_EQ(Find(state, "ONCE")->value, 4);
}

// An operand word standing first is no instruction: nothing is defined or
// written, and the word is left over for the end-of-statement check.
TEST(Encoder, OperandWordFirstDoesNothing) {
    TestRun run("HERE: A\r\n R0,A\r\n");
    AsmState& state = RunPassOneAt(run, 1);
    std::vector<LineRecords> lines = ReadLines(state);
    ASSERT_EQ(lines.size(), 2u);
    for (const LineRecords& line : lines) {
        EXPECT_TRUE(line.code.empty());
        EXPECT_EQ(line.diagnostics, Bytes{k7});
    }
    EXPECT_FALSE(Find(state, "HERE")->defined);
    EXPECT_EQ(state.pass1.locationCounter, 0);
}

// Diagnostics raised once an operand word or mark has been passed carry the
// column reached at that moment: the same column as the first diagnostic of
// a reference line that differs only after that point and is reported there.
TEST(Encoder, DiagnosticColumnsFollowThePassedOperand) {
    struct ColumnCase {
        const char* flagged;
        int level;
        uint8_t code;
        const char* reference;  // assembled at level 1
    };
    const ColumnCase cases[] = {
        {" ENT0 CLK\r\n", 2, k45, " ENT0 CNT\r\n"},        // 17 on CNT
        {" MOV STS,A\r\n", 1, k45, " MOV PSW@A\r\n"},      // 19 on @
        {" MOV @R3,#1\r\n", 1, k53, " MOV @R3,XY\r\n"},    // 17 on XY
        {" MOV @R3,A X\r\n", 1, k53, " MOV @R1,A X\r\n"},  // 7 on X
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.flagged);
        TestRun flaggedRun(c.flagged);
        std::vector<LineRecords> flagged = ReadLines(RunPassOneAt(flaggedRun, c.level));
        TestRun referenceRun(c.reference);
        std::vector<LineRecords> reference = ReadLines(RunPassOneAt(referenceRun, 1));
        ASSERT_EQ(flagged.size(), 1u);
        ASSERT_EQ(reference.size(), 1u);
        ASSERT_FALSE(flagged[0].columns.empty());
        ASSERT_FALSE(reference[0].columns.empty());
        EXPECT_EQ(flagged[0].diagnostics[0], c.code);
        EXPECT_NE(flagged[0].columns[0], 0);
        EXPECT_EQ(flagged[0].columns[0], reference[0].columns[0]);
    }
}

// Expressions kept in memory for pass 2 (the test programs never spill).
int KeptExpressions(const AsmState& state) {
    const ExprState& expr = state.expr;
    EXPECT_FALSE(expr.exprFileCreated);
    int count = 0;
    for (int at = 0; at < expr.exprCount; at = expr.exprList[at].value + 1) {
        if (expr.exprList[at].code != ExprCode::Header || expr.exprList[at].value < at) {
            ADD_FAILURE() << "no header at slot " << at;
            break;
        }
        ++count;
    }
    return count;
}

int DeferredRecords(const std::vector<LineRecords>& lines) {
    int count = 0;
    for (const LineRecords& line : lines) {
        for (size_t at = 0; at < line.code.size(); at += 1 + FieldCount(line.code[at])) {
            if (line.code[at] >= 28 && line.code[at] <= 30) ++count;
        }
    }
    return count;
}

// Every mnemonic with every operand shape, well formed or not, at every
// level: each line keeps one line end, the location counter moves by exactly
// the bytes written, and each deferred record has its kept expression.
TEST(Encoder, AnyOperandsKeepTheStreamsInStep) {
    const char* mnemonics[] = {
        "MOV",  "ADD",  "ADDC",  "ANL",  "ORL",  "XRL",  "INC",   "DEC",  "CLR",  "CPL",
        "DA",   "SWAP", "RL",    "RLC",  "RR",   "RRC",  "IN",    "OUT",  "INS",  "ANLD",
        "ORLD", "JMP",  "JMPP",  "JC",   "JNC",  "JZ",   "JT0",   "JNT0", "JT1",  "JNT1",
        "JF0",  "JF1",  "JTF",   "JNI",  "JB0",  "JB5",  "JNIBF", "JOBF", "CALL", "RET",
        "RETR", "EN",   "DIS",   "ENT0", "NOP",  "STRT", "XCH",   "XCHD", "MOVX", "DJNZ",
        "OUTL", "JNZ",  "MOVP3", "MOVP", "MOVD", "STOP", "SEL",
    };
    const char* operands[] = {
        "",      "A",        "A,",    "A,R1",     "A,@R1",  "A,@R5",  "A,#FWD",   "A,#1",
        "A,FWD", "R2",       "R2,A",  "R2,#FWD",  "@R0",    "@R0,A",  "@R0,#FWD", "@R6,#FWD",
        "@",     "#FWD",     "FWD",   "FWD+1",    "R3,FWD", "R3 FWD", "P1,#FWD",  "P0,#FWD",
        "P1,A",  "BUS,#FWD", "BUS,A", "A,BUS",    "A,P2",   "A,DBB",  "DBB,A",    "P5,A",
        "A,P4",  "C",        "F0",    "F1",       "I",      "TCNTI",  "T",        "CNT",
        "TCNT",  "CLK",      "RB0",   "MB1",      "FLAGS",  "DMA",    "STS,A",    "T,A",
        "PSW,A", "A,T",      "A,@A",  "@A",       ",",      "A,#",    "(",        "A,#(FWD",
        "R1,",   "@R1,",     "A R1",  "A,#FWD,1", "0FFFFH", "1,2",
    };
    for (int level = 0; level <= 2; ++level) {
        for (const char* mnemonic : mnemonics) {
            SCOPED_TRACE(std::string(mnemonic) + " at level " + std::to_string(level));
            std::string source;
            for (const char* operand : operands) {
                source += std::string(" ") + mnemonic + " " + operand + "\r\n";
            }
            source += "FWD: NOP\r\n";
            TestRun run(source);
            AsmState& state = RunPassOneAt(run, level);
            std::vector<LineRecords> lines = ReadLines(state);
            ASSERT_EQ(lines.size(), std::size(operands) + 1);
            int length = 0;
            for (const LineRecords& line : lines) {
                EXPECT_LE(CodeLength(line.code), 2);
                length += CodeLength(line.code);
            }
            EXPECT_EQ(state.pass1.locationCounter, length);
            EXPECT_EQ(Find(state, "FWD")->value, length - 1);
            EXPECT_EQ(KeptExpressions(state), DeferredRecords(lines));
        }
    }
}

const char* MnemonicOf(int kind) {
    for (const PredefinedName& name : kPredefinedNames) {
        if (name.kind == kind) return name.name;
    }
    return nullptr;
}

// The symbol table and the dispatch table agree: every predefined mnemonic
// has a procedure at both levels, and a kind in the mnemonic range that no
// name carries has none (a name .OPDEF copies cannot bring one).
TEST(Encoder, EveryMnemonicAndOnlyMnemonicsHaveAProcedure) {
    for (int kind = Kind::FirstMnemonic; kind <= Kind::LastMnemonic; ++kind) {
        const char* mnemonic = MnemonicOf(kind);
        for (bool atLevel2 : {false, true}) {
            SCOPED_TRACE(std::to_string(kind) + (atLevel2 ? " at level 2" : " at level 1"));
            Encoding encoding = kOpcodeDispatch[atLevel2][kind - Kind::FirstMnemonic].encoding;
            EXPECT_EQ(encoding != Encoding::None, mnemonic != nullptr) << mnemonic;
        }
    }
}

// Which opcode bytes a form stands for (its opcode plus each register, port
// or page number it takes) and at which levels a well-formed use of it is
// written without a diagnostic.
struct FormSpread {
    uint8_t OpcodeForms::*form;
    const char* name;
    std::vector<int> offsets;
    bool atLevel1 = true;
    bool atLevel2 = true;
};

std::vector<FormSpread> FormSpreads() {
    const std::vector<int> one{0}, registers{0, 1, 2, 3, 4, 5, 6, 7}, indirect{0, 1}, ports{1, 2},
        expander{0, 1, 2, 3}, pages{0, 32, 64, 96, 128, 160, 192, 224};
    using F = OpcodeForms;
    return {
        {&F::implied, "implied", one},
        {&F::onAcc, "A", one},
        {&F::onRegister, "Rn", registers},
        {&F::onIndirect, "@Ri", indirect},
        {&F::onCarry, "C", one},
        {&F::onFlag0, "F0", one},
        {&F::onFlag1, "F1", one},
        {&F::onIndirectAcc, "@A", one},
        {&F::onTimer, "T", one},
        {&F::onCounter, "CNT", one},
        {&F::onTimerCounter, "TCNT", one},
        {&F::onTimerInterrupt, "TCNTI", one},
        {&F::onInterrupt, "I", one},
        {&F::onFlags, "FLAGS", one, false, true},
        {&F::onDma, "DMA", one, false, true},
        {&F::onClock, "CLK", one, true, false},
        {&F::onRegisterBank0, "RB0", one},
        {&F::onRegisterBank1, "RB1", one},
        {&F::onMemoryBank0, "MB0", one, true, false},
        {&F::onMemoryBank1, "MB1", one, true, false},
        {&F::pageJump, "addr (page)", one},
        {&F::registerPageJump, "Rn,addr", registers},
        {&F::longJump, "addr (long)", pages},
        {&F::accFromRegister, "A,Rn", registers},
        {&F::accFromIndirect, "A,@Ri", indirect},
        {&F::accImmediate, "A,#data", one},
        {&F::accFromIndirectAcc, "A,@A", one},
        {&F::accFromTimer, "A,T", one},
        {&F::accFromPsw, "A,PSW", one},
        {&F::accFromPort, "A,Pp", ports},
        {&F::accFromExpander, "A,P4..P7", expander},
        {&F::accFromBus, "A,BUS", one},
        {&F::accFromDbb, "A,DBB", one, false, true},
        {&F::registerFromAcc, "Rn,A", registers},
        {&F::indirectFromAcc, "@Ri,A", indirect},
        {&F::timerFromAcc, "T,A", one},
        {&F::pswFromAcc, "PSW,A", one},
        {&F::stsFromAcc, "STS,A", one, false, true},
        {&F::portFromAcc, "Pp,A", ports},
        {&F::expanderFromAcc, "P4..P7,A", expander},
        {&F::busFromAcc, "BUS,A", one},
        {&F::dbbFromAcc, "DBB,A", one, false, true},
        {&F::registerImmediate, "Rn,#data", registers},
        {&F::indirectImmediate, "@Ri,#data", indirect},
        {&F::portImmediate, "Pp,#data", ports},
        {&F::busImmediate, "BUS,#data", one},
    };
}

// At each machine level, no two forms that exist there (of the rows whose
// level rule holds) share an opcode byte: a mistyped or misplaced opcode,
// or a form kept where the level lacks it, shows as a byte claimed twice.
TEST(Encoder, EachOpcodeByteBelongsToOneFormAtEachLevel) {
    const std::vector<FormSpread> spreads = FormSpreads();
    ASSERT_EQ(spreads.size(), sizeof(OpcodeForms)) << "every form is listed here";
    for (bool atLevel2 : {false, true}) {
        std::array<std::string, 256> owner{};
        for (int kind = Kind::FirstMnemonic; kind <= Kind::LastMnemonic; ++kind) {
            const OpcodeDispatch& entry = kOpcodeDispatch[atLevel2][kind - Kind::FirstMnemonic];
            if (entry.encoding == Encoding::None || entry.levelMismatch) continue;
            for (const FormSpread& spread : spreads) {
                if (!(atLevel2 ? spread.atLevel2 : spread.atLevel1)) continue;
                const int opcode = entry.forms.*spread.form;
                if (opcode == 0) continue;
                const std::string form = std::string(MnemonicOf(kind)) + " " + spread.name;
                for (int offset : spread.offsets) {
                    ASSERT_LT(opcode + offset, 256) << form;
                    std::string& claimed = owner[opcode + offset];
                    EXPECT_EQ(claimed, "") << form << " at level " << (atLevel2 ? 2 : 1);
                    claimed = form;
                }
            }
        }
    }
}

}  // namespace
