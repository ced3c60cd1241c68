// The command-line scanner: switches, device prefix and source name from the
// program arguments, a typed line or a .COMMAND operand, and the file names
// derived from the source name.
//
// Positions are 1-based as in the command text's own counting. A position
// outside the text reads as a blank, as if the text went on with blanks:
// the scan may look one character past its end (after a name at the very end
// of a full 255-character text, or after a switch that ends the text).
#include "driver/options.h"

#include <cstdlib>
#include <string>

#include "driver/asm_state.h"
#include "driver/diagnostics.h"
#include "driver/run.h"
#include "host/host.h"
#include "pass2/pass2.h"

namespace {

constexpr std::string_view kUsageLine =
    "Usage [+-A +-Hdd +-L +-Md +-O +-Pdev: +-S +-Tdev: +-Wdd filename]";
constexpr std::string_view kPrompt = "source file name [.ASM assumed]: ";

// Indexed by CommandError; entry 0 is unused.
constexpr std::string_view kCommandMessages[] = {
    "",
    "Edevice must come before path",
    "Esource file already specified",
    "Einvalid switch option",
    "Eimproper value on command line",
    "Einvalid machine level",
};
// The diagnostic that a CommandError becomes in a .COMMAND operand.
// clang-format off
constexpr ErrorCode kDirectiveCodes[] = {
    ErrorCode::DiskFull,  // unused
    ErrorCode::DeviceBeforePath,
    ErrorCode::SourceAlreadySpecified,
    ErrorCode::InvalidSwitch,
    ErrorCode::ImproperValue,
    ErrorCode::InvalidMachineLevel,
};
// clang-format on

// One scan over scan.text: the command line (names set, state null) or a
// .COMMAND operand (state set, names null).
struct ScanContext {
    CommandScan& scan;
    Options& options;
    FileNames* names = nullptr;
    AsmState* state = nullptr;
    uint8_t startColumn = 0;
    uint8_t endChar = 0;
};

int Length(const ScanContext& ctx) { return ctx.scan.text.length; }

// A and L act fully only on the command line; in a .COMMAND operand A sets
// just the format and L just listingOn.
bool CommandLinePhase(const ScanContext& ctx) {
    return ctx.state == nullptr && ctx.options.parsingCommandLine;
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

void AddCommandError(ScanContext& ctx, CommandError error, int position) {
    if (ctx.state != nullptr) {
        auto index = static_cast<size_t>(error);
        auto column = static_cast<uint8_t>(ctx.startColumn + position);
        ReportError(*ctx.state, kDirectiveCodes[index], column);
        if (error == CommandError::ImproperValue)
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
        AddCommandError(ctx, CommandError::InvalidMachineLevel, pos);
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
    AddCommandError(ctx, CommandError::InvalidSwitch, pos);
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
    if (lastSeparator > 0) AddCommandError(ctx, CommandError::DeviceBeforePath, ctx.scan.position);
    ctx.scan.pendingDevice.Assign(token.View());
    ctx.scan.pendingDevice.Append(':');
    SetCharAt(ctx, ctx.scan.position, ' ');
}

void TakeSourceName(ScanContext& ctx, const CountedString<255>& token, int lastSeparator) {
    if (ctx.scan.sourceGiven || ctx.names == nullptr) {
        AddCommandError(ctx, CommandError::SourceAlreadySpecified, ctx.scan.position);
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
            AddCommandError(ctx, CommandError::ImproperValue, pos);
            ++pos;
        }
    }
}

// A program argument that is the source as a whole: it does not start with a
// switch sign and names an existing regular file, as it stands or with
// ".asm", found as any source is (case-insensitively). Its characters, which
// may be any that a file name holds ("my-prog.asm", "prog-l.asm",
// "8048test"), are never read as switches and names.
bool IsWholeFileArgument(const std::string& argument) {
    if (argument.empty() || IsSign(argument.front())) return false;
    return host::IsRegularFile(argument) || host::IsRegularFile(argument + ".asm");
}

// Takes a whole-file argument as the source name, in upper case as a typed
// name is, its path up to the last '\' or '/'; a device given in the text
// does not apply to it. A second source is the usual error.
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

// prefix + base + extension, cut to the name's capacity. The extension always
// survives the cut (the base is shortened instead), and it is appended
// whatever dots the base keeps, so that no derived name can be the source's
// own name.
void BuildDerivedName(CountedString<80>& name, std::string_view prefix, std::string_view base,
                      std::string_view extension) {
    name.Clear();
    size_t room = name.capacity - extension.size();
    for (std::string_view part : {prefix, base})
        for (char c : part)
            if (name.length < room) name.Append(c);
    name.Append(extension);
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

std::string_view CommandMessage(CommandError error) {
    auto index = static_cast<size_t>(error);
    if (index < 1 || index >= std::size(kCommandMessages)) return {};
    return kCommandMessages[index];
}

void ScanCommandText(CommandScan& scan, Options& options, FileNames& names) {
    scan.text.Append(' ');  // lost when the text is already full
    ScanContext ctx{scan, options, &names};
    ScanText(ctx);
}

void DeriveFileNames(Options& options, FileNames& names) {
    std::string name(names.sourceName.View());
    size_t dot = name.rfind('.');
    size_t i = dot == std::string::npos ? 0 : dot + 1;  // 1-based; 0 for none
    std::string base = name;
    if (i > 1 && name[i - 2] != '.') base = name.substr(0, i - 1);
    if (i <= 1) name += ".ASM";
    names.baseName.Assign(base);
    names.sourceName.Assign(names.sourceDevice.View());
    names.sourceName.Append(names.sourcePath.View());
    names.sourceName.Append(name);
    std::string_view device = options.listDevice.View();
    std::string_view baseView = names.baseName.View();
    BuildDerivedName(names.listName, device, baseView, ".LST");
    BuildDerivedName(names.symName, device, baseView, ".sym");
    BuildDerivedName(names.objectName, {}, baseView, ".OBJ");
}

bool ReadCommandText(CommandScan& scan, CommandLine& line, Options& options, FileNames& names) {
    for (auto* text : {&names.sourceName, &names.listName, &names.objectName, &names.baseName,
                       &names.symName, &names.sourceDevice, &names.sourcePath, &scan.pendingDevice,
                       &options.listDevice, &options.tDevice})
        text->Clear();
    scan.text.Clear();
    scan.sourceGiven = false;
    std::vector<std::string_view> wholeFiles;
    if (!line.arguments.empty() && options.useArguments) {
        // The other arguments are joined with nothing between them.
        for (const std::string& argument : line.arguments) {
            if (IsWholeFileArgument(argument))
                wholeFiles.emplace_back(argument);
            else
                scan.text.Append(argument);
        }
        options.useArguments = false;
    } else {
        host::ConsoleLine(kUsageLine);
        host::ConsoleWrite(kPrompt);
        std::string typed;
        if (!host::ConsoleReadLine(typed, scan.text.capacity)) return false;
        scan.text.Assign(typed);
        host::ConsoleLine("");
    }
    ScanCommandText(scan, options, names);
    for (std::string_view argument : wholeFiles)
        TakeWholeFileSource(scan, options, names, argument);
    DeriveFileNames(options, names);
    return true;
}

namespace {

void PrintCommandErrors(CommandScan& scan) {
    for (int i = 0; i < scan.errorCount; ++i)
        host::ConsoleLine(CommandMessage(scan.errors[static_cast<size_t>(i)].error));
    scan.errorCount = 0;
}

// Standard input ended while the program waited for a command line: there is
// no way to go on, and asking again would never end.
[[noreturn]] void StopWithoutSource() {
    host::ConsoleLine("");
    host::ConsoleLine("no source file given");
    host::ConsoleFlush();
    std::exit(2);
}

}  // namespace

void ObtainSource(CommandLine& line, Options& options, FileNames& names) {
    CommandScan scan;
    host::File source;
    bool openFailed = false;
    do {
        PrintCommandErrors(scan);
        if (openFailed) {
            host::ConsoleWrite(" cannot find file: ");
            host::ConsoleLine(names.sourceName.View());
        }
        if (!ReadCommandText(scan, line, options, names)) StopWithoutSource();
        host::OpenResult opened = host::OpenForReading(source, names.sourceName.View());
        if (opened == host::OpenResult::NotRegular) StopOnSourceNotRegular(names.sourceName.View());
        openFailed = opened != host::OpenResult::Opened;
        if (!openFailed && scan.errorCount > 0 && !host::Close(source))
            StopOnFileFailure("cannot close file", names.sourceName.View());
    } while (openFailed || scan.errorCount > 0);
    options.listingOn = options.listingEnabled;
    options.parsingCommandLine = false;
    std::tm created{};
    if (!host::LastWriteTime(source, created))
        StopOnFileFailure("cannot read the time stamp of file", names.sourceName.View());
    BuildHeaderText(names.headerText, names.sourceName.View(), created, host::LocalNow());
    if (!host::Close(source)) StopOnFileFailure("cannot close file", names.sourceName.View());
}

void ParseCommandDirective(AsmState& state, const CountedString<255>& text, uint8_t startColumn,
                           uint8_t endChar) {
    CommandScan scan;
    scan.text = text;         // its one blank is already appended
    scan.sourceGiven = true;  // the source name came from the command line
    ScanContext ctx{scan, state.options, nullptr, &state, startColumn, endChar};
    ScanText(ctx);
}
