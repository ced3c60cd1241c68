/*
 * Tests the reset done when a run starts and the handling of segments in pass one. A TestRun holds
 * the source and the AsmState, and Start resets that state. The tests then drive the scanner and
 * pass one by hand through NextToken, CollectLabels, SelectSegment and ProcessStatement, in the
 * order a line is assembled. The checks cover the segment table, which Start fills at slot 0 with
 * the predefined .CODE. They also cover the location counters saved and restored on each switch,
 * and the bytes written to the record buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/kinds.h"
#include "test_support.h"
#include "pass1/pass1.h"
#include "source/scanner.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

namespace {

// Returns the symbol for a name in the run's table; the tests dereference it without a null check,
// also for names first met here such as S1 or EXTRA.
Symbol* Lookup(AsmState& state, std::string_view name) {
    return LookupSymbol(state.symbols, Name8::From(name));
}

TEST(InitRun, StartsFromACleanState) {
    TestRun run("MOV A,R0\r\n");
    AsmState& state = run.state();
    // Only its address matters: it goes into slot 5, so the check of slots 1 to 255 shows Start
    // empties the whole table, not just slot 0.
    Symbol stray;
    state.pass1.locationCounter = 9;
    state.pass1.lineAddress = 9;
    state.lineCount = 3;
    state.pass1.labelCount = 2;
    state.diagnostics.errorCount = 4;
    state.pass1.echoPassOne = false;
    state.pass1.previousLineListed = false;
    state.pass1.dataContinuation = true;
    state.pass1.nextLineRecordType = 24;
    state.records.startAddress = 77;
    state.records.position = 100;
    state.records.created = true;
    state.expr.exprCount = 5;
    state.expr.exprFileCreated = true;
    state.expr.exprFileExhausted = false;
    state.expr.exprFailed = true;
    state.listing.lineOnPage = 9;
    state.listing.titleText.Assign("OLD TITLE");
    state.sourceEnded = true;
    state.segments.currentSegment = 2;
    state.segments.lastSegment = 3;
    state.segments.segmentsDeclared = true;
    state.segments.segmentTable[5] = &stray;
    // One extra stored symbol, so the size check proves the storage is rebuilt to exactly the
    // predefined names rather than appended to.
    state.symbols.storage.emplace_back();

    run.Start();

    EXPECT_EQ(state.symbols.storage.size(), kPredefinedNames.size());
    const SegmentState& segments = state.segments;
    EXPECT_EQ(segments.currentSegment, 0);
    EXPECT_EQ(segments.lastSegment, 0);
    EXPECT_FALSE(segments.segmentsDeclared);
    Symbol* code = segments.segmentTable[0];
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code, Lookup(state, ".CODE"));
    EXPECT_EQ(code->kind, Kind::Code);
    EXPECT_EQ(code->value, 0);
    EXPECT_EQ(code->segmentNumber, 0);
    EXPECT_EQ(code->origin, 0);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(segments.segmentTable[i], nullptr);

    EXPECT_EQ(state.pass1.locationCounter, 0);
    EXPECT_EQ(state.pass1.lineAddress, 0);
    EXPECT_EQ(state.lineCount, 0u);
    EXPECT_EQ(state.pass1.labelCount, 0);
    EXPECT_EQ(state.diagnostics.errorCount, 0);
    EXPECT_TRUE(state.pass1.echoPassOne);
    EXPECT_TRUE(state.pass1.previousLineListed);
    EXPECT_FALSE(state.pass1.dataContinuation);
    // 20 is the record that ends a line, as the last test's buffer check shows.
    EXPECT_EQ(state.pass1.nextLineRecordType, 20);
    EXPECT_EQ(state.records.startAddress, 0);
    EXPECT_EQ(state.records.position, 0);
    EXPECT_FALSE(state.records.created);
    EXPECT_EQ(state.expr.exprCount, 0);
    EXPECT_FALSE(state.expr.exprFileCreated);
    EXPECT_TRUE(state.expr.exprFileExhausted);
    EXPECT_FALSE(state.expr.exprFailed);
    EXPECT_EQ(state.listing.lineOnPage, 0);
    EXPECT_TRUE(state.listing.titleText.Empty());
    EXPECT_FALSE(state.sourceEnded);
    // The column is set to 1 and the first byte, read in pass 1, counts.
    EXPECT_EQ(state.reader.currentChar, 'M');
    EXPECT_EQ(state.reader.column, 2);
    // The first block holds the whole 10-byte source: the 8 characters of MOV A,R0 plus CR LF.
    EXPECT_EQ(state.reader.blockLength, 10);
}

TEST(Segments, DeclareUpTo255ThenDiagnostic2) {
    TestRun run("");
    AsmState& state = run.Start();
    // Slot 0 is .CODE, so 255 declarations fill slots 1 to 255; origins run from 16 to 4080,
    // within uint16_t.
    for (int n = 1; n <= 255; ++n) {
        Symbol* s = Lookup(state, "S" + std::to_string(n));
        DeclareSegment(state, s, static_cast<uint16_t>(n * 16));
        ASSERT_EQ(state.segments.lastSegment, n);
        EXPECT_EQ(state.segments.segmentTable[n], s);
        EXPECT_EQ(s->kind, Kind::Code);
        EXPECT_EQ(s->segmentNumber, n);
        EXPECT_EQ(s->origin, n * 16);
        EXPECT_EQ(s->value, 0);
        EXPECT_TRUE(s->known && s->defined);
        EXPECT_FALSE(s->redefinable);
    }
    EXPECT_TRUE(state.segments.segmentsDeclared);
    EXPECT_EQ(state.segments.currentSegment, 0);  // declaring does not select
    EXPECT_EQ(state.diagnostics.errorCount, 0);

    Symbol* extra = Lookup(state, "EXTRA");
    // A set column shows that the diagnostic takes its column from the reader.
    state.reader.column = 42;
    // The 256th declaration finds no free slot: lastSegment stays 255, EXTRA is left undefined and
    // diagnostic 2 is recorded.
    DeclareSegment(state, extra, 0);
    EXPECT_EQ(state.segments.lastSegment, 255);
    EXPECT_EQ(extra->kind, Kind::Undefined);
    EXPECT_FALSE(extra->defined);
    ASSERT_EQ(state.diagnostics.errorCount, 1);
    EXPECT_EQ(state.diagnostics.errorList[0].code, 2);
    EXPECT_EQ(state.diagnostics.errorList[0].column, 42);
}

TEST(Segments, SelectionSavesAndRestoresLocationCounters) {
    TestRun run("L1: DATA ; c\r\n.code\r\nL2: data\r\n");
    AsmState& state = run.Start();
    Symbol* data = Lookup(state, "DATA");
    DeclareSegment(state, data, 0x1000);
    Symbol* code = state.segments.segmentTable[0];
    // Five bytes already in .CODE, to be saved into its value when DATA is selected.
    state.pass1.locationCounter = 5;

    NextToken(state);
    CollectLabels(state);
    ASSERT_EQ(state.token.kind, Kind::Code);
    SelectSegment(state, state.token.symbol);
    EXPECT_EQ(state.segments.currentSegment, 1);
    EXPECT_EQ(code->value, 5);
    EXPECT_EQ(state.pass1.locationCounter, 0);
    // L1 was collected while the counter was 5 yet holds 0, DATA's counter after the switch, so a
    // label on a selecting line takes the new segment's address.
    EXPECT_EQ(Lookup(state, "L1")->value, 0);
    EXPECT_EQ(Lookup(state, "L1")->kind, Kind::UserSymbol);
    EXPECT_EQ(state.token.kind, Kind::EndOfLine);  // the next token is read

    state.pass1.locationCounter += 2;  // two bytes of code in DATA
    NextToken(state);
    CollectLabels(state);
    // Switching back saves 2 into DATA's value and restores the 5 kept in .CODE's value; value
    // holds the counter while origin stays apart.
    SelectSegment(state, state.token.symbol);
    EXPECT_EQ(state.segments.currentSegment, 0);
    EXPECT_EQ(data->value, 2);
    EXPECT_EQ(state.pass1.locationCounter, 5);

    NextToken(state);
    CollectLabels(state);
    SelectSegment(state, state.token.symbol);
    EXPECT_EQ(state.pass1.locationCounter, 2);
    EXPECT_EQ(state.pass1.lineAddress, 2);
    EXPECT_EQ(Lookup(state, "L2")->value, 2);
    EXPECT_EQ(data->origin, 0x1000);

    // Each of the three selections wrote the byte 17 followed by the number of the segment chosen:
    // 1, then 0, then 1.
    const uint8_t expected[] = {17, 1, 17, 0, 17, 1};
    ASSERT_EQ(state.records.position, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(state.records.buffer[i], expected[i]);

    // For pass two every saved counter goes back to 0 and .CODE is current again, while origins
    // are kept.
    ResetSegmentsForPassTwo(state);
    EXPECT_EQ(state.segments.currentSegment, 0);
    EXPECT_EQ(code->value, 0);
    EXPECT_EQ(data->value, 0);
    EXPECT_EQ(data->origin, 0x1000);
}

// A .SEGMENT that names a symbol already defined declares nothing and raises
// no diagnostic of its own (no 29): the name is left over for the line's
// check, which reports 7.
TEST(Segments, SegmentNamingADefinedSymbolDeclaresNothing) {
    TestRun run("L1: NOP\r\n .SEGMENT L1, 10H\r\n");
    AsmState& state = run.Start();
    NextToken(state);
    // NextToken above primes the first token once; each line then runs labels, statement and line
    // end in that order.
    for (int line = 0; line < 2; ++line) {
        CollectLabels(state);
        ProcessStatement(state);
        if (line == 1) {
            EXPECT_EQ(state.diagnostics.errorCount, 0);
            // L1 is still the current token, so the .SEGMENT consumed nothing after its keyword.
            EXPECT_EQ(state.token.kind, Kind::UserSymbol);
        }
        FinishLine(state);
    }
    Symbol* label = Lookup(state, "L1");
    EXPECT_EQ(label->kind, Kind::UserSymbol);
    EXPECT_EQ(label->value, 0);
    EXPECT_EQ(state.segments.lastSegment, 0);
    EXPECT_FALSE(state.segments.segmentsDeclared);
    // The second line's records end with diagnostic 7 and its line end.
    int end = state.records.position;
    // Guards the reads below; the byte at end - 2 is not checked.
    ASSERT_GE(end, 4);
    EXPECT_EQ(state.records.buffer[end - 4], 26);
    EXPECT_EQ(state.records.buffer[end - 3], 7);
    EXPECT_EQ(state.records.buffer[end - 1], 20);
}

}  // namespace
