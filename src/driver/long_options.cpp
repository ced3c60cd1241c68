// The long options: the table of their names and values, the parse that
// takes them out of the program arguments, and the texts of --help and
// --version.
#include "driver/long_options.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "driver/run.h"

namespace {

// None refuses any "=value", Optional takes either the bare name or a non-empty value, and
// Required needs a non-empty value; TakeOne enforces these before a row's apply function runs.
enum class ValueRule : uint8_t { None, Optional, Required };

// Applies the value (empty when none was given); false for a bad value.
using ApplyOption = bool (*)(LongOptions& options, std::string_view value);

// One row of kLongOptions. TakeOne finds a row by exact match of the text before the first '='.
// `form` is quoted only in the value reports, so rows with no value leave it empty.
struct LongOptionRow {
    std::string_view name;  // with its "--"
    ValueRule value;
    std::string_view form;  // the option as written with a value, for reports
    ApplyOption apply;
};

// ParseHexNumber refuses anything above `limit`, so with limits of 0xFFFF or less the cast loses
// no bits. On failure `out` keeps its old value. For example, "3FFH" and "0x3FF" both give 0x3FF.
bool TakeHex(std::string_view text, uint32_t limit, uint16_t& out) {
    uint32_t value = 0;
    if (!ParseHexNumber(text, limit, value)) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// Only the first action option counts: with "--version --help" the action stays Version.
void SetAction(LongOptions& options, ProgramAction action) {
    if (options.action == ProgramAction::Assemble) options.action = action;
}

bool ApplyHelp(LongOptions& options, std::string_view) {
    SetAction(options, ProgramAction::Help);
    return true;
}

bool ApplyVersion(LongOptions& options, std::string_view) {
    SetAction(options, ProgramAction::Version);
    return true;
}

bool ApplyStrict(LongOptions& options, std::string_view) {
    options.strict = true;
    return true;
}

bool ApplyGnuDiagnostics(LongOptions& options, std::string_view) {
    options.gnuDiagnostics = true;
    return true;
}

bool ApplyPageMap(LongOptions& options, std::string_view) {
    options.pageMap = true;
    return true;
}

// Each repeat appends, so directories keep the order they were given in. The Required rule already
// refuses an empty DIR.
bool ApplyIncludeDir(LongOptions& options, std::string_view value) {
    options.includeDirs.emplace_back(value);
    return true;
}

bool ApplyDeps(LongOptions& options, std::string_view) {
    options.deps = true;
    return true;
}

// "--image" or "--image=START-END" with START not above END.
bool ApplyImage(LongOptions& options, std::string_view value) {
    // The range flag is reset first, so a plain "--image" after "--image=100-3FF" drops the
    // earlier range. The stale start and end are then ignored because CheckCombination reads them
    // only with the flag set.
    options.image = true;
    options.imageRangeGiven = false;
    if (value.empty()) return true;
    // The split is at the first '-'. "100-3FF" gives start 0x100 and end 0x3FF. "3FF-100" fails
    // because start is above end, and "100" fails because it has no dash.
    size_t dash = value.find('-');
    if (dash == std::string_view::npos) return false;
    uint16_t start = 0, end = 0;
    if (!TakeHex(value.substr(0, dash), 0xFFFF, start) ||
        !TakeHex(value.substr(dash + 1), 0xFFFF, end) || start > end)
        return false;
    options.imageRangeGiven = true;
    options.imageStart = start;
    options.imageEnd = end;
    return true;
}

// The limit of 0xFF refuses "100", so the narrowing to one byte keeps every bit of the value.
bool ApplyFill(LongOptions& options, std::string_view value) {
    uint16_t fill = 0;
    if (!TakeHex(value, 0xFF, fill)) return false;
    options.fill = static_cast<uint8_t>(fill);
    options.fillGiven = true;
    return true;
}

// TakeHex writes the address only on success, so a bad value leaves checksumAddress untouched.
bool ApplyChecksum(LongOptions& options, std::string_view value) {
    if (!TakeHex(value, 0xFFFF, options.checksumAddress)) return false;
    options.checksum = true;
    return true;
}

// clang-format off
constexpr LongOptionRow kLongOptions[] = {
    {"--help",            ValueRule::None,     "",                  ApplyHelp},
    {"--version",         ValueRule::None,     "",                  ApplyVersion},
    {"--strict",          ValueRule::None,     "",                  ApplyStrict},
    {"--gnu-diagnostics", ValueRule::None,     "",                  ApplyGnuDiagnostics},
    {"--image",           ValueRule::Optional, "--image=START-END", ApplyImage},
    {"--fill",            ValueRule::Required, "--fill=HH",         ApplyFill},
    {"--checksum",        ValueRule::Required, "--checksum=ADDR",   ApplyChecksum},
    {"--page-map",        ValueRule::None,     "",                  ApplyPageMap},
    {"--include-dir",     ValueRule::Required, "--include-dir=DIR", ApplyIncludeDir},
    {"--deps",            ValueRule::None,     "",                  ApplyDeps},
};
// clang-format on

constexpr std::string_view kHelpText =
    "Usage: asm48 [OPTION]... [SWITCH]... SOURCE [SWITCH]...\n"
    "       asm48 [OPTION]...        (asks for the switches and the source)\n"
    "Assembles SOURCE (.ASM assumed) for the Intel 8048 (MCS-48) family into\n"
    "NAME.OBJ and the listing NAME.LST in the current directory.\n"
    "\n"
    "Switches (+ sets, - clears; all arguments but the options are joined\n"
    "without blanks and read as one text):\n"
    "  +A / -A    assemble (the default) / only check the command line;\n"
    "             +AM, +AI choose Motorola S-records or Intel hex (the default)\n"
    "  +D / -D    write the symbol file NAME.sym / do not (the default)\n"
    "  +Hdd       listing page height in lines (66)\n"
    "  +L / -L    write the listing (the default) / do not\n"
    "  +Md        machine level: 0, 1 (8048, the default) or 2 (UPI-41)\n"
    "  +O / -O    one object file (the default) / one SEGMENT.SEG per segment\n"
    "  +Pdev:     device prefix of the listing and symbol file names\n"
    "  +S / -S    symbol table in the listing (the default) / none\n"
    "  +Tdev:     accepted and ignored\n"
    "  +Wdd       page width of the symbol table (132)\n"
    "\n"
    "Options:\n"
    "  --help               show this text and exit\n"
    "  --version            show the version and exit\n"
    "  --strict             exit with status 3 when the run found any diagnostic\n"
    "  --gnu-diagnostics    also write every diagnostic to standard error as\n"
    "                       FILE:LINE:COLUMN: error|warning: TEXT\n"
    "  --image[=START-END]  also write the memory image NAME.BIN, from START to END\n"
    "                       (hexadecimal); without a range, from the lowest to the\n"
    "                       highest address written\n"
    "  --fill=HH            the byte of image addresses not written (FF)\n"
    "  --checksum=ADDR      set the image byte at ADDR so that all its bytes\n"
    "                       add up to 0 (modulo 256)\n"
    "  --page-map           after the summary, show how many bytes each\n"
    "                       256-byte page holds\n"
    "  --include-dir=DIR    look for .INCLUDE files in DIR too, after the directory\n"
    "                       of the including file (repeat for more, in order)\n"
    "  --deps               also write NAME.d, a make rule: the outputs depend on\n"
    "                       the source and every file it included\n"
    "Hexadecimal values may also be written 0x3FF or 3FFH.\n"
    "\n"
    "Exit status: 0 when the run ended (with or without diagnostics), 1 when a\n"
    "file failure stopped it, 2 for a bad option or no source at the prompt,\n"
    "3 when --strict is given and the run found a diagnostic.\n"
    "The manual page asm48(1) tells the whole story.\n";

// Returns -1 for any character outside 0-9, A-F and a-f; ParseHexNumber rejects the whole text on
// it.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    quoted += text;
    quoted += "'";
    return quoted;
}

// Reads one argument that begins with "--"; false with the report.
bool TakeOne(std::string_view argument, LongOptions& options, std::string& problem) {
    // Only the first '=' splits, so "--include-dir=a=b" names "--include-dir" with the value
    // "a=b". Without '=' the whole argument is the name and hasValue is false.
    size_t equals = argument.find('=');
    std::string_view name = argument.substr(0, equals);
    bool hasValue = equals != std::string_view::npos;
    std::string_view value = hasValue ? argument.substr(equals + 1) : std::string_view{};
    const auto* row =
        std::find_if(std::begin(kLongOptions), std::end(kLongOptions),
                     [name](const LongOptionRow& candidate) { return candidate.name == name; });
    if (row == std::end(kLongOptions)) {
        problem = "asm48: unrecognized option " + Quoted(name) + " (see asm48 --help)";
        return false;
    }
    // The checks run in order: unknown name, then a value given to a no-value option, then a
    // missing or empty required value, then a bad value. Each writes a single report line and
    // stops.
    if (row->value == ValueRule::None && hasValue) {
        problem = "asm48: option " + Quoted(name) + " takes no value";
        return false;
    }
    if (row->value == ValueRule::Required && (!hasValue || value.empty())) {
        problem = "asm48: option " + Quoted(name) + " needs a value, as in " + Quoted(row->form);
        return false;
    }
    // "--image=" is refused here before apply runs. ApplyImage would read an empty value as "no
    // range" and accept it.
    if ((row->value == ValueRule::Optional && hasValue && value.empty()) ||
        !row->apply(options, value)) {
        problem = "asm48: bad value " + Quoted(value) + " for option " + Quoted(name) + " (write " +
                  Quoted(row->form) + ", hexadecimal)";
        return false;
    }
    return true;
}

// Always four upper-case digits: 0x3F gives "003F".
std::string HexWord(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
    return text;
}

// The checks between options, once all of them are read.
bool CheckCombination(const LongOptions& options, std::string& problem) {
    // The pairs are checked in order, so when both --checksum and --fill lack --image, only the
    // checksum report is given.
    for (auto [given, name] :
         {std::pair{options.checksum, "'--checksum'"}, std::pair{options.fillGiven, "'--fill'"}}) {
        if (given && !options.image) {
            problem = std::string("asm48: option ") + name + " needs '--image'";
            return false;
        }
    }
    // The address is tested only against an explicit range. Without a range, no check is made
    // here.
    if (options.checksum && options.imageRangeGiven &&
        (options.checksumAddress < options.imageStart ||
         options.checksumAddress > options.imageEnd)) {
        problem = "asm48: checksum address " + HexWord(options.checksumAddress) +
                  " lies outside the image " + HexWord(options.imageStart) + "-" +
                  HexWord(options.imageEnd);
        return false;
    }
    return true;
}

}  // namespace

// The limit is tested after every digit, so an over-long number stops early. With limit 0xFF,
// "1FF" fails at its third digit. Leading zeros are accepted, as in "00FF".
bool ParseHexNumber(std::string_view text, uint32_t limit, uint32_t& value) {
    // A length above 2 is required for the prefix, so "0x" alone falls through and fails on its
    // 'x'. Only one of prefix or suffix is removed: "0x3FFH" fails on the 'H'. "H" alone leaves
    // nothing and fails.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    } else if (!text.empty() && (text.back() == 'H' || text.back() == 'h')) {
        text.remove_suffix(1);
    }
    if (text.empty()) return false;
    uint32_t result = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0) return false;
        result = result * 16 + static_cast<uint32_t>(digit);
        if (result > limit) return false;
    }
    value = result;
    return true;
}

// Only arguments starting with "--" are taken, so single-sign switches such as "-L" or "+H60"
// remain with the others. A bare "--" reaches TakeOne and is reported as unrecognized. The
// combination checks run only after every option has been applied.
bool TakeLongOptions(std::vector<std::string>& arguments, LongOptions& options,
                     std::string& problem) {
    std::vector<std::string> rest;
    for (std::string& argument : arguments) {
        // Each argument is moved out of the vector, so on an early false `arguments` holds
        // moved-from strings; the header declares it of no further use then.
        if (!argument.starts_with("--")) {
            rest.push_back(std::move(argument));
        } else if (!TakeOne(argument, options, problem)) {
            return false;
        }
    }
    // The remaining arguments keep their relative order. ReadCommandText joins them without
    // blanks, so order decides the command text.
    arguments = std::move(rest);
    return CheckCombination(options, problem);
}

std::string_view HelpText() { return kHelpText; }

// Built on each call from kVersion, with no line end, as the header states.
std::string VersionLine() {
    std::string line = "asm48 ";
    line += kVersion;
    return line;
}
