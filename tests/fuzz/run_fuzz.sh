#!/usr/bin/env bash
# Builds the two libFuzzer targets in build-fuzz (clang++, ASan, UBSan) and
# runs each for SECONDS seconds from its seed corpus. Fails on any crash,
# leak, timeout or sanitizer report; the input that caused it is kept in
# build-fuzz/artifacts/.
#
# Usage: tests/fuzz/run_fuzz.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

seconds=${1:?usage: tests/fuzz/run_fuzz.sh SECONDS}
build=$root/build-fuzz
jobs=$(nproc)

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DASM48_FUZZ=ON -DASM48_TESTS=OFF \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_source fuzz_command

# Seeds beyond the fuzz-specific ones under tests/fuzz/: every example and
# golden source, and the command lines of the golden cases as given (blank-
# separated), as the program joins its arguments, and as typed at the prompt.
seeds=$build/seeds
rm -rf "$seeds"
mkdir -p "$seeds/source" "$seeds/command"
cp examples/*.asm tests/golden/*.asm "$seeds/source/"
for flags in tests/golden/*.flags; do
    name=$(basename "$flags" .flags)
    head -n 1 "$flags" | tr -d '\n' > "$seeds/command/$name.spaced"
    head -n 1 "$flags" | tr -d ' \n' > "$seeds/command/$name.joined"
done
for typed in tests/golden/*.stdin; do
    name=$(basename "$typed" .stdin)
    head -n 1 "$typed" | tr -d '\r\n' > "$seeds/command/$name.typed"
done

# The targets change their working directory, so every path is absolute. New
# inputs go to a scratch corpus, never into the seeds. Inputs may reach 16 KiB,
# so that a source spans two blocks of the reader.
artifacts=$build/artifacts
mkdir -p "$artifacts"
# Every input writes a handful of files in the target's own temporary
# directory: keep them in memory where the machine allows it.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
status=0
for target in source command; do
    work=$build/corpus_$target
    mkdir -p "$work"
    echo "fuzz_$target: ${seconds}s"
    # The words of the assembly language, for the source target's mutations.
    dictionary=()
    if [ -f "$root/tests/fuzz/$target.dict" ]; then
        dictionary=(-dict="$root/tests/fuzz/$target.dict")
    fi
    if ! "$build/tests/fuzz/fuzz_$target" "$work" "$root/tests/fuzz/corpus_$target" \
            "$seeds/$target" "${dictionary[@]}" \
            -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
            -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
            2>"$build/fuzz_$target.log"; then
        echo "fuzz_$target FAILED; the report:"
        tail -n 60 "$build/fuzz_$target.log"
        status=1
    else
        grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' \
             "$build/fuzz_$target.log" || true
    fi
done
exit $status
