#include "cli/Pools.h"

#include "pool/AttributeSet.h"
#include "pool/PoolConversion.h"
#include "pool/PoolState.h"
#include "session/Primary.h"
#include "shell/PoolCommands.h"
#include "shell/StartUp.h"

#include <cerrno>
#include <cstring>
#include <ostream>
#include <sys/stat.h>

namespace qc::cli {

namespace {

// A missing pool would open as an empty one; here it is a mistake worth telling.
Checked RequirePoolFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Refused(Error{path, std::strerror(errno)});
    if (S_ISDIR(st.st_mode))
        return Refused(Error{path, std::strerror(EISDIR)});
    return Nothing{};
}

} // namespace

Checked OpenNamedPool(Primary& p, const std::string& pool, std::ostream& err) {
    auto converted = OpenPoolArgument(p, pool);
    if (!converted)
        return Refused(converted.error());
    if (*converted)
        err << ConvertedMessage << '\n';
    if (Checked there = RequirePoolFile(p.Pool.PoolPath); !there)
        return there;
    // Nothing is refused for it: the pool's people are what the command works on.
    if (const auto warning = AttributeFileWarning(p.Pool.PoolPath))
        err << "quorumcraft-cli: warning: " << *warning << '\n';
    return Nothing{};
}

Outcome<PoolLock> LockNamedPool(const std::string& pool, const char* doing) {
    const std::string named = PoolPathFromArgument(pool);
    const std::string path = ConvertedPoolPath(named);
    auto lock = PoolLock::Acquire(path);
    if (!lock) {
        // A pool whose folder is missing cannot have its lock file made either: that the
        // pool is missing is what to tell.
        if (Checked there = RequirePoolFile(named); !there && !RequirePoolFile(path))
            return there.error();
        return Failed(Doing(doing, lock.error()));
    }
    return std::move(*lock);
}

Checked CheckTargetBeforeOpening(const std::string& pool, const std::string& target) {
    PoolState named;
    named.PoolPath = PoolPathFromArgument(pool);
    if (Checked allowed = Check(CheckOutputTarget(named, target)); !allowed)
        return allowed;
    named.PoolPath = ConvertedPoolPath(named.PoolPath);
    return Check(CheckOutputTarget(named, target));
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace qc::cli
