#!/usr/bin/env python3
"""Runs one case of the long options (the "--" arguments) against the real asm48.

Usage: run_options.py ASM48 CASE
       run_options.py --list

Each case writes its small sources into a fresh temporary directory, runs
asm48 there and checks exit statuses, standard output and standard error,
and the files left behind. Memory images are compared with what srecord's
srec_cat makes of the object files for the same range and fill; without
srecord those cases fail.

The case gnu_lf_only expects the line numbers an editor shows for a source
with LF line ends (each LF ends a line); it fails until the scanner counts
"LF LF" as two line ends.
"""

import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

RUN_LIMIT_SECONDS = 300
EXAMPLES = Path(__file__).resolve().parent.parent.parent / "examples"
BANNER = re.compile(r"\nCorvane\(tm\) 48 assembler\. (\S+)\n")
# A line of an included file names the file at the end.
PASS1_ECHO = re.compile(r"^ \*\*\*\*\* .+ in line [ \d]{6},column=[ \d]{3}(,file=.+)?$")
PASS2_ECHO = re.compile(r"^.+ on line:\d{6} column:\d+( file:.+)?$")
LONG_OPTIONS = ("--help", "--version", "--strict", "--gnu-diagnostics", "--image",
                "--fill", "--checksum", "--page-map", "--include-dir", "--deps")

CLEAN = "\tMOV A,#1\r\n\tJMP 0\r\n"
WARNING = "\tNOP\r\n\tFOO\r\n"                                 # pass 1, a warning
ERROR = "\t.ORG 0FEH\r\n\tJZ FAR\r\n\t.ORG 200H\r\nFAR:\tNOP\r\n"  # pass 2, an error


class CaseFailed(Exception):
    pass


@dataclass
class Run:
    status: int
    stdout: str
    stderr: str
    files: dict = field(default_factory=dict)  # name -> bytes, inputs excluded

    @property
    def error_lines(self) -> list[str]:
        return self.stderr.splitlines()

    def summary_total(self) -> int:
        found = re.search(r"\n( *\d+) Errors detected\n", self.stdout)
        if found is None:
            raise CaseFailed(f"no summary on the console:\n{self.stdout[-300:]}")
        return int(found.group(1))


class Case:
    def __init__(self, asm48: str, workdir: Path):
        self.asm48 = asm48
        self.dir = workdir
        self.inputs: set[str] = set()

    def write(self, name: str, text: str | bytes) -> None:
        data = text.encode("latin-1") if isinstance(text, str) else text
        path = self.dir / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        self.inputs.add(name)

    def mkdir(self, name: str) -> None:
        (self.dir / name).mkdir()
        self.inputs.add(name)

    def clear_outputs(self) -> None:
        for path in self.dir.rglob("*"):
            if path.is_file() and path.relative_to(self.dir).as_posix() not in self.inputs:
                path.unlink()

    def run(self, *args: str, stdin: bytes = b"", merged: bool = False) -> Run:
        """Runs asm48 in a directory holding only the inputs; with `merged`
        standard error goes where standard output goes."""
        self.clear_outputs()
        try:
            result = subprocess.run([self.asm48, *args], cwd=self.dir, input=stdin,
                                    stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT if merged else subprocess.PIPE,
                                    timeout=RUN_LIMIT_SECONDS)
        except subprocess.TimeoutExpired:
            raise CaseFailed(f"asm48 {' '.join(args)} did not end in time")
        if result.returncode < 0:
            raise CaseFailed(f"asm48 {' '.join(args)} was killed by signal {-result.returncode}")
        run = Run(result.returncode, result.stdout.decode("latin-1"),
                  (result.stderr or b"").decode("latin-1"))
        for path in sorted(self.dir.rglob("*")):
            name = path.relative_to(self.dir).as_posix()
            if path.is_file() and name not in self.inputs:
                run.files[name] = path.read_bytes()
        return run

    @staticmethod
    def expect(condition: bool, message: str) -> None:
        if not condition:
            raise CaseFailed(message)

    def expect_equal(self, actual, expected, what: str) -> None:
        if actual != expected:
            raise CaseFailed(f"{what}:\n  expected {shorten(expected)}\n"
                             f"  actual   {shorten(actual)}")


def shorten(value) -> str:
    text = repr(value)
    return text if len(text) <= 600 else text[:300] + " ... " + text[-300:]


# -- exit statuses ----------------------------------------------------------

def case_status(case: Case) -> None:
    """--strict turns a run with any diagnostic into status 3 and leaves every
    other status, and the console, as they are."""
    case.mkdir("BLOCKED.OBJ")  # the object file of "blocked" cannot be created
    # (name, source, arguments, standard input, status)
    rows = [
        ("clean", CLEAN, ["prog"], b"", 0),
        ("warning", WARNING, ["prog"], b"", 0),
        ("clean", CLEAN, ["prog", "--strict"], b"", 0),
        ("warning", WARNING, ["--strict", "prog"], b"", 3),
        ("error", ERROR, ["prog", "--strict"], b"", 3),
        ("warning", WARNING, ["-L", "--strict", "prog"], b"", 3),
        ("warning", WARNING, ["prog", "-A", "--strict"], b"", 0),     # checked, not assembled
        ("warning", WARNING, ["--strict"], b"prog\n", 3),              # the source at the prompt
        ("warning", WARNING, ["--strict", "nosuch"], b"", 2),          # no source at the prompt
        ("warning", WARNING, ["--strict", "blocked"], b"", 1),         # a file failure
    ]
    for name, source, args, stdin, status in rows:
        for target in ("prog.asm", "blocked.asm"):
            case.write(target, source)
        run = case.run(*args, stdin=stdin)
        case.expect_equal(run.status, status, f"{name}: status of asm48 {' '.join(args)}")
        case.expect_equal(run.stderr, "", f"{name}: standard error of asm48 {' '.join(args)}")
        plain = case.run(*[a for a in args if a != "--strict"], stdin=stdin)
        case.expect_equal(run.stdout, plain.stdout, f"{name}: console with and without --strict")
        case.expect_equal(run.files, plain.files, f"{name}: files with and without --strict")
        case.expect(plain.status == (0 if status == 3 else status),
                    f"{name}: status {plain.status} without --strict")


def case_usage_errors(case: Case) -> None:
    """An unknown long option or a bad value: one line on standard error that
    names it, status 2, and nothing else: no banner, no prompt, no file."""
    case.write("prog.asm", CLEAN)
    rows = [
        (["prog", "--bogus"], "'--bogus'"),
        (["--", "prog"], "'--'"),
        (["prog", "--strict=1"], "'--strict'"),
        (["prog", "--image", "--fill"], "'--fill'"),
        (["prog", "--image", "--fill=100"], "'--fill'"),
        (["prog", "--image=800-7FF"], "'--image'"),
        (["prog", "--image=0-10000"], "'--image'"),
        (["prog", "--image="], "'--image'"),
        (["prog", "--checksum=7FF"], "'--checksum'"),
        (["prog", "--fill=00"], "'--fill'"),
        (["prog", "--image=0-3FF", "--checksum=400"], "0400"),
        (["--help", "--bogus"], "'--bogus'"),  # checked before anything is done
        (["--version", "--fill=XY"], "'--fill'"),
    ]
    for args, named in rows:
        run = case.run(*args, stdin=b"prog\n")
        what = f"asm48 {' '.join(args)}"
        case.expect_equal(run.status, 2, f"status of {what}")
        case.expect_equal(run.stdout, "", f"standard output of {what}")
        lines = run.error_lines
        case.expect(len(lines) == 1 and lines[0].startswith("asm48: ") and named in lines[0],
                    f"{what}: standard error should be one line naming {named}: {run.stderr!r}")
        case.expect_equal(run.files, {}, f"files left by {what}")


def case_help_version(case: Case) -> None:
    """--help and --version print and end with status 0: no banner, no prompt,
    no file, even with a source named. Every option of the help is documented
    in the README and the man page."""
    case.write("prog.asm", CLEAN)
    version = BANNER.search(case.run("prog").stdout)
    case.expect(version is not None, "no banner in a normal run")
    rows = [
        (["--version"], "version"),
        (["prog", "--version", "-L"], "version"),
        (["--version", "--help"], "version"),
        (["--help"], "help"),
        (["--help", "--version", "prog"], "help"),
    ]
    for args, kind in rows:
        run = case.run(*args, stdin=b"prog\n")
        what = f"asm48 {' '.join(args)}"
        case.expect_equal((run.status, run.stderr, run.files), (0, "", {}), what)
        if kind == "version":
            case.expect_equal(run.stdout, f"asm48 {version.group(1)}\n", f"output of {what}")
        else:
            case.expect(run.stdout.startswith("Usage: asm48 ") and "Corvane" not in run.stdout
                        and "source file name" not in run.stdout, f"output of {what}")
    help_text = case.run("--help").stdout
    root = Path(__file__).resolve().parent.parent.parent
    readme = (root / "README.md").read_text()
    # In the man page's source "Fl \-image" is "--image".
    manual = (root / "docs" / "asm48.1").read_text().replace("\\-", "-").replace("Fl -", "--")
    for option in LONG_OPTIONS:
        case.expect(re.search(rf"^\s+{option}\b", help_text, re.M) is not None,
                    f"--help does not list {option}")
        case.expect(f"`{option}" in readme, f"README.md does not document {option}")
        case.expect(re.search(rf"(?<![\w-]){option}(?![\w-])", manual) is not None,
                    f"docs/asm48.1 does not document {option}")


def case_arguments_keep_their_meaning(case: Case) -> None:
    """The long options are taken out before the other arguments are joined:
    wherever they stand, the switches and the name mean what they mean
    without them."""
    case.write("prog.asm", WARNING)
    rows = [
        (["-L", "--strict", "prog"], ["-L", "prog"]),  # joined: "-Lprog"
        (["prog", "--gnu-diagnostics", "+AM"], ["prog", "+AM"]),
        (["+D", "--page-map", "prog", "--strict", "-S"], ["+D", "prog", "-S"]),
    ]
    for with_options, without in rows:
        expected = case.run(*without)
        run = case.run(*with_options)
        what = f"asm48 {' '.join(with_options)}"
        case.expect_equal(run.files, expected.files, f"files of {what}")
        # The page map comes after the summary; the rest is the same.
        console = run.stdout.split("\nPage map")[0]
        case.expect_equal(console, expected.stdout, f"console of {what}")


# -- diagnostics for editors -------------------------------------------------

def merged_expectation(console: str, gnu_lines: list[str]) -> str:
    """The console with each editor line right behind the echo it belongs to."""
    out, pending = [], list(gnu_lines)
    for line in console.split("\n"):
        out.append(line)
        if pending and (PASS1_ECHO.match(line) or PASS2_ECHO.match(line)):
            out.append(pending.pop(0))
    return "\n".join(out)


GNU_LINE = re.compile(r"^(.+?):(\d+)(?::(\d+))?: (error|warning): (.+)$")
LISTED_LINE = re.compile(r"^(\d{6}) ")
LISTED_BANNER = re.compile(r"^  \*{5,6}  (Error|Warning)  \*{5,6} (.+)$")
LISTED_CARET = re.compile(r"^ +\^$")


def listed_diagnostics(listing: bytes) -> list[tuple]:
    """(line, column, class, text) of every diagnostic under its line in a
    listing; the column is the one the caret marks (0 without a caret)."""
    found, number, previous = [], 0, ""
    for line in listing.decode("latin-1").replace("\r", "").split("\n"):
        if LISTED_LINE.match(line):
            number = int(line[:6])
        banner = LISTED_BANNER.match(line)
        if banner:
            column = len(previous) - 1 - 28 if LISTED_CARET.match(previous) else 0
            found.append((number, column, banner.group(1).lower(), banner.group(2)))
        previous = line
    return sorted(found)


def gnu_diagnostics(lines: list[str]) -> list[tuple]:
    found = []
    for line in lines:
        match = GNU_LINE.match(line)
        if match is None:
            raise CaseFailed(f"not a diagnostic line: {line!r}")
        found.append((int(match.group(2)), int(match.group(3) or 0), match.group(4),
                      match.group(5)))
    return sorted(found)


def check_gnu_run(case: Case, args: list[str], expected: list[str], what: str) -> None:
    """The editor lines of a run: exactly those expected, one per diagnostic
    counted, each right after its console line, with the line and column
    under which the listing shows it; the console unchanged."""
    run = case.run(*args, "--gnu-diagnostics")
    case.expect_equal(run.error_lines, expected, f"{what}: standard error")
    listings = [data for name, data in run.files.items() if name.endswith(".LST")]
    if listings:
        case.expect_equal(gnu_diagnostics(expected), listed_diagnostics(listings[0]),
                          f"{what}: the diagnostics against the listing")
    case.expect_equal(len(expected), run.summary_total(), f"{what}: lines against the summary")
    plain = case.run(*args)
    case.expect_equal(run.stdout, plain.stdout, f"{what}: console with and without the option")
    case.expect_equal(run.files, plain.files, f"{what}: files with and without the option")
    merged = case.run(*args, "--gnu-diagnostics", merged=True)
    case.expect_equal(merged.stdout, merged_expectation(plain.stdout, expected),
                      f"{what}: order of standard output and standard error together")


def case_gnu_diagnostics(case: Case) -> None:
    """FILE is the path of the file opened (found case-insensitively), LINE
    its line, COLUMN the caret's column; no column for column 0; the class
    of the message table. Pass 1 and pass 2, with and without a listing."""
    source = ("; editor lines\r\n"
              "\tFOO\tR1\r\n"                     # pass 1: warning, column
              "\tMOV\tA,#300\r\n"                 # pass 1: warning, no column
              "\t.DB\t300,LATER,NOWHERE\r\n"      # both passes on one line
              "\t.ORG\tLATER\r\n"                 # pass 1: error
              "\t.ORG\t0FEH\r\n"
              "\tJZ\tLATER\r\n"                   # pass 2: error, no column
              "LATER:\tNOP\r\n")
    case.write("Sub/Prog.asm", source)
    path = "Sub/Prog.asm"
    expected = [
        f"{path}:2:4: warning: undefined opcode",
        f"{path}:3: warning: expression must be in range -128 to 255",
        f"{path}:4: warning: expression must be in range -128 to 255",
        f"{path}:5:13: error: origin expr must be evaluateable on first pass",
        f"{path}:4: warning: expression must be in range -128 to 255",  # LATER is 0100H
        f"{path}:4:16: warning: undefined symbol on second pass",
        f"{path}:7: error: attempt to branch out of bounds",
    ]
    for args in (["sub/prog"], ["SUB\\PROG.ASM", "-L"]):
        check_gnu_run(case, args, expected, f"asm48 {' '.join(args)}")
    # A diagnostic of the run rather than of a statement goes with line 1.
    case.write("prog.asm", CLEAN)
    case.mkdir("PROG.LST")
    check_gnu_run(case, ["prog"], ["prog.asm:1: error: cannot open listing file"], "no listing")


def case_gnu_included_files(case: Case) -> None:
    """In an included file FILE is the path it was opened by (beside the
    including file, or in an --include-dir, found case-insensitively) and
    LINE its own line; the source's lines keep their numbers around it."""
    case.write("Src/Main.asm", "\tNOP\r\n\t.INCLUDE \"HW.INC\"\r\n\tFOO\r\n")
    case.write("Src/Hw.Inc", "; header\r\n\tBAR\r\n\tJMP NOWHERE\r\n"
                             "\t.INCLUDE \"deep.inc\"\r\n")
    case.write("Lib/deep.inc", "\tMOV A,#300")  # no line end
    expected = [
        "Src/Hw.Inc:2:4: warning: undefined opcode",
        "Lib/deep.inc:1: warning: expression must be in range -128 to 255",
        "Src/Main.asm:3:4: warning: undefined opcode",
        "Src/Hw.Inc:3:6: warning: undefined symbol on second pass",
    ]
    for args in (["src/main", "--include-dir=Lib"], ["--include-dir=Lib/", "-L", "SRC\\MAIN"]):
        check_gnu_run(case, args, expected, f"asm48 {' '.join(args)}")


def case_gnu_beyond_line_999999(case: Case) -> None:
    """Line numbers go on past 999999, where the console's six digits wrap."""
    lines = [";"] * 1_000_002
    for number, text in ((5, "\tFOO"), (999_999, "\tFOO"), (1_000_000, "\tJMP NOWHERE"),
                         (1_000_002, "\tJMP NOWHERE")):
        lines[number - 1] = text
    case.write("big.asm", "\r\n".join(lines) + "\r\n")
    run = case.run("big", "-L", "--gnu-diagnostics")
    case.expect_equal(run.error_lines, [
        "big.asm:5:4: warning: undefined opcode",
        "big.asm:999999:4: warning: undefined opcode",
        "big.asm:1000000:6: warning: undefined symbol on second pass",
        "big.asm:1000002:6: warning: undefined symbol on second pass",
    ], "standard error")


def case_gnu_lf_only(case: Case) -> None:
    """A source with LF line ends: the line numbers an editor shows, empty
    lines included. Fails until each LF ends a line of its own (today "LF
    LF" is one line end)."""
    case.write("lf.asm", "; LF only\n\n\tFOO\n\n\n\tJMP NOWHERE\n")
    run = case.run("lf", "--gnu-diagnostics")
    case.expect_equal(run.error_lines, [
        "lf.asm:3:4: warning: undefined opcode",
        "lf.asm:6:6: warning: undefined symbol on second pass",
    ], "standard error")


# -- memory image --------------------------------------------------------------

def srecord(args: list[str], workdir: Path) -> bytes:
    result = subprocess.run(args, cwd=workdir, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=60)
    if result.returncode != 0:
        raise CaseFailed(f"{' '.join(args)}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def written_range(case: Case, hex_file: str) -> tuple[int, int]:
    """The lowest and highest address that srec_info finds in a file."""
    info = srecord(["srec_info", hex_file, "-Intel"], case.dir).decode()
    ranges = re.findall(r"([0-9A-F]{4,8}) - ([0-9A-F]{4,8})", info)
    case.expect(bool(ranges), f"srec_info finds no data:\n{info}")
    return int(ranges[0][0], 16), int(ranges[-1][1], 16)


def srec_image(case: Case, objects: list[str], form: str, first: int | None,
               last: int | None, fill: int) -> bytes:
    """srec_cat's image of the object files: the range given, or the one the
    data spans; holes filled; later records over earlier ones."""
    combined = "srec-combined.hex"
    inputs = [part for name in objects for part in (name, f"-{form}")]
    srecord(["srec_cat", "-multiple", *inputs, "-o", combined, "-Intel"], case.dir)
    if first is None:
        first, last = written_range(case, combined)
    end = f"0x{last + 1:X}"
    return srecord(["srec_cat", combined, "-Intel", "-fill", f"0x{fill:02X}", f"0x{first:X}",
                    end, "-crop", f"0x{first:X}", end, "-offset", f"-0x{first:X}",
                    "-o", "-", "-Binary"], case.dir)


SEGMENTED = ("\t.SEGMENT TABLE, 0300H\r\n"
             "\t.ORG 10H\r\n"
             "START:\tMOV A,#3\r\n\tJMP START\r\n"
             "\tTABLE\r\n\t.DB 1,2,4,8\r\n"
             "\t.CODE\r\n\t.DW 1234H\r\n")


def case_image(case: Case) -> None:
    """NAME.BIN against srec_cat's image of the object files, for the range
    given or the one the program spans, any fill, both object formats and
    segment files; the same image without a listing."""
    case.write("prog.asm", SEGMENTED)
    # (arguments, object files, format, first, last, fill)
    rows = [
        (["prog", "--image"], ["PROG.OBJ"], "Intel", None, None, 0xFF),
        (["prog", "--image=0-7FF", "--fill=00"], ["PROG.OBJ"], "Intel", 0, 0x7FF, 0x00),
        (["prog", "--image=12-301"], ["PROG.OBJ"], "Intel", 0x12, 0x301, 0xFF),
        (["prog", "--image=0x300-0x3FF", "--fill=0xA5"], ["PROG.OBJ"], "Intel", 0x300, 0x3FF,
         0xA5),
        (["prog", "--image=2000H-2003H"], ["PROG.OBJ"], "Intel", 0x2000, 0x2003, 0xFF),
        (["prog", "+AM", "--image"], ["PROG.OBJ"], "Motorola", None, None, 0xFF),
        (["prog", "-O", "--image", "--fill=0"], ["CODE.SEG", "TABLE.SEG"], "Intel", None, None,
         0),
    ]
    for args, objects, form, first, last, fill in rows:
        what = f"asm48 {' '.join(args)}"
        run = case.run(*args)
        case.expect_equal((run.status, run.stderr), (0, ""), f"status and errors of {what}")
        case.expect("PROG.BIN" in run.files, f"{what} wrote no PROG.BIN")
        expected = srec_image(case, objects, form, first, last, fill)
        case.expect_equal(run.files["PROG.BIN"], expected, f"PROG.BIN of {what}")
        quiet = case.run("-L", *args)
        case.expect_equal(quiet.files.get("PROG.BIN"), expected, f"PROG.BIN of {what} with -L")
    # A record that starts just below 10000H ends at FFFFH; its bytes must
    # land at their own addresses in the image, in both object formats.
    case.write("top.asm", "\t.ORG 0FFFCH\r\n\t.DB 1,2,3,4,5,6,7\r\n")
    for args, form, first, last in ((["top", "--image=FFF0-FFFF"], "Intel", 0xFFF0, 0xFFFF),
                                     (["top", "+AM", "--image=0-F"], "Motorola", 0, 0xF)):
        what = f"asm48 {' '.join(args)}"
        run = case.run(*args)
        case.expect_equal(run.files.get("TOP.BIN"),
                          srec_image(case, ["TOP.OBJ"], form, first, last, 0xFF),
                          f"TOP.BIN of {what}")
    run = case.run("prog", "-A", "--image")
    case.expect_equal(run.files, {}, "files of a run with -A")
    # A source named like the image is never written over.
    case.write("SRC.BIN", CLEAN)
    run = case.run("src.bin", "--image")
    case.expect_equal((run.status, run.stdout.splitlines()[-1]),
                      (1, "asm48: cannot create file SRC.BIN: File exists"), "a source SRC.BIN")
    case.expect_equal((case.dir / "SRC.BIN").read_bytes(), CLEAN.encode(), "the source SRC.BIN")


def case_image_overlap(case: Case) -> None:
    """Two records over one address: the later wins, and one warning names
    the first address written twice, if it lies in the image."""
    case.write("prog.asm", "\t.ORG 100H\r\n\t.DB 1,2,3,4\r\n\t.ORG 102H\r\n\t.DB 9\r\n"
                           "\t.ORG 101H\r\n\t.DB 8,7\r\n")
    warning = ("asm48: warning: PROG.BIN: address 0102H is written more than once (the first "
               "such address); the later byte is kept")
    rows = [
        (["--image"], 0x100, 0x103, [warning]),
        (["--image=0-1FF", "--fill=0"], 0, 0x1FF, [warning]),
        (["--image=103-104"], 0x103, 0x104, []),
    ]
    for options, first, last, errors in rows:
        run = case.run("prog", *options)
        what = f"asm48 prog {' '.join(options)}"
        case.expect_equal(run.error_lines, errors, f"standard error of {what}")
        fill = 0 if "--fill=0" in options else 0xFF
        expected = srec_image(case, ["PROG.OBJ"], "Intel", first, last, fill)
        case.expect_equal(run.files.get("PROG.BIN"), expected, f"PROG.BIN of {what}")
    case.expect_equal(expected, b"\x04\xff", "the bytes at 0103H-0104H")


def case_image_without_code(case: Case) -> None:
    """A program that writes no byte: an empty image and a warning, unless a
    range or a checksum address gives the image its bytes."""
    case.write("prog.asm", "; nothing\r\n\t.EQU X, 5\r\n")
    rows = [
        (["--image"], b"", ["asm48: warning: PROG.BIN is empty: the program writes no byte"]),
        (["--image=10-13", "--fill=E5"], b"\xe5" * 4, []),
        (["--image", "--checksum=7FF"], b"\x00", []),
        (["--image=0-1", "--checksum=1", "--fill=F0"], b"\xf0\x10", []),
    ]
    for options, image, errors in rows:
        run = case.run("prog", *options)
        what = f"asm48 prog {' '.join(options)}"
        case.expect_equal((run.status, run.error_lines), (0, errors), what)
        case.expect_equal(run.files.get("PROG.BIN"), image, f"PROG.BIN of {what}")


def case_checksum(case: Case) -> None:
    """The checksum byte makes the 8-bit sum of the whole image 0; every other
    byte is srec_cat's. Without a range the image reaches the checksum
    address."""
    case.write("prog.asm", SEGMENTED)
    # (options, checksum address, first, last)
    rows = [
        (["--image=0-7FF", "--checksum=7FF"], 0x7FF, 0, 0x7FF),
        (["--image=0-7FF", "--checksum=0"], 0, 0, 0x7FF),
        (["--image=0-7FF", "--checksum=11", "--fill=0"], 0x11, 0, 0x7FF),  # over code
        (["--image", "--checksum=3FF"], 0x3FF, 0x10, 0x3FF),
        (["--image", "--checksum=0"], 0, 0, 0x303),
    ]
    for options, address, first, last in rows:
        run = case.run("prog", *options)
        what = f"asm48 prog {' '.join(options)}"
        case.expect_equal((run.status, run.stderr), (0, ""), what)
        image = run.files.get("PROG.BIN", b"")
        case.expect_equal(len(image), last - first + 1, f"size of the image of {what}")
        case.expect_equal(sum(image) % 256, 0, f"sum of the image of {what}")
        fill = 0 if "--fill=0" in options else 0xFF
        expected = srec_image(case, ["PROG.OBJ"], "Intel", first, last, fill)
        offset = address - first
        case.expect_equal(image[:offset] + image[offset + 1:],
                          expected[:offset] + expected[offset + 1:],
                          f"the bytes besides the checksum of {what}")


# -- page map ------------------------------------------------------------------

def case_page_map_example(case: Case) -> None:
    """The page map of the bundled example, after the unchanged summary."""
    case.write("blink.asm", (EXAMPLES / "blink.asm").read_bytes())
    run = case.run("blink", "--page-map")
    plain = case.run("blink")
    case.expect_equal((run.status, run.stderr, run.files), (0, "", plain.files), "the run")
    case.expect_equal(run.stdout, plain.stdout + (
        "\n"
        "Page map: bytes written in each 256-byte page (full = 256, . = none)\n"
        "bank  start  +000  +100  +200  +300  +400  +500  +600  +700   bytes\n"
        "   0  0000H    30     .     .     8     .     .     .     .      38\n"), "console")


CASES = {name[len("case_"):]: function for name, function in globals().items()
         if name.startswith("case_")}


def main() -> int:
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
        return 0
    if len(sys.argv) != 3 or sys.argv[2] not in CASES:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        print("cases: " + " ".join(CASES), file=sys.stderr)
        return 2
    asm48, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="asm48-options-") as temp:
        try:
            CASES[name](Case(asm48, Path(temp)))
        except CaseFailed as failure:
            print(f"{name}: {failure}", file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
