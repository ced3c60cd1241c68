#include "source/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/kinds.h"
#include "source/source_stack.h"
#include "symbols/symbol.h"
#include "test_support.h"

namespace {

// A run over `source`, with the column as the statement processor leaves it
// at the start of a line (0), so that a token's column is its position.
class Scanner {
public:
    explicit Scanner(std::string_view source) : run_(source) {
        run_.Start();
        state().reader.column = 0;
    }
    AsmState& state() { return run_.state(); }
    const Token& Scan() {
        ScanToken(state());
        return state().token;
    }
    // Kinds of every token up to and including the end of the source.
    std::vector<int> Kinds() {
        std::vector<int> kinds;
        for (int guard = 0; guard < 50000000; ++guard) {
            kinds.push_back(Scan().kind);
            if (kinds.back() == Kind::EndOfSource) break;
        }
        return kinds;
    }
    // "code@column" for each diagnostic of the line, blank-separated.
    std::string Diagnostics() {
        std::string out;
        const DiagnosticList& list = state().diagnostics;
        for (int i = 0; i < list.errorCount; ++i) {
            if (!out.empty()) out += ' ';
            out += std::to_string(list.errorList[i].code) + '@' +
                   std::to_string(list.errorList[i].column);
        }
        return out;
    }

private:
    TestRun run_;
};

std::string NameOf(const Token& token) {
    if (token.name.length == 0) return "";
    std::string name(token.name.View());
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

constexpr int kAny = 100000;  // value not checked

struct Case {
    std::string source;
    int kind;
    int value;         // kAny: not checked
    const char* name;  // nullptr: not checked
    std::string text;
    const char* diagnostics;
    int after;  // kind of the following token
};

void CheckCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE("source: " + c.source);
        Scanner scanner(c.source);
        const Token& token = scanner.Scan();
        EXPECT_EQ(token.kind, c.kind);
        if (c.value != kAny) {
            EXPECT_EQ(token.value, static_cast<int16_t>(c.value));
        }
        if (c.name != nullptr) {
            EXPECT_EQ(NameOf(token), c.name);
        }
        EXPECT_EQ(token.text.Str(), c.text);
        EXPECT_EQ(token.column, 1);
        Token first = token;
        EXPECT_EQ(scanner.Scan().kind, c.after);
        EXPECT_EQ(scanner.Diagnostics(), c.diagnostics);
        if (first.kind == Kind::Label || first.kind == Kind::Number || first.kind == Kind::String) {
            EXPECT_EQ(first.symbol, nullptr);
        }
    }
}

TEST(Scanner, IdentifiersAndLabels) {
    // clang-format off
    CheckCases({
        {"ABC:", Kind::Label, kAny, "ABC", "A", "", Kind::EndOfSource},
        {"abc:", Kind::Label, kAny, "ABC", "a", "", Kind::EndOfSource},
        {"LONGNAME1:", Kind::Label, kAny, "LONGNAME", "L", "", Kind::EndOfSource},
        {"mov", Kind::Mov, kAny, "MOV", "m", "", Kind::EndOfSource},
        {"MOV", Kind::Mov, kAny, "MOV", "M", "", Kind::EndOfSource},
        {"AND", Kind::And, kAny, "AND", "A", "", Kind::EndOfSource},
        {"shr", Kind::Shr, kAny, "SHR", "s", "", Kind::EndOfSource},
        {"_x.y9", Kind::Undefined, kAny, "_X.Y9", "_", "", Kind::EndOfSource},
        {".code", Kind::Code, kAny, ".CODE", ".", "", Kind::EndOfSource},
        {"R3,", Kind::Register, kAny, "R3", "R", "", Kind::Comma},
        {"b", Kind::Undefined, kAny, "B", "b", "", Kind::EndOfSource},
        {"Hx", Kind::Undefined, kAny, "HX", "H", "", Kind::EndOfSource},
        {"q9:", Kind::Label, kAny, "Q9", "q", "", Kind::EndOfSource},
        {"FFH", Kind::Undefined, kAny, "FFH", "F", "", Kind::EndOfSource},
        {"D\"", Kind::Undefined, kAny, "D", "D", "9@2", Kind::String},
        {"ABC :", Kind::Undefined, kAny, "ABC", "A", "", Kind::Blank},
    });
    // clang-format on
}

TEST(Scanner, LongNamesKeepEightCharacters) {
    Scanner scanner("LONGNAME1 longname2 LONGNAMES:");
    Symbol* first = scanner.Scan().symbol;
    scanner.Scan();
    EXPECT_EQ(scanner.Scan().symbol, first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(scanner.state().token), "LONGNAME");
    scanner.Scan();
    EXPECT_EQ(scanner.Scan().kind, Kind::Label);
    EXPECT_EQ(NameOf(scanner.state().token), "LONGNAME");
}

TEST(Scanner, Numbers) {
    constexpr int eof = Kind::EndOfSource, num = Kind::Number;
    // clang-format off
    CheckCases({
        {"0x1F", num, 31, nullptr, "0", "", eof},  {"0X1f", num, 31, nullptr, "0", "", eof},
        {"$1F", num, 31, nullptr, "$", "", eof},   {"H'1F", num, 31, nullptr, "H", "", eof},
        {"X'1f", num, 31, nullptr, "X", "", eof},  {"1FH", num, 31, nullptr, "1", "", eof},
        {"01FH", num, 31, nullptr, "0", "", eof},  {"0FFH", num, 255, nullptr, "0", "", eof},
        {"1fh", num, 31, nullptr, "1", "", eof},   {"B'101", num, 5, nullptr, "B", "", eof},
        {"b'101", num, 5, nullptr, "b", "", eof},  {"101B", num, 5, nullptr, "1", "", eof},
        {"1010b", num, 10, nullptr, "1", "", eof}, {"Q'17", num, 15, nullptr, "Q", "", eof},
        {"O'17", num, 15, nullptr, "O", "", eof},  {"17Q", num, 15, nullptr, "1", "", eof},
        {"17O", num, 15, nullptr, "1", "", eof},   {"17o", num, 15, nullptr, "1", "", eof},
        {"017", num, 15, nullptr, "0", "", eof},   {"17", num, 17, nullptr, "1", "", eof},
        {"12D", num, 12, nullptr, "1", "", eof},   {"D'99", num, 99, nullptr, "D", "", eof},
        {"d'12", num, 12, nullptr, "d", "", eof},  {"0", num, 0, nullptr, "0", "", eof},
        {"1AB", num, 1, nullptr, "1", "", eof},    {"09", num, 0, nullptr, "0", "", eof},
        {"1E3", num, 1, nullptr, "1", "", eof},    {"65535", num, -1, nullptr, "6", "", eof},
        {"65536", num, 0, nullptr, "6", "", eof},  {"123456", num, -7616, nullptr, "1", "", eof},
        {"0FFFFFH", num, -1, nullptr, "0", "", eof},
        // Prefixed constants without digits are 0; they stop at the first
        // character that is not a digit of their base.
        {"0x", num, 0, nullptr, "0", "", eof},     {"$", num, 0, nullptr, "$", "", eof},
        {"B'", num, 0, nullptr, "B", "", eof},     {"B'1012", num, 5, nullptr, "B", "", num},
        {"Q'78", num, 7, nullptr, "Q", "", num},   {"D'9A", num, 9, nullptr, "D", "", Kind::Acc},
        {"H'fg", num, 15, nullptr, "H", "", Kind::Undefined},
        {"$12'A'", num, 0x12, nullptr, "$", "", num},
        // 'X' only follows a first digit.
        {"1x", num, 1, nullptr, "1", "", Kind::Undefined},
        {"0x1FH", num, 31, nullptr, "0", "", Kind::Undefined},
    });
    // clang-format on
}

TEST(Scanner, CharacterConstants) {
    constexpr int eof = Kind::EndOfSource, num = Kind::Number;
    // clang-format off
    CheckCases({
        {"'A'", num, 65, nullptr, "'", "", eof},
        {"'\\n'", num, 10, nullptr, "'", "", eof},
        {"'\\N'", num, 10, nullptr, "'", "", eof},
        {"'\\x41'", num, 65, nullptr, "'", "", eof},
        {"'\\X4a'", num, 74, nullptr, "'", "", eof},
        {"'\\x4'", num, 4, nullptr, "'", "", eof},
        {"'\\x'", num, 0, nullptr, "'", "", eof},
        {"'\\101'", num, 65, nullptr, "'", "", eof},
        {"'\\7'", num, 7, nullptr, "'", "", eof},
        {"'\\777'", num, 255, nullptr, "'", "", eof},
        {"'\\t'", num, 9, nullptr, "'", "", eof},
        {"'\\b'", num, 8, nullptr, "'", "", eof},
        {"'\\r'", num, 13, nullptr, "'", "", eof},
        {"'\\f'", num, 12, nullptr, "'", "", eof},
        {"'\\o'", num, 0, nullptr, "'", "", eof},
        {"'\\O'", num, 0, nullptr, "'", "", eof},
        {"'\\\\'", num, 92, nullptr, "'", "", eof},
        {"'\\''", num, 39, nullptr, "'", "", eof},
        {"'\\\"'", num, 34, nullptr, "'", "", eof},
        {"'\x80'", num, 128, nullptr, "'", "", eof},
        {"'''", num, 39, nullptr, "'", "", eof},
        {"'AB'", num, 65, nullptr, "'", "28@4", eof},
        {"'\\x414'", num, 65, nullptr, "'", "28@7", eof},
        {"''\r\n", num, 39, nullptr, "'", "28@2", Kind::EndOfLine},
        {"'AB\r\n'", num, 65, nullptr, "'", "28@3", Kind::EndOfLine},
        // An unknown escape gives 0, and its character is read next.
        {"'\\q'", num, 0, nullptr, "'", "15@2 28@4", eof},
        // The end of the source is never swallowed by a constant.
        {"'", num, kEndMark, nullptr, "'", "28@1", eof},
        {"'A", num, 65, nullptr, "'", "28@2", eof},
        {"'\\", num, 0, nullptr, "'", "15@2 28@2", eof},
    });
    // clang-format on
}

TEST(Scanner, StringConstants) {
    constexpr int eof = Kind::EndOfSource, str = Kind::String;
    // clang-format off
    CheckCases({
        {"\"XY\\\"Z\"", str, 4, nullptr, "XY\"Z", "", eof},
        {"\"\"", str, 0, nullptr, "", "", eof},
        {"\"\\t\\x41\\101\\q\"", str, 5, nullptr, std::string("\tAA\0q", 5), "15@12", eof},
        {"\"a\r\nb\";c", str, 4, nullptr, "a\r\nb", "", Kind::Blank},
        {"\"\x80\xff\"", str, 2, nullptr, "\x80\xff", "", eof},
        // Unclosed at the end of the source: the string ends there.
        {"\"abc", str, 3, nullptr, "abc", "9@4", eof},
    });
    // clang-format on
}

TEST(Scanner, StringOf254AndOf255Characters) {
    Scanner fits("\"" + std::string(254, 'z') + "\"");
    const Token& token = fits.Scan();
    EXPECT_EQ(token.kind, Kind::String);
    EXPECT_EQ(token.value, 254);
    EXPECT_EQ(token.text.Str(), std::string(254, 'z'));
    EXPECT_EQ(fits.Scan().kind, Kind::EndOfSource);
    EXPECT_EQ(fits.Diagnostics(), "");

    // The 255th character becomes a token of its own and the closing quote
    // opens a new string, which the end of the source closes.
    Scanner tooLong("\"" + std::string(255, 'z') + "\"");
    EXPECT_EQ(tooLong.Scan().value, 254);
    const Token& rest = tooLong.Scan();
    EXPECT_EQ(rest.kind, Kind::Undefined);
    EXPECT_EQ(NameOf(rest), "Z");
    EXPECT_EQ(rest.column, 0);  // position 256: the column has wrapped
    EXPECT_EQ(tooLong.Scan().kind, Kind::String);
    EXPECT_EQ(tooLong.state().token.value, 0);
    EXPECT_EQ(tooLong.Scan().kind, Kind::EndOfSource);
    EXPECT_EQ(tooLong.Diagnostics(), "9@255 9@1");
}

TEST(Scanner, OperatorsAndPunctuation) {
    struct Op {
        const char* source;
        int kind;
        bool emptiesName;
    };
    // clang-format off
    const Op ops[] = {
        {",", Kind::Comma, false},        {"]", Kind::RightBracket, false},
        {"[", Kind::LeftBracket, false},  {")", Kind::RightParen, false},
        {"(", Kind::LeftParen, false},    {"+", Kind::Plus, false},
        {"-", Kind::Minus, false},        {"/", Kind::Slash, false},
        {"*", Kind::Star, false},         {"@", Kind::At, false},
        {"=", Kind::Equals, false},       {"#", Kind::Hash, false},
        {">", Kind::Greater, false},      {"<", Kind::Less, false},
        {"~", Kind::Not, true},           {"|", Kind::Or, true},
        {"&", Kind::And, true},           {"^", Kind::Xor, true},
        {"%", Kind::Mod, true},           {">>", Kind::Shr, true},
        {"<<", Kind::Shl, true},          {"<>", Kind::NotEqual, false},
        {"<=", Kind::LessEqual, false},   {">=", Kind::GreaterEqual, false},
    };
    // clang-format on
    for (const Op& op : ops) {
        SCOPED_TRACE(op.source);
        // The name of the identifier before stays unless the operator empties it.
        Scanner scanner(std::string("NAME ") + op.source);
        scanner.Scan();
        scanner.Scan();
        const Token& token = scanner.Scan();
        EXPECT_EQ(token.kind, op.kind);
        EXPECT_EQ(token.column, 6);
        EXPECT_EQ(token.text.Str(), std::string(1, op.source[0]));
        EXPECT_EQ(token.symbol, nullptr);
        EXPECT_EQ(NameOf(token), op.emptiesName ? "" : "NAME");
        EXPECT_EQ(scanner.Scan().kind, Kind::EndOfSource);
    }
    EXPECT_EQ(Scanner("> >").Kinds(),
              (std::vector<int>{Kind::Greater, Kind::Blank, Kind::Greater, Kind::EndOfSource}));
    EXPECT_EQ(Scanner("<<<").Kinds(), (std::vector<int>{Kind::Shl, Kind::Less, Kind::EndOfSource}));
    EXPECT_EQ(Scanner("< =").Kinds(),
              (std::vector<int>{Kind::Less, Kind::Blank, Kind::Equals, Kind::EndOfSource}));
    EXPECT_EQ(Scanner("<>=><=<<=").Kinds(),
              (std::vector<int>{Kind::NotEqual, Kind::Equals, Kind::Greater, Kind::LessEqual,
                                Kind::Shl, Kind::Equals, Kind::EndOfSource}));
    EXPECT_EQ(Scanner("=<").Kinds(),
              (std::vector<int>{Kind::Equals, Kind::Less, Kind::EndOfSource}));
}

TEST(Scanner, LineEnds) {
    constexpr int eol = Kind::EndOfLine, eof = Kind::EndOfSource;
    struct LineCase {
        const char* source;
        std::vector<int> kinds;
    };
    // CR and FF take one LF after them, every line end one FF; LF after LF
    // is a line end of its own, as editors count the lines of LF files.
    // clang-format off
    const LineCase cases[] = {
        {"\r\n", {eol, eof}},          {"\n\n", {eol, eol, eof}},     {"\r\r\n", {eol, eol, eof}},
        {"\r\n\f", {eol, eof}},        {"\f\n", {eol, eof}},          {"\r\f", {eol, eof}},
        {"\n\r", {eol, eol, eof}},     {"\r\n\n", {eol, eol, eof}},   {"\n\f\f", {eol, eol, eof}},
        {"\r\n\n\f", {eol, eol, eof}}, {"\f\f", {eol, eof}},     {"\r", {eol, eof}},
        {"\n\n\n", {eol, eol, eol, eof}}, {"\n\f\n", {eol, eol, eof}}, {"\f\n\n", {eol, eol, eof}},
        {"\n\r\n", {eol, eol, eof}},  {"NOP\n\nRET", {Kind::Nop, eol, eol, Kind::Ret, eof}},
    };
    // clang-format on
    for (const LineCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
        EXPECT_EQ(Scanner(c.source).Kinds(), c.kinds);
    }
}

TEST(Scanner, BlanksAndComments) {
    constexpr int blank = Kind::Blank, eof = Kind::EndOfSource;
    struct CommentCase {
        std::string source;
        std::vector<int> kinds;
        const char* diagnostics;
    };
    // clang-format off
    const CommentCase cases[] = {
        {" \t \tA", {blank, Kind::Acc, eof}, ""},
        {"; comment\x01", {blank, blank, eof}, "30@0"},
        // The column after a comment is the comment's start column less 2.
        {"ABC ; comment\x01", {Kind::Undefined, blank, blank, blank, eof}, "30@2"},
        {"AB ; x\x01", {Kind::Undefined, blank, blank, blank, eof}, "30@1"},
        {"; x\r\nB", {blank, Kind::EndOfLine, Kind::Undefined, eof}, ""},
        {"; \x80\t\xff" + std::string("abc"), {blank, eof}, ""},
        {"; x\x1a" + std::string("abc"), {blank, eof}, ""},
        {"ABC :", {Kind::Undefined, blank, blank, eof}, "30@4"},
        {"!  A", {blank, Kind::Acc, eof}, "30@0"},
    };
    // clang-format on
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.source));
        Scanner scanner(c.source);
        EXPECT_EQ(scanner.Kinds(), c.kinds);
        EXPECT_EQ(scanner.Diagnostics(), c.diagnostics);
    }
}

TEST(Scanner, UnrecognizedBytesEachRaiseADiagnostic) {
    std::string source("\0\x7f?\\`{}\x80\xff", 9);
    Scanner scanner(source);
    for (size_t i = 0; i < source.size(); ++i) {
        const Token& token = scanner.Scan();
        EXPECT_EQ(token.kind, Kind::Blank);
        EXPECT_EQ(token.text.length, 0);
    }
    EXPECT_EQ(scanner.Scan().kind, Kind::EndOfSource);
    EXPECT_EQ(scanner.Diagnostics(), "30@0 30@1 30@2 30@3 30@4 30@5 30@6 30@7 30@8");
}

TEST(Scanner, EndOfSourceIsNeverConsumed) {
    for (std::string source : {std::string("A"), std::string("A\x1a") + "B\r\nC"}) {
        SCOPED_TRACE(source);
        Scanner scanner(source);
        EXPECT_EQ(scanner.Scan().kind, Kind::Acc);
        for (int i = 0; i < 4; ++i) {
            scanner.state().reader.column = 50;
            EXPECT_EQ(scanner.Scan().kind, Kind::EndOfSource);
            EXPECT_TRUE(scanner.state().sourceEnded);
            EXPECT_EQ(scanner.state().reader.column, 1);
            EXPECT_EQ(scanner.state().reader.currentChar, kEndMark);
        }
    }
}

TEST(Scanner, NextTokenAndSkipRestOfLine) {
    Scanner scanner("  ; c\r\n \tMOV A , #1 ; x\r\nNOP");
    NextToken(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::EndOfLine);
    NextToken(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::Mov);
    SkipRestOfLine(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::EndOfLine);
    NextToken(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::Nop);
    SkipRestOfLine(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::EndOfSource);
    SkipRestOfLine(scanner.state());
    EXPECT_EQ(scanner.state().token.kind, Kind::EndOfSource);
}

TEST(Scanner, TokenColumnsAreReaderColumnPlusOne) {
    Scanner scanner("MOV A,#'x' ; c\r\nL1: DB");
    std::vector<int> columns;
    do {
        columns.push_back(scanner.Scan().column);
    } while (scanner.state().token.kind != Kind::EndOfLine);
    // The comment at 12 re-sets the count to its column less 2, so the line
    // end that follows it at 13 has the column 10.
    EXPECT_EQ(columns, (std::vector<int>{1, 4, 5, 6, 7, 8, 11, 12, 10}));
}

// 16-bit value of `count` copies of `digit` read in `base`.
int16_t Repeated(int count, int digit, int base) {
    uint16_t value = 0;
    for (int i = 0; i < count; ++i) value = static_cast<uint16_t>(value * base + digit);
    return static_cast<int16_t>(value);
}

TEST(Scanner, DigitRunsBeyond255CharactersKeepTheFirst255) {
    struct RunCase {
        std::string source;
        int16_t value;
    };
    const RunCase cases[] = {
        {std::string(255, '1'), Repeated(255, 1, 10)},
        {std::string(10000, '1'), Repeated(255, 1, 10)},
        {std::string(10000, '7') + "Q", Repeated(255, 7, 8)},
        {"0" + std::string(10000, '1') + "H", Repeated(255, 1, 16)},
        // The B falls beyond the kept run, so it no longer selects base 2.
        {std::string(300, '1') + "B", Repeated(255, 1, 10)},
        {std::string(254, '1') + "B", Repeated(254, 1, 2)},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.source.size());
        Scanner scanner(c.source);
        const Token& token = scanner.Scan();
        EXPECT_EQ(token.kind, Kind::Number);
        EXPECT_EQ(token.value, c.value);
        EXPECT_EQ(scanner.Scan().kind, Kind::EndOfSource);
        EXPECT_EQ(scanner.Diagnostics(), "");
    }
}

TEST(Scanner, LinesOfSeveralMegabytes) {
    const size_t size = 4 * 1024 * 1024;
    Scanner name(std::string(size, 'q') + ":");
    EXPECT_EQ(name.Scan().kind, Kind::Label);
    EXPECT_EQ(NameOf(name.state().token), "QQQQQQQQ");
    EXPECT_EQ(name.state().reader.column, static_cast<uint8_t>(size + 1));
    EXPECT_EQ(name.Scan().kind, Kind::EndOfSource);

    Scanner comment(";" + std::string(size, 'x') + "\r\n");
    EXPECT_EQ(comment.Kinds(), (std::vector<int>{Kind::Blank, Kind::EndOfLine, Kind::EndOfSource}));

    // Unrecognised characters: one diagnostic each, the list stays bounded.
    Scanner bangs(std::string(size / 4, '!'));
    std::vector<int> kinds = bangs.Kinds();
    EXPECT_EQ(kinds.size(), size / 4 + 1);
    EXPECT_EQ(bangs.state().diagnostics.errorCount, 256);
}

TEST(Scanner, ArbitraryBytesNeverBreakTheScanner) {
    std::mt19937 random(48);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        std::string source(50000, '\0');
        for (char& c : source) {
            c = static_cast<char>(random() % 256);
            if (c == static_cast<char>(kEndMark)) c = '\r';
        }
        Scanner scanner(source);
        size_t tokens = 0;
        while (scanner.Scan().kind != Kind::EndOfSource && tokens <= source.size()) ++tokens;
        EXPECT_LE(tokens, source.size());
        EXPECT_TRUE(scanner.state().sourceEnded);
        EXPECT_LE(scanner.state().diagnostics.errorCount, 256);
        EXPECT_LE(scanner.state().token.text.length, 255);
    }
}

// One token as the scanner leaves it, with the reader's column after it.
std::string Describe(const Token& token, const AsmState& state) {
    std::string out = std::to_string(token.kind) + " '" + NameOf(token) + "' @" +
                      std::to_string(token.column) + " v" + std::to_string(token.value) + " t" +
                      token.text.Str() + " r" + std::to_string(state.reader.column);
    if (token.symbol != nullptr) out += " s" + std::string(token.symbol->name.View());
    return out;
}

// The tokens of `line` placed `offset` bytes into the source behind a
// comment line, from the reader column 0 on, by ScanToken or NextToken.
std::vector<std::string> TokensAt(const std::string& line, size_t offset, bool next) {
    std::string source;
    if (offset > 0) source = ";" + std::string(offset - 3, 'p') + "\r\n";
    Scanner scanner(source + line);
    AsmState& state = scanner.state();
    if (offset > 0) {
        EXPECT_EQ(scanner.Scan().kind, Kind::Blank);
        EXPECT_EQ(scanner.Scan().kind, Kind::EndOfLine);
        state.reader.column = 0;
    }
    std::vector<std::string> tokens;
    do {
        if (next)
            NextToken(state);
        else
            ScanToken(state);
        tokens.push_back(Describe(state.token, state));
    } while (state.token.kind != Kind::EndOfSource && tokens.size() < 100);
    return tokens;
}

// A token that reaches the end of the 8 KiB block is left to the general
// scan, which refills the block: every token of a line comes out the same
// (kind, name, column, text, symbol, the reader column after it) wherever
// the line lies against the block's end.
TEST(Scanner, TokensAreTheSameWhereverTheBlockEnds) {
    const std::string line =
        "lab1:\tmov  a,@r0 ; x\r\n\tJMP LONGNAME9\t\r\n" +
        std::string("B'101' h x: ~ << <> >= <= > \n\n\f") + "Q\r\f_.a9:,\r\n" +
        std::string("\t.db 12,0FH,101b,12d,017,0x1F,7q,0,1b,0d,09,8q,0b,99999,0AbCdEfH ;c\r\n") +
        "1dh 1Bh 17o 00x1 1x\t;\ta\tb\r\n";
    for (bool next : {false, true}) {
        SCOPED_TRACE(next ? "NextToken" : "ScanToken");
        const std::vector<std::string> expected = TokensAt(line, 0, next);
        for (size_t offset = kSourceBlock - line.size() - 1; offset <= kSourceBlock + 1; ++offset) {
            SCOPED_TRACE(offset);
            EXPECT_EQ(TokensAt(line, offset, next), expected);
        }
    }
}

// A comment sets the column back to its own column less 2 (when that is
// above 2), by either scan; the line end behind it shows the column.
TEST(Scanner, ColumnAfterAComment) {
    struct CommentColumnCase {
        const char* source;
        int lineEndColumn;
    };
    const CommentColumnCase cases[] = {
        {";x\r\nB", 1},
        {"A;x\r\nB", 2},
        {"AB;x\r\nB", 3},
        {"ABC;x\r\nB", 2},
        {"ABCDEFGHIJ ;x\r\nB", 10},
        {"A\t;\tx y\r\nB", 3},
    };
    for (const CommentColumnCase& c : cases) {
        for (bool next : {false, true}) {
            SCOPED_TRACE(std::string(c.source) + (next ? " NextToken" : " ScanToken"));
            Scanner scanner(c.source);
            AsmState& state = scanner.state();
            do {
                if (next)
                    NextToken(state);
                else
                    ScanToken(state);
            } while (state.token.kind != Kind::EndOfLine && state.token.kind != Kind::EndOfSource);
            EXPECT_EQ(state.token.kind, Kind::EndOfLine);
            EXPECT_EQ(state.token.column, c.lineEndColumn);
        }
    }
}

// The scanner finds each name's symbol through its own inline probe of the
// hash: over thousands of names (the hash rebuilt several times, names met
// past their first slot) it finds the very symbol LookupSymbol gives.
TEST(Scanner, NamesResolveToTheTablesSymbols) {
    std::string source;
    for (int i = 0; i < 5000; ++i) source += "N" + std::to_string(i * 7919 % 100000) + " ";
    source += "MOV A R0 _ .";
    Scanner scanner(source + "\r\n" + source);
    AsmState& state = scanner.state();
    std::vector<Symbol*> first;
    for (NextToken(state); state.token.kind != Kind::EndOfLine; NextToken(state))
        first.push_back(state.token.symbol);
    size_t i = 0;
    for (NextToken(state); state.token.kind != Kind::EndOfSource; NextToken(state), ++i) {
        ASSERT_LT(i, first.size());
        EXPECT_EQ(state.token.symbol, first[i]);
        EXPECT_EQ(state.token.symbol, LookupSymbol(state.symbols, state.token.name));
        EXPECT_EQ(state.token.kind, state.token.symbol->kind);
    }
    EXPECT_EQ(i, first.size());
    EXPECT_EQ(first[first.size() - 5]->kind, Kind::Mov);
    EXPECT_EQ(first[first.size() - 4]->kind, Kind::Acc);
}

// A raw line ends where the scanner's line end ends it, with the control
// characters behind it: the lines of a macro's body, read raw in pass 1,
// keep the count of lines that pass 2 lists.
TEST(RawLines, SplitAsTheLineEndsOfTheScanner) {
    struct RawCase {
        const char* source;
        std::vector<std::string> lines;
    };
    const RawCase cases[] = {
        {"A\r\nB", {"A\r\n", "B"}},
        {"A\n\nB\n", {"A\n", "\n", "B\n"}},
        {"A\r\r\n", {"A\r", "\r\n"}},
        {"A\r\n\f\x01 B\n", {"A\r\n\f\x01", " B\n"}},
        {"\n\r\nC\f\n", {"\n", "\r\n", "C\f\n"}},
        {"\"open\r\nstring\"\r\n", {"\"open\r\n", "string\"\r\n"}},
    };
    for (const RawCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.source)));
        Scanner scanner(c.source);
        std::vector<std::string> lines;
        while (scanner.state().reader.currentChar != kEndMark && lines.size() < 10) {
            std::string line;
            ReadRawLine(scanner.state(), line);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

// '?' starts a name only in a text of the run (a macro's expansion, where
// the expander alone writes it); in a file it is an unrecognized character.
TEST(Scanner, LocalMarkStartsANameOnlyInAText) {
    Scanner file("?0:");
    EXPECT_EQ(file.Scan().kind, Kind::Blank);
    EXPECT_EQ(file.Diagnostics(), "30@0");  // unrecognized, as any such byte

    Scanner text("");
    AsmState& state = text.state();
    state.sources.texts = {"?0: JMP ?0\r\n"};
    EnterTextSource(state, 0);
    const Token& label = text.Scan();
    EXPECT_EQ(label.kind, Kind::Label);
    EXPECT_EQ(NameOf(label), "?0");
    text.Scan();  // the blank
    EXPECT_EQ(text.Scan().kind, Kind::Jmp);
    text.Scan();
    const Token& name = text.Scan();
    EXPECT_EQ(NameOf(name), "?0");
    EXPECT_EQ(name.kind, Kind::Undefined);
    EXPECT_EQ(text.Diagnostics(), "");
}

}  // namespace
