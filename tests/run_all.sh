#!/usr/bin/env bash
# Builds asm48 and runs every test: the normal build, then the same suite in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer. Debian
# packages the tests need are installed first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

# Build and unit tests: cmake g++ python3 libgtest-dev; fuzz targets: clang
# libclang-rt-14-dev; outside checks: d52 (d48) srecord mandoc mame vim.
packages=(cmake g++ python3 libgtest-dev clang libclang-rt-14-dev d52 srecord mandoc mame vim)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    # As root (CI) apt-get runs as it is; another user needs sudo.
    if ! command -v apt-get >/dev/null 2>&1; then
        echo "tests/run_all.sh: no apt-get here; install these Debian packages or their" >&2
        echo "equivalents, then run this script again: ${missing[*]}" >&2
        exit 1
    elif [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "tests/run_all.sh: these Debian packages are missing: ${missing[*]}" >&2
        echo "There is no sudo: install them as root, then run this script again:" >&2
        echo "    apt-get install ${missing[*]}" >&2
        exit 1
    fi
    echo "tests/run_all.sh: installing ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

jobs=$(nproc)

cmake -S . -B build -DASM48_REQUIRE_TESTS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-sanitize -DASM48_SANITIZE=ON -DASM48_REQUIRE_TESTS=ON
cmake --build build-sanitize -j"$jobs"
ctest --test-dir build-sanitize --output-on-failure -j"$jobs"

# A bounded run of each libFuzzer target (clang++, ASan, UBSan).
tests/fuzz/run_fuzz.sh 60
