#include "pool/PoolState.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qc {
namespace {

namespace fs = std::filesystem;

class OutputTarget : public test::TempFolder {};

// Writing the teams over the pool or one of its attribute files would destroy them; the
// same file reached by another name is still the same file.
TEST_F(OutputTarget, RefusesThePoolsOwnFilesByAnyNameAndAllowsOthers) {
    PoolState pool;
    pool.PoolPath = Path("Pool.qcp");
    for (const char* name : {"Pool.qcp", "Pool.qca", "Pool.cwa", "Other.txt"})
        WriteBytes(Path(name), "x");
    fs::create_directory(Path("sub"));
    fs::create_symlink(Path("Pool.qcp"), Path("Link.txt"));
    fs::create_hard_link(Path("Pool.qca"), Path("Hard.txt"));
    fs::create_symlink(Path("Missing.qca"), Path("Dangling.txt"));
    struct Case {
        std::string target;
        const char* refusal; // empty: allowed
    } cases[] = {
        {Path("Pool.qcp"), "this is the pool file Pool.qcp"},
        {Path("Pool.qca"), "this is the pool's attribute file Pool.qca"},
        {Path("Pool.cwa"), "this is the pool's legacy attribute file Pool.cwa"},
        {Path("sub/../Pool.qcp"), "this is the pool file Pool.qcp"},
        {Path("Link.txt"), "this is the pool file Pool.qcp"},
        {Path("Hard.txt"), "this is the pool's attribute file Pool.qca"},
        {Path("Other.txt"), ""},
        {Path("New.txt"), ""},
        {Path("Dangling.txt"), ""},
        {Path("sub"), ""}, // writing there fails on its own, naming the folder
    };
    for (const Case& c : cases) {
        const Status status = CheckOutputTarget(pool, c.target);
        if (*c.refusal == '\0') {
            EXPECT_TRUE(status.ok()) << c.target << ": " << status.error().Message();
            continue;
        }
        EXPECT_EQ(status.error().Message(),
                  c.target + ": " + c.refusal +
                      ", which writing would replace; choose another file")
            << c.target;
    }
}

// A pool without attribute files yet: writing at their names would create them, and the
// pool would then read the teams as its attributes.
TEST_F(OutputTarget, RefusesThePathOfAnAttributeFileNotYetThere) {
    PoolState pool;
    pool.PoolPath = Path("Pool.qcp");
    WriteBytes(pool.PoolPath, "x");
    for (const char* name : {"Pool.qca", "sub/../Pool.cwa"}) {
        const Status status = CheckOutputTarget(pool, Path(name));
        EXPECT_FALSE(status.ok()) << name;
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
}

} // namespace
} // namespace qc
