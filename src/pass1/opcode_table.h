// The opcode table of the instruction encoder: one row per mnemonic kind
// (73..137), naming the procedure that reads the operands and holding the
// opcode of every operand form the mnemonic has. Every opcode byte the
// encoder writes comes from a row.
#pragma once

#include <array>
#include <cstdint>

#include "base/kinds.h"

// The twenty-two encoding procedures; None is a kind that no mnemonic carries.
enum class Encoding : uint8_t {
    None,
    Implied,
    Mov,
    AccumulatorOp,
    LogicOp,
    SingleOperand,
    ConditionalJump,
    Djnz,
    LongJump,
    Jmpp,
    PortTransfer,
    ExpanderOp,
    Movd,
    Xch,
    Xchd,
    Movx,
    Movp,
    Strt,
    Stop,
    Enable,
    Disable,
    Ent0,
    Sel,
};
constexpr int kEncodingCount = static_cast<int>(Encoding::Sel) + 1;

// The dispatcher's own machine-level check (MachineLevel reported before the
// procedure runs): JNI and MOVX are absent at level 2, JNIBF and JOBF exist
// only there.
enum class LevelRule : uint8_t { Any, Not2, Only2 };

// The opcode of each operand form, named after the operands as written,
// destination first. A form with a register or port number holds the opcode
// for number 0, and the procedure adds the number (P1 and P2 are ports 1
// and 2, the expander ports P4..P7 are 0..3). 0 marks a form the mnemonic
// lacks. The procedures that serve mnemonics with different sets of forms
// (INC..RRC; IN, INS, OUT, OUTL; ANL and ORL with BUS) check for it: using
// such a form draws ImproperElement (MachineLevel for BUS,#data), and the 0
// is written as the opcode all the same. Every other procedure reads only
// forms that all its mnemonics have. (NOP's own opcode is 0.)
struct OpcodeForms {
    // No operand: NOP, RET, RETR.
    uint8_t implied = 0;
    // One operand.
    uint8_t onAcc = 0;             // A
    uint8_t onRegister = 0;        // Rn
    uint8_t onIndirect = 0;        // @Ri
    uint8_t onCarry = 0;           // C
    uint8_t onFlag0 = 0;           // F0
    uint8_t onFlag1 = 0;           // F1
    uint8_t onIndirectAcc = 0;     // @A (JMPP)
    uint8_t onTimer = 0;           // T (STRT)
    uint8_t onCounter = 0;         // CNT (STRT)
    uint8_t onTimerCounter = 0;    // TCNT (STOP)
    uint8_t onTimerInterrupt = 0;  // TCNTI (EN, DIS)
    uint8_t onInterrupt = 0;       // I (EN, DIS)
    uint8_t onFlags = 0;           // FLAGS (EN, UPI-41 only)
    uint8_t onDma = 0;             // DMA (EN, UPI-41 only)
    uint8_t onClock = 0;           // CLK (ENT0, not on the UPI-41)
    uint8_t onRegisterBank0 = 0;   // RB0 (SEL)
    uint8_t onRegisterBank1 = 0;   // RB1 (SEL)
    uint8_t onMemoryBank0 = 0;     // MB0 (SEL, not on the UPI-41)
    uint8_t onMemoryBank1 = 0;     // MB1 (SEL, not on the UPI-41)
    // Jumps to an address.
    uint8_t pageJump = 0;          // addr, within the page of the operand byte
    uint8_t registerPageJump = 0;  // Rn,addr (DJNZ), within that page
    uint8_t longJump = 0;          // addr (JMP, CALL): address bits 8..10 are added
    // The accumulator as destination.
    uint8_t accFromRegister = 0;     // A,Rn
    uint8_t accFromIndirect = 0;     // A,@Ri
    uint8_t accImmediate = 0;        // A,#data
    uint8_t accFromIndirectAcc = 0;  // A,@A (MOVP, MOVP3)
    uint8_t accFromTimer = 0;        // A,T
    uint8_t accFromPsw = 0;          // A,PSW
    uint8_t accFromPort = 0;         // A,P1 / A,P2
    uint8_t accFromExpander = 0;     // A,P4..P7
    uint8_t accFromBus = 0;          // A,BUS
    uint8_t accFromDbb = 0;          // A,DBB (UPI-41 only)
    // The accumulator as source.
    uint8_t registerFromAcc = 0;  // Rn,A
    uint8_t indirectFromAcc = 0;  // @Ri,A
    uint8_t timerFromAcc = 0;     // T,A
    uint8_t pswFromAcc = 0;       // PSW,A
    uint8_t stsFromAcc = 0;       // STS,A (UPI-41 only)
    uint8_t portFromAcc = 0;      // P1,A / P2,A
    uint8_t expanderFromAcc = 0;  // P4..P7,A
    uint8_t busFromAcc = 0;       // BUS,A
    uint8_t dbbFromAcc = 0;       // DBB,A (UPI-41 only)
    // Immediate data to a destination other than the accumulator.
    uint8_t registerImmediate = 0;  // Rn,#data
    uint8_t indirectImmediate = 0;  // @Ri,#data
    uint8_t portImmediate = 0;      // P1,#data / P2,#data
    uint8_t busImmediate = 0;       // BUS,#data
};

struct OpcodeRow {
    uint8_t kind = 0;  // the mnemonic kind this row serves (checked at compile time)
    Encoding encoding = Encoding::None;
    LevelRule levelRule = LevelRule::Any;
    OpcodeForms forms{};
};

constexpr int kOpcodeRowCount = Kind::LastMnemonic - Kind::FirstMnemonic + 1;

// What the dispatcher needs of a row at one machine level: the procedure,
// whether the row's level rule fails, and the forms as they exist there
// (the UPI-41 of level 2 has no BUS, so the BUS forms are absent).
struct OpcodeDispatch {
    Encoding encoding = Encoding::None;
    bool levelMismatch = false;
    OpcodeForms forms{};
};

// Every row prepared for both levels, so that dispatching is one lookup:
// [machine level is 2][kind - Kind::FirstMnemonic]. Levels other than 2
// use the level-1 entries.
extern const std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> kOpcodeDispatch;
