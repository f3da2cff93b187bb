#pragma once

#include "pool/Result.h"

#include <chrono>
#include <string>
#include <utility>

namespace qc {

// How long a writer waits for the one before it before it tells the user that the pool is
// busy. Long enough for another program's graft of the largest pool to finish.
inline constexpr std::chrono::milliseconds PoolLockPatience{10'000};

// One writer at a time on one of a pool's files (the pool, its attribute file), across
// programs and threads: held from the read a change is based on to the rename that ends
// it, so that nobody rewrites the file from a stale read and two writers never replace
// each other's work.
//
// The lock is an flock(2) on a lock file beside the file, ".NAME.lock" for the file NAME
// in the folder the file finally lives in (links followed). A rewrite renames a new file
// over the old one, and a lock on the old file's inode would go with it; the lock file is
// never renamed. A writer makes the lock file itself (O_EXCL), writes its process number
// and program name into it, so that a writer who waits in vain can say who holds the
// pool, and removes it when it lets go. A lock file it did not make (another user's
// writer holds it, or a writer that was killed left it) is locked as it stands, opened
// read only: never written into, never removed. What is no lock file under that name (a
// link, hard or symbolic, a pipe, a folder) is refused, as is a lock file this user may
// not open: nothing else would keep out the writers who lock it. Where the folder does
// not let the lock file be made, a write that this user could still make there (in place,
// into a file they may write) is refused; where they could write nothing (a missing or
// read-only file, a read-only file system), no lock is needed and none is held, and the
// write tells why it cannot be done. Every refusal names the lock file and what to do.
//
// Holding is counted per thread: a thread that holds a file's lock takes it again at
// once, so a command may hold the lock across several writes, each of which also locks.
// A hold therefore stays on the thread that took it.
class PoolLock {
public:
    // Waits up to `patience` for other writers; then an error naming `file` and, where it
    // can be told, the program that holds it. A lock file that cannot be used is refused
    // at once (see above), the error naming `file`, the lock file and the remedy.
    static Result<PoolLock> Acquire(const std::string& file,
                                    std::chrono::milliseconds patience = PoolLockPatience);

    PoolLock(PoolLock&& other) noexcept;
    PoolLock& operator=(PoolLock&& other) noexcept;
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
    ~PoolLock();

    // The lock file's name (see PoolLockPath), whether or not it could be made.
    const std::string& LockPath() const { return lockPath_; }

private:
    explicit PoolLock(std::string lockPath) : lockPath_(std::move(lockPath)) {}
    void Release();

    std::string lockPath_; // empty once moved from
};

// The lock file of a pool file (see PoolLock).
std::string PoolLockPath(const std::string& file);

// Refuses, naming the file, a pool file this user may not write: one without write
// permission for them (for root, one without write permission for anybody: made
// read-only on purpose), or on a read-only file system. A missing file may be written.
Status CheckPoolWritable(const std::string& path);

// The first step of every change of a pool file: its lock, then CheckPoolWritable.
Result<PoolLock> LockToWrite(const std::string& file);

} // namespace qc
