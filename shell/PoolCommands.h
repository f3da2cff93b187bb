#pragma once

#include "output/TeamListing.h"
#include "pool/PoolFile.h"
#include "pool/Result.h"
#include "session/Primary.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qc {

// What a pool command did once it changed the pool: `Loaded` is the reading of the pool
// that followed, whose failure is told while the change stands.
struct PoolSwitch {
    bool Converted = false; // Open: a sibling pool was copied to a pool of our own
    int Added = 0;          // Graft: people appended to the pool
    Status Loaded;
};

// Switches to the pool at `chosen`, a new name making a new pool: the conversion of a
// sibling pool, then the pool's list, an empty grid and participants and the results box,
// as after Reset. The objective and the shape of the teams stay. A pool that cannot be
// opened is refused before anything changes: the open pool stays open.
Result<PoolSwitch> OpenPool(Primary& p, const std::string& chosen);

// The question to ask before the file at `path` is opened as a pool when its records do
// not look like a pool's (LooksLikePool); none for a pool, for a file not there yet, and
// for one that cannot be read, whose opening tells why.
std::optional<std::string> QuestionBeforeOpening(const std::string& path);
// Refuses, naming the file, one whose records do not look like a pool's.
Status CheckLooksLikePool(const std::string& path);

// What graft and import check before they begin: a pool the user may write whose size is
// a whole number of records (a file that is not, named by mistake, would lose its tail).
Status CheckPoolToExtend(const std::string& pool);
// What graft checks of its source: not the pool itself (the same file under any path),
// nor its attribute file, and a size of whole records.
Status CheckGraftSource(const std::string& pool, const std::string& source);
inline constexpr const char* GraftSelfMessage = "The graft source cannot be the open pool.";

// The common course of graft and import: `append`, which adds `adding` records, run under
// the pool's lock, then the pool read again and the results box emptied, the lock held
// throughout. `Added` counts the records the pool gained, or `adding` when the pool cannot
// be counted after the append. A failure after the people were in place, and a failure to
// count or read the pool again, are told in `Loaded` while the change stands (`written`);
// any other failure leaves the pool as it was. When nothing was added, nothing is read
// again.
Result<PoolSwitch> ExtendPool(Primary& p, const char* doing, int adding,
                              const std::function<Status()>& append);

// Appends every record of the pool at `source` to the open pool, unconverted and in its
// order, then reads the pool again and empties the results box. A source CheckGraftSource
// refuses is refused; so is a pool with stray bytes after its records, unless `tail` lets
// them go (after the user agreed). On any other failure the pool is left as it was.
Result<PoolSwitch> GraftPool(Primary& p, const std::string& source, TornTail tail = TornTail::Keep);

// The pool's people as the window lists them: every record of the pool file, and as the
// total the people of the Available list, which leaves out those placed by hand.
Result<std::vector<std::string>> PoolListingOf(const Primary& p, PoolListingFor kind);

// Export Pool: the listing written to `target`, which is replaced whole, or on failure
// left as it was. The pool's own files are refused as targets.
Status ExportPool(const Primary& p, const std::string& target);

} // namespace qc
