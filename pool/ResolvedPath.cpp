#include "pool/ResolvedPath.h"

#include "pool/AtomicFile.h"

#include <filesystem>
#include <system_error>

namespace qc {

std::string ResolvedPath(const std::string& path) {
    std::error_code error;
    // Absolute first: a relative path none of whose parts exists would otherwise stay
    // relative, and "P.qcp" would differ from "./P.qcp".
    const std::filesystem::path absolute = std::filesystem::absolute(FinalPath(path), error);
    if (error)
        return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return (error ? absolute.lexically_normal() : resolved).string();
}

} // namespace qc
