#include "shell/PoolCommands.h"

#include "pool/FileStamp.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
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

Result<PoolSwitch> GraftPool(Primary& p, const std::string& source) {
    constexpr const char* kGrafting = "Could not graft";
    if (SameFile(source, p.Pool.PoolPath))
        return Error{"", GraftSelfMessage};
    auto before = RecordCount(p.Pool.PoolPath);
    if (!before)
        return Doing(kGrafting, before.error());
    if (Status appended = AppendRecords(p.Pool.PoolPath, source); !appended)
        return Doing(kGrafting, appended.error());
    PoolSwitch done;
    if (auto after = RecordCount(p.Pool.PoolPath))
        done.Added = *after - *before;
    done.Loaded = Refresh(p);
    p.Setup.Controls.Results.clear();
    return done;
}

Result<std::vector<std::string>> PoolListingOf(const Primary& p, PoolListingFor kind) {
    auto records = LoadProfileTable(p.Pool.PoolPath);
    if (!records)
        return Doing("Could not read the pool", records.error());
    return PoolListing(*records, p.Pool.PoolPath, p.Setup.Available.Count(), kind);
}

Status ExportPool(const Primary& p, const std::string& target) {
    constexpr const char* kExporting = "Could not export the pool to";
    if (Status allowed = CheckOutputTarget(p.Pool, target); !allowed)
        return Doing(kExporting, allowed);
    auto lines = PoolListingOf(p, PoolListingFor::Export);
    if (!lines)
        return lines.error();
    return Doing(kExporting, WriteListing(target, *lines));
}

} // namespace qc
