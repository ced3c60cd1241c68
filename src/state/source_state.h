// The state of the source reader (bytes through an 8 KiB block buffer) and
// the current token of pass 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/text.h"
#include "host/host.h"

struct Symbol;

constexpr uint8_t kEndMark = 26;  // Ctrl-Z: the end of the source

constexpr size_t kSourceBlock = 8192;  // bytes per block read

struct SourceReader {
    host::File file;
    // The block, and behind its last byte (at blockLength) the end mark 26 as
    // a sentinel that ends every run of scanned characters; 8 bytes of room
    // behind the block let a run be searched a word at a time.
    std::array<uint8_t, kSourceBlock + 8> buffer{};
    uint16_t blockLength = 0;
    uint16_t readPosition = 0;
    bool exhausted = false;          // the file has no further block
    uint8_t currentChar = kEndMark;  // the byte being looked at
    uint8_t column = 0;              // wraps at 256; counted in pass 1 only
    // A text held by the run (SourceStack::texts) instead of a file: its
    // index, and the place of its next block; -1 for a file.
    int32_t textIndex = -1;
    size_t textPosition = 0;
};

// Included files nest to this depth (the main source is depth 0).
constexpr int kMaxIncludeDepth = 32;

// A file the run has opened as a source, in the table that pass 1 fills and
// pass 2 reopens by index (the main source is file 0). Each file is in it
// once, by its identity.
struct SourceFile {
    std::string path;  // the path as opened on this host, for messages and --deps
    uint64_t device = 0;
    uint64_t inode = 0;
};

// A source below the current one: the reader exactly as it was left, with
// what each pass keeps of its own for it.
struct SavedSource {
    SourceReader reader;
    // The file of the saved source, as SourceStack::currentFile.
    int32_t file = 0;
    // The source above it was read (the reader held is this one's).
    bool readerReplaced = false;
    // Pass 2: the listing marks where the source above begins and ends.
    bool marked = false;
    int includeDepth = 0;
    // Pass 1: the conditional levels open when the source above it was
    // entered; a level that source opens must close in it.
    uint32_t conditionDepth = 0;
    // The text of the saved source, as SourceStack::currentText.
    int32_t text = -1;
    // Pass 1: the saved source's lineBase, and the run's line count when the
    // source above it was entered.
    uint32_t lineBase = 0;
    uint32_t linesAtEntry = 0;
    // Pass 2: the listing's line number of the saved source.
    std::array<char, 8> lineNumberText{};
    std::array<char, 8> previousLineNumberText{};
    uint32_t lineNumberWraps = 0;
};

enum class PendingSource : uint8_t { None, File, Text };

// The sources of a run: the current one is AsmState::reader; those it
// interrupted wait here, the last one entered at the back.
struct SourceStack {
    std::vector<SourceFile> files;
    std::vector<std::string> texts;  // the texts that a source may be read from
    std::vector<SavedSource> saved;
    // The file of the current source (for a text, the file it was entered
    // from), and the count of files entered and not left.
    int32_t currentFile = 0;
    int includeDepth = 0;
    int32_t currentText = -1;  // the index of the current source in texts, -1 for a file
    // Pass 1: the current source's line number is AsmState::lineCount + 1 -
    // lineBase (0 for the main source).
    uint32_t lineBase = 0;
    // Pass 1: the source that a line brings in (a .INCLUDE's file, open in
    // pendingHandle, or a text); it becomes the source once that line is
    // finished (AsmState::sourceEnded holds the line loop until then).
    PendingSource pendingKind = PendingSource::None;
    int32_t pendingFile = 0;
    uint32_t pendingText = 0;
    host::File pendingHandle;
    bool endDirective = false;  // .END was met: no source goes on
};

// The one current token of pass 1; a plain value, copied to keep labels.
struct Token {
    Name8 name;
    uint8_t kind = 0;
    int16_t value = 0;
    Symbol* symbol = nullptr;
    uint8_t column = 0;
    CountedString<255> text;
};
