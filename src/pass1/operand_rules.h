// The rules for operands whose value may be known only in pass 2: a data
// byte's range, the page a short jump must stay in, and the page bits of a
// long jump. Pass 1 applies them to a value it knows, pass 2 to the value of
// a deferred record, so both passes decide alike.
#pragma once

#include <cstdint>

// A data byte may be written signed or unsigned: -128..255.
constexpr bool FitsInByte(int value) { return value >= -128 && value <= 255; }

// The page (high address byte) of the byte after an opcode at
// `opcodeAddress`: the page of a two-byte instruction's operand byte. The
// address wraps from FFFFH to 0.
constexpr uint8_t PageOfByteAfter(uint16_t opcodeAddress) {
    return static_cast<uint8_t>(static_cast<uint16_t>(opcodeAddress + 1) >> 8);
}

// Whether a short jump (a conditional jump or DJNZ) whose opcode is at
// `opcodeAddress` reaches `target`: the target must lie in the page of the
// jump's operand byte. Only the low 16 bits of the target count.
constexpr bool TargetInPageAfter(uint16_t opcodeAddress, int target) {
    return PageOfByteAfter(opcodeAddress) == static_cast<uint16_t>(target) >> 8;
}

// JMP and CALL: bits 8..10 of the target go into bits 5..7 of the opcode
// `base`; bits 11..15 are dropped, as the memory bank is chosen by SEL MB0/MB1.
constexpr uint8_t LongJumpOpcode(uint8_t base, int target) {
    return static_cast<uint8_t>(base + ((static_cast<uint16_t>(target) >> 8) & 0x07) * 32);
}
