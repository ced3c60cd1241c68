#!/usr/bin/env python3
"""Checks asm48's machine code against d48, a disassembler nobody here wrote.

Usage: crosscheck_d48.py ASM48 SOURCE.asm [--upi41]

SOURCE.asm is assembled in a fresh temporary directory. Its Intel object file
is decoded here (checksums checked) and turned into a binary image by
srec_cat; the two must hold the same bytes. d48 disassembles the image (8048
set, or the 8041 set with --upi41) with a control file that marks every
loaded range as code, and every instruction it prints is compared with the
source line that produced it: the address, the length, the mnemonic and each
operand, after both sides are normalised (case, blanks, number notation).
The same source assembled with +AM must give the same bytes (srec_cmp).

The source is read here independently of asm48: it may hold labels
("NAME:"), instructions, .ORG, .EQU NAME,VALUE, .COMMAND and .END, and
operand expressions made of numbers (every notation of the assembler),
character constants and names joined by + and -. Every instruction's length
follows from its mnemonic and operands alone, so the address of each line is
known without asm48's listing.

Three faults of d48 are worked around: without a control file it drops runs
of 00H and FFH bytes, so every loaded range is marked as code; for undefined
opcodes it prints garbage, so the source holds none and any such line is a
failure; and for a conditional jump or DJNZ whose opcode sits at xxFFH it
takes the target's page from the opcode's address, while the CPU takes it
from the second byte's, so those targets are recomputed from the bytes.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

RUN_LIMIT_SECONDS = 120
OUTPUT_ENDINGS = (".LST", ".OBJ", ".SEG", ".sym")

# Operand words: compared as text on both sides.
WORDS = {"A", "C", "F0", "F1", "I", "T", "CNT", "TCNT", "TCNTI", "PSW", "BUS",
         "DBB", "STS", "DMA", "FLAGS", "CLK", "MB0", "MB1", "RB0", "RB1", "@A",
         *(f"R{n}" for n in range(8)), "@R0", "@R1", *(f"P{n}" for n in range(8))}
# Jumps whose target lies in the page of the instruction's second byte.
IN_PAGE_JUMPS = {"JTF", "JNT0", "JT0", "JNT1", "JT1", "JF1", "JNI", "JNZ", "JF0",
                 "JZ", "JNC", "JC", "JOBF", "JNIBF", "DJNZ",
                 *(f"JB{b}" for b in range(8))}
LONG_JUMPS = {"JMP", "CALL"}


def fail(message: str) -> None:
    print(message, file=sys.stderr)
    sys.exit(1)


# ---- Reading the source, independently of asm48 ----------------------------

def parse_number(text: str) -> int | None:
    """A numeric constant in any of the assembler's notations, or None."""
    t = text.upper()
    if len(t) >= 3 and t[0] == "'" and t[-1] == "'":
        return ord(text[1:-1]) if len(text) == 3 else None
    prefixed = re.fullmatch(r"(0X|\$|[BOQDHX]')([0-9A-F]*)", t)
    if prefixed:
        base = {"B'": 2, "O'": 8, "Q'": 8, "D'": 10}.get(prefixed.group(1), 16)
        return int(prefixed.group(2) or "0", base)
    if not t or not t[0].isdigit():
        return None
    if t[-1] in "OQ":
        return int(t[:-1], 8)
    if t[-1] == "H":
        return int(t[:-1], 16)
    if t[-1] == "B":
        return int(t[:-1], 2)
    if t[-1] == "D":
        return int(t[:-1], 10)
    return int(t, 8 if t.startswith("0") and len(t) > 1 else 10)


def name8(text: str) -> str:
    return text.upper()[:8]


def evaluate(expr: str, symbols: dict[str, int]) -> int | None:
    """Numbers, character constants and names joined by + and -; None if a
    name is not known yet."""
    terms = re.findall(r"([+-]?)\s*('[^']'|[^+\-\s]+)", expr)
    if not terms or "".join(s + t for s, t in terms) != re.sub(r"\s", "", expr):
        fail(f"cannot evaluate {expr!r}: keep the source's expressions simple")
    total = 0
    for sign, term in terms:
        value = parse_number(term)
        if value is None:
            value = symbols.get(name8(term))
            if value is None:
                return None
        total += -value if sign == "-" else value
    return total


def units(text: str) -> list[str]:
    """The text in pieces: a character constant 'x' is one piece, so that a
    ";" or "," inside it stays; an apostrophe after B O Q D H X is a prefix."""
    pieces, i = [], 0
    while i < len(text):
        prefix = i > 0 and text[i - 1].upper() in "BOQDHX"
        if text[i] == "'" and not prefix and i + 2 < len(text) and text[i + 2] == "'":
            pieces.append(text[i:i + 3])
            i += 3
        else:
            pieces.append(text[i])
            i += 1
    return pieces


def strip_comment(line: str) -> str:
    pieces = units(line)
    end = pieces.index(";") if ";" in pieces else len(pieces)
    return "".join(pieces[:end]).strip()


def split_operands(text: str) -> list[str]:
    operands, current = [], []
    for piece in units(text):
        if piece == ",":
            operands.append("".join(current).strip())
            current = []
        else:
            current.append(piece)
    return operands + ["".join(current).strip()] if text.strip() else []


def instruction_length(mnemonic: str, operands: list[str]) -> int:
    if mnemonic in IN_PAGE_JUMPS or mnemonic in LONG_JUMPS:
        return 2
    return 2 if any(o.startswith("#") for o in operands) else 1


@dataclass
class SourceInstruction:
    line: int
    text: str
    address: int
    mnemonic: str
    operands: list[str]
    length: int


def read_source(path: Path) -> tuple[list[SourceInstruction], dict[str, int]]:
    """Walks the source twice: the first walk gives every label and equate
    its value, the second resolves what referred to a later one."""
    lines = path.read_text(encoding="latin-1").splitlines()
    symbols: dict[str, int] = {}
    for walk in (1, 2):
        instructions, location = [], 0
        for number, raw in enumerate(lines, 1):
            text = strip_comment(raw)
            label = re.match(r"([A-Za-z_.][\w.]*):\s*", text)
            if label:
                symbols[name8(label.group(1))] = location
                text = text[label.end():]
            if not text:
                continue
            word, _, rest = text.partition(" ")
            word, operands = word.upper(), split_operands(rest.strip())
            if word == ".END":
                break
            if word == ".ORG":
                location = evaluate(operands[0], symbols)
                if location is None:
                    fail(f"line {number}: .ORG needs a value known at that point")
            elif word == ".EQU":
                value = evaluate(operands[1], symbols)
                if value is not None:
                    symbols[name8(operands[0])] = value
            elif word == ".COMMAND":
                pass
            elif word.startswith("."):
                fail(f"line {number}: {word} is not supported in a cross-check source")
            else:
                length = instruction_length(word, operands)
                instructions.append(SourceInstruction(number, raw.strip(), location,
                                                      word, operands, length))
                location += length
    return instructions, symbols


# ---- The object file, decoded here and by srec_cat -------------------------

def decode_intel(path: Path) -> dict[int, int]:
    memory: dict[int, int] = {}
    records = [r for r in path.read_bytes().split(b"\r\n")]
    if records[-1] != b"":
        fail(f"{path.name}: the last record does not end with CR LF")
    records = records[:-1]
    for index, record in enumerate(records):
        if not re.fullmatch(rb":([0-9A-F]{2})+", record):
            fail(f"{path.name}: record {index + 1} is not Intel hex: {record!r}")
        data = bytes.fromhex(record[1:].decode())
        if len(data) != data[0] + 5 or sum(data) % 256 != 0:
            fail(f"{path.name}: record {index + 1} has a wrong length or checksum")
        address, kind = data[1] << 8 | data[2], data[3]
        if kind == 1:
            if index != len(records) - 1:
                fail(f"{path.name}: the end record is not the last line")
            return memory
        if kind != 0:
            fail(f"{path.name}: record {index + 1} has type {kind}")
        for offset, byte in enumerate(data[4:-1]):
            if (address + offset) in memory:
                fail(f"{path.name}: address {address + offset:04X} is written twice")
            memory[(address + offset) & 0xFFFF] = byte
    fail(f"{path.name}: no end record")


def loaded_ranges(memory: dict[int, int]) -> list[tuple[int, int]]:
    ranges: list[tuple[int, int]] = []
    for address in sorted(memory):
        if ranges and ranges[-1][1] == address - 1:
            ranges[-1] = (ranges[-1][0], address)
        else:
            ranges.append((address, address))
    return ranges


def binary_image(workdir: Path, obj: str, memory: dict[int, int]) -> str:
    image = "image.bin"
    run_tool(["srec_cat", obj, "-Intel", "-o", image, "-Binary"], workdir)
    data = (workdir / image).read_bytes()
    expected = bytes(memory.get(a, 0) for a in range(max(memory) + 1))
    if data != expected:
        fail("srec_cat's binary image differs from the object file decoded here")
    return image


def run_tool(command: list[str], workdir: Path) -> str:
    if shutil.which(command[0]) is None:
        fail(f"{command[0]} is not installed (Debian packages d52 and srecord)")
    result = subprocess.run(command, cwd=workdir, capture_output=True, text=True,
                            timeout=RUN_LIMIT_SECONDS)
    if result.returncode != 0:
        fail(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}")
    return result.stdout


# ---- d48's listing -----------------------------------------------------------

@dataclass
class Disassembled:
    address: int
    data: bytes
    mnemonic: str
    operands: list[str]
    text: str


@dataclass
class Disassembly:
    lines: dict[int, Disassembled] = field(default_factory=dict)
    labels: dict[str, int] = field(default_factory=dict)


D48_LINE = re.compile(r"^(?:(\w+):)?\t([^;]*?)\s*; ([0-9a-f]{4}) - ((?:[0-9a-f]{2} ?)+)")
D48_EQU = re.compile(r"^(\w+)\tEQU\t(0x[0-9A-Fa-f]+)\s*$")


def read_disassembly(path: Path) -> Disassembly:
    result = Disassembly()
    for line in path.read_text(encoding="latin-1").splitlines():
        equ = D48_EQU.match(line)
        if equ:
            result.labels[equ.group(1)] = int(equ.group(2), 16)
            continue
        match = D48_LINE.match(line)
        if not match:
            continue
        label, text, address = match.group(1), match.group(2), int(match.group(3), 16)
        if label:
            result.labels[label] = address
        mnemonic, _, operands = text.partition("\t")
        result.lines[address] = Disassembled(
            address, bytes.fromhex(match.group(4).replace(" ", "")),
            mnemonic.strip().upper(), split_operands(operands.strip().upper()),
            text.replace("\t", " ").strip())
    return result


# ---- Comparison --------------------------------------------------------------

def normalise(operand: str, symbols: dict[str, int]) -> tuple[str, object]:
    """('word', text), ('data', byte) or ('addr', value)."""
    text = re.sub(r"\s", "", operand).upper()
    if text in WORDS:
        return ("word", text)
    if text.startswith("#"):
        value = evaluate(operand.strip()[1:], symbols)
        return ("data", None if value is None else value & 0xFF)
    return ("addr", evaluate(operand.strip(), symbols))


def actual_target(line: Disassembled, shown: int) -> int:
    """The target the CPU takes. d48 gets the page wrong for an opcode at
    xxFFH; then the target comes from the bytes (either value is accepted as
    d48's, so a mended d48 passes too)."""
    if line.address & 0xFF != 0xFF:
        return shown
    right = ((line.address + 1) & 0xFF00) | line.data[-1]
    return right if shown in (right, (line.address & 0xFF00) | line.data[-1]) else shown


def compare_operand(mnemonic: str, want, got, line: Disassembled) -> bool:
    if want[0] != got[0] or want[1] is None or got[1] is None:
        return False
    if want[0] != "addr":
        return want[1] == got[1]
    if mnemonic in LONG_JUMPS:
        return (want[1] & 0x7FF) == (got[1] & 0x7FF)
    return (want[1] & 0xFFFF) == actual_target(line, got[1])


def compare_line(instruction: SourceInstruction, line: Disassembled | None,
                 symbols: dict[str, int], labels: dict[str, int]) -> str | None:
    where = f"line {instruction.line} at {instruction.address:04X}"
    if line is None:
        return f"{where}: d48 shows no instruction there ({instruction.text})"
    problem = None
    if len(line.data) != instruction.length:
        problem = f"{len(line.data)} bytes instead of {instruction.length}"
    elif line.mnemonic != instruction.mnemonic:
        problem = "the mnemonic differs"
    elif len(line.operands) != len(instruction.operands):
        problem = "the number of operands differs"
    else:
        for want_text, got_text in zip(instruction.operands, line.operands):
            want = normalise(want_text, symbols)
            got = normalise(got_text, labels)
            if not compare_operand(instruction.mnemonic, want, got, line):
                problem = f"operand {want_text} differs from {got_text}"
                break
    if problem is None:
        return None
    return (f"{where}: {problem}\n    source: {instruction.text}\n"
            f"    d48:    {line.text}   (bytes {line.data.hex(' ').upper()})")


def compare_all(instructions: list[SourceInstruction], symbols: dict[str, int],
                disassembly: Disassembly, memory: dict[int, int]) -> list[str]:
    problems = []
    covered = set()
    for instruction in instructions:
        covered.update(range(instruction.address, instruction.address + instruction.length))
        problem = compare_line(instruction, disassembly.lines.get(instruction.address),
                               symbols, disassembly.labels)
        if problem:
            problems.append(problem)
    if covered != set(memory):
        extra = sorted(set(memory) - covered)[:8]
        missing = sorted(covered - set(memory))[:8]
        problems.append("the object's bytes do not match the source's instructions: "
                        f"unexpected at {[f'{a:04X}' for a in extra]}, "
                        f"missing at {[f'{a:04X}' for a in missing]}")
    starts = {i.address for i in instructions}
    for address, line in sorted(disassembly.lines.items()):
        if address in memory and address not in starts:
            problems.append(f"d48 starts an instruction at {address:04X} inside a "
                            f"source instruction: {line.text}")
    return problems


# ---- The run -----------------------------------------------------------------

def assemble(asm48: str, workdir: Path, name: str, *switches: str) -> str:
    before = set(os.listdir(workdir))
    result = subprocess.run([asm48, name, *switches], cwd=workdir, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, timeout=RUN_LIMIT_SECONDS)
    if result.returncode != 0 or not re.search(r"\n\s*0 Errors detected", result.stdout):
        fail(f"asm48 {name} {' '.join(switches)} did not assemble cleanly:\n{result.stdout}")
    # A run leaves its outputs and nothing else (no temporary or pending file).
    for left in sorted(set(os.listdir(workdir)) - before):
        if not left.endswith(OUTPUT_ENDINGS):
            fail(f"asm48 left {left} behind")
    return result.stdout


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--upi41"]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    asm48, source = str(Path(args[0]).resolve()), Path(args[1]).resolve()
    upi41 = "--upi41" in sys.argv[1:]
    instructions, symbols = read_source(source)
    with tempfile.TemporaryDirectory(prefix="asm48-crosscheck-") as temp:
        workdir = Path(temp)
        name = "forms"  # a command-line name takes letters and digits only
        shutil.copyfile(source, workdir / f"{name}.asm")
        assemble(asm48, workdir, name)
        memory = decode_intel(workdir / "FORMS.OBJ")
        image = binary_image(workdir, "FORMS.OBJ", memory)
        (workdir / "image.ctl").write_text(
            "".join(f"c {lo:04x}-{hi:04x}\n" for lo, hi in loaded_ranges(memory)))
        run_tool(["d48", "-d", "-n", "-u", *(["-1"] if upi41 else []), "-b", image], workdir)
        problems = compare_all(instructions, symbols,
                               read_disassembly(workdir / "image.d48"), memory)
        shutil.copyfile(workdir / "FORMS.OBJ", workdir / "intel.hex")
        assemble(asm48, workdir, name, "+AM")
        run_tool(["srec_cmp", "intel.hex", "-Intel", "FORMS.OBJ", "-Motorola"], workdir)
    for problem in problems:
        print(problem, file=sys.stderr, flush=True)
    cpu = "8041" if upi41 else "8048"
    print(f"{len(instructions)} instructions compared with d48 ({cpu} set): "
          f"{len(problems)} differences")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
