// The scanner: turns the reader's bytes into the one current token of pass 1.
// Identifiers are looked up in the symbol table as they are scanned, so that
// mnemonics, directives, registers and operator words arrive classified.
//
// Two scans share the rules of the tokens: the fast paths take the common
// tokens straight from the block, with the reader's state in registers; the
// general scan takes every token through the reader, the block refilled
// where a token runs into the next one. The end mark 26 is never consumed
// here: once it is current, every further token is the end of the source,
// even inside a string or character constant.
#include "source/scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "base/kinds.h"
#include "source/macro_text.h"
#include "source/reader.h"
#include "source/source_runs.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

constexpr uint8_t kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

struct UpperTable {
    std::array<uint8_t, 256> of{};
};
constexpr UpperTable MakeUpperTable() {
    UpperTable table{};
    for (int c = 0; c < 256; ++c)
        table.of[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return table;
}
constexpr UpperTable kUpper = MakeUpperTable();
uint8_t Upper(uint8_t c) { return kUpper.of[c]; }
bool IsNameChar(uint8_t c) { return HasSourceClass(c, source_class::kNameChar); }
bool IsBlank(uint8_t c) { return HasSourceClass(c, source_class::kBlank); }
bool IsHexDigit(uint8_t c) { return HasSourceClass(c, source_class::kHexDigit); }
void Drop(uint8_t) {}

// Value of `c` as a digit of `base`, or -1 when it is none.
int DigitValue(uint8_t c, int base) {
    int d = -1;
    if (IsDigit(c))
        d = c - '0';
    else if (Upper(c) >= 'A' && Upper(c) <= 'F')
        d = Upper(c) - 'A' + 10;
    return d < base ? d : -1;
}

uint8_t Current(const AsmState& state) { return state.reader.currentChar; }

// ---------------------------------------------------------------------------
// The rules of the tokens, which both scans follow.

// The value of `count` digit characters of `base`, read up to the first
// that is none, which ends the reading silently.
uint16_t DigitsValue(const uint8_t* digits, size_t count, int base) {
    uint16_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        const int d = DigitValue(digits[i], base);
        if (d < 0) break;
        value = static_cast<uint16_t>(value * base + d);
    }
    return value;
}

// The base that the letter behind a number's digits gives it, O or Q 8 and
// H 16; such a letter is part of the number. 0 for any other character.
int SuffixBase(uint8_t after) {
    const uint8_t letter = Upper(after);
    if (letter == 'H') return 16;
    return letter == 'O' || letter == 'Q' ? 8 : 0;
}

// A number's value from its digit run (its hex digits from a decimal digit
// on; a '0' in front adds nothing) and the base of the letter behind it
// (SuffixBase). Without such a letter a last digit B or D gives the base, 2
// or 10, and is no digit; else the base is 8 after a leading zero, 10
// without.
int16_t NumberValue(const uint8_t* run, size_t length, int suffixBase, bool leadingZero) {
    int base = suffixBase;
    if (base == 0) {
        base = leadingZero ? 8 : 10;
        const uint8_t last = Upper(run[length - 1]);
        if (last == 'B' || last == 'D') {
            base = last == 'B' ? 2 : 10;
            --length;
        }
    }
    return static_cast<int16_t>(DigitsValue(run, length, base));
}

// The first 8 characters of a name as one word, the first the lowest byte:
// upper case, blanks behind the name's `length` characters. `raw` holds the
// name's characters from its first on, as read, and whatever lies behind
// them. Name characters are below 128, and the only ones from 'a' on are
// the lower-case letters: those lose the bit 0x20. A carry from a byte
// behind the name only reaches higher bytes, which are behind the name too
// and are replaced by blanks.
uint64_t PackName(uint64_t raw, size_t length) {
    uint64_t word = raw - (((raw + 0x1F1F1F1F1F1F1F1Fu) & source_words::kHighs) >> 2);
    if (length < 8) {
        const uint64_t keep = (uint64_t{1} << (8 * length)) - 1;
        word = (word & keep) | (0x2020202020202020u & ~keep);
    }
    return word;
}

// PackName for the name in the block that starts with c, its second
// character at `pos` and its end at `end` (little-endian hosts): pos is at
// most blockLength, so the 8 bytes read lie in the buffer.
uint64_t NameWord(const uint8_t* bytes, uint8_t c, size_t pos, size_t end) {
    uint64_t raw;
    std::memcpy(&raw, bytes + pos, sizeof raw);
    return PackName((raw << 8) | c, end - pos + 1);
}

// Stores a word of PackName as a name, its first byte first.
void SetName(Name8& name, uint64_t word) {
    if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(name.chars.data(), &word, sizeof word);
    name.length = 8;
}
void SetTokenName(Token& token, uint64_t word) { SetName(token.name, word); }

// Steps over the source for a rule that both scans follow: through the
// reader, or over the block in registers. Over the block a rule runs up to
// the sentinel behind it at the latest; its caller then checks that it
// stopped inside the block.
struct ReaderSteps {
    AsmState& state;
    uint8_t Current() const { return state.reader.currentChar; }
    void Advance() { NextChar(state); }
};
struct BlockSteps {
    const uint8_t* bytes;
    size_t at;  // the place of the current character
    uint8_t Current() const { return bytes[at]; }
    void Advance() { ++at; }
};

// The column after a comment that starts behind the column `column`
// (counted modulo 256): that column less 2, when it is above 2.
unsigned ColumnAfterComment(unsigned column) {
    const uint8_t start = static_cast<uint8_t>(column);
    return start > 2 ? start - 2u : start;
}

// ---------------------------------------------------------------------------
// The general scan: every token, through the reader.

void SkipBlanks(AsmState& state) { ConsumeRun(state, IsBlank, Drop); }

// Digits of `base` straight from the source ($1F, 0x1F, B'101 and the like).
[[gnu::noinline]] void ReadPrefixedConstant(AsmState& state, int base) {
    uint16_t value = 0;
    ConsumeRun(
        state, [base](uint8_t c) { return DigitValue(c, base) >= 0; },
        [base, &value](uint8_t c) {
            value = static_cast<uint16_t>(value * base + DigitValue(c, base));
        });
    state.token.kind = Kind::Number;
    state.token.value = static_cast<int16_t>(value);
}

// The digit run of a number for NumberValue, behind a '0': the leading zero
// itself, or one put in front. 255 digit characters fit behind it; the rest
// of a longer run is consumed and dropped. Only the first `length`
// characters are ever read, so the array is left uninitialised: clearing it
// would cost more than most numbers take to scan.
struct DigitRun {
    std::array<uint8_t, 256> chars;
    size_t length = 0;
    void Append(uint8_t c) {
        if (length < chars.size()) chars[length++] = c;
    }
};

[[gnu::noinline]] void ScanNumber(AsmState& state) {
    const bool leadingZero = Current(state) == '0';
    if (leadingZero) NextChar(state);
    if (Upper(Current(state)) == 'X') {
        NextChar(state);
        ReadPrefixedConstant(state, 16);
        return;
    }
    DigitRun run;
    run.Append('0');
    ConsumeRun(state, IsHexDigit, [&run](uint8_t c) { run.Append(c); });
    const int suffixBase = SuffixBase(Current(state));
    if (suffixBase != 0) NextChar(state);
    state.token.kind = Kind::Number;
    state.token.value = NumberValue(run.chars.data(), run.length, suffixBase, leadingZero);
}

// The name that starts with `first`, gathered one character at a time
// through the reader: for a name that runs into the next block.
[[gnu::noinline]] uint64_t GatherNameByBytes(AsmState& state, uint8_t first) {
    uint64_t raw = first;
    size_t length = 1;
    ConsumeRun(state, IsNameChar, [&raw, &length](uint8_t c) {
        if (length < 8) raw |= static_cast<uint64_t>(c) << (8 * length++);
    });
    return PackName(raw, length);
}

// The same for a name whose rest lies in the block: false, with nothing
// consumed, when it may go on in the next block.
bool GatherNameInBlock(AsmState& state, uint8_t first, uint64_t& word) {
    if constexpr (std::endian::native != std::endian::little) return false;
    SourceReader& reader = state.reader;
    const uint8_t* bytes = reader.buffer.data();
    const size_t pos = reader.readPosition - 1u;  // the second character's place
    const size_t end = ClassRunEnd(bytes, pos, source_class::kNameChar);
    if (end >= reader.blockLength) return false;
    word = NameWord(bytes, first, pos, end);
    reader.currentChar = bytes[end];
    reader.readPosition = static_cast<uint16_t>(end + 1);
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + (end - pos));
    return true;
}

// The first character has been consumed and is text[0].
void ScanIdentifier(AsmState& state) {
    Token& token = state.token;
    const auto first = static_cast<uint8_t>(token.text[0]);
    uint64_t word;
    if (!GatherNameInBlock(state, first, word)) word = GatherNameByBytes(state, first);
    SetTokenName(token, word);
    if (Current(state) == ':') {
        NextChar(state);
        token.kind = Kind::Label;
        return;
    }
    token.symbol = LookupSymbol(state.symbols, token.name);
    token.kind = token.symbol->kind;
}

// B' O' Q' D' H' X' start constants; without the apostrophe the letter
// starts an identifier.
[[gnu::noinline]] void ScanLetterOrPrefix(AsmState& state, int base) {
    NextChar(state);
    if (Current(state) == '\'') {
        NextChar(state);
        ReadPrefixedConstant(state, base);
    } else {
        ScanIdentifier(state);
    }
}

// Where the rest of a bad character constant ends.
bool IsCharConstantStop(uint8_t c) {
    return c == kLineFeed || c == kFormFeed || c == kReturn || c == kEndMark || c == '\'';
}

[[gnu::noinline]] void ScanCharacterConstant(AsmState& state) {
    NextChar(state);
    state.token.value = ReadEscapedChar(state);
    state.token.kind = Kind::Number;
    if (Current(state) == '\'') {
        NextChar(state);
        return;
    }
    while (!IsCharConstantStop(Current(state))) NextChar(state);
    if (Current(state) == '\'') NextChar(state);
    ReportError(state, ErrorCode::BadCharacterConstant, state.reader.column);
}

[[gnu::noinline]] void ScanString(AsmState& state) {
    Token& token = state.token;
    token.text.Clear();
    NextChar(state);
    while (Current(state) != '"' && Current(state) != kEndMark && token.text.length < 254)
        token.text.Append(static_cast<char>(ReadEscapedChar(state)));
    if (Current(state) == '"')
        NextChar(state);
    else
        ReportError(state, ErrorCode::StringTooLong, state.reader.column);
    token.kind = Kind::String;
    token.value = token.text.length;
}

[[gnu::noinline]] void ScanComment(AsmState& state) {
    const uint8_t start = state.reader.column;
    ConsumeSpan<CommentTextRun>(state, [](const uint8_t*, size_t) {});
    state.token.kind = Kind::Blank;
    state.reader.column = static_cast<uint8_t>(ColumnAfterComment(start));
}

void ScanLineEnd(AsmState& state) {
    state.token.kind = Kind::EndOfLine;
    ReaderSteps steps{state};
    PassLineEnd(steps, Current(state) == kLineFeed);
}

[[gnu::noinline]] void ScanUnrecognized(AsmState& state) {
    // In a macro's expansion the local mark starts the spelling of a local.
    if (Current(state) == kLocalMark && state.reader.textIndex >= 0) {
        NextChar(state);
        ScanIdentifier(state);
        return;
    }
    ReportError(state, ErrorCode::UnrecognizedCharacter, state.reader.column);
    state.token.kind = Kind::Blank;
    state.token.text.Clear();
    NextChar(state);
    SkipBlanks(state);
}

// The characters that make a token of their own.
struct SingleCharKind {
    uint8_t c;
    uint8_t kind;
    bool emptiesName;
};
// clang-format off
constexpr std::array<SingleCharKind, 17> kSingleChars{{
    {',', Kind::Comma, false},        {']', Kind::RightBracket, false},
    {'[', Kind::LeftBracket, false},  {')', Kind::RightParen, false},
    {'(', Kind::LeftParen, false},    {'+', Kind::Plus, false},
    {'-', Kind::Minus, false},        {'/', Kind::Slash, false},
    {'*', Kind::Star, false},         {'@', Kind::At, false},
    {'=', Kind::Equals, false},       {'#', Kind::Hash, false},
    {'~', Kind::Not, true},           {'|', Kind::Or, true},
    {'&', Kind::And, true},           {'^', Kind::Xor, true},
    {'%', Kind::Mod, true},
}};
// clang-format on

// kSingleChars indexed by the character; kind 0 for the other characters.
struct SingleCharTable {
    std::array<SingleCharKind, 256> entries{};
};
constexpr SingleCharTable MakeSingleCharTable() {
    SingleCharTable table{};
    for (const SingleCharKind& entry : kSingleChars) table.entries[entry.c] = entry;
    return table;
}
constexpr SingleCharTable kSingleCharTable = MakeSingleCharTable();

void ScanSingleChar(AsmState& state) {
    const SingleCharKind& entry = kSingleCharTable.entries[Current(state)];
    state.token.kind = entry.kind;
    if (entry.emptiesName) state.token.name = Name8{};
    NextChar(state);
}

// '>' or '<': a comparison (also `<>`, `<=`, `>=`), or doubled a shift.
void ScanAngle(AsmState& state, uint8_t single, uint8_t doubled) {
    uint8_t c = Current(state);
    NextChar(state);
    const uint8_t next = Current(state);
    if (next == c) {
        state.token.kind = doubled;
        state.token.name = Name8{};
        NextChar(state);
    } else if (next == '=' || (c == '<' && next == '>')) {
        state.token.kind = next == '>' ? Kind::NotEqual
                           : c == '<'  ? Kind::LessEqual
                                       : Kind::GreaterEqual;
        NextChar(state);
    } else {
        state.token.kind = single;
    }
}

void ScanEndOfSource(AsmState& state) {
    state.token.kind = Kind::EndOfSource;
    state.sourceEnded = true;
    state.reader.column = 1;
}

// Letters that may open a prefixed constant, with its base; 0 for none.
constexpr int PrefixBase(uint8_t c) {
    switch ((c >= 'a' && c <= 'z') ? c - 32 : c) {
        case 'B':
            return 2;
        case 'O':
        case 'Q':
            return 8;
        case 'D':
            return 10;
        case 'H':
        case 'X':
            return 16;
        default:
            return 0;
    }
}

// What the first character of a token starts.
enum class TokenStart : uint8_t {
    Unrecognized,
    Blank,
    LetterOrPrefix,  // B D H O Q X: a prefixed constant or a name
    Name,
    Digit,
    Dollar,
    LineEnd,
    String,
    Character,
    Comment,
    Angle,
    EndMark,
    Single,
};

constexpr std::array<TokenStart, 256> MakeTokenStarts() {
    std::array<TokenStart, 256> starts{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        TokenStart start = PrefixBase(static_cast<uint8_t>(c)) != 0 ? TokenStart::LetterOrPrefix
                                                                    : TokenStart::Name;
        starts[c] = start;
        starts[c + 32] = start;
    }
    starts['.'] = starts['_'] = TokenStart::Name;
    for (int c = '0'; c <= '9'; ++c) starts[c] = TokenStart::Digit;
    starts[' '] = starts[kTab] = TokenStart::Blank;
    starts['$'] = TokenStart::Dollar;
    starts[kReturn] = starts[kLineFeed] = starts[kFormFeed] = TokenStart::LineEnd;
    starts['"'] = TokenStart::String;
    starts['\''] = TokenStart::Character;
    starts[';'] = TokenStart::Comment;
    starts['>'] = starts['<'] = TokenStart::Angle;
    starts[kEndMark] = TokenStart::EndMark;
    for (const SingleCharKind& entry : kSingleChars) starts[entry.c] = TokenStart::Single;
    return starts;
}
constexpr std::array<TokenStart, 256> kTokenStarts = MakeTokenStarts();

// The general scan of one token, for every token from any place of the
// block (blank tokens included).
[[gnu::noinline]] void ScanAnyToken(AsmState& state) {
    Token& token = state.token;
    uint8_t c = Current(state);
    token.column = static_cast<uint8_t>(state.reader.column + 1);
    token.symbol = nullptr;
    token.text.Clear();
    token.text.Append(static_cast<char>(c));
    switch (kTokenStarts[c]) {
        case TokenStart::Blank:
            token.kind = Kind::Blank;
            SkipBlanks(state);
            break;
        case TokenStart::LetterOrPrefix:
            ScanLetterOrPrefix(state, PrefixBase(c));
            break;
        case TokenStart::Name:
            NextChar(state);
            ScanIdentifier(state);
            break;
        case TokenStart::Digit:
            ScanNumber(state);
            break;
        case TokenStart::Dollar:
            NextChar(state);
            ReadPrefixedConstant(state, 16);
            break;
        case TokenStart::LineEnd:
            ScanLineEnd(state);
            break;
        case TokenStart::String:
            ScanString(state);
            break;
        case TokenStart::Character:
            ScanCharacterConstant(state);
            break;
        case TokenStart::Comment:
            ScanComment(state);
            break;
        case TokenStart::Angle:
            ScanAngle(state, c == '>' ? Kind::Greater : Kind::Less,
                      c == '>' ? Kind::Shr : Kind::Shl);
            break;
        case TokenStart::EndMark:
            ScanEndOfSource(state);
            break;
        case TokenStart::Single:
            ScanSingleChar(state);
            break;
        case TokenStart::Unrecognized:
            ScanUnrecognized(state);
            break;
    }
}

// NextToken by the general scan: tokens until one is not blank (a comment
// or an unrecognized character is).
[[gnu::noinline]] void NextTokenInGeneral(AsmState& state) {
    do {
        SkipBlanks(state);
        ScanAnyToken(state);
    } while (state.token.kind == Kind::Blank);
}

// ---------------------------------------------------------------------------
// The fast paths take the common tokens straight from the block, with the
// reader's state in registers: `c` is the current character, `pos` the
// place of the byte after it, `column` the column so far (stored modulo
// 256). A byte at a place below blockLength is a byte of the source; the
// byte at blockLength is the sentinel 26, so a run of name characters,
// digits, blanks or comment text stops there at the latest. A token that may
// reach beyond the block is left to the general scan, which refills it; so
// is every token of a rarer kind. With `afterBlanks` (NextToken) the blanks
// and a comment before the token have been passed over in registers only,
// and the general scan passes them over once more.

// The general scan a fast path leaves its token to, the reader unchanged.
template <bool afterBlanks>
void ScanInGeneral(AsmState& state) {
    if (afterBlanks)
        NextTokenInGeneral(state);
    else
        ScanAnyToken(state);
}

// The fast path of the token a character starts; Other for none. A line end
// that starts with LF (LineFeed) takes no LF after it, one that starts with
// CR or FF (LineEnd) does.
enum class FastStart : uint8_t { Other, Name, Single, LineEnd, Blank, Digit, Comment, LineFeed };

constexpr FastStart FastStartOf(TokenStart start) {
    switch (start) {
        case TokenStart::Name:
        case TokenStart::LetterOrPrefix:
            return FastStart::Name;
        case TokenStart::Single:
            return FastStart::Single;
        case TokenStart::LineEnd:
            return FastStart::LineEnd;
        case TokenStart::Blank:
            return FastStart::Blank;
        case TokenStart::Digit:
            return FastStart::Digit;
        case TokenStart::Comment:
            return FastStart::Comment;
        default:
            return FastStart::Other;
    }
}

constexpr std::array<FastStart, 256> MakeFastStarts() {
    std::array<FastStart, 256> starts{};
    for (int c = 0; c < 256; ++c) starts[c] = FastStartOf(kTokenStarts[c]);
    starts[kLineFeed] = FastStart::LineFeed;
    return starts;
}
constexpr std::array<FastStart, 256> kFastStarts = MakeFastStarts();

// Stores the reader's state after a token that ends before `pos - 1` (whose
// byte becomes the current character), at `column`.
void SetReaderAt(SourceReader& reader, size_t pos, unsigned column) {
    reader.currentChar = reader.buffer[pos - 1];
    reader.readPosition = static_cast<uint16_t>(pos);
    reader.column = static_cast<uint8_t>(column);
}

// The fields every token sets first: its column and its first character.
void StartToken(Token& token, uint8_t c, unsigned column) {
    token.column = static_cast<uint8_t>(column + 1);
    token.symbol = nullptr;
    token.text.length = 1;
    token.text.chars[0] = static_cast<char>(c);
}

// The token's name looked up in full: a name met for the first time, or
// one that its hash's first slot does not hold. Out of line and reached by
// a jump, so that TakeName makes no call and saves no registers.
[[gnu::noinline]] void LookUpTokenName(AsmState& state) {
    Token& token = state.token;
    token.symbol = LookupSymbol(state.symbols, token.name);
    token.kind = token.symbol->kind;
}

// The fields of a name or label token but its symbol and kind.
void StartNameToken(Token& token, uint8_t c, unsigned column, uint64_t word) {
    token.column = static_cast<uint8_t>(column + 1);
    token.text.length = 1;
    token.text.chars[0] = static_cast<char>(c);
    SetTokenName(token, word);
}

// A label (TakeName): the name and its ':', which must lie in the block too.
template <bool afterBlanks>
[[gnu::noinline]] void TakeLabel(AsmState& state, uint8_t c, size_t pos, unsigned column,
                                 size_t end) {
    if (end + 1 >= state.reader.blockLength) return ScanInGeneral<afterBlanks>(state);
    Token& token = state.token;
    StartNameToken(token, c, column, NameWord(state.reader.buffer.data(), c, pos, end));
    token.symbol = nullptr;
    token.kind = Kind::Label;
    SetReaderAt(state.reader, end + 2, column + static_cast<unsigned>(end - pos + 2));
}

// A name or a label that ends in the block. Left to the general scan when
// it may go on in the next block or is followed by an apostrophe (which
// after B D H O Q X makes a prefixed constant).
template <bool afterBlanks>
[[gnu::noinline]] void TakeName(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    const size_t end = ClassRunEnd(bytes, pos, source_class::kNameChar);
    const uint8_t next = bytes[end];
    if (next == ':') return TakeLabel<afterBlanks>(state, c, pos, column, end);
    if (end >= state.reader.blockLength || next == '\'') return ScanInGeneral<afterBlanks>(state);
    const uint64_t word = NameWord(bytes, c, pos, end);
    Token& token = state.token;
    StartNameToken(token, c, column, word);
    SourceReader& reader = state.reader;
    reader.currentChar = next;
    reader.readPosition = static_cast<uint16_t>(end + 1);
    reader.column = static_cast<uint8_t>(column + static_cast<unsigned>(end - pos + 1));
    Symbol* symbol;
    if (!FindSymbolInFirstSlot(state.symbols, word, symbol)) return LookUpTokenName(state);
    token.symbol = symbol;
    token.kind = symbol->kind;
}

// A number whose digits and base letter lie in the block: its digit run is
// c and the hex digits behind it. Left to the general scan for 0X, or for a
// run too long for the 255 digits the general scan keeps.
template <bool afterBlanks>
[[gnu::noinline]] void TakeNumber(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    const size_t end = ClassRunEnd(bytes, pos, source_class::kHexDigit);
    const uint8_t after = bytes[end];
    const int suffixBase = SuffixBase(after);
    const size_t taken = end + (suffixBase != 0);  // where the next token starts
    if (taken >= state.reader.blockLength || end - pos > 200 || (c == '0' && Upper(after) == 'X'))
        return ScanInGeneral<afterBlanks>(state);
    Token& token = state.token;
    StartToken(token, c, column);
    token.kind = Kind::Number;
    token.value = NumberValue(bytes + pos - 1, end - pos + 1, suffixBase, c == '0');
    SetReaderAt(state.reader, taken + 1, column + static_cast<unsigned>(taken - pos + 1));
}

// A one-character token (ScanSingleChar).
template <bool afterBlanks>
void TakeSingle(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    if (pos >= state.reader.blockLength) return ScanInGeneral<afterBlanks>(state);
    const SingleCharKind& entry = kSingleCharTable.entries[c];
    Token& token = state.token;
    StartToken(token, c, column);
    token.kind = entry.kind;
    if (entry.emptiesName) token.name = Name8{};
    SetReaderAt(state.reader, pos + 1, column + 1);
}

// A line end that lies in the block; `lineFeed` when c is LF.
template <bool afterBlanks, bool lineFeed>
void TakeLineEnd(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    BlockSteps steps{state.reader.buffer.data(), pos - 1};
    PassLineEnd(steps, lineFeed);
    const size_t end = steps.at;
    if (end >= state.reader.blockLength) return ScanInGeneral<afterBlanks>(state);
    StartToken(state.token, c, column);
    state.token.kind = Kind::EndOfLine;
    SetReaderAt(state.reader, end + 1, column + static_cast<unsigned>(end - pos + 1));
}

// A blank token of blanks (ScanToken only).
void TakeBlanks(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const size_t end = ClassRunEnd(state.reader.buffer.data(), pos, source_class::kBlank);
    if (end >= state.reader.blockLength) return ScanAnyToken(state);
    StartToken(state.token, c, column);
    state.token.kind = Kind::Blank;
    SetReaderAt(state.reader, end + 1, column + static_cast<unsigned>(end - pos + 1));
}

// A comment as a blank token (ScanToken only).
[[gnu::noinline]] void TakeComment(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const size_t end = FindRunEnd<CommentTextRun>(state.reader.buffer.data(), pos);
    if (end >= state.reader.blockLength) return ScanAnyToken(state);
    StartToken(state.token, c, column);
    state.token.kind = Kind::Blank;
    SetReaderAt(state.reader, end + 1, ColumnAfterComment(column));
}

// The token that c starts, by the path of its kind. Every way out is a jump
// to that path, so that the callers keep no registers of their own. A line
// end that starts with LF is tested last, so that its own test costs the
// CR LF line ends nothing.
template <bool afterBlanks>
[[gnu::always_inline]] inline void TakeInBlock(AsmState& state, uint8_t c, size_t pos,
                                               unsigned column) {
    // By the frequency of the kinds.
    const FastStart start = kFastStarts[c];
    if (start == FastStart::Name) return TakeName<afterBlanks>(state, c, pos, column);
    if (start == FastStart::Single) return TakeSingle<afterBlanks>(state, c, pos, column);
    if (start == FastStart::LineEnd) return TakeLineEnd<afterBlanks, false>(state, c, pos, column);
    if (!afterBlanks && start == FastStart::Blank) return TakeBlanks(state, c, pos, column);
    if (start == FastStart::Digit) return TakeNumber<afterBlanks>(state, c, pos, column);
    if (!afterBlanks && start == FastStart::Comment) return TakeComment(state, c, pos, column);
    if (start == FastStart::LineFeed) return TakeLineEnd<afterBlanks, true>(state, c, pos, column);
    return ScanInGeneral<afterBlanks>(state);
}

// NextToken at a comment (c is its ';'): passed over like blanks, as it only
// makes a blank token. What ends it is a control character, never a blank.
[[gnu::noinline]] void TakeAfterComment(AsmState& state, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    const size_t end = FindRunEnd<CommentTextRun>(bytes, pos);
    if (end >= state.reader.blockLength) return NextTokenInGeneral(state);
    return TakeInBlock<true>(state, bytes[end], end + 1, ColumnAfterComment(column));
}

// One token from the block (ScanToken), or with `afterBlanks` the next token
// that is not blank (NextToken): the blanks and a comment before it are
// passed over in registers.
template <bool afterBlanks>
[[gnu::always_inline]] inline void ScanFromBlock(AsmState& state) {
    SourceReader& reader = state.reader;
    if (std::endian::native != std::endian::little || !state.inPassOne)
        return ScanInGeneral<afterBlanks>(state);
    const uint8_t* bytes = reader.buffer.data();
    uint8_t c = reader.currentChar;
    size_t pos = reader.readPosition;
    unsigned column = reader.column;
    if (afterBlanks && IsBlank(c)) {
        const size_t end = ClassRunEnd(bytes, pos, source_class::kBlank);
        if (end >= reader.blockLength) return NextTokenInGeneral(state);
        column += static_cast<unsigned>(end - pos + 1);
        c = bytes[end];
        pos = end + 1;
    }
    if (afterBlanks && c == ';') return TakeAfterComment(state, pos, column);
    return TakeInBlock<afterBlanks>(state, c, pos, column);
}

}  // namespace

void ScanToken(AsmState& state) { ScanFromBlock<false>(state); }

void NextToken(AsmState& state) { ScanFromBlock<true>(state); }

void ReadSkippedLineStart(AsmState& state, SkippedLineStart& start) {
    start.labelCount = 0;
    start.tooManyLabels = false;
    start.symbol = nullptr;
    for (;;) {
        uint8_t c = Current(state);
        const TokenStart kind = kTokenStarts[c];
        if (kind == TokenStart::Blank || kind == TokenStart::Unrecognized) {
            NextChar(state);
            continue;
        }
        if (kind == TokenStart::Comment) {
            ScanComment(state);
            continue;
        }
        if (kind != TokenStart::Name && kind != TokenStart::LetterOrPrefix) return;
        const auto column = static_cast<uint8_t>(state.reader.column + 1);
        NextChar(state);
        if (kind == TokenStart::LetterOrPrefix && Current(state) == '\'') return;  // a constant
        Name8 name;
        SetName(name, GatherNameByBytes(state, c));
        if (Current(state) != ':') {
            start.word = name;
            start.column = column;
            start.symbol = FindSymbol(state.symbols, name);
            return;
        }
        NextChar(state);
        if (start.labelCount < kMaxLabels) {
            start.labels[static_cast<size_t>(start.labelCount++)] = {name, column};
        } else if (!start.tooManyLabels) {
            start.tooManyLabels = true;
            start.tooManyColumn = state.reader.column;
        }
    }
}

void PassSkippedLineRest(AsmState& state) {
    ConsumeSpan<LineTextRun>(state, [](const uint8_t*, size_t) {});
    const uint8_t c = Current(state);
    if (c == kReturn || c == kLineFeed || c == kFormFeed) {
        ReaderSteps steps{state};
        PassLineEnd(steps, c == kLineFeed);
    }
}

void SkipRestOfLine(AsmState& state) {
    do {
        ScanToken(state);
    } while (state.token.kind != Kind::EndOfLine && state.token.kind != Kind::EndOfSource);
}

namespace {

uint8_t ReadHexEscape(AsmState& state) {
    uint8_t result = 0;
    for (int i = 0; i < 2 && DigitValue(Current(state), 16) >= 0; ++i) {
        result = static_cast<uint8_t>(result * 16 + DigitValue(Current(state), 16));
        NextChar(state);
    }
    return result;
}

uint8_t ReadOctalEscape(AsmState& state) {
    uint8_t result = 0;
    for (int i = 0; i < 3 && DigitValue(Current(state), 8) >= 0; ++i) {
        result = static_cast<uint8_t>(result * 8 + DigitValue(Current(state), 8));
        NextChar(state);
    }
    return result;
}

struct SimpleEscape {
    uint8_t letter;  // upper case
    uint8_t result;
};
// clang-format off
constexpr std::array<SimpleEscape, 9> kSimpleEscapes{{
    {'\\', '\\'}, {'\'', '\''}, {'"', '"'}, {'O', 0}, {'T', 9}, {'B', 8}, {'R', 13}, {'F', 12},
    {'N', 10},
}};
// clang-format on

}  // namespace

uint8_t ReadEscapedChar(AsmState& state) {
    uint8_t c = Current(state);
    if (c == kEndMark) return c;  // the end of the source stays current
    NextChar(state);
    if (c != '\\') return c;
    c = Current(state);
    for (const SimpleEscape& escape : kSimpleEscapes) {
        if (Upper(c) != escape.letter) continue;
        NextChar(state);
        return escape.result;
    }
    if (Upper(c) == 'X') {
        NextChar(state);
        return ReadHexEscape(state);
    }
    if (DigitValue(c, 8) >= 0) return ReadOctalEscape(state);
    ReportError(state, ErrorCode::UnimplementedEscape, state.reader.column);
    return 0;
}

namespace {

// The steps of a line end that keep every byte they pass.
struct CopyingSteps {
    AsmState& state;
    std::string& line;
    uint8_t Current() const { return state.reader.currentChar; }
    void Advance() {
        line += static_cast<char>(state.reader.currentChar);
        NextChar(state);
    }
};

}  // namespace

void ReadRawLine(AsmState& state, std::string& line) {
    ConsumeSpan<LineTextRun>(state, [&line](const uint8_t* bytes, size_t count) {
        line.append(reinterpret_cast<const char*>(bytes), count);
    });
    CopyingSteps steps{state, line};
    const uint8_t first = Current(state);
    if (first == kReturn || first == kLineFeed || first == kFormFeed)
        PassLineEnd(steps, first == kLineFeed);
    // The control characters behind a line end go with it, as the listing
    // takes them.
    for (uint8_t c = Current(state);
         c < 32 && c != kTab && c != kEndMark && c != kReturn && c != kLineFeed && c != kFormFeed;
         c = Current(state))
        steps.Advance();
}
