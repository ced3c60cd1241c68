// The long options: which arguments they take out, the values they read,
// the reports of bad ones; and the line of a diagnostic in the editors' form.
#include "driver/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gnu_diagnostics.h"

namespace {

// ParseHexNumber takes hexadecimal digits with either a 0x or 0X prefix or an H or h suffix, not
// both, and any number of leading zeros. It allows no sign and no spaces. A value above limit
// fails, and so does one past 32 bits, instead of wrapping.
TEST(LongOptions, HexNumbers) {
    struct Case {
        std::string text;
        uint32_t limit;
        bool ok;
        uint32_t value;
    };
    const std::vector<Case> cases = {
        {"7ff", 0xFFFF, true, 0x7FF},
        {"07FF", 0xFFFF, true, 0x7FF},
        {"0x7FF", 0xFFFF, true, 0x7FF},
        {"0X7ff", 0xFFFF, true, 0x7FF},
        {"0BFFH", 0xFFFF, true, 0xBFF},
        {"bffh", 0xFFFF, true, 0xBFF},
        {"FFFF", 0xFFFF, true, 0xFFFF},
        {"000000FF", 0xFF, true, 0xFF},
        {"0", 0xFF, true, 0},
        {"0x0", 0xFF, true, 0},
        {"10000", 0xFFFF, false, 0},
        {"100", 0xFF, false, 0},
        {"FFFFFFFFFF", 0xFFFF, false, 0},  // no wrap past 32 bits
        {"", 0xFF, false, 0},
        {"0x", 0xFF, false, 0},
        {"H", 0xFF, false, 0},
        {"0x10H", 0xFFFF, false, 0},
        {"G", 0xFF, false, 0},
        {" 1", 0xFF, false, 0},
        {"-1", 0xFF, false, 0},
        {"1 ", 0xFF, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 12345 is a sentinel: on failure, value must keep it, so a failed parse writes nothing.
        uint32_t value = 12345;
        EXPECT_EQ(ParseHexNumber(c.text, c.limit, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 12345u);
    }
}

// Every argument that begins with -- is taken out and read. All others, such as -L, +D and even
// -x--y, stay in their order. --checksum takes the H suffix like any hex value.
TEST(LongOptions, TakenOutOfTheArgumentsInOrder) {
    std::vector<std::string> arguments = {"-L",
                                          "--strict",
                                          "prog",
                                          "--image=400-BFF",
                                          "--fill=0",
                                          "+D",
                                          "--checksum=0BFFH",
                                          "--gnu-diagnostics",
                                          "--page-map",
                                          "-x--y"};
    LongOptions options;
    std::string problem;
    ASSERT_TRUE(TakeLongOptions(arguments, options, problem)) << problem;
    EXPECT_EQ(arguments, (std::vector<std::string>{"-L", "prog", "+D", "-x--y"}));
    // With neither --help nor --version, the action is Assemble.
    EXPECT_EQ(options.action, ProgramAction::Assemble);
    EXPECT_TRUE(options.strict);
    EXPECT_TRUE(options.gnuDiagnostics);
    EXPECT_TRUE(options.pageMap);
    EXPECT_TRUE(options.image);
    EXPECT_TRUE(options.imageRangeGiven);
    EXPECT_EQ(options.imageStart, 0x400);
    EXPECT_EQ(options.imageEnd, 0xBFF);
    EXPECT_EQ(options.fill, 0);
    EXPECT_TRUE(options.checksum);
    EXPECT_EQ(options.checksumAddress, 0xBFF);
}

// A later --image replaces an earlier one, so a bare --image after a range clears imageRangeGiven.
// Between --help and --version, the first one seen decides the action, whatever follows.
TEST(LongOptions, LaterValuesWinAndTheFirstActionActs) {
    struct Case {
        std::vector<std::string> arguments;
        ProgramAction action;
        bool rangeGiven;
    };
    const std::vector<Case> cases = {
        {{"--version", "--help"}, ProgramAction::Version, false},
        {{"--help", "--version", "--help"}, ProgramAction::Help, false},
        {{"--image=0-7FF", "--image"}, ProgramAction::Assemble, false},
        {{"--image", "--image=0-7FF"}, ProgramAction::Assemble, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        std::vector<std::string> arguments = c.arguments;
        LongOptions options;
        std::string problem;
        ASSERT_TRUE(TakeLongOptions(arguments, options, problem)) << problem;
        EXPECT_TRUE(arguments.empty());
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.imageRangeGiven, c.rangeGiven);
    }
}

// Each bad argument makes TakeLongOptions return false with one line prefixed asm48:. Names match
// exactly, case included. An unknown option is reported by its name without its value, even before
// a later --help. A flag given any value, even an empty one, is refused. START-END needs START no
// greater than END, both within FFFFH. --fill and --checksum need --image anywhere on the line.
// The checksum address is checked against the range even when it comes first, so those checks wait
// for all the arguments.
TEST(LongOptions, Reports) {
    struct Case {
        std::vector<std::string> arguments;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {{"--images"}, "asm48: unrecognized option '--images' (see asm48 --help)"},
        {{"--"}, "asm48: unrecognized option '--' (see asm48 --help)"},
        {{"--Help"}, "asm48: unrecognized option '--Help' (see asm48 --help)"},
        {{"--bogus=1", "--help"}, "asm48: unrecognized option '--bogus' (see asm48 --help)"},
        {{"--strict=yes"}, "asm48: option '--strict' takes no value"},
        {{"--help="}, "asm48: option '--help' takes no value"},
        {{"--fill"}, "asm48: option '--fill' needs a value, as in '--fill=HH'"},
        {{"--image", "--fill="}, "asm48: option '--fill' needs a value, as in '--fill=HH'"},
        {{"--image", "--fill=100"},
         "asm48: bad value '100' for option '--fill' (write '--fill=HH', hexadecimal)"},
        {{"--image="},
         "asm48: bad value '' for option '--image' (write '--image=START-END', hexadecimal)"},
        {{"--image=7FF"},
         "asm48: bad value '7FF' for option '--image' (write '--image=START-END', hexadecimal)"},
        {{"--image=800-7FF"},
         "asm48: bad value '800-7FF' for option '--image' (write '--image=START-END', "
         "hexadecimal)"},
        {{"--image=0-10000"},
         "asm48: bad value '0-10000' for option '--image' (write '--image=START-END', "
         "hexadecimal)"},
        {{"--image", "--checksum=ADDR"},
         "asm48: bad value 'ADDR' for option '--checksum' (write '--checksum=ADDR', "
         "hexadecimal)"},
        {{"--checksum=7FF"}, "asm48: option '--checksum' needs '--image'"},
        {{"--fill=FF"}, "asm48: option '--fill' needs '--image'"},
        {{"--image=0-7FF", "--checksum=800"},
         "asm48: checksum address 0800 lies outside the image 0000-07FF"},
        {{"--checksum=3FF", "--image=400-7FF"},
         "asm48: checksum address 03FF lies outside the image 0400-07FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::vector<std::string> arguments = c.arguments;
        LongOptions options;
        std::string problem;
        EXPECT_FALSE(TakeLongOptions(arguments, options, problem));
        EXPECT_EQ(problem, c.problem);
    }
}

// --define: the names in order, each value in its notation; a name with
// no value is 1, and values wrap to 16 bits only within -32768..65535.
TEST(LongOptions, DefinedNames) {
    struct Case {
        std::string argument;
        bool ok;
        int16_t value;
    };
    // Values take several notations: 0x, $ or H for hexadecimal, Q octal (-17Q is -15), B binary,
    // D decimal. 65535 and 0FFFFH both store as -1. A digit outside its base, as 8 in 8Q, fails.
    // Names start with a letter, an underscore or a dot, and R0 and .ELSE are refused.
    const std::vector<Case> cases = {
        {"--define=X", true, 1},
        {"--define=x=0", true, 0},
        {"--define=X=-32768", true, -32768},
        {"--define=X=65535", true, -1},
        {"--define=X=0FFFFH", true, -1},
        {"--define=X=0x8000", true, -32768},
        {"--define=X=$7f", true, 127},
        {"--define=X=-17Q", true, -15},
        {"--define=X=101b", true, 5},
        {"--define=X=09D", true, 9},
        {"--define=_.9=1", true, 1},
        {"--define=X=-0", true, 0},
        {"--define=X=65536", false, 0},
        {"--define=X=-32769", false, 0},
        {"--define=X=0x", false, 0},
        {"--define=X=-", false, 0},
        {"--define=X=1 ", false, 0},
        {"--define=X=B", false, 0},
        {"--define=X=8Q", false, 0},
        {"--define=1X", false, 0},
        {"--define=R0", false, 0},
        {"--define=.ELSE=0", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // prog goes first, so the option is found past a plain argument; every refusal must name
        // '--define'.
        std::vector<std::string> arguments{"prog", c.argument};
        LongOptions options;
        std::string problem;
        ASSERT_EQ(TakeLongOptions(arguments, options, problem), c.ok) << problem;
        if (!c.ok) {
            EXPECT_NE(problem.find("'--define'"), std::string::npos) << problem;
            continue;
        }
        ASSERT_EQ(options.defines.size(), 1u);
        EXPECT_EQ(options.defines[0].value, c.value);
    }
    // Two defines around a file name: both are kept in order, the long name is cut to its first 8
    // characters, and only prog remains.
    std::vector<std::string> arguments{"--define=LONGNAME_A", "prog", "--define=B=2"};
    LongOptions options;
    std::string problem;
    ASSERT_TRUE(TakeLongOptions(arguments, options, problem));
    ASSERT_EQ(options.defines.size(), 2u);
    EXPECT_EQ(options.defines[0].name, Name8::From("LONGNAME"));
    EXPECT_EQ(options.defines[1].name, Name8::From("B"));
    EXPECT_EQ(arguments, std::vector<std::string>{"prog"});
}

// The line is file:line:column: severity: text, with the code choosing severity and text (20 a
// warning, 39 and 14 errors). A column of 0 leaves the column out, and line numbers beyond 16 bits
// print in full.
TEST(GnuDiagnostics, LineForm) {
    struct Case {
        uint32_t line;
        int code;
        uint8_t column;
        std::string text;
    };
    const std::vector<Case> cases = {
        {3, 20, 4, "src/prog.asm:3:4: warning: undefined opcode"},
        {12, 39, 0, "src/prog.asm:12: error: attempt to branch out of bounds"},
        {1000001, 14, 255,
         "src/prog.asm:1000001:255: error: origin expr must be evaluateable on first pass"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatGnuDiagnostic("src/prog.asm", c.line, c.code, c.column), c.text);
}

}  // namespace
