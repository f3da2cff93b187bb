#include "pool/PoolConversion.h"

#include "pool/AtomicFile.h"
#include "pool/PoolFile.h"

namespace qc {

Result<bool> ConvertPool(std::string& poolPath) {
    // Only these two spellings: "Team.Cwp" is opened as it is.
    const std::size_t size = poolPath.size();
    if (size < 4)
        return false;
    const std::string_view ending = std::string_view(poolPath).substr(size - 3);
    if (ending != "cwp" && ending != "CWP")
        return false;
    const std::string target = poolPath.substr(0, size - 4) + ".qcp";
    auto exists = FileExists(target);
    if (!exists)
        return exists.error();
    bool copied = false;
    if (!*exists) {
        if (Status copy = CopyPoolFile(poolPath, target); !copy)
            return copy.error();
        copied = true;
    }
    poolPath = target;
    return copied;
}

} // namespace qc
