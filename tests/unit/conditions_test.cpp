// Conditional assembly in pass 1: the skip of a branch not taken reads
// nothing but what the nesting needs, and the levels beyond the limit and
// the check at the end of a source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kinds.h"
#include "pass1/pass1.h"
#include "pass1_fixture.h"

namespace {

constexpr size_t kPredefinedCount = std::tuple_size_v<decltype(kPredefinedNames)>;

// Each source holds .IF 0 with lines that a scan would report, define or
// read past their line end; none of that may happen. The stream shows which
// lines were not assembled (33) and where the skip ended.
TEST(SkippedBranch, ReadsOnlyTheNesting) {
    struct Case {
        const char* source;
        std::vector<uint8_t> stream;
    };
    const std::vector<Case> cases = {
        // unrecognized characters, an open string and a constant
        {".IF 0\r\n  ?? `x` \x01 \"open\r\n\tB'101' .ENDIF\r\n.ENDIF\r\n", {20, 33, 33, 20, 27}},
        // labels, an unknown opcode, names never defined
        {".IF 0\r\nLAB: NAME R9, FWD ; .ENDIF\r\nL2:L3: .DB X\r\n.ENDIF\r\n", {20, 33, 33, 20, 27}},
        // LF, CR and FF line ends, and a .END that is not assembled
        {".IF 0\n NOP\r .END\f.ENDIF\n", {20, 33, 33, 20, 27}},
        // nested levels count, whatever their operands
        {".IF 0\r\n.IF\r\n.IFDEF 1\r\n.ELSE\r\n.ENDIF\r\n.ENDIF\r\n.ENDIF\r\n",
         {20, 33, 33, 33, 33, 33, 20, 27}},
        // a comment ends at a control character, and the word behind it
        // counts, as in the scan
        {".IF 0\r\n ; c\x08.ENDIF\r\n", {20, 20, 27}},
        // the .ELSE ends the skip; the source ends in the branch taken
        {".IF 0\r\nX\r\n.ELSE\r\n", {20, 33, 20, 26, 61, 0, 27}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        PassOneRun p(c.source);
        EXPECT_EQ(p.stream, c.stream);
        EXPECT_EQ(p.state().symbols.storage.size(), kPredefinedCount);
    }
}

// The .ELSE or .ENDIF that ends a skip is an assembled line: its labels are
// defined there; the labels of a skipped line are not.
TEST(SkippedBranch, LabelsOfTheLineThatEndsIt) {
    PassOneRun p(".IF 0\r\nL1: NOP\r\nL2: L3: .ELSE\r\nL4: .ENDIF\r\n");
    EXPECT_EQ(p.stream, (std::vector<uint8_t>{20, 33, 20, 20, 27}));
    EXPECT_FALSE(p.Sym("L1").defined);
    EXPECT_TRUE(p.Sym("L2").defined && p.Sym("L3").defined && p.Sym("L4").defined);
}

// Levels beyond the limit are skipped whole, .ELSE and all, with one
// diagnostic where the first of them opens (on an assembled line or on a
// skipped one); their .ENDIFs close them, and what follows is assembled.
TEST(ConditionLevels, BeyondTheLimit) {
    for (bool insideSkip : {false, true}) {
        SCOPED_TRACE(insideSkip);
        std::string source = insideSkip ? ".IF 0\r\n" : "";
        for (int i = 0; i < kMaxConditionDepth + 3; ++i) source += ".IF 1\r\n.DB 1\r\n";
        source += ".ELSE\r\n.DB 2\r\n";
        for (int i = 0; i < kMaxConditionDepth + 3; ++i) source += ".ENDIF\r\n";
        if (insideSkip) source += ".ENDIF\r\n";
        source += ".DB 3\r\n";
        PassOneRun p(source);
        std::vector<uint8_t> codes;
        std::vector<uint8_t> diagnostics;
        for (size_t i = 0; i < p.stream.size(); i += 1 + RecordFieldCount(p.stream[i])) {
            if (p.stream[i] == Record::Code1) codes.push_back(p.stream[i + 1]);
            if (p.stream[i] == Record::Diagnostic) diagnostics.push_back(p.stream[i + 1]);
        }
        EXPECT_EQ(diagnostics, std::vector<uint8_t>{62});
        const size_t assembled = insideSkip ? 0 : kMaxConditionDepth;
        EXPECT_EQ(codes.size(), assembled + 1);
        EXPECT_EQ(codes.back(), 3);
        EXPECT_EQ(ConditionDepth(p.state()), 0u);
        EXPECT_FALSE(p.state().conditions.skipping);
    }
}

// Where an entered source ends, the levels it opened are reported once and
// closed; the levels from before it stay, and so does their skipping.
TEST(ConditionLevels, CheckConditionsClosed) {
    TestRun run("");
    AsmState& state = run.Start();
    ConditionState& conditions = state.conditions;
    conditions.levels[0] = {true, false, true};
    conditions.levels[1] = {false, true, true};
    conditions.levels[2] = {false, false, false};
    conditions.depth = 3;
    conditions.beyond = 2;
    conditions.skipping = true;
    EXPECT_FALSE(CheckConditionsClosed(state, 5));
    EXPECT_EQ(state.diagnostics.errorCount, 0);
    EXPECT_TRUE(CheckConditionsClosed(state, 2));
    ASSERT_EQ(state.diagnostics.errorCount, 1);
    EXPECT_EQ(state.diagnostics.errorList[0].code, 61);
    EXPECT_EQ(ConditionDepth(state), 2u);
    EXPECT_EQ(conditions.beyond, 0u);
    EXPECT_TRUE(conditions.skipping);  // level 2 is not taken
    EXPECT_TRUE(CheckConditionsClosed(state, 1));
    EXPECT_FALSE(conditions.skipping);
}

}  // namespace
