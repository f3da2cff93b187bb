#include "pool/PoolConversion.h"

#include "pool/AtomicFile.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"

namespace qc {

std::string ConvertedPoolPath(const std::string& poolPath) {
    // Only these two spellings: "Team.Cwp" is opened as it is.
    const std::size_t size = poolPath.size();
    if (size < 4)
        return poolPath;
    const std::string_view ending = std::string_view(poolPath).substr(size - 3);
    if (ending != "cwp" && ending != "CWP")
        return poolPath;
    return poolPath.substr(0, size - 4) + ".qcp";
}

Result<bool> ConvertPool(std::string& poolPath) {
    const std::string target = ConvertedPoolPath(poolPath);
    if (target == poolPath)
        return false;
    auto exists = FileExists(target);
    if (!exists)
        return exists.error();
    bool copied = false;
    if (!*exists) {
        // Two programs opening the sibling pool at once would both copy it: the second
        // waits for the first and then finds the copy there.
        auto lock = PoolLock::Acquire(target);
        if (!lock)
            return lock.error();
        exists = FileExists(target);
        if (!exists)
            return exists.error();
        if (!*exists) {
            if (Status copy = CopyPoolFile(poolPath, target); !copy)
                return copy.error();
            copied = true;
        }
    }
    poolPath = target;
    return copied;
}

} // namespace qc
