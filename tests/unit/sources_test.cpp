// The stack of sources: a text of the run read in place of the current
// source and left for it again, its replay in pass 2, and the limits of
// .INCLUDE that a golden case cannot set up (the nesting depth, a FIFO).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "driver/run.h"
#include "expr/expression.h"
#include "pass2/pass2.h"
#include "source/reader.h"
#include "source/source_stack.h"
#include "test_support.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Assemble(TestRun& run) {
    testing::internal::CaptureStdout();
    RunAssembly(run.options(), run.names());
    host::ConsoleFlush();
    return testing::internal::GetCapturedStdout();
}

// A text longer than a block is read byte by byte and then gives the end
// mark for ever; leaving it restores the file's reader exactly where it
// was, and the file reads on.
TEST(TextSource, ReadsAcrossBlocksAndRestoresTheReaderBelow) {
    std::string file(kSourceBlock + 100, 'f');
    file[kSourceBlock + 10] = 'g';
    TestRun run(file);
    AsmState& state = run.Start();
    for (size_t i = 0; i < kSourceBlock + 5; ++i) NextChar(state);  // into the second block
    const SourceReader before = state.reader;

    std::string text;
    for (size_t i = 0; i < 2 * kSourceBlock + 3; ++i) text += static_cast<char>('a' + i % 7);
    state.sources.texts = {"unused", text};
    EnterTextSource(state, 1);
    EXPECT_EQ(state.reader.column, 0);
    std::string read;
    for (size_t i = 0; i < text.size() && state.reader.currentChar != kEndMark; ++i) {
        read += static_cast<char>(state.reader.currentChar);
        NextChar(state);
    }
    EXPECT_EQ(read, text);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(state.reader.currentChar, kEndMark);
        NextChar(state);
    }

    LeaveSource(state);
    EXPECT_TRUE(state.sources.saved.empty());
    EXPECT_EQ(state.reader.file.fd, before.file.fd);
    EXPECT_EQ(state.reader.readPosition, before.readPosition);
    EXPECT_EQ(state.reader.blockLength, before.blockLength);
    EXPECT_EQ(state.reader.currentChar, before.currentChar);
    EXPECT_EQ(state.reader.textIndex, -1);
    for (int i = 0; i < 5; ++i) NextChar(state);
    EXPECT_EQ(state.reader.currentChar, 'g');
}

// Pass 2 replays a text where pass 1 entered it: its lines are listed from
// the text, numbered on their own and without the marks of a file, and the
// source's numbering goes on after it.
TEST(TextSource, ReplayListsTheTextInPlace) {
    TestRun run("NOP\r\nRET\r\n");
    AsmState& state = run.Start();
    state.sources.texts = {"MOV A,R0\r\nCLR A\r\n"};
    state.inPassOne = false;
    state.expr.exprList[0].code = ExprCode::ContinuedHeader;  // nothing kept
    // clang-format off
    const uint8_t stream[] = {
        1, 0x00, Record::LineListed,
        Record::EnterText, 1, 0, 0, 0, 0,
        1, 0xF8, Record::LineListed,
        1, 0x27, Record::LineListed,
        Record::LeaveSource,
        1, 0x83, Record::LineListed,
        Record::End};
    // clang-format on
    std::copy(std::begin(stream), std::end(stream), state.records.buffer.begin());
    testing::internal::CaptureStdout();
    RunPassTwo(state);
    host::ConsoleFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(ReadFile(run.dir() / "PROG.LST"),
              "000001 0000 00               NOP\r\n"
              "000001+0001 F8               MOV A,R0\r\n"  // a text is a macro's expansion
              "000002+0002 27               CLR A\r\n"
              "000002 0003 83               RET\r\n"
              "\r\n\f");
}

// Thirty-two files deep is allowed; the thirty-third .INCLUDE is diagnosed
// on its own line and the files above it still end in order.
TEST(IncludeLimits, NestingStopsBelowThirtyThreeFiles) {
    TestRun run("\t.INCLUDE \"f1.inc\"\r\n\tNOP\r\n");
    for (int i = 1; i <= 40; ++i) {
        std::ofstream(run.dir() / ("f" + std::to_string(i) + ".inc"), std::ios::binary)
            << "\t.INCLUDE \"f" << i + 1 << ".inc\"\r\n";
    }
    run.options().listingEnabled = false;
    const std::string console = Assemble(run);
    EXPECT_NE(
        console.find(" ***** includes nested too deeply in line      1,column= 11,file=f32.inc\n"),
        std::string::npos)
        << console;
    EXPECT_NE(console.find("000034 lines assembled\n     1 Errors detected\n"), std::string::npos)
        << console;
    EXPECT_EQ(ReadFile(run.dir() / "PROG.OBJ"), ":0100000000FF\r\n:00000001FF\r\n");
}

// A FIFO is refused on the .INCLUDE line without being opened for a read
// that would wait for a writer. (The source's first line counts its
// columns from 2.)
TEST(IncludeLimits, FifoIsNoSource) {
    TestRun run("\t.INCLUDE \"pipe\"\r\n\tNOP\r\n");
    ASSERT_EQ(mkfifo((run.dir() / "pipe").c_str(), 0600), 0);
    run.options().listingEnabled = false;
    const std::string console = Assemble(run);
    EXPECT_NE(console.find(" ***** include file is not a regular file in line      1,column= 13\n"),
              std::string::npos)
        << console;
}

TEST(DepsFile, NameBesideTheObjectAndEscapes) {
    const std::pair<const char*, const char*> names[] = {
        {"PROG.OBJ", "PROG.d"}, {"OUT\\PROG.OBJ", "OUT\\PROG.d"}, {"A.B\\PROG", "A.B\\PROG.d"},
        {"PROG", "PROG.d"},     {"C:PROG.HEX", "C:PROG.d"},
    };
    for (auto [object, deps] : names) EXPECT_EQ(DepsFileName(object), deps) << object;
    const std::pair<const char*, const char*> paths[] = {
        {"inc/hw.inc", "inc/hw.inc"},
        {"my hw.inc", "my\\ hw.inc"},
        {"a$b#c", "a$$b\\#c"},
        {"tab\there", "tab\\\there"},
    };
    for (auto [path, escaped] : paths) EXPECT_EQ(MakeEscaped(path), escaped) << path;
}

}  // namespace
