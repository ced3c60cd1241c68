#!/usr/bin/env bash
# Speed benchmarks of asm48 on generated programs, against gzip -1 as the
# yardstick of this machine's speed.
#
#   bench/run.sh            the whole set: 10,000, 100,000 and 1,000,000 lines,
#                           and 200,000 lines whose names share their first
#                           two characters; then the micro-benchmarks
#   RUNS=9 bench/run.sh     more runs per measurement (default 7)
#   MICRO=0 bench/run.sh    without the micro-benchmarks
#
# It builds asm48 in Release (build-bench/), generates the programs into a
# scratch directory outside the repository, checks that each assembles
# without a diagnostic, then runs, RUNS rounds in turn, gzip -1 -c FILE >
# /dev/null and asm48 with the listing and symbol table on (the default) and
# with -L on the same file. Reported: the median wall time, lines/s, MB/s
# of source, the ratio to gzip's median time, and the peak memory (maximum
# resident set size from /usr/bin/time -v, the largest of the runs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${RUNS:-7}
micro=${MICRO:-1}

if [ ! -x /usr/bin/time ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y time
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DASM48_BENCH=ON -DASM48_TESTS=OFF >/dev/null
cmake --build build-bench -j2 --target asm48 asm48_micro >/dev/null

scratch=$(mktemp -d "${TMPDIR:-/tmp}/asm48-bench.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

python3 - "$root/build-bench/asm48" "$root/bench/generate.py" "$scratch" "$runs" <<'EOF'
import os, statistics, subprocess, sys, time

asm48, generate, scratch, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
programs = [("prog10k", 10000, False), ("prog100k", 100000, False),
            ("prog1m", 1000000, False), ("worst200k", 200000, True)]

def timed(command, stdout):
    """Wall time of one run (perf_counter) and its peak RSS in KB."""
    report = os.path.join(scratch, "time.txt")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=scratch,
                   stdout=stdout, check=True)
    elapsed = time.perf_counter() - start
    rss = 0
    with open(report) as f:
        for line in f:
            if "Maximum resident set size" in line:
                rss = int(line.split(":")[1])
    return elapsed, rss

def settle(keep):
    """Removes what a run wrote and lets the disk catch up, so that no run
    pays for the one before it (truncating its files, writing them back)."""
    for leftover in os.listdir(scratch):
        if leftover not in keep:
            os.remove(os.path.join(scratch, leftover))
    os.sync()

def measure(commands, keep):
    """Runs the commands in turn, `runs` rounds, so that a change in the
    machine's load meets all of them alike; per command the median wall time
    and the largest peak RSS."""
    results = [[] for _ in commands]
    for _ in range(runs):
        for i, command in enumerate(commands):
            settle(keep)
            results[i].append(timed(command, subprocess.DEVNULL))
    settle(keep)
    return [(statistics.median(r[0] for r in rs), max(r[1] for r in rs)) for rs in results]

rows = []
for name, lines, worst in programs:
    source = os.path.join(scratch, name + ".asm")
    subprocess.run([sys.executable, generate, str(lines), source] + (["--worst"] if worst else []),
                   check=True)
    size = os.path.getsize(source)
    # The program must assemble without a single diagnostic.
    console = subprocess.run([asm48, name], cwd=scratch, capture_output=True, text=True,
                             check=True).stdout
    if "     0 Errors detected" not in console or " ***** " in console:
        sys.exit("%s: asm48 reported diagnostics:\n%s" % (name, console[-2000:]))
    modes = (("on", []), ("off (-L)", ["-L"]))
    measured = measure([["gzip", "-1", "-c", source]] + [[asm48, name] + f for _, f in modes],
                       {name + ".asm"})
    gzip_time = measured[0][0]
    for (mode, _), (wall, rss) in zip(modes, measured[1:]):
        rows.append((name, lines, size, mode, wall, gzip_time, rss))
    os.remove(source)

print()
print("asm48 benchmark, %d runs each, median wall time; gzip -1 -c FILE > /dev/null as yardstick"
      % runs)
print()
header = ("program", "lines", "listing", "median s", "lines/s", "MB/s", "gzip -1 s",
          "ratio", "peak RSS MB")
print("| " + " | ".join(header) + " |")
print("|" + "|".join("---" for _ in header) + "|")
for name, lines, size, mode, wall, gzip_time, rss in rows:
    print("| %s | %d | %s | %.3f | %.2fM | %.1f | %.3f | %.2f | %.1f |"
          % (name, lines, mode, wall, lines / wall / 1e6, size / wall / 1e6, gzip_time,
             wall / gzip_time, rss / 1024.0))
EOF

if [ "$micro" != "0" ]; then
    echo
    "$root/build-bench/bench/asm48_micro" --benchmark_min_time=0.2
fi
