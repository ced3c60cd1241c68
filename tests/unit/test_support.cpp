#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "symbols/segments.h"

TestRun::TestRun(std::string_view source) {
    previousDir_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "asm48-unit-XXXXXX").string();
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
        host::Close(state_->reader.file);
        host::Close(state_->records.file);
        host::Close(state_->expr.expressionFile);
        host::Close(state_->listing.listingFile);
    }
    std::error_code ignored;
    std::filesystem::current_path(previousDir_, ignored);
    std::filesystem::remove_all(dir_, ignored);
}

AsmState& TestRun::OpenSource() {
    if (!host::OpenForReading(state_->reader.file, names_.sourceName.View()))
        throw std::runtime_error("cannot open the test source");
    state_->inPassOne = true;
    return *state_;
}

AsmState& TestRun::Start() {
    InitRun(OpenSource());
    return *state_;
}
