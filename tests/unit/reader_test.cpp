/*
 * Tests the source reader, which hands out the file's bytes one at a time in currentChar through
 * NextChar. It refills from 8,192-byte blocks, and once the file is exhausted it yields kEndMark
 * on every further call. The cases cover block boundaries, bytes passed through untranslated
 * (including an in-file 0x1A), the column that wraps at 256 in pass one, and RestartSource, which
 * rereads from the first byte for pass two.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "source/reader.h"

namespace {

// Bytes 0..250 repeated: every value appears, 26 included.
std::string Pattern(size_t size) {
    std::string text(size, '\0');
    // Using modulo 251 rather than 256 shifts the pattern against the block size, so byte 8,192
    // holds 160 (8192 - 32*251), not 0. A block wrongly reread from its start would then show up
    // as a mismatch.
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i % 251);
    return text;
}

// Reads `count` bytes starting with the current one.
std::string ReadBytes(AsmState& state, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        // The current byte is taken before stepping, so the first byte returned is the one already
        // loaded when the run started.
        out.push_back(static_cast<char>(state.reader.currentChar));
        NextChar(state);
    }
    return out;
}

TEST(Reader, EmptyFileYieldsTheEndMarkForEver) {
    TestRun run("");
    AsmState& state = run.Start();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(state.reader.currentChar, kEndMark);
        NextChar(state);
    }
    EXPECT_TRUE(state.reader.exhausted);
}

TEST(Reader, BlockBoundaries) {
    // 8,191, 8,192 and 8,193 bytes test a block one short of full, an exact fill, and a single
    // byte left for a second read.
    for (size_t size : {size_t{1}, size_t{8191}, size_t{8192}, size_t{8193}, size_t{20000}}) {
        SCOPED_TRACE(size);
        std::string source = Pattern(size);
        TestRun run(source);
        AsmState& state = run.Start();
        // The first block is one read of up to 8,192 bytes.
        EXPECT_EQ(state.reader.blockLength, std::min<size_t>(size, 8192));
        EXPECT_EQ(ReadBytes(state, size), source);
        // Past the last byte, the end mark repeats and further calls do not move beyond it.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(state.reader.currentChar, kEndMark);
            NextChar(state);
        }
    }
}

TEST(Reader, SecondBlockComesFromOneMoreRead) {
    TestRun run(Pattern(8193));
    AsmState& state = run.Start();
    ReadBytes(state, 8191);
    EXPECT_FALSE(state.reader.exhausted);
    // After 8,191 steps the read position sits at the block's end. The next step makes one more
    // read, which returns only the 8,193rd byte and marks the file exhausted.
    EXPECT_EQ(state.reader.readPosition, 8192);
    NextChar(state);
    EXPECT_EQ(state.reader.currentChar, static_cast<uint8_t>(8192 % 251));
    EXPECT_EQ(state.reader.blockLength, 1);
    EXPECT_TRUE(state.reader.exhausted);
}

TEST(Reader, EndMarkInsideTheFileIsAnOrdinaryByte) {
    TestRun run(std::string("AB\x1a") + "CD");
    AsmState& state = run.Start();
    // The 0x1A inside the file comes out as data; only the sixth byte, read past the file's end,
    // is the end mark.
    EXPECT_EQ(ReadBytes(state, 6), std::string("AB\x1a") + "CD\x1a");
}

TEST(Reader, BytesAreDeliveredUntranslated) {
    const std::string source = std::string("\r\n\f\0\x80\xff", 6) + "abc";
    TestRun run(source);
    AsmState& state = run.Start();
    EXPECT_EQ(ReadBytes(state, source.size()), source);
}

TEST(Reader, ColumnWrapsAt256InPassOne) {
    TestRun run(std::string(300, 'x'));
    AsmState& state = run.Start();
    state.reader.column = 0;
    // From column 0, each NextChar adds one in a byte: 255 steps reach 255, the 256th wraps to 0,
    // and 44 more give 44.
    for (int i = 0; i < 255; ++i) NextChar(state);
    EXPECT_EQ(state.reader.column, 255);
    NextChar(state);
    EXPECT_EQ(state.reader.column, 0);
    for (int i = 0; i < 44; ++i) NextChar(state);
    EXPECT_EQ(state.reader.column, 44);
}

TEST(Reader, PassTwoRestartsAtTheFirstByteWithoutCounting) {
    std::string source = Pattern(9000);
    TestRun run(source);
    AsmState& state = run.Start();
    std::string first = ReadBytes(state, 9000);
    // With pass one off and the column set to 77, the rereading after RestartSource must leave the
    // column untouched. The 9,001 reads return the whole file followed by one end mark.
    state.inPassOne = false;
    state.reader.column = 77;
    RestartSource(state, true);
    EXPECT_EQ(ReadBytes(state, 9001), first + '\x1a');
    EXPECT_EQ(state.reader.column, 77);
}

}  // namespace
