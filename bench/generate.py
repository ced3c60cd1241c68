#!/usr/bin/env python3
"""Writes a large, realistic asm48 source program for the benchmarks.

    bench/generate.py LINES OUTPUT.ASM [--worst] [--seed N]

The program is a sequence of routines, each kept within one 256-byte page so
that its conditional jumps and DJNZ loops stay in their page: a label alone on
a line, labels before instructions, forward jumps to labels further down the
routine, DJNZ loops, calls of other routines (forward and backward), every
instruction of the 8048 with its operand forms, and now and then an UPI-41
block at machine level 2. Between routines come data tables in a second
segment (.DB lists with strings, .DW and .DRW words, .DS), equates computed
from other equates (some of them forward references that pass 2 completes),
.SET counters, .ORG and .PAGE, comments and blank lines. Lines end in CR LF
and average about 15 bytes.

With --worst every user name shares its first two characters, so that every
user symbol lands in one bucket of the symbol table, and the names come in a
scrambled order.

The program assembles without any diagnostic; bench/run.sh checks that.
"""

import argparse
import random
import sys

CRLF = "\r\n"

# Name stems of a real firmware; a name is a stem and a unique suffix.
STEMS = ["INIT", "LOOP", "WAIT", "SEND", "RECV", "NEXT", "DONE", "SKIP", "TEST",
         "PUT", "GET", "DLY", "BIT", "CHK", "UPD", "SCAN", "KEY", "DSP", "TMR",
         "ADC", "CNT", "MUL", "DIV", "CRC", "BCD", "HEX", "OUT", "IN", "RD", "WR",
         "ERR", "OK", "IDLE", "POLL", "SET", "CLR", "INC", "SUM", "TAB", "MSG"]
DIGITS36 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"


def base36(n, width):
    out = []
    for _ in range(width):
        out.append(DIGITS36[n % 36])
        n //= 36
    return "".join(reversed(out))


class Names:
    """Unique names of at most 8 characters."""

    def __init__(self, worst, rng):
        self.worst = worst
        self.rng = rng
        self.count = 0

    def make(self):
        self.count += 1
        if self.worst:
            # "WZ" and six base-36 characters of a scrambled counter: one
            # bucket, inserted in no particular order.
            scrambled = (self.count * 1000003) % (36 ** 6)
            return "WZ" + base36(scrambled, 6)
        stem = self.rng.choice(STEMS)
        return stem + base36(self.count, 8 - len(stem) if len(stem) > 3 else 4)


class Program:
    def __init__(self, target_lines, worst, seed):
        self.rng = random.Random(seed)
        self.names = Names(worst, self.rng)
        self.target = target_lines
        self.lines = []
        self.counter = {"CODE": 0, "TABLES": 0}
        self.segment = "CODE"
        self.routines = []       # names of routines already emitted
        self.pending_calls = []  # routines called before they are emitted
        self.equates = []        # equates with a value of 0..31
        self.tables = []         # labels of data tables

    # -- output helpers -------------------------------------------------
    def emit(self, text):
        self.lines.append(text)

    def instr(self, size, text, label=None):
        """One instruction line of `size` bytes in the current segment."""
        self.emit((label + ":" if label else "") + "\t" + text)
        self.counter[self.segment] = (self.counter[self.segment] + size) & 0xFFFF

    def comment_line(self):
        self.emit(self.rng.choice([
            "; ---------------------------------------------",
            "; save the state and go on",
            ";", "; next step",
        ]))

    # -- program parts --------------------------------------------------
    def header(self):
        self.emit("; generated benchmark program for asm48")
        self.emit("\t.TITLE\t\"asm48 benchmark\"")
        self.emit("")
        self.tables_segment = "WZTABLES" if self.names.worst else "TABLES"
        self.emit("\t.SEGMENT\t%s, 0800H" % self.tables_segment)
        names = [self.names.make() for _ in range(8)]
        late = self.names.make()
        self.emit("\t.EQU\t%s, 5\t\t; base step" % names[0])
        self.emit("\t.EQU\t%s, %s * 3 + 1" % (names[1], names[0]))
        self.emit("\t.EQU\t%s, %s SHL 1 AND 1EH" % (names[2], names[1]))
        self.emit("\t.EQU\t%s, (%s + %s) / 2" % (names[3], names[1], names[2]))
        self.emit("\t.EQU\t%s, %s - 1\t; completed in pass 2" % (names[4], late))
        self.emit("\t.EQU\t%s, 0FH & ~%s" % (names[5], names[0]))
        self.emit("\t.EQU\t%s, %s MOD 7 + %s" % (names[6], names[3], names[0]))
        self.emit("\t.SET\t%s, 1" % names[7])
        self.emit("\t.EQU\t%s, 12" % late)
        self.equates = names[:7]
        self.counter_name = names[7]
        self.emit("")
        self.emit("\t.ORG\t0")
        self.start = self.names.make()
        main_entry = self.names.make()
        self.emit("%s:\tJMP\t%s" % (self.start, main_entry))
        self.counter["CODE"] = 2
        self.emit("\t.ORG\t7")
        self.counter["CODE"] = 7
        self.emit("\tRETR\t\t\t; timer interrupt")
        self.counter["CODE"] = 8
        self.emit(main_entry + ":")

    def imm(self):
        """An immediate value of 0..255: a number or an equate expression."""
        r = self.rng.random()
        if r < 0.5:
            return "#%d" % self.rng.randrange(256)
        if r < 0.7:
            return "#0%02XH" % self.rng.randrange(256)
        if r < 0.9:
            return "#" + self.rng.choice(self.equates)
        return "#%s+%d" % (self.rng.choice(self.equates), self.rng.randrange(8))

    def reg(self):
        return "R%d" % self.rng.randrange(8)

    def ind(self):
        return "@R%d" % self.rng.randrange(2)

    def plain_instruction(self):
        """(size, text) of one instruction that does not jump."""
        rng = self.rng
        choice = rng.randrange(34)
        if choice < 6:
            op = rng.choice(["MOV", "ADD", "ADDC", "ANL", "ORL", "XRL"])
            form = rng.randrange(3)
            if form == 0:
                return 1, "%s\tA,%s" % (op, self.reg())
            if form == 1:
                return 1, "%s\tA,%s" % (op, self.ind())
            return 2, "%s\tA,%s" % (op, self.imm())
        if choice < 9:
            form = rng.randrange(6)
            if form == 0:
                return 1, "MOV\t%s,A" % self.reg()
            if form == 1:
                return 2, "MOV\t%s,%s" % (self.reg(), self.imm())
            if form == 2:
                return 1, "MOV\t%s,A" % self.ind()
            if form == 3:
                return 2, "MOV\t%s,%s" % (self.ind(), self.imm())
            return 1, rng.choice(["MOV\tA,T", "MOV\tA,PSW", "MOV\tT,A", "MOV\tPSW,A"])
        if choice < 12:
            op = rng.choice(["INC", "DEC"])
            form = rng.randrange(3)
            if form == 0:
                return 1, op + "\tA"
            if form == 1 or op == "DEC":
                return 1, "%s\t%s" % (op, self.reg())
            return 1, "INC\t%s" % self.ind()
        if choice < 14:
            return 1, "%s\t%s" % (rng.choice(["CLR", "CPL"]), rng.choice(["A", "C", "F0", "F1"]))
        if choice < 16:
            return 1, rng.choice(["DA", "SWAP", "RL", "RLC", "RR", "RRC"]) + "\tA"
        if choice < 18:
            form = rng.randrange(2)
            if form == 0:
                return 1, "XCH\tA,%s" % self.reg()
            return 1, "%s\tA,%s" % (rng.choice(["XCH", "XCHD"]), self.ind())
        if choice < 20:
            form = rng.randrange(6)
            port = rng.choice(["P1", "P2"])
            if form == 0:
                return 1, "IN\tA,%s" % port
            if form == 1:
                return 1, "OUTL\t%s,A" % port
            if form == 2:
                return 2, "%s\t%s,%s" % (rng.choice(["ANL", "ORL"]), port, self.imm())
            if form == 3:
                return 2, "%s\tBUS,%s" % (rng.choice(["ANL", "ORL"]), self.imm())
            return 1, rng.choice(["INS\tA,BUS", "OUTL\tBUS,A"])
        if choice < 22:
            port = rng.choice(["P4", "P5", "P6", "P7"])
            form = rng.randrange(4)
            if form == 0:
                return 1, "MOVD\tA,%s" % port
            if form == 1:
                return 1, "MOVD\t%s,A" % port
            return 1, "%s\t%s,A" % (rng.choice(["ANLD", "ORLD"]), port)
        if choice < 24:
            return 1, rng.choice(["MOVP\tA,@A", "MOVP3\tA,@A", "MOVX\tA,@R0",
                                  "MOVX\t@R1,A"])
        if choice < 26:
            return 1, rng.choice(["EN\tI", "DIS\tI", "EN\tTCNTI", "DIS\tTCNTI",
                                  "STRT\tT", "STRT\tCNT", "STOP\tTCNT", "ENT0\tCLK"])
        if choice < 28:
            return 1, rng.choice(["SEL\tRB0", "SEL\tRB1", "SEL\tMB0", "SEL\tMB1"])
        if choice < 29:
            return 1, "NOP"
        return 1, "MOV\tA,%s" % self.reg()

    def routine(self):
        """A routine within one page: plans its lines, then writes them."""
        rng = self.rng
        name = self.pending_calls.pop() if self.pending_calls and rng.random() < 0.5 \
            else self.names.make()
        body = []  # (label or None, size, text)
        loop = self.names.make()
        body.append((None, 2, "MOV\tR%d,#%d" % (7, rng.randrange(1, 40))))
        count = rng.randrange(6, 16)
        skip_at = rng.randrange(3, count)
        skip = self.names.make()
        for i in range(count):
            size, text = self.plain_instruction()
            label = loop if i == 0 else (skip if i == skip_at else None)
            body.append((label, size, text))
            if i == 1:
                jump = rng.choice(["JZ", "JNZ", "JC", "JNC", "JT0", "JNT0", "JT1", "JNT1",
                                   "JF0", "JF1", "JTF", "JNI"] +
                                  ["JB%d" % b for b in range(8)])
                body.append((None, 2, "%s\t%s" % (jump, skip)))
        body.append((None, 2, "DJNZ\tR7,%s" % loop))
        if self.routines and rng.random() < 0.6:
            body.append((None, 2, "CALL\t%s" % rng.choice(self.routines[-50:])))
        if rng.random() < 0.3:
            callee = self.names.make()
            self.pending_calls.append(callee)
            body.append((None, 2, "CALL\t%s" % callee))
        if rng.random() < 0.1:
            body.append((None, 1, "JMPP\t@A"))
        body.append((None, 1, rng.choice(["RET", "RET", "RET", "RETR"])))
        size = sum(b[1] for b in body)
        self.fit_in_page(size)
        self.emit("")
        if rng.random() < 0.5:
            self.comment_line()
        self.emit(name + ":")
        for label, size, text in body:
            if rng.random() < 0.24:
                text += "\t\t; " + rng.choice(["count down", "next byte", "keep A",
                                               "flags", "port"])
            self.instr(size, text, label)
        self.routines.append(name)

    def fit_in_page(self, size):
        """Starts a new page (or an overlay at 0100H) when the routine would
        not fit in the rest of this one."""
        pc = self.counter["CODE"]
        if pc + size > 0xF000:
            self.emit("\t.ORG\t0100H\t\t; next overlay")
            self.counter["CODE"] = 0x100
        elif (pc & 0xFF) + size > 0x100:
            self.emit("\t.PAGE")
            self.counter["CODE"] = (pc & 0xFF00) + 0x100

    def table(self):
        """A data table in the TABLES segment, then back to the code."""
        rng = self.rng
        self.emit("")
        self.emit("\t" + self.tables_segment)
        self.segment = "TABLES"
        if self.counter["TABLES"] > 0xF000:
            self.emit("\t.ORG\t0")
            self.counter["TABLES"] = 0
        label = self.names.make()
        self.tables.append(label)
        kind = rng.randrange(4)
        if kind == 0:
            words = ["HELLO", "READY", "ERROR", "OK", "BUSY", "DONE"]
            text = rng.choice(words)
            self.instr(len(text) + 2, '.DB\t"%s",0DH,0' % text, label)
        elif kind == 1:
            items = [str(rng.randrange(256)) for _ in range(rng.randrange(3, 11))]
            self.instr(len(items), ".DB\t" + ",".join(items), label)
        elif kind == 2:
            items = [rng.choice(self.routines) for _ in range(rng.randrange(1, 4))]
            self.instr(2 * len(items), ".DW\t" + ",".join(items), label)
        else:
            items = ["%s+%d" % (rng.choice(self.tables), rng.randrange(4))
                     for _ in range(rng.randrange(1, 4))]
            self.instr(2 * len(items), ".DRW\t" + ",".join(items), label)
        if rng.random() < 0.2:
            self.instr(4, ".DS\t4")
        self.emit("\t.CODE")
        self.segment = "CODE"

    def equate(self):
        rng = self.rng
        name = self.names.make()
        a, b = rng.sample(self.equates, 2)
        op = rng.choice(["+", "-", "|", "&", "XOR"])
        self.emit("\t.EQU\t%s, (%s %s %s) AND 1FH" % (name, a, op, b))
        self.equates.append(name)
        if len(self.equates) > 40:
            self.equates.pop(7)
        if rng.random() < 0.5:
            self.emit("\t.SET\t%s, %s + 1" % (self.counter_name, self.counter_name))

    def upi_block(self):
        """UPI-41 instructions at machine level 2."""
        body = [(1, "IN\tA,DBB"), (1, "OUT\tDBB,A"), (1, "MOV\tSTS,A"),
                (1, "EN\tDMA"), (1, "EN\tFLAGS")]
        self.fit_in_page(9)
        label = self.names.make()
        self.emit("\t.COMMAND +M2\t\t; UPI-41")
        self.instr(2, "JOBF\t%s" % label)
        self.instr(2, "JNIBF\t%s" % label)
        for size, text in body[:3]:
            self.instr(size, text)
        self.instr(1, body[3][1], label)
        self.instr(1, body[4][1])
        self.emit("\t.COMMAND +M1")

    def body(self):
        rng = self.rng
        # A routine takes at most 30 lines; the trailer one per pending call.
        while len(self.lines) + len(self.pending_calls) < self.target - 40:
            r = rng.random()
            if r < 0.80:
                self.routine()
            elif r < 0.93:
                self.table()
            elif r < 0.985:
                self.equate()
            else:
                self.upi_block()

    def trailer(self):
        while self.pending_calls:
            self.fit_in_page(1)
            self.emit(self.pending_calls.pop() + ":\tRET")
            self.counter["CODE"] += 1
        # Pad to the exact line count with comments and blank lines.
        while len(self.lines) < self.target - 2:
            self.emit("; spare" if len(self.lines) % 2 else "")
        self.emit("")
        self.emit("\t.END\t%s" % self.start)

    def build(self):
        self.header()
        self.body()
        self.trailer()
        return self.lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("lines", type=int, help="number of source lines (about)")
    parser.add_argument("output", help="the source file to write")
    parser.add_argument("--worst", action="store_true",
                        help="all user names share their first two characters")
    parser.add_argument("--seed", type=int, default=48)
    args = parser.parse_args()
    lines = Program(args.lines, args.worst, args.seed).build()
    with open(args.output, "w", newline="") as out:
        out.write(CRLF.join(lines))
        out.write(CRLF)
    return 0


if __name__ == "__main__":
    sys.exit(main())
