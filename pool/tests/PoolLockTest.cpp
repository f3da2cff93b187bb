#include "pool/PoolLock.h"

#include "pool/PoolFile.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qc {
namespace {

using test::Person;

// The people of a pool by name, as a multiset: writers racing may land in either order.
std::map<std::string, int> PeopleOf(const std::string& pool) {
    std::map<std::string, int> people;
    auto table = LoadProfileTable(pool);
    EXPECT_TRUE(table.ok()) << table.error().Message();
    if (table)
        for (const ProfileRecord& r : *table)
            ++people[r.LastName.Text() + "," + r.FirstName.Text()];
    return people;
}

std::vector<ProfileRecord> Batch(const std::string& tag, int count) {
    std::vector<ProfileRecord> people;
    for (int i = 0; i < count; ++i)
        people.push_back(Person(tag, std::to_string(i)));
    return people;
}

// Starts every writer as a process of its own, holds them at a gate until all are
// there, opens it at once, and returns whether each one's Status was ok.
std::vector<bool> RaceProcesses(const std::vector<std::function<Status()>>& writers) {
    int gate[2];
    if (::pipe(gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (const auto& writer : writers) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            char byte = 0;
            (void)!::read(gate[0], &byte, 1); // returns when the parent closes the gate
            const Status status = writer();
            ::_exit(status.ok() ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<bool> ok;
    for (const pid_t child : children) {
        int status = 0;
        ok.push_back(child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
                     WEXITSTATUS(status) == 0);
    }
    return ok;
}

class PoolLockTest : public test::TempFolder {};

// Writers that read the pool, add to it and rename their copy over it, started together:
// each must find what the other wrote. Without the lock, rounds lose one side's people.
TEST_F(PoolLockTest, ConcurrentWritersLoseNobody) {
    const std::string pool = Path("Pool.qcp");
    const std::string source = Path("Other.qcp");
    test::WritePool(source, Batch("Grafted", 40));
    const std::vector<ProfileRecord> first = Batch("First", 30);
    const std::vector<ProfileRecord> second = Batch("Second", 30);
    struct Pair {
        const char* name;
        std::function<Status()> a;
        std::function<Status()> b;
        std::vector<std::pair<std::string, int>> added; // per name: how many more
        std::string removed;                            // the one person deleted, if any
    };
    const Pair pairs[] = {
        {"import+import",
         [&] { return AppendProfileRecords(pool, first); },
         [&] { return AppendProfileRecords(pool, second); },
         {{"First", 30}, {"Second", 30}},
         ""},
        {"import+graft",
         [&] { return AppendProfileRecords(pool, first); },
         [&] { return AppendRecords(pool, source); },
         {{"First", 30}, {"Grafted", 40}},
         ""},
        {"graft+delete",
         [&] { return AppendRecords(pool, source); },
         [&] { return DeleteRecord(pool, 1); },
         {{"Grafted", 40}},
         "Base,0"},
    };
    for (const Pair& pair : pairs) {
        for (int round = 0; round < 12; ++round) {
            test::WritePool(pool, Batch("Base", 500));
            std::map<std::string, int> expected = PeopleOf(pool);
            for (const auto& [tag, count] : pair.added)
                for (int i = 0; i < count; ++i)
                    ++expected[tag + "," + std::to_string(i)];
            if (!pair.removed.empty() && --expected[pair.removed] == 0)
                expected.erase(pair.removed);
            const std::vector<bool> ok = RaceProcesses({pair.a, pair.b});
            ASSERT_EQ(ok, (std::vector<bool>{true, true})) << pair.name << " round " << round;
            ASSERT_EQ(PeopleOf(pool), expected) << pair.name << " round " << round;
        }
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"Other.qcp", "Pool.qcp"}))
        << "no lock file or temporary file is left behind";
}

// A writer that finds the pool held waits for it, and after its patience names the
// program that holds it; the pool stays as it was.
TEST_F(PoolLockTest, ABusyPoolIsToldWithItsHolder) {
    const std::string pool = Path("Pool.qcp");
    test::WritePool(pool, Batch("Base", 3));
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(release[1]);
        auto lock = PoolLock::Acquire(pool);
        char byte = lock ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');

    auto waited = PoolLock::Acquire(pool, std::chrono::milliseconds(100));
    ASSERT_FALSE(waited.ok());
    EXPECT_EQ(waited.error().file, pool);
    EXPECT_EQ(waited.error().reason,
              "the pool is busy: " + std::string(program_invocation_short_name) + " (process " +
                  std::to_string(holder) + ") is changing it; try again when it has finished");

    // Once the holder lets go, the writer that waits gets its turn.
    std::thread letGo([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::close(release[1]);
    });
    auto after = PoolLock::Acquire(pool, std::chrono::seconds(10));
    letGo.join();
    EXPECT_TRUE(after.ok()) << after.error().Message();
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (int fd : {ready[0], ready[1], release[0]})
        ::close(fd);
}

// A command holds the lock across several writes, each of which also locks; the lock
// file goes with the last release, not before.
TEST_F(PoolLockTest, AThreadTakesItsOwnLockAgain) {
    const std::string pool = Path("Pool.qcp");
    test::WritePool(pool, Batch("Base", 2));
    {
        auto outer = PoolLock::Acquire(pool, std::chrono::milliseconds(0));
        ASSERT_TRUE(outer.ok());
        EXPECT_EQ(outer->LockPath(), Path(".Pool.qcp.lock"));
        ASSERT_TRUE(DeleteRecord(pool, 1).ok());
        ASSERT_TRUE(AppendProfileRecords(pool, Batch("More", 1)).ok());
        EXPECT_EQ(Names(), (std::vector<std::string>{".Pool.qcp.lock", "Pool.qcp"}));
        // Another thread is another writer: it must wait.
        bool otherGotIt = true;
        std::thread([&] {
            otherGotIt = PoolLock::Acquire(pool, std::chrono::milliseconds(50)).ok();
        }).join();
        EXPECT_FALSE(otherGotIt);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{"Pool.qcp"});
    EXPECT_EQ(PeopleOf(pool), (std::map<std::string, int>{{"Base,1", 1}, {"More,0", 1}}));
}

// The lock belongs to the file, whatever path names it; a link planted under the lock
// file's own name is never followed into another file.
TEST_F(PoolLockTest, TheLockFollowsLinksToThePoolButNotFromItsOwnName) {
    const std::string pool = Path("Pool.qcp");
    test::WritePool(pool, Batch("Base", 1));
    ASSERT_EQ(::symlink(pool.c_str(), Path("Link.qcp").c_str()), 0);
    EXPECT_EQ(PoolLockPath(Path("Link.qcp")), Path(".Pool.qcp.lock"));

    const std::string victim = Path("victim");
    test::WriteBytes(victim, "keep me");
    ASSERT_EQ(::symlink(victim.c_str(), Path(".Pool.qcp.lock").c_str()), 0);
    EXPECT_FALSE(AppendProfileRecords(pool, Batch("More", 1)).ok());
    EXPECT_EQ(test::ReadBytes(victim), "keep me");
    EXPECT_EQ(PeopleOf(pool), (std::map<std::string, int>{{"Base,0", 1}}));
}

} // namespace
} // namespace qc
