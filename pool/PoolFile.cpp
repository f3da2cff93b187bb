#include "pool/PoolFile.h"

#include "pool/AtomicFile.h"
#include "pool/PoolLock.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qc {
namespace {

constexpr const char* kTempPrefix = "TempQcpDB.dat";
// Records moved per read or write when streaming a whole file.
constexpr std::size_t kChunkRecords = 256;

// Where record n (from 1) starts.
off_t RecordOffset(int n) {
    return static_cast<off_t>(n - 1) * static_cast<off_t>(ProfileRecordSize);
}

Result<long long> FileSize(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return SystemError(path);
    return static_cast<long long>(st.st_size);
}

// Opens for reading; a missing file gives a descriptor that is not open.
Result<UniqueFd> OpenForReading(const std::string& path) {
    return OpenRegularForReading(path, IfMissing::GiveNothing);
}

// "more than 100,000 records, the most a pool may hold", the number grouped as people read it.
std::string BeyondTheMaximum() {
    std::string digits = std::to_string(MaxPoolRecords);
    for (auto at = static_cast<long>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return "more than " + digits + " records, the most a pool may hold";
}

// The whole records of a pool of `size` bytes, refused beyond MaxPoolRecords.
Result<long long> PoolRecords(long long size, const std::string& path) {
    const long long records = size / static_cast<long long>(ProfileRecordSize);
    if (records > MaxPoolRecords)
        return Error{path, "the pool holds " + BeyondTheMaximum()};
    return records;
}

// The whole records of an open pool, refused beyond MaxPoolRecords.
Result<long long> PoolRecords(int fd, const std::string& path) {
    auto size = FileSize(fd, path);
    if (!size)
        return size.error();
    return PoolRecords(*size, path);
}

constexpr const char* kChangedWhileRead = "the file changed while it was read";

// Copies `records` whole records from `in` to `out`, skipping record `skip` (from 1; 0
// skips none).
Status CopyRecords(int in, const std::string& inPath, int out, const std::string& outPath,
                   long long records, long long skip) {
    std::vector<char> buffer(kChunkRecords * ProfileRecordSize);
    long long done = 0;
    while (done < records) {
        const long long want = std::min<long long>(kChunkRecords, records - done);
        auto got =
            ReadFull(in, buffer.data(), static_cast<std::size_t>(want) * ProfileRecordSize, inPath);
        if (!got)
            return got.error();
        if (*got != static_cast<std::size_t>(want) * ProfileRecordSize)
            return Error{inPath, kChangedWhileRead};
        const char* from = buffer.data();
        for (long long k = 0; k < want; ++k) {
            const long long number = done + k + 1;
            if (number != skip)
                if (Status w = WriteAll(out, from, ProfileRecordSize, outPath); !w)
                    return w;
            from += ProfileRecordSize;
        }
        done += want;
    }
    return {};
}

// Creates a missing pool file, empty, as record access does.
Status CreateIfMissing(const std::string& path) {
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return SystemError(path);
    return {};
}

} // namespace

std::string NotAPoolReason(long long wholeRecords, long long tornBytes) {
    if (wholeRecords == 0)
        return "this is not a Quorumcraft pool: it holds " + std::to_string(tornBytes) +
               " bytes that are no whole profile";
    return "this does not look like a Quorumcraft pool: it ends in " + std::to_string(tornBytes) +
           " bytes that are no whole profile";
}

Status CheckWholeRecords(const std::string& path) {
    auto fd = OpenForReading(path);
    if (!fd)
        return fd.error();
    if (!fd->IsOpen())
        return {};
    auto size = FileSize(fd->Get(), path);
    if (!size)
        return size.error();
    if (auto records = PoolRecords(*size, path); !records)
        return records.error();
    const long long record = static_cast<long long>(ProfileRecordSize);
    if (*size % record != 0)
        return Error{path, NotAPoolReason(*size / record, *size % record)};
    return {};
}

Status CheckRoomFor(const std::string& path, long long held, long long adding, const char* how) {
    if (held + adding > MaxPoolRecords)
        return Error{path, std::string(how) + " would make the pool hold " + BeyondTheMaximum()};
    return {};
}

Result<int> RecordCount(const std::string& path) {
    auto fd = OpenForReading(path);
    if (!fd)
        return fd.error();
    if (!fd->IsOpen())
        return 0;
    auto records = PoolRecords(fd->Get(), path);
    if (!records)
        return records.error();
    return static_cast<int>(*records);
}

Result<ProfileTable> LoadProfileTable(const std::string& path) {
    auto fd = OpenForReading(path);
    if (!fd)
        return fd.error();
    if (!fd->IsOpen())
        return ProfileTable{};
    auto size = FileSize(fd->Get(), path);
    if (!size)
        return size.error();
    return ReadProfileTable(fd->Get(), *size, path);
}

Result<ProfileTable> ReadProfileTable(int fd, long long size, const std::string& path) {
    // Sized before anything is allocated, so that a huge (or sparse) file is refused
    // instead of exhausting memory.
    auto records = PoolRecords(size, path);
    if (!records)
        return records.error();
    const auto count = static_cast<std::size_t>(*records);
    ProfileTable table;
    table.reserve(count);
    std::vector<char> buffer(kChunkRecords * ProfileRecordSize);
    while (table.size() < count) {
        const std::size_t want = std::min(kChunkRecords, count - table.size());
        auto got = ReadFull(fd, buffer.data(), want * ProfileRecordSize, path);
        if (!got)
            return got.error();
        // Fewer bytes than the size promised: someone shortened the pool under us, and
        // what was read may be half of an old state and half of a new one.
        if (*got != want * ProfileRecordSize)
            return Error{path, kChangedWhileRead};
        for (std::size_t k = 0; k < want; ++k)
            table.push_back(DecodeProfile(
                std::span<const char>(buffer.data() + k * ProfileRecordSize, ProfileRecordSize)));
    }
    return table;
}

bool LooksLikePool(const ProfileTable& records) {
    // Only the flags decide: every writer of a pool stores them as 0 or -1 (the profile
    // editor computes them, everyone else copies records whole), while text or other bytes
    // read as flags give values in the thousands. The levels tell nothing: the import
    // keeps any 16-bit level a spreadsheet gives, older versions and other programs stored
    // levels off their scales, and entries 20-39 are reserved, kept as they were found.
    const auto flag = [](std::int16_t value) { return value == True16 || value == False16; };
    return std::all_of(records.begin(), records.end(), [&](const ProfileRecord& r) {
        return flag(r.InUse) && flag(r.HasPosition) && flag(r.HasBothNames);
    });
}

Result<ProfileRecord> ReadRecord(const std::string& path, int n) {
    auto fd = OpenForReading(path);
    if (!fd)
        return fd.error();
    if (!fd->IsOpen()) {
        // Record access creates a missing pool, empty: this is how a new pool is made.
        if (Status created = CreateIfMissing(path); !created)
            return created.error();
        return ProfileRecord{};
    }
    if (n < 1)
        return ProfileRecord{};
    std::array<char, ProfileRecordSize> bytes{};
    auto got = PreadFull(fd->Get(), bytes.data(), bytes.size(), RecordOffset(n), path);
    if (!got)
        return got.error();
    if (*got < bytes.size())
        return ProfileRecord{}; // past the last whole record
    return DecodeProfile(bytes);
}

Result<std::vector<ProfileRecord>> ReadListedRecords(const std::string& path,
                                                     std::span<const int> numbers) {
    auto opened = OpenRegularForReading(path);
    if (!opened)
        return opened.error();
    const UniqueFd fd = std::move(*opened);
    if (auto held = PoolRecords(fd.Get(), path); !held)
        return held.error();
    std::vector<ProfileRecord> records;
    records.reserve(numbers.size());
    std::array<char, ProfileRecordSize> bytes{};
    for (const int n : numbers) {
        std::size_t got = 0;
        if (n >= 1) {
            auto read = PreadFull(fd.Get(), bytes.data(), bytes.size(), RecordOffset(n), path);
            if (!read)
                return read.error();
            got = *read;
        }
        if (got < bytes.size())
            return Error{path, "record " + std::to_string(n) + " is no longer in the pool"};
        records.push_back(DecodeProfile(bytes));
    }
    return records;
}

Result<long long> TornBytes(const std::string& path) {
    auto fd = OpenForReading(path);
    if (!fd)
        return fd.error();
    if (!fd->IsOpen())
        return 0LL;
    auto size = FileSize(fd->Get(), path);
    if (!size)
        return size.error();
    return *size % static_cast<long long>(ProfileRecordSize);
}

Status WriteRecord(const std::string& path, int n, const ProfileRecord& record, TornTail tail) {
    auto lock = LockToWrite(path);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(path); !single)
        return single;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return SystemError(path);
    if (Status regular = RequireRegularFile(fd.Get(), path); !regular)
        return regular;
    auto size = FileSize(fd.Get(), path);
    if (!size)
        return size.error();
    const long long count = *size / static_cast<long long>(ProfileRecordSize);
    if (n < 1 || n > count + 1)
        return Error{path, "record " + std::to_string(n) + " is beyond the end of the pool"};
    std::array<char, ProfileRecordSize> bytes{};
    EncodeProfile(record, bytes);
    auto undo = [&](Error error) -> Status {
        // A failed append must not leave a partial record behind.
        if (n == count + 1)
            (void)::ftruncate(fd.Get(), static_cast<off_t>(*size));
        return error;
    };
    if (Status put = PwriteFull(fd.Get(), bytes.data(), bytes.size(), RecordOffset(n), path); !put)
        return undo(put.error());
    if (tail == TornTail::Overwrite) {
        const long long whole = std::max<long long>(count, n);
        if (::ftruncate(fd.Get(), RecordOffset(static_cast<int>(whole) + 1)) != 0)
            return undo(SystemError(path));
    }
    if (::fsync(fd.Get()) != 0)
        return undo(SystemError(path));
    return fd.Close(path);
}

namespace {

// The pool that records are to be added to, open for reading, with the whole records it
// holds; a pool not there yet is not open and holds none.
Result<std::pair<UniqueFd, long long>> OpenPoolToExtend(const std::string& path) {
    auto pool = OpenForReading(path);
    if (!pool)
        return pool.error();
    UniqueFd fd = std::move(*pool);
    long long held = 0;
    if (fd.IsOpen()) {
        auto records = PoolRecords(fd.Get(), path);
        if (!records)
            return records.error();
        held = *records;
    }
    return std::pair<UniqueFd, long long>(std::move(fd), held);
}

} // namespace

Status AppendRecords(const std::string& path, const std::string& sourcePath, TornTail tail) {
    auto lock = LockToWrite(path);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(path); !single)
        return single;
    if (tail == TornTail::Keep)
        if (Status whole = CheckWholeRecords(path); !whole)
            return whole;
    if (Status whole = CheckWholeRecords(sourcePath); !whole)
        return whole;
    auto source = OpenForReading(sourcePath);
    if (!source)
        return source.error();
    if (!source->IsOpen())
        return Error{sourcePath, std::generic_category().message(ENOENT)};
    const UniqueFd in = std::move(*source);
    auto sourceRecords = PoolRecords(in.Get(), sourcePath);
    if (!sourceRecords)
        return sourceRecords.error();
    const long long m = *sourceRecords;

    auto pool = OpenPoolToExtend(path);
    if (!pool)
        return pool.error();
    const UniqueFd old = std::move(pool->first);
    const long long d = pool->second;
    if (Status room = CheckRoomFor(path, d, m, "grafting"); !room)
        return room;
    if (m == 0)
        return {};
    // The grafted pool is written whole beside the old one and replaces it in one step,
    // so a failure at any point leaves the open pool exactly as it was.
    return ReplaceFile(path, kTempPrefix, [&](int out, const std::string& tempPath) -> Status {
        if (old.IsOpen())
            if (Status copied = CopyRecords(old.Get(), path, out, tempPath, d, 0); !copied)
                return copied;
        return CopyRecords(in.Get(), sourcePath, out, tempPath, m, 0);
    });
}

Status AppendProfileRecords(const std::string& path, std::span<const ProfileRecord> records,
                            TornTail tail) {
    auto lock = LockToWrite(path);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(path); !single)
        return single;
    if (tail == TornTail::Keep)
        if (Status whole = CheckWholeRecords(path); !whole)
            return whole;
    if (records.empty())
        return {};
    auto pool = OpenPoolToExtend(path);
    if (!pool)
        return pool.error();
    const UniqueFd old = std::move(pool->first);
    const long long d = pool->second;
    if (Status room = CheckRoomFor(path, d, static_cast<long long>(records.size()), "adding them");
        !room)
        return room;
    return ReplaceFile(path, kTempPrefix, [&](int out, const std::string& tempPath) -> Status {
        if (old.IsOpen())
            if (Status copied = CopyRecords(old.Get(), path, out, tempPath, d, 0); !copied)
                return copied;
        std::vector<char> buffer(kChunkRecords * ProfileRecordSize);
        for (std::size_t done = 0; done < records.size();) {
            const std::size_t want = std::min(kChunkRecords, records.size() - done);
            for (std::size_t k = 0; k < want; ++k)
                EncodeProfile(records[done + k],
                              std::span<char, ProfileRecordSize>(
                                  buffer.data() + k * ProfileRecordSize, ProfileRecordSize));
            if (Status w = WriteAll(out, buffer.data(), want * ProfileRecordSize, tempPath); !w)
                return w;
            done += want;
        }
        return Status{};
    });
}

Status DeleteRecord(const std::string& path, int n) {
    auto lock = LockToWrite(path);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(path); !single)
        return single;
    auto in = OpenForReading(path);
    if (!in)
        return in.error();
    if (!in->IsOpen())
        return {};
    auto records = PoolRecords(in->Get(), path);
    if (!records)
        return records.error();
    const long long count = *records;
    if (n < 1 || n > count)
        return {};
    return ReplaceFile(path, kTempPrefix, [&](int out, const std::string& tempPath) {
        return CopyRecords(in->Get(), path, out, tempPath, count, n);
    });
}

Status CopyPoolFile(const std::string& from, const std::string& to) {
    auto lock = LockToWrite(to);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(to); !single)
        return single;
    auto in = OpenForReading(from);
    if (!in)
        return in.error();
    if (!in->IsOpen())
        return Error{from, std::generic_category().message(ENOENT)};
    auto size = FileSize(in->Get(), from);
    if (!size)
        return size.error();
    if (auto records = PoolRecords(*size, from); !records)
        return records.error();
    // Exactly the bytes the file held when it was opened, a trailing partial record
    // included: a file that keeps growing must not be copied until the disk is full.
    return ReplaceFile(to, kTempPrefix, [&](int out, const std::string& tempPath) -> Status {
        std::vector<char> buffer(kChunkRecords * ProfileRecordSize);
        auto left = static_cast<std::size_t>(*size);
        while (left > 0) {
            const std::size_t want = std::min(buffer.size(), left);
            auto got = ReadFull(in->Get(), buffer.data(), want, from);
            if (!got)
                return got.error();
            if (*got != want)
                return Error{from, kChangedWhileRead};
            if (Status w = WriteAll(out, buffer.data(), want, tempPath); !w)
                return w;
            left -= want;
        }
        return Status{};
    });
}

std::string FileNameOf(const std::string& path, bool withExtension) {
    std::string name = std::filesystem::path(path).filename().string();
    if (withExtension)
        return name;
    // Four characters, not bytes: a name is UTF-8.
    std::size_t end = name.size();
    for (int chars = 0; chars < 4 && end > 0; ++chars) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
    }
    return name.substr(0, end);
}

std::string FolderOf(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

} // namespace qc
