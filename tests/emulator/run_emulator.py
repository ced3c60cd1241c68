#!/usr/bin/env python3
"""Runs one example program on an emulated MCS-48 chip and checks what it leaves.

usage: run_emulator.py ASM48 EXAMPLE.asm

In a fresh temporary directory the example is assembled with asm48 (with the
symbol file on, so that the checks can find its labels); the Intel hex object
file becomes the 1 KiB internal ROM of an emulated machine (odyssey2 for an
8048, sdk51 for an 8041A); MAME runs it headless with probe.lua, which lets
the program run for a bounded emulated time, plays the host's part for a
UPI-41, and prints the registers and the internal RAM; then the checks of
the example compare them with what the program must leave. MAME missing is
a failure, not a skip.
"""

import math
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "golden"))
import objcheck  # noqa: E402  (srecord's reading of every object file)

HERE = pathlib.Path(__file__).resolve().parent
ROM_SIZE = 0x400
MAME_SECONDS = 120  # wall-clock bound on one MAME run
ASM_SECONDS = 60

# The machines: tag of the MCS-48 device, its ROM file, and the companion
# ROM files that must exist (zero bytes serve; MAME warns about checksums).
MACHINES = {
    "odyssey2": {
        "cpu": ":maincpu",
        "rom": "o2bios.rom",
        "companions": {"charset_i8244.bin": 512},
    },
    "sdk51": {
        "cpu": ":upi",
        "rom": "u41-8041a.bin",
        "companions": {"u59-e000.bin": 4096, "u60-f000.bin": 4096, "u63-3622a.bin": 512},
    },
}

# odyssey2: the 8048 runs from 7.15909 MHz x 3/4, 15 clock periods a cycle.
ODYSSEY2_CYCLES_PER_SECOND = 7159090 * 3 / 4 / 15


class Failure(Exception):
    pass


class Checker:
    """Collects the differences between what a run left and what it must."""

    def __init__(self, run):
        self.run = run
        self.failures = []

    def Expect(self, what, got, want):
        if got != want:
            self.failures.append(f"{what}: got {Show(got)}, want {Show(want)}")

    def ExpectTrue(self, what, condition):
        if not condition:
            self.failures.append(what)

    def Ram(self, address, count=1):
        return self.run["ram"][address:address + count]

    def Word(self, address):
        """A 16-bit value in RAM, low byte first."""
        return self.run["ram"][address] | self.run["ram"][address + 1] << 8

    def StoppedAt(self):
        """Common to every example: it ended in its loop on itself."""
        self.ExpectTrue("the program did not reach its final loop in time", not self.run["late"])
        self.Expect("PC", self.run["state"]["PC"], self.run["stopPc"])
        self.Expect("SP", self.run["state"]["SP"], 0)


def Show(value):
    if isinstance(value, int):
        return f"{value:02X}H ({value})"
    if isinstance(value, (bytes, bytearray, list)):
        return " ".join(f"{v:02X}" for v in value)
    return repr(value)


# ---- the examples and what each must leave ------------------------------

def CheckBlink(c):
    """Timer interrupt every 256 timer counts; every TICKS-th one steps the pattern."""
    pattern = [0x01, 0x02, 0x04, 0x08, 0x04, 0x02, 0x01, 0x00]
    ticks = 20
    state, bank1 = c.run["state"], 0x18
    c.StoppedAt()
    # The timer counts once every 32 cycles from 0 (started a few cycles after
    # reset). Its register gives the counts since the last overflow, so the
    # number of overflows follows from the elapsed time without ambiguity.
    counts = c.run["time"] * ODYSSEY2_CYCLES_PER_SECOND / 32
    overflows = round((counts - state["TC"]) / 256)
    c.ExpectTrue(f"the timer overflowed only {overflows} times; the pattern must wrap",
                 overflows > len(pattern) * ticks)
    step, countdown = c.Ram(bank1 + 6)[0], c.Ram(bank1 + 7)[0]
    c.Expect("bank 1 R6 (step number)", step, overflows // ticks % len(pattern))
    c.Expect("bank 1 R7 (overflows to the next step)", countdown, ticks - overflows % ticks)
    c.Expect("P1 (last pattern written)", state["P1"], pattern[(step - 1) % len(pattern)])
    c.Expect("A", state["A"], 0)
    c.Expect("bank 1 R2 (A kept by the interrupt)", c.Ram(bank1 + 2)[0], 0)


def FrameLog(message):
    """The two bytes into which the transmitter shifts every level it sends."""
    log = 0
    for char in message:
        frame = (char << 1) | 0x200  # start bit 0, data LSB first, stop bit 1
        for bit in range(10):
            log = (log >> 1) | ((frame >> bit & 1) << 15)
    return log


def CheckSerial(c):
    message = b"HELLO, 8048!\r\n"
    c.StoppedAt()
    c.Expect("bits sent", c.Word(0x20), 10 * len(message))
    c.Expect("mark bits sent", c.Ram(0x22)[0], sum(bin(ch).count("1") + 1 for ch in message))
    c.Expect("characters sent", c.Ram(0x23)[0], len(message))
    c.Expect("sum of the characters", c.Ram(0x24)[0], sum(message) % 256)
    c.Expect("levels of the last frames", c.Word(0x25), FrameLog(message))
    c.Expect("R5 (index of the terminating 0)", c.run["state"]["R5"], len(message))
    c.Expect("P1 (line at mark, other pins high)", c.run["state"]["P1"], 0xFF)
    # The timer ran from STRT T to STOP TCNT around the last character: ten
    # bits and 24 cycles; its prescaler holds the cycles beyond whole counts.
    state = c.run["state"]
    c.Expect("timer count kept in RAM", c.Ram(0x27)[0], state["TC"])
    cycles = state["TC"] * 32 + state["TPRE"]
    c.Expect(f"cycles a bit (last character took {cycles})", round((cycles - 24) / 10), 166)


def Bcd(number, length):
    """Packed BCD, low byte first."""
    digits = f"{number:0{2 * length}d}"
    end = len(digits)
    return bytes(int(digits[end - 2 * i - 2:end - 2 * i], 16) for i in range(length))


def CheckBcdAdd(c):
    cases = [(12345678, 87654321), (99999999, 1), (5000250, 4999750),
             (58, 67), (99999999, 99999999)]
    c.StoppedAt()
    for i, (a, b) in enumerate(cases):
        c.Expect(f"case {i + 1}: {a} + {b}", c.Ram(0x20 + 5 * i, 5), Bcd(a + b, 5))
    c.Expect("cases done", c.Ram(0x3D)[0], len(cases))


UPI_HOST_STEPS = [
    ("command", 0x00),
    ("data", 0x10), ("data", 0x20), ("data", 0xF0), ("data", 0x7F), ("data", 0x01),
    ("status",),
    ("command", 0x01), ("read",), ("read",),
    ("command", 0x02), ("read",),
    ("command", 0x77), ("read",),
    ("command", 0xFF), ("read",),
    ("status",),
]


def CheckUpi41(c):
    data = [0x10, 0x20, 0xF0, 0x7F, 0x01]
    total = sum(data)
    c.StoppedAt()
    # What the host saw: the sum (low, high), the count, the answer to an
    # unknown command, the answer to the halt command.
    c.Expect("answers read by the host", c.run["reads"],
             [total & 0xFF, total >> 8, len(data), 0xEE, 0xA5])
    # Status: bits 7..4 the count, then 1111B after halt; F1 (bit 3) tells
    # whether the last write went to the command port; IBF and OBF clear.
    c.Expect("status after the data bytes, after halt", c.run["statuses"],
             [len(data) << 4, 0xF0 | 0x08])
    c.Expect("sum in RAM", c.Word(0x20), total)
    c.Expect("count in RAM", c.Ram(0x22)[0], len(data))
    c.Expect("commands in RAM", c.Ram(0x23)[0], 5)
    c.Expect("unknown commands in RAM", c.Ram(0x24)[0], 1)
    c.Expect("DBBO (last answer)", c.run["state"]["DBBO"], 0xA5)
    # EN FLAGS: P24 shows OBF (clear) and P25 IBF inverted (IBF clear).
    c.Expect("P2 bits 5..4", c.run["state"]["P2"] & 0x30, 0x20)


def CheckTables(c):
    table = [1, 2, 3, 4, 5, 6, 7, 8]
    c.StoppedAt()
    c.Expect("SUM (the table's sum)", c.Ram(0x20)[0], sum(table) % 256)
    c.Expect("DIFF (first entry minus last)", c.Ram(0x21)[0], (table[0] - table[-1]) % 256)
    c.Expect("DONE", c.Ram(0x22)[0], 1)
    c.Expect("R7 (the last PAUSE ran out)", c.run["state"]["R7"], 0)


EXAMPLES = {
    "blink": {"machine": "odyssey2", "after": 4.5, "stop": "IDLE", "check": CheckBlink},
    "serial": {"machine": "odyssey2", "after": 0.5, "stop": "HERE", "check": CheckSerial},
    "bcdadd": {"machine": "odyssey2", "after": 0.2, "stop": "HERE", "check": CheckBcdAdd},
    "tables": {"machine": "odyssey2", "after": 0.2, "stop": "HERE", "check": CheckTables},
    "upi41": {"machine": "sdk51", "after": 0.2, "stop": "HERE", "check": CheckUpi41,
              "host": {"device": ":datamem", "space": "program",
                       "data": 0xA000, "command": 0xA001, "steps": UPI_HOST_STEPS}},
}


# ---- assembling and loading ---------------------------------------------

def Assemble(asm48, source, work):
    base = source.stem.lower()
    shutil.copyfile(source, work / f"{base}.asm")
    # The files that examples include lie beside them.
    for included in source.parent.glob("*.inc"):
        shutil.copyfile(included, work / included.name)
    result = subprocess.run([asm48, base, "+D"], cwd=work, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=ASM_SECONDS)
    console = result.stdout.decode("latin-1")
    if result.returncode != 0:
        raise Failure(f"asm48 ended with status {result.returncode}:\n{console}")
    if "\n     0 Errors detected\n" not in console:
        raise Failure(f"the example does not assemble without diagnostics:\n{console}")
    name = base.upper()
    obj = (work / f"{name}.OBJ").read_bytes()
    if objcheck.missing_tools():
        raise Failure(f"{', '.join(objcheck.missing_tools())} missing: install srecord")
    problems = objcheck.check_object_file(f"{name}.OBJ", obj, obj)
    if problems:
        raise Failure("\n".join(problems))
    return obj, (work / f"{name}.sym").read_bytes()


def IntelHexToRom(text):
    """The 1 KiB ROM image of an Intel hex object file; holes are 00 (NOP)."""
    rom = bytearray(ROM_SIZE)
    lines = text.split(b"\r\n")
    if lines[-1] != b"":
        raise Failure("object file does not end with CR LF")
    ended = False
    for number, line in enumerate(lines[:-1], 1):
        if ended:
            raise Failure(f"object line {number} follows the end record")
        if not line.startswith(b":"):
            raise Failure(f"object line {number} is not an Intel hex record: {line!r}")
        record = bytes.fromhex(line[1:].decode("ascii"))
        if len(record) != record[0] + 5 or sum(record) % 256 != 0:
            raise Failure(f"object line {number} has a bad length or checksum")
        address, kind, data = record[1] << 8 | record[2], record[3], record[4:-1]
        if kind == 1:
            ended = True
        elif kind != 0 or address + len(data) > ROM_SIZE:
            raise Failure(f"object line {number} does not fit a 1 KiB ROM")
        rom[address:address + len(data)] = data
    if not ended:
        raise Failure("object file has no end record")
    return bytes(rom)


def ReadSymbols(text):
    symbols = {}
    for line in text.decode("ascii").split("\r\n"):
        if line:
            value, name = line.split(" ", 1)
            symbols[name.strip()] = int(value, 16)
    return symbols


# ---- the emulator run ---------------------------------------------------

def FindMame():
    mame = shutil.which("mame") or "/usr/games/mame"
    if not pathlib.Path(mame).exists():
        raise Failure("MAME is not installed (Debian package mame; tests/run_all.sh installs it)")
    return mame


def LuaTable(value):
    if isinstance(value, dict):
        return "{" + ", ".join(f"{k} = {LuaTable(v)}" for k, v in value.items()) + "}"
    if isinstance(value, (list, tuple)):
        return "{" + ", ".join(LuaTable(v) for v in value) + "}"
    if isinstance(value, str):
        return '"' + value + '"'
    return repr(value)


def RunMame(mame, example, rom, symbols, work):
    machine = MACHINES[example["machine"]]
    romdir = work / "roms" / example["machine"]
    romdir.mkdir(parents=True)
    (romdir / machine["rom"]).write_bytes(rom)
    for name, size in machine["companions"].items():
        (romdir / name).write_bytes(bytes(size))
    probe = {"cpu": machine["cpu"], "ramSize": 64, "after": example["after"],
             "deadline": example["after"] + 5.0, "stopPc": symbols[example["stop"]]}
    if "host" in example:
        probe["host"] = example["host"]
    script = work / "probe.lua"
    script.write_text("PROBE = " + LuaTable(probe) + "\n" + (HERE / "probe.lua").read_text())
    command = [mame, example["machine"], "-noreadconfig", "-rompath", str(work / "roms"),
               "-homepath", str(work), "-cfg_directory", str(work / "cfg"),
               "-nvram_directory", str(work / "nvram"), "-video", "none", "-sound", "none",
               "-nothrottle", "-skip_gameinfo",
               "-seconds_to_run", str(math.ceil(probe["deadline"]) + 5),
               "-autoboot_script", str(script)]
    try:
        result = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=MAME_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure(f"MAME did not end within {MAME_SECONDS} s")
    output = result.stdout.decode("latin-1")
    run = ParseProbe(output)
    if run is None:
        raise Failure("MAME printed no state (status %d):\n%s\n%s" % (
            result.returncode, output, result.stderr.decode("latin-1")))
    run["stopPc"] = probe["stopPc"]
    return run, command


def ParseProbe(output):
    run = {"state": {}, "ram": bytearray(64), "reads": [], "statuses": [], "late": False}
    ended = False
    for line in output.splitlines():
        words = line.split()
        if not words or words[0] != "PROBE":
            continue
        if words[1] == "TIME":
            run["time"] = int(words[2]) + int(words[3]) * 1e-18
        elif words[1] == "LATE":
            run["late"] = True
        elif words[1] == "STATE":
            run["state"][words[2]] = int(words[3])
        elif words[1] == "RAM":
            run["ram"][int(words[2])] = int(words[3])
        elif words[1:3] == ["HOST", "READ"]:
            run["reads"].append(int(words[3], 16))
        elif words[1:3] == ["HOST", "STATUS"]:
            run["statuses"].append(int(words[3], 16))
        elif words[1] == "END":
            ended = True
    return run if ended else None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    asm48 = pathlib.Path(sys.argv[1]).resolve()
    source = pathlib.Path(sys.argv[2]).resolve()
    example = EXAMPLES.get(source.stem.lower())
    if example is None:
        print(f"FAIL {source.name}: no machine and no checks are given for this example")
        return 1
    with tempfile.TemporaryDirectory(prefix="asm48-emu-") as name:
        work = pathlib.Path(name)
        try:
            mame = FindMame()
            obj, sym = Assemble(asm48, source, work)
            run, command = RunMame(mame, example, IntelHexToRom(obj), ReadSymbols(sym), work)
            checker = Checker(run)
            example["check"](checker)
        except Failure as failure:
            print(f"FAIL {source.name}: {failure}")
            return 1
        if checker.failures:
            print(f"FAIL {source.name} on {example['machine']}:")
            for failure in checker.failures:
                print("  " + failure)
            print("MAME command:", " ".join(command))
            return 1
        print(f"ok {source.name} on {example['machine']}: state checked at "
              f"{run['time']:.3f} s emulated time")
        return 0


if __name__ == "__main__":
    sys.exit(main())
