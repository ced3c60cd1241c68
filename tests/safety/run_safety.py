#!/usr/bin/env python3
"""Runs one case of the file-safety checks against the real asm48.

Usage: run_safety.py ASM48 CASE
       run_safety.py --list

Each case works in fresh temporary directories and checks what asm48 does to
the files around it: two runs at once in one directory, files of the user
with the names that temporary files once had, runs ended by a signal or a
failure stop, and sources that are not regular files. A run that does not end
in time fails the case.
"""

import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import suite_main  # noqa: E402  (the command line of the case scripts)

RUN_LIMIT_SECONDS = 120
# A refusal must come at once; a run that waits this long is taken as hung.
REFUSAL_LIMIT_SECONDS = 10
STAMP = re.compile(rb"( Created: | Assembled: ).{19}", re.DOTALL)


class CaseFailed(Exception):
    pass


def expect(condition: bool, message: str) -> None:
    if not condition:
        raise CaseFailed(message)


def expect_equal(actual, expected, what: str) -> None:
    if actual != expected:
        raise CaseFailed(f"{what}:\n  expected {shorten(expected)}\n  actual   {shorten(actual)}")


def shorten(value) -> str:
    text = repr(value)
    return text if len(text) <= 600 else text[:300] + " ... " + text[-300:]


def spilling_source(lines: int, salt: int) -> bytes:
    """A program that spills both temporary streams: forward jumps (three
    record bytes and two kept slots each) among data lines that differ with
    `salt`."""
    out = []
    for i in range(lines):
        if i % 3 == 2:
            out.append(f"\t.DB {(i * salt) % 256},{salt}")
        else:
            out.append(f"L{i}:\tJMP FWD")
    out.append("FWD:\tNOP")
    return ("\r\n".join(out) + "\r\n").encode()


def entries(directory: Path) -> dict[str, object]:
    """Every entry of a directory: a regular file by its bytes, a link by
    ("link", target), anything else by its kind."""
    found = {}
    for path in sorted(directory.iterdir()):
        if path.is_symlink():
            found[path.name] = ("link", os.readlink(path))
        elif path.is_file():
            found[path.name] = path.read_bytes()
        else:
            found[path.name] = ("not a regular file",)
    return found


def masked(found: dict[str, object]) -> dict[str, object]:
    """The entries with the time stamps of listing headers masked."""
    return {name: STAMP.sub(lambda m: m.group(1) + b"#" * 19, data)
            if name.endswith(".LST") and isinstance(data, bytes) else data
            for name, data in found.items()}


def start(asm48: str, workdir: Path, *args: str, stdin=subprocess.DEVNULL,
          preexec=None) -> subprocess.Popen:
    return subprocess.Popen([asm48, *args], cwd=workdir, stdin=stdin,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            preexec_fn=preexec)


def finish(process: subprocess.Popen, limit: float = RUN_LIMIT_SECONDS) -> tuple[int, bytes]:
    try:
        console, _ = process.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise CaseFailed(f"asm48 {' '.join(process.args[1:])} did not end within {limit} s")
    return process.returncode, console


def solo(asm48: str, name: str, source: bytes, *args: str) -> tuple[int, bytes, dict]:
    """Status, console and directory entries of one run alone."""
    with tempfile.TemporaryDirectory(prefix="asm48-safety-") as temp:
        workdir = Path(temp)
        (workdir / name).write_bytes(source)
        status, console = finish(start(asm48, workdir, *args))
        return status, console, masked(entries(workdir))


# ---------------------------------------------------------------------------

def case_parallel(asm48: str, workdir: Path) -> None:
    """Two runs at once in one directory, both spilling their temporary
    streams: each leaves exactly what it leaves alone, round after round."""
    runs = {"alpha.asm": (spilling_source(6000, 7), ("ALPHA", "+D")),
            "beta.asm": (spilling_source(7000, 11), ("BETA",))}
    alone = {}
    expected = {}
    for name, (source, args) in runs.items():
        status, console, found = solo(asm48, name, source, *args)
        expect_equal(status, 0, f"status of {name} alone")
        alone[name] = console
        expected.update(found)
    for round_number in range(6):
        directory = workdir / f"round{round_number}"
        directory.mkdir()
        for name, (source, _) in runs.items():
            (directory / name).write_bytes(source)
        processes = {name: start(asm48, directory, *args) for name, (_, args) in runs.items()}
        for name, process in processes.items():
            status, console = finish(process)
            expect_equal(status, 0, f"round {round_number}: status of {name}")
            expect_equal(console, alone[name], f"round {round_number}: console of {name}")
        expect_equal(masked(entries(directory)), expected, f"round {round_number}: the files")


def case_usertempfiles(asm48: str, workdir: Path) -> None:
    """A file and a link of the names z0z0z0z0.tmp and z1z1z1z1.tmp belong
    to the user: a spilling run neither follows, writes nor removes them."""
    source = spilling_source(6000, 3)
    _, _, expected = solo(asm48, "prog.asm", source, "PROG")
    (workdir / "prog.asm").write_bytes(source)
    (workdir / "z0z0z0z0.tmp").write_bytes(b"the user's own file\n")
    (workdir / "target.txt").write_bytes(b"what the link leads to\n")
    (workdir / "z1z1z1z1.tmp").symlink_to("target.txt")
    (workdir / "z2z2z2z2.tmp").symlink_to("nowhere.txt")
    before = entries(workdir)
    status, _ = finish(start(asm48, workdir, "PROG"))
    expect_equal(status, 0, "exit status")
    after = masked(entries(workdir))
    for name in before:
        expect_equal(after.pop(name, None), before[name], name)
    expect_equal(after, {n: d for n, d in expected.items() if n != "prog.asm"}, "the outputs")


def previous_outputs(workdir: Path, names: list[str]) -> None:
    for name in names:
        (workdir / name).write_bytes(f"the previous {name}\r\n".encode())


def case_signals(asm48: str, workdir: Path) -> None:
    """SIGTERM, SIGINT or SIGHUP in pass 2, once the outputs are being
    written and both temporary streams have spilled: the previous outputs
    stay byte for byte and nothing else remains. The run cannot end before
    the signal: its pass-2 console text (a diagnostic per line) fills the
    pipe that this script does not read. A signal ignored when the run
    starts stays ignored, and the run ends normally."""
    source = ("".join("\t.DW X/0\r\n" for _ in range(5000)) + "X:\tNOP\r\n").encode()
    args = ("PROG", "+D")
    _, alone_console, alone_files = solo(asm48, "prog.asm", source, *args)
    for number, ignored in ((signal.SIGTERM, False), (signal.SIGINT, False),
                            (signal.SIGHUP, False), (signal.SIGHUP, True)):
        what = signal.Signals(number).name + (" (ignored)" if ignored else "")
        directory = workdir / what.replace(" ", "")
        directory.mkdir()
        (directory / "prog.asm").write_bytes(source)
        previous_outputs(directory, ["PROG.OBJ", "PROG.LST", "PROG.sym"])
        before = entries(directory)

        def prepare(number=number, ignored=ignored):
            signal.signal(number, signal.SIG_IGN if ignored else signal.SIG_DFL)

        process = start(asm48, directory, *args, preexec=prepare)
        try:
            wait_for_new_entry(directory, set(before), process)
            process.send_signal(number)
            status, console = finish(process)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        if ignored:
            expect_equal(status, 0, f"{what}: exit status")
            expect_equal(console, alone_console, f"{what}: console")
            expect_equal(masked(entries(directory)), alone_files, f"{what}: the files")
        else:
            expect_equal(status, -number, f"{what}: exit status")
            expect_equal(entries(directory), before, f"{what}: the files")


def wait_for_new_entry(directory: Path, known: set[str], process: subprocess.Popen) -> None:
    """Polls until an entry that was not there appears (a pending output)."""
    deadline = time.monotonic() + RUN_LIMIT_SECONDS
    while time.monotonic() < deadline:
        if set(os.listdir(directory)) - known:
            return
        if process.poll() is not None:
            raise CaseFailed(f"asm48 ended ({process.returncode}) before any new file appeared")
        time.sleep(0.005)
    raise CaseFailed("no new file appeared")


def case_failurestop(asm48: str, workdir: Path) -> None:
    """A failure stop in pass 2 after both temporary streams have spilled:
    the previous outputs stay byte for byte and nothing else remains. One
    stop comes when a segment file cannot be created (after the first one
    was), one when the object file outgrows the file size limit in the middle
    of pass 2."""
    segmented = ("\t.SEGMENT DATA, 800H\r\n".encode() + spilling_source(6000, 5))

    def limit_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (64 * 1024, resource.RLIM_INFINITY))

    cases = [
        ("segment file", segmented, ("PROG", "-O"), ["CODE.SEG", "PROG.LST"], "DATA.SEG", None,
         "asm48: cannot create file DATA.SEG: Is a directory"),
        ("object file", spilling_source(30000, 9), ("PROG", "-L"), ["PROG.OBJ"], None,
         limit_files, "asm48: cannot write file PROG.OBJ: File too large"),
    ]
    for what, source, args, outputs, blocked, preexec, report in cases:
        directory = workdir / what.replace(" ", "")
        directory.mkdir()
        (directory / "prog.asm").write_bytes(source)
        previous_outputs(directory, outputs)
        if blocked:
            (directory / blocked).mkdir()
        before = entries(directory)
        status, console = finish(start(asm48, directory, *args, preexec=preexec))
        expect_equal(status, 1, f"{what}: exit status")
        expect_equal(console.decode("latin-1").splitlines()[-1], report,
                     f"{what}: last console line")
        expect_equal(entries(directory), before, f"{what}: the files")


def case_notregular(asm48: str, workdir: Path) -> None:
    """A source that is not a regular file (a FIFO without a writer, a
    device, a pipe) is refused at once with the failure stop, before any
    output is touched."""
    cases = [
        ("fifo", lambda path: os.mkfifo(path), subprocess.DEVNULL),
        ("device", lambda path: path.symlink_to("/dev/zero"), subprocess.DEVNULL),
        ("pipe", lambda path: path.symlink_to("/dev/stdin"), subprocess.PIPE),
    ]
    for what, make, stdin in cases:
        directory = workdir / what
        directory.mkdir()
        make(directory / "prog.asm")
        previous_outputs(directory, ["PROG.OBJ", "PROG.LST"])
        before = entries(directory)
        process = start(asm48, directory, "PROG", stdin=stdin)
        if stdin == subprocess.PIPE:
            try:
                process.stdin.write(b"\tNOP\r\n")  # stays unread in the pipe
                process.stdin.flush()
            except BrokenPipeError:
                pass  # refused already
        status, console = finish(process, REFUSAL_LIMIT_SECONDS)
        expect_equal(status, 1, f"{what}: exit status")
        lines = console.decode("latin-1").splitlines()
        expect_equal(lines[-1], "asm48: cannot read file PROG.ASM: not a regular file",
                     f"{what}: last console line")
        expect("start assembly" not in lines, f"{what}: the run started")
        expect_equal(entries(directory), before, f"{what}: the files")


def main() -> int:
    return suite_main.run(suite_main.cases_of(globals()), __doc__.strip().splitlines()[2],
                          "asm48-safety-",
                          lambda asm48, directory: (asm48, directory),
                          CaseFailed)


if __name__ == "__main__":
    sys.exit(main())
