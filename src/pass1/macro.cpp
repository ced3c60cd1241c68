// Macros in pass 1: .MACRO reads a definition's body without assembling it,
// a call makes the body's expansion a text of the run and enters it after
// the call's line, .LOCAL and a stray .ENDM are checked where they stand.
#include <string>
#include <string_view>
#include <vector>

#include "base/kinds.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/macro_text.h"
#include "source/scanner.h"
#include "source/source_runs.h"
#include "state/asm_state.h"
#include "symbols/symbol.h"

namespace {

bool AtLineEnd(const AsmState& state) {
    return state.token.kind == Kind::EndOfLine || state.token.kind == Kind::EndOfSource;
}

// The token is a name (any name: a parameter may be spelled as a register).
bool TokenIsName(const AsmState& state) {
    const Symbol* symbol = state.token.symbol;
    return symbol != nullptr && state.token.kind != Kind::Label && symbol->name == state.token.name;
}

// The rest of the line is left over: reported once, passed over to the line
// end (which stays this line's).
void RejectLeftover(AsmState& state) {
    if (AtLineEnd(state)) return;
    ReportError(state, ErrorCode::UnnecessaryExpressions, state.reader.column);
    while (!AtLineEnd(state)) ScanToken(state);
}

// .MACRO name [param[, param ...]]: a new name becomes the macro's; the
// lines up to .ENDM are its body (read once this line is finished).
void DoMacro(AsmState& state) {
    MacroState& macros = state.macros;
    DefineLineLabels(state, false);
    NextToken(state);
    int32_t index = -1;
    // A name's value holds the index: 65536 macros at most.
    if (!TokenIsName(state) || macros.definitions.size() > UINT16_MAX) {
        ReportError(state, ErrorCode::ImproperElement, state.token.column);
    } else if (state.token.kind != Kind::Undefined) {
        ReportError(state, ErrorCode::RedefineSymbol, state.token.column);
        NextToken(state);
    } else {
        Symbol& name = *state.token.symbol;
        index = static_cast<int32_t>(macros.definitions.size());
        macros.definitions.emplace_back().name = name.name;
        name.kind = Kind::MacroName;
        name.value = static_cast<int16_t>(static_cast<uint16_t>(index));
        name.defined = true;
        name.known = true;
        name.redefinable = false;
        NextToken(state);
    }
    if (index >= 0) {
        std::vector<Name8>& parameters = macros.definitions[static_cast<size_t>(index)].parameters;
        while (!AtLineEnd(state)) {
            if (!TokenIsName(state)) {
                ReportError(state, ErrorCode::ImproperElement, state.token.column);
                break;
            }
            parameters.push_back(state.token.name);
            NextToken(state);
            if (state.token.kind != Kind::Comma) break;
            NextToken(state);
        }
    }
    RejectLeftover(state);
    macros.readingBody = true;
    macros.bodyDefinition = index;
    state.sourceEnded = true;  // the line loop halts for the body
}

// .LOCAL name[, name ...]: its names were given their spellings when the
// body was expanded; outside an expansion it has no place.
void DoLocal(AsmState& state) {
    DefineLineLabels(state, false);
    if (state.sources.currentText < 0) {
        ReportError(state, ErrorCode::LocalOutsideMacro, state.token.column);
        SkipRestOfLine(state);
        return;
    }
    NextToken(state);
    while (!AtLineEnd(state)) {
        if (!TokenIsName(state)) {
            ReportError(state, ErrorCode::ImproperElement, state.token.column);
            SkipRestOfLine(state);
            return;
        }
        NextToken(state);
        if (state.token.kind != Kind::Comma) break;
        NextToken(state);
    }
}

void DoStrayEndm(AsmState& state) {
    DefineLineLabels(state, false);
    ReportError(state, ErrorCode::StrayEndm, state.token.column);
    NextToken(state);
}

// The number of expansions being read, the current one included.
int ExpansionDepth(const AsmState& state) {
    int depth = state.sources.currentText >= 0 ? 1 : 0;
    for (const SavedSource& saved : state.sources.saved) depth += saved.text >= 0 ? 1 : 0;
    return depth;
}

// After a call refused for the depth or the size of the expansions: every
// expansion being read ends with the current line, so that a macro that
// calls itself, however often, stops at the first refusal with one
// diagnostic. The rest of each is not assembled.
void CutOffExpansions(AsmState& state) {
    if (state.reader.textIndex >= 0) state.reader.currentChar = kEndMark;
    for (SavedSource& saved : state.sources.saved)
        if (saved.reader.textIndex >= 0) saved.reader.currentChar = kEndMark;
}

// A call: the rest of the line, read as it stands, gives the arguments; the
// expansion becomes the source once this line is finished.
void CallMacro(AsmState& state) {
    MacroState& macros = state.macros;
    const uint8_t column = state.token.column;
    const auto index = static_cast<uint16_t>(state.token.symbol->value);
    DefineLineLabels(state, false);
    std::string rest;
    ConsumeSpan<LineTextRun>(state, [&rest](const uint8_t* bytes, size_t count) {
        rest.append(reinterpret_cast<const char*>(bytes), count);
    });
    NextToken(state);  // the line end
    if (ExpansionDepth(state) >= kMaxMacroDepth) {
        ReportError(state, ErrorCode::MacroTooDeep, column);
        CutOffExpansions(state);
        return;
    }
    const MacroDefinition& definition = macros.definitions[index];
    const std::vector<std::string> arguments = SplitArguments(rest);
    if (arguments.size() > definition.parameters.size())
        ReportError(state, ErrorCode::UnnecessaryExpressions, column);
    std::vector<Replacement> replacements;
    for (size_t i = 0; i < definition.parameters.size(); ++i)
        replacements.push_back(
            {definition.parameters[i], i < arguments.size() ? arguments[i] : "", false});
    for (const Name8& local : definition.locals)
        replacements.push_back({local, LocalSpelling(macros.localSerial++), true});
    std::string text;
    if (!ExpandBody(definition.body, replacements, text)) {
        ReportError(state, ErrorCode::MacroMarkChar, column);
        return;
    }
    if (text.empty()) return;
    if (text.size() + kExpansionOverhead > kMaxExpansionBytes - macros.expansionBytes) {
        ReportError(state, ErrorCode::MacroTooLarge, column);
        CutOffExpansions(state);
        return;
    }
    macros.expansionBytes += text.size() + kExpansionOverhead;
    MacroExpansion expansion;
    expansion.macro = static_cast<uint32_t>(index);
    if (const MacroExpansion* outer = CurrentExpansion(state)) {
        expansion.callLine = outer->callLine;
        expansion.callFile = outer->callFile;
    } else {
        expansion.callLine = state.lineCount + 1 - state.sources.lineBase;
        expansion.callFile = state.sources.currentFile;
    }
    std::vector<std::string>& texts = state.sources.texts;
    texts.push_back(std::move(text));
    macros.expansions.resize(texts.size());
    macros.expansions.back() = expansion;
    RequestTextSource(state, static_cast<uint32_t>(texts.size() - 1));
}

// The kind of a line's first word, without creating a symbol for it.
uint8_t KindOfWord(AsmState& state, const RawLineStart& start) {
    if (!start.hasWord) return Kind::Undefined;
    const Symbol* symbol = FindSymbol(state.symbols, start.word.name);
    return symbol == nullptr ? Kind::Undefined : symbol->kind;
}

// The .ENDM line that ends a definition: its labels are defined as on any
// directive's line; nothing but a comment may follow the word.
void EndDefinitionLine(AsmState& state, const RawLineStart& start, std::string_view line) {
    PassOneState& p1 = state.pass1;
    p1.labelCount = 0;
    p1.lineAddress = p1.locationCounter;
    p1.lineRecordType = p1.nextLineRecordType;
    for (const PlacedName& label : start.labels) {
        state.token.name = label.name;
        state.token.column = label.column;
        RecordLabel(state);
    }
    DefineLineLabels(state, false);
    size_t i = start.rest;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] != ';' && line[i] != '\r' && line[i] != '\n' &&
        line[i] != '\f' && static_cast<uint8_t>(line[i]) >= 32)
        ReportError(state, ErrorCode::UnnecessaryExpressions, static_cast<uint8_t>(i + 1));
    EndRawLine(state, false);
}

}  // namespace

void ProcessMacroStatement(AsmState& state) {
    switch (state.token.kind) {
        case Kind::Macro:
            DoMacro(state);
            break;
        case Kind::Endm:
            DoStrayEndm(state);
            break;
        case Kind::Local:
            DoLocal(state);
            break;
        case Kind::MacroName:
            CallMacro(state);
            break;
        default:
            break;
    }
}

void ReadMacroBody(AsmState& state) {
    MacroState& macros = state.macros;
    macros.readingBody = false;
    state.sourceEnded = false;
    MacroDefinition* definition =
        macros.bodyDefinition >= 0 ? &macros.definitions[static_cast<size_t>(macros.bodyDefinition)]
                                   : nullptr;
    int nesting = 0;  // definitions inside the body, which are part of it
    std::string line;
    for (;;) {
        if (state.reader.currentChar == kEndMark) {
            // The source ends inside the body: reported against its last line.
            ReportError(state, ErrorCode::MacroNotClosed, 0);
            ReportDiagnosticsOfLine(state, state.lineCount - state.sources.lineBase);
            state.diagnostics.errorCount = 0;
            return;
        }
        line.clear();
        ReadRawLine(state, line);
        const RawLineStart start = ReadRawLineStart(line);
        const uint8_t kind = KindOfWord(state, start);
        if (kind == Kind::Endm && nesting == 0) {
            EndDefinitionLine(state, start, line);
            return;
        }
        if (kind == Kind::Macro) ++nesting;
        if (kind == Kind::Endm) --nesting;
        if (definition != nullptr) {
            // A .LOCAL line's names are given spellings in each expansion;
            // a faulty list is reported where the line is expanded.
            if (kind == Kind::Local && nesting == 0) {
                size_t bad = 0;
                ReadNameList(std::string_view(line).substr(start.rest), definition->locals, bad);
            }
            definition->body += line;
        }
        EndRawLine(state, true);
    }
}
