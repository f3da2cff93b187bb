/*
 * Reads, writes and converts the pool's attribute file, a fixed table of AttributeCount records of
 * AttributeRecordSize bytes each, kept beside the pool file under the .qca extension. A single
 * record is patched in place with pwrite and fsync, while a whole table goes through ReplaceFile
 * so that no half-written file is ever seen; both writes first take the write lock and then refuse
 * a file with more than one name. LoadAttributeSet first converts a legacy .cwa file under the
 * pool lock, then reads the .qca file over the default set, keeping the defaults when it is absent
 * or unreadable. Levels that lie far off any scale mark a file that holds no attribute list: it is
 * warned about, yet still used as it reads.
 */
#include "pool/AttributeSet.h"

#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/PoolLock.h"
#include "pool/PoolState.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qc {
namespace {

// Handed to ReplaceFile as its tempPrefix; both whole-table writes use the same one.
constexpr const char* kTempPrefix = "TempQcaDB.dat";

struct DefaultAttribute {
    const char* name;
    const char* description;
};

// Fifteen named defaults fill the first slots, and the last five carry UndefinedAttributeName with
// an empty description.
constexpr DefaultAttribute kDefaults[AttributeCount] = {
    {"Creative", "Accomplished at developing original ideas or methods for their use"},
    {"Technical", "Skilled in matters involving scientific concepts or complex organization"},
    {"Team-Player", "Works well in a team"},
    {"Extrovert", "Outgoing, enjoys social contact"},
    {"Easygoing", "Tends to be tolerant and relaxed"},
    {"Serious", "Concerned with work and serious matters"},
    {"Diligent", "Hard-working and careful"},
    {"Thoughtful", "Gives careful attention before acting"},
    {"Urbane", "Sophisticated or shows high degree of refinement"},
    {"Orderly", "Organized, put-together"},
    {"Incisive", "Intelligent, clear-thinking"},
    {"Skilled", "Skilled in his area of specialization"},
    {"MS Access", "Skilled user of Microsoft Access"},
    {"MS Excel", "Skilled user of Microsoft Excel"},
    {"MS Word", "Skilled user of Microsoft Word"},
    {UndefinedAttributeName, ""},
    {UndefinedAttributeName, ""},
    {UndefinedAttributeName, ""},
    {UndefinedAttributeName, ""},
    {UndefinedAttributeName, ""},
};

// replace_extension swaps only the last extension, so "pool.dat" becomes "pool.qca", and a path
// without any extension gets one appended.
std::string WithExtension(const std::string& poolPath, const char* extension) {
    std::filesystem::path path(poolPath);
    path.replace_extension(extension);
    return path.string();
}

// Where record n (from 1) starts.
off_t AttributeOffset(int n) {
    // Widened to off_t before multiplying so the product is not computed in int; record 1 starts
    // at 0 and record 3 at 2 * AttributeRecordSize.
    return static_cast<off_t>(n - 1) * static_cast<off_t>(AttributeRecordSize);
}

} // namespace

// Every slot gets the same six levels whatever its name; only the name and the description differ.
AttributeTable DefaultAttributeSet() {
    AttributeTable table;
    for (int i = 0; i < AttributeCount; ++i) {
        AttributeRecord& a = table[i];
        a.Name.Store(kDefaults[i].name);
        a.Description.Store(kDefaults[i].description);
        a.GeneralImportance = 2;
        a.OwnLevelDefault = 2;
        a.CompatibilityDefault = 0;
        a.RelevanceBySelf = 3;
        a.InterpersonalRelevance = 3;
        a.Occurrence = 2;
    }
    return table;
}

std::string AttributePath(const std::string& poolPath) {
    return WithExtension(poolPath, ".qca");
}

std::string LegacyAttributePath(const std::string& poolPath) {
    return WithExtension(poolPath, ".cwa");
}

std::string RulesPath(const std::string& poolPath) {
    return WithExtension(poolPath, ".rules.csv");
}

// An n out of range, or a file too short to hold the whole record, yields an empty record rather
// than an error; only failures to open or read are errors.
Result<AttributeRecord> ReadAttributeRecord(const std::string& attributePath, int n) {
    if (n < 1 || n > AttributeCount)
        return AttributeRecord{};
    auto opened = OpenRegularForReading(attributePath);
    if (!opened)
        return opened.error();
    const UniqueFd fd = std::move(*opened);
    std::array<char, AttributeRecordSize> bytes{};
    auto got = PreadFull(fd.Get(), bytes.data(), bytes.size(), AttributeOffset(n), attributePath);
    if (!got)
        return got.error();
    if (*got < bytes.size())
        return AttributeRecord{};
    return DecodeAttribute(bytes);
}

Result<AttributeTable> ReadAttributeFile(const std::string& attributePath) {
    auto opened = OpenRegularForReading(attributePath);
    if (!opened)
        return opened.error();
    const UniqueFd fd = std::move(*opened);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0)
        return SystemError(attributePath);
    return ReadAttributeTable(fd.Get(), static_cast<long long>(st.st_size), attributePath);
}

// Reads at most AttributeCount records from fd's current position, and uses size, the file's
// length from fstat, only to notice a file that shrank during the read.
Result<AttributeTable> ReadAttributeTable(int fd, long long size,
                                          const std::string& attributePath) {
    std::vector<char> bytes(AttributeRecordSize * AttributeCount, '\0');
    auto got = ReadFull(fd, bytes.data(), bytes.size(), attributePath);
    if (!got)
        return got.error();
    // A short file is allowed, but one that gave fewer bytes than its size said was
    // shortened while it was read, and its records may be half old and half new.
    if (static_cast<long long>(*got) <
        std::min<long long>(size, static_cast<long long>(bytes.size())))
        return Error{attributePath, "the file changed while it was read"};
    AttributeTable table{};
    // Records missing from a short file, and a last partial one, stay empty.
    const std::size_t whole = *got / AttributeRecordSize;
    for (std::size_t i = 0; i < whole; ++i)
        table[i] = DecodeAttribute(
            std::span<const char>(bytes.data() + i * AttributeRecordSize, AttributeRecordSize));
    return table;
}

// Patches one record in place without rewriting the file. O_CREAT makes a missing file, and a
// pwrite past its end leaves the gap before it reading as zero bytes, which decode as empty
// records.
Status WriteAttributeRecord(const std::string& attributePath, int n,
                            const AttributeRecord& record) {
    if (n < 1 || n > AttributeCount)
        return Error{attributePath, "there is no attribute " + std::to_string(n)};
    auto lock = LockToWrite(attributePath);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(attributePath); !single)
        return single;
    UniqueFd fd(::open(attributePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.IsOpen())
        return SystemError(attributePath);
    // The check runs on the open descriptor, so it applies to the very file that is about to be
    // written; a folder or device opened here is refused.
    if (Status regular = RequireRegularFile(fd.Get(), attributePath); !regular)
        return regular;
    std::array<char, AttributeRecordSize> bytes{};
    EncodeAttribute(record, bytes);
    if (Status put =
            PwriteFull(fd.Get(), bytes.data(), bytes.size(), AttributeOffset(n), attributePath);
        !put)
        return put;
    // The data is synced before success is reported, and a failure reported by Close is returned
    // as well.
    if (::fsync(fd.Get()) != 0)
        return SystemError(attributePath);
    return fd.Close(attributePath);
}

Status WriteAttributeFile(const std::string& attributePath, const AttributeTable& table) {
    auto lock = LockToWrite(attributePath);
    if (!lock)
        return lock.error();
    if (Status single = CheckSingleName(attributePath); !single)
        return single;
    return ReplaceFile(attributePath, kTempPrefix, [&](int out, const std::string& tempPath) {
        for (const AttributeRecord& entry : table) {
            AttributeRecord record = entry;
            // Reserved is cleared in each written copy, so whatever the table holds there is never
            // stored.
            record.Reserved = 0;
            std::array<char, AttributeRecordSize> bytes{};
            EncodeAttribute(record, bytes);
            if (Status w = WriteAll(out, bytes.data(), bytes.size(), tempPath); !w)
                return w;
        }
        return Status{};
    });
}

namespace {

// How far off its scale a level of an attribute may lie before the record is taken for
// something else: far beyond any scale (the widest is -3..3), near enough to zero that text
// (its bytes read as levels from 8224 up) and random bytes lie beyond it.
constexpr int kFarOff = 255;

// The first level of a meaning that lies that far off, as its value; none when none does.
std::optional<int> FarOffLevel(const AttributeRecord& r) {
    // The six levels are checked in this order and the first outside -255..255 is returned; a
    // record whose GeneralImportance is 2 but whose OwnLevelDefault reads 8224 gives 8224.
    for (const std::int16_t level : {r.GeneralImportance, r.OwnLevelDefault, r.CompatibilityDefault,
                                     r.RelevanceBySelf, r.InterpersonalRelevance, r.Occurrence})
        if (level < -kFarOff || level > kFarOff)
            return level;
    return std::nullopt;
}

} // namespace

// True when no record has a far-off level; an all-zero table passes.
bool LooksLikeAttributes(const AttributeTable& table) {
    return std::none_of(table.begin(), table.end(),
                        [](const AttributeRecord& r) { return FarOffLevel(r).has_value(); });
}

// Returns no warning when existence cannot be checked or the file cannot be read; the message
// names only the first offending attribute, counted from 1.
std::optional<std::string> AttributeFileWarning(const std::string& poolPath) {
    const std::string path = AttributePath(poolPath);
    auto exists = FileExists(path);
    if (!exists || !*exists)
        return std::nullopt;
    auto table = ReadAttributeFile(path);
    if (!table)
        return std::nullopt;
    for (int i = 0; i < AttributeCount; ++i)
        if (const auto level = FarOffLevel((*table)[i]))
            return "The attribute file " + path +
                   " does not look like a Quorumcraft attribute file: what it holds is no "
                   "list of attributes (attribute " +
                   std::to_string(i + 1) + " holds the level " + std::to_string(*level) +
                   "). Its names and levels are used as they read, and the file is left as "
                   "it is.";
    return std::nullopt;
}

Status ConvertLegacyAttributes(const std::string& poolPath) {
    const std::string target = AttributePath(poolPath);
    const std::string legacy = LegacyAttributePath(poolPath);
    // An attribute file that we merely cannot see must not be replaced by a conversion.
    auto hasTarget = FileExists(target);
    if (!hasTarget)
        return hasTarget.error();
    if (*hasTarget)
        return {};
    auto hasLegacy = FileExists(legacy);
    if (!hasLegacy)
        return hasLegacy.error();
    if (!*hasLegacy)
        return {};
    // Two programs opening the pool at once would both convert: the second waits for the
    // first and then finds the attribute file there.
    auto lock = PoolLock::Acquire(target);
    if (!lock)
        return lock.error();
    // Checked again once the lock is held: an error returns that error, and a file that now exists
    // (made by the program that held the lock) ends the conversion with success.
    if (auto converted = FileExists(target); !converted || *converted)
        return converted.status();
    auto opened = OpenRegularForReading(legacy);
    if (!opened)
        return opened.error();
    UniqueFd in = std::move(*opened);
    std::vector<char> bytes(LegacyAttributeRecordSize * AttributeCount, '\0');
    auto got = ReadFull(in.Get(), bytes.data(), bytes.size(), legacy);
    // Closed as soon as it is read; the conversion works from the buffered bytes only.
    in.Reset();
    if (!got)
        return got.error();
    // A short legacy file reads as empty records past its end.
    std::fill(bytes.begin() +
                  static_cast<long>(*got / LegacyAttributeRecordSize * LegacyAttributeRecordSize),
              bytes.end(), '\0');
    return ReplaceFile(target, kTempPrefix, [&](int out, const std::string& tempPath) {
        for (int i = 0; i < AttributeCount; ++i) {
            const char* p = bytes.data() + i * LegacyAttributeRecordSize;
            std::array<char, AttributeRecordSize> modern{};
            // The modern record has six more bytes after the first 20, left zero here; the next
            // 875 legacy bytes go after them, and the three levels the legacy layout lacks are
            // then set by hand.
            std::memcpy(modern.data(), p, 20); // name and the four levels
            std::memcpy(modern.data() + 26, p + 20, 875);
            AttributeRecord record = DecodeAttribute(modern);
            // Each text is read out and stored again, so the written bytes are those Store
            // produces for it rather than the legacy bytes as they were.
            record.Name.Store(record.Name.Text());
            record.Description.Store(record.Description.Text());
            record.RelevanceBySelf = 3;
            record.InterpersonalRelevance = 3;
            record.Occurrence = 2;
            EncodeAttribute(record, modern);
            if (Status w = WriteAll(out, modern.data(), modern.size(), tempPath); !w)
                return w;
        }
        return Status{};
    });
}

// The defaults are installed before reading, so a missing or unreadable file leaves them in place.
// status is overwritten only while it still holds success, so the first failure is the one
// returned, and AttributesChanged fires on every path, including failures.
Status LoadAttributeSet(PoolState& pool) {
    BuildPositionList(pool);

    // A failed conversion leaves no attribute file; this load then falls back to the
    // default set and the next load tries the conversion again.
    constexpr const char* kReading = "Could not read the attribute file";
    Status status =
        Doing("Could not convert the attribute file", ConvertLegacyAttributes(pool.PoolPath));
    pool.AttributeTable = DefaultAttributeSet();
    const std::string path = AttributePath(pool.PoolPath);
    auto exists = FileExists(path);
    if (!exists) {
        if (status)
            status = Doing(kReading, exists.error());
    } else if (*exists) {
        auto table = ReadAttributeFile(path);
        if (table) {
            pool.AttributeTable = *table;
            for (AttributeRecord& entry : pool.AttributeTable)
                entry.Reserved = 0;
        } else if (status) {
            status = Doing(kReading, table.error());
        }
    }
    pool.Events.AttributesChanged();
    return status;
}

// Descriptions of up to 75 UTF-8 characters are shown whole; longer ones are cut after 72
// characters and end in "...", so the tooltip is 75 characters long.
std::string AttributeTooltip(const AttributeRecord& attribute) {
    const std::string text = attribute.Description.Text();
    if (Utf8Length(text) <= 75)
        return text;
    // Cut after 72 characters, not bytes.
    std::size_t chars = 0;
    std::size_t i = 0;
    while (i < text.size() && chars < 72) {
        ++i;
        // Continuation bytes (10xxxxxx) are skipped with their lead byte so a character is never
        // split; a two-byte "é" advances i by 2 but counts once.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
        ++chars;
    }
    return text.substr(0, i) + "...";
}

} // namespace qc
