// The opcode rows of the instruction encoder, indexed by
// kind - Kind::FirstMnemonic, and the dispatch table built from them.
#include "pass1/opcode_table.h"

#include "base/kinds.h"

namespace {

using E = Encoding;
using L = LevelRule;

// Conditional jump on bit b of the accumulator (JB0..JB7).
constexpr uint8_t JumpOnBit(int bit) { return static_cast<uint8_t>(0x12 + 0x20 * bit); }

// clang-format off
constexpr std::array<OpcodeRow, kOpcodeRowCount> kOpcodeTable{{
    {.kind = Kind::Mov, .encoding = E::Mov, .forms = {
        .accFromRegister = 0xF8, .accFromIndirect = 0xF0, .accImmediate = 0x23,
        .accFromTimer = 0x42, .accFromPsw = 0xC7,
        .registerFromAcc = 0xA8, .indirectFromAcc = 0xA0, .timerFromAcc = 0x62,
        .pswFromAcc = 0xD7, .stsFromAcc = 0x90,
        .registerImmediate = 0xB8, .indirectImmediate = 0xB0}},
    {.kind = Kind::Add, .encoding = E::AccumulatorOp, .forms = {
        .accFromRegister = 0x68, .accFromIndirect = 0x60, .accImmediate = 0x03}},
    {.kind = Kind::Addc, .encoding = E::AccumulatorOp, .forms = {
        .accFromRegister = 0x78, .accFromIndirect = 0x70, .accImmediate = 0x13}},
    {.kind = Kind::Anl, .encoding = E::LogicOp, .forms = {
        .accFromRegister = 0x58, .accFromIndirect = 0x50, .accImmediate = 0x53,
        .portImmediate = 0x98, .busImmediate = 0x98}},
    {.kind = Kind::Orl, .encoding = E::LogicOp, .forms = {
        .accFromRegister = 0x48, .accFromIndirect = 0x40, .accImmediate = 0x43,
        .portImmediate = 0x88, .busImmediate = 0x88}},
    {.kind = Kind::Xrl, .encoding = E::AccumulatorOp, .forms = {
        .accFromRegister = 0xD8, .accFromIndirect = 0xD0, .accImmediate = 0xD3}},
    {.kind = Kind::Inc, .encoding = E::SingleOperand, .forms = {
        .onAcc = 0x17, .onRegister = 0x18, .onIndirect = 0x10}},
    {.kind = Kind::Dec, .encoding = E::SingleOperand, .forms = {
        .onAcc = 0x07, .onRegister = 0xC8}},
    {.kind = Kind::Clr, .encoding = E::SingleOperand, .forms = {
        .onAcc = 0x27, .onCarry = 0x97, .onFlag0 = 0x85, .onFlag1 = 0xA5}},
    {.kind = Kind::Cpl, .encoding = E::SingleOperand, .forms = {
        .onAcc = 0x37, .onCarry = 0xA7, .onFlag0 = 0x95, .onFlag1 = 0xB5}},
    {.kind = Kind::Da,   .encoding = E::SingleOperand, .forms = {.onAcc = 0x57}},
    {.kind = Kind::Swap, .encoding = E::SingleOperand, .forms = {.onAcc = 0x47}},
    {.kind = Kind::Rl,   .encoding = E::SingleOperand, .forms = {.onAcc = 0xE7}},
    {.kind = Kind::Rlc,  .encoding = E::SingleOperand, .forms = {.onAcc = 0xF7}},
    {.kind = Kind::Rr,   .encoding = E::SingleOperand, .forms = {.onAcc = 0x77}},
    {.kind = Kind::Rrc,  .encoding = E::SingleOperand, .forms = {.onAcc = 0x67}},
    {.kind = Kind::In,   .encoding = E::PortTransfer, .forms = {
        .accFromPort = 0x08, .accFromDbb = 0x22}},
    {.kind = Kind::Out,  .encoding = E::PortTransfer, .forms = {.dbbFromAcc = 0x02}},
    {.kind = Kind::Ins,  .encoding = E::PortTransfer, .forms = {.accFromBus = 0x08}},
    {.kind = Kind::Anld, .encoding = E::ExpanderOp, .forms = {.expanderFromAcc = 0x9C}},
    {.kind = Kind::Orld, .encoding = E::ExpanderOp, .forms = {.expanderFromAcc = 0x8C}},
    {.kind = Kind::Jmp,  .encoding = E::LongJump, .forms = {.longJump = 0x04}},
    {.kind = Kind::Jmpp, .encoding = E::Jmpp, .forms = {.onIndirectAcc = 0xB3}},
    {.kind = Kind::Jc,   .encoding = E::ConditionalJump, .forms = {.pageJump = 0xF6}},
    {.kind = Kind::Jnc,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0xE6}},
    {.kind = Kind::Jz,   .encoding = E::ConditionalJump, .forms = {.pageJump = 0xC6}},
    {.kind = Kind::Jt0,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0x36}},
    {.kind = Kind::Jnt0, .encoding = E::ConditionalJump, .forms = {.pageJump = 0x26}},
    {.kind = Kind::Jt1,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0x56}},
    {.kind = Kind::Jnt1, .encoding = E::ConditionalJump, .forms = {.pageJump = 0x46}},
    {.kind = Kind::Jf0,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0xB6}},
    {.kind = Kind::Jf1,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0x76}},
    {.kind = Kind::Jtf,  .encoding = E::ConditionalJump, .forms = {.pageJump = 0x16}},
    {.kind = Kind::Jni,  .encoding = E::ConditionalJump, .levelRule = L::Not2,
        .forms = {.pageJump = 0x86}},
    {.kind = Kind::Jb0,     .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(0)}},
    {.kind = Kind::Jb0 + 1, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(1)}},
    {.kind = Kind::Jb0 + 2, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(2)}},
    {.kind = Kind::Jb0 + 3, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(3)}},
    {.kind = Kind::Jb0 + 4, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(4)}},
    {.kind = Kind::Jb0 + 5, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(5)}},
    {.kind = Kind::Jb0 + 6, .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(6)}},
    {.kind = Kind::Jb7,     .encoding = E::ConditionalJump, .forms = {.pageJump = JumpOnBit(7)}},
    {.kind = Kind::Jnibf, .encoding = E::ConditionalJump, .levelRule = L::Only2,
        .forms = {.pageJump = 0xD6}},
    {.kind = Kind::Jobf,  .encoding = E::ConditionalJump, .levelRule = L::Only2,
        .forms = {.pageJump = 0x86}},
    {.kind = Kind::Call, .encoding = E::LongJump, .forms = {.longJump = 0x14}},
    {.kind = Kind::Ret,  .encoding = E::Implied, .forms = {.implied = 0x83}},
    {.kind = Kind::Retr, .encoding = E::Implied, .forms = {.implied = 0x93}},
    {.kind = Kind::En,   .encoding = E::Enable, .forms = {
        .onTimerInterrupt = 0x25, .onInterrupt = 0x05, .onFlags = 0xF5, .onDma = 0xE5}},
    {.kind = Kind::Dis,  .encoding = E::Disable, .forms = {
        .onTimerInterrupt = 0x35, .onInterrupt = 0x15}},
    {.kind = Kind::Ent0, .encoding = E::Ent0, .forms = {.onClock = 0x75}},
    {.kind = Kind::Nop,  .encoding = E::Implied, .forms = {.implied = 0x00}},
    {.kind = Kind::Strt, .encoding = E::Strt, .forms = {.onTimer = 0x55, .onCounter = 0x45}},
    {.kind = Kind::Xch,  .encoding = E::Xch, .forms = {
        .accFromRegister = 0x28, .accFromIndirect = 0x20}},
    {.kind = Kind::Xchd, .encoding = E::Xchd, .forms = {.accFromIndirect = 0x30}},
    {.kind = Kind::Movx, .encoding = E::Movx, .levelRule = L::Not2, .forms = {
        .accFromIndirect = 0x80, .indirectFromAcc = 0x90}},
    {.kind = Kind::Djnz, .encoding = E::Djnz, .forms = {.registerPageJump = 0xE8}},
    {.kind = Kind::Outl, .encoding = E::PortTransfer, .forms = {
        .portFromAcc = 0x38, .busFromAcc = 0x02}},
    {.kind = Kind::Jnz,   .encoding = E::ConditionalJump, .forms = {.pageJump = 0x96}},
    {.kind = Kind::Movp3, .encoding = E::Movp, .forms = {.accFromIndirectAcc = 0xE3}},
    {.kind = Kind::Movp,  .encoding = E::Movp, .forms = {.accFromIndirectAcc = 0xA3}},
    {.kind = Kind::Movd,  .encoding = E::Movd, .forms = {
        .accFromExpander = 0x0C, .expanderFromAcc = 0x3C}},
    {.kind = 134,        .encoding = E::None},
    {.kind = Kind::Stop, .encoding = E::Stop, .forms = {.onTimerCounter = 0x65}},
    {.kind = 136,        .encoding = E::None},
    {.kind = Kind::Sel,  .encoding = E::Sel, .forms = {
        .onRegisterBank0 = 0xC5, .onRegisterBank1 = 0xD5,
        .onMemoryBank0 = 0xE5, .onMemoryBank1 = 0xF5}},
}};
// clang-format on

// Every row sits at the index of its own kind, so lookup is one subtraction.
constexpr bool RowsMatchTheirKinds() {
    // Evaluated only at compile time through the static_assert below, it walks every index and
    // fails at the first row whose kind is not FirstMnemonic plus that index. The rows with bare
    // kinds 134 and 136 and Encoding::None hold those places so that Stop and Sel land on their
    // own indices; dropping either would shift every later row and fail the check.
    for (int i = 0; i < kOpcodeRowCount; ++i) {
        if (kOpcodeTable[i].kind != Kind::FirstMnemonic + i) return false;
    }
    return true;
}
// Because this is a static_assert, a misplaced or reordered row stops the build rather than
// letting a lookup by subtraction pick up another mnemonic's opcodes at run time.
static_assert(RowsMatchTheirKinds(), "each row is at the index of its kind");

// The forms of a row at one machine level: the UPI-41 (level 2) has no BUS.
constexpr OpcodeForms FormsAtLevel(OpcodeForms forms, bool atLevel2) {
    // The forms arrive by value, so only this copy is cleared and kOpcodeTable keeps its BUS
    // opcodes for the level-1 entries. Writing 0 reuses the table's mark for a form the mnemonic
    // lacks. For example, INS's only form, accFromBus 0x08, becomes 0, so INS has no form at level
    // 2. ANL keeps portImmediate 0x98 while busImmediate, holding the same byte, is cleared, since
    // forms are told apart by field, not by opcode.
    if (atLevel2) {
        forms.accFromBus = 0;
        forms.busFromAcc = 0;
        forms.busImmediate = 0;
    }
    return forms;
}

// True when the row's rule forbids this level: Not2 fails at level 2, Only2 fails at every other
// level, and Any never fails. JNI (Not2) and JOBF (Only2) both hold pageJump 0x86, and their
// opposite rules leave exactly one of them without a mismatch at each level.
constexpr bool LevelMismatch(LevelRule rule, bool atLevel2) {
    return (rule == LevelRule::Not2 && atLevel2) || (rule == LevelRule::Only2 && !atLevel2);
}

// Builds one copy of every row per level, placeholder rows included, so no lookup can reach an
// unset entry. The outer index is the bool atLevel2 converted to 0 or 1. Index 1 holds level 2,
// and index 0 serves every other level.
constexpr std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> MakeDispatchTable() {
    std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> table{};
    // Each level rebuilds the whole row range, so entry [0][i] and entry [1][i] always describe
    // the same mnemonic.
    for (bool atLevel2 : {false, true}) {
        for (int i = 0; i < kOpcodeRowCount; ++i) {
            const OpcodeRow& row = kOpcodeTable[i];
            // Only the level-dependent parts differ between the two copies: encoding is copied
            // unchanged, while levelMismatch and the BUS forms follow atLevel2. For example, MOVX
            // gets levelMismatch false at [0][i] and true at [1][i], and OUTL loses busFromAcc
            // 0x02 at level 2 but keeps portFromAcc 0x38.
            table[atLevel2][i] = {.encoding = row.encoding,
                                  .levelMismatch = LevelMismatch(row.levelRule, atLevel2),
                                  .forms = FormsAtLevel(row.forms, atLevel2)};
        }
    }
    return table;
}

}  // namespace

// Being constexpr, the table is constant-initialized, so code elsewhere that reads it through the
// header's extern declaration sees it complete even during its own static initialization. That
// earlier extern declaration, pulled in from the included header, is also what gives this const
// variable external linkage.
constexpr std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> kOpcodeDispatch =
    MakeDispatchTable();
