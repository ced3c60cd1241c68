// --deps: the make rule of the run, written as one of its outputs.
#include <string>
#include <string_view>

#include "base/failure.h"
#include "host/host.h"
#include "pass2/pass2.h"
#include "state/asm_state.h"

// The extension is cut only when the last dot comes after the last folder separator (slash,
// backslash or colon). For example, "out/prog.obj" gives "out/prog.d", while "v1.2/prog" keeps its
// dot and gives "v1.2/prog.d".
std::string DepsFileName(std::string_view objectName) {
    const size_t dot = objectName.rfind('.');
    const size_t folder = objectName.find_last_of("/\\:");
    std::string name(objectName);
    if (dot != std::string_view::npos && (folder == std::string_view::npos || dot > folder))
        name.resize(dot);
    return name + ".d";
}

std::string MakeEscaped(std::string_view path) {
    std::string escaped;
    for (char c : path) {
        if (c == '$') {
            escaped += "$$";
            continue;
        }
        if (c == ' ' || c == '\t' || c == '#') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Builds one rule: every output path as a target, a colon, then every source file as a
// prerequisite.
void WriteDepsFile(AsmState& state) {
    std::string text;
    for (const std::string& target : host::OutputPaths()) {
        if (!text.empty()) text += ' ';
        text += MakeEscaped(target);
    }
    text += ':';
    const std::vector<SourceFile>& files = state.sources.files;
    for (const SourceFile& file : files) {
        text += ' ';
        text += MakeEscaped(file.path);
    }
    text += '\n';
    // An included file that is gone makes no rule fail: each one is a
    // target without prerequisites.
    for (size_t i = 1; i < files.size(); ++i) {
        text += '\n';
        text += MakeEscaped(files[i].path);
        text += ":\n";
    }
    // Creating, writing or closing the file ends the run through StopOnFileFailure, and a short
    // write counts as a failure.
    const std::string name = DepsFileName(state.names.objectName.View());
    host::File file;
    if (!host::CreateForWriting(file, name)) StopOnFileFailure(FileAction::CreateFile, name);
    if (host::WriteBlock(file, text.data(), text.size()) != static_cast<long>(text.size()))
        StopOnFileFailure(FileAction::WriteFile, name);
    if (!host::Close(file)) StopOnFileFailure(FileAction::CloseFile, name);
}
