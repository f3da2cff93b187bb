#include "shell/PoolCommands.h"

#include "pool/AttributeSet.h"
#include "pool/FileStamp.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"
#include "session/Flows.h"

namespace qc {

Result<PoolSwitch> OpenPool(Primary& p, const std::string& chosen) {
    constexpr const char* kOpening = "Could not open the pool";
    std::string path = chosen;
    auto converted = ConvertPool(path);
    if (!converted)
        return Doing(kOpening, converted.error());
    // Looked at before the switch, so that a folder or an unreadable file named by
    // mistake leaves the open pool as it was. A name not there yet is a new pool.
    if (auto count = RecordCount(path); !count)
        return Doing(kOpening, count.error());
    p.Pool.PoolPath = path;
    PoolSwitch done;
    done.Converted = *converted;
    done.Loaded = Reset(p);
    return done;
}

std::optional<std::string> QuestionBeforeOpening(const std::string& path) {
    if (CheckLooksLikePool(path))
        return std::nullopt;
    if (auto table = LoadProfileTable(path); !table)
        return std::nullopt;
    return "The file " + path +
           " does not look like a Quorumcraft pool: what it holds is no list of "
           "profiles.\r\n\r\nOpen it as a pool all the same? Saving a profile would then "
           "overwrite what it holds.";
}

Status CheckLooksLikePool(const std::string& path) {
    auto table = LoadProfileTable(path);
    if (!table)
        return table.error();
    if (!LooksLikePool(*table))
        return Error{path, "this does not look like a Quorumcraft pool: what it holds is no list "
                           "of profiles"};
    return {};
}

Status CheckPoolToExtend(const std::string& pool) {
    if (Status writable = CheckPoolWritable(pool); !writable)
        return writable;
    if (Status whole = CheckWholeRecords(pool); !whole)
        return whole;
    return CheckLooksLikePool(pool);
}

Status CheckGraftSource(const std::string& pool, const std::string& source) {
    if (SameFile(source, pool))
        return Error{"", GraftSelfMessage};
    for (const std::string& own : {AttributePath(pool), LegacyAttributePath(pool)})
        if (SameFile(source, own))
            return Error{source, "this is the pool's attribute file, not a pool"};
    if (Status whole = CheckWholeRecords(source); !whole)
        return whole;
    return CheckLooksLikePool(source);
}

Result<PoolSwitch> ExtendPool(Primary& p, const char* doing, int adding,
                              const std::function<Status()>& append) {
    const std::string& pool = p.Pool.PoolPath;
    // Held until the pool has been read again, so that the count and the table are those
    // of this change alone.
    auto lock = LockToWrite(pool);
    if (!lock)
        return Doing(doing, lock.error());
    auto before = RecordCount(pool);
    if (!before)
        return Doing(doing, before.error());
    // The rules name people by the record numbers of the pool as read: while the file is
    // still that one, an append leaves them true and they are carried along.
    const bool asRead = CheckPoolUnchanged(p.Pool).ok();
    Status appended = append();
    // A failure after the new pool was in place is a warning: the people are in it.
    if (!appended && !appended.error().written)
        return Doing(doing, appended.error());
    PoolSwitch done;
    // The append said the people are in place: a pool that cannot be counted again holds
    // them all the same, and telling "Added 0" would invite adding them twice.
    auto after = RecordCount(pool);
    done.Added = after ? *after - *before : adding;
    if (done.Added == 0 && appended)
        return done; // nothing was written, and nothing needs reading again
    done.Loaded = asRead ? RefreshAfterAppend(p) : Refresh(p);
    if (!appended)
        done.Loaded = Doing(doing, appended.error());
    else if (!after)
        done.Loaded = Error{after.error().file, after.error().reason,
                            "The people were added, but could not be counted again in", true};
    p.Setup.Controls.Results.clear();
    return done;
}

Result<PoolSwitch> GraftPool(Primary& p, const std::string& source, TornTail tail) {
    constexpr const char* kGrafting = "Could not graft";
    if (Status allowed = CheckGraftSource(p.Pool.PoolPath, source); !allowed)
        return allowed.error().file.empty() ? allowed.error() : Doing(kGrafting, allowed.error());
    // The source's whole records, as CheckGraftSource found them, are what the append adds.
    auto adding = RecordCount(source);
    if (!adding)
        return Doing(kGrafting, adding.error());
    return ExtendPool(p, kGrafting, *adding,
                      [&] { return AppendRecords(p.Pool.PoolPath, source, tail); });
}

Result<std::vector<std::string>> PoolListingOf(const Primary& p, PoolListingFor kind) {
    auto records = LoadProfileTable(p.Pool.PoolPath);
    if (!records)
        return Doing("Could not read the pool", records.error());
    return PoolListing(*records, p.Pool.PoolPath, p.Setup.Available.Count(), kind);
}

Status ExportPool(const Primary& p, const std::string& target) {
    return Export(p.Pool, target, "Could not export the pool to", [&]() -> Result<std::string> {
        auto lines = PoolListingOf(p, PoolListingFor::Export);
        if (!lines)
            return lines.error();
        return ListingBytes(*lines);
    });
}

} // namespace qc
