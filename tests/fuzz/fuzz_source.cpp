// Fuzz target: arbitrary bytes as the source file of a whole run.
//
// Each input is written to FUZZ.ASM in a private directory and assembled
// exactly as the program does it for the command line "FUZZ": banner, the
// command line, pass 1, pass 2 and the summary, so the listing, the object
// file (or segment files) and the symbol file are written too. After the run
// nothing but the source and the outputs may remain, and every object file
// must hold well-formed records (checksums included) that close with an end
// record. A second run with the listing switched off ("-L FUZZ") must write
// the same object files. Every file of a run is removed afterwards, so no
// input leaves anything for the next.
//
// The bytes after the first two end marks (26 26), which the source never
// reaches, are also written to FUZZ.INC, a file that the source can
// .INCLUDE (and that can include itself or the source).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "driver/run.h"

namespace {

std::filesystem::path workDir;
constexpr const char* kIncluded = "FUZZ.INC";

void RemoveWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(workDir, ignored);
}

[[noreturn]] void Fail(const std::string& file, std::string_view what) {
    std::fprintf(stderr, "fuzz_source: %s: %.*s\n", file.c_str(), static_cast<int>(what.size()),
                 what.data());
    std::abort();
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes of a record's hexadecimal digits; false for an odd count or a
// character that is no upper-case hexadecimal digit.
bool RecordBytes(std::string_view digits, std::string& bytes) {
    bytes.clear();
    if (digits.size() % 2 != 0) return false;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int hi = HexValue(digits[i]), lo = HexValue(digits[i + 1]);
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
    }
    return true;
}

unsigned Sum(std::string_view bytes) {
    unsigned sum = 0;
    for (char b : bytes) sum += static_cast<uint8_t>(b);
    return sum;
}

// One line without its CR LF. Returns whether it is an end record.
bool CheckRecord(const std::string& file, std::string_view line) {
    std::string bytes;
    if (line.size() > 2 && line[0] == ':' && RecordBytes(line.substr(1), bytes)) {
        auto count = static_cast<uint8_t>(bytes[0]);
        auto type = static_cast<uint8_t>(bytes[3]);
        if (bytes.size() != count + 5u || count > 16 || type > 1 || (type == 1 && count != 0))
            Fail(file, "malformed Intel record");
        if (Sum(bytes) % 256 != 0) Fail(file, "wrong Intel checksum");
        return type == 1;
    }
    if (line.size() > 2 && line[0] == 'S' && (line[1] == '1' || line[1] == '9') &&
        RecordBytes(line.substr(2), bytes)) {
        auto count = static_cast<uint8_t>(bytes[0]);
        if (bytes.size() != count + 1u || count < 3 || count > 19 || (line[1] == '9' && count != 3))
            Fail(file, "malformed S-record");
        if (Sum(bytes) % 256 != 255) Fail(file, "wrong S-record checksum");
        return line[1] == '9';
    }
    Fail(file, "a line that is no object record");
}

// Lines end in CR LF; empty lines are allowed (a segment file starts with
// one); the last record is an end record.
std::string CheckObjectFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string file = path.filename().string();
    bool ended = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) Fail(file, "a line without CR LF");
        std::string_view line(text.data() + start, end - start);
        if (!line.empty()) ended = CheckRecord(file, line);
        start = end + 2;
    }
    if (!ended) Fail(file, "no end record at the end");
    return text;
}

// The object files of a run, by name.
using ObjectFiles = std::map<std::string, std::string>;

// Checks the files that a run left and returns its object files.
ObjectFiles CheckRunFiles() {
    ObjectFiles objects;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(workDir, ignored)) {
        std::string name = entry.path().filename().string();
        std::string_view extension =
            std::string_view(name).substr(name.size() - std::min<size_t>(name.size(), 4));
        // Only the source and the outputs: no temporary or pending file.
        if (name != "FUZZ.ASM" && name != kIncluded && extension != ".OBJ" && extension != ".SEG" &&
            extension != ".LST" && extension != ".sym")
            Fail(name, "left behind");
        if (extension == ".OBJ" || extension == ".SEG")
            objects[name] = CheckObjectFile(entry.path());
    }
    return objects;
}

// Removes every file but the sources.
void EmptyWorkDirButSource() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(workDir, ignored))
        if (entry.path().filename() != "FUZZ.ASM" && entry.path().filename() != kIncluded)
            std::filesystem::remove_all(entry.path(), ignored);
}

ObjectFiles Assemble(const char* commandLine) {
    std::string text(commandLine);
    char* argv[] = {text.data(), nullptr};
    RunProgram(1, argv);
    ObjectFiles objects = CheckRunFiles();
    EmptyWorkDirButSource();
    return objects;
}

bool WriteFile(const char* name, const uint8_t* data, size_t size) {
    std::FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

bool WriteSource(const uint8_t* data, size_t size) {
    std::error_code ignored;
    std::filesystem::remove(kIncluded, ignored);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = bytes.find("\x1a\x1a");
    if (split != std::string_view::npos &&
        !WriteFile(kIncluded, data + split + 2, size - split - 2))
        return false;
    return WriteFile("FUZZ.ASM", data, size);
}

// The fuzzer's own arguments with every path made absolute, since the
// process changes its directory before the fuzzer reads them: corpus
// directories, input files and the path flags.
std::vector<std::string> absoluteArguments;
std::vector<char*> argumentPointers;

std::string Absolute(const std::string& path) {
    std::error_code ignored;
    std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
    return absolute.empty() ? path : absolute.string();
}

void MakePathsAbsolute(int* argc, char*** argv) {
    constexpr std::string_view kPathFlags[] = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="};
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0 && !argument.empty() && argument[0] != '-') argument = Absolute(argument);
        for (std::string_view flag : kPathFlags) {
            if (argument.starts_with(flag) && argument.size() > flag.size())
                argument = std::string(flag) + Absolute(argument.substr(flag.size()));
        }
        absoluteArguments.push_back(argument);
    }
    for (std::string& argument : absoluteArguments) argumentPointers.push_back(argument.data());
    argumentPointers.push_back(nullptr);
    *argv = argumentPointers.data();
}

}  // namespace

// The run's temporary files go to the current directory: give the process a
// directory of its own once, and keep the console text out of the fuzzer's.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    MakePathsAbsolute(argc, argv);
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
    ObjectFiles listed = Assemble("FUZZ");
    // The listing switch changes nothing in the object output.
    if (Assemble("-LFUZZ") != listed) Fail("FUZZ.OBJ", "differs with the listing off");
    return 0;
}
