// The expression file: deferred expressions that outgrow the in-memory block
// spill to a temporary file in whole blocks and come back in order in pass 2,
// with the same values as without a spill.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "state/asm_state.h"
#include "expr/expression.h"
#include "base/kinds.h"
#include "test_support.h"
#include "source/scanner.h"
#include "symbols/symbol.h"

namespace {

// The value FWD receives before pass 2. Both the reference run and the spilled run use it, so
// their results can be compared element by element.
constexpr int16_t kForwardValue = 1234;

// Gathers the codes of the diagnostics recorded so far, in recording order, so a test checks their
// count and order in one vector comparison.
std::vector<int> Codes(const AsmState& state) {
    std::vector<int> codes;
    for (int i = 0; i < state.diagnostics.errorCount; ++i) {
        codes.push_back(state.diagnostics.errorList[i].code);
    }
    return codes;
}

// A lookup also creates the entry when it is absent, so a test can set up FWD before any line has
// named it.
Symbol* Forward(AsmState& state) { return LookupSymbol(state.symbols, Name8::From("FWD")); }

// Ends every line with CR LF, the line end the scanner reads.
std::string Join(const std::vector<std::string>& lines) {
    std::string source;
    for (const auto& line : lines) source += line + "\r\n";
    return source;
}

// Pass 1 over every line, one expression per line, as a statement would.
struct PassOne {
    std::vector<ExprResult> results;
    int flushes = 0;        // blocks written before the end of pass 1
    int flushesInside = 0;  // of those, while an expression's elements were appended
};

// Counts block writes by watching exprStart across one parse. When it differs from the exprCount
// seen before the parse, a block went to the file. When it is then 0, the write happened while
// this expression's elements were being appended.
PassOne ParseLines(AsmState& state, size_t lineCount) {
    PassOne out;
    NextToken(state);
    for (size_t i = 0; i < lineCount; ++i) {
        uint16_t before = state.expr.exprCount;
        out.results.push_back(ParseExpression(state));
        if (state.expr.exprStart != before) {
            ++out.flushes;
            if (state.expr.exprStart == 0) ++out.flushesInside;
        }
        // Each line holds exactly one expression, so every parse must stop at the line end.
        EXPECT_EQ(state.token.kind, Kind::EndOfLine);
        NextToken(state);
    }
    return out;
}

// FWD gets its value, pass 1 ends, pass 2 evaluates every kept expression.
std::vector<int16_t> PassTwo(AsmState& state, const PassOne& pass) {
    // FWD must be known before the first pass-2 request. After that, FinishExpressionFile closes
    // pass 1 before inPassOne is cleared, the order the drivers use.
    Symbol* fwd = Forward(state);
    fwd->known = true;
    fwd->value = kForwardValue;
    FinishExpressionFile(state);
    state.inPassOne = false;
    std::vector<int16_t> values;
    for (const ExprResult& r : pass.results) {
        // Only deferred results call the evaluator, once each and in parse order, because every
        // request takes the next kept expression.
        values.push_back(r.evaluated ? r.value : EvaluateExpression(state));
    }
    return values;
}

// The same lines with FWD known from the start: every expression is
// evaluated at once in pass 1 and nothing is kept.
std::vector<int16_t> ValuesWithoutDeferral(const std::vector<std::string>& lines) {
    TestRun run(Join(lines));
    AsmState& state = run.Start();
    Symbol* fwd = Forward(state);
    // The parser marks FWD a user symbol on first use. Here it is set up before any parse, so
    // kind, known and value are all given by hand.
    fwd->kind = Kind::UserSymbol;
    fwd->known = true;
    fwd->value = kForwardValue;
    PassOne pass = ParseLines(state, lines.size());
    // With FWD known, nothing is kept and no file is opened, so these reference values come from
    // pass 1 alone.
    EXPECT_EQ(state.expr.exprCount, 0);
    EXPECT_FALSE(state.expr.exprFileCreated);
    std::vector<int16_t> values;
    for (const ExprResult& r : pass.results) {
        EXPECT_TRUE(r.evaluated);
        values.push_back(r.value);
    }
    return values;
}

uintmax_t FileSize(TestRun& run) { return StreamSize(run.state().expr.expressionFile); }

// Checks the state after every kept expression has been taken. One request too many gives 0, sets
// exprFailed and reports 21, and a second request reports 21 again. The error count is cleared
// first so that earlier diagnostics do not mix in.
void ExpectLostSyncOnNextRequest(AsmState& state) {
    state.diagnostics.errorCount = 0;
    EXPECT_EQ(EvaluateExpression(state), 0);
    EXPECT_TRUE(state.expr.exprFailed);
    EXPECT_EQ(EvaluateExpression(state), 0);
    EXPECT_EQ(Codes(state), (std::vector<int>{21, 21}));
}

TEST(ExpressionFileTest, SpilledExpressionsEvaluateAsWithoutSpill) {
    std::vector<std::string> lines;
    // Builds 400 lines of differing length so that block boundaries fall at many points. For i = 3
    // the line is "(FWD + 3) * 4 - 0 - 3 - 6". Every ninth line (i = 0, 9, 18 and so on) is
    // replaced by a constant shift, which is evaluated in pass 1 and never kept.
    for (int i = 0; i < 400; ++i) {
        std::string line = "(FWD + " + std::to_string(i) + ") * " + std::to_string(i % 5 + 1);
        for (int j = 0; j < i % 17; ++j) line += " - " + std::to_string(j * i);
        if (i % 9 == 0) line = std::to_string(i) + " << 2";  // evaluated at once
        lines.push_back(line);
    }
    const std::vector<int16_t> expected = ValuesWithoutDeferral(lines);

    TestRun run(Join(lines));
    AsmState& state = run.Start();
    PassOne pass = ParseLines(state, lines.size());
    // The varied lengths must cause at least five writes during pass 1, and at least one of them
    // in the middle of an expression.
    EXPECT_GE(pass.flushes, 5);
    EXPECT_GE(pass.flushesInside, 1);
    EXPECT_TRUE(state.expr.exprFileCreated);
    std::vector<int16_t> values = PassTwo(state, pass);
    // One 8192-byte block per write in pass 1, plus one more written by FinishExpressionFile. With
    // 5 writes the file is 6 * 8192 = 49152 bytes.
    EXPECT_EQ(FileSize(run), static_cast<uintmax_t>(pass.flushes + 1) * 8192);
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(Codes(state).empty());
    ExpectLostSyncOnNextRequest(state);
}

TEST(ExpressionFileTest, BlockHoldsExactly1023Slots) {
    // "-FWD" takes 3 slots, "FWD" 2: 3 + 510 * 2 = 1023 slots fit in memory;
    // one more line needs a new header and creates the file.
    for (int extra = 0; extra <= 1; ++extra) {
        // With extra 0 the 511 expressions fill the block exactly and nothing is written. With
        // extra 1 the 512th expression needs a header slot that is not there, so the file is
        // created and stays open.
        SCOPED_TRACE(extra);
        std::vector<std::string> lines = {"-FWD"};
        for (int i = 0; i < 510 + extra; ++i) lines.push_back("FWD");
        TestRun run(Join(lines));
        AsmState& state = run.Start();
        PassOne pass = ParseLines(state, lines.size());
        EXPECT_EQ(state.expr.exprFileCreated, extra == 1);
        EXPECT_EQ(state.expr.expressionFile.IsOpen(), extra == 1);
        std::vector<int16_t> values = PassTwo(state, pass);
        ASSERT_EQ(values.size(), lines.size());
        EXPECT_EQ(values[0], -kForwardValue);
        for (size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], kForwardValue);
        EXPECT_TRUE(Codes(state).empty());
        ExpectLostSyncOnNextRequest(state);
    }
}

std::string LongExpression(int ones) {
    // LongExpression(2) is "-FWD+1+1". Each "+1" adds a constant and an Add, which is two slots.
    std::string text = "-FWD";
    for (int i = 0; i < ones; ++i) text += "+1";
    return text;
}

TEST(ExpressionFileTest, LongestExpressionFillsABlockAndTheNextStartsAfresh) {
    // header, FWD, negate and 510 pairs "1 +": exactly 1023 slots.
    std::vector<std::string> lines = {LongExpression(510), "FWD + 2", "FWD"};
    TestRun run(Join(lines));
    AsmState& state = run.Start();
    PassOne pass = ParseLines(state, lines.size());
    EXPECT_TRUE(Codes(state).empty());
    std::vector<int16_t> values = PassTwo(state, pass);
    EXPECT_EQ(values,
              (std::vector<int16_t>{-kForwardValue + 510, kForwardValue + 2, kForwardValue}));
    // The first block is written when "FWD + 2" finds no room left, and the second at the end of
    // pass 1.
    EXPECT_EQ(FileSize(run), 2u * 8192);
    EXPECT_TRUE(Codes(state).empty());
    ExpectLostSyncOnNextRequest(state);
}

TEST(ExpressionFileTest, TooLongExpressionDropsItsTailWithOneDiagnostic) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<int16_t> values;
    };
    // In every case only the first 510 "+1" fit, so the value counts 510 of them. That gives -FWD
    // + 510, or -1 + 510 = 509 for the line made of constants alone. The dropped tail costs one
    // diagnostic 3 in pass 1 and none in pass 2, and the following line is unharmed.
    const std::vector<Case> cases = {
        {"alone", {LongExpression(600), "FWD"}, {-kForwardValue + 510, kForwardValue}},
        {"after a kept one",
         {"FWD - 1", LongExpression(520), "FWD"},
         {kForwardValue - 1, -kForwardValue + 510, kForwardValue}},
        {"constants only", {"-1" + LongExpression(600).substr(4), "FWD"}, {509, kForwardValue}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRun run(Join(c.lines));
        AsmState& state = run.Start();
        PassOne pass = ParseLines(state, c.lines.size());
        EXPECT_EQ(Codes(state), std::vector<int>{3});
        // Cleared so that the pass-2 check sees only diagnostics from evaluation.
        state.diagnostics.errorCount = 0;
        EXPECT_EQ(PassTwo(state, pass), c.values);
        EXPECT_TRUE(Codes(state).empty());
        ExpectLostSyncOnNextRequest(state);
    }
}

TEST(ExpressionFileTest, ShortWriteReportsDiskFull) {
    // A file size limit of one and a half blocks makes the second block short.
    std::vector<std::string> lines;
    // 1100 kept expressions of two slots each need more than two blocks, so pass 1 must write a
    // second block that crosses the limit.
    for (int i = 0; i < 1100; ++i) lines.push_back("FWD");
    TestRun run(Join(lines));
    AsmState& state = run.Start();
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // 8192 + 4096 bytes lets the first block through whole and stops the second after half its
    // bytes.
    limited.rlim_cur = 8192 + 4096;
    // With SIGXFSZ ignored, the process survives a write past the limit, and the write returns
    // short instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ParseLines(state, lines.size());
    // The limit and the handler are restored before the ASSERT below, which could otherwise return
    // early and leave them in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    std::vector<int> codes = Codes(state);
    // The short write gives a single diagnostic 1, at column 0.
    ASSERT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(state.diagnostics.errorList[0].column, 0);
}

}  // namespace
