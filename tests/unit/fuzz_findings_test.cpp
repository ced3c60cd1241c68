// Regression tests for faults that fuzzing found: each runs the minimised
// input that showed the fault.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "driver/run.h"
#include "host/host.h"
#include "test_support.h"

namespace {

int OpenDescriptors() {
    int count = 0;
    std::error_code ignored;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ignored);
         it != std::filesystem::directory_iterator(); it.increment(ignored))
        ++count;
    return count;
}

std::string Repeat(std::string_view line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

// A whole run once left the source file open, so that a process that
// assembles again and again ran out of descriptors.
TEST(FuzzFindings, WholeRunClosesEveryFile) {
    struct Case {
        const char* what;
        std::string source;
        bool segmentFiles;
        bool symbolFile;
    };
    const Case cases[] = {
        {"one line", "        NOP\n", false, false},
        {"both temporary files spill",
         Repeat(" .DB \"" + std::string(250, 'A') + "\"\n", 30) +
             Repeat(" .DW X,X,X,X,X,X,X,X,X,X,X\n", 120) + "X: RET\n",
         false, true},
        {"segment files", " .SEGMENT ONE, 100H\n .SEGMENT TWO, 200H\n ONE\n NOP\n TWO\n RET\n",
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestRun run(c.source);
        run.options().singleObjectFile = !c.segmentFiles;
        run.options().symbolFileWanted = c.symbolFile;
        const int before = OpenDescriptors();
        testing::internal::CaptureStdout();
        RunAssembly(run.options(), run.names());
        host::ConsoleFlush();
        std::string console = testing::internal::GetCapturedStdout();
        EXPECT_NE(console.find("     0 Errors detected"), std::string::npos) << console;
        EXPECT_EQ(OpenDescriptors(), before);
        // The source and the outputs, nothing else.
        for (const std::string& name : EntriesOf(run.dir())) {
            std::string kind = std::filesystem::path(name).extension().string();
            EXPECT_TRUE(kind == ".ASM" || kind == ".LST" || kind == ".OBJ" || kind == ".SEG" ||
                        kind == ".sym")
                << name;
        }
    }
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the whole program with one argument in a child process in the current
// directory; its console text goes to "console.out". Returns the exit status.
int RunProgramInChild(const std::string& argument) {
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        if (std::freopen("console.out", "w", stdout) == nullptr) _exit(99);
        std::string text = argument;
        char* argv[] = {text.data(), nullptr};
        int status = RunProgram(1, argv);
        std::fflush(stdout);
        _exit(status);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A source named like one of the run's outputs was overwritten by it: the
// listing of PROG.LST replaced the program itself. Now an output that leads
// to the source cannot be created: the listing is diagnostic 42 and the run
// goes on; any other output is the standard failure stop.
TEST(FuzzFindings, NoOutputOverwritesTheSource) {
    const std::string spill = Repeat(" .DW X,X,X,X,X,X,X,X,X,X,X\r\n", 120) + "X: RET\r\n";
    struct Case {
        const char* sourceFile;
        std::string source;
        const char* argument;
        int status;
        const char* console;
        const char* written;  // an output that the run still writes, or ""
    };
    const Case cases[] = {
        {"PROG.LST", " NOP\r\n", "PROG.LST", 0, "cannot open listing file on line:000001",
         "PROG.OBJ"},
        {"PROG.OBJ", " NOP\r\n", "PROG.OBJ", 1, "asm48: cannot create file PROG.OBJ: File exists",
         ""},
        {"CODE.SEG", " .SEGMENT DATA, 100H\r\n NOP\r\n", "-OCODE.SEG", 1,
         "asm48: cannot create file CODE.SEG: File exists", ""},
        // Temporary files have no name: nothing collides with a source so named.
        {"z1z1z1z1.tmp", spill, "z1z1z1z1.tmp", 0, "     0 Errors detected", "Z1Z1Z1Z1.OBJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sourceFile);
        TestRun run("");
        std::ofstream(run.dir() / c.sourceFile, std::ios::binary) << c.source;
        EXPECT_EQ(RunProgramInChild(c.argument), c.status);
        std::string console = ReadFile(run.dir() / "console.out");
        EXPECT_NE(console.find(c.console), std::string::npos) << console;
        EXPECT_EQ(ReadFile(run.dir() / c.sourceFile), c.source);
        if (*c.written != 0) {
            EXPECT_TRUE(std::filesystem::exists(run.dir() / c.written));
        }
    }
}

}  // namespace
