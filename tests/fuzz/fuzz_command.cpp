// Fuzz target: arbitrary bytes as command text, through the command-line scan
// with the derived file names, and through the .COMMAND variant that turns
// its errors into diagnostics of the current line; and, split at line ends
// into program arguments, through the parse of the long options.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "state/asm_state.h"
#include "driver/long_options.h"
#include "base/switches.h"
#include "driver/command_line.h"

namespace {

// Where the text of ".COMMAND text" starts on its line.
constexpr uint8_t kDirectiveColumn = 9;

void CommandLineVariant(std::string_view input) {
    Options options;
    FileNames names;
    SetDefaultOptions(options);
    CommandScan scan;
    scan.text.Assign(input);  // the program arguments, cut to the text's capacity
    ScanCommandText(scan, options, names);
    DeriveFileNames(options, names);
    for (int i = 0; i < scan.errorCount; ++i)
        if (MessageEntry(static_cast<int>(scan.errors[static_cast<size_t>(i)].error)).empty())
            std::abort();
    // Every derived name keeps its extension, whatever dots the base holds.
    // (One may still equal the source's name, PROG.LST for instance: the host
    // layer refuses to write over the source of a run.)
    const std::pair<const CountedString<80>*, std::string_view> derived[] = {
        {&names.listName, ".LST"}, {&names.objectName, ".OBJ"}, {&names.symName, ".sym"}};
    for (const auto& [name, extension] : derived)
        if (!name->View().ends_with(extension)) std::abort();
}

void DirectiveVariant(std::string_view input) {
    Options options;
    FileNames names;
    SetDefaultOptions(options);
    options.listingOn = options.listingEnabled;
    options.parsingCommandLine = false;
    auto state = std::make_unique<AsmState>(options, names);
    CountedString<255> text;
    text.Assign(input.substr(0, text.capacity - 1));
    text.Append(' ');
    uint8_t endChar = input.empty() ? '\r' : static_cast<uint8_t>(input.back());
    ParseCommandDirective(state->options, state->diagnostics, text, kDirectiveColumn, endChar);
}

// Each line of the input is one program argument.
void LongOptionsVariant(std::string_view input) {
    std::vector<std::string> arguments;
    for (size_t start = 0; start <= input.size();) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        arguments.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> others;
    for (const std::string& argument : arguments)
        if (!argument.starts_with("--")) others.push_back(argument);
    LongOptions options;
    std::string problem;
    if (!TakeLongOptions(arguments, options, problem)) {
        // One line that names the program.
        if (!problem.starts_with("asm48: ") || problem.find('\n') != std::string::npos)
            std::abort();
        return;
    }
    // The other arguments stay, in their order; the values are consistent.
    if (arguments != others) std::abort();
    if (options.imageRangeGiven && (!options.image || options.imageStart > options.imageEnd))
        std::abort();
    if ((options.checksum || options.fillGiven) && !options.image) std::abort();
    if (options.checksum && options.imageRangeGiven &&
        (options.checksumAddress < options.imageStart ||
         options.checksumAddress > options.imageEnd))
        std::abort();
}

}  // namespace

// The .COMMAND variant prints the position of an improper value.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
    close(devNull);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    CommandLineVariant(input);
    DirectiveVariant(input);
    LongOptionsVariant(input);
    return 0;
}
