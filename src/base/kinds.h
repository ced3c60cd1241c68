// The one 8-bit code space shared by token kinds, symbol kinds, directive
// codes and mnemonic classes.
#pragma once

#include <cstdint>

namespace Kind {
// Directives 0..21 (12 is also every segment name). ProcessDirective
// dispatches every kind up to LastDirective through its table.
constexpr uint8_t Null = 0, Opdef = 1, Eject = 2, Page = 3, Org = 4, Set = 5, Equ = 6, Cset = 7,
                  Cequ = 8, Db = 9, Dw = 10, Drw = 11, Code = 12, Segment = 13, Title = 14, Ds = 15,
                  Rs = 16, End = 17, Command = 18, Align = 19, Assert = 20, Include = 21;
constexpr uint8_t LastDirective = 21;

constexpr uint8_t UserSymbol = 23;
constexpr uint8_t Label = 24;

// Operators (the operator words carry the same codes).
constexpr uint8_t Mod = 25, Plus = 31, Minus = 33, And = 34, Or = 36, Xor = 37, Star = 38,
                  Slash = 39, Shl = 40, Shr = 41, Not = 42;
// Punctuation, constants and line ends.
constexpr uint8_t RightParen = 43, LeftParen = 44, EndOfLine = 45, EndOfSource = 46, Number = 47,
                  String = 54, LeftBracket = 56, RightBracket = 57, Comma = 65;
// The comparisons, 58..63 (the expression elements carry the same codes).
constexpr uint8_t Greater = 58, Less = 59, NotEqual = 60, LessEqual = 61, GreaterEqual = 62,
                  Equals = 63;
constexpr uint8_t Blank = 71;
constexpr uint8_t Undefined = 72;  // a name never defined

// Instruction mnemonics 73..137.
constexpr uint8_t Mov = 73, Add = 74, Addc = 75, Anl = 76, Orl = 77, Xrl = 78, Inc = 79,
                  Dec = 80, Clr = 81, Cpl = 82, Da = 83, Swap = 84, Rl = 85, Rlc = 86, Rr = 87,
                  Rrc = 88, In = 89, Out = 90, Ins = 91, Anld = 92, Orld = 93, Jmp = 94,
                  Jmpp = 95, Jc = 96, Jnc = 97, Jz = 98, Jt0 = 99, Jnt0 = 100, Jt1 = 101,
                  Jnt1 = 102, Jf0 = 103, Jf1 = 104, Jtf = 105, Jni = 106, Jb0 = 107, Jb7 = 114,
                  Jnibf = 115, Jobf = 116, Call = 117, Ret = 118, Retr = 119, En = 120, Dis = 121,
                  Ent0 = 122, Nop = 123, Strt = 124, Xch = 125, Xchd = 126, Movx = 127,
                  Djnz = 128, Outl = 129, Jnz = 130, Movp3 = 131, Movp = 132, Movd = 133,
                  Stop = 135, Sel = 137;
constexpr uint8_t FirstMnemonic = 73, LastMnemonic = 137;

// Register and operand words 138..161 (149 and 150 are the marks @ and #).
constexpr uint8_t Tcnt = 138, Register = 139, Port = 140, Acc = 141, Bus = 142, Dbb = 143,
                  Flags = 144, Dma = 145, Carry = 146, F0 = 147, F1 = 148, At = 149, Hash = 150,
                  Timer = 151, Cnt = 152, Sts = 153, Tcnti = 154, Irq = 155, Rb0 = 156,
                  Rb1 = 157, Mb0 = 158, Mb1 = 159, Clk = 160, Psw = 161;

// The conditional directives 162..166, past every mnemonic and operand word:
// a statement of one goes through the encoder's range test of the mnemonics
// and on to ProcessConditional, and the skip of a branch not taken looks for
// them alone.
constexpr uint8_t If = 162, Ifdef = 163, Ifndef = 164, Else = 165, Endif = 166;
constexpr uint8_t FirstConditional = 162, LastConditional = 166;
static_assert(FirstConditional > Psw && FirstConditional > LastMnemonic,
              "the conditional directives lie past the mnemonics and operand words");
// Macros: the directives .MACRO, .ENDM and .LOCAL, and every macro's name
// (its value the macro's index). Above the mnemonics, they reach the
// encoder, whose range check hands them on (ProcessMacroStatement).
constexpr uint8_t Macro = 167, Endm = 168, Local = 169, MacroName = 170;
}  // namespace Kind
