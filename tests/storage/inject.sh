#!/usr/bin/env bash
# Runs each pool rewrite once per file system call it makes, under strace, and checks the
# outcome of every run.
#   crash      SIGKILL at that call: afterwards the file is byte-identical to its image
#              before or after the operation, and a rerun from the before-image succeeds
#              despite whatever the killed run left behind.
#   errors     ENOSPC, EIO and EACCES from that call: a reported success leaves the
#              after-image, a reported failure the before-image and names a file and the
#              reason. Nothing else (a crash, a sanitizer report) is allowed.
#   read-only  the folder cannot be written: every operation fails, nothing changes.
# Usage: inject.sh POOL_OP crash|errors|read-only
set -uo pipefail

tool=$1
mode=$2

# One row per operation: name | fixtures (file:size:seed) | arguments | the file it changes.
operations=(
    "delete|pool.qcp:5856:1|delete pool.qcp 2|pool.qcp"
    "append|pool.qcp:5856:1 src.qcp:3904:2|append pool.qcp src.qcp|pool.qcp"
    "convert-attributes|Team.cwa:17900:3|convert-attributes Team.qcp|Team.qca"
    "convert-pool|Team.cwp:5856:4|convert-pool Team.cwp|Team.qcp"
)
# The calls that touch files; others in the window (the allocator's mmap) are left alone.
file_calls=" openat open creat read write pread64 pwrite64 readv writev lseek fsync fdatasync
    rename renameat renameat2 link linkat unlink unlinkat close ftruncate fstat newfstatat
    statx stat lstat fchmod fchmodat getdents64 fcntl "

# skip REASON: this test cannot run here. Outside continuous integration that is a skip;
# in it (CI set) a failure, since a skipped test there would hide that nothing was checked.
skip() {
    if [ -n "${CI:-}" ]; then
        echo "FAIL: $1 (CI is set: the storage tests must run)"
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}

# A memory file system when there is one: every run syncs, and disks sync slowly.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    work=$(mktemp -d -p /dev/shm)
else
    work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
dir=$work/pool
log=$work/strace.log
failures=0
runs=0

complain() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! strace -f -q -o /dev/null true 2>/dev/null; then
    skip "strace cannot trace processes here"
fi

# make_fixtures FIXTURES: the operation's files, made once per operation.
make_fixtures() {
    rm -rf "$work/fixtures"
    mkdir "$work/fixtures"
    local fixture name size seed
    for fixture in $1; do
        IFS=: read -r name size seed <<<"$fixture"
        "$tool" fixture "$work/fixtures/$name" "$size" "$seed" || exit 1
    done
}

# setup: a fresh folder holding only the operation's fixtures.
setup() {
    rm -rf "$dir"
    cp -a "$work/fixtures" "$dir"
    chmod 755 "$dir"
}

# image FILE OUT: the file's bytes, or a marker when there is no file.
image() {
    if [ -e "$1" ]; then cat "$1" >"$2"; else printf '\n<no file>\n' >"$2"; fi
}

# run ARGS...: the operation in the pool folder; sets rc and output.
run() {
    output=$(cd "$dir" && "$@" 2>&1)
    rc=$?
    runs=$((runs + 1))
}

check_error_run() { # name target errno_text
    local name=$1 target=$2 reason=$3
    image "$dir/$target" "$work/now"
    if [ "$rc" -eq 0 ]; then
        cmp -s "$work/now" "$work/after" || complain "$name: reported success but $target is not the after-image"
    elif [ "$rc" -eq 1 ]; then
        cmp -s "$work/now" "$work/before" || complain "$name: reported failure but $target changed"
        case "$output" in
            *"$reason"*) ;;
            *) complain "$name: error without the reason '$reason': $output" ;;
        esac
        local file named=no
        for file in $files; do
            case "$output" in "error: "*"$file: "*) named=yes ;; esac
        done
        [ $named = yes ] || complain "$name: error does not name a file: $output"
    else
        complain "$name: neither success nor a reported failure (exit $rc): $output"
    fi
}

for row in "${operations[@]}"; do
    IFS='|' read -r name fixtures arguments target <<<"$row"
    read -r -a args <<<"$arguments"
    files="$target $(sed -E 's/:[^ ]*//g' <<<"$fixtures")"

    make_fixtures "$fixtures"
    setup
    image "$dir/$target" "$work/before"
    run "$tool" "${args[@]}"
    [ "$rc" -eq 0 ] || { complain "$name: fails without injection: $output"; continue; }
    image "$dir/$target" "$work/after"
    cmp -s "$work/before" "$work/after" && complain "$name: the operation changes nothing"

    if [ "$mode" = read-only ]; then
        setup
        if [ "$(id -u)" -eq 0 ]; then
            # root writes anywhere: run as nobody, in a folder nobody may write. The tool
            # is copied where nobody can reach it, outside /dev/shm, which may be noexec.
            bin=$(mktemp -d)
            chmod 755 "$bin"
            cp "$tool" "$bin/pool_op" && chmod 755 "$bin/pool_op"
            # Without arguments the tool prints its usage and exits with 2.
            setpriv --reuid=65534 --regid=65534 --clear-groups "$bin/pool_op" 2>/dev/null
            if [ $? -ne 2 ]; then
                rm -rf "$bin"
                skip "cannot run as an unprivileged user"
            fi
            run setpriv --reuid=65534 --regid=65534 --clear-groups "$bin/pool_op" "${args[@]}"
            rm -rf "$bin"
        else
            chmod 555 "$dir"
            run "$tool" "${args[@]}"
            chmod 755 "$dir"
        fi
        [ "$rc" -eq 1 ] || complain "$name: read-only folder gave exit $rc: $output"
        check_error_run "$name read-only" "$target" "Permission denied"
        continue
    fi

    # Count each call before and between the two markers around the operation.
    setup
    (cd "$dir" && strace -f -q -o "$log" -e trace=%file,%desc,getppid,umask "$tool" "${args[@]}" >/dev/null)
    declare -A before_op=() in_op=()
    while read -r call; do
        if [ "$call" = getppid ]; then
            marks=$((${marks:-0} + 1))
        elif [ "${marks:-0}" -eq 0 ]; then
            before_op[$call]=$((${before_op[$call]:-0} + 1))
        elif [ "${marks:-0}" -eq 1 ]; then
            in_op[$call]=$((${in_op[$call]:-0} + 1))
        fi
    done < <(sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' "$log")
    unset marks
    # Reading the creation mask means setting it for a moment, which gives a file another
    # thread creates then the wrong mode: it is read once at start-up, never in an operation.
    [ "${in_op[umask]:-0}" -eq 0 ] || complain "$name: changes the creation mask (umask) while it runs"
    points=0
    for call in "${!in_op[@]}"; do
        case "$file_calls" in *" $call "* | *" $call"$'\n'*) ;; *) continue ;; esac
        for ((k = 1; k <= in_op[$call]; k++)); do
            when=$((${before_op[$call]:-0} + k))
            points=$((points + 1))
            if [ "$mode" = crash ]; then
                injections=("signal=KILL")
            else
                injections=("error=ENOSPC" "error=EIO" "error=EACCES")
            fi
            for injection in "${injections[@]}"; do
                what="$name, $call #$k, $injection"
                setup
                run strace -f -q -o "$log" -e trace="$call" \
                    -e inject="$call:$injection:when=$when" "$tool" "${args[@]}"
                if [ "$mode" = crash ]; then hit='+++ killed by SIGKILL +++'; else hit='(INJECTED)'; fi
                grep -qF "$hit" "$log" || complain "$what: the injection did not happen"
                if [ "$mode" = crash ]; then
                    image "$dir/$target" "$work/now"
                    if cmp -s "$work/now" "$work/before"; then
                        run "$tool" "${args[@]}"
                        image "$dir/$target" "$work/now"
                        [ "$rc" -eq 0 ] && cmp -s "$work/now" "$work/after" ||
                            complain "$what: the rerun after the crash failed: $output"
                    elif ! cmp -s "$work/now" "$work/after"; then
                        complain "$what: $target is neither the before- nor the after-image"
                    fi
                else
                    case $injection in
                        *ENOSPC) reason="No space left on device" ;;
                        *EIO) reason="Input/output error" ;;
                        *EACCES) reason="Permission denied" ;;
                    esac
                    check_error_run "$what" "$target" "$reason"
                fi
            done
        done
    done
    echo "$name: $points injection points"
    unset before_op in_op
done

echo "$runs runs, $failures failures"
[ "$failures" -eq 0 ]
