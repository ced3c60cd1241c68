// The stack of sources (see source_stack.h).
#include "source/source_stack.h"

#include <utility>

#include "base/failure.h"
#include "source/reader.h"

namespace {

// Pushes the current source's reader, file, include depth and text as a new saved record. The
// returned reference points into the vector and is invalidated by the next push that reallocates
// it.
SavedSource& PushCurrent(AsmState& state) {
    SourceStack& sources = state.sources;
    SavedSource& saved = sources.saved.emplace_back();
    saved.reader = state.reader;
    saved.file = sources.currentFile;
    saved.includeDepth = sources.includeDepth;
    saved.text = sources.currentText;
    return saved;
}

// The reader at the start of a new source. Every line but the main source's
// first counts its columns from 0 at its first byte.
void StartReader(AsmState& state) {
    // In pass 1, reading the first byte may already count a column; setting it back to 0
    // afterwards gives that byte column 0.
    RestartSource(state, false);
    state.reader.column = 0;
}

}  // namespace

void ResetSources(AsmState& state) {
    SourceStack& sources = state.sources;
    sources.saved.clear();
    sources.files.clear();
    sources.texts.clear();
    sources.currentFile = 0;
    sources.includeDepth = 0;
    sources.currentText = -1;
    sources.lineBase = 0;
    sources.pendingKind = PendingSource::None;
    // Closes an .INCLUDE file that a line opened but never entered.
    host::Close(sources.pendingHandle);
    sources.endDirective = false;
    // The path is looked up only once; a path already set is kept.
    if (state.sourcePath.empty())
        state.sourcePath = host::FindExisting(state.names.sourceName.View());
    // The main source becomes file 0 with its device and inode, so currentFile 0 always means the
    // main file.
    SourceFile& main = sources.files.emplace_back();
    main.path = state.sourcePath;
    host::FileIdentity(state.reader.file, main.device, main.inode);
}

SavedSource& EnterFileSource(AsmState& state, int32_t fileIndex, host::File& opened) {
    SavedSource& saved = PushCurrent(state);
    // LeaveSource closes and restores the reader only when this flag is set.
    saved.readerReplaced = opened.IsOpen();
    state.sources.currentFile = fileIndex;
    state.sources.currentText = -1;
    ++state.sources.includeDepth;
    if (saved.readerReplaced) {
        state.reader.file = std::move(opened);
        // The caller's handle is emptied, leaving the reader as the file's only holder.
        opened = host::File{};
        state.reader.textIndex = -1;
        StartReader(state);
    }
    return saved;
}

SavedSource& EnterTextSource(AsmState& state, uint32_t textIndex, bool read) {
    SavedSource& saved = PushCurrent(state);
    saved.readerReplaced = read;
    // currentFile and includeDepth stay as they were, so a text counts as part of the file it was
    // entered from.
    state.sources.currentText = static_cast<int32_t>(textIndex);
    if (read) {
        state.reader.file = host::File{};
        state.reader.textIndex = static_cast<int32_t>(textIndex);
        state.reader.textPosition = 0;
        StartReader(state);
    }
    return saved;
}

void LeaveSource(AsmState& state) {
    SourceStack& sources = state.sources;
    if (sources.saved.empty()) return;
    SavedSource& saved = sources.saved.back();
    if (saved.readerReplaced) {
        if (!host::Close(state.reader.file))
            StopOnFileFailure(FileAction::CloseFile, state.reader.file.name);
        // The reader resumes from its saved buffer and position, without reading the file again.
        state.reader = saved.reader;
    }
    sources.currentFile = saved.file;
    sources.includeDepth = saved.includeDepth;
    sources.currentText = saved.text;
    // Popped last, since `saved` refers to this element.
    sources.saved.pop_back();
}

void UnwindSources(AsmState& state) {
    while (!state.sources.saved.empty()) LeaveSource(state);
}

std::string_view IncludedFileName(const AsmState& state) {
    // Also empty for a text entered from the main file.
    if (state.sources.currentFile == 0) return {};
    return CurrentSourcePath(state);
}
