#!/usr/bin/env bash
# Builds asm48 and runs every test: the normal build, then the same suite in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer. Debian
# packages the tests need are installed first when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake g++ python3 libgtest-dev clang libclang-rt-14-dev d52 srecord mandoc mame)
missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y "${missing[@]}"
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
