// The command line of a run: the program arguments (or a typed line) as
// command text, whole-file arguments, the names derived from the source
// name, and the attempts until the source opens.
#include "driver/command_line.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/failure.h"
#include "base/header_text.h"
#include "base/switches.h"
#include "host/host.h"

namespace {

constexpr std::string_view kUsageLine =
    "Usage [+-A +-Hdd +-L +-Md +-O +-Pdev: +-S +-Tdev: +-Wdd filename]";
constexpr std::string_view kPrompt = "source file name [.ASM assumed]: ";

bool IsSign(char c) { return c == '+' || c == '-'; }

// A program argument that is the source as a whole: it does not start with a
// switch sign and names an existing regular file, as it stands or with
// ".asm", found as any source is (case-insensitively). Its characters, which
// may be any that a file name holds ("my-prog.asm", "prog-l.asm",
// "8048test"), are never read as switches and names.
bool IsWholeFileArgument(const std::string& argument) {
    if (argument.empty() || IsSign(argument.front())) return false;
    return host::IsRegularFile(argument) || host::IsRegularFile(argument + ".asm");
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
        host::ConsoleLine(
            MessageEntry(static_cast<int>(scan.errors[static_cast<size_t>(i)].error)));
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
            StopOnFileFailure(FileAction::CloseFile, names.sourceName.View());
    } while (openFailed || scan.errorCount > 0);
    options.listingOn = options.listingEnabled;
    options.parsingCommandLine = false;
    std::tm created{};
    if (!host::LastWriteTime(source, created))
        StopOnFileFailure(FileAction::ReadFileTimeStamp, names.sourceName.View());
    BuildHeaderText(names.headerText, names.sourceName.View(), created, host::LocalNow());
    if (!host::Close(source)) StopOnFileFailure(FileAction::CloseFile, names.sourceName.View());
}
