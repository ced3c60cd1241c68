// The scanner: turns the reader's bytes into the one current token of pass 1.
// Identifiers are looked up in the symbol table as they are scanned, so that
// mnemonics, directives, registers and operator words arrive classified.
//
// The end mark 26 is never consumed here: once it is current, every further
// token is the end of the source, even inside a string or character constant.
#include "source/scanner.h"

#include <array>
#include <bit>
#include <cstring>

#include "base/kinds.h"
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

// The digit run of a number, starting with the '0' that stands for a leading
// zero. 255 digit characters fit behind it; the rest of a longer run is
// consumed and dropped. Only the first `length` characters are ever read, so
// the array is left uninitialised: clearing it would cost more than most
// numbers take to scan.
struct DigitRun {
    std::array<uint8_t, 256> chars;
    int length = 0;
    void Append(uint8_t c) {
        if (length < static_cast<int>(chars.size())) chars[length++] = c;
    }
    void DropLast() { --length; }  // never below the leading '0'
    uint8_t Last() const { return chars[length - 1]; }
    // Reads the run in `base`, stopping silently at the first non-digit.
    int16_t Read(int base) const {
        uint16_t value = 0;
        for (int i = 0; i < length; ++i) {
            int d = DigitValue(chars[i], base);
            if (d < 0) break;
            value = static_cast<uint16_t>(value * base + d);
        }
        return static_cast<int16_t>(value);
    }
};

[[gnu::noinline]] void ScanNumber(AsmState& state) {
    bool leadingZero = Current(state) == '0';
    if (leadingZero) NextChar(state);
    if (Upper(Current(state)) == 'X') {
        NextChar(state);
        ReadPrefixedConstant(state, 16);
        return;
    }
    DigitRun run;
    run.Append('0');
    ConsumeRun(state, IsHexDigit, [&run](uint8_t c) { run.Append(c); });
    uint8_t suffix = Upper(Current(state));
    int base = leadingZero ? 8 : 10;
    if (suffix == 'O' || suffix == 'Q' || suffix == 'H') {
        base = suffix == 'H' ? 16 : 8;
        NextChar(state);
    } else if (run.length > 1 && Upper(run.Last()) == 'B') {
        run.DropLast();
        base = 2;
    } else if (run.length > 1 && Upper(run.Last()) == 'D') {
        run.DropLast();
        base = 10;
    }
    state.token.kind = Kind::Number;
    state.token.value = run.Read(base);
}

// The characters of a name, the first at the lowest address, as one word:
// blank-padded, upper case. Gathered one by one through the reader.
[[gnu::noinline]] uint64_t GatherNameByBytes(AsmState& state, uint8_t first) {
    uint64_t packed = 0x2020202020202000u | Upper(first);
    unsigned shift = 8;
    ConsumeRun(state, IsNameChar, [&packed, &shift](uint8_t c) {
        if (shift < 64) {
            packed ^= static_cast<uint64_t>(Upper(c) ^ ' ') << shift;
            shift += 8;
        }
    });
    if constexpr (std::endian::native == std::endian::little) return packed;
    return __builtin_bswap64(packed);
}

// The same when the whole name lies in the block buffer (all but a name that
// runs into the next block): its first 8 characters read as one word,
// upper-cased and blank-filled word-wise.
bool GatherNameInBlock(AsmState& state, uint64_t& word) {
    SourceReader& reader = state.reader;
    if constexpr (std::endian::native != std::endian::little) return false;
    if (reader.readPosition < 2) return false;  // the first character was in the last block
    const uint8_t* bytes = reader.buffer.data();
    size_t start = reader.readPosition - 2u;
    size_t end = reader.readPosition - 1u;
    while (IsNameChar(bytes[end])) ++end;
    if (end >= reader.blockLength) return false;  // the name may go on in the next block
    size_t length = end - start;
    std::memcpy(&word, bytes + start, sizeof word);
    // Name characters are below 128, and the only ones from 'a' on are the
    // lower-case letters: those lose the bit 0x20.
    word -= ((word + 0x1F1F1F1F1F1F1F1Fu) & source_words::kHighs) >> 2;
    if (length < 8) {
        uint64_t keep = (uint64_t{1} << (8 * length)) - 1;
        word = (word & keep) | (0x2020202020202020u & ~keep);
    }
    unsigned consumed = static_cast<unsigned>(end - (reader.readPosition - 1u));
    reader.currentChar = bytes[end];
    reader.readPosition = static_cast<uint16_t>(end + 1);
    if (state.inPassOne) reader.column = static_cast<uint8_t>(reader.column + consumed);
    return true;
}

// The first character has been consumed and is text[0].
void ScanIdentifier(AsmState& state) {
    Token& token = state.token;
    uint64_t word;
    if (!GatherNameInBlock(state, word))
        word = GatherNameByBytes(state, static_cast<uint8_t>(token.text[0]));
    std::memcpy(token.name.chars.data(), &word, sizeof word);
    token.name.length = 8;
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
    uint8_t start = state.reader.column;
    ConsumeSpan(state, source_class::kCommentText, source_words::ControlStops,
                [](const uint8_t*, size_t) {});
    state.token.kind = Kind::Blank;
    state.reader.column = start > 2 ? static_cast<uint8_t>(start - 2) : start;
}

// A line end: CR, LF or FF; after CR or FF one LF, which makes the pair one
// line end (LF LF is two, as an editor counts them); then one FF.
void ScanLineEnd(AsmState& state) {
    state.token.kind = Kind::EndOfLine;
    const uint8_t first = Current(state);
    NextChar(state);
    if (first != kLineFeed && Current(state) == kLineFeed) NextChar(state);
    if (Current(state) == kFormFeed) NextChar(state);
}

[[gnu::noinline]] void ScanUnrecognized(AsmState& state) {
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

// '>' or '<': a comparison, or doubled a shift.
void ScanAngle(AsmState& state, uint8_t single, uint8_t doubled) {
    uint8_t c = Current(state);
    NextChar(state);
    if (Current(state) == c) {
        state.token.kind = doubled;
        state.token.name = Name8{};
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
enum class Start : uint8_t {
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

constexpr std::array<Start, 256> MakeStarts() {
    std::array<Start, 256> starts{};
    for (int c = 'A'; c <= 'Z'; ++c) {
        Start start =
            PrefixBase(static_cast<uint8_t>(c)) != 0 ? Start::LetterOrPrefix : Start::Name;
        starts[c] = start;
        starts[c + 32] = start;
    }
    starts['.'] = starts['_'] = Start::Name;
    for (int c = '0'; c <= '9'; ++c) starts[c] = Start::Digit;
    starts[' '] = starts[kTab] = Start::Blank;
    starts['$'] = Start::Dollar;
    starts[kReturn] = starts[kLineFeed] = starts[kFormFeed] = Start::LineEnd;
    starts['"'] = Start::String;
    starts['\''] = Start::Character;
    starts[';'] = Start::Comment;
    starts['>'] = starts['<'] = Start::Angle;
    starts[kEndMark] = Start::EndMark;
    for (const SingleCharKind& entry : kSingleChars) starts[entry.c] = Start::Single;
    return starts;
}
constexpr std::array<Start, 256> kStarts = MakeStarts();

// The general scan of one token, for every token from any place of the
// block (blank tokens included).
[[gnu::noinline]] void ScanAnyToken(AsmState& state) {
    Token& token = state.token;
    uint8_t c = Current(state);
    token.column = static_cast<uint8_t>(state.reader.column + 1);
    token.symbol = nullptr;
    token.text.Clear();
    token.text.Append(static_cast<char>(c));
    switch (kStarts[c]) {
        case Start::Blank:
            token.kind = Kind::Blank;
            SkipBlanks(state);
            break;
        case Start::LetterOrPrefix:
            ScanLetterOrPrefix(state, PrefixBase(c));
            break;
        case Start::Name:
            NextChar(state);
            ScanIdentifier(state);
            break;
        case Start::Digit:
            ScanNumber(state);
            break;
        case Start::Dollar:
            NextChar(state);
            ReadPrefixedConstant(state, 16);
            break;
        case Start::LineEnd:
            ScanLineEnd(state);
            break;
        case Start::String:
            ScanString(state);
            break;
        case Start::Character:
            ScanCharacterConstant(state);
            break;
        case Start::Comment:
            ScanComment(state);
            break;
        case Start::Angle:
            ScanAngle(state, c == '>' ? Kind::Greater : Kind::Less,
                      c == '>' ? Kind::Shr : Kind::Shl);
            break;
        case Start::EndMark:
            ScanEndOfSource(state);
            break;
        case Start::Single:
            ScanSingleChar(state);
            break;
        case Start::Unrecognized:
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

// The fast paths below take the common tokens straight from the block, with
// the reader's state in registers: `c` is the current character, `pos` the
// place of the byte after it, `column` the column so far (stored modulo
// 256). A byte at a place below blockLength is a byte of the source; the
// byte at blockLength is the sentinel 26, so a run of name characters,
// digits, blanks or comment text stops there at the latest. A token that may
// reach beyond the block is left to the general scan, which refills it; so
// is every token of a rarer kind. Each fast path does exactly what the
// general scan would, column by column. With `afterBlanks` (NextToken) the
// blanks and a comment before the token have been passed over in registers
// only, and the general scan passes them over once more.

// The general scan a fast path leaves its token to, the reader unchanged.
template <bool afterBlanks>
void ScanInGeneral(AsmState& state) {
    if (afterBlanks)
        NextTokenInGeneral(state);
    else
        ScanAnyToken(state);
}

// What the first character of a token starts, for the fast paths. A line
// end that starts with LF (LineFeed) takes no LF after it, one that starts
// with CR or FF (LineEnd) does.
enum class Common : uint8_t { Other, Name, Single, LineEnd, Blank, Digit, Comment, LineFeed };

constexpr Common CommonOf(Start start) {
    switch (start) {
        case Start::Name:
        case Start::LetterOrPrefix:
            return Common::Name;
        case Start::Single:
            return Common::Single;
        case Start::LineEnd:
            return Common::LineEnd;
        case Start::Blank:
            return Common::Blank;
        case Start::Digit:
            return Common::Digit;
        case Start::Comment:
            return Common::Comment;
        default:
            return Common::Other;
    }
}

constexpr std::array<Common, 256> MakeCommons() {
    std::array<Common, 256> commons{};
    for (int c = 0; c < 256; ++c) commons[c] = CommonOf(kStarts[c]);
    commons[kLineFeed] = Common::LineFeed;
    return commons;
}
constexpr std::array<Common, 256> kCommons = MakeCommons();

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

// The first 8 characters of the name that starts with c, its second
// character at `pos` and its end at `end`, as one word, c the lowest byte:
// pos is at most blockLength, so the 8 bytes read lie in the buffer. Name
// characters are below 128, and the only ones from 'a' on are the
// lower-case letters: those lose the bit 0x20. A carry or borrow from a
// byte behind the name only reaches higher bytes, which are behind the name
// too and are replaced by blanks.
uint64_t NameWord(const uint8_t* bytes, uint8_t c, size_t pos, size_t end) {
    uint64_t word;
    std::memcpy(&word, bytes + pos, sizeof word);
    word = (word << 8) | c;
    word -= ((word + 0x1F1F1F1F1F1F1F1Fu) & source_words::kHighs) >> 2;
    const size_t length = end - pos + 1;
    if (length < 8) {
        uint64_t keep = (uint64_t{1} << (8 * length)) - 1;
        word = (word & keep) | (0x2020202020202020u & ~keep);
    }
    return word;
}

// The fields of a name or label token but its symbol and kind.
void StartNameToken(Token& token, uint8_t c, unsigned column, uint64_t word) {
    token.column = static_cast<uint8_t>(column + 1);
    token.text.length = 1;
    token.text.chars[0] = static_cast<char>(c);
    std::memcpy(token.name.chars.data(), &word, sizeof word);
    token.name.length = 8;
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
    const uint8_t* last = bytes + pos;
    while (IsNameChar(*last)) ++last;
    const size_t end = static_cast<size_t>(last - bytes);
    const uint8_t next = *last;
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

// Reads `count` digit characters of `base` onto `value`, stopping silently
// at the first that is none (as DigitRun::Read); false when it stopped.
bool ReadDigits(uint16_t& value, const uint8_t* digits, size_t count, int base) {
    for (size_t i = 0; i < count; ++i) {
        int d = DigitValue(digits[i], base);
        if (d < 0) return false;
        value = static_cast<uint16_t>(value * base + d);
    }
    return true;
}

// A number (ScanNumber) whose digits and suffix lie in the block: the digit
// run is c and the hex digits behind it (a leading '0' only adds a zero
// digit). Left to the general scan for 0X, or a run too long for the 255
// digits ScanNumber keeps.
template <bool afterBlanks>
[[gnu::noinline]] void TakeNumber(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    const size_t blockLength = state.reader.blockLength;
    size_t end = pos;
    while (IsHexDigit(bytes[end])) ++end;
    const uint8_t suffix = Upper(bytes[end]);
    const bool suffixBase = suffix == 'O' || suffix == 'Q' || suffix == 'H';
    if (end + suffixBase >= blockLength || end - pos > 200 || (c == '0' && suffix == 'X'))
        return ScanInGeneral<afterBlanks>(state);
    int base = c == '0' ? 8 : 10;
    size_t digitsEnd = end;  // the end of the run read behind c
    if (suffixBase) {
        base = suffix == 'H' ? 16 : 8;
    } else if (end > pos && Upper(bytes[end - 1]) == 'B') {
        base = 2;
        --digitsEnd;
    } else if (end > pos && Upper(bytes[end - 1]) == 'D') {
        base = 10;
        --digitsEnd;
    }
    uint16_t value = 0;
    if (ReadDigits(value, &c, 1, base)) ReadDigits(value, bytes + pos, digitsEnd - pos, base);
    Token& token = state.token;
    StartToken(token, c, column);
    token.kind = Kind::Number;
    token.value = static_cast<int16_t>(value);
    const size_t taken = end + suffixBase;  // the suffix of a base is consumed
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

// A line end (ScanLineEnd): the character, then one LF unless `c` is LF
// itself, then one FF.
template <bool afterBlanks, bool lineFeed>
void TakeLineEnd(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    size_t end = pos;
    if (!lineFeed && bytes[end] == kLineFeed) ++end;
    if (bytes[end] == kFormFeed) ++end;
    if (end >= state.reader.blockLength) return ScanInGeneral<afterBlanks>(state);
    StartToken(state.token, c, column);
    state.token.kind = Kind::EndOfLine;
    SetReaderAt(state.reader, end + 1, column + static_cast<unsigned>(end - pos + 1));
}

// The place of the first byte from `pos` on that is not blank.
size_t BlanksEnd(const uint8_t* bytes, size_t pos) {
    while (IsBlank(bytes[pos])) ++pos;
    return pos;
}

// The place of the first byte from `pos` on that is not comment text (a
// control character other than TAB, the sentinel at the latest), searched a
// word at a time as in ConsumeSpan.
size_t CommentEnd(const uint8_t* bytes, size_t pos) {
    for (;;) {
        uint64_t word;
        std::memcpy(&word, bytes + pos, sizeof word);
        uint64_t marks = source_words::ControlStops(word);
        if (marks == 0) {
            pos += sizeof word;
            continue;
        }
        pos += static_cast<size_t>(std::countr_zero(marks)) / 8;
        if (!HasSourceClass(bytes[pos], source_class::kCommentText)) return pos;
        ++pos;
    }
}

// The column after a comment (ScanComment) that starts at `column`: its own
// column less 2.
unsigned ColumnAfterComment(unsigned column) {
    const uint8_t start = static_cast<uint8_t>(column);
    return start > 2 ? start - 2u : start;
}

// A blank token of blanks (ScanToken only).
void TakeBlanks(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const size_t end = BlanksEnd(state.reader.buffer.data(), pos);
    if (end >= state.reader.blockLength) return ScanAnyToken(state);
    StartToken(state.token, c, column);
    state.token.kind = Kind::Blank;
    SetReaderAt(state.reader, end + 1, column + static_cast<unsigned>(end - pos + 1));
}

// A comment as a blank token (ScanToken only).
[[gnu::noinline]] void TakeComment(AsmState& state, uint8_t c, size_t pos, unsigned column) {
    const size_t end = CommentEnd(state.reader.buffer.data(), pos);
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
    const Common common = kCommons[c];
    if (common == Common::Name) return TakeName<afterBlanks>(state, c, pos, column);
    if (common == Common::Single) return TakeSingle<afterBlanks>(state, c, pos, column);
    if (common == Common::LineEnd) return TakeLineEnd<afterBlanks, false>(state, c, pos, column);
    if (!afterBlanks && common == Common::Blank) return TakeBlanks(state, c, pos, column);
    if (common == Common::Digit) return TakeNumber<afterBlanks>(state, c, pos, column);
    if (!afterBlanks && common == Common::Comment) return TakeComment(state, c, pos, column);
    if (common == Common::LineFeed) return TakeLineEnd<afterBlanks, true>(state, c, pos, column);
    return ScanInGeneral<afterBlanks>(state);
}

// NextToken at a comment (c is its ';'): passed over like blanks, as it only
// makes a blank token. What ends it is a control character, never a blank.
[[gnu::noinline]] void TakeAfterComment(AsmState& state, size_t pos, unsigned column) {
    const uint8_t* bytes = state.reader.buffer.data();
    const size_t end = CommentEnd(bytes, pos);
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
        size_t end = BlanksEnd(bytes, pos);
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
