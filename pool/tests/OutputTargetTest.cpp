#include "pool/PoolState.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qc {
namespace {

namespace fs = std::filesystem;

class OutputTarget : public test::TempFolder {};

// Writing the teams over the pool, its attribute files or its rules would destroy them; the
// same file reached by another name is still the same file.
TEST_F(OutputTarget, RefusesThePoolsOwnFilesByAnyNameAndAllowsOthers) {
    PoolState pool;
    pool.PoolPath = Path("Pool.qcp");
    for (const char* name : {"Pool.qcp", "Pool.qca", "Pool.cwa", "Pool.rules.csv", "Other.txt"})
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
        {Path("Pool.rules.csv"), "this is the pool's rules file Pool.rules.csv"},
        {Path("Pool.csv"), ""},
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
// pool would then read the teams as its attributes. So would writing through a link that
// leads there, relative or absolute, directly or along a chain, since the write follows it.
TEST_F(OutputTarget, RefusesThePathOfAnAttributeFileNotYetThere) {
    PoolState pool;
    pool.PoolPath = Path("Pool.qcp");
    WriteBytes(pool.PoolPath, "x");
    fs::create_directory(Path("sub"));
    fs::create_symlink("Pool.qca", Path("out.png"));
    fs::create_symlink(Path("Pool.cwa"), Path("log.txt"));
    fs::create_symlink("../Pool.qca", Path("sub/teams.txt"));
    fs::create_symlink("out.png", Path("chain.svg"));
    for (const char* name :
         {"Pool.qca", "sub/../Pool.cwa", "out.png", "log.txt", "sub/teams.txt", "chain.svg"}) {
        const Status status = CheckOutputTarget(pool, Path(name));
        EXPECT_FALSE(status.ok()) << name;
        EXPECT_FALSE(fs::exists(Path(name))) << name;
    }
    for (const char* name : {"Pool.qca", "Pool.cwa"})
        EXPECT_FALSE(fs::exists(Path(name))) << name;
}

// Named from the working folder, a file not yet there is the same path however it is
// spelled: "Pool.qca" beside a pool named "./Pool.qcp" is still its attribute file.
TEST_F(OutputTarget, RefusesAnAttributeFileNotYetThereUnderAnySpelling) {
    WriteBytes(Path("Pool.qcp"), "x");
    struct InFolder {
        explicit InFolder(const fs::path& folder) : before(fs::current_path()) {
            fs::current_path(folder);
        }
        ~InFolder() { fs::current_path(before); }
        fs::path before;
    } inFolder(fs::path(Path("Pool.qcp")).parent_path());
    for (const auto& [poolPath, target] :
         {std::pair{"./Pool.qcp", "Pool.qca"}, std::pair{"Pool.qcp", "./Pool.qca"}}) {
        PoolState pool;
        pool.PoolPath = poolPath;
        EXPECT_FALSE(CheckOutputTarget(pool, target).ok()) << poolPath << " " << target;
    }
    EXPECT_TRUE(WritesTo("./New.txt", "New.txt"));
    EXPECT_FALSE(WritesTo("New.txt", "Other.txt"));
}

} // namespace
} // namespace qc
