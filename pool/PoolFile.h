#pragma once

#include "pool/Records.h"
#include "pool/Result.h"

#include <span>
#include <string>
#include <vector>

namespace qc {

// The pool file: fixed 1952-byte records without a header, numbered from 1. Every
// operation opens the file, does its work and closes it before it returns.

// The most records a pool may hold. Every record of an open pool is held in memory as a
// ProfileRecord (1952 bytes) and a few operations hold a second copy, so 100,000 records
// means about 195 MB per copy, which any machine that runs the program can spare; the
// team grid seats at most 32767 people, so such a pool already holds three times more
// people than one recommendation can place. A larger file is refused, naming the file and
// this number, rather than running out of memory part way.
inline constexpr int MaxPoolRecords = 100'000;

// Every operation below refuses a file that is not a regular file, and those that size or
// read the whole pool refuse one of more than MaxPoolRecords records.

// Whole records in the file; a missing file has none, a short trailing part is no record.
Result<int> RecordCount(const std::string& path);

// Every record in file order, read in one buffered pass. A file that holds fewer bytes
// than its size said when it was opened changed while it was read: an error, not a table
// of fewer people.
Result<ProfileTable> LoadProfileTable(const std::string& path);
// LoadProfileTable's reading, from an open pool whose size in bytes the caller took.
Result<ProfileTable> ReadProfileTable(int fd, long long size, const std::string& path);

// Whether every record of the table could be a pool's: its three flags each 0 or -1, as
// every writer of a pool stores them. A text file (or anything else that is no pool) taken
// as records fails at once: its bytes read as flags in the thousands. Levels, whatever
// their value, never make a file no pool.
bool LooksLikePool(const ProfileTable& records);

// Record n; past the last record, the empty record. Creates a missing file, empty.
Result<ProfileRecord> ReadRecord(const std::string& path, int n);

// The records of the given numbers, in their order, for people listed from the pool
// earlier. The pool may have vanished or shrunk since the list was made; unlike ReadRecord
// this then never creates the file nor reads the empty record, but fails naming the file:
// a missing file with the system's reason, a number the file no longer holds whole with
// "record N is no longer in the pool".
Result<std::vector<ProfileRecord>> ReadListedRecords(const std::string& path,
                                                     std::span<const int> numbers);

// The bytes after the last whole record (0 for a missing file): a file that is no pool,
// or the remnant of a record whose writing was cut short.
Result<long long> TornBytes(const std::string& path);

// Refuses, naming the pool, `adding` records more for a pool of `held` that would take it
// past MaxPoolRecords: "`how` would make the pool hold more than 100,000 records, ...".
Status CheckRoomFor(const std::string& path, long long held, long long adding, const char* how);

// Every write below holds the file's PoolLock from the reading it is based on to its end,
// and refuses a pool the user may not write (LockToWrite) before it starts.

// Why a file of `wholeRecords` records and `tornBytes` bytes after them is not taken for
// a pool: the words for a file of no whole record differ from those for a torn tail.
std::string NotAPoolReason(long long wholeRecords, long long tornBytes);
// Refuses, naming the file, one whose size is no whole number of records (a file that is
// no pool, or a pool with a torn tail); a missing file passes.
Status CheckWholeRecords(const std::string& path);

// What a write does with bytes after the last whole record.
enum class TornTail {
    Keep,      // left as they are (overwritten only by an appended record); an append,
               // which rewrites the whole file, refuses such a pool instead
    Overwrite, // the file ends at the last whole record after the write
};

// Replaces record n, or appends it when n is one past the last. Creates a missing file.
// An appended record starts after the last whole record, so it covers any torn bytes.
Status WriteRecord(const std::string& path, int n, const ProfileRecord& record,
                   TornTail tail = TornTail::Keep);

// Appends every record of the source after the last record of the pool. A source whose
// size is no whole number of records is refused, and so is such a pool unless `tail` lets
// its torn bytes go. A source of no records writes nothing. On any failure the pool is
// left exactly as it was, unless the error says it was `written`.
Status AppendRecords(const std::string& path, const std::string& sourcePath,
                     TornTail tail = TornTail::Keep);

// Appends the records after the last record of the pool (a missing pool is created) by
// rewriting the whole file in one atomic step, as AppendRecords does, with the same
// refusals; no records write nothing.
Status AppendProfileRecords(const std::string& path, std::span<const ProfileRecord> records,
                            TornTail tail = TornTail::Keep);

// Removes record n (when it exists) by rewriting the whole file in one atomic step.
Status DeleteRecord(const std::string& path, int n);

// A byte-for-byte copy; the target appears whole or not at all.
Status CopyPoolFile(const std::string& from, const std::string& to);

// The file name of a path, with or without its last four characters (".qcp").
std::string FileNameOf(const std::string& path, bool withExtension);
// The folder of a path; empty when it has none.
std::string FolderOf(const std::string& path);

} // namespace qc
