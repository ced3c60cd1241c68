// The mnemonic dispatch table of the instruction encoder, indexed by
// kind - Kind::FirstMnemonic.
#include "pass1/opcode_table.h"

namespace {

using E = Encoding;
using L = LevelRule;
constexpr uint8_t kNo = kNoParameter;

// Conditional jump on bit b of the accumulator (JB0..JB7).
constexpr uint8_t JumpOnBit(int bit) { return static_cast<uint8_t>(0x12 + 0x20 * bit); }

// clang-format off
constexpr std::array<OpcodeRow, kOpcodeRowCount> kOpcodeTable{{
    {Kind::Mov,   E::Mov,             {},                                   L::Any,   kNo},
    {Kind::Add,   E::AccumulatorOp,   {0x68, 0x60, 0x03},                   L::Any,   kNo},
    {Kind::Addc,  E::AccumulatorOp,   {0x78, 0x70, 0x13},                   L::Any,   kNo},
    {Kind::Anl,   E::LogicOp,         {0x58, 0x50, 0x53, 0x98, 0x98},       L::Any,   4},
    {Kind::Orl,   E::LogicOp,         {0x48, 0x40, 0x43, 0x88, 0x88},       L::Any,   4},
    {Kind::Xrl,   E::AccumulatorOp,   {0xD8, 0xD0, 0xD3},                   L::Any,   kNo},
    {Kind::Inc,   E::SingleOperand,   {0x17, 0x18, 0x10, 0, 0, 0},          L::Any,   kNo},
    {Kind::Dec,   E::SingleOperand,   {0x07, 0xC8, 0, 0, 0, 0},             L::Any,   kNo},
    {Kind::Clr,   E::SingleOperand,   {0x27, 0, 0, 0x97, 0x85, 0xA5},       L::Any,   kNo},
    {Kind::Cpl,   E::SingleOperand,   {0x37, 0, 0, 0xA7, 0x95, 0xB5},       L::Any,   kNo},
    {Kind::Da,    E::SingleOperand,   {0x57},                               L::Any,   kNo},
    {Kind::Swap,  E::SingleOperand,   {0x47},                               L::Any,   kNo},
    {Kind::Rl,    E::SingleOperand,   {0xE7},                               L::Any,   kNo},
    {Kind::Rlc,   E::SingleOperand,   {0xF7},                               L::Any,   kNo},
    {Kind::Rr,    E::SingleOperand,   {0x77},                               L::Any,   kNo},
    {Kind::Rrc,   E::SingleOperand,   {0x67},                               L::Any,   kNo},
    {Kind::In,    E::PortTransfer,    {0x08, 0, 0, 0, 0x22, 0},             L::Any,   kNo},
    {Kind::Out,   E::PortTransfer,    {0, 0, 0, 0, 0, 0x02},                L::Any,   kNo},
    {Kind::Ins,   E::PortTransfer,    {0, 0x08, 0, 0, 0, 0},                L::Any,   1},
    {Kind::Anld,  E::ExpanderOp,      {0x9C},                               L::Any,   kNo},
    {Kind::Orld,  E::ExpanderOp,      {0x8C},                               L::Any,   kNo},
    {Kind::Jmp,   E::LongJump,        {0x04},                               L::Any,   kNo},
    {Kind::Jmpp,  E::Jmpp,            {},                                   L::Any,   kNo},
    {Kind::Jc,    E::ConditionalJump, {0xF6},                               L::Any,   kNo},
    {Kind::Jnc,   E::ConditionalJump, {0xE6},                               L::Any,   kNo},
    {Kind::Jz,    E::ConditionalJump, {0xC6},                               L::Any,   kNo},
    {Kind::Jt0,   E::ConditionalJump, {0x36},                               L::Any,   kNo},
    {Kind::Jnt0,  E::ConditionalJump, {0x26},                               L::Any,   kNo},
    {Kind::Jt1,   E::ConditionalJump, {0x56},                               L::Any,   kNo},
    {Kind::Jnt1,  E::ConditionalJump, {0x46},                               L::Any,   kNo},
    {Kind::Jf0,   E::ConditionalJump, {0xB6},                               L::Any,   kNo},
    {Kind::Jf1,   E::ConditionalJump, {0x76},                               L::Any,   kNo},
    {Kind::Jtf,   E::ConditionalJump, {0x16},                               L::Any,   kNo},
    {Kind::Jni,   E::ConditionalJump, {0x86},                               L::Not2,  kNo},
    {Kind::Jb0,     E::ConditionalJump, {JumpOnBit(0)},                     L::Any,   kNo},
    {Kind::Jb0 + 1, E::ConditionalJump, {JumpOnBit(1)},                     L::Any,   kNo},
    {Kind::Jb0 + 2, E::ConditionalJump, {JumpOnBit(2)},                     L::Any,   kNo},
    {Kind::Jb0 + 3, E::ConditionalJump, {JumpOnBit(3)},                     L::Any,   kNo},
    {Kind::Jb0 + 4, E::ConditionalJump, {JumpOnBit(4)},                     L::Any,   kNo},
    {Kind::Jb0 + 5, E::ConditionalJump, {JumpOnBit(5)},                     L::Any,   kNo},
    {Kind::Jb0 + 6, E::ConditionalJump, {JumpOnBit(6)},                     L::Any,   kNo},
    {Kind::Jb7,     E::ConditionalJump, {JumpOnBit(7)},                     L::Any,   kNo},
    {Kind::Jnibf, E::ConditionalJump, {0xD6},                               L::Only2, kNo},
    {Kind::Jobf,  E::ConditionalJump, {0x86},                               L::Only2, kNo},
    {Kind::Call,  E::LongJump,        {0x14},                               L::Any,   kNo},
    {Kind::Ret,   E::Implied,         {0x83},                               L::Any,   kNo},
    {Kind::Retr,  E::Implied,         {0x93},                               L::Any,   kNo},
    {Kind::En,    E::Enable,          {0x25, 0x05},                         L::Any,   kNo},
    {Kind::Dis,   E::Disable,         {0x35, 0x15},                         L::Any,   kNo},
    {Kind::Ent0,  E::Ent0,            {},                                   L::Any,   kNo},
    {Kind::Nop,   E::Implied,         {0x00},                               L::Any,   kNo},
    {Kind::Strt,  E::Strt,            {},                                   L::Any,   kNo},
    {Kind::Xch,   E::Xch,             {},                                   L::Any,   kNo},
    {Kind::Xchd,  E::Xchd,            {},                                   L::Any,   kNo},
    {Kind::Movx,  E::Movx,            {},                                   L::Not2,  kNo},
    {Kind::Djnz,  E::Djnz,            {},                                   L::Any,   kNo},
    {Kind::Outl,  E::PortTransfer,    {0, 0, 0x38, 0x02, 0, 0},             L::Any,   3},
    {Kind::Jnz,   E::ConditionalJump, {0x96},                               L::Any,   kNo},
    {Kind::Movp3, E::Movp,            {0xE3},                               L::Any,   kNo},
    {Kind::Movp,  E::Movp,            {0xA3},                               L::Any,   kNo},
    {Kind::Movd,  E::Movd,            {},                                   L::Any,   kNo},
    {134,         E::None,            {},                                   L::Any,   kNo},
    {Kind::Stop,  E::Stop,            {},                                   L::Any,   kNo},
    {136,         E::None,            {},                                   L::Any,   kNo},
    {Kind::Sel,   E::Sel,             {},                                   L::Any,   kNo},
}};
// clang-format on

// Every row sits at the index of its own kind, so lookup is one subtraction.
constexpr bool RowsMatchTheirKinds() {
    for (int i = 0; i < kOpcodeRowCount; ++i) {
        if (kOpcodeTable[i].kind != Kind::FirstMnemonic + i) return false;
        if (kOpcodeTable[i].zeroAtLevel2 != kNoParameter && kOpcodeTable[i].zeroAtLevel2 >= 6)
            return false;
    }
    return true;
}
static_assert(kOpcodeTable.size() == Kind::LastMnemonic - Kind::FirstMnemonic + 1,
              "one row for every kind of the mnemonic range");
static_assert(RowsMatchTheirKinds(), "each row is at the index of its kind");

constexpr std::array<uint8_t, 6> ParametersOf(const OpcodeRow& row, int machineLevel) {
    std::array<uint8_t, 6> params = row.params;
    if (machineLevel == 2 && row.zeroAtLevel2 != kNoParameter) params[row.zeroAtLevel2] = 0;
    return params;
}

// The level rules as the dispatcher applies them: levels other than 2 count
// as level 1.
constexpr bool LevelMismatch(LevelRule rule, bool atLevel2) {
    return (rule == LevelRule::Not2 && atLevel2) || (rule == LevelRule::Only2 && !atLevel2);
}

constexpr std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> MakeDispatchTable() {
    std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> table{};
    for (int level2 = 0; level2 < 2; ++level2) {
        for (int i = 0; i < kOpcodeRowCount; ++i) {
            const OpcodeRow& row = kOpcodeTable[i];
            OpcodeDispatch& entry = table[level2][i];
            entry.encoding = row.encoding;
            entry.levelMismatch = LevelMismatch(row.levelRule, level2 == 1);
            entry.params = ParametersOf(row, level2 == 1 ? 2 : 1);
        }
    }
    return table;
}

}  // namespace

constexpr std::array<std::array<OpcodeDispatch, kOpcodeRowCount>, 2> kOpcodeDispatch =
    MakeDispatchTable();

const OpcodeRow* FindOpcodeRow(uint8_t kind) {
    if (kind < Kind::FirstMnemonic || kind > Kind::LastMnemonic) return nullptr;
    return &kOpcodeTable[kind - Kind::FirstMnemonic];
}

std::array<uint8_t, 6> ParametersAtLevel(const OpcodeRow& row, int machineLevel) {
    return ParametersOf(row, machineLevel);
}
