/*
 * Implements TestRun and the stream helpers. The constructor discards pending outputs, creates a
 * unique temporary directory, makes it the working directory, writes the source as PROG.ASM and
 * fills in the PROG.* file names before building the AsmState. The destructor closes the state's
 * four files, discards outputs again, restores the previous directory and deletes the temporary
 * tree, ignoring failures. StreamSize and StreamBytes read an open descriptor through fstat and
 * pread.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "symbols/segments.h"
#include "pass1/pass1.h"

TestRun::TestRun(std::string_view source) {
    host::DiscardOutputs();
    previousDir_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "asm48-unit-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the created directory's path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    std::ofstream(dir_ / "PROG.ASM", std::ios::binary) << source;
    names_.sourceName.Assign("PROG.ASM");
    names_.baseName.Assign("PROG");
    names_.listName.Assign("PROG.LST");
    names_.objectName.Assign("PROG.OBJ");
    names_.symName.Assign("PROG.sym");
    options_.parsingCommandLine = false;
    state_ = std::make_unique<AsmState>(options_, names_);
}

TestRun::~TestRun() {
    if (state_) {
        // The state's files are closed before the directory that holds them is removed.
        host::Close(state_->reader.file);
        host::Close(state_->records.file);
        host::Close(state_->expr.expressionFile);
        host::Close(state_->listing.listingFile);
    }
    host::DiscardOutputs();
    std::error_code ignored;
    // The error_code overloads keep these calls from throwing inside a destructor.
    std::filesystem::current_path(previousDir_, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

AsmState& TestRun::OpenSource() {
    if (host::OpenForReading(state_->reader.file, names_.sourceName.View()) !=
        host::OpenResult::Opened)
        throw std::runtime_error("cannot open the test source");
    state_->inPassOne = true;
    return *state_;
}

AsmState& TestRun::Start() {
    InitRun(OpenSource());
    return *state_;
}

uintmax_t StreamSize(const host::File& file) {
    struct stat info;
    // A closed file or a failed fstat yields 0, so StreamBytes then returns an empty string.
    if (!file.IsOpen() || fstat(file.fd, &info) != 0) return 0;
    return static_cast<uintmax_t>(info.st_size);
}

std::string StreamBytes(const host::File& file) {
    std::string bytes(StreamSize(file), '\0');
    // pread at offset 0 leaves the descriptor's offset alone; a short read shrinks the string, and
    // an error empties it.
    ssize_t got = bytes.empty() ? 0 : pread(file.fd, bytes.data(), bytes.size(), 0);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
}

std::vector<std::string> EntriesOf(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
