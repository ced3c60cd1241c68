// The host layer: built names on this file system, sources, temporary
// streams, pending outputs and the signals that remove them, block reads and
// writes, the buffered text writer.
#include "host/host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        host::DiscardOutputs();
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
    // The entries of the working directory, sorted.
    static std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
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
    ASSERT_EQ(host::OpenForReading(file, "SRC\\PROG.ASM"), host::OpenResult::Opened);
    EXPECT_EQ(file.name, "SRC\\PROG.ASM");  // reports use the built name
    char buffer[16];
    EXPECT_EQ(host::ReadBlock(file, buffer, sizeof buffer), 5);
    EXPECT_TRUE(host::Rewind(file));
    EXPECT_EQ(host::ReadBlock(file, buffer, 2), 2);
    EXPECT_TRUE(host::Close(file));
    EXPECT_TRUE(host::Close(file));  // closing again is harmless
}

// Only a regular file is a source; anything else is refused at once, without
// blocking (a FIFO without a writer) and without reading from it.
TEST_F(HostFiles, SourcesMustBeRegularFiles) {
    Write("prog.asm", "NOP\r\n");
    fs::create_directory("dir.asm");
    ASSERT_EQ(mkfifo("fifo.asm", 0600), 0);
    fs::create_symlink("/dev/zero", "zero.asm");
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock.asm");
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Case {
        const char* name;
        host::OpenResult result;
        int error;  // errno when Failed
    };
    const Case cases[] = {
        {"PROG.ASM", host::OpenResult::Opened, 0},
        {"DIR.ASM", host::OpenResult::Failed, EISDIR},
        {"MISSING.ASM", host::OpenResult::Failed, ENOENT},
        {"FIFO.ASM", host::OpenResult::NotRegular, 0},
        {"ZERO.ASM", host::OpenResult::NotRegular, 0},
        {"SOCK.ASM", host::OpenResult::NotRegular, 0},
        {"/dev/stdin", host::OpenResult::NotRegular, 0},  // a pipe below
    };
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int savedInput = dup(0);
    dup2(pipeEnds[0], 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::File file;
        errno = 0;
        EXPECT_EQ(host::OpenForReading(file, c.name), c.result);
        if (c.result == host::OpenResult::Failed) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(file.IsOpen(), c.result == host::OpenResult::Opened);
        // The source itself is read with blocking reads.
        if (file.IsOpen()) {
            EXPECT_EQ(fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0);
        }
        host::Close(file);
    }
    dup2(savedInput, 0);
    for (int fd : {savedInput, pipeEnds[0], pipeEnds[1], listener}) close(fd);
}

// A temporary stream has no name from the start, whichever way it is made:
// the directory stays as it was, and the bytes come back after a rewind.
TEST_F(HostFiles, TemporaryStreamsHaveNoName) {
    Write("z0z0z0z0.tmp", "a file of the user");
    using Create = bool (*)(host::File&, std::string_view);
    for (Create create :
         {Create{host::CreateTemporaryStream}, Create{host::CreateTemporaryStreamByName}}) {
        host::File file;
        ASSERT_TRUE(create(file, "temporary record file"));
        EXPECT_EQ(file.name, "temporary record file");
        std::string bytes;
        for (int i = 0; i < 3 * 8192; ++i) bytes += static_cast<char>(i * 7 % 251);
        EXPECT_EQ(host::WriteBlock(file, bytes.data(), bytes.size()),
                  static_cast<long>(bytes.size()));
        EXPECT_EQ(Entries(), std::vector<std::string>{"z0z0z0z0.tmp"});
        ASSERT_TRUE(host::Rewind(file));
        std::string back(bytes.size() + 10, '\0');
        EXPECT_EQ(host::ReadBlock(file, back.data(), back.size()), static_cast<long>(bytes.size()));
        back.resize(bytes.size());
        EXPECT_TRUE(back == bytes);
        EXPECT_TRUE(host::Close(file));
    }
    EXPECT_EQ(Read("z0z0z0z0.tmp"), "a file of the user");
}

// Outputs go to pending files beside their names; the files of those names
// change only when the outputs are committed.
TEST_F(HostFiles, OutputsReplaceTheirFilesOnlyWhenCommitted) {
    Write("PROG.LST", "previous listing");
    fs::permissions("PROG.LST", fs::perms(0640));
    Write("prog.obj", "other case");
    host::File file;
    ASSERT_TRUE(host::CreateForWriting(file, "PROG.LST"));
    EXPECT_EQ(file.name, "PROG.LST");
    EXPECT_EQ(host::WriteBlock(file, "a long first text", 17), 17);
    ASSERT_TRUE(host::Close(file));
    // Created again: the pending file starts afresh.
    ASSERT_TRUE(host::CreateForWriting(file, "PROG.LST"));
    EXPECT_EQ(host::WriteBlock(file, "AB", 2), 2);
    ASSERT_TRUE(host::Close(file));
    ASSERT_TRUE(host::CreateForWriting(file, "B:PROG.OBJ"));  // a device is name text here
    ASSERT_TRUE(host::Close(file));
    ASSERT_TRUE(host::OpenForAppending(file, "PROG.LST"));
    EXPECT_EQ(host::WriteBlock(file, "C", 1), 1);
    ASSERT_TRUE(host::Close(file));

    EXPECT_EQ(Read("PROG.LST"), "previous listing");
    std::vector<std::string> pending = Entries();
    ASSERT_EQ(pending.size(), 4u);
    EXPECT_EQ(pending[0].rfind("B:PROG.OBJ.asm48-", 0), 0u) << pending[0];
    EXPECT_EQ(pending[2].rfind("PROG.LST.asm48-", 0), 0u) << pending[2];

    std::string failed;
    ASSERT_TRUE(host::CommitOutputs(failed));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"B:PROG.OBJ", "PROG.LST", "prog.obj"}));
    EXPECT_EQ(Read("PROG.LST"), "ABC");
    EXPECT_EQ(Read("B:PROG.OBJ"), "");
    EXPECT_EQ(Read("prog.obj"), "other case");
    EXPECT_EQ(fs::status("PROG.LST").permissions(), fs::perms(0640));
    // Nothing is pending any more.
    errno = 0;
    EXPECT_FALSE(host::OpenForAppending(file, "PROG.LST"));
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(HostFiles, DiscardedOutputsLeaveThePreviousFiles) {
    Write("PROG.OBJ", "previous object");
    host::File file;
    for (const char* name : {"PROG.OBJ", "CODE.SEG"}) {
        ASSERT_TRUE(host::CreateForWriting(file, name));
        EXPECT_EQ(host::WriteBlock(file, "partial", 7), 7);
        ASSERT_TRUE(host::Close(file));
    }
    EXPECT_EQ(Entries().size(), 3u);
    host::DiscardOutputs();
    EXPECT_EQ(Entries(), std::vector<std::string>{"PROG.OBJ"});
    EXPECT_EQ(Read("PROG.OBJ"), "previous object");
    std::string failed;
    EXPECT_TRUE(host::CommitOutputs(failed));  // nothing left to commit
    EXPECT_EQ(Entries(), std::vector<std::string>{"PROG.OBJ"});
}

// An output that could not be opened for writing in place is refused the
// same way, and none replaces the protected source.
TEST_F(HostFiles, OutputsThatMayNotBeWritten) {
    Write("prog.asm", "NOP\r\n");
    fs::create_directory("PROG.OBJ");
    fs::create_symlink("prog.asm", "LINK.LST");
    host::File source;
    ASSERT_EQ(host::OpenForReading(source, "PROG.ASM"), host::OpenResult::Opened);
    host::ProtectFromWriting(source);
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"PROG.OBJ", EISDIR}, {"prog.asm", EEXIST}, {"LINK.LST", EEXIST}, {"NODIR/X.LST", ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::File file;
        errno = 0;
        EXPECT_FALSE(host::CreateForWriting(file, c.name));
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(file.IsOpen());
    }
    // A name that comes to lead to the source only after its output was
    // created: the commit stops there, and the source stays.
    host::File file;
    ASSERT_TRUE(host::CreateForWriting(file, "LATE.LST"));
    EXPECT_EQ(host::WriteBlock(file, "listing", 7), 7);
    ASSERT_TRUE(host::Close(file));
    fs::create_hard_link("prog.asm", "LATE.LST");
    std::string failed;
    errno = 0;
    EXPECT_FALSE(host::CommitOutputs(failed));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(failed, "LATE.LST");
    EXPECT_EQ(Read("prog.asm"), "NOP\r\n");
    host::DiscardOutputs();
    host::Unprotect();
    host::Close(source);
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"LATE.LST", "LINK.LST", "PROG.OBJ", "prog.asm"}));
}

// A device or FIFO cannot be replaced: it is written in place.
TEST_F(HostFiles, DevicesAreWrittenInPlace) {
    host::File file;
    ASSERT_TRUE(host::CreateForWriting(file, "/dev/null"));
    EXPECT_EQ(host::WriteBlock(file, "gone", 4), 4);
    ASSERT_TRUE(host::Close(file));
    ASSERT_TRUE(host::OpenForAppending(file, "/dev/null"));
    ASSERT_TRUE(host::Close(file));
    std::string failed;
    ASSERT_TRUE(host::CommitOutputs(failed));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    for (const auto& entry : fs::directory_iterator("/dev"))
        EXPECT_NE(entry.path().filename().string().rfind("null.asm48-", 0), 0u);
}

// SIGINT, SIGTERM and SIGHUP remove the pending outputs and end the process
// by the signal; a signal ignored from the start stays ignored.
TEST_F(HostFiles, SignalsRemovePendingOutputs) {
    Write("PROG.OBJ", "previous object");
    struct Case {
        int signal;
        bool ignored;
    };
    for (Case c :
         {Case{SIGINT, false}, Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(c.signal);
        std::fflush(nullptr);
        pid_t child = fork();
        if (child == 0) {
            signal(c.signal, c.ignored ? SIG_IGN : SIG_DFL);
            host::DiscardOutputsOnSignals();
            host::File file;
            if (!host::CreateForWriting(file, "PROG.OBJ") || !host::CreateForWriting(file, "D.SEG"))
                _exit(2);
            raise(c.signal);
            std::string failed;
            _exit(host::CommitOutputs(failed) ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (c.ignored) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(Entries(), (std::vector<std::string>{"D.SEG", "PROG.OBJ"}));
            EXPECT_EQ(Read("PROG.OBJ"), "");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
            EXPECT_EQ(Entries(), std::vector<std::string>{"PROG.OBJ"});
            EXPECT_EQ(Read("PROG.OBJ"), "previous object");
        }
    }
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
    std::string failed;
    ASSERT_TRUE(host::CommitOutputs(failed));
    EXPECT_EQ(Read("OUT.OBJ"), expected);

    host::TextWriter unopened;
    EXPECT_TRUE(host::Put(unopened, "x"));  // only buffered so far
    EXPECT_FALSE(host::Flush(unopened));
    EXPECT_TRUE(unopened.failed);
}

TEST_F(HostFiles, StampsOfAnOpenFileAndOfNow) {
    Write("prog.asm", "NOP");
    host::File file;
    ASSERT_EQ(host::OpenForReading(file, "PROG.ASM"), host::OpenResult::Opened);
    std::tm written{};
    ASSERT_TRUE(host::LastWriteTime(file, written));
    std::tm now = host::LocalNow();
    EXPECT_EQ(written.tm_year, now.tm_year);  // just written (a new year between is unlikely)
    EXPECT_GE(now.tm_year + 1900, 2024);
    host::Close(file);
    EXPECT_FALSE(host::LastWriteTime(file, written));  // closed
}

}  // namespace
