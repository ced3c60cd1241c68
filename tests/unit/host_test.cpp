// The host layer: built names on this file system, block reads and writes,
// the buffered text writer.
#include "host/host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HostFiles : public testing::Test {
protected:
    void SetUp() override {
        previous_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "asm48-host-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(dir_);
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    fs::path dir_, previous_;
};

TEST_F(HostFiles, BuiltNamesFindExistingFilesWhateverTheirCase) {
    Write("src/Prog.asm", "NOP\r\n");
    Write("exact.asm", "x");
    struct Case {
        std::string built, found;
    };
    const std::vector<Case> cases = {
        {"SRC\\PROG.ASM", "src/Prog.asm"},
        {"SRC/PROG.ASM", "src/Prog.asm"},
        {"./src/PROG.ASM", "./src/Prog.asm"},
        {"exact.asm", "exact.asm"},
        {"EXACT.ASM", "exact.asm"},
        {"SRC\\NONE.ASM", "SRC/NONE.ASM"},  // nothing matches: the host path itself
        {"B:PROG.ASM", "B:PROG.ASM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.built);
        EXPECT_EQ(host::FindExisting(c.built), c.found);
    }
    EXPECT_EQ(host::FindExisting((dir_ / "SRC" / "PROG.ASM").string()),
              (dir_ / "src" / "Prog.asm").string());

    host::File file;
    ASSERT_TRUE(host::OpenForReading(file, "SRC\\PROG.ASM"));
    EXPECT_EQ(file.name, "SRC\\PROG.ASM");  // reports use the built name
    char buffer[16];
    EXPECT_EQ(host::ReadBlock(file, buffer, sizeof buffer), 5);
    EXPECT_TRUE(host::Rewind(file));
    EXPECT_EQ(host::ReadBlock(file, buffer, 2), 2);
    EXPECT_TRUE(host::Close(file));
    EXPECT_TRUE(host::Close(file));                   // closing again is harmless
    EXPECT_FALSE(host::OpenForReading(file, "SRC"));  // a directory is not a source
    EXPECT_FALSE(host::OpenForReading(file, "MISSING.ASM"));
}

TEST_F(HostFiles, CreatedFilesKeepTheirBuiltNames) {
    Write("prog.lst", "old");
    host::File file;
    ASSERT_TRUE(host::CreateForWriting(file, "PROG.LST"));
    EXPECT_EQ(host::WriteBlock(file, "AB", 2), 2);
    ASSERT_TRUE(host::Close(file));
    ASSERT_TRUE(host::CreateForWriting(file, "B:PROG.LST"));  // a device is name text here
    ASSERT_TRUE(host::Close(file));
    EXPECT_EQ(Read("PROG.LST"), "AB");
    EXPECT_EQ(Read("prog.lst"), "old");
    EXPECT_TRUE(fs::exists("B:PROG.LST"));
    ASSERT_TRUE(host::OpenForAppending(file, "PROG.LST"));
    EXPECT_EQ(host::WriteBlock(file, "C", 1), 1);
    ASSERT_TRUE(host::Close(file));
    EXPECT_EQ(Read("PROG.LST"), "ABC");
    EXPECT_TRUE(host::Erase("PROG.LST"));
    EXPECT_FALSE(fs::exists("PROG.LST"));
    EXPECT_FALSE(host::Erase("PROG.LST"));
}

TEST_F(HostFiles, TextWriterWritesWholeBlocksAndEverythingAtClose) {
    auto writer = std::make_unique<host::TextWriter>();
    ASSERT_TRUE(host::CreateForWriting(writer->file, "OUT.OBJ"));
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        std::string line = ":" + std::to_string(i * 7919) + "\r\n";
        ASSERT_TRUE(host::Put(*writer, line));
        expected += line;
    }
    ASSERT_GT(expected.size(), sizeof writer->buffer);
    ASSERT_TRUE(host::CloseWriter(*writer));
    EXPECT_FALSE(writer->failed);
    EXPECT_EQ(Read("OUT.OBJ"), expected);

    host::TextWriter unopened;
    EXPECT_TRUE(host::Put(unopened, "x"));  // only buffered so far
    EXPECT_FALSE(host::Flush(unopened));
    EXPECT_TRUE(unopened.failed);
}

TEST_F(HostFiles, StampsOfAnOpenFileAndOfNow) {
    Write("prog.asm", "NOP");
    host::File file;
    ASSERT_TRUE(host::OpenForReading(file, "PROG.ASM"));
    std::tm written{};
    ASSERT_TRUE(host::LastWriteTime(file, written));
    std::tm now = host::LocalNow();
    EXPECT_EQ(written.tm_year, now.tm_year);  // just written (a new year between is unlikely)
    EXPECT_GE(now.tm_year + 1900, 2024);
    host::Close(file);
    EXPECT_FALSE(host::LastWriteTime(file, written));  // closed
}

}  // namespace
