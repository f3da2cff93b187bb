#!/usr/bin/env bash
# Runs each pool write once per file system call it makes, under strace, and checks the
# outcome of every run.
#   crash      SIGKILL at that call: afterwards the file is byte-identical to its image
#              before or after the operation, and a rerun from the before-image succeeds
#              despite whatever the killed run left behind.
#   errors     ENOSPC, EIO and EACCES from that call, and 0 bytes from a write: the outcome
#              each call's failure requires (see outcome_of), a file named with the reason,
#              and nothing else (a hang, a crash, a sanitizer report) is allowed. Then, for
#              a rewrite, a failing sync of the folder after the rename, once with hard
#              links and once on a file system without them (every link fails with EPERM).
#   read-only  the folder cannot be written: every rewrite fails, nothing changes.
# In the crash and errors modes the run without injection must also show a rewrite's
# three durable steps in their order: the temporary file synced, renamed over the target,
# the folder synced.
# After every run the folder holds the fixtures, unchanged but for the target, the target,
# and no file the operation made for itself.
# Usage: inject.sh POOL_OP crash|errors|read-only
set -uo pipefail

tool=$1
mode=$2

# One row per operation: name | fixtures (file:size:seed, or link@file for a symbolic link)
# | arguments | the file it changes | kind. A rewrite replaces the whole file in one step, so that every failure leaves the
# file as it was. An in-place write stores one record where it stands: once its bytes
# are in the file a failing sync or close cannot take them back, so in the errors mode
# only its writes are failed.
operations=(
    "delete|pool.qcp:5856:1|delete pool.qcp 2|pool.qcp|rewrite"
    "delete-through-link|pool.qcp:5856:1 link.qcp@pool.qcp|delete link.qcp 2|pool.qcp|rewrite"
    "append|pool.qcp:5856:1 src.qcp:3904:2|append pool.qcp src.qcp|pool.qcp|rewrite"
    "convert-attributes|Team.cwa:17900:3|convert-attributes Team.qcp|Team.qca|rewrite"
    "convert-pool|Team.cwp:5856:4|convert-pool Team.cwp|Team.qcp|rewrite"
    "write-record|pool.qcp:5856:1|write-record pool.qcp 4|pool.qcp|in-place"
    "write-attribute|Team.qca:18020:5|write-attribute Team.qca 3|Team.qca|in-place"
)
# The calls that touch files; others in the window (the allocator's mmap) are left alone.
file_calls=" openat open creat read write pread64 pwrite64 readv writev lseek fsync fdatasync
    rename renameat renameat2 link linkat unlink unlinkat close ftruncate fstat newfstatat
    statx stat lstat fchmod fchmodat fchown getdents64 fcntl flock readlink readlinkat
    llistxattr lgetxattr fgetxattr fsetxattr fremovexattr "
write_calls=" write pwrite64 writev pwritev "
# The names a rewrite gives its temporary file and the second name of the old version,
# each ending in the number (inode) of its file.
temp_name='^TempQc[pa]DB\.dat\.[A-Za-z0-9]{6}(\.[0-9]+)?(\.old\.[0-9]+)?$'
backup_name='^TempQc[pa]DB\.dat\.[A-Za-z0-9]{6}(\.[0-9]+)?\.old\.[0-9]+$'
# The lock file a writer holds beside the file it changes.
lock_name='^\..*\.lock$'
source "$(dirname "$0")/common.sh"
chmod 755 "$work"
runs=0

# make_fixtures FIXTURES: the operation's files, made once per operation.
make_fixtures() {
    rm -rf "$work/fixtures"
    mkdir "$work/fixtures"
    local fixture name size seed
    for fixture in $1; do
        if [[ $fixture == *@* ]]; then
            ln -s "${fixture#*@}" "$work/fixtures/${fixture%@*}" || exit 1
            continue
        fi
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
    output=$(cd "$dir" && timeout "$limit" "$@" 2>&1)
    rc=$?
    runs=$((runs + 1))
}

# others: the names in the folder other than the target's and the fixtures'.
others() {
    local path name
    for path in "$dir"/* "$dir"/.[!.]*; do
        [ -e "$path" ] || continue
        name=${path##*/}
        case " $target $fixture_names " in *" $name "*) ;; *) echo "$name" ;; esac
    done
}

# check_folder WHAT [EXTRA...]: the folder holds the fixtures, each unchanged unless it is
# the target (a link the same link, whatever its file now holds), the target when there
# is one, and of other names only EXTRA.
check_folder() {
    local what=$1 name fixture
    shift
    while IFS= read -r name; do
        case " $* " in
            *" $name "*) ;;
            *) complain "$what: left $name in the folder" ;;
        esac
    done < <(others)
    for fixture in $fixture_names; do
        [ "$fixture" = "$target" ] && continue
        if [ -L "$work/fixtures/$fixture" ]; then
            [ -L "$dir/$fixture" ] &&
                [ "$(readlink "$dir/$fixture")" = "$(readlink "$work/fixtures/$fixture")" ] ||
                complain "$what: the link $fixture is not the link it was"
            continue
        fi
        cmp -s "$dir/$fixture" "$work/fixtures/$fixture" || complain "$what: $fixture changed"
    done
}

check_error_run() { # name target errno_text outcome(fail|either|new)
    local name=$1 target=$2 reason=$3 outcome=$4
    image "$dir/$target" "$work/now"
    if [ "$rc" -eq 0 ] && [ "$outcome" != either ] && [ "$outcome" != lock ]; then
        complain "$name: reported success where the failure must be reported"
    elif [ "$rc" -eq 0 ]; then
        cmp -s "$work/now" "$work/after" || complain "$name: reported success but $target is not the after-image"
    elif [ "$rc" -eq 1 ]; then
        # A failure leaves the before-image, or, where the new version could not be taken
        # back, says so, and then the after-image is what it describes.
        if [ "$outcome" = new ]; then
            cmp -s "$work/now" "$work/after" || complain "$name: reported the new version but $target is not the after-image"
            case "$output" in
                *"the new version"*) ;;
                *) complain "$name: the error does not say that the new version is in place: $output" ;;
            esac
        else
            cmp -s "$work/now" "$work/before" || complain "$name: reported failure but $target changed"
            case "$output" in
                *"the new version"*) complain "$name: the error tells of a new version that is not there: $output" ;;
            esac
        fi
        case "$output" in
            *"$reason"*) ;;
            *) complain "$name: error without the reason '$reason': $output" ;;
        esac
        local file named=no
        for file in $files; do
            case "$output" in "error: "*"$file: "*) named=yes ;; esac
        done
        [ $named = yes ] || complain "$name: error does not name a file: $output"
    elif [ "$rc" -eq 124 ]; then
        complain "$name: did not end within $limit seconds"
    else
        complain "$name: neither success nor a reported failure (exit $rc): $output"
    fi
}

# outcome_of CALL ARGS: what a failure of this call, as the uninjected run made it (its
# descriptors shown with their paths), must lead to.
#   fail    the failure must be reported, with the file as it was: a write or sync that
#           did not happen, a rename that did not put the new version in place, wrong
#           permissions, a close of the temporary file (some file systems report a failed
#           write only there), or an open of the temporary file or of the folder whose
#           sync makes the rename last. Going on would promise a save that is not there.
#   either  success with the after-image is as right as a reported failure with the
#           before-image: reads and look-ups (a failure the operation got past would show
#           in the bytes it wrote), the second name of the old version (file systems
#           without hard links save without it), locks (file systems without them save
#           unlocked), and closing a descriptor that was only read.
#   new     the failure must be reported, with the after-image and an error that says the
#           new version is in place: removing the second name of the old version, a full
#           copy of what the user replaced, once the new version is in place.
#   lock    a call on the pool's lock file: as `either`, and the lock file may stay (the
#           next writer locks it as it stands and leaves it). A lock file that cannot be
#           made or opened refuses the write, naming the reason; a lock the file system
#           does not offer is no lock, as for the temporary files.
outcome_of() {
    local call=$1 args=$2
    case $args in *'.lock>'* | *'.lock"'*)
        echo lock
        return
        ;;
    esac
    case $call in
        write | pwrite64 | writev | pwritev | fsync | fdatasync) echo fail ;;
        rename | renameat | renameat2 | fchmod | fchown) echo fail ;;
        unlink | unlinkat)
            case $args in *'.old.'[0-9]*) echo new ;; *) echo either ;; esac
            ;;
        close)
            if [[ $args =~ ^[0-9]+\<[^\>]*/TempQc[pa]DB\.dat\.[A-Za-z0-9]{6}(\.[0-9]+)?\> ]]; then
                echo fail
            else
                echo either
            fi
            ;;
        openat | open | creat)
            case $args in *O_CREAT* | *O_DIRECTORY*) echo fail ;; *) echo either ;; esac
            ;;
        *) echo either ;;
    esac
}

for row in "${operations[@]}"; do
    IFS='|' read -r name fixtures arguments target kind <<<"$row"
    read -r -a args <<<"$arguments"
    fixture_names=$(sed -E 's/[:@][^ ]*//g' <<<"$fixtures")
    files="$target $fixture_names"

    if [ "$mode" = read-only ] && [ "$kind" != rewrite ]; then
        continue # the folder's permissions are no matter to a write in place
    fi

    make_fixtures "$fixtures"
    setup
    image "$dir/$target" "$work/before"
    run "$tool" "${args[@]}"
    [ "$rc" -eq 0 ] || { complain "$name: fails without injection: $output"; continue; }
    image "$dir/$target" "$work/after"
    cmp -s "$work/before" "$work/after" && complain "$name: the operation changes nothing"
    check_folder "$name"

    if [ "$mode" = read-only ]; then
        setup
        if [ "$(id -u)" -eq 0 ]; then
            # root writes anywhere: run as nobody, in a folder nobody may write. The tool
            # is copied where nobody can reach it, outside /dev/shm, which may be noexec.
            # Nobody may write the files themselves: the folder is what must refuse.
            chmod 666 "$dir/$target"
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
        check_error_run "$name read-only" "$target" "Permission denied" fail
        check_folder "$name read-only"
        continue
    fi

    # The calls before and between the two markers around the operation, from one run
    # with each descriptor shown with its path.
    setup
    (cd "$dir" && strace -f -q -y -o "$log" -e trace=%file,%desc,getppid,umask \
        "$tool" "${args[@]}" >/dev/null)
    declare -A before_op=() in_op=()
    points=()
    marks=0
    folder_sync=
    # Where in the operation (its calls counted in order) the temporary file is synced,
    # renamed over the target, and the folder synced: each the first of its kind.
    step=0
    temp_synced= renamed= folder_synced=
    while IFS= read -r line; do
        [[ $line =~ ^[0-9]+\ +([a-z0-9_]+)\((.*)$ ]] || continue
        call=${BASH_REMATCH[1]}
        if [ "$call" = getppid ]; then
            marks=$((marks + 1))
        elif [ $marks -eq 0 ]; then
            before_op[$call]=$((${before_op[$call]:-0} + 1))
        elif [ $marks -eq 1 ]; then
            in_op[$call]=$((${in_op[$call]:-0} + 1))
            call_args=${BASH_REMATCH[2]}
            step=$((step + 1))
            # The sync of the folder that makes the rename last.
            if [ "$call" = fsync ] && [[ $call_args =~ ^[0-9]+\<([^\>]*)\> ]] &&
                [ -d "${BASH_REMATCH[1]}" ]; then
                folder_sync=$((${before_op[$call]:-0} + ${in_op[$call]}))
                folder_synced=${folder_synced:-$step}
            fi
            case $call in
                fsync | fdatasync)
                    [[ $call_args =~ ^[0-9]+\<[^\>]*/TempQc[pa]DB\.dat\.[A-Za-z0-9]{6}(\.[0-9]+)?\> ]] &&
                        temp_synced=${temp_synced:-$step}
                    ;;
                rename | renameat | renameat2)
                    [[ $call_args =~ TempQc[pa]DB\.dat\.[A-Za-z0-9]{6}(\.[0-9]+)?\" ]] &&
                        renamed=${renamed:-$step}
                    ;;
            esac
            case "$file_calls" in *" $call "* | *" $call"$'\n'*) ;; *) continue ;; esac
            if [ "$mode" = errors ] && [ "$kind" != rewrite ]; then
                case "$write_calls" in *" $call "*) ;; *) continue ;; esac
            fi
            # Each point: the call, its number among all its calls (strace's when=) and the
            # outcome its failure requires.
            points+=("$call $((${before_op[$call]:-0} + ${in_op[$call]})) $(outcome_of "$call" "$call_args")")
        fi
    done <"$log"
    [ $marks -eq 2 ] || complain "$name: the operation is not between two markers"
    # A rename is durable only in this order: the new bytes are on the disk before they
    # take the target's name, and the name is on the disk before the save is told done.
    # Without the first sync a crash can leave the target named but empty.
    if [ "$kind" = rewrite ]; then
        if [ -z "$temp_synced" ]; then
            complain "$name: the temporary file is never synced"
        elif [ -z "$renamed" ]; then
            complain "$name: the temporary file is never renamed over the target"
        elif [ -z "$folder_synced" ]; then
            complain "$name: the folder is never synced"
        elif [ "$temp_synced" -gt "$renamed" ] || [ "$renamed" -gt "$folder_synced" ]; then
            complain "$name: the order is not sync of the temporary file ($temp_synced), rename ($renamed), sync of the folder ($folder_synced)"
        fi
    fi
    # Reading the creation mask means setting it for a moment, which gives a file another
    # thread creates then the wrong mode: it is read once at start-up, never in an operation.
    [ "${in_op[umask]:-0}" -eq 0 ] || complain "$name: changes the creation mask (umask) while it runs"

    for point in "${points[@]}"; do
        read -r call when outcome <<<"$point"
        if [ "$mode" = crash ]; then
            injections=("signal=KILL:when=$when")
        else
            injections=("error=ENOSPC:when=$when" "error=EIO:when=$when" "error=EACCES:when=$when")
            # Writes that store nothing, this one and every later one of the operation, must
            # end in a failure rather than be tried again for ever. (Not every later one of
            # the process: the tool's own report of the outcome is written, too.)
            last=$((${before_op[$call]:-0} + ${in_op[$call]}))
            case "$write_calls" in *" $call "*) injections+=("retval=0:when=$when..$last") ;; esac
        fi
        for injection in "${injections[@]}"; do
            what="$name, $call #$((when - ${before_op[$call]:-0})), ${injection%%:*}"
            setup
            run strace -f -q -o "$log" -e trace="$call,getppid" \
                -e inject="$call:$injection" "$tool" "${args[@]}"
            # The injected call must lie inside the operation: after the first marker, and
            # before the second, which a killed run never reaches.
            if [ "$mode" = crash ]; then
                grep -qF '+++ killed by SIGKILL +++' "$log" || complain "$what: the injection did not happen"
                [ "$(grep -c ' getppid(' "$log")" -eq 1 ] ||
                    complain "$what: the call killed is not inside the operation"
            else
                hit=$(grep -nF '(INJECTED)' "$log" | head -n 1 | cut -d: -f1)
                mapfile -t marks_at < <(grep -n ' getppid(' "$log" | cut -d: -f1)
                if [ -z "$hit" ]; then
                    complain "$what: the injection did not happen"
                elif [ ${#marks_at[@]} -ne 2 ] || [ "$hit" -lt "${marks_at[0]}" ] ||
                    [ "$hit" -gt "${marks_at[1]}" ]; then
                    complain "$what: the call failed is not inside the operation"
                fi
            fi
            if [ "$mode" = crash ]; then
                # A killed run cannot clean up after itself: its temporary file and the
                # second name of the old version may stay, under the names a rewrite
                # makes and nothing else. The rerun must not use them, and, since no
                # running save holds them any more, removes them with its own. The lock
                # file of the killed run is no file the rerun made: it locks it as it
                # stands and leaves it.
                mapfile -t leftovers < <(others)
                for leftover in "${leftovers[@]}"; do
                    [[ $leftover =~ $temp_name || $leftover =~ $lock_name ]] ||
                        complain "$what: the crash left $leftover"
                done
                mapfile -t stale < <(others | grep -E "$lock_name")
                image "$dir/$target" "$work/now"
                if cmp -s "$work/now" "$work/before"; then
                    run "$tool" "${args[@]}"
                    image "$dir/$target" "$work/now"
                    [ "$rc" -eq 0 ] && cmp -s "$work/now" "$work/after" ||
                        complain "$what: the rerun after the crash failed: $output"
                    check_folder "$what, rerun" "${stale[@]}"
                elif ! cmp -s "$work/now" "$work/after"; then
                    complain "$what: $target is neither the before- nor the after-image"
                else
                    check_folder "$what" "${leftovers[@]}"
                fi
            else
                case ${injection%%:*} in
                    *ENOSPC | retval=0) reason="No space left on device" ;;
                    *EIO) reason="Input/output error" ;;
                    *EACCES) reason="Permission denied" ;;
                esac
                check_error_run "$what" "$target" "$reason" "$outcome"
                # Only a failed clean-up after the new version is in place leaves anything:
                # the old version's second name, which the save no longer needs.
                if [ "$outcome" = lock ]; then
                    mapfile -t kept < <(others | grep -E "$lock_name")
                    check_folder "$what" "${kept[@]}"
                    continue
                fi
                case $call in
                    unlink | unlinkat)
                        mapfile -t kept < <(others | grep -E "$backup_name")
                        check_folder "$what" "${kept[@]}"
                        ;;
                    *) check_folder "$what" ;;
                esac
            fi
        done
    done
    # The folder sync after the rename fails. With a second name of the old version it is
    # put back and the failure is plain. Without hard links there is none: a file that was
    # there is then already replaced, and the error must say that the new version was
    # written; a file that was not there is removed again.
    if [ "$mode" = errors ] && [ "$kind" = rewrite ]; then
        if [ -z "$folder_sync" ]; then
            complain "$name: no sync of the folder found"
        else
            for links in yes no; do
                what="$name, folder sync fails, hard links: $links"
                injections=(-e inject="fsync:error=EIO:when=$folder_sync")
                [ $links = no ] && injections+=(-e inject=link,linkat:error=EPERM)
                setup
                run strace -f -q -o "$log" -e trace=fsync,link,linkat,getppid "${injections[@]}" \
                    "$tool" "${args[@]}"
                grep -qF '(INJECTED)' "$log" || complain "$what: the injection did not happen"
                outcome=fail
                [ $links = no ] && ! grep -qF '<no file>' "$work/before" && outcome=new
                check_error_run "$what" "$target" "Input/output error" "$outcome"
                check_folder "$what"
            done
        fi
    fi
    echo "$name: ${#points[@]} injection points"
    unset before_op in_op
done

echo "$runs runs, $failures failures"
[ "$failures" -eq 0 ]
