#pragma once

#include "output/TeamListing.h"
#include "pool/Result.h"
#include "session/Primary.h"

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

// Appends every record of the pool at `source` to the open pool, unconverted and in its
// order, then reads the pool again and empties the results box. The open pool itself (the
// same file under any path) is refused; on any failure the pool is left as it was.
Result<PoolSwitch> GraftPool(Primary& p, const std::string& source);
inline constexpr const char* GraftSelfMessage = "The graft source cannot be the open pool.";

// The pool's people as the window lists them: every record of the pool file, and as the
// total the people of the Available list, which leaves out those placed by hand.
Result<std::vector<std::string>> PoolListingOf(const Primary& p, PoolListingFor kind);

// Export Pool: the listing written to `target`, which is replaced whole, or on failure
// left as it was. The pool's own files are refused as targets.
Status ExportPool(const Primary& p, const std::string& target);

} // namespace qc
