// The scanner: turns the reader's bytes into the one current token of pass 1.
// Identifiers are looked up in the symbol table as they are scanned, so that
// mnemonics, directives, registers and operator words arrive classified.
//
// The end mark 26 is never consumed here: once it is current, every further
// token is the end of the source, even inside a string or character constant.
#include <array>

#include "driver/asm_state.h"
#include "symbols/kinds.h"

namespace {

constexpr uint8_t kTab = 9, kLineFeed = 10, kFormFeed = 12, kReturn = 13;

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }
bool IsNameChar(uint8_t c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }
bool IsBlank(uint8_t c) { return c == ' ' || c == kTab; }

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

void SkipBlanks(AsmState& state) {
    while (IsBlank(Current(state))) NextChar(state);
}

// Digits of `base` straight from the source ($1F, 0x1F, B'101 and the like).
void ReadPrefixedConstant(AsmState& state, int base) {
    uint16_t value = 0;
    for (int d = DigitValue(Current(state), base); d >= 0; d = DigitValue(Current(state), base)) {
        value = static_cast<uint16_t>(value * base + d);
        NextChar(state);
    }
    state.token.kind = Kind::Number;
    state.token.value = static_cast<int16_t>(value);
}

// The digit run of a number, starting with the '0' that stands for a leading
// zero. 255 digit characters fit behind it; the rest of a longer run is
// consumed and dropped.
struct DigitRun {
    std::array<uint8_t, 256> chars{};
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

void ScanNumber(AsmState& state) {
    bool leadingZero = Current(state) == '0';
    if (leadingZero) NextChar(state);
    if (Upper(Current(state)) == 'X') {
        NextChar(state);
        ReadPrefixedConstant(state, 16);
        return;
    }
    DigitRun run;
    run.Append('0');
    while (DigitValue(Current(state), 16) >= 0) {
        run.Append(Current(state));
        NextChar(state);
    }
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

// The first character has been consumed and is text[0].
void ScanIdentifier(AsmState& state) {
    Token& token = state.token;
    token.name = Name8{};
    token.name.length = 8;
    token.name.chars[0] = static_cast<char>(Upper(static_cast<uint8_t>(token.text[0])));
    size_t stored = 1;
    while (IsNameChar(Current(state))) {
        if (stored < token.name.chars.size())
            token.name.chars[stored++] = static_cast<char>(Upper(Current(state)));
        NextChar(state);
    }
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
void ScanLetterOrPrefix(AsmState& state, int base) {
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

void ScanCharacterConstant(AsmState& state) {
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

void ScanString(AsmState& state) {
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

void ScanComment(AsmState& state) {
    uint8_t start = state.reader.column;
    while (Current(state) >= 32 || Current(state) == kTab) NextChar(state);
    state.token.kind = Kind::Blank;
    state.reader.column = start > 2 ? static_cast<uint8_t>(start - 2) : start;
}

void ScanLineEnd(AsmState& state) {
    state.token.kind = Kind::EndOfLine;
    NextChar(state);
    if (Current(state) == kLineFeed) NextChar(state);
    if (Current(state) == kFormFeed) NextChar(state);
}

void ScanUnrecognized(AsmState& state) {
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

bool ScanSingleChar(AsmState& state) {
    uint8_t c = Current(state);
    for (const SingleCharKind& entry : kSingleChars) {
        if (entry.c != c) continue;
        state.token.kind = entry.kind;
        if (entry.emptiesName) state.token.name = Name8{};
        NextChar(state);
        return true;
    }
    return false;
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
int PrefixBase(uint8_t c) {
    switch (Upper(c)) {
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

}  // namespace

void ScanToken(AsmState& state) {
    Token& token = state.token;
    uint8_t c = Current(state);
    token.column = static_cast<uint8_t>(state.reader.column + 1);
    token.symbol = nullptr;
    token.text.Clear();
    token.text.Append(static_cast<char>(c));
    if (IsBlank(c)) {
        token.kind = Kind::Blank;
        SkipBlanks(state);
    } else if (IsLetter(c) && PrefixBase(c) != 0) {
        ScanLetterOrPrefix(state, PrefixBase(c));
    } else if (IsLetter(c) || c == '.' || c == '_') {
        NextChar(state);
        ScanIdentifier(state);
    } else if (IsDigit(c)) {
        ScanNumber(state);
    } else if (c == '$') {
        NextChar(state);
        ReadPrefixedConstant(state, 16);
    } else if (c == kReturn || c == kLineFeed || c == kFormFeed) {
        ScanLineEnd(state);
    } else if (c == '"') {
        ScanString(state);
    } else if (c == '\'') {
        ScanCharacterConstant(state);
    } else if (c == ';') {
        ScanComment(state);
    } else if (c == '>' || c == '<') {
        ScanAngle(state, c == '>' ? Kind::Greater : Kind::Less, c == '>' ? Kind::Shr : Kind::Shl);
    } else if (c == kEndMark) {
        ScanEndOfSource(state);
    } else if (!ScanSingleChar(state)) {
        ScanUnrecognized(state);
    }
}

void NextToken(AsmState& state) {
    do {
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
