#!/usr/bin/env python3
"""Runs one end-to-end case of asm48 and compares what it leaves behind.

Usage: run_golden.py ASM48 CASE.asm [--update]

The case NAME.asm is copied into a fresh temporary directory and asm48 runs
there with the arguments of NAME.flags (its first line, split on blanks; by
default just NAME) and NAME.stdin as standard input (by default empty). The
files of an optional folder NAME.files/ are copied beside the source; like
the source they must be left unchanged and are no output of the run.
NAME.expected/ holds console.out (standard output), status (the exit status)
and every file that the run must create, under its built name; console.err
(standard error) when the run writes there, which no other run may. Nothing
else may remain in the directory. The time stamps of listing headers are
masked on both sides. When an object file was
made and the flags hold no L switch, the case runs again with -L in front and
its object files (and image) must be the same bytes. Every object file is also read by
srecord's srec_info and srec_cat, which must find the bytes, addresses and
start address of the expected file (objcheck.py); a missing srecord fails
the case. --update rewrites NAME.expected/ from the actual run.
"""

import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import objcheck

CONSOLE, ERRORS, STATUS = "console.out", "console.err", "status"
STAMP = re.compile(rb"( Created: | Assembled: ).{19}", re.DOTALL)
# A hung run is a failure, not a wait without end.
RUN_LIMIT_SECONDS = 300


def read_arguments(case: Path) -> list[str]:
    flags = case.with_suffix(".flags")
    if not flags.exists():
        return [case.stem]
    lines = flags.read_text(encoding="latin-1").splitlines()
    return lines[0].split() if lines else []


def input_files(case: Path) -> dict[str, bytes]:
    """The source and the files of NAME.files/, by their names in the run."""
    files = {case.name: case.read_bytes()}
    extra = case.with_suffix(".files")
    for path in sorted(extra.rglob("*")) if extra.is_dir() else []:
        if path.is_file():
            files[path.relative_to(extra).as_posix()] = path.read_bytes()
    return files


def run_case(asm48: str, case: Path, arguments: list[str], workdir: Path):
    """Runs asm48 in workdir; returns (console bytes, error bytes, status,
    created files, other entries). Every entry of workdir but the inputs (the source and the
    files of NAME.files/, with their folders) is either a created regular file
    or, by name, one of the other entries (directories, links, anything else
    the run left)."""
    inputs = input_files(case)
    for name, data in inputs.items():
        (workdir / name).parent.mkdir(parents=True, exist_ok=True)
        (workdir / name).write_bytes(data)
    input_folders = {parent.as_posix() for name in inputs for parent in Path(name).parents}
    stdin_file = case.with_suffix(".stdin")
    stdin = open(stdin_file, "rb") if stdin_file.exists() else open(os.devnull, "rb")
    with stdin:
        result = subprocess.run([asm48, *arguments], cwd=workdir, stdin=stdin,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                timeout=RUN_LIMIT_SECONDS)
    created, others = {}, []
    for path in sorted(workdir.rglob("*")):
        name = path.relative_to(workdir).as_posix()
        if name in inputs or name in input_folders:
            continue
        if path.is_file() and not path.is_symlink():
            created[name] = path.read_bytes()
        else:
            others.append(name)
    return result.stdout, result.stderr, result.returncode, created, others


def masked(name: str, data: bytes) -> bytes:
    if name.upper().endswith(".LST"):
        return STAMP.sub(lambda m: m.group(1) + b"#" * 19, data)
    return data


def describe_difference(name: str, expected: bytes, actual: bytes) -> str:
    diff = difflib.unified_diff(
        expected.decode("latin-1").splitlines(keepends=True),
        actual.decode("latin-1").splitlines(keepends=True),
        fromfile=f"expected/{name}", tofile=f"actual/{name}")
    lines = [line.replace("\r", "\\r") for line in diff]
    if len(lines) > 80:
        lines = lines[:80] + ["... (diff cut)\n"]
    return "".join(lines) or f"{name}: the bytes differ\n"


def compare(case: Path, expected_dir: Path, outputs: dict[str, bytes]) -> list[str]:
    problems = []
    expected = {}
    if not expected_dir.is_dir():
        return [f"{expected_dir} is missing (run with --update to create it)"]
    for path in sorted(expected_dir.rglob("*")):
        if path.is_file():
            expected[path.relative_to(expected_dir).as_posix()] = path.read_bytes()
    for name, data in expected.items():
        if name not in outputs:
            problems.append(f"{name}: expected, but not created")
        elif masked(name, data) != masked(name, outputs[name]):
            problems.append(describe_difference(name, masked(name, data),
                                                masked(name, outputs[name])))
    for name in outputs:
        if name not in expected:
            problems.append(f"{name}: created, but not expected")
    return problems


def has_listing_switch(arguments: list[str]) -> bool:
    return any(a[:1] in "+-" and not a.startswith("--") and "L" in a.upper()
               for a in arguments if a)


def object_files(files: dict[str, bytes]) -> dict[str, bytes]:
    return {n: d for n, d in files.items() if n.upper().endswith((".OBJ", ".SEG"))}


def code_files(files: dict[str, bytes]) -> dict[str, bytes]:
    """The object files and the memory image (.BIN)."""
    return {n: d for n, d in files.items() if n.upper().endswith((".OBJ", ".SEG", ".BIN"))}


def check_without_listing(asm48: str, case: Path, arguments: list[str],
                          objects: dict[str, bytes]) -> list[str]:
    with tempfile.TemporaryDirectory(prefix="asm48-golden-") as temp:
        _, _, _, created, others = run_case(asm48, case, ["-L", *arguments], Path(temp))
    problems = [f"{name}: left in the directory with -L, but not a file" for name in others]
    again = code_files(created)
    for name, data in objects.items():
        if again.get(name) != data:
            problems.append(f"{name}: differs when assembled with -L")
    for name in again:
        if name not in objects:
            problems.append(f"{name}: made only when assembled with -L")
    return problems


def update(expected_dir: Path, outputs: dict[str, bytes]) -> None:
    if expected_dir.exists():
        shutil.rmtree(expected_dir)
    for name, data in outputs.items():
        target = expected_dir / name
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_bytes(data)


def main() -> int:
    args = [a for a in sys.argv[1:] if a != "--update"]
    if len(args) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    asm48, case = os.path.abspath(args[0]), Path(args[1]).resolve()
    if objcheck.missing_tools():
        print(f"{', '.join(objcheck.missing_tools())} missing: install the Debian "
              "package srecord (tests/run_all.sh does)", file=sys.stderr)
        return 1
    arguments = read_arguments(case)
    expected_dir = case.with_name(case.stem + ".expected")
    with tempfile.TemporaryDirectory(prefix="asm48-golden-") as temp:
        try:
            console, errors, status, created, others = run_case(asm48, case, arguments,
                                                                Path(temp))
        except subprocess.TimeoutExpired:
            print(f"{case.name}: asm48 did not finish", file=sys.stderr)
            return 1
        inputs_after = {name: (Path(temp) / name).read_bytes()
                        if (Path(temp) / name).is_file() else None
                        for name in input_files(case)}
    # Only the expected files may remain: no temporary or pending file, no
    # directory, no link.
    problems = [f"{name}: left in the directory, but not a file" for name in others]
    for name, data in input_files(case).items():
        if inputs_after[name] != data:
            problems.append(f"{name}: the input file itself was changed")
    outputs = dict(created)
    outputs[CONSOLE] = console
    if errors:
        outputs[ERRORS] = errors
    outputs[STATUS] = f"{status}\n".encode()
    if "--update" in sys.argv[1:]:
        update(expected_dir, outputs)
    else:
        problems += compare(case, expected_dir, outputs)
    objects = object_files(created)
    problems += objcheck.check_object_files(objects, expected_dir)
    if objects and not has_listing_switch(arguments):
        problems += check_without_listing(asm48, case, arguments, code_files(created))
    for problem in problems:
        print(problem.rstrip("\n"), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
