// The instruction encoder's dispatch table: one row per mnemonic kind
// (73..137), naming the encoding procedure and its opcode parameters.
#pragma once

#include <array>
#include <cstdint>

#include "symbols/kinds.h"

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

// The dispatcher's own machine-level check (diagnostic 45 before the
// procedure runs): JNI and MOVX are absent at level 2, JNIBF and JOBF exist
// only there.
enum class LevelRule : uint8_t { Any, Not2, Only2 };

constexpr uint8_t kNoParameter = 0xFF;

struct OpcodeRow {
    uint8_t kind = 0;  // the mnemonic kind this row serves (checked at compile time)
    Encoding encoding = Encoding::None;
    std::array<uint8_t, 6> params{};  // opcode bases; 0 = form not available
    LevelRule levelRule = LevelRule::Any;
    uint8_t zeroAtLevel2 = kNoParameter;  // index of a parameter that is 0 at level 2
};

constexpr int kOpcodeRowCount = Kind::LastMnemonic - Kind::FirstMnemonic + 1;

// What the dispatcher needs of a row at one machine level: the encoding, the
// parameters as they apply there, and whether its level check (diagnostic
// 45 before the procedure) fails.
struct OpcodeDispatch {
    Encoding encoding = Encoding::None;
    bool levelMismatch = false;
    std::array<uint8_t, 6> params{};
};

// Every row prepared for both levels, so that dispatching is one lookup:
// [machine level is 2][kind - Kind::FirstMnemonic]. The rows and
// ParametersAtLevel are the source of this table.
extern const std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> kOpcodeDispatch;

// The row of a mnemonic kind, or nullptr for a kind outside 73..137.
const OpcodeRow* FindOpcodeRow(uint8_t kind);
// The parameters of a row as they apply at the given machine level.
std::array<uint8_t, 6> ParametersAtLevel(const OpcodeRow& row, int machineLevel);
