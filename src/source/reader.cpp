// The source reader: the source file one byte at a time through an 8 KiB
// block buffer, with the end mark 26 supplied for ever once the file is
// exhausted, and the column count of pass 1.
#include "source/reader.h"

#include <algorithm>
#include <cstring>

#include "base/failure.h"
#include "host/host.h"
#include "state/asm_state.h"

namespace {

std::string_view SourceFileName(const AsmState& state) {
    if (!state.reader.file.name.empty()) return state.reader.file.name;
    return state.names.sourceName.View();
}

}  // namespace

// Loads the next block; an exhausted file (or an empty read) yields the
// single byte 26.
void RefillSourceBlock(AsmState& state) {
    SourceReader& reader = state.reader;
    reader.readPosition = 0;
    if (reader.exhausted) {
        reader.buffer[0] = kEndMark;
        reader.buffer[1] = kEndMark;
        reader.blockLength = 1;
        return;
    }
    long count;
    if (reader.textIndex >= 0) {
        // A text of the run: its next block, the end mark behind its end.
        const std::string& text = state.sources.texts[static_cast<size_t>(reader.textIndex)];
        const size_t rest = text.size() - std::min(reader.textPosition, text.size());
        const size_t taken = std::min(rest, kSourceBlock);
        std::memcpy(reader.buffer.data(), text.data() + reader.textPosition, taken);
        reader.textPosition += taken;
        count = static_cast<long>(taken);
    } else {
        count = host::ReadBlock(reader.file, reader.buffer.data(), kSourceBlock);
    }
    if (count < 0) StopOnFileFailure(FileAction::Read, SourceFileName(state));
    if (count < static_cast<long>(kSourceBlock)) reader.exhausted = true;
    if (count == 0) {
        reader.buffer[0] = kEndMark;
        count = 1;
    }
    reader.blockLength = static_cast<uint16_t>(count);
    reader.buffer[static_cast<size_t>(count)] = kEndMark;  // the sentinel
}

void RestartSource(AsmState& state, bool reopen) {
    SourceReader& reader = state.reader;
    if (reopen && !host::Rewind(reader.file))
        StopOnFileFailure(FileAction::Reset, SourceFileName(state));
    reader.blockLength = 0;
    reader.readPosition = 0;
    reader.exhausted = false;
    NextChar(state);
}
