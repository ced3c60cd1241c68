// .INCLUDE in pass 1: the search for the file, the checks on it, and the
// switches of the source at the end of a line and at the end of a source,
// with the records that let pass 2 follow them.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/kinds.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/scanner.h"
#include "source/source_stack.h"
#include "state/asm_state.h"

namespace {

// The directory part of a path with its '/', empty for a bare name.
std::string_view DirectoryOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

// The first place where `written` names a file: beside the current file,
// then in each --include-dir in order (an absolute name only as it is). A
// directory there does not stop the search; anything else that is not a
// regular file does.
ErrorCode FindIncludedFile(const AsmState& state, std::string_view written, std::string& found) {
    // No file has an empty name or a NUL byte (a string escape) in it.
    if (written.empty() || written.find('\0') != std::string_view::npos)
        return ErrorCode::IncludeNotFound;
    const std::string name = host::HostPath(written);
    std::vector<std::string> places;
    if (name.starts_with('/')) {
        places.push_back(name);
    } else {
        places.push_back(std::string(DirectoryOf(CurrentSourcePath(state))) + name);
        for (const std::string& dir : state.options.longOptions.includeDirs)
            places.push_back(dir.ends_with('/') ? dir + name : dir + '/' + name);
    }
    for (const std::string& place : places) {
        switch (host::KindOfPath(place)) {
            case host::PathKind::Regular:
                found = host::FindExisting(place);
                return ErrorCode{};
            case host::PathKind::Other:
                return ErrorCode::IncludeNotRegular;
            default:
                break;
        }
    }
    return ErrorCode::IncludeNotFound;
}

bool SameFile(const SourceFile& file, uint64_t device, uint64_t inode) {
    return file.device == device && file.inode == inode;
}

// True when the file is the current file or one of those that include it.
bool IsBeingRead(const AsmState& state, uint64_t device, uint64_t inode) {
    const SourceStack& sources = state.sources;
    auto reading = [&](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < sources.files.size() &&
               SameFile(sources.files[static_cast<size_t>(index)], device, inode);
    };
    if (reading(sources.currentFile)) return true;
    for (const SavedSource& saved : sources.saved)
        if (reading(saved.file)) return true;
    return false;
}

// The index of the file in the run's table, added when it is new.
int32_t FileIndex(AsmState& state, const std::string& path, uint64_t device, uint64_t inode) {
    std::vector<SourceFile>& files = state.sources.files;
    for (size_t i = 0; i < files.size(); ++i)
        if (SameFile(files[i], device, inode)) return static_cast<int32_t>(i);
    files.push_back(SourceFile{path, device, inode});
    return static_cast<int32_t>(files.size() - 1);
}

// Opens the file that `written` names as the pending source; a diagnostic
// code when it cannot be included.
ErrorCode OpenIncludedFile(AsmState& state, std::string_view written) {
    SourceStack& sources = state.sources;
    if (sources.includeDepth >= kMaxIncludeDepth) return ErrorCode::IncludeTooDeep;
    std::string path;
    if (const ErrorCode problem = FindIncludedFile(state, written, path); problem != ErrorCode{})
        return problem;
    host::File file;
    const host::OpenResult opened = host::OpenForReading(file, path);
    if (opened == host::OpenResult::NotRegular) return ErrorCode::IncludeNotRegular;
    uint64_t device = 0, inode = 0;
    if (opened != host::OpenResult::Opened || !host::FileIdentity(file, device, inode)) {
        host::Close(file);
        return ErrorCode::IncludeCannotOpen;
    }
    if (IsBeingRead(state, device, inode)) {
        host::Close(file);
        return ErrorCode::IncludeItself;
    }
    sources.pendingFile = FileIndex(state, path, device, inode);
    sources.pendingHandle = std::move(file);
    return ErrorCode{};
}

void WriteEnterRecord(AsmState& state, uint8_t type, uint32_t index) {
    WriteRecord(state, type, state.options.listingOn ? 1 : 0, index >> 24, (index >> 16) & 0xFF,
                (index >> 8) & 0xFF, index & 0xFF);
}

}  // namespace

// .INCLUDE "file": the file found and opened now, diagnosed on this line
// when it cannot be; it becomes the source once this line is finished.
void DoInclude(AsmState& state) {
    DefineLineLabels(state, false);
    NextToken(state);
    if (state.token.kind != Kind::String) {
        ReportError(state, ErrorCode::ImproperElement, state.reader.column);
        if (state.token.kind != Kind::EndOfLine && state.token.kind != Kind::EndOfSource)
            NextToken(state);
        return;
    }
    const uint8_t column = state.token.column;
    const std::string written(state.token.text.View());
    NextToken(state);
    // The line's leftover check, made here: the line must end before the
    // switch of sources holds the line loop.
    if (state.token.kind != Kind::EndOfLine && !state.sourceEnded) {
        ReportError(state, ErrorCode::UnnecessaryExpressions, state.reader.column);
        while (state.token.kind != Kind::EndOfLine && !state.sourceEnded) ScanToken(state);
    }
    if (const ErrorCode problem = OpenIncludedFile(state, written); problem != ErrorCode{}) {
        ReportError(state, problem, column);
        return;
    }
    state.sources.pendingKind = PendingSource::File;
    state.sourceEnded = true;
}

void RequestTextSource(AsmState& state, uint32_t textIndex) {
    state.sources.pendingKind = PendingSource::Text;
    state.sources.pendingText = textIndex;
    state.sourceEnded = true;
}

void EnterPendingSource(AsmState& state) {
    SourceStack& sources = state.sources;
    const uint32_t lineBase = sources.lineBase;
    SavedSource* saved;
    if (sources.pendingKind == PendingSource::File) {
        WriteEnterRecord(state, Record::EnterFile, static_cast<uint32_t>(sources.pendingFile));
        saved = &EnterFileSource(state, sources.pendingFile, sources.pendingHandle);
    } else {
        WriteEnterRecord(state, Record::EnterText, sources.pendingText);
        saved = &EnterTextSource(state, sources.pendingText);
    }
    sources.pendingKind = PendingSource::None;
    saved->lineBase = lineBase;
    saved->linesAtEntry = state.lineCount;
    sources.lineBase = state.lineCount;
    state.sourceEnded = false;
}

// Called as an included file or a text ends, after its last line: a
// diagnostic reported here is one of the source's end, reported against its
// last line. Nothing is checked here yet.
void EndOfIncludedSource(AsmState& /*state*/) {}

void LeaveEndedSource(AsmState& state) {
    SourceStack& sources = state.sources;
    EndOfIncludedSource(state);
    if (state.diagnostics.errorCount > 0) {
        ReportDiagnosticsOfLine(state, state.lineCount - sources.lineBase);
        state.diagnostics.errorCount = 0;
    }
    WriteRecordByte(state, Record::LeaveSource);
    const SavedSource& saved = sources.saved.back();
    sources.lineBase = saved.lineBase + (state.lineCount - saved.linesAtEntry);
    LeaveSource(state);
    state.sourceEnded = false;
}
