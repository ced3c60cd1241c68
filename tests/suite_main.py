"""The command line of the test scripts that hold a suite of cases (the bad
inputs, the long options, the files around a run).

    SCRIPT --list        the names of the cases, separated by ';' (for CMake)
    SCRIPT ASM48 CASE    runs that case in a fresh temporary directory

A case fails by raising the script's failure exception and is skipped by
raising its skip exception, if it has one; the exit status is 0, 1, or 77 for
a skipped case, as CTest takes it.
"""

import os
import sys
import tempfile
from pathlib import Path

SKIPPED = 77  # the exit status CTest takes for a skipped test


def cases_of(names: dict) -> dict:
    """The functions case_NAME among a script's names, by NAME."""
    return {name[len("case_"):]: function for name, function in names.items()
            if name.startswith("case_")}


def run(cases: dict, usage: str, prefix: str, start, failed: type,
        skipped: type = None) -> int:
    """Lists the cases or runs one; `start(asm48, directory)` gives the
    arguments of the case function."""
    if sys.argv[1:] == ["--list"]:
        print(";".join(cases))
        return 0
    if len(sys.argv) != 3 or sys.argv[2] not in cases:
        print(usage, file=sys.stderr)
        print("cases: " + " ".join(cases), file=sys.stderr)
        return 2
    asm48, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(prefix=prefix) as temp:
        try:
            cases[name](*start(asm48, Path(temp)))
        except failed as failure:
            print(f"{name}: {failure}", file=sys.stderr)
            return 1
        except skipped or () as reason:
            print(f"{name} skipped: {reason}")
            return SKIPPED
    return 0
