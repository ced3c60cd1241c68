// The operand rules that both passes apply: at their edges, and applied by
// pass 1 (operand known at once) and pass 2 (forward reference) alike.
#include "pass1/operand_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "driver/run.h"
#include "test_support.h"

namespace {

TEST(OperandRules, ByteRangeIsSignedOrUnsigned) {
    const struct {
        int value;
        bool fits;
    } cases[] = {
        {-32768, false}, {-129, false}, {-128, true}, {-1, true},
        {0, true},       {255, true},   {256, false}, {32767, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FitsInByte(c.value), c.fits) << c.value;
}

TEST(OperandRules, ShortJumpStaysInThePageOfItsOperandByte) {
    const struct {
        uint16_t opcodeAddress;
        int target;
        uint8_t page;
        bool inPage;
    } cases[] = {
        {0x0000, 0x00FF, 0x00, true},
        {0x00FE, 0x0010, 0x00, true},   // operand byte at 00FFH
        {0x00FF, 0x0010, 0x01, false},  // operand byte at 0100H
        {0x00FF, 0x0110, 0x01, true},
        {0x12FE, 0x12FF, 0x12, true},
        {0x12FF, 0x12FF, 0x13, false},
        {0x12FF, 0x1300, 0x13, true},
        {0xFFFE, 0xFF00, 0xFF, true},
        {0xFFFF, 0xFF00, 0x00, false},  // the operand byte wraps to 0000H
        {0xFFFF, 0x0000, 0x00, true},
        {0x00FF, -256, 0x01, false},  // -256 is FF00H
        {0xFEFF, -256, 0xFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.opcodeAddress << " -> " << c.target);
        EXPECT_EQ(PageOfByteAfter(c.opcodeAddress), c.page);
        EXPECT_EQ(TargetInPageAfter(c.opcodeAddress, c.target), c.inPage);
    }
}

TEST(OperandRules, LongJumpTakesAddressBits8To10) {
    constexpr uint8_t kJmp = 0x04, kCall = 0x14;
    const struct {
        uint8_t base;
        int target;
        uint8_t opcode;
    } cases[] = {
        {kJmp, 0x00FF, 0x04},  {kJmp, 0x0100, 0x24},  {kJmp, 0x07FF, 0xE4},
        {kJmp, 0x0800, 0x04},  // bit 11, the memory bank, is dropped
        {kJmp, 0x0A34, 0x44},  {kJmp, 0x0FFF, 0xE4},  {kJmp, 0x1234, 0x44},
        {kCall, 0x0345, 0x74}, {kCall, 0x0FFF, 0xF4}, {kCall, 0xFFFF, 0xF4},
        {kCall, -1, 0xF4},     {kCall, 0x1000, 0x14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LongJumpOpcode(c.base, c.target), c.opcode)
            << std::hex << int{c.base} << " -> " << c.target;
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The object file and the listing's diagnostic lines of a whole run.
struct Outcome {
    std::string object;
    std::string diagnostics;
};

Outcome Assemble(const std::string& source) {
    TestRun run(source);
    run.options().symbolTableWanted = false;
    testing::internal::CaptureStdout();
    RunAssembly(run.options(), run.names());
    host::ConsoleFlush();
    testing::internal::GetCapturedStdout();
    Outcome outcome{ReadFile(run.dir() / "PROG.OBJ"), ""};
    std::istringstream listing(ReadFile(run.dir() / "PROG.LST"));
    for (std::string line; std::getline(listing, line);) {
        if (line.find("*****") != std::string::npos) outcome.diagnostics += line + "\n";
    }
    return outcome;
}

// The same statement with its operand V defined before it (pass 1 applies
// the rule) and after it (a deferred record: pass 2 applies it). The
// definition sits on the first or the last line, so the line numbers match.
TEST(OperandRules, BothPassesDecideAlike) {
    const struct {
        const char* origin;
        const char* statement;
        const char* value;
        const char* diagnostic;  // expected in the listing, or ""
    } cases[] = {
        {"0FEH", "JC V", "10H", ""},
        {"0FFH", "JC V", "10H", "branch out of bounds"},
        {"0FFH", "JNZ V", "110H", ""},
        {"1FFH", "DJNZ R3,V", "1FFH", "branch out of bounds"},
        {"0FFFFH", "JZ V", "0", ""},
        {"0FFFFH", "JB7 V", "0FF00H", "branch out of bounds"},
        {"0", "MOV A,#V", "-128", ""},
        {"0", "MOV R1,#V", "-129", "range -128 to 255"},
        {"0", "ADD A,#V", "255", ""},
        {"0", "ORL P1,#V", "256", "range -128 to 255"},
        {"0", ".DB V", "-129", "range -128 to 255"},
        {"0", ".DB 1,V,2", "256", "range -128 to 255"},
        {"0", "JMP V", "7FFH", ""},
        {"0", "JMP V", "0800H", ""},
        {"0", "CALL V", "0FFFFH", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " at " + c.origin + ", V = " + c.value);
        const std::string equate = std::string(" .EQU V,") + c.value + "\r\n";
        const std::string body = std::string(" .ORG ") + c.origin + "\r\n " + c.statement + "\r\n";
        Outcome known = Assemble(equate + body + ";\r\n");
        Outcome deferred = Assemble(";\r\n" + body + equate);
        EXPECT_FALSE(known.object.empty());
        EXPECT_EQ(known.object, deferred.object);
        EXPECT_EQ(known.diagnostics, deferred.diagnostics);
        if (*c.diagnostic == '\0') {
            EXPECT_EQ(known.diagnostics, "");
        } else {
            EXPECT_NE(known.diagnostics.find(c.diagnostic), std::string::npos);
        }
    }
}

}  // namespace
