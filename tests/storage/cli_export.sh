#!/usr/bin/env bash
# The command line export of a pool over an existing file, with ENOSPC injected under
# strace into each call that writes, syncs or renames its temporary file: every run must
# exit with 1 and say why, leave the old file and the pool byte for byte as they were, and
# leave no temporary file behind.
# Usage: cli_export.sh POOL_OP CLI
set -uo pipefail

pool_op=$(realpath "$1")
cli=$(realpath "$2")

source "$(dirname "$0")/common.sh"

mkdir "$work/fixtures"
"$pool_op" fixture "$work/fixtures/pool.qcp" 5856 1 || exit 1
printf 'An export made before\r\n' >"$work/fixtures/out.txt"

setup() {
    rm -rf "$dir"
    cp -a "$work/fixtures" "$dir"
}

args=(export-pool pool.qcp --output out.txt)
calls=write,pwrite64,writev,pwritev,fsync,fdatasync,rename,renameat,renameat2

# One run without injection, each descriptor shown with its path: the points to fail are
# the calls on the temporary file, numbered among all calls of their name.
setup
(cd "$dir" && timeout "$limit" strace -f -q -y -o "$log" -e trace="$calls" "$cli" "${args[@]}") ||
    complain "the export fails without injection"
cmp -s "$dir/out.txt" "$work/fixtures/out.txt" && complain "the export does not change the file"
declare -A seen=()
points=()
while IFS= read -r line; do
    [[ $line =~ ^[0-9]+\ +([a-z0-9_]+)\((.*)$ ]] || continue
    call=${BASH_REMATCH[1]}
    seen[$call]=$((${seen[$call]:-0} + 1))
    case ${BASH_REMATCH[2]} in *TempExport*) points+=("$call ${seen[$call]}") ;; esac
done <"$log"
[ ${#points[@]} -ge 3 ] || complain "found ${#points[@]} calls on the temporary file: a write, a sync and the rename at least"

for point in "${points[@]}"; do
    read -r call when <<<"$point"
    what="$call #$when, ENOSPC"
    setup
    output=$(cd "$dir" && timeout "$limit" strace -f -q -o "$log" -e trace="$call" \
        -e inject="$call:error=ENOSPC:when=$when" "$cli" "${args[@]}" 2>&1)
    rc=$?
    grep -qF '(INJECTED)' "$log" || complain "$what: the injection did not happen"
    [ "$rc" -eq 1 ] || complain "$what: exit $rc instead of 1: $output"
    case "$output" in
        *"Could not export the pool to"*"No space left on device"*) ;;
        *) complain "$what: the error does not say what failed and why: $output" ;;
    esac
    cmp -s "$dir/out.txt" "$work/fixtures/out.txt" || complain "$what: out.txt changed"
    cmp -s "$dir/pool.qcp" "$work/fixtures/pool.qcp" || complain "$what: pool.qcp changed"
    left=$(cd "$dir" && ls -A | grep -vxE 'out\.txt|pool\.qcp')
    [ -z "$left" ] || complain "$what: left $left in the folder"
done

echo "${#points[@]} injection points, $failures failures"
[ "$failures" -eq 0 ]
