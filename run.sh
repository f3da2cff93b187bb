#!/usr/bin/env bash
# Installs what is missing, builds Quorumcraft in Release and starts it.
# Arguments are passed on: ./run.sh /path/to/Pool.qcp
set -euo pipefail
cd "$(dirname "$0")"
source tools/install-deps.sh
qc_install_deps

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQC_BUILD_TESTS=OFF -DQC_BUILD_BENCH=OFF >/dev/null
cmake --build build/release --target quorumcraft quorumcraft-cli
exec build/release/gui/main/quorumcraft "$@"
