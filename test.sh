#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
qc_install_deps

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build (sanitizers)"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQC_SANITIZE=ON \
    -DQC_BUILD_BENCH=OFF >/dev/null
cmake --build build/test

echo "== tests"
cd build/test
ctest --output-on-failure --timeout 600 -j "$(nproc)"
