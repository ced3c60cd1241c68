// Regression tests for faults that fuzzing found: each runs the minimised
// input that showed the fault.
#include <gtest/gtest.h>

#include <filesystem>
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
        EXPECT_FALSE(std::filesystem::exists(run.dir() / "z0z0z0z0.tmp"));
        EXPECT_FALSE(std::filesystem::exists(run.dir() / "z1z1z1z1.tmp"));
    }
}

}  // namespace
