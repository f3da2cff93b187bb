#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz and runs them.
#   fuzz/run.sh [SECONDS] [TARGET...]
# SECONDS per target, 60 by default; 0 only replays the seeds. Targets: profile_record,
# attribute_record, cp1252, pool_files, csv_people, rules_files (all by default). New inputs collect in
# build/fuzz/corpus/TARGET, failing inputs are written as build/fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(profile_record attribute_record cp1252 pool_files csv_people rules_files)

seeds_of() {
    case $1 in
        profile_record) echo "fuzz/corpus/pool" ;;
        attribute_record) echo "fuzz/corpus/attributes" ;;
        cp1252) echo "fuzz/corpus/text fuzz/corpus/pool" ;;
        pool_files) echo "fuzz/corpus/pool fuzz/corpus/attributes" ;;
        csv_people) echo "fuzz/corpus/csv" ;;
        rules_files) echo "fuzz/corpus/rules fuzz/corpus/csv" ;;
        *) echo "unknown fuzz target: $1" >&2; exit 2 ;;
    esac
}

cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQC_SANITIZE=ON -DQC_BUILD_FUZZ=ON -DQC_BUILD_GUI=OFF -DQC_BUILD_TESTS=OFF \
    -DQC_BUILD_BENCH=OFF >/dev/null
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"

for target in "${targets[@]}"; do
    read -r -a seeds <<<"$(seeds_of "$target")"
    echo "== fuzz $target (${seconds}s)"
    if [ "$seconds" -eq 0 ]; then
        "build/fuzz/fuzz/fuzz_$target" -runs=0 "${seeds[@]}"
    else
        mkdir -p "build/fuzz/corpus/$target"
        "build/fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
            -artifact_prefix=build/fuzz/ "build/fuzz/corpus/$target" "${seeds[@]}"
    fi
done
