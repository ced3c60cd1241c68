// The message table of the numbered diagnostics and the per-line list.
#include "base/diagnostics.h"

namespace {

// Indexed by code; entry 0 is unused. The first character is the class
// letter: E for an error, W for a warning.
// clang-format off
constexpr std::string_view kMessageTable[kMessageCount + 1] = {
    "",
    "Edisk full",
    "Eonly 256 segments allowed",
    "Einstack overflow",
    "Willegal char in octal constant",
    "Willegal char in binary constant",
    "Willegal char in decimal constant",
    "Wunnecessary expressions",
    "Wtoo many labels on one line",
    "Wstring > 255 characters",
    "Wstring not allowed in expression",
    "Wunmatched parenthesis",
    "Wattempt to redefine symbol",
    "Wdivision by 0--1 substituted",
    "Eorigin expr must be evaluateable on first pass",
    "Wunimplemented escape sequence",
    "Wnot a proper identifier start character",
    "Wimproper element in expression",
    "Wextern already defined",
    "Wcomma expected",
    "Wundefined opcode",
    "Eexprlist lost sync--assembler failure",
    "Wimproperly formed expression--operator expected",
    "Wimproper operand or operator--eval",
    "Wimproperly formed expression--operand expected",
    "Wunrecognizable operand on second pass",
    "Eopcode requires expression be evaluated on first pass",
    "Wattempt to redefine this symbol not allowed",
    "Wnot a valid character constant",
    "Eattempt to redefine symbol as segment name",
    "Wunrecognized character--blank substituted",
    "Edevice must come before path",
    "Esource file already specified",
    "Eobject file already specified",
    "Elist file already specified",
    "Eunknown terminator",
    "Wexpression must be in range -128 to 255",
    "Wexpression must be in range 0 to 15",
    "Wexpression must be in range 1 to 7",
    "Eattempt to branch out of bounds",
    "Wundefined symbol on second pass",
    "Wno end of file mark in source",
    "Ecannot open listing file",
    "Einvalid switch option",
    "Eimproper value on command line",
    "Wopcode not implemented for this machine level",
    "Einvalid machine level",
    "Wexpression must be in range 0 to 255",
    "Woperand address mod 2 must = 0",
    "Woperand address mod 4 must = 0",
    "Wexpression must be in range -128 to +127",
    "Wexpression out of range",
    "Wimmediate addressing is not allowed",
    "Wregister specification out of range",
    "Wauto increment not allowed",
    "Windirection not allowed",
    "Wright bracket expected",
    "Ealignment must be a power of 2 from 1 to 2048",
    "Eassertion failed",
    "E.ELSE or .ENDIF without .IF",
    "E.ELSE already given for this .IF",
    "E.IF without .ENDIF at end of source",
    "Econditionals nested more than 64 deep",
    "Einclude file not found",
    "Einclude file is not a regular file",
    "Ecannot open include file",
    "Eincludes nested too deeply",
    "Efile includes itself",
    "Emacro definition without .ENDM",
    "E.ENDM without .MACRO",
    "Emacro calls nested too deeply",
    "E.LOCAL outside a macro",
    "E'?' outside strings and comments of a macro",
    "Emacro expansions exceed 1 MiB in all",
};
// clang-format on

constexpr bool TableIsWellFormed() {
    // Checks codes 1..kMessageCount only; entry 0 is the unused empty slot and would fail the size
    // test.
    for (int code = 1; code <= kMessageCount; ++code) {
        std::string_view entry = kMessageTable[code];
        // Two characters is the least: the class letter plus at least one character of text, so
        // MessageText never returns empty for a code in range.
        if (entry.size() < 2 || entry.size() > 60) return false;
        if (entry[0] != 'E' && entry[0] != 'W') return false;
    }
    return true;
}
// Evaluated at compile time, so a message added without its E or W letter, or one longer than 60
// characters, stops the build.
static_assert(TableIsWellFormed(), "every message has a class letter and at most 60 characters");

}  // namespace

// Any code outside 1..kMessageCount yields an empty view. That includes 0 and a code that still
// carries kRepeatedMark, e.g. 12 + 128 = 140.
std::string_view MessageEntry(int code) {
    if (code < 1 || code > kMessageCount) return {};  // the kept codes are empty too
    return kMessageTable[code];
}

// An empty entry counts as an error, so a code out of range is never shown as a warning.
char MessageClass(int code) {
    std::string_view entry = MessageEntry(code);
    return entry.empty() ? 'E' : entry[0];
}

// substr(1) drops the class letter: code 19, "Wcomma expected", gives "comma expected"; an
// out-of-range code stays empty.
std::string_view MessageText(int code) {
    std::string_view entry = MessageEntry(code);
    return entry.empty() ? entry : entry.substr(1);
}

// The list's assertion text replaces the standard message only for AssertionFailed and only when
// it is non-empty; every other code, and an assertion with no text, falls back to MessageText.
std::string_view DiagnosticText(const DiagnosticList& list, int code) {
    if (code == static_cast<int>(ErrorCode::AssertionFailed) && !list.assertionText.Empty())
        return list.assertionText.View();
    return MessageText(code);
}

// The count is first forced into 0..capacity, then raised unless already at capacity, so a full
// list keeps overwriting its last slot. A count of 256 stays 256 and the entry lands at [255]; a
// count of -3 becomes 0, then 1, writing [0].
void ReportError(DiagnosticList& list, uint8_t code, uint8_t column) {
    // Taken from the array's own size (256), so resizing errorList moves the cap with it.
    constexpr int16_t capacity = static_cast<int16_t>(std::tuple_size_v<decltype(list.errorList)>);
    if (list.errorCount < 0) list.errorCount = 0;  // a count out of range is never trusted
    if (list.errorCount > capacity) list.errorCount = capacity;
    if (list.errorCount < capacity) ++list.errorCount;
    // The index is always in 0..capacity-1, because the count is at least 1 after the steps above.
    list.errorList[static_cast<size_t>(list.errorCount - 1)] = DiagnosticEntry{code, column};
}
