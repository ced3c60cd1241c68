// The instruction encoder: turns one 8048 instruction statement into records.
//
// The dispatcher picks one of twenty-two encoding procedures from the opcode
// table and defines the line's labels before it runs. Every procedure reads
// its operands through the two check idioms (Requires: stop with nothing
// written; Expects: report and go on as if the operand had been there), and
// writes either the whole instruction or nothing; the opcode of each form
// comes from the mnemonic's row. An operand whose value is not yet known
// leaves its expression kept for pass 2 and is written as a deferred record
// (immediate data, jump within a page, long jump).
#include <array>

#include "base/kinds.h"
#include "expr/expression.h"
#include "pass1/opcode_table.h"
#include "pass1/operand_rules.h"
#include "pass1/pass1.h"
#include "pass1/records.h"
#include "source/scanner.h"
#include "state/asm_state.h"

namespace {

bool AtLevel2(const AsmState& state) { return state.options.machineLevel == 2; }

bool Is(const AsmState& state, uint8_t kind) { return state.token.kind == kind; }

void Report(AsmState& state, ErrorCode code) { ReportError(state, code, state.reader.column); }

// The register, port or bit number carried by an operand word.
int WordValue(const AsmState& state) {
    return state.token.symbol != nullptr ? state.token.symbol->value : 0;
}

// Takes the number of the current operand word and moves past it.
int TakeWord(AsmState& state) {
    int value = WordValue(state);
    NextToken(state);
    return value;
}

// requires: true and past the token if it is `kind`; else the diagnostic.
bool Requires(AsmState& state, uint8_t kind, ErrorCode code) {
    if (!Is(state, kind)) {
        Report(state, code);
        return false;
    }
    NextToken(state);
    return true;
}

// expects: past the token if it is `kind`; else the diagnostic, not moving.
void Expects(AsmState& state, uint8_t kind, ErrorCode code) {
    if (Is(state, kind)) {
        NextToken(state);
    } else {
        Report(state, code);
    }
}

// Moves past the current token if it is `kind`.
bool Accept(AsmState& state, uint8_t kind) {
    if (!Is(state, kind)) return false;
    NextToken(state);
    return true;
}

void WriteOneByte(AsmState& state, int opcode) {
    WriteRecord(state, Record::Code1, opcode);
    state.pass1.locationCounter += 1;
}

void WriteTwoBytes(AsmState& state, int first, int second) {
    WriteRecord(state, Record::Code2, first, second);
}

void WriteDeferred(AsmState& state, uint8_t type, int opcode) { WriteRecord(state, type, opcode); }

// #data, with the "#" already passed.
void WriteImmediate(AsmState& state, int opcode) {
    state.pass1.locationCounter += 2;
    ExprResult data = ParseExpression(state);
    if (!data.evaluated) {
        WriteDeferred(state, Record::DeferredImmediate, opcode);
        return;
    }
    if (!FitsInByte(data.value)) ReportError(state, ErrorCode::ByteRange, 0);
    WriteTwoBytes(state, opcode, data.value);
}

// A conditional jump or DJNZ: the target must lie in the page of the
// instruction's second byte. The location counter has already moved by 2.
void WritePageJump(AsmState& state, int opcode) {
    ExprResult target = ParseExpression(state);
    if (!target.evaluated) {
        WriteDeferred(state, Record::DeferredPageJump, opcode);
        return;
    }
    auto opcodeAddress = static_cast<uint16_t>(state.pass1.locationCounter - 2);
    if (!TargetInPageAfter(opcodeAddress, target.value)) {
        ReportError(state, ErrorCode::BranchOutOfBounds, 0);
    }
    WriteTwoBytes(state, opcode, target.value);
}

// requires a register word: takes its number and moves past it; else
// ImproperElement.
bool RequireRegister(AsmState& state, int& number) {
    if (!Is(state, Kind::Register)) {
        Report(state, ErrorCode::ImproperElement);
        return false;
    }
    number = TakeWord(state);
    return true;
}

// requires a port word: takes its number and moves past it; else
// ImproperElement.
bool RequirePort(AsmState& state, int& number) {
    if (!Is(state, Kind::Port)) {
        Report(state, ErrorCode::ImproperElement);
        return false;
    }
    number = TakeWord(state);
    return true;
}

// The "@Ri" of a one-byte form: RegisterOutOfRange above R1, then
// base + (n & 1).
void WriteIndirect(AsmState& state, int base, int n) {
    if (n > 1) Report(state, ErrorCode::RegisterOutOfRange);
    WriteOneByte(state, base + (n & 1));
}

bool IsPort(int p, int low, int high) { return p >= low && p <= high; }

// ---------------------------------------------------------------------------
// The encoding procedures. Each is entered with the token on the mnemonic and
// takes the opcodes of its forms from the mnemonic's row.

void EncodeImplied(AsmState& state, const OpcodeForms& forms) {
    WriteOneByte(state, forms.implied);
    NextToken(state);
}

// The second operand after "A,": Rn, @Ri or #data (ADD, ADDC, ANL, ORL, XRL).
void EncodeAccumulatorSource(AsmState& state, const OpcodeForms& forms) {
    if (Is(state, Kind::Register)) {
        int n = TakeWord(state);
        WriteOneByte(state, forms.accFromRegister + n);
    } else if (Accept(state, Kind::At)) {
        int n = 0;
        if (!RequireRegister(state, n)) return;
        WriteIndirect(state, forms.accFromIndirect, n);
    } else if (Accept(state, Kind::Hash)) {
        WriteImmediate(state, forms.accImmediate);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

void EncodeAccumulatorOp(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (!Requires(state, Kind::Acc, ErrorCode::ImproperElement)) return;
    if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
    EncodeAccumulatorSource(state, forms);
}

// ANL and ORL: the accumulator forms, Pp,#data and BUS,#data.
void EncodeLogicOp(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Acc)) {
        if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
        EncodeAccumulatorSource(state, forms);
        return;
    }
    int opcode = 0;
    if (Is(state, Kind::Port)) {
        int p = TakeWord(state);
        if (!IsPort(p, 1, 2)) Report(state, ErrorCode::RegisterOutOfRange);
        opcode = forms.portImmediate + (p & 3);
    } else if (Accept(state, Kind::Bus)) {
        if (forms.busImmediate == 0) Report(state, ErrorCode::MachineLevel);
        opcode = forms.busImmediate;
    } else {
        Report(state, ErrorCode::ImproperElement);
        return;
    }
    if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
    if (!Requires(state, Kind::Hash, ErrorCode::ImproperElement)) return;
    WriteImmediate(state, opcode);
}

// MOV A,src with the "A" passed.
void EncodeMovToAccumulator(AsmState& state, const OpcodeForms& forms) {
    if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
    if (Is(state, Kind::Register)) {
        int n = TakeWord(state);
        WriteOneByte(state, forms.accFromRegister + n);
    } else if (Accept(state, Kind::At)) {
        int n = 0;
        if (!RequireRegister(state, n)) return;
        WriteIndirect(state, forms.accFromIndirect, n);
    } else if (Accept(state, Kind::Hash)) {
        WriteImmediate(state, forms.accImmediate);
    } else if (Accept(state, Kind::Timer)) {
        WriteOneByte(state, forms.accFromTimer);
    } else if (Accept(state, Kind::Psw)) {
        WriteOneByte(state, forms.accFromPsw);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// MOV Rn,A / MOV Rn,#data with the register passed.
void EncodeMovFromRegister(AsmState& state, const OpcodeForms& forms, int n) {
    if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
    if (Accept(state, Kind::Acc)) {
        WriteOneByte(state, forms.registerFromAcc + n);
    } else if (Accept(state, Kind::Hash)) {
        WriteImmediate(state, forms.registerImmediate + n);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// MOV @Ri,A / MOV @Ri,#data with the "@" passed. RegisterOutOfRange comes
// once the "A" or "#" has been passed, before the expression.
void EncodeMovIndirect(AsmState& state, const OpcodeForms& forms) {
    int n = 0;
    if (!RequireRegister(state, n)) return;
    if (!Requires(state, Kind::Comma, ErrorCode::CommaExpected)) return;
    if (Accept(state, Kind::Acc)) {
        WriteIndirect(state, forms.indirectFromAcc, n);
    } else if (Accept(state, Kind::Hash)) {
        if (n > 1) Report(state, ErrorCode::RegisterOutOfRange);
        WriteImmediate(state, forms.indirectImmediate + (n & 1));
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// MOV T,A / PSW,A / STS,A with the first word passed.
void EncodeMovFromAccumulator(AsmState& state, int opcode) {
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
    WriteOneByte(state, opcode);
}

void EncodeMov(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Acc)) {
        EncodeMovToAccumulator(state, forms);
    } else if (Is(state, Kind::Register)) {
        int n = TakeWord(state);
        EncodeMovFromRegister(state, forms, n);
    } else if (Accept(state, Kind::At)) {
        EncodeMovIndirect(state, forms);
    } else if (Accept(state, Kind::Timer)) {
        EncodeMovFromAccumulator(state, forms.timerFromAcc);
    } else if (Accept(state, Kind::Psw)) {
        EncodeMovFromAccumulator(state, forms.pswFromAcc);
    } else if (Accept(state, Kind::Sts)) {
        if (AtLevel2(state)) {
            EncodeMovFromAccumulator(state, forms.stsFromAcc);
        } else {
            Report(state, ErrorCode::MachineLevel);
        }
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// The form of the flag operands C, F0 and F1, or nullptr for another kind.
const uint8_t* FlagForm(const OpcodeForms& forms, uint8_t kind) {
    switch (kind) {
        case Kind::Carry:
            return &forms.onCarry;
        case Kind::F0:
            return &forms.onFlag0;
        case Kind::F1:
            return &forms.onFlag1;
        default:
            return nullptr;
    }
}

// A form the mnemonic lacks (opcode 0) draws ImproperElement and is still
// encoded.
void CheckFormPresent(AsmState& state, int opcode) {
    if (opcode == 0) Report(state, ErrorCode::ImproperElement);
}

// INC, DEC, CLR, CPL and the accumulator-only DA, SWAP, RL, RLC, RR, RRC.
void EncodeSingleOperand(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    const uint8_t* flag = FlagForm(forms, state.token.kind);
    if (Accept(state, Kind::Acc)) {
        WriteOneByte(state, forms.onAcc);
    } else if (Is(state, Kind::Register)) {
        int n = TakeWord(state);
        CheckFormPresent(state, forms.onRegister);
        WriteOneByte(state, forms.onRegister + n);
    } else if (Accept(state, Kind::At)) {
        CheckFormPresent(state, forms.onIndirect);
        int n = 0;
        if (!RequireRegister(state, n)) return;
        WriteIndirect(state, forms.onIndirect, n);
    } else if (flag != nullptr) {
        NextToken(state);
        CheckFormPresent(state, *flag);
        WriteOneByte(state, *flag);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

void EncodeConditionalJump(AsmState& state, const OpcodeForms& forms) {
    state.pass1.locationCounter += 2;
    NextToken(state);
    WritePageJump(state, forms.pageJump);
}

// DJNZ Rn,addr. Without a register the instruction still takes its two
// bytes, with R0 in the register field.
void EncodeDjnz(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    int n = 0;
    if (Is(state, Kind::Register)) {
        n = TakeWord(state);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    state.pass1.locationCounter += 2;
    WritePageJump(state, forms.registerPageJump + (n & 7));
}

// JMP and CALL: the page bits of the target go into the opcode.
void EncodeLongJump(AsmState& state, const OpcodeForms& forms) {
    state.pass1.locationCounter += 2;
    NextToken(state);
    ExprResult target = ParseExpression(state);
    if (!target.evaluated) {
        WriteDeferred(state, Record::DeferredLongJump, forms.longJump);
        return;
    }
    WriteTwoBytes(state, LongJumpOpcode(forms.longJump, target.value), target.value);
}

void EncodeJmpp(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    WriteOneByte(state, forms.onIndirectAcc);
    Expects(state, Kind::At, ErrorCode::ImproperElement);
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
}

// IN A,Pp / IN A,DBB / INS A,BUS with the "A" passed.
void EncodePortInput(AsmState& state, const OpcodeForms& forms) {
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    if (Is(state, Kind::Port)) {
        int p = TakeWord(state);
        CheckFormPresent(state, forms.accFromPort);
        if (!IsPort(p, 1, 2)) Report(state, ErrorCode::RegisterOutOfRange);
        WriteOneByte(state, forms.accFromPort + p);
    } else if (Accept(state, Kind::Dbb)) {
        if (!AtLevel2(state)) Report(state, ErrorCode::MachineLevel);
        CheckFormPresent(state, forms.accFromDbb);
        WriteOneByte(state, forms.accFromDbb);
    } else if (Accept(state, Kind::Bus)) {
        CheckFormPresent(state, forms.accFromBus);
        WriteOneByte(state, forms.accFromBus);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// IN, INS, OUT and OUTL: the accumulator to or from a port, BUS or DBB.
void EncodePortTransfer(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Acc)) {
        EncodePortInput(state, forms);
        return;
    }
    int base = 0;
    int port = 0;
    bool dbb = false;
    if (Is(state, Kind::Port)) {
        port = TakeWord(state);
        if (!IsPort(port, 1, 2)) Report(state, ErrorCode::RegisterOutOfRange);
        base = forms.portFromAcc;
    } else if (Accept(state, Kind::Bus)) {
        base = forms.busFromAcc;
    } else if (Accept(state, Kind::Dbb)) {
        base = forms.dbbFromAcc;
        dbb = true;
    } else {
        Report(state, ErrorCode::ImproperElement);
        return;
    }
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    if (!Requires(state, Kind::Acc, ErrorCode::ImproperElement)) return;
    if (dbb && !AtLevel2(state)) Report(state, ErrorCode::MachineLevel);
    CheckFormPresent(state, base);
    WriteOneByte(state, base + port);
}

// ANLD and ORLD: Pp,A with P4..P7.
void EncodeExpanderOp(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    int p = 0;
    if (!RequirePort(state, p)) return;
    if (!IsPort(p, 4, 7)) Report(state, ErrorCode::RegisterOutOfRange);
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    if (!Requires(state, Kind::Acc, ErrorCode::ImproperElement)) return;
    WriteOneByte(state, forms.expanderFromAcc + (p & 3));
}

// MOVD A,Pp and MOVD Pp,A with P4..P7.
void EncodeMovd(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    int p = 0;
    if (Accept(state, Kind::Acc)) {
        Expects(state, Kind::Comma, ErrorCode::CommaExpected);
        if (!RequirePort(state, p)) return;
        if (!IsPort(p, 4, 7)) Report(state, ErrorCode::RegisterOutOfRange);
        WriteOneByte(state, forms.accFromExpander + (p & 3));
    } else if (Is(state, Kind::Port)) {
        p = TakeWord(state);
        if (!IsPort(p, 4, 7)) Report(state, ErrorCode::RegisterOutOfRange);
        Expects(state, Kind::Comma, ErrorCode::CommaExpected);
        if (!Requires(state, Kind::Acc, ErrorCode::ImproperElement)) return;
        WriteOneByte(state, forms.expanderFromAcc + (p & 3));
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

void EncodeXch(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    int n = 0;
    if (Is(state, Kind::Register)) {
        n = TakeWord(state);
        WriteOneByte(state, forms.accFromRegister + n);
    } else if (Accept(state, Kind::At)) {
        if (!RequireRegister(state, n)) return;
        WriteIndirect(state, forms.accFromIndirect, n);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

void EncodeXchd(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    if (!Requires(state, Kind::At, ErrorCode::ImproperElement)) return;
    int n = 0;
    if (!RequireRegister(state, n)) return;
    WriteIndirect(state, forms.accFromIndirect, n);
}

void EncodeMovx(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    int n = 0;
    if (Accept(state, Kind::Acc)) {
        Expects(state, Kind::Comma, ErrorCode::CommaExpected);
        Expects(state, Kind::At, ErrorCode::ImproperElement);
        if (!RequireRegister(state, n)) return;
        WriteIndirect(state, forms.accFromIndirect, n);
    } else if (Accept(state, Kind::At)) {
        if (!RequireRegister(state, n)) return;
        if (n > 1) Report(state, ErrorCode::RegisterOutOfRange);
        Expects(state, Kind::Comma, ErrorCode::CommaExpected);
        Expects(state, Kind::Acc, ErrorCode::ImproperElement);
        WriteOneByte(state, forms.indirectFromAcc + (n & 1));
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// MOVP and MOVP3: A,@A.
void EncodeMovp(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
    Expects(state, Kind::Comma, ErrorCode::CommaExpected);
    if (!Requires(state, Kind::At, ErrorCode::ImproperElement)) return;
    Expects(state, Kind::Acc, ErrorCode::ImproperElement);
    WriteOneByte(state, forms.accFromIndirectAcc);
}

void EncodeStrt(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Timer)) {
        WriteOneByte(state, forms.onTimer);
    } else if (Accept(state, Kind::Cnt)) {
        WriteOneByte(state, forms.onCounter);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

void EncodeStop(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    WriteOneByte(state, forms.onTimerCounter);
    Expects(state, Kind::Tcnt, ErrorCode::ImproperElement);
}

// EN TCNTI / I, and the UPI-41's EN FLAGS / DMA.
void EncodeEnable(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Tcnti)) {
        WriteOneByte(state, forms.onTimerInterrupt);
    } else if (Accept(state, Kind::Irq)) {
        WriteOneByte(state, forms.onInterrupt);
    } else if (Is(state, Kind::Flags) || Is(state, Kind::Dma)) {
        int opcode = Is(state, Kind::Flags) ? forms.onFlags : forms.onDma;
        NextToken(state);
        if (AtLevel2(state)) {
            WriteOneByte(state, opcode);
        } else {
            Report(state, ErrorCode::MachineLevel);
        }
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// DIS TCNTI / I.
void EncodeDisable(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Tcnti)) {
        WriteOneByte(state, forms.onTimerInterrupt);
    } else if (Accept(state, Kind::Irq)) {
        WriteOneByte(state, forms.onInterrupt);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

// ENT0 CLK; the clock output does not exist at level 2 (MachineLevel once
// the scanner is on the operand), but the byte is written all the same.
void EncodeEnt0(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (AtLevel2(state)) Report(state, ErrorCode::MachineLevel);
    WriteOneByte(state, forms.onClock);
    Expects(state, Kind::Clk, ErrorCode::ImproperElement);
}

// SEL RB0 / RB1, and SEL MB0 / MB1, which the UPI-41 lacks (MachineLevel,
// the byte written all the same).
void EncodeSel(AsmState& state, const OpcodeForms& forms) {
    NextToken(state);
    if (Accept(state, Kind::Rb0)) {
        WriteOneByte(state, forms.onRegisterBank0);
    } else if (Accept(state, Kind::Rb1)) {
        WriteOneByte(state, forms.onRegisterBank1);
    } else if (Is(state, Kind::Mb0) || Is(state, Kind::Mb1)) {
        int opcode = Is(state, Kind::Mb0) ? forms.onMemoryBank0 : forms.onMemoryBank1;
        NextToken(state);
        if (AtLevel2(state)) Report(state, ErrorCode::MachineLevel);
        WriteOneByte(state, opcode);
    } else {
        Report(state, ErrorCode::ImproperElement);
    }
}

using Procedure = void (*)(AsmState&, const OpcodeForms&);

constexpr int Index(Encoding encoding) { return static_cast<int>(encoding); }

// Indexed by Encoding; None has no procedure.
constexpr std::array<Procedure, kEncodingCount> MakeProcedureTable() {
    std::array<Procedure, kEncodingCount> table{};
    table[Index(Encoding::Implied)] = EncodeImplied;
    table[Index(Encoding::Mov)] = EncodeMov;
    table[Index(Encoding::AccumulatorOp)] = EncodeAccumulatorOp;
    table[Index(Encoding::LogicOp)] = EncodeLogicOp;
    table[Index(Encoding::SingleOperand)] = EncodeSingleOperand;
    table[Index(Encoding::ConditionalJump)] = EncodeConditionalJump;
    table[Index(Encoding::Djnz)] = EncodeDjnz;
    table[Index(Encoding::LongJump)] = EncodeLongJump;
    table[Index(Encoding::Jmpp)] = EncodeJmpp;
    table[Index(Encoding::PortTransfer)] = EncodePortTransfer;
    table[Index(Encoding::ExpanderOp)] = EncodeExpanderOp;
    table[Index(Encoding::Movd)] = EncodeMovd;
    table[Index(Encoding::Xch)] = EncodeXch;
    table[Index(Encoding::Xchd)] = EncodeXchd;
    table[Index(Encoding::Movx)] = EncodeMovx;
    table[Index(Encoding::Movp)] = EncodeMovp;
    table[Index(Encoding::Strt)] = EncodeStrt;
    table[Index(Encoding::Stop)] = EncodeStop;
    table[Index(Encoding::Enable)] = EncodeEnable;
    table[Index(Encoding::Disable)] = EncodeDisable;
    table[Index(Encoding::Ent0)] = EncodeEnt0;
    table[Index(Encoding::Sel)] = EncodeSel;
    return table;
}
constexpr std::array<Procedure, kEncodingCount> kProcedures = MakeProcedureTable();

constexpr bool EveryEncodingHasAProcedure() {
    for (int i = Index(Encoding::None) + 1; i < kEncodingCount; ++i) {
        if (kProcedures[i] == nullptr) return false;
    }
    return true;
}
static_assert(EveryEncodingHasAProcedure(), "each encoding names its procedure");

void RunProcedure(AsmState& state, const OpcodeDispatch& entry) {
    kProcedures[Index(entry.encoding)](state, entry.forms);
}

// A statement whose level check fails or that has labels: the diagnostic,
// then the labels, then the procedure. Out of line, so that the common
// statement goes straight to its procedure.
[[gnu::noinline]] void CheckLevelDefineLabelsAndRun(AsmState& state, const OpcodeDispatch& entry) {
    if (entry.levelMismatch) Report(state, ErrorCode::MachineLevel);
    DefineLineLabels(state, false);
    RunProcedure(state, entry);
}

}  // namespace

void EncodeInstruction(AsmState& state) {
    // The row index; a kind below the mnemonic range wraps to a large number.
    const unsigned row = state.token.kind - unsigned{Kind::FirstMnemonic};
    if (row >= kOpcodeRowCount) {
        // Past the mnemonics: the register words (nothing to do), the
        // conditional directives and, above them, the macro words.
        if (state.token.kind >= Kind::FirstConditional &&
            state.token.kind <= Kind::LastConditional)
            return ProcessConditional(state);
        return ProcessMacroStatement(state);
    }
    const OpcodeDispatch& entry = kOpcodeDispatch[AtLevel2(state)][row];
    if (entry.encoding == Encoding::None) return;
    if (entry.levelMismatch || state.pass1.labelCount > 0)
        CheckLevelDefineLabelsAndRun(state, entry);
    else
        RunProcedure(state, entry);
}
