// The start of a run: the symbol table, the segments, the state of pass 1,
// the record and expression streams and the listing as a new run starts,
// and the source at its first byte.
#include "base/kinds.h"
#include "pass1/pass1.h"
#include "source/reader.h"
#include "source/source_stack.h"
#include "symbols/segments.h"
#include "symbols/symbol.h"

namespace {

// The pass-1 state of the statement processor, the record and expression
// streams and the listing, as a new run starts.
void ResetPassOneState(AsmState& state) {
    PassOneState& pass1 = state.pass1;
    pass1.locationCounter = 0;
    pass1.lineAddress = 0;
    state.lineCount = 0;
    pass1.labelCount = 0;
    state.diagnostics.errorCount = 0;
    pass1.echoPassOne = true;
    pass1.previousLineListed = true;
    pass1.dataContinuation = false;
    pass1.nextLineRecordType = Record::LineListed;
    state.records.startAddress = 0;
    state.records.position = 0;
    state.records.created = false;
    state.records.readExhausted = false;
    state.expr.exprCount = 0;
    state.expr.exprStart = 0;
    state.expr.exprFileCreated = false;
    state.expr.exprFileExhausted = true;
    state.expr.exprFailed = false;
    state.listing.lineOnPage = 0;
    state.listing.titleText.Clear();
    state.sourceEnded = false;
}

// The names of --define, equates before the first line.
void DefineCommandLineNames(AsmState& state) {
    for (const DefinedName& defined : state.options.longOptions.defines) {
        Symbol* symbol = LookupSymbol(state.symbols, defined.name);
        symbol->defined = true;
        symbol->known = true;
        symbol->kind = Kind::UserSymbol;
        symbol->value = defined.value;
        symbol->redefinable = false;
        symbol->listed = true;
    }
}

}  // namespace

void InitRun(AsmState& state) {
    InitSymbolTable(state.symbols);
    ResetSegments(state);
    ResetPassOneState(state);
    ResetConditions(state);
    DefineCommandLineNames(state);
    ResetSources(state);
    state.reader.column = 1;
    RestartSource(state, false);
}
