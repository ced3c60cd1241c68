// The run driver's console texts: summary and the standard failure stop.
#include "driver/run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>

#include "base/failure.h"
#include "state/asm_state.h"
#include "host/host.h"

namespace {

// Line counts print as six zero-padded digits, so 1,000,001 shows only 000001. The error total is
// right-aligned in six columns, up to 32,767.
TEST(RunDriver, SummaryLines) {
    struct Case {
        uint32_t lines;
        int16_t total;
        std::string console;
    };
    const std::vector<Case> cases = {
        {3, 0, "000003 lines assembled\n     0 Errors detected\n"},
        {0, 2, "000000 lines assembled\n     2 Errors detected\n"},
        {123456, 32767, "123456 lines assembled\n 32767 Errors detected\n"},
        {1000001, 10, "000001 lines assembled\n    10 Errors detected\n"},  // six digits, as listed
    };
    Options options;
    FileNames names;
    auto state = std::make_unique<AsmState>(options, names);
    // One state serves all the cases; each case overwrites lineCount and diagnosticTotal before
    // printing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        state->lineCount = c.lines;
        state->listing.diagnosticTotal = c.total;
        testing::internal::CaptureStdout();
        PrintSummary(*state);
        // The console is flushed so that the captured text holds the whole summary.
        host::ConsoleFlush();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    }
}

TEST(RunDriver, FileFailureStopsWithOneLineAndStatusOne) {
    // The failure text joins the program name, the action, the file name and the system message
    // into one line.
    EXPECT_EQ(FileFailureText(FileAction::OpenFile, "PROG.ASM", "No such file or directory"),
              "asm48: cannot open file PROG.ASM: No such file or directory");
    // In the child, errno is set to ENOENT before StopOnFileFailure, which must end the process
    // with exit status 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            errno = ENOENT;
            StopOnFileFailure(FileAction::OpenFile, "PROG.ASM");
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
