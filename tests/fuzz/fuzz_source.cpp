// Fuzz target: arbitrary bytes as the source file of a whole run.
//
// Each input is written to FUZZ.ASM in a private directory and assembled
// exactly as the program does it for the command line "FUZZ": banner, the
// command line, pass 1, pass 2 and the summary, so the listing, the object
// file (or segment files) and the symbol file are written too. Every file of
// the run is removed afterwards, so no input leaves anything for the next.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "driver/run.h"

namespace {

std::filesystem::path workDir;

void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(workDir, ignored);
}

void EmptyWorkDir() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(workDir, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

bool WriteSource(const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen("FUZZ.ASM", "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

}  // namespace

// The run's temporary files go to the current directory: give the process a
// directory of its own once, and keep the console text out of the fuzzer's.
// Corpus and artifact paths given to the fuzzer must be absolute.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string pattern = (std::filesystem::temp_directory_path() / "asm48-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    workDir = pattern;
    std::filesystem::current_path(workDir);
    std::atexit(RemoveWorkDir);
    int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) std::abort();
    close(devNull);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteSource(data, size)) std::abort();
    char argument[] = "FUZZ";
    char* argv[] = {argument, nullptr};
    RunProgram(1, argv);
    EmptyWorkDir();
    return 0;
}
