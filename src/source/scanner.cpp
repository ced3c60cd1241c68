// The scanner: turns the reader's bytes into the one current token of pass 1.
// Identifiers are looked up in the symbol table as they are scanned, so that
// mnemonics, directives, registers and operator words arrive classified.
//
// The end mark 26 is never consumed here: once it is current, every further
// token is the end of the source, even inside a string or character constant.
#include <array>
#include <bit>
#include <cstring>

#include "driver/asm_state.h"
#include "source/source_runs.h"
#include "symbols/kinds.h"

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

void ScanLineEnd(AsmState& state) {
    state.token.kind = Kind::EndOfLine;
    NextChar(state);
    if (Current(state) == kLineFeed) NextChar(state);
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

}  // namespace

void ScanToken(AsmState& state) {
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

void NextToken(AsmState& state) {
    // A run of blanks would only make a blank token, whose fields the next
    // token overwrites: it is passed over at once.
    do {
        SkipBlanks(state);
        ScanToken(state);
    } while (state.token.kind == Kind::Blank);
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
