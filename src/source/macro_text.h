// The text work of macros, apart from any run: the start of a raw line (its
// labels and first word), the names of a .MACRO or .LOCAL line, the
// arguments of a call, the spelling of a local name, and the expansion of a
// body with its parameters and locals replaced.
//
// Every function reads the text as the scanner would: strings ("..."),
// character constants ('x', H'1F') and comments (';' up to a control
// character other than TAB) are passed over as whole, and a name is a run of
// letters, digits, '_' and '.' that does not start with a digit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"

// The first character of a local's spelling. The scanner takes it as the
// start of a name only in a macro's expansion, and an expansion holds it
// outside strings and comments only where the expander wrote a spelling
// (ExpandBody), so no name a user writes can be a local's spelling.
constexpr char kLocalMark = '?';

// A name of the line and its column (1 for the line's first character).
struct PlacedName {
    Name8 name;
    uint8_t column = 0;
};

// The start of a line: its labels ("NAME:") and its first word, the name
// after them; `rest` is the place right after that word (or after the
// labels when there is no word).
struct RawLineStart {
    std::vector<PlacedName> labels;
    bool hasWord = false;
    PlacedName word;
    size_t rest = 0;
};
RawLineStart ReadRawLineStart(std::string_view line);

// The names of a list "NAME, NAME ..." up to the line's end or comment
// (blanks around them allowed). False when something else stands there;
// `badColumn` is then the column of the first character that is not in
// place (relative to the text, 1 for its first character).
bool ReadNameList(std::string_view text, std::vector<Name8>& names, size_t& badColumn);

// The arguments of a call: the text after the macro's name up to its line
// end or comment, split at the commas that stand outside parentheses,
// strings and character constants, each argument without the blanks around
// it. No text, no argument; "A,,B" has an empty second one.
std::vector<std::string> SplitArguments(std::string_view text);

// The spelling of the local with the run's serial number `serial`: the mark
// and the number in base 36, at most 8 characters.
std::string LocalSpelling(uint32_t serial);

// A name of a body and the text that takes its place: an argument, or the
// spelling of a local (`spelling`).
struct Replacement {
    Name8 name;
    std::string text;
    bool spelling = false;
};

// The body with every whole name that is the name of one of `replacements`
// (8 significant characters, either case; the first that matches) replaced
// by its text, outside strings, character constants and comments. False
// when the result holds the local mark outside strings and comments
// anywhere but at the start of a spelling written here (a mark in the body
// or in an argument): such a text is never made a source.
bool ExpandBody(std::string_view body, const std::vector<Replacement>& replacements,
                std::string& out);
