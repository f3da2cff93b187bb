# Sourced by the storage scripts: the scratch folder, failure counting, and how a test
# that cannot run here ends.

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
dir=$work/pool
log=$work/strace.log
failures=0
# An operation takes well under a second; this only stops one that would never end.
limit=120

complain() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! strace -f -q -o /dev/null true 2>/dev/null; then
    skip "strace cannot trace processes here"
fi
