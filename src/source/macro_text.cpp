// The text work of macros (see macro_text.h).
#include "source/macro_text.h"

#include <algorithm>

namespace {

constexpr uint8_t kTab = 9, kEndMark = 26;
// A string holds at most this many characters; the scanner reads what
// follows as tokens.
constexpr size_t kLongestString = 254;

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == kTab; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n' || c == '\f' || c == kEndMark; }
// What a comment runs over: TAB and every character from the blank on.
bool IsCommentText(char c) {
    const auto u = static_cast<uint8_t>(c);
    return u >= 32 || u == kTab;
}

size_t NameEnd(std::string_view text, size_t i) {
    while (i < text.size() && IsNameChar(text[i])) ++i;
    return i;
}

int DigitValue(char c, int base);

// The place after one character of a string or character constant that
// starts at `i`, an escape taken whole as the scanner takes it: \\, \', \",
// \O, \T, \B, \R, \F, \N, \x and up to 2 hex digits, \ and up to 3 octal
// digits; after any other character behind '\' only the '\'.
size_t EscapedCharEnd(std::string_view text, size_t i) {
    const size_t n = text.size();
    if (i >= n || text[i] == kEndMark) return i;
    if (text[i++] != '\\' || i >= n) return i;
    const char c = text[i];
    switch (c) {
        case '\\':
        case '\'':
        case '"':
        case 'O':
        case 'o':
        case 'T':
        case 't':
        case 'B':
        case 'b':
        case 'R':
        case 'r':
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            return i + 1;
        case 'X':
        case 'x':
            ++i;
            for (int k = 0; k < 2 && i < n && DigitValue(text[i], 16) >= 0; ++k) ++i;
            return i;
        default:
            for (int k = 0; k < 3 && i < n && DigitValue(text[i], 8) >= 0; ++k) ++i;
            return i;
    }
}

// The place after the string, character constant or comment that starts
// at `i` (a '"', '\'' or ';'), as the scanner reads it.
size_t SkipQuoted(std::string_view text, size_t i) {
    const size_t n = text.size();
    const char open = text[i++];
    if (open == ';') {
        while (i < n && IsCommentText(text[i])) ++i;
        return i;
    }
    if (open == '"') {
        // Up to the closing quote, over line ends, or the longest string.
        for (size_t count = 0;
             i < n && text[i] != '"' && text[i] != kEndMark && count < kLongestString; ++count)
            i = EscapedCharEnd(text, i);
        if (i < n && text[i] == '"') ++i;
        return i;
    }
    // A character constant: one character whatever it is, then up to the
    // closing quote or the line end.
    i = EscapedCharEnd(text, i);
    while (i < n && !IsLineEnd(text[i]) && text[i] != '\'') ++i;
    if (i < n && text[i] == '\'') ++i;
    return i;
}

bool StartsQuoted(char c) { return c == '"' || c == '\'' || c == ';'; }

int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

int PrefixBase(char c) {
    switch (c) {
        case 'B':
        case 'b':
            return 2;
        case 'O':
        case 'o':
        case 'Q':
        case 'q':
            return 8;
        case 'D':
        case 'd':
            return 10;
        case 'H':
        case 'h':
        case 'X':
        case 'x':
            return 16;
        default:
            return 0;
    }
}

size_t DigitsEnd(std::string_view text, size_t i, int base) {
    while (i < text.size() && DigitValue(text[i], base) >= 0) ++i;
    return i;
}

// The pieces of a text as the scanner tells them apart.
enum class Piece : uint8_t {
    Quoted,    // a string, a character constant or a comment
    Name,      // a name
    Constant,  // a number, a prefixed constant (H'1F, $1F)
    Other,     // any other character
};

// The end of the piece that starts at `i`, and its kind.
size_t NextPiece(std::string_view text, size_t i, Piece& kind) {
    const char c = text[i];
    if (StartsQuoted(c)) {
        kind = Piece::Quoted;
        return SkipQuoted(text, i);
    }
    if (c == '$') {
        kind = Piece::Constant;
        return DigitsEnd(text, i + 1, 16);
    }
    if (!IsNameChar(c)) {
        kind = Piece::Other;
        return i + 1;
    }
    const size_t end = NameEnd(text, i);
    // A prefix letter right before a quote starts a constant whose digits
    // follow the quote (its closing quote is a piece of its own).
    if (PrefixBase(c) != 0 && i + 1 < text.size() && text[i + 1] == '\'') {
        kind = Piece::Constant;
        return DigitsEnd(text, i + 2, PrefixBase(c));
    }
    kind = IsDigit(c) ? Piece::Constant : Piece::Name;
    return end;
}

uint8_t ColumnOf(size_t place) { return static_cast<uint8_t>(std::min<size_t>(place + 1, 255)); }

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    return i;
}

}  // namespace

RawLineStart ReadRawLineStart(std::string_view line) {
    RawLineStart start;
    size_t i = SkipBlanks(line, 0);
    for (;;) {
        if (i >= line.size() || !IsNameChar(line[i]) || IsDigit(line[i])) break;
        const size_t end = NameEnd(line, i);
        const PlacedName placed{Name8::From(line.substr(i, end - i)), ColumnOf(i)};
        if (end < line.size() && line[end] == ':') {
            start.labels.push_back(placed);
            i = SkipBlanks(line, end + 1);
            continue;
        }
        start.hasWord = true;
        start.word = placed;
        i = end;
        break;
    }
    start.rest = i;
    return start;
}

bool ReadNameList(std::string_view text, std::vector<Name8>& names, size_t& badColumn) {
    size_t i = SkipBlanks(text, 0);
    auto atEnd = [&text](size_t at) {
        return at >= text.size() || text[at] == ';' || IsLineEnd(text[at]);
    };
    if (atEnd(i)) return true;
    for (;;) {
        if (i >= text.size() || !IsNameChar(text[i]) || IsDigit(text[i])) {
            badColumn = i + 1;
            return false;
        }
        const size_t end = NameEnd(text, i);
        names.push_back(Name8::From(text.substr(i, end - i)));
        i = SkipBlanks(text, end);
        if (atEnd(i)) return true;
        if (text[i] != ',') {
            badColumn = i + 1;
            return false;
        }
        i = SkipBlanks(text, i + 1);
    }
}

std::vector<std::string> SplitArguments(std::string_view text) {
    // The arguments' text ends at the line end (a string that would run
    // over it ends there too).
    text = text.substr(0, std::min(text.size(), text.find_first_of("\r\n\f\x1a")));
    std::vector<std::string> arguments;
    size_t i = SkipBlanks(text, 0);
    if (i >= text.size() || text[i] == ';') return arguments;
    size_t start = i;
    int depth = 0;
    auto take = [&](size_t stop) {
        while (stop > start && IsBlank(text[stop - 1])) --stop;
        arguments.emplace_back(text.substr(start, stop - start));
    };
    while (i < text.size() && text[i] != ';') {
        const char c = text[i];
        Piece kind;
        const size_t end = NextPiece(text, i, kind);
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            depth = std::max(depth - 1, 0);
        } else if (c == ',' && depth == 0) {
            take(i);
            start = SkipBlanks(text, end);
        }
        i = std::max(end, start);
    }
    take(i);
    return arguments;
}

std::string LocalSpelling(uint32_t serial) {
    constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string digits;
    do {
        digits += kDigits[serial % 36];
        serial /= 36;
    } while (serial > 0);
    std::reverse(digits.begin(), digits.end());
    return kLocalMark + digits;
}

bool ExpandBody(std::string_view body, const std::vector<Replacement>& replacements,
                std::string& out) {
    out.clear();
    out.reserve(body.size());
    std::vector<size_t> spellings;  // where a spelling was written
    for (size_t i = 0; i < body.size();) {
        Piece kind;
        const size_t end = NextPiece(body, i, kind);
        const Replacement* found = nullptr;
        if (kind == Piece::Name) {
            const Name8 key = Name8::From(body.substr(i, end - i));
            for (const Replacement& r : replacements) {
                if (r.name == key) {
                    found = &r;
                    break;
                }
            }
        }
        if (found != nullptr) {
            if (found->spelling) spellings.push_back(out.size());
            out.append(found->text);
        } else {
            out.append(body.substr(i, end - i));
        }
        i = end;
    }
    // The result as the scanner reads it: a mark outside strings and
    // comments must be one written above.
    size_t next = 0;
    for (size_t k = 0; k < out.size();) {
        Piece kind;
        const size_t end = NextPiece(out, k, kind);
        if (kind == Piece::Other && out[k] == kLocalMark) {
            while (next < spellings.size() && spellings[next] < k) ++next;
            if (next >= spellings.size() || spellings[next] != k) return false;
        }
        k = end;
    }
    return true;
}
