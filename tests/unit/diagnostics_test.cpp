// The message table and the per-line diagnostic list.
#include "base/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each case checks that MessageEntry is the class letter followed by the text, so MessageClass and
// MessageText are its two parts.
TEST(MessageTable, ClassesAndTexts) {
    struct Case {
        int code;
        char cls;
        std::string text;
    };
    const std::vector<Case> cases = {
        {1, 'E', "disk full"},
        {9, 'W', "string > 255 characters"},
        {13, 'W', "division by 0--1 substituted"},
        {14, 'E', "origin expr must be evaluateable on first pass"},
        {36, 'W', "expression must be in range -128 to 255"},
        {39, 'E', "attempt to branch out of bounds"},
        {42, 'E', "cannot open listing file"},
        {45, 'W', "opcode not implemented for this machine level"},
        {46, 'E', "invalid machine level"},
        {50, 'W', "expression must be in range -128 to +127"},
        {56, 'W', "right bracket expected"},
        {57, 'E', "alignment must be a power of 2 from 1 to 2048"},
        {58, 'E', "assertion failed"},
        {59, 'E', ".ELSE or .ENDIF without .IF"},
        {62, 'E', "conditionals nested more than 64 deep"},
        {63, 'E', "include file not found"},
        {67, 'E', "file includes itself"},
        {68, 'E', "macro definition without .ENDM"},
        {72, 'E', "'?' outside strings and comments of a macro"},
        {73, 'E', "macro expansions exceed 1 MiB in all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(MessageClass(c.code), c.cls);
        EXPECT_EQ(MessageText(c.code), c.text);
        EXPECT_EQ(MessageEntry(c.code), std::string(1, c.cls) + c.text);
    }
    int errors = 0;
    // Counts the 'E' class over every code from 1 to kMessageCount.
    for (int code = 1; code <= kMessageCount; ++code) errors += MessageClass(code) == 'E';
    EXPECT_EQ(errors, 34);  // the table's error entries; the other 39 are warnings
    // Codes outside the table give an empty entry: 0 below it, 74 one past the 73 entries counted
    // above, and 128 and 255 further up.
    for (int code : {0, 74, 128, 255}) EXPECT_TRUE(MessageEntry(code).empty()) << code;
}

TEST(MessageTable, AssertionTextReplacesOnlyTheAssertionMessage) {
    DiagnosticList list;
    // With no assertion text set, code 58 keeps the table's own text.
    EXPECT_EQ(DiagnosticText(list, 58), "assertion failed");
    list.assertionText.Assign("table crosses a page");
    EXPECT_EQ(DiagnosticText(list, 58), "table crosses a page");
    // Code 57 keeps its table text even with assertionText set.
    EXPECT_EQ(DiagnosticText(list, 57), "alignment must be a power of 2 from 1 to 2048");
}

TEST(DiagnosticList, KeepsAtMost256AndReplacesTheLast) {
    DiagnosticList list;
    // ErrorCode::ByteRange is stored as code 36, with the column as given.
    ReportError(list, ErrorCode::ByteRange, 7);
    ASSERT_EQ(list.errorCount, 1);
    EXPECT_EQ(list.errorList[0].code, 36);
    EXPECT_EQ(list.errorList[0].column, 7);
    // Fills the list to 256 entries, with codes cycling through 1..56 and columns 1..255.
    for (int i = 1; i < 256; ++i)
        ReportError(list, static_cast<uint8_t>(i % 56 + 1), static_cast<uint8_t>(i));
    ASSERT_EQ(list.errorCount, 256);
    // Once the list is full, the count stays at 256 and the last entry ends up holding the latest
    // report: code 39 at column 201.
    ReportError(list, static_cast<uint8_t>(39 + kRepeatedMark), 200);
    ReportError(list, ErrorCode::BranchOutOfBounds, 201);
    EXPECT_EQ(list.errorCount, 256);
    EXPECT_EQ(list.errorList[255].code, 39);
    EXPECT_EQ(list.errorList[255].column, 201);
    EXPECT_EQ(list.errorList[0].code, 36);  // the earlier entries stay
    // Entries 1..254 keep their cycled codes: for example, i = 57 gives code 57 % 56 + 1 = 2.
    for (int i = 1; i < 255; ++i) {
        EXPECT_EQ(list.errorList[i].code, i % 56 + 1);
        EXPECT_EQ(list.errorList[i].column, i);
    }
}

}  // namespace
