#!/usr/bin/env python3
"""Runs one case of the catalogue of bad inputs against the real asm48.

Usage: run_badinput.py ASM48 CASE
       run_badinput.py --list

Each case builds its inputs in a fresh temporary directory (big sources are
generated here, never stored), runs asm48 there with a time limit and checks
the outcome: for a bad source program the diagnostics it must draw and a
normal end (exit status 0 and the two summary lines); for a failure of the
machine the report that failure calls for. After a normal end nothing but
the outputs may remain (no temporary or pending file). A run that is killed
by a signal, does not end in time, or prints a sanitizer report fails the
case.

The runs happen as root in CI, where file permissions stop nothing, so a name
is made uncreatable by a directory of the same name; an unreadable source is a
link to /proc/self/mem, which opens but fails on the first read (EIO). A full
disk is simulated with a file size limit (RLIMIT_FSIZE, as `ulimit -f` sets
it) and SIGXFSZ ignored, so that a write past the limit comes back short.
"""

import os
import random
import re
import resource
import signal
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "golden"))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import suite_main  # noqa: E402  (the command line of the case scripts)
import objcheck  # noqa: E402  (srecord's reading of every object file)

OUTPUT_ENDINGS = (".LST", ".OBJ", ".SEG", ".sym")
RUN_LIMIT_SECONDS = 300
MB = 1_000_000

BANNER_HEAD = "\nCorvane(tm) 48 assembler. V1.6.00\n"
BANNER_LINES = 5
USAGE = "Usage [+-A +-Hdd +-L +-Md +-O +-Pdev: +-S +-Tdev: +-Wdd filename]"
PROMPT = "source file name [.ASM assumed]: "
PASS1_ECHO = re.compile(r"^ \*\*\*\*\* (.+) in line [ \d]{6},column=[ \d]{3}$")
PASS2_ECHO = re.compile(r"^(.+) on line:\d{6} column:\d+$")
COMMAND_DETAIL = re.compile(r"^i=\d+ ch=\d+$")
REPLAY_FAILURES = ("loss of sync between first and second passes", "assembler failure")
SANITIZER_MARKS = (b"ERROR: AddressSanitizer", b"runtime error:", b"ERROR: LeakSanitizer")



class CaseFailed(Exception):
    pass


class CaseSkipped(Exception):
    pass


@dataclass
class Run:
    status: int
    stdout: str
    stderr: bytes
    files: dict = field(default_factory=dict)  # name -> bytes, sources excluded

    @property
    def body(self) -> list[str]:
        """The console lines after the banner."""
        text = self.stdout[:-1] if self.stdout.endswith("\n") else self.stdout
        return text.split("\n")[BANNER_LINES:]


class Case:
    """The working directory of one case and the checks made on its runs."""

    def __init__(self, asm48: str, workdir: Path):
        self.asm48 = asm48
        self.dir = workdir
        self.sources: set[str] = set()

    # -- inputs -----------------------------------------------------------
    def write(self, name: str, data: bytes | str) -> None:
        if isinstance(data, str):
            data = data.encode("latin-1")
        (self.dir / name).write_bytes(data)
        self.sources.add(name)

    def mkdir(self, name: str) -> None:
        (self.dir / name).mkdir()
        self.sources.add(name)

    def symlink(self, name: str, target: str) -> None:
        (self.dir / name).symlink_to(target)
        self.sources.add(name)

    # -- running ----------------------------------------------------------
    def run(self, *args: str, stdin: bytes | None = b"", file_limit: int | None = None) -> Run:
        """Runs asm48 with `args`. stdin=None runs it with standard input
        closed; file_limit caps the size of every file it writes."""

        def prepare():
            if stdin is None:
                os.close(0)
            if file_limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, hard))

        try:
            result = subprocess.run(
                [self.asm48, *args], cwd=self.dir, preexec_fn=prepare,
                input=stdin, stdin=None if stdin is not None else subprocess.DEVNULL,
                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=RUN_LIMIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise CaseFailed(f"asm48 {' '.join(args)} did not end within "
                             f"{RUN_LIMIT_SECONDS} seconds")
        run = Run(result.returncode, result.stdout.decode("latin-1"), result.stderr)
        for path in sorted(self.dir.iterdir()):
            if path.name not in self.sources and path.is_file():
                run.files[path.name] = path.read_bytes()
            elif path.name not in self.sources:
                run.files[path.name] = None  # a directory the run made
        self.check_sound(run, args)
        if run.status == 0:
            self.check_objects_with_srecord(run)
        return run

    def check_objects_with_srecord(self, run: Run) -> None:
        """srec_info and srec_cat must read every object file of a run that
        ended normally, checksums and structure included."""
        missing = objcheck.missing_tools()
        if missing:
            raise CaseFailed(f"{', '.join(missing)} missing: install the Debian package srecord")
        for name, content in run.files.items():
            if content is not None and name.endswith((".OBJ", ".SEG")):
                problems = objcheck.check_object_file(name, content, content)
                if problems:
                    raise CaseFailed("\n".join(problems))

    def check_sound(self, run: Run, args) -> None:
        """What holds for every run: no crash, no sanitizer report, nothing on
        standard error (asm48 writes all its text to standard output), the
        banner first."""
        if run.status < 0:
            raise CaseFailed(f"asm48 {' '.join(args)} was killed by signal {-run.status}\n"
                             f"{run.stderr.decode('latin-1')}")
        for mark in SANITIZER_MARKS:
            if mark in run.stderr:
                raise CaseFailed(f"sanitizer report:\n{run.stderr.decode('latin-1')}")
        if run.stderr:
            raise CaseFailed(f"standard error: {shorten(run.stderr)}")
        if not run.stdout.startswith(BANNER_HEAD):
            raise CaseFailed(f"the console does not start with the banner:\n{run.stdout[:300]}")

    # -- checks -----------------------------------------------------------
    @staticmethod
    def expect(condition: bool, message: str) -> None:
        if not condition:
            raise CaseFailed(message)

    def expect_equal(self, actual, expected, what: str) -> None:
        if actual != expected:
            raise CaseFailed(f"{what}:\n  expected {shorten(expected)}\n  actual   {shorten(actual)}")

    def expect_files(self, run: Run, names: set[str]) -> None:
        self.expect_equal(set(run.files), names, "files left in the directory")

    def expect_normal_end(self, run: Run, lines: int, errors: int) -> None:
        """Exit status 0, "start assembly", "second pass", the two summary
        lines, no failure of the replay and nothing but outputs left behind."""
        body = run.body
        self.expect_equal(run.status, 0, "exit status")
        self.expect_equal(body.count("start assembly"), 1, "'start assembly' lines")
        self.expect_equal(body.count("second pass"), 1, "'second pass' lines")
        self.expect(body.index("start assembly") < body.index("second pass"),
                    "'second pass' before 'start assembly'")
        self.expect_equal(body[-2:], [f"{lines:06d} lines assembled",
                                      f"{errors:6d} Errors detected"], "summary")
        for name in run.files:
            self.expect(name.endswith(OUTPUT_ENDINGS), f"{name} was left behind")
        for line in body:
            self.expect(line not in REPLAY_FAILURES, f"the replay failed: {line}")

    def expect_failure_stop(self, run: Run, report: str) -> None:
        """The standard failure stop: its one line last, a non-zero status."""
        self.expect(run.status != 0, "exit status 0 after a failure stop")
        self.expect_equal(run.body[-1], report, "last console line")
        self.expect_equal(sum(1 for line in run.body if line.startswith("asm48: ")), 1,
                          "failure lines")
        self.expect(not any("lines assembled" in line for line in run.body),
                    "a summary after a failure stop")


def shorten(value) -> str:
    text = repr(value)
    return text if len(text) <= 400 else text[:200] + " ... " + text[-200:]


def line_index(run: Run, text: str) -> int:
    if text not in run.body:
        raise CaseFailed(f"no line {text!r} on the console:\n{shorten(run.body)}")
    return run.body.index(text)


def pass_one_echoes(run: Run) -> list[str]:
    """The console lines between "start assembly" and "second pass"."""
    return run.body[line_index(run, "start assembly") + 1:line_index(run, "second pass")]


def pass_two_lines(run: Run) -> list[str]:
    """The console lines between "second pass" and the summary."""
    return run.body[line_index(run, "second pass") + 1:-2]


def summary(run: Run) -> tuple[int, int]:
    """The line count and diagnostic total of the two summary lines."""
    found = re.fullmatch(r"(\d{6}) lines assembled\n( {0,5}\d{1,6}) Errors detected",
                         "\n".join(run.body[-2:]))
    if found is None:
        raise CaseFailed(f"no summary at the end of the console: {shorten(run.body[-2:])}")
    return int(found.group(1)), int(found.group(2))


def echo(message: str, line: int, column: int) -> str:
    """The console line of a diagnostic found in pass 1."""
    return f" ***** {message} in line {line:6d},column={column:3d}"


def expect_every_diagnostic_counted(case: Case, run: Run) -> None:
    """Each diagnostic shows once on the console (pass 1 or pass 2) and counts
    once in the summary; nothing else appears between the two passes' lines."""
    first, second = [], pass_two_lines(run)
    details = 0
    for line in pass_one_echoes(run):
        if COMMAND_DETAIL.match(line):
            details += 1  # the extra line of a .COMMAND diagnostic 44
            continue
        case.expect(PASS1_ECHO.match(line) is not None, f"not a pass-1 diagnostic: {line!r}")
        first.append(line)
    improper = sum(1 for line in first if "improper value on command line" in line)
    case.expect(details <= improper, "more 'i= ch=' lines than diagnostics 44")
    for line in second:
        case.expect(PASS2_ECHO.match(line) is not None, f"not a pass-2 diagnostic: {line!r}")
    case.expect_equal(summary(run)[1], min(len(first) + len(second), 32767),
                      "summary total against the diagnostics shown")


def intel_hex(case: Case, data: bytes) -> tuple[list[tuple[int, bytes]], int]:
    """Checks an Intel hexadecimal object file line by line (CR LF ends,
    lengths, checksums, one end record at the end) and returns its data
    records as (address, bytes) and the start address."""
    case.expect(data.endswith(b"\r\n"), "the object file does not end with CR LF")
    records = []
    lines = data[:-2].split(b"\r\n")
    for number, line in enumerate(lines, 1):
        case.expect(re.fullmatch(rb":([0-9A-F]{2})+", line) is not None,
                    f"object line {number} is not a record: {line[:60]!r}")
        raw = bytes.fromhex(line[1:].decode())
        case.expect(len(raw) == raw[0] + 5, f"object line {number}: wrong length")
        case.expect(sum(raw) % 256 == 0, f"object line {number}: wrong checksum")
        address = raw[1] * 256 + raw[2]
        if number == len(lines):
            case.expect(raw[3] == 1 and raw[0] == 0, "the last object line is no end record")
            return records, address
        case.expect(raw[3] == 0 and 1 <= raw[0] <= 16, f"object line {number}: bad record")
        records.append((address, raw[4:-1]))
    raise CaseFailed("the object file is empty")


def object_bytes(case: Case, data: bytes) -> bytes:
    """The data bytes of an object file in the order of its records, after
    checking that every record starts where the one before it ended."""
    records, _ = intel_hex(case, data)
    out = bytearray()
    expected_address = None
    for address, chunk in records:
        if expected_address is not None:
            case.expect_equal(address, expected_address, "address of an object record")
        out += chunk
        expected_address = (address + len(chunk)) % 65536
    return bytes(out)


def listing_line(number: int, address: int, code: bytes, source: bytes) -> bytes:
    """A full listing line as the listing writer lays it out."""
    slots = code.hex().upper().encode().ljust(16)
    return b"%06d %04X %s " % (number, address, slots) + source


# ---------------------------------------------------------------------------
# Bad source programs: each draws its diagnostics and ends normally.

def case_garbage(case: Case) -> None:
    """64 KiB of random bytes (no end mark), then the end mark 26 and a tail
    that must never be read. Pass 2 lists every line that pass 1 counted, in
    order, and shows nothing of the tail."""
    rng = random.Random(8048)
    garbage = bytes(b for b in rng.randbytes(70000) if b != 26)[:65536]
    tail = b"\r\nTAIL-AFTER-THE-END-MARK\r\n" * 20
    case.write("garbage.asm", garbage + b"\x1a" + tail)
    run = case.run("GARBAGE")
    lines, total = summary(run)
    case.expect_normal_end(run, lines, total)
    case.expect(1000 < total < 32767, f"implausible diagnostic total {total}")
    expect_every_diagnostic_counted(case, run)
    case.expect_files(run, {"GARBAGE.LST", "GARBAGE.OBJ"})
    intel_hex(case, run.files["GARBAGE.OBJ"])
    listing = run.files["GARBAGE.LST"]
    # A listed line starts after the control characters that ended the one
    # before it; the source text copied behind it is no line start.
    numbers = [int(n) for n in re.findall(rb"(?:^|[\x00-\x1f])(\d{6}) [0-9A-F ]{4} ", listing)]
    case.expect_equal(numbers, list(range(1, lines + 1)), "line numbers of the listing")
    case.expect(b"TAIL-AFTER" not in listing, "the listing went past the end mark")


SOUP_WORDS = (
    # instructions and operand words
    "MOV", "ADD", "ADDC", "ANL", "ORL", "XRL", "INC", "DEC", "CLR", "CPL", "DA", "SWAP", "RL",
    "RLC", "RR", "RRC", "IN", "OUT", "INS", "OUTL", "ANLD", "ORLD", "MOVD", "JMP", "JMPP", "JC",
    "JNC", "JZ", "JNZ", "JB3", "JTF", "DJNZ", "CALL", "RET", "RETR", "EN", "DIS", "NOP", "STRT",
    "STOP", "SEL", "XCH", "XCHD", "MOVX", "MOVP", "MOVP3", "A", "C", "R0", "R7", "@R0", "@R1",
    "@A", "P1", "P2", "BUS", "T", "CNT", "TCNT", "I", "TCNTI", "RB0", "MB1", "F0", "PSW", "DBB",
    "STS", "FLAGS", "DMA", "#",
    # directives (but .END, which would stop reading the source)
    ".ORG", ".DB", ".DW", ".DRW", ".DS", ".RS", ".EQU", ".SET", ".CEQU", ".CSET", ".SEGMENT",
    ".CODE", ".TITLE", ".EJECT", ".PAGE", ".OPDEF", ".NULL", ".COMMAND",
    # operators and operator words
    "+", "-", "*", "/", "%", "&", "|", "^", "~", "<<", ">>", "<", ">", "=", "(", ")", "[", "]",
    ",", ",", ",", "AND", "OR", "XOR", "NOT", "MOD", "SHL", "SHR", "@", "!", "?", "\\", "`",
    # constants
    "0", "1", "7", "255", "256", "65535", "65536", "0FFH", "1010B", "017", "12D", "0x1F", "$7F",
    "B'101", "Q'17", "H'FF", "'A'", "'\\n'", "'AB'", "'\\q'", '"AB"', '"x\\"y"', '""', "*",
)


def case_tokensoup(case: Case) -> None:
    """64 KiB of random tokens of the assembly language: labels, names,
    mnemonics, directives, operators, constants, strings, comments, line ends."""
    rng = random.Random(48)
    names = [f"N{i}" for i in range(40)]
    parts = []
    size = 0
    while size < 65536:
        choice = rng.random()
        if choice < 0.12:
            word = rng.choice(("\r\n", "\n", "\r", "\r\n", "\r\n", "\x0c"))
        elif choice < 0.2:
            word = rng.choice(names) + ":"
        elif choice < 0.32:
            word = rng.choice(names)
        elif choice < 0.34:
            word = "; comment " + rng.choice(SOUP_WORDS)
        else:
            word = rng.choice(SOUP_WORDS)
        word += rng.choice(("", " ", " ", "\t"))
        parts.append(word)
        size += len(word)
    case.write("soup.asm", "".join(parts))
    run = case.run("SOUP")
    lines, total = summary(run)
    case.expect_normal_end(run, lines, total)
    case.expect(lines > 1000, f"implausible line count {lines}")
    expect_every_diagnostic_counted(case, run)
    case.expect_files(run, {"SOUP.LST", "SOUP.OBJ"})
    intel_hex(case, run.files["SOUP.OBJ"])


def case_nulbytes(case: Case) -> None:
    """NUL bytes where a token may start: each is an unrecognized character
    that stands for a blank; inside a string or character constant it is a
    character like any other. Columns count from 0 at a line's first
    character (from line 2 on); a comment sets the count back to its ";"
    column less 2; after an undefined opcode the rest of the line is
    skipped, "EL:" being a label token there. The listing copies the NULs as
    they are; those at the start of a line end the listing line before it,
    with the line end that they follow."""
    source = [
        b"\tNOP\r\n",
        b"\x00\tNOP\x00\x00\r\n",
        b"\t.DB \"A\x00B\", '\x00'\r\n",
        b"\tNOP ; comment\x00 more\r\n",
        b"\x00\x00\x00\r\n",
        b"LAB\x00EL: NOP\r\n",
        b"\t.DB 1,\x002\r\n",
    ]
    case.write("nul.asm", b"".join(source))
    run = case.run("NUL")
    unrecognized = "unrecognized character--blank substituted"
    case.expect_equal(pass_one_echoes(run), [
        echo(unrecognized, 2, 0),
        echo(unrecognized, 2, 5),
        echo(unrecognized, 2, 6),
        echo(unrecognized, 4, 3),
        echo("unnecessary expressions", 4, 9),
        echo(unrecognized, 5, 0),
        echo(unrecognized, 5, 1),
        echo(unrecognized, 5, 2),
        echo("undefined opcode", 6, 3),
        echo(unrecognized, 6, 3),
        echo(unrecognized, 7, 7),
    ], "pass-1 diagnostics")
    case.expect_normal_end(run, 7, 11)
    case.expect_equal(pass_two_lines(run), [], "pass-2 console lines")
    code = bytes([0x00, 0x00, 0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02])
    case.expect_equal(object_bytes(case, run.files["NUL.OBJ"]), code, "object bytes")
    listing = run.files["NUL.LST"]
    for expected in (listing_line(1, 0, b"\x00", source[0] + b"\x00"),
                     listing_line(2, 1, b"\x00", source[1][1:]),
                     listing_line(3, 2, b"A\x00B\x00", source[2]),
                     listing_line(4, 6, b"\x00", source[3] + source[4][:3]),
                     listing_line(5, 7, b"", b"\r\n"),
                     listing_line(6, 7, b"\x00\x00\x00", source[5])):
        case.expect(expected in listing, f"listing line {expected!r} is missing")


def case_longcomment(case: Case) -> None:
    """A line of 1 MB: a comment, listed whole."""
    line = b"\tNOP ; " + b"x" * MB + b"\r\n"
    case.write("long.asm", line + b"\tRET\r\n")
    run = case.run("LONG")
    case.expect_normal_end(run, 2, 0)
    case.expect_equal(pass_one_echoes(run), [], "pass-1 diagnostics")
    case.expect_equal(object_bytes(case, run.files["LONG.OBJ"]), b"\x00\x83", "object bytes")
    listing = run.files["LONG.LST"]
    case.expect(listing_line(1, 0, b"\x00", line) in listing, "the long line is not listed whole")
    case.expect(listing_line(2, 1, b"\x83", b"\tRET\r\n") in listing, "line 2 is not listed")


def case_longdata(case: Case) -> None:
    """A .DB list of 1 MB: 52,632 items of 19 characters, listed as a full
    line and code lines of eight bytes each."""
    count = 52632
    items = ",".join("0x%016X" % (i % 256) for i in range(count))
    case.write("data.asm", "\t.DB " + items + "\r\n\tNOP\r\n")
    run = case.run("DATA")
    case.expect_normal_end(run, 2, 0)
    case.expect_equal(pass_one_echoes(run), [], "pass-1 diagnostics")
    expected = bytes(i % 256 for i in range(count)) + b"\x00"
    case.expect_equal(object_bytes(case, run.files["DATA.OBJ"]), expected, "object bytes")
    listing = run.files["DATA.LST"]
    last = count - 1
    start = last - last % 8
    code_line = b"       %04X %s" % (start, bytes(i % 256 for i in range(start, count)).hex()
                                     .upper().encode().ljust(16))
    case.expect(code_line + b"\r\n" in listing, f"the last code line {code_line!r} is missing")
    case.expect(listing_line(2, count, b"\x00", b"\tNOP\r\n") in listing, "line 2 is not listed")


def case_longname(case: Case) -> None:
    """Names of 1 MB: only their first eight characters count, so a label
    and a jump to it match when those agree, backward and forward."""
    label = b"LONGNAME" + b"A" * MB
    later = b"LATERLAB" + b"C" * MB
    case.write("names.asm", b"\tNOP\r\n" + label + b": NOP\r\n"
               b"\tJMP LONGNAME" + b"B" * MB + b"\r\n"
               b"\tJMP " + later + b"D\r\n" + later + b":\tNOP\r\n")
    run = case.run("NAMES")
    case.expect_normal_end(run, 5, 0)
    case.expect_equal(pass_one_echoes(run), [], "pass-1 diagnostics")
    case.expect_equal(object_bytes(case, run.files["NAMES.OBJ"]),
                      bytes([0x00, 0x00, 0x04, 0x01, 0x04, 0x06, 0x00]), "object bytes")


def case_longnumber(case: Case) -> None:
    """Numbers of 1 MB of digits: a digit run is kept to its first 255
    characters and the rest is read and dropped; prefixed constants wrap at
    16 bits as they go."""
    case.write("numbers.asm", b"\t.DW " + b"1" * MB + b"\r\n"
               b"\t.DW $" + b"F" * MB + b"\r\n"
               b"\t.DW 0x" + b"0" * MB + b"1234\r\n")
    run = case.run("NUMBERS")
    case.expect_normal_end(run, 3, 0)
    case.expect_equal(pass_one_echoes(run), [], "pass-1 diagnostics")
    first = int("1" * 255) % 65536
    case.expect_equal(object_bytes(case, run.files["NUMBERS.OBJ"]),
                      first.to_bytes(2, "big") + b"\xff\xff\x12\x34", "object bytes")


def case_longstring(case: Case) -> None:
    """An unclosed string of 1 MB: it is cut at 254 characters with
    diagnostic 9; the rest of the line is scanned as a name, which is left
    over (diagnostic 7); the next line assembles normally."""
    case.write("string.asm", b"\tNOP\r\n\t.DB \"" + b"x" * MB + b"\r\n\tRET\r\n")
    run = case.run("STRING")
    # The first "x" is column 6 of line 2 (the first character counts 0):
    # when 254 are taken the reader stands on the 255th, column 260, which
    # wraps to 4. The leftover name ends at the CR, column 6 + 1,000,000.
    case.expect_equal(pass_one_echoes(run), [
        echo("string > 255 characters", 2, 4),
        echo("unnecessary expressions", 2, (6 + MB) % 256),
    ], "pass-1 diagnostics")
    case.expect_normal_end(run, 3, 2)
    case.expect_equal(object_bytes(case, run.files["STRING.OBJ"]),
                      b"\x00" + b"x" * 254 + b"\x83", "object bytes")


def case_nesting(case: Case) -> None:
    """100,000 nested parentheses, 100,000 prefix signs, 100,000 unclosed
    parentheses. Nesting deeper than 200 levels is diagnostic 3 "instack
    overflow" (once per expression), and the rest of the nesting is skipped
    up to the parenthesis that closes it, so the value is that of the
    expression without the skipped part."""
    n = 100000
    lines = [
        "\tNOP",
        "\t.DW " + "(" * n + "1" + ")" * n,
        "\t.DW 5+" + "-" * n + "1",
        "\t.DW " + "(" * n + "1",
        "\t.DW LATER+" + "(" * n + "LATER" + ")" * n + "+1",
        "\t.DW (((((((((((((((((((((((((((((((((((((((((2)))))))))))))))))))))))))))))))))))))))))",
        "LATER:\tNOP",
    ]
    case.write("nest.asm", "\r\n".join(lines) + "\r\n")
    run = case.run("NEST")
    overflow, unmatched = "instack overflow", "unmatched parenthesis"
    # The first "(" of line 2 is column 5 (a line's first character counts
    # 0), so the 201st is column 205, and the reader stands on the next one,
    # 206. In line 4 the 200 open levels report 11 once the skip has reached
    # the line end: the reader stands on line 5's first character then,
    # column 5 + 100,000 + 3 (the "1", CR and LF).
    case.expect_equal(pass_one_echoes(run), [
        echo(overflow, 2, 206),
        echo(overflow, 3, 208),
        echo(overflow, 4, 206),
        *[echo(unmatched, 4, (5 + n + 3) % 256)] * 200,
        echo(overflow, 5, 212),
    ], "pass-1 diagnostics")
    case.expect_normal_end(run, 7, 204)
    later = 1 + 5 * 2
    case.expect_equal(object_bytes(case, run.files["NEST.OBJ"]),
                      bytes([0, 0, 0, 0, 5, 0, 0]) + (later + 1).to_bytes(2, "big")
                      + b"\x00\x02\x00", "object bytes")


def case_manydiagnostics(case: Case) -> None:
    """300 diagnostics on one line, in pass 1 and in pass 2: the line's list
    keeps 256, the 256th replaced by the last; the summary counts 256 a line.
    A data list that breaks into code lines reports in pass 2 with each code
    line, so there no list overflows."""
    items = ",".join(["1/0"] * 300)
    chain = "/0" * 300
    words = ",".join(["X/0"] * 300)
    case.write("many.asm", f"\tNOP\r\n\t.DB {items}\r\n\t.DW X{chain}\r\n"
                           f"\tNOP {'!' * 300}\r\n\t.DW {words}\r\nX:\tNOP\r\n")
    run = case.run("MANY")
    division = "division by 0--1 substituted"
    # Item k (from 0) of line 2 has its "/" in column 7 + 4k: the 300th
    # item's is column 1203, which wraps to 179. In line 3 the k-th "/" is
    # column 7 + 2k, in line 4 the k-th "!" stands at 5 + k.
    items_columns = [(7 + 4 * k) % 256 for k in range(300)]
    chain_columns = [(7 + 2 * k) % 256 for k in range(300)]
    unrecognized = [(5 + k) % 256 for k in range(300)]
    kept = lambda columns: columns[:255] + columns[-1:]  # noqa: E731
    case.expect_equal(pass_one_echoes(run),
                      [echo(division, 2, c) for c in kept(items_columns)]
                      + [echo("unrecognized character--blank substituted", 4, c)
                         for c in kept(unrecognized)], "pass-1 diagnostics")
    case.expect_equal(pass_two_lines(run),
                      [f"{division} on line:000003 column:{c}" for c in kept(chain_columns)]
                      + [f"{division} on line:000005 column:{c}" for c in items_columns],
                      "pass-2 diagnostics")
    case.expect_normal_end(run, 6, 3 * 256 + 300)
    x = 1 + 300 + 2 + 1 + 600
    code = b"\x00" + b"\x01" * 300 + x.to_bytes(2, "big") + b"\x00" + x.to_bytes(2, "big") * 300
    case.expect_equal(object_bytes(case, run.files["MANY.OBJ"]), code + b"\x00", "object bytes")
    listing = run.files["MANY.LST"]
    case.expect_equal(listing.count(b"  *****  Warning  ***** " + division.encode() + b"\r\n"),
                      812, "division warnings in the listing")
    case.expect(b" " * (28 + chain_columns[-1]) + b"^\r\n  *****  Warning  ***** "
                + division.encode() + b"\r\n000004 " in listing,
                "the 256th entry of line 3 is not the last one")


def case_labels(case: Case) -> None:
    """100,000 distinct labels, one a line, each on a NOP: the addresses wrap
    at 16 bits; every label reaches the symbol table listing and the symbol
    file with its address."""
    count = 100000
    case.write("labels.asm", "".join(f"L{i:05d}:\tNOP\r\n" for i in range(count)))
    run = case.run("LABELS", "+D")
    case.expect_normal_end(run, count, 0)
    case.expect_equal(pass_one_echoes(run), [], "pass-1 diagnostics")
    case.expect_files(run, {"LABELS.LST", "LABELS.OBJ", "LABELS.sym"})
    case.expect_equal(object_bytes(case, run.files["LABELS.OBJ"]), bytes(count), "object bytes")
    symbols = run.files["LABELS.sym"].split(b"\r\n")
    case.expect_equal(symbols[-1], b"", "end of the symbol file")
    expected = {b"%04X L%05d  " % (i % 65536, i) for i in range(count)}
    case.expect_equal(len(symbols) - 1, count, "symbol file lines")
    case.expect(set(symbols[:-1]) == expected, "the symbol file does not hold every label")
    listing = run.files["LABELS.LST"]
    entries = re.findall(rb"L\d{5}  =[0-9A-F]{4}  ", listing)
    case.expect_equal(len(entries), count, "entries of the symbol table listing")


def case_segments(case: Case) -> None:
    """256 .SEGMENT declarations: segments 1..255 exist, the 256th is
    diagnostic 2 and declares nothing, so its name stays undefined. With the
    O switch off, each segment has a file of its own."""
    lines = [f"\t.SEGMENT S{i:03d}, {i * 16}" for i in range(1, 257)]
    lines += ["\tNOP", "S255", "\tNOP", "S256", ".CODE", "\tRET"]
    case.write("segs.asm", "\r\n".join(lines) + "\r\n")
    run = case.run("SEGS", "-O")
    # The origin expression ends at the line end; the reader then stands on
    # the first character of the next line, after the CR (20) and LF (21).
    case.expect_equal(pass_one_echoes(run), [
        echo("only 256 segments allowed", 256, 22),
        echo("undefined opcode", 260, 4),
    ], "pass-1 diagnostics")
    case.expect_normal_end(run, 262, 2)
    names = {"SEGS.LST", "CODE.SEG"} | {f"S{i:03d}.SEG" for i in range(1, 256)}
    case.expect_files(run, names)
    for i in range(1, 255):
        case.expect_equal(run.files[f"S{i:03d}.SEG"], b"\r\n:00000001FF\r\n", f"S{i:03d}.SEG")
    case.expect_equal(run.files["S255.SEG"][:2], b"\r\n", "start of S255.SEG")
    # S256 as a statement is an undefined opcode: three zero bytes in S255.
    records, _ = intel_hex(case, run.files["S255.SEG"][2:])
    case.expect_equal(records, [(255 * 16, bytes(4))], "records of S255.SEG")
    records, _ = intel_hex(case, run.files["CODE.SEG"][2:])
    case.expect_equal(records, [(0, b"\x00"), (1, b"\x83")], "records of CODE.SEG")


# ---------------------------------------------------------------------------
# Failures of the machine.

def case_sourcedirectory(case: Case) -> None:
    """A source name that names a directory does not open: " cannot find
    file: " and a prompt follow, and a name typed there is taken."""
    case.mkdir("PROG.ASM")
    case.write("good.asm", "\tNOP\r\n")
    run = case.run("PROG", stdin=b"good\n")
    case.expect_equal(run.body[:4], [" cannot find file: PROG.ASM", USAGE, PROMPT,
                                     "start assembly"], "console")
    case.expect_normal_end(run, 1, 0)
    case.expect_files(run, {"GOOD.LST", "GOOD.OBJ"})


def case_sourceunreadable(case: Case) -> None:
    """A source that opens but cannot be read (a link to /proc/self/mem,
    whose first byte is not mapped): the standard failure stop in pass 1."""
    if not Path("/proc/self/mem").exists():
        raise CaseSkipped("no /proc/self/mem on this host")
    case.symlink("MEM.ASM", "/proc/self/mem")
    run = case.run("MEM")
    case.expect_equal(run.body[0], "start assembly", "first line after the banner")
    case.expect_failure_stop(run, "asm48: cannot read MEM.ASM: Input/output error")
    case.expect_files(run, set())


def case_listingdirectory(case: Case) -> None:
    """A listing that cannot be created: diagnostic 42 with the first line of
    pass 2, and the run goes on to write the object file."""
    case.mkdir("PROG.LST")
    case.write("prog.asm", "\tNOP\r\nHERE:\tJMP HERE\r\n")
    run = case.run("PROG")
    case.expect_equal(pass_two_lines(run), ["cannot open listing file on line:000001 column:0"],
                      "pass-2 console lines")
    case.expect_normal_end(run, 2, 1)
    case.expect_files(run, {"PROG.OBJ"})
    case.expect_equal(run.files["PROG.OBJ"], b":03000000000401F8\r\n:00000001FF\r\n", "PROG.OBJ")


def case_symbolfiledirectory(case: Case) -> None:
    """A symbol file that cannot be created: diagnostic 42, and the listing
    and object file are still written."""
    case.mkdir("PROG.sym")
    case.write("prog.asm", "\tNOP\r\nHERE:\tJMP HERE\r\n")
    run = case.run("PROG", "+D")
    case.expect_equal(pass_two_lines(run), ["cannot open listing file on line:000001 column:0"],
                      "pass-2 console lines")
    case.expect_normal_end(run, 2, 1)
    case.expect_files(run, {"PROG.LST", "PROG.OBJ"})
    case.expect(b"  ******  Error  ****** cannot open listing file\r\n" in run.files["PROG.LST"],
                "diagnostic 42 is not in the listing")


def unlimited_listing(case: Case, source: bytes, name: str) -> bytes:
    """The listing that `source` gives without a size limit."""
    with tempfile.TemporaryDirectory(prefix="asm48-badinput-") as temp:
        free = Case(case.asm48, Path(temp))
        free.write(name.lower() + ".asm", source)
        run = free.run(name)
        free.expect_normal_end(run, source.count(b"\r\n"), 0)
        return run.files[name + ".LST"]


def case_listingdiskfull(case: Case) -> None:
    """The disk fills while the listing is written: each block write that
    comes back short prints "disk full cannot finish listing", later blocks
    are still tried, and the object file is written whole."""
    limit = 16384
    source = b"".join(b"L%04d:\tNOP ; line %d\r\n" % (i, i) for i in range(2000))
    full = unlimited_listing(case, source, "FILL")
    case.write("fill.asm", source)
    run = case.run("FILL", file_limit=limit)
    blocks = -(-len(full) // 8192)
    case.expect_equal(pass_two_lines(run), ["disk full cannot finish listing"] * (blocks - 2),
                      "pass-2 console lines")
    case.expect_normal_end(run, 2000, 0)
    listing = run.files["FILL.LST"]
    case.expect_equal(len(listing), limit, "listing size")
    case.expect(listing == full[:limit],
                "the listing written is not the start of the whole listing")
    case.expect_equal(object_bytes(case, run.files["FILL.OBJ"]), bytes(2000), "object bytes")


def case_recordfilediskfull(case: Case) -> None:
    """The disk fills while the temporary file of the record stream is
    written: a block write that comes back short is diagnostic 1 "disk
    full". A block that spills with a line-end record comes too late for its
    line and is reported with the next one; the failed last block is
    reported with the first line of pass 2. Pass 2 replays the blocks that
    reached the disk and stops at their end; nothing but the object file
    remains."""
    lines = 100000
    case.write("rec.asm", b"\r\n" * lines)
    run = case.run("REC", "-L", file_limit=16384)
    # Each line writes its line-end byte, and before it the 3 bytes of a
    # carried diagnostic record; the byte that finds the buffer full spills
    # it, and from the third block on the write comes back short.
    reported, offset, blocks, carried = [], 0, 0, False
    for line in range(1, lines + 1):
        size = 4 if carried else 1
        if carried:
            reported.append(line)
        carried = False
        for byte in range(offset, offset + size):
            if byte > 0 and byte % 8192 == 0:
                blocks += 1
                carried = carried or blocks > 2
        offset += size
    case.expect_equal(len(reported), 10, "short block writes in pass 1")
    case.expect_equal(pass_one_echoes(run), [echo("disk full", line, 0) for line in reported],
                      "pass-1 diagnostics")
    case.expect_equal(pass_two_lines(run), ["disk full on line:000001 column:0"],
                      "pass-2 console lines")
    case.expect_normal_end(run, lines, 1)
    case.expect_files(run, {"REC.OBJ"})
    case.expect_equal(run.files["REC.OBJ"], b":00000001FF\r\n", "REC.OBJ")


def case_expressionfilediskfull(case: Case) -> None:
    """The disk fills while the temporary file of the deferred expressions
    is written: diagnostic 1 on the statement whose expression filled the
    block, and on the first line of pass 2 for the last block. Pass 2 then asks for expressions that never
    reached the disk: diagnostic 21 for each, value 0."""
    term = "+".join(["X"] * 32)  # 64 slots with its header: 15 fill a block
    lines = [f"\t.DW {term},{term}" for _ in range(20)] + ["X:\t.DB 1"]
    case.write("expr.asm", "\r\n".join(lines) + "\r\n")
    run = case.run("EXPR", "-L", file_limit=8192)
    # Expression k (from 1) stands on line (k + 1) div 2. Expressions 1-15
    # fill block 1 (written), 16-30 block 2 (short write, while line 16
    # parses expression 31), 31-40 the last block (short). Pass 2 finds no
    # block 2: expressions 16-40 are lost.
    case.expect_equal(pass_one_echoes(run), [echo("disk full", 16, 0)], "pass-1 diagnostics")
    lost = [f"exprlist lost sync--assembler failure on line:{(k + 1) // 2:06d} column:0"
            for k in range(16, 41)]
    case.expect_equal(pass_two_lines(run), ["disk full on line:000001 column:0"] + lost,
                      "pass-2 console lines")
    case.expect_normal_end(run, 21, 2 + len(lost))
    x = 80
    value = (32 * x) % 65536
    code = value.to_bytes(2, "big") * 15 + bytes(50) + b"\x01"
    case.expect_equal(object_bytes(case, run.files["EXPR.OBJ"]), code, "object bytes")


def case_objectdirectory(case: Case) -> None:
    """An object file that cannot be created: one line that names it, and a
    non-zero exit status, before any listing is made."""
    case.mkdir("PROG.OBJ")
    case.write("prog.asm", "\tNOP\r\n")
    run = case.run("PROG")
    case.expect_equal(run.body[:2], ["start assembly", "second pass"], "console")
    case.expect_failure_stop(run, "asm48: cannot create file PROG.OBJ: Is a directory")
    case.expect_files(run, set())


def case_segmentfiledirectory(case: Case) -> None:
    """A segment file that cannot be created: the same stop, naming it."""
    case.mkdir("DATA.SEG")
    case.write("prog.asm", "\t.SEGMENT DATA, 100H\r\n\tNOP\r\n")
    run = case.run("PROG", "-O")
    case.expect_failure_stop(run, "asm48: cannot create file DATA.SEG: Is a directory")
    case.expect(set(run.files) <= {"CODE.SEG"}, f"files made: {sorted(run.files)}")


def case_objectdiskfull(case: Case) -> None:
    """The disk fills while the object file is written: the standard failure
    stop, naming the file."""
    case.write("big.asm", "\t.DB " + ",".join(["255"] * 8000) + "\r\n")
    run = case.run("BIG", "-L", file_limit=8192)
    case.expect_failure_stop(run, "asm48: cannot write file BIG.OBJ: File too large")


def case_stdinclosed(case: Case) -> None:
    """No arguments and standard input closed: the prompt, then one line and
    exit status 2; no file is made."""
    run = case.run(stdin=None)
    case.expect_equal(run.body, [USAGE, PROMPT, "no source file given"], "console")
    case.expect_equal(run.status, 2, "exit status")
    case.expect_files(run, set())


def case_stdinend(case: Case) -> None:
    """The source named on the command line is missing and standard input
    ends at the prompt: the same one line and exit status 2."""
    run = case.run("MISSING", stdin=b"")
    case.expect_equal(run.body, [" cannot find file: MISSING.ASM", USAGE, PROMPT,
                                 "no source file given"], "console")
    case.expect_equal(run.status, 2, "exit status")
    case.expect_files(run, set())


def main() -> int:
    return suite_main.run(suite_main.cases_of(globals()), __doc__.strip().splitlines()[2],
                          "asm48-badinput-",
                          lambda asm48, directory: (Case(asm48, directory),),
                          CaseFailed, CaseSkipped)


if __name__ == "__main__":
    sys.exit(main())
