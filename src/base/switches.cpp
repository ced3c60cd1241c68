// The switch scanner: switches, device prefix and source name from the
// command text (the program arguments or a typed line) or a .COMMAND
// operand.
//
// Positions are 1-based as in the command text's own counting. A position
// outside the text reads as a blank, as if the text went on with blanks:
// the scan may look one character past its end (after a name at the very end
// of a full 255-character text, or after a switch that ends the text).
#include "base/switches.h"

#include <string>

#include "host/host.h"

namespace {

// One scan over scan.text: the command line (names set, diagnostics null) or
// a .COMMAND operand (diagnostics set, names null).
struct ScanContext {
    CommandScan& scan;
    Options& options;
    FileNames* names = nullptr;
    DiagnosticList* diagnostics = nullptr;
    uint8_t startColumn = 0;
    uint8_t endChar = 0;
};

int Length(const ScanContext& ctx) { return ctx.scan.text.length; }

// A and L act fully only on the command line; in a .COMMAND operand A sets
// just the format and L just listingOn.
bool CommandLinePhase(const ScanContext& ctx) {
    return ctx.diagnostics == nullptr && ctx.options.parsingCommandLine;
}

char CharAt(const ScanContext& ctx, int position) {
    if (position < 1 || position > Length(ctx)) return ' ';
    return ctx.scan.text[static_cast<size_t>(position - 1)];
}

void SetCharAt(ScanContext& ctx, int position, char c) {
    if (position >= 1 && position <= Length(ctx))
        ctx.scan.text.chars[static_cast<size_t>(position - 1)] = c;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
// On this host '/' serves wherever '\' does.
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c) || c == '.' || IsSeparator(c); }

void AddCommandError(ScanContext& ctx, ErrorCode error, int position) {
    if (ctx.diagnostics != nullptr) {
        auto column = static_cast<uint8_t>(ctx.startColumn + position);
        ReportError(*ctx.diagnostics, error, column);
        if (error == ErrorCode::ImproperValue)
            host::ConsoleLine("i=" + std::to_string(position) +
                              " ch=" + std::to_string(static_cast<unsigned>(ctx.endChar)));
        return;
    }
    CommandScan& scan = ctx.scan;
    if (scan.errorCount < static_cast<int>(scan.errors.size())) ++scan.errorCount;
    scan.errors[static_cast<size_t>(scan.errorCount - 1)] = CommandErrorEntry{error, position};
}

void SkipBlanksBefore(ScanContext& ctx, int limit) {
    while (ctx.scan.position < limit && IsBlank(CharAt(ctx, ctx.scan.position)))
        ++ctx.scan.position;
}

// H and W: the decimal digits after the letter, as a 16-bit number.
int16_t ReadSwitchNumber(ScanContext& ctx) {
    int& pos = ctx.scan.position;
    ++pos;
    uint16_t value = 0;
    while (IsDigit(CharAt(ctx, pos))) {
        value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(CharAt(ctx, pos) - '0'));
        ++pos;
    }
    --pos;
    return static_cast<int16_t>(value);
}

// P and T: letters and digits up to an optional colon, appended with ":".
void ReadSwitchDevice(ScanContext& ctx, CountedString<80>& device) {
    int& pos = ctx.scan.position;
    ++pos;
    while (IsLetter(CharAt(ctx, pos)) || IsDigit(CharAt(ctx, pos))) {
        device.Append(Upper(CharAt(ctx, pos)));
        ++pos;
    }
    if (CharAt(ctx, pos) != ':') --pos;
    device.Append(':');
}

void ReadMachineLevel(ScanContext& ctx) {
    int& pos = ctx.scan.position;
    ++pos;
    int level = static_cast<int>(static_cast<unsigned char>(CharAt(ctx, pos))) - '0';
    if (level > 2)
        AddCommandError(ctx, ErrorCode::InvalidMachineLevel, pos);
    else
        ctx.options.machineLevel = static_cast<int16_t>(level);
}

void ReadFormatSwitch(ScanContext& ctx, bool sign) {
    Options& options = ctx.options;
    if (CommandLinePhase(ctx)) options.assemble = sign;
    ++ctx.scan.position;
    char letter = Upper(CharAt(ctx, ctx.scan.position));
    if (letter == 'M') options.objectFormat = ObjectFormat::Motorola;
    if (letter == 'I') options.objectFormat = ObjectFormat::Intel;
}

void ReadListingSwitch(ScanContext& ctx, bool sign) {
    Options& options = ctx.options;
    if (CommandLinePhase(ctx)) {
        options.listingSetOnCommandLine = true;
        options.listingEnabled = sign;
        options.listingOn = sign;
    }
    if (!options.listingSetOnCommandLine) options.listingOn = sign;
}

void RejectSwitch(ScanContext& ctx) {
    int& pos = ctx.scan.position;
    while (CharAt(ctx, pos) != ' ') ++pos;  // ends at the latest one past the text
    --pos;
    AddCommandError(ctx, ErrorCode::InvalidSwitch, pos);
}

// Acts on the one switch letter at the position.
void ApplySwitch(ScanContext& ctx, bool sign) {
    Options& options = ctx.options;
    // clang-format off
    switch (Upper(CharAt(ctx, ctx.scan.position))) {
    case 'A': ReadFormatSwitch(ctx, sign); break;
    case 'D': options.symbolFileWanted = sign; break;
    case 'H': options.pageHeight = ReadSwitchNumber(ctx); break;
    case 'W': options.pageWidth = ReadSwitchNumber(ctx); break;
    case 'L': ReadListingSwitch(ctx, sign); break;
    case 'M': ReadMachineLevel(ctx); break;
    case 'O': options.singleObjectFile = sign; break;
    case 'S': options.symbolTableWanted = sign; break;
    case 'P': ReadSwitchDevice(ctx, options.listDevice); break;
    case 'T': ReadSwitchDevice(ctx, options.tDevice); break;
    default: RejectSwitch(ctx); break;
    }
    // clang-format on
}

// On entry the position is at a "+" or "-"; parses that switch and every
// switch that follows it directly.
void ParseSwitch(ScanContext& ctx) {
    int& pos = ctx.scan.position;
    do {
        bool sign = CharAt(ctx, pos) == '+';
        ++pos;
        SkipBlanksBefore(ctx, Length(ctx));
        ApplySwitch(ctx, sign);
        ++pos;
        SkipBlanksBefore(ctx, Length(ctx));
    } while (IsSign(CharAt(ctx, pos)));
}

// The token is a device: the ":" that ends it becomes a blank.
void TakeDevice(ScanContext& ctx, const CountedString<255>& token, int lastSeparator) {
    if (lastSeparator > 0) AddCommandError(ctx, ErrorCode::DeviceBeforePath, ctx.scan.position);
    ctx.scan.pendingDevice.Assign(token.View());
    ctx.scan.pendingDevice.Append(':');
    SetCharAt(ctx, ctx.scan.position, ' ');
}

void TakeSourceName(ScanContext& ctx, const CountedString<255>& token, int lastSeparator) {
    if (ctx.scan.sourceGiven || ctx.names == nullptr) {
        AddCommandError(ctx, ErrorCode::SourceAlreadySpecified, ctx.scan.position);
        return;
    }
    ctx.scan.sourceGiven = true;
    FileNames& names = *ctx.names;
    auto split = static_cast<size_t>(lastSeparator);
    names.sourcePath.Assign(token.View().substr(0, split));
    names.sourceName.Assign(token.View().substr(split));
    names.sourceDevice.Assign(ctx.scan.pendingDevice.View());
}

// A name token at the position: a device, the source name, or nothing.
void ReadNameToken(ScanContext& ctx, int n) {
    int& pos = ctx.scan.position;
    CountedString<255> token;
    int lastSeparator = 0;  // index in the token of the last '\' or '/'
    while (pos <= n && IsNameChar(CharAt(ctx, pos))) {
        char c = Upper(CharAt(ctx, pos));
        token.Append(c);
        if (IsSeparator(c)) lastSeparator = token.length;
        ++pos;
        if (IsSign(CharAt(ctx, pos))) ParseSwitch(ctx);
    }
    while (CharAt(ctx, pos) == ' ' && pos < n) {
        ++pos;
        if (IsSign(CharAt(ctx, pos))) ParseSwitch(ctx);
    }
    char next = CharAt(ctx, pos);
    if (next == ':') TakeDevice(ctx, token, lastSeparator);
    if (next == ';' || next == ' ') TakeSourceName(ctx, token, lastSeparator);
}

// The scan proper, over a text that already ends in its one blank.
void ScanText(ScanContext& ctx) {
    int n = Length(ctx);
    int& pos = ctx.scan.position;
    pos = 1;
    while (pos < n - 1) {
        SkipBlanksBefore(ctx, n - 1);
        char c = Upper(CharAt(ctx, pos));
        if (IsLetter(c) || IsSeparator(c) || c == '.') {
            ReadNameToken(ctx, n);
        } else if (IsSign(c)) {
            ParseSwitch(ctx);
        } else if (c == ' ') {
            // only at the end of the text
        } else if (c == ';') {
            pos = n;
        } else if (c == '\t') {
            ++pos;
        } else {
            AddCommandError(ctx, ErrorCode::ImproperValue, pos);
            ++pos;
        }
    }
}

}  // namespace

void SetDefaultOptions(Options& options) {
    options.symbolFileWanted = false;
    options.pageHeight = 66;
    options.listingEnabled = true;
    options.listingOn = true;
    options.listingSetOnCommandLine = false;
    options.machineLevel = 1;
    options.singleObjectFile = true;
    options.listDevice.Clear();
    options.symbolTableWanted = true;
    options.tDevice.Clear();
    options.pageWidth = 132;
    options.parsingCommandLine = true;
    options.useArguments = true;
}

void ScanCommandText(CommandScan& scan, Options& options, FileNames& names) {
    scan.text.Append(' ');  // lost when the text is already full
    ScanContext ctx{scan, options, &names};
    ScanText(ctx);
}

void ParseCommandDirective(Options& options, DiagnosticList& diagnostics,
                           const CountedString<255>& text, uint8_t startColumn, uint8_t endChar) {
    CommandScan scan;
    scan.text = text;         // its one blank is already appended
    scan.sourceGiven = true;  // the source name came from the command line
    ScanContext ctx{scan, options, nullptr, &diagnostics, startColumn, endChar};
    ScanText(ctx);
}

void TakeWholeFileSource(CommandScan& scan, Options& options, FileNames& names,
                         std::string_view argument) {
    ScanContext ctx{scan, options, &names};
    CountedString<255> token;
    int lastSeparator = 0;
    for (char c : argument) {
        if (token.Append(Upper(c)) && IsSeparator(c)) lastSeparator = token.length;
    }
    scan.pendingDevice.Clear();
    TakeSourceName(ctx, token, lastSeparator);
}
