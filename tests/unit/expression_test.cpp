// Expression parser and evaluator: values, precedence, diagnostics, the
// postfix elements of a deferred expression, and the pass-2 evaluation of
// deferred expressions from memory.
#include "expr/expression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/asm_state.h"
#include "base/kinds.h"
#include "test_support.h"
#include "source/scanner.h"
#include "symbols/symbol.h"

namespace {

// Codes of the recorded diagnostics, in order, for whole-vector comparison.
std::vector<int> Codes(const AsmState& state) {
    std::vector<int> codes;
    for (int i = 0; i < state.diagnostics.errorCount; ++i) {
        codes.push_back(state.diagnostics.errorList[i].code);
    }
    return codes;
}

// Lookup creates the symbol when it is absent, so a test can reach a name before or after the
// parser has seen it.
Symbol* Sym(AsmState& state, const char* name) {
    return LookupSymbol(state.symbols, Name8::From(name));
}

// Starts a run over `source` and reads its first token.
AsmState& Begin(TestRun& run) {
    // Start comes first, then the first token is read, so that ParseExpression finds its first
    // operand in state.token.
    AsmState& state = run.Start();
    NextToken(state);
    return state;
}

// Ends pass 1 and turns to pass 2, as the drivers do.
void ToPassTwo(AsmState& state) {
    // FinishExpressionFile comes first. Afterwards the slot after the last kept element holds
    // ContinuedHeader, as the request-too-many test checks.
    FinishExpressionFile(state);
    state.inPassOne = false;
}

struct ValueCase {
    const char* text;
    int16_t value;
    std::vector<int> diagnostics;
    // The token left after the parse. The default, end of line, means the whole text was used.
    uint8_t nextKind = Kind::EndOfLine;
};

TEST(ExpressionTest, ValuesPrecedenceAndDiagnostics) {
    // Precedence as these cases pin it down. Shifts bind tighter than + and -: "4 + 1 << 2" is 4 +
    // (1 << 2) = 8, and "1 << 2 + 1" is 5. "6 & 3 + 1" gives (6 & 3) + 1 = 3. * and MOD run left
    // to right: "2 * 3 MOD 4" is 6 MOD 4 = 2. Comparisons give 1 or 0, compare signed and bind
    // loosest, so "3 > 2 > 1" is 1 > 1 = 0.
    const std::vector<ValueCase> cases = {
        {"2 + 3 * 4", 14, {}},
        {"(2 + 3) * 4", 20, {}},
        {"10 - 4 - 3", 3, {}},
        {"100 / 10 / 5", 2, {}},
        {"1 + 2 & 3", 3, {}},
        {"6 & 3 + 1", 3, {}},
        {"1 << 2 + 1", 5, {}},
        {"4 + 1 << 2", 8, {}},
        {"2 * 3 MOD 4", 2, {}},
        {"6 | 1 + 1", 8, {}},
        {"5 AND 3", 1, {}},
        {"5 OR 2", 7, {}},
        {"5 XOR 1", 4, {}},
        {"5 ^ 1", 4, {}},
        {"1 SHL 3", 8, {}},
        {"16 SHR 2", 4, {}},
        {"- - 5", 5, {}},
        {"+5", 5, {}},
        {"~0", -1, {}},
        {"NOT 0", -1, {}},
        {"-2 * 3", -6, {}},
        {"5 ~ 1", -1, {}},
        {"5 NOT 1", -1, {}},
        {"7 / 0", 7, {13}},
        {"-7 / 2", -3, {}},
        {"-7 % 2", -1, {}},
        {"7 % -2", 1, {}},
        {"7 MOD 0", 0, {13}},
        {"-32768 / -1", -32768, {}},
        {"-32768 % -1", 0, {}},
        {"32767 + 1", -32768, {}},
        {"300 * 300", 24464, {}},
        {"1 << 16", 0, {}},
        {"1 << 257", 2, {}},  // only the low 8 bits of the count: 1
        {"1 << 256", 1, {}},
        {"-1 >> 15", 1, {}},
        {"-1 >> 1", 32767, {}},
        {"'A' + 1", 66, {}},
        {"\"AB\" + 1", 1, {10}},
        {"(1 + 2", 3, {11}},
        {"1 + 2)", 3, {}, Kind::RightParen},
        {"1 2", 1, {22}},
        {"1 = 2", 0, {}},
        {"2 = 2", 1, {}},
        {"1 <> 2", 1, {}},
        {"2 <> 2", 0, {}},
        {"-1 < 0", 1, {}},  // signed: 0FFFFH is -1
        {"0FFFFH > 0", 0, {}},
        {"3 <= 3", 1, {}},
        {"4 <= 3", 0, {}},
        {"3 >= 4", 0, {}},
        {"-32768 >= -32768", 1, {}},
        {"1 + 1 = 2", 1, {}},  // comparisons bind loosest of all
        {"2 = 1 + 1", 1, {}},
        {"1 = 1 AND 0", 0, {}},
        {"256 >> 8 = 1", 1, {}},
        {"(1 = 1) + 1", 2, {}},
        {"3 > 2 > 1", 0, {}},  // left to right: (3 > 2) > 1
        {"5 =", 0, {}},
        {"1 < 2 , 3", 1, {}, Kind::Comma},
        {"1 < 2 3", 1, {22}},
        {"", 0, {}},
        {", 5", 0, {}, Kind::Comma},
        {"3, 5", 3, {}, Kind::Comma},
        {"2 [", 2, {}, Kind::LeftBracket},
        {"# 4", 0, {24, 22}},
        {"5 -", 5, {}},
        {"5 +", 5, {}},
        {"7 /", 7, {13}},
        {"-", 0, {}},
        {"~", -1, {}},
        {"3 * (", 0, {11}},
    };
    // Arithmetic wraps at 16 bits: 300 * 300 = 90000 - 65536 = 24464. Division truncates toward
    // zero, so -7 / 2 = -3. Division by zero keeps the left value 7 with 13, while MOD by zero
    // gives 0. A shift count keeps only its low 8 bits, so 257 acts as 1. A missing operand counts
    // as 0 without a diagnostic of its own: "5 -" is 5, "5 =" is 0, "~" is -1, and "7 /" divides
    // by 0 and so reports 13.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestRun run(std::string(c.text) + "\r\n");
        AsmState& state = Begin(run);
        ExprResult result = ParseExpression(state);
        // Every case is evaluated in pass 1, so nothing may be left kept in the list.
        EXPECT_TRUE(result.evaluated);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(Codes(state), c.diagnostics);
        EXPECT_EQ(state.token.kind, c.nextKind);
        EXPECT_EQ(state.expr.exprCount, 0);
    }
}

TEST(ExpressionTest, StarIsTheStatementAddress) {
    TestRun run("* + 1, 2 * *\r\n");
    AsmState& state = Begin(run);
    // lineAddress is what * reads. locationCounter is given a different value to show that it is
    // not the one used.
    state.pass1.lineAddress = 0x123;
    state.pass1.locationCounter = 0x200;
    // 0x123 + 1 = 0x124. In "2 * *" the first * is the operator and the second is the operand.
    EXPECT_EQ(ParseExpression(state).value, 0x124);
    ASSERT_EQ(state.token.kind, Kind::Comma);
    NextToken(state);
    EXPECT_EQ(ParseExpression(state).value, 2 * 0x123);
}

TEST(ExpressionTest, DiagnosticColumns) {
    // Parser diagnostics at the reader's column, which is then that of the
    // last character of the token in question; evaluation diagnostics at the
    // column of the element's token. `offset` counts from the line's first
    // character.
    struct Case {
        const char* text;
        int code;
        int offset;
    };
    const Case cases[] = {
        {"1 22", 22, 3},       {"1 + #", 24, 4},  {"10 / 0", 13, 3},
        {"1 + \"XY\"", 10, 7}, {"(1 + 2", 11, 7},  // at the line end (CR LF) that stands for the
                                                   // `)`
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestRun run(std::string(c.text) + "\r\n");
        AsmState& state = Begin(run);
        // The first token starts the line, so its column is the line's first character. For
        // example, in "1 22" offset 3 is the last character of "22", and in "10 / 0" offset 3 is
        // the "/".
        int lineStart = state.token.column;
        ParseExpression(state);
        ASSERT_EQ(state.diagnostics.errorCount, 1);
        EXPECT_EQ(state.diagnostics.errorList[0].code, c.code);
        EXPECT_EQ(state.diagnostics.errorList[0].column, lineStart + c.offset);
    }
}

TEST(ExpressionTest, ForwardSymbolDefersAndKeepsPostfixElements) {
    TestRun run("FWD * 2 + 1\r\n");
    AsmState& state = Begin(run);
    const int lineStart = state.token.column;
    ExprResult result = ParseExpression(state);
    EXPECT_FALSE(result.evaluated);
    Symbol* fwd = Sym(state, "FWD");
    EXPECT_EQ(fwd->kind, Kind::UserSymbol);
    EXPECT_FALSE(fwd->known);

    struct Expected {
        uint8_t code;
        int16_t value;
        uint8_t offset;  // of the token, from the line's first character
    };
    // The postfix order is FWD 2 * 1 +. The Header's value 5 counts the elements after it, and its
    // column is 0. Operators carry their own token's column: Multiply at 4, Add at 8.
    const Expected expected[] = {
        {ExprCode::Header, 5, 0},   {ExprCode::SymbolRef, 0, 0}, {ExprCode::Constant, 2, 6},
        {ExprCode::Multiply, 0, 4}, {ExprCode::Constant, 1, 10}, {ExprCode::Add, 0, 8},
    };
    ASSERT_EQ(state.expr.exprCount, 6);
    EXPECT_EQ(state.expr.exprStart, 0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const ExprElement& e = state.expr.exprList[i];
        EXPECT_EQ(e.code, expected[i].code);
        EXPECT_EQ(int{e.value}, expected[i].value);
        EXPECT_EQ(e.column, i == 0 ? 0 : lineStart + expected[i].offset);
    }
    // The reference holds the symbol's index, so the symbol's value is read only when evaluated.
    EXPECT_EQ(uint32_t{state.expr.exprList[1].symbol}, fwd->index);

    // Pass 2 reads the symbol's value only now.
    fwd->known = true;
    fwd->value = 20;
    ToPassTwo(state);
    // 20 * 2 + 1 = 41.
    EXPECT_EQ(EvaluateExpression(state), 41);
    EXPECT_TRUE(Codes(state).empty());
}

TEST(ExpressionTest, KnownSymbolsEvaluateAtOnce) {
    TestRun run("K * 3 - (K)\r\n");
    AsmState& state = run.Start();
    Symbol* k = Sym(state, "K");
    k->kind = Kind::UserSymbol;
    k->known = true;
    k->value = 7;
    // K is set up before the first token is read, so the parse finds it known: 7 * 3 - 7 = 14,
    // with nothing kept.
    NextToken(state);
    ExprResult result = ParseExpression(state);
    EXPECT_TRUE(result.evaluated);
    EXPECT_EQ(result.value, 14);
    EXPECT_EQ(state.expr.exprCount, 0);
}

// An operand of one element takes its value without the evaluator; it must
// come out as the evaluator gives it: the constant, the string's 0 with 10,
// the statement address, the known symbol's value (also with text left over
// behind it, 22); an unknown symbol defers.
TEST(ExpressionTest, LoneOperandsTakeTheirValueAtOnce) {
    TestRun run("K, 0FFFFH, \"XYZ\", *, K2 1, FWD, (K)\r\n");
    AsmState& state = run.Start();
    for (const char* name : {"K", "K2"}) {
        Symbol* k = Sym(state, name);
        k->kind = Kind::UserSymbol;
        k->known = true;
    }
    Sym(state, "K")->value = -300;
    Sym(state, "K2")->value = 12;
    state.pass1.lineAddress = 0x3FE;
    NextToken(state);
    const struct {
        bool evaluated;
        int16_t value;
        std::vector<int> diagnostics;
    } expected[] = {
        {true, -300, {}}, {true, -1, {}}, {true, 0, {10}}, {true, 0x3FE, {10}},
        {true, 12, {10, 22}}, {false, 0, {10, 22}}, {true, -300, {10, 22}},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(&e - expected);
        ExprResult result = ParseExpression(state);
        EXPECT_EQ(result.evaluated, e.evaluated);
        if (e.evaluated) {
            EXPECT_EQ(result.value, e.value);
            EXPECT_EQ(state.expr.exprCount, 0);
        } else {
            EXPECT_EQ(state.expr.exprCount, 2);
            // Discarding the kept elements lets the next operand, (K), again expect an empty list.
            DiscardExpression(state);
        }
        EXPECT_EQ(Codes(state), e.diagnostics);
        if (state.token.kind == Kind::Comma) NextToken(state);
    }
    EXPECT_EQ(state.token.kind, Kind::EndOfLine);
}

TEST(ExpressionTest, NonOperandWordsReport24) {
    // A register, a mnemonic and a label token cannot start an operand.
    TestRun run("A + 1, MOV, X: + 2\r\n");
    // A, MOV and X: each give 24 and count as 0, so the values are 0 + 1 = 1, 0 and 0 + 2 = 2.
    AsmState& state = Begin(run);
    EXPECT_EQ(ParseExpression(state).value, 1);
    NextToken(state);
    EXPECT_EQ(ParseExpression(state).value, 0);
    NextToken(state);
    EXPECT_EQ(ParseExpression(state).value, 2);
    EXPECT_EQ(Codes(state), (std::vector<int>{24, 24, 24}));
}

TEST(ExpressionTest, PassTwoTakesExpressionsInOrderAndReportsUndefined) {
    // Three deferred expressions, one evaluated in between, one discarded.
    TestRun run("LATER + 1, 4 * 2, NEVER + 5, LATER, LATER - 1\r\n");
    AsmState& state = Begin(run);
    const int lineStart = state.token.column;
    EXPECT_FALSE(ParseExpression(state).evaluated);
    NextToken(state);
    EXPECT_EQ(ParseExpression(state).value, 8);
    NextToken(state);
    EXPECT_FALSE(ParseExpression(state).evaluated);
    NextToken(state);
    EXPECT_FALSE(ParseExpression(state).evaluated);
    // The discarded LATER is never taken in pass 2, so the third request gets LATER - 1.
    DiscardExpression(state);
    NextToken(state);
    EXPECT_FALSE(ParseExpression(state).evaluated);
    EXPECT_EQ(state.token.kind, Kind::EndOfLine);

    Symbol* later = Sym(state, "LATER");
    later->known = true;
    later->value = 100;
    ToPassTwo(state);
    EXPECT_EQ(EvaluateExpression(state), 101);
    // NEVER is still unknown, so it counts as 0 and gives 0 + 5 = 5. The 40 sits at its column:
    // "LATER + 1, 4 * 2, " is 18 characters long.
    EXPECT_EQ(EvaluateExpression(state), 5);
    ASSERT_EQ(Codes(state), std::vector<int>{40});
    EXPECT_EQ(state.diagnostics.errorList[0].column, lineStart + 18);  // NEVER's
    EXPECT_EQ(EvaluateExpression(state), 99);
    // Three requests for the three kept expressions leave no failure.
    EXPECT_FALSE(state.expr.exprFailed);
}

// Stored expressions of one symbol each: a known one gives its value, one
// still unknown gives 0 and 40 at its column, and each request moves on to
// the next expression.
TEST(ExpressionTest, PassTwoLoneSymbolsGiveTheirValueOr40) {
    TestRun run("LATER, NEVER, LATER\r\n");
    AsmState& state = Begin(run);
    const int lineStart = state.token.column;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(ParseExpression(state).evaluated);
        NextToken(state);
    }
    Symbol* later = Sym(state, "LATER");
    later->known = true;
    later->value = -2;
    ToPassTwo(state);
    EXPECT_EQ(EvaluateExpression(state), -2);
    EXPECT_TRUE(Codes(state).empty());
    EXPECT_EQ(EvaluateExpression(state), 0);
    ASSERT_EQ(Codes(state), std::vector<int>{40});
    // "LATER, " is 7 characters long, so NEVER starts at offset 7.
    EXPECT_EQ(state.diagnostics.errorList[0].column, lineStart + 7);
    EXPECT_EQ(EvaluateExpression(state), -2);
    EXPECT_EQ(EvaluateExpression(state), 0);
    // The fourth request finds no expression left and adds 21.
    EXPECT_EQ(Codes(state), (std::vector<int>{40, 21}));
}

TEST(ExpressionTest, OneRequestTooManyReports21EveryTime) {
    struct Case {
        const char* text;
        int stored;
    };
    // "1 + 2" is evaluated in pass 1 and stores nothing, while FWD stores one expression.
    const Case cases[] = {{"1 + 2\r\n", 0}, {"FWD\r\n", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestRun run(c.text);
        AsmState& state = Begin(run);
        ParseExpression(state);
        ToPassTwo(state);
        // After pass 1 ends, the slot after the last kept element holds ContinuedHeader, which a
        // request meets once the stored expressions are used up.
        EXPECT_EQ(state.expr.exprList[state.expr.exprCount].code, ExprCode::ContinuedHeader);
        for (int i = 0; i < c.stored; ++i) EvaluateExpression(state);
        state.diagnostics.errorCount = 0;
        EXPECT_EQ(EvaluateExpression(state), 0);
        EXPECT_TRUE(state.expr.exprFailed);
        EXPECT_EQ(EvaluateExpression(state), 0);
        EXPECT_EQ(Codes(state), (std::vector<int>{21, 21}));
        // The 21 is at column 0, and no file is ever opened because nothing spilled.
        EXPECT_EQ(state.diagnostics.errorList[0].column, 0);
        EXPECT_FALSE(state.expr.expressionFile.IsOpen());
    }
}

TEST(ExpressionTest, AppendAssignStoresTheValueInPassTwo) {
    TestRun run("FWD + 1\r\n");
    AsmState& state = Begin(run);
    ASSERT_FALSE(ParseExpression(state).evaluated);
    Symbol* label = Sym(state, "LBL");
    // Adds an Assign for LBL to the expression just kept, with the given column 1. The header
    // count goes from 3 (SymbolRef, Constant, Add) to 4.
    AppendAssign(state, *label, 1);
    ASSERT_EQ(state.expr.exprCount, 5);
    EXPECT_EQ(int{state.expr.exprList[0].value}, 4);
    const ExprElement& assign = state.expr.exprList[4];
    EXPECT_EQ(assign.code, ExprCode::Assign);
    EXPECT_EQ(uint32_t{assign.symbol}, label->index);
    EXPECT_EQ(assign.column, 1);

    Symbol* fwd = Sym(state, "FWD");
    fwd->known = true;
    fwd->value = 9;
    ToPassTwo(state);
    // 9 + 1 = 10, which the Assign stores in LBL, also marking it known.
    EXPECT_EQ(EvaluateExpression(state), 10);
    EXPECT_TRUE(label->known);
    EXPECT_EQ(label->value, 10);
}

TEST(ExpressionTest, AppendAssignToASymbolCreatedForTheLabel) {
    // A label token from the scanner carries no symbol: .EQU looks its name
    // up, which creates the symbol, and assigns to it.
    TestRun run("FWD\r\n");
    AsmState& state = Begin(run);
    ParseExpression(state);
    AppendAssign(state, *LookupSymbol(state.symbols, Name8::From("EQ1")), 0);
    Sym(state, "FWD")->known = true;
    Sym(state, "FWD")->value = -3;
    ToPassTwo(state);
    EXPECT_EQ(EvaluateExpression(state), -3);
    EXPECT_EQ(Sym(state, "EQ1")->value, -3);
    EXPECT_TRUE(Sym(state, "EQ1")->known);
}

std::string Repeat(const std::string& piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(ExpressionTest, DeepNestingEndsInOneDiagnostic) {
    const int deep = 100000;
    struct Case {
        std::string text;
        int16_t value;
        std::vector<int> diagnostics;
    };
    // 150 levels are accepted. 100000 levels give one diagnostic 3 and the value 0 for the nested
    // part, yet the line is still read to its end: "+ 5" gives 5, and after "7 + " the 7 stays.
    // The comma inside the parentheses does not end the expression, since the token check below
    // requires the line end. 61 levels give 61 ones + 1 = 62.
    const std::vector<Case> cases = {
        {Repeat("(", 150) + "1" + Repeat(")", 150), 1, {}},
        {Repeat("(", deep) + "1" + Repeat(")", deep), 0, {3}},
        {Repeat("(", deep) + "1" + Repeat(")", deep) + " + 5", 5, {3}},
        {"7 + " + Repeat("(", deep) + "1, 2" + Repeat(")", deep), 7, {3}},
        {Repeat("-", deep) + "5", 0, {3}},
        // Pushes past 63 overwrite slot 63: the value is wrong, so it is reported.
        {Repeat("1+(", 70) + "1" + Repeat(")", 70), 63, {3}},
        {Repeat("1+(", 61) + "1" + Repeat(")", 61), 62, {}},  // 62 pending values fit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        TestRun run(c.text + "\r\nNEXT\r\n");
        AsmState& state = Begin(run);
        ExprResult result = ParseExpression(state);
        EXPECT_TRUE(result.evaluated);
        EXPECT_EQ(result.value, c.value);
        EXPECT_EQ(Codes(state), c.diagnostics);
        EXPECT_EQ(state.token.kind, Kind::EndOfLine);
        NextToken(state);
        EXPECT_EQ(state.token.name, Name8::From("NEXT"));  // the next line is intact
    }
}

TEST(ExpressionTest, DeepNestingWithAForwardSymbolStaysWhole) {
    const int deep = 100000;
    TestRun run("FWD + " + Repeat("(", deep) + "1" + Repeat(")", deep) + "\r\n");
    AsmState& state = Begin(run);
    // Pass 1 reports 3 but still keeps the expression. In pass 2 the nested part counts as 0, so
    // the value is FWD's 12, with no new diagnostic.
    EXPECT_FALSE(ParseExpression(state).evaluated);
    EXPECT_EQ(Codes(state), std::vector<int>{3});
    Sym(state, "FWD")->known = true;
    Sym(state, "FWD")->value = 12;
    ToPassTwo(state);
    state.diagnostics.errorCount = 0;
    EXPECT_EQ(EvaluateExpression(state), 12);
    EXPECT_TRUE(Codes(state).empty());
}

// Writes a hand-made element list as the expression at slot 0 and evaluates
// it the way pass 1 does.
int16_t EvaluateElements(AsmState& state, const std::vector<ExprElement>& elements) {
    ExprState& expr = state.expr;
    // The Header's value is the element count. With the header at slot 0 and exprStart 0, the
    // request reads these elements without FinishExpressionFile having run. The braces give code,
    // value, symbol and column.
    expr.exprList[0] = ExprElement{ExprCode::Header, static_cast<int16_t>(elements.size()), 0, 0};
    for (size_t i = 0; i < elements.size(); ++i) expr.exprList[i + 1] = elements[i];
    expr.exprStart = 0;
    return EvaluateExpression(state);
}

TEST(ExpressionTest, EvaluatorStaysSafeOnAnyElementList) {
    TestRun run("\r\n");
    AsmState& state = run.Start();
    using E = ExprElement;
    struct Case {
        const char* name;
        std::vector<ExprElement> elements;
        int16_t value;
        std::vector<int> diagnostics;
    };
    // On malformed lists, operators with no operands give 0 silently, and division with none gives
    // 13. Each unknown code, here a Header inside the body and code 200, gives 25 and is skipped,
    // so the constant 4 remains. A bad symbol index, or an Assign on an empty stack, gives 25.
    const std::vector<Case> cases = {
        {"operators only", {E{ExprCode::Add, 0, 0, 1}, E{ExprCode::Xor, 0, 0, 2}}, 0, {}},
        {"divide with nothing", {E{ExprCode::Divide, 0, 0, 3}}, 0, {13}},
        {"unknown codes",
         {E{ExprCode::Constant, 4, 0, 1}, E{ExprCode::Header, 0, 0, 2}, E{200, 0, 0, 3}},
         4,
         {25, 25}},
        {"symbol index of no symbol", {E{ExprCode::SymbolRef, 0, 0xFFFFFFF0u, 6}}, 0, {25}},
        {"assign with empty stack", {E{ExprCode::Assign, 0, 0xFFFFFFF0u, 7}}, 0, {25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.diagnostics.errorCount = 0;
        EXPECT_EQ(EvaluateElements(state, c.elements), c.value);
        EXPECT_EQ(Codes(state), c.diagnostics);
    }

    // A header whose last slot lies outside the block is kept inside it.
    state.diagnostics.errorCount = 0;
    // This header claims 32000 elements, but evaluation stops at the end of the block. Slots 1001
    // onward hold the constant 1, and the result is 1.
    state.expr.exprList[1000] = E{ExprCode::Header, 32000, 0, 0};
    for (int i = 1001; i < kExprSlots; ++i) state.expr.exprList[i] = E{ExprCode::Constant, 1, 0, 0};
    state.expr.exprStart = 1000;
    EXPECT_EQ(EvaluateExpression(state), 1);
    // A negative count gives 0, and neither header reports anything.
    state.expr.exprList[1000] = E{ExprCode::Header, -5, 0, 0};
    EXPECT_EQ(EvaluateExpression(state), 0);
    EXPECT_TRUE(Codes(state).empty());
}

}  // namespace
