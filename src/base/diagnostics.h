// Numbered diagnostics of the current source line: the message table with its
// class letters and the per-line list that ReportError fills.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/text.h"

enum class ErrorCode : uint8_t {
    DiskFull = 1,
    TooManySegments = 2,
    InstackOverflow = 3,
    IllegalOctalChar = 4,
    IllegalBinaryChar = 5,
    IllegalDecimalChar = 6,
    UnnecessaryExpressions = 7,
    TooManyLabels = 8,
    StringTooLong = 9,
    StringInExpression = 10,
    UnmatchedParenthesis = 11,
    RedefineSymbol = 12,
    DivisionByZero = 13,
    OriginNotEvaluable = 14,
    UnimplementedEscape = 15,
    BadIdentifierStart = 16,
    ImproperElement = 17,
    ExternDefined = 18,
    CommaExpected = 19,
    UndefinedOpcode = 20,
    ExprListLostSync = 21,
    OperatorExpected = 22,
    ImproperOperandEval = 23,
    OperandExpected = 24,
    UnrecognizableOperand = 25,
    NeedsFirstPassValue = 26,
    RedefineNotAllowed = 27,
    BadCharacterConstant = 28,
    RedefineAsSegment = 29,
    UnrecognizedCharacter = 30,
    DeviceBeforePath = 31,
    SourceAlreadySpecified = 32,
    ObjectAlreadySpecified = 33,
    ListAlreadySpecified = 34,
    UnknownTerminator = 35,
    ByteRange = 36,
    NibbleRange = 37,
    BitRange = 38,
    BranchOutOfBounds = 39,
    UndefinedSymbol = 40,
    NoEndOfFileMark = 41,
    CannotOpenListing = 42,
    InvalidSwitch = 43,
    ImproperValue = 44,
    MachineLevel = 45,
    InvalidMachineLevel = 46,
    UnsignedByteRange = 47,
    AddressMod2 = 48,
    AddressMod4 = 49,
    SignedByteRange = 50,
    OutOfRange = 51,
    ImmediateNotAllowed = 52,
    RegisterOutOfRange = 53,
    AutoIncrement = 54,
    IndirectionNotAllowed = 55,
    RightBracketExpected = 56,
    BadAlignment = 57,
    AssertionFailed = 58,       // shown with the line's assertion text when it has one
    UnmatchedConditional = 59,  // .ELSE or .ENDIF with no .IF open
    SecondElse = 60,
    ConditionalNotClosed = 61,  // an .IF still open where its source ends
    ConditionalsTooDeep = 62,
    IncludeNotFound = 63,
    IncludeNotRegular = 64,
    IncludeCannotOpen = 65,
    IncludeTooDeep = 66,
    IncludeItself = 67,
    MacroNotClosed = 68,
    StrayEndm = 69,
    MacroTooDeep = 70,
    LocalOutsideMacro = 71,
    MacroMarkChar = 72,
    MacroTooLarge = 73,
};

constexpr int kMessageCount = 73;
// Added in pass 2 to the code of a diagnostic that pass 1 already echoed.
constexpr uint8_t kRepeatedMark = 128;

struct DiagnosticEntry {
    uint8_t code = 0;
    uint8_t column = 0;
};

struct DiagnosticList {
    int16_t errorCount = 0;                   // 0..256
    std::array<DiagnosticEntry, 256> errorList{};  // entries 1..errorCount at [0..errorCount-1]
    // The text of a failed .ASSERT, which a line holds at most one of; set
    // with each AssertionFailed (empty for the standard text).
    CountedString<255> assertionText;
};

// The whole stored entry, class letter first ("Edisk full"); empty for a code
// outside 1..kMessageCount.
std::string_view MessageEntry(int code);
// 'E' or 'W'.
char MessageClass(int code);
// The text without the class letter.
std::string_view MessageText(int code);
// The text shown for a diagnostic of `list`'s line: the assertion text for a
// failed assertion that has one, else MessageText.
std::string_view DiagnosticText(const DiagnosticList& list, int code);

// Adds (code, column); a 257th entry replaces the 256th. `code` is a raw byte
// so that pass 2 can add kRepeatedMark.
void ReportError(DiagnosticList& list, uint8_t code, uint8_t column);
inline void ReportError(DiagnosticList& list, ErrorCode code, uint8_t column) {
    ReportError(list, static_cast<uint8_t>(code), column);
}
