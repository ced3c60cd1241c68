// The command-line scanner and the derived file names: text in; options,
// names and command-line errors out. The .COMMAND variant: operand in;
// options and diagnostics of the line out.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "state/asm_state.h"
#include "host/host.h"
#include "base/switches.h"

namespace {

struct Scanned {
    Options options;
    FileNames names;
    CommandScan scan;
};

Scanned Scan(std::string_view text) {
    Scanned s;
    SetDefaultOptions(s.options);
    s.scan.text.Assign(text);
    ScanCommandText(s.scan, s.options, s.names);
    DeriveFileNames(s.options, s.names);
    return s;
}

std::vector<ErrorCode> Errors(const CommandScan& scan) {
    std::vector<ErrorCode> errors;
    for (int i = 0; i < scan.errorCount; ++i) errors.push_back(scan.errors[i].error);
    return errors;
}

// Every field, so that a row also catches a switch that changes too much.
void ExpectSameOptions(const Options& actual, const Options& expected) {
    EXPECT_EQ(actual.assemble, expected.assemble);
    EXPECT_EQ(actual.objectFormat, expected.objectFormat);
    EXPECT_EQ(actual.symbolFileWanted, expected.symbolFileWanted);
    EXPECT_EQ(actual.pageHeight, expected.pageHeight);
    EXPECT_EQ(actual.listingEnabled, expected.listingEnabled);
    EXPECT_EQ(actual.listingOn, expected.listingOn);
    EXPECT_EQ(actual.listingSetOnCommandLine, expected.listingSetOnCommandLine);
    EXPECT_EQ(actual.machineLevel, expected.machineLevel);
    EXPECT_EQ(actual.singleObjectFile, expected.singleObjectFile);
    EXPECT_EQ(actual.listDevice.View(), expected.listDevice.View());
    EXPECT_EQ(actual.symbolTableWanted, expected.symbolTableWanted);
    EXPECT_EQ(actual.tDevice.View(), expected.tDevice.View());
    EXPECT_EQ(actual.pageWidth, expected.pageWidth);
}

using E = ErrorCode;

TEST(CommandLine, DerivedNames) {
    struct Case {
        std::string text;
        std::string source, device, path, base, list, object, sym;
        std::vector<ErrorCode> errors;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"FOO", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        {"foo.a48", "FOO.A48", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        {"B:\\SRC\\PROG", "B:\\SRC\\PROG.ASM", "B:", "\\SRC\\", "PROG", "PROG.LST", "PROG.OBJ",
         "PROG.sym", {}},
        {"+PB: PROG", "PROG.ASM", "", "", "PROG", "B:PROG.LST", "PROG.OBJ", "B:PROG.sym", {}},
        {"+PA:+PB: PROG", "PROG.ASM", "", "", "PROG", "A:B:PROG.LST", "PROG.OBJ", "A:B:PROG.sym",
         {}},
        {"+Plpt1 PROG", "PROG.ASM", "", "", "PROG", "LPT1:PROG.LST", "PROG.OBJ", "LPT1:PROG.sym",
         {}},
        // A name followed by a name character is passed over.
        {"FOO BAR", "BAR.ASM", "", "", "BAR", "BAR.LST", "BAR.OBJ", "BAR.sym", {}},
        {"FOO;BAR", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        // Only spaces are skipped after a name: a tab leaves it untaken.
        {"FOO\t", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {}},
        // A one-character text is never scanned.
        {"X", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {}},
        {"XY", "XY.ASM", "", "", "XY", "XY.LST", "XY.OBJ", "XY.sym", {}},
        {"\\SRC\\B:FOO", "\\SRC\\B:FOO.ASM", "\\SRC\\B:", "", "FOO", "FOO.LST", "FOO.OBJ",
         "FOO.sym", {E::DeviceBeforePath}},
        // The listing and object names always get their extension.
        {"FOO.BAR.ASM", "FOO.BAR.ASM", "", "", "FOO.BAR", "FOO.BAR.LST", "FOO.BAR.OBJ",
         "FOO.BAR.sym", {}},
        {"FOO..ASM", "FOO..ASM", "", "", "FOO..ASM", "FOO..ASM.LST", "FOO..ASM.OBJ",
         "FOO..ASM.sym", {}},
        {".ASM", ".ASM.ASM", "", "", ".ASM", ".ASM.LST", ".ASM.OBJ", ".ASM.sym", {}},
        // '/' serves as '\' on this host.
        {"src/prog.asm", "SRC/PROG.ASM", "", "SRC/", "PROG", "PROG.LST", "PROG.OBJ", "PROG.sym",
         {}},
        {"B:../x/y", "B:../X/Y.ASM", "B:", "../X/", "Y", "Y.LST", "Y.OBJ", "Y.sym", {}},
        // A name with the switches run together around it.
        {"+H60+W80FOO", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        {"FOO+L BAR", "FOOBAR.ASM", "", "", "FOOBAR", "FOOBAR.LST", "FOOBAR.OBJ", "FOOBAR.sym",
         {}},
        {"FOO +L", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        // A switch that ends the text: the name before it is still taken.
        {"FOO-A", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        // The A switch passes over the character after it, M and I included.
        {"-AFOO", "OO.ASM", "", "", "OO", "OO.LST", "OO.OBJ", "OO.sym", {}},
        {"-AIFOO", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {}},
        // An unknown switch eats its whole word, a name run into it included.
        {"+QFOO", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {E::InvalidSwitch}},
        {"+Q FOO", "FOO.ASM", "", "", "FOO", "FOO.LST", "FOO.OBJ", "FOO.sym", {E::InvalidSwitch}},
        {"FOO $ 1", ".ASM", "", "", "", ".LST", ".OBJ", ".sym",
         {E::ImproperValue, E::ImproperValue}},
        {"   ", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {}},
        {"", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {}},
        {"; FOO", ".ASM", "", "", "", ".LST", ".OBJ", ".sym", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        Scanned s = Scan(c.text);
        EXPECT_EQ(s.names.sourceName.View(), c.source);
        EXPECT_EQ(s.names.sourceDevice.View(), c.device);
        EXPECT_EQ(s.names.sourcePath.View(), c.path);
        EXPECT_EQ(s.names.baseName.View(), c.base);
        EXPECT_EQ(s.names.listName.View(), c.list);
        EXPECT_EQ(s.names.objectName.View(), c.object);
        EXPECT_EQ(s.names.symName.View(), c.sym);
        EXPECT_EQ(Errors(s.scan), c.errors);
    }
}

TEST(CommandLine, SwitchEffects) {
    struct Case {
        std::string text;
        std::function<void(Options&)> expect;  // applied to the defaults
        std::vector<ErrorCode> errors;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"FOO", [](Options&) {}, {}},
        {"+H60+W80FOO", [](Options& o) { o.pageHeight = 60, o.pageWidth = 80; }, {}},
        {"-H60 -W80 FOO", [](Options& o) { o.pageHeight = 60, o.pageWidth = 80; }, {}},
        {"FOO +H", [](Options& o) { o.pageHeight = 0; }, {}},
        {"FOO +W65537", [](Options& o) { o.pageWidth = 1; }, {}},
        {"FOO +M3", [](Options&) {}, {E::InvalidMachineLevel}},
        {"FOO +M0", [](Options& o) { o.machineLevel = 0; }, {}},
        {"FOO +M2", [](Options& o) { o.machineLevel = 2; }, {}},
        {"FOO +M/", [](Options& o) { o.machineLevel = -1; }, {}},
        {"FOO +MX", [](Options&) {}, {E::InvalidMachineLevel}},
        {"FOO -L", [](Options& o) {
             o.listingEnabled = o.listingOn = false, o.listingSetOnCommandLine = true;
         }, {}},
        {"FOO +L", [](Options& o) { o.listingSetOnCommandLine = true; }, {}},
        {"FOO -A", [](Options& o) { o.assemble = false; }, {}},
        {"+AM FOO", [](Options& o) { o.objectFormat = ObjectFormat::Motorola; }, {}},
        {"+am-ai FOO", [](Options& o) { o.assemble = false; }, {}},
        {"+D -O -S FOO", [](Options& o) {
             o.symbolFileWanted = true, o.singleObjectFile = false, o.symbolTableWanted = false;
         }, {}},
        {"+PA:+PB: FOO", [](Options& o) { o.listDevice.Assign("A:B:"); }, {}},
        {"+P FOO", [](Options& o) { o.listDevice.Assign(":"); }, {}},
        {"-TCON: FOO", [](Options& o) { o.tDevice.Assign("CON:"); }, {}},
        {"+Q FOO", [](Options&) {}, {E::InvalidSwitch}},
        {"+ FOO", [](Options&) {}, {E::InvalidSwitch}},
        {"+  H60 FOO", [](Options& o) { o.pageHeight = 60; }, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        Scanned s = Scan(c.text);
        Options expected;
        SetDefaultOptions(expected);
        c.expect(expected);
        ExpectSameOptions(s.options, expected);
        EXPECT_EQ(Errors(s.scan), c.errors);
    }
}

TEST(CommandLine, ErrorPositions) {
    struct Case {
        std::string text;
        int position;
    };
    const std::vector<Case> cases = {
        {"FOO +M3", 7},       // at the level digit
        {"+QUUX FOO", 5},     // at the last character of the word
        {"FOO $ ", 5},        // at the character
        {"\\SRC\\B:FOO", 7},  // at the colon
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text: \"" + c.text + "\"");
        Scanned s = Scan(c.text);
        ASSERT_EQ(s.scan.errorCount, 1);
        EXPECT_EQ(s.scan.errors[0].position, c.position);
    }
}

TEST(CommandLine, TenErrorsKeptTheLastReplacingTheTenth) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "$";  // one improper value per character
    text += " +M9";
    Scanned s = Scan(text);
    ASSERT_EQ(s.scan.errorCount, 10);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s.scan.errors[i].error, E::ImproperValue);
        EXPECT_EQ(s.scan.errors[i].position, i + 1);
    }
    EXPECT_EQ(s.scan.errors[9].error, E::InvalidMachineLevel);
}

TEST(CommandLine, LongTextsStayInsideTheirBuffers) {
    // A full 255-character text loses its appended blank; the name at its
    // end is still taken, cut to 80, and the derived names keep their
    // extensions so none of them can be the source's own name.
    Scanned s = Scan(std::string(300, 'a'));
    EXPECT_EQ(s.scan.text.length, 255);
    EXPECT_EQ(s.names.sourceName.View(), std::string(80, 'A'));
    EXPECT_EQ(s.names.listName.View(), std::string(76, 'A') + ".LST");
    EXPECT_EQ(s.names.objectName.View(), std::string(76, 'A') + ".OBJ");
    EXPECT_EQ(s.names.symName.View(), std::string(76, 'A') + ".sym");

    Scanned p = Scan("+P" + std::string(200, 'D') + ": FOO");
    EXPECT_EQ(p.options.listDevice.length, 80);
    EXPECT_EQ(p.names.listName.View(), std::string(76, 'D') + ".LST");

    Scanned bytes = Scan(std::string("FOO \x80\xff\x01 +M\xc8", 11));
    EXPECT_EQ(bytes.options.machineLevel, 1);  // code 200 - 48 is above 2
}

TEST(CommandLine, ArgumentsJoinedWithNothingBetween) {
    CommandLine line;
    line.arguments = {"+H60", "+W80", "foo"};
    Options options;
    SetDefaultOptions(options);
    options.listDevice.Assign("OLD:");
    FileNames names;
    CommandScan scan;
    ASSERT_TRUE(ReadCommandText(scan, line, options, names));
    EXPECT_EQ(scan.text.View(), "+H60+W80foo ");
    EXPECT_EQ(names.sourceName.View(), "FOO.ASM");
    EXPECT_EQ(names.listName.View(), "FOO.LST");  // every attempt empties the device
    EXPECT_EQ(options.pageHeight, 60);
    EXPECT_EQ(options.pageWidth, 80);
    EXPECT_FALSE(options.useArguments);
}

// A program argument that names an existing file (as it stands or with
// ".asm") and starts with no sign is the source as a whole; every other
// argument is joined into the command text. Each row runs in a
// fresh directory holding `files` (a name ending in '/' is a directory).
TEST(CommandLine, WholeFileArguments) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> arguments;
        std::string text;  // the command text scanned
        std::string source, path, list, sym;
        std::vector<ErrorCode> errors;
        std::function<void(Options&)> expect;  // applied to the defaults
    };
    const auto same = [](Options&) {};
    // clang-format off
    const std::vector<Case> cases = {
        // Not PROG.ASM with the listing off.
        {{"prog.asm", "prog-l.asm"}, {"prog-l.asm"}, " ", "PROG-L.ASM", "", "PROG-L.LST",
         "PROG-L.sym", {}, same},
        {{"my-prog.asm"}, {"my-prog.asm", "+D"}, "+D ", "MY-PROG.ASM", "", "MY-PROG.LST",
         "MY-PROG.sym", {}, [](Options& o) { o.symbolFileWanted = true; }},
        // With ".asm" appended; a lone character was never scanned at all.
        {{"8048test.asm"}, {"8048test"}, " ", "8048TEST.ASM", "", "8048TEST.LST",
         "8048TEST.sym", {}, same},
        {{"a.asm"}, {"a"}, " ", "A.ASM", "", "A.LST", "A.sym", {}, same},
        {{"sub/My_Prog.asm"}, {"sub/My_Prog.asm"}, " ", "SUB/MY_PROG.ASM", "SUB/",
         "MY_PROG.LST", "MY_PROG.sym", {}, same},
        // A device in the text (its colon blanked) is not put in front of it.
        {{"my-prog.asm"}, {"B:", "my-prog.asm"}, "B  ", "MY-PROG.ASM", "", "MY-PROG.LST",
         "MY-PROG.sym", {}, same},
        // No such file: the joined text is scanned, PROG with -L.
        {{"prog.asm"}, {"prog-l"}, "prog-l ", "PROG.ASM", "", "PROG.LST", "PROG.sym", {},
         [](Options& o) {
             o.listingEnabled = o.listingOn = false, o.listingSetOnCommandLine = true;
         }},
        // A directory is no source; a sign always starts switches.
        {{"x-y.asm/"}, {"x-y.asm"}, "x-y.asm ", "X.ASM", "", "X.LST", "X.sym",
         {E::InvalidSwitch}, same},
        {{"+d.asm", "prog.asm"}, {"+d", "prog"}, "+d ", "PROG.ASM", "", "PROG.LST", "PROG.sym",
         {}, [](Options& o) { o.symbolFileWanted = true; }},
        // A second source is the usual error: the text's name is taken
        // first, then the whole-file arguments in their order.
        {{"prog.asm", "my-prog.asm"}, {"my-prog.asm", "prog"}, " ", "MY-PROG.ASM", "",
         "MY-PROG.LST", "MY-PROG.sym", {E::SourceAlreadySpecified}, same},
        {{"my-prog.asm"}, {"my-prog.asm", "other"}, "other ", "OTHER.ASM", "", "OTHER.LST",
         "OTHER.sym", {E::SourceAlreadySpecified}, same},
    };
    // clang-format on
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::string pattern =
            (std::filesystem::temp_directory_path() / "asm48-options-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        const std::filesystem::path dir = pattern;
        std::filesystem::current_path(dir);
        for (const std::string& file : c.files) {
            std::filesystem::path path = file;
            if (file.back() == '/') {
                std::filesystem::create_directories(path);
                continue;
            }
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << "\tNOP\r\n";
        }
        CommandLine line;
        line.arguments = c.arguments;
        Options options;
        SetDefaultOptions(options);
        FileNames names;
        CommandScan scan;
        const bool read = ReadCommandText(scan, line, options, names);
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
        ASSERT_TRUE(read);
        EXPECT_EQ(scan.text.View(), c.text);
        EXPECT_EQ(names.sourceName.View(), c.source);
        EXPECT_EQ(names.sourceDevice.View(), "");
        EXPECT_EQ(names.sourcePath.View(), c.path);
        EXPECT_EQ(names.listName.View(), c.list);
        EXPECT_EQ(names.symName.View(), c.sym);
        EXPECT_EQ(Errors(scan), c.errors);
        Options expected;
        SetDefaultOptions(expected);
        expected.useArguments = false;
        c.expect(expected);
        ExpectSameOptions(options, expected);
    }
}

// The .COMMAND variant, over a run state in pass 1.
struct DirectiveRun {
    Options options;
    FileNames names;
    std::unique_ptr<AsmState> state;
    DirectiveRun() {
        SetDefaultOptions(options);
        options.parsingCommandLine = false;
        state = std::make_unique<AsmState>(options, names);
    }
    void Parse(std::string_view operand, uint8_t startColumn = 10, uint8_t endChar = 13) {
        CountedString<255> text;
        text.Assign(operand);
        ParseCommandDirective(state->options, state->diagnostics, text, startColumn, endChar);
    }
    std::vector<std::pair<int, int>> Diagnostics() const {
        std::vector<std::pair<int, int>> out;
        const DiagnosticList& list = state->diagnostics;
        for (int i = 0; i < list.errorCount; ++i)
            out.emplace_back(list.errorList[i].code, list.errorList[i].column);
        return out;
    }
};

TEST(CommandDirective, SwitchesAndDiagnostics) {
    struct Case {
        std::string operand;  // with its one appended blank
        bool lOnCommandLine;
        std::function<void(Options&)> expect;
        std::vector<std::pair<int, int>> diagnostics;  // (code, column), start column 10
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"+H60 +W80 ", false, [](Options& o) { o.pageHeight = 60, o.pageWidth = 80; }, {}},
        {"-AM ", false, [](Options& o) { o.objectFormat = ObjectFormat::Motorola; }, {}},
        {"-L ", false, [](Options& o) { o.listingOn = false; }, {}},
        {"+L ", true, [](Options&) {}, {}},
        {"-L ", true, [](Options&) {}, {}},
        {"+M0 ", false, [](Options& o) { o.machineLevel = 0; }, {}},
        {"+M3 ", false, [](Options&) {}, {{46, 13}}},
        {"+Q ", false, [](Options&) {}, {{43, 12}}},
        {"+D-S-O ", false, [](Options& o) {
             o.symbolFileWanted = true, o.symbolTableWanted = false, o.singleObjectFile = false;
         }, {}},
        {"FOO ", false, [](Options&) {}, {{32, 14}}},
        {"FOO BAR ", false, [](Options&) {}, {{32, 18}}},
        {"B: ", false, [](Options&) {}, {}},
        {"\\X\\B:Y ", false, [](Options&) {}, {{31, 15}, {32, 17}}},
        {"+PA: +TB: ", false, [](Options& o) { o.listDevice.Assign("A:"), o.tDevice.Assign("B:"); },
         {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE("operand: \"" + c.operand + "\"");
        DirectiveRun run;
        run.options.listingSetOnCommandLine = c.lOnCommandLine;
        Options expected = run.options;
        c.expect(expected);
        run.Parse(c.operand);
        ExpectSameOptions(run.options, expected);
        EXPECT_EQ(run.Diagnostics(), c.diagnostics);
    }
}

TEST(CommandDirective, ImproperValueAlsoNamesPositionAndEndCharacter) {
    DirectiveRun run;
    testing::internal::CaptureStdout();
    run.Parse("+H1 $  ", 250, 59);
    host::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "i=5 ch=59\n");
    // The column is the start column plus the position, in 8 bits.
    EXPECT_EQ(run.Diagnostics(), (std::vector<std::pair<int, int>>{{44, 255}}));
    run.state->diagnostics.errorCount = 0;
    testing::internal::CaptureStdout();
    run.Parse("  $ ", 254, 26);
    host::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "i=3 ch=26\n");
    EXPECT_EQ(run.Diagnostics(), (std::vector<std::pair<int, int>>{{44, 1}}));
}

}  // namespace
