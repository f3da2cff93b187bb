#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# builds the fuzzers with clang and runs each briefly, then runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
qc_install_deps

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build (sanitizers)"
# The benchmarks are built too, not run, so that they keep compiling.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQC_SANITIZE=ON >/dev/null
cmake --build build/test

echo "== fuzz (clang, 10 seconds a target)"
fuzz/run.sh 10

echo "== tests"
# Last, so that the test runner's summary closes the output.
(cd build/test && ctest --output-on-failure --timeout 600 -j "$(nproc)")
