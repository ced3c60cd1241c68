"""Checks the object files of a golden run with srecord (srec_info, srec_cat),
tools that nobody on this project wrote.

Each .OBJ or .SEG file is decoded here, record by record with its checksums,
and must have a sound structure: CR LF line ends, one format throughout,
exactly one end record and that as the last line, an empty first line in a
segment file and no other empty line. srec_info must read the file (it checks
digits, lengths and checksums itself) and report the same data ranges and
start address; srec_cat turns it into a binary image whose bytes and
addresses must equal those of the expected object file, decoded here. srecord
reads the empty first line of a segment file without complaint, so the file
is handed over as it stands.

srec_cat refuses an address that two records load with different values, so
when records overlap they are split into groups without overlap, each group
written to a file of its own with the end record, and each group compared on
its own. A file without data records is refused by both tools ("contains no
data"); then only that refusal and the decoding here are checked.
"""

import re
import shutil
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

TOOLS = ("srec_info", "srec_cat")
TOOL_LIMIT_SECONDS = 60
# What srecord says about every sound object file of ours: S-record files
# carry no S0 header, and .ORG may go back to a lower address.
HARMLESS_WARNINGS = ("warning: no header record",
                     "warning: data records not in strictly ascending order")
NO_DATA = "file contains no data"


@dataclass
class ObjectFile:
    form: str = ""                      # "Intel" or "Motorola"
    records: list[tuple[int, bytes]] = field(default_factory=list)
    end_line: bytes = b""
    start: int = 0
    problems: list[str] = field(default_factory=list)


def missing_tools() -> list[str]:
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def decode_intel(line: bytes, result: ObjectFile) -> str | None:
    """One Intel record; returns "end", "data" or a problem text."""
    if not re.fullmatch(rb":(?:[0-9A-F]{2}){5,}", line):
        return "not an Intel record"
    data = bytes.fromhex(line[1:].decode())
    if len(data) != data[0] + 5:
        return "the length byte does not match"
    if sum(data) % 256:
        return "wrong checksum"
    address = data[1] << 8 | data[2]
    if data[3] == 1 and data[0] == 0:
        result.start = address
        return "end"
    if data[3] != 0:
        return f"record type {data[3]:02X}"
    result.records.append((address, data[4:-1]))
    return "data"


def decode_motorola(line: bytes, result: ObjectFile) -> str | None:
    if not re.fullmatch(rb"S[19](?:[0-9A-F]{2}){4,}", line):
        return "not an S1 or S9 record"
    data = bytes.fromhex(line[2:].decode())
    if data[0] != len(data) - 1:
        return "the length byte does not match"
    if sum(data) % 256 != 0xFF:
        return "wrong checksum"
    address = data[1] << 8 | data[2]
    if line[1:2] == b"9":
        result.start = address
        return "end" if data[0] == 3 else "an end record with data"
    result.records.append((address, data[3:-1]))
    return "data"


def decode(name: str, content: bytes) -> ObjectFile:
    result = ObjectFile()
    if not content.endswith(b"\r\n"):
        result.problems.append(f"{name}: does not end with CR LF")
    lines = content.removesuffix(b"\r\n").split(b"\r\n")
    if name.upper().endswith(".SEG"):
        if lines[0] != b"":
            result.problems.append(f"{name}: a segment file must start with an empty line")
        lines = lines[1:]
    result.form = "Motorola" if lines and lines[0][:1] == b"S" else "Intel"
    reader = decode_motorola if result.form == "Motorola" else decode_intel
    ends = 0
    for number, line in enumerate(lines, 1):
        outcome = reader(line, result) if line else "an empty line"
        if outcome == "end":
            ends += 1
            result.end_line = line
            if number != len(lines):
                result.problems.append(f"{name}: the end record is not the last line")
        elif outcome != "data":
            result.problems.append(f"{name}: record {number}: {outcome}: {line!r}")
    if ends != 1:
        result.problems.append(f"{name}: {ends} end records instead of one")
    return result


def load_map(records: list[tuple[int, bytes]]) -> dict[int, int]:
    """Address to byte, read as srecord reads it: a record's bytes go on at
    consecutive addresses, also past FFFFH."""
    memory = {}
    for address, data in records:
        for offset, byte in enumerate(data):
            memory[address + offset] = byte
    return memory


def groups_without_overlap(records: list[tuple[int, bytes]]) -> list[list[int]]:
    """Record indexes in order, a new group whenever a record loads an
    address that the current group already loads."""
    groups: list[list[int]] = [[]]
    taken: set[int] = set()
    for index, (address, data) in enumerate(records):
        span = set(range(address, address + len(data)))
        if span & taken:
            groups.append([])
            taken = set()
        groups[-1].append(index)
        taken |= span
    return groups


def run_tool(command: list[str], workdir: Path) -> subprocess.CompletedProcess:
    return subprocess.run(command, cwd=workdir, capture_output=True, text=True,
                          timeout=TOOL_LIMIT_SECONDS)


def tool_complaints(stderr: str) -> list[str]:
    """srecord's messages, continuation lines joined, harmless ones dropped."""
    messages: list[str] = []
    for line in stderr.splitlines():
        if line[:1].isspace() and messages:
            messages[-1] += " " + line.strip()
        elif line.strip():
            messages.append(line.strip())
    return [m for m in messages if not any(w in m for w in HARMLESS_WARNINGS)]


def merged_ranges(addresses) -> list[tuple[int, int]]:
    ranges: list[tuple[int, int]] = []
    for address in sorted(addresses):
        if ranges and ranges[-1][1] == address - 1:
            ranges[-1] = (ranges[-1][0], address)
        else:
            ranges.append((address, address))
    return ranges


def check_info(name: str, workdir: Path, form: str, expected: ObjectFile) -> list[str]:
    result = run_tool(["srec_info", name, f"-{form}"], workdir)
    complaints = tool_complaints(result.stderr)
    memory = load_map(expected.records)
    if not memory:
        if result.returncode == 0 or not any(NO_DATA in c for c in complaints):
            return [f"{name}: srec_info should refuse a file without data: {result.stderr}"]
        return []
    if result.returncode != 0 or complaints:
        return [f"{name}: srec_info: {'; '.join(complaints) or result.returncode}"]
    problems = []
    ranges = [(int(lo, 16), int(hi, 16)) for lo, hi in
              re.findall(r"^(?:Data:)?\s+([0-9A-F]+) - ([0-9A-F]+)$", result.stdout, re.M)]
    if ranges != merged_ranges(memory):
        problems.append(f"{name}: srec_info finds the data at {ranges}, "
                        f"the expected file at {merged_ranges(memory)}")
    start = re.search(r"^Execution Start Address: ([0-9A-F]+)$", result.stdout, re.M)
    # srec_info leaves out an Intel start address of 0.
    if (int(start.group(1), 16) if start else 0) != expected.start:
        problems.append(f"{name}: srec_info reads the start address "
                        f"{start.group(1) if start else 'none'}, expected {expected.start:04X}")
    return problems


def compare_image(name: str, workdir: Path, source: str, form: str,
                  memory: dict[int, int]) -> list[str]:
    image = workdir / "image.bin"
    result = run_tool(["srec_cat", source, f"-{form}", "-o", image.name, "-Binary"], workdir)
    complaints = tool_complaints(result.stderr)
    if result.returncode != 0 or complaints:
        return [f"{name}: srec_cat: {'; '.join(complaints) or result.returncode}"]
    data = image.read_bytes()
    wanted = bytes(memory.get(a, 0) for a in range(max(memory) + 1))
    if data == wanted:
        return []
    first = next((a for a in range(min(len(data), len(wanted))) if data[a] != wanted[a]),
                 min(len(data), len(wanted)))
    return [f"{name}: srec_cat's image differs from the expected bytes from address "
            f"{first:04X} (image {len(data)} bytes, expected {len(wanted)})"]


def check_images(name: str, workdir: Path, actual: ObjectFile, expected: ObjectFile,
                 content: bytes) -> list[str]:
    groups = groups_without_overlap(actual.records)
    if len(groups) == 1:
        return compare_image(name, workdir, name, actual.form, load_map(expected.records))
    if len(actual.records) != len(expected.records):
        return [f"{name}: {len(actual.records)} data records, expected {len(expected.records)}"]
    lines = [line for line in content.split(b"\r\n") if line][:-1]
    problems = []
    for number, group in enumerate(groups, 1):
        part = f"part{number}.hex"
        (workdir / part).write_bytes(b"".join(lines[i] + b"\r\n" for i in group)
                                     + actual.end_line + b"\r\n")
        memory = load_map([expected.records[i] for i in group])
        problems += compare_image(f"{name} (records {group[0] + 1}-{group[-1] + 1})",
                                  workdir, part, actual.form, memory)
    return problems


def check_object_file(name: str, content: bytes, expected_content: bytes) -> list[str]:
    actual = decode(name, content)
    expected = decode(f"expected {name}", expected_content)
    problems = actual.problems + expected.problems
    if problems:
        return problems
    with tempfile.TemporaryDirectory(prefix="asm48-srec-") as temp:
        workdir = Path(temp)
        (workdir / name).write_bytes(content)
        problems += check_info(name, workdir, actual.form, expected)
        if actual.records:
            problems += check_images(name, workdir, actual, expected, content)
    return problems


def check_object_files(objects: dict[str, bytes], expected_dir: Path) -> list[str]:
    """Every object file of a run against its expected twin (itself when it
    has none, which the file comparison reports anyway)."""
    problems = []
    for name, content in objects.items():
        twin = expected_dir / name
        problems += check_object_file(name, content,
                                      twin.read_bytes() if twin.is_file() else content)
    return problems
