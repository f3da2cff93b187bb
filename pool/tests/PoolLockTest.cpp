#include "pool/PoolLock.h"

#include "pool/PoolFile.h"
#include "support/Pools.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <map>
#include <pwd.h>
#include <sys/stat.h>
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

// The lock belongs to the file, whatever path names it.
TEST_F(PoolLockTest, TheLockFollowsLinksToThePool) {
    const std::string pool = Path("Pool.qcp");
    test::WritePool(pool, Batch("Base", 1));
    ASSERT_EQ(::symlink(pool.c_str(), Path("Link.qcp").c_str()), 0);
    EXPECT_EQ(PoolLockPath(Path("Link.qcp")), Path(".Pool.qcp.lock"));
    ASSERT_TRUE(AppendProfileRecords(Path("Link.qcp"), Batch("More", 1)).ok());
    EXPECT_EQ(PeopleOf(pool), (std::map<std::string, int>{{"Base,0", 1}, {"More,0", 1}}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"Link.qcp", "Pool.qcp"}));
}

// A pool not made yet has one lock however its path is spelled: relative, with "./",
// absolute, through a link to its folder, or through a link to it that leads to nothing
// yet. Two keys would be two locks: writers under two spellings would not wait for each
// other. The key is absolute, so a hold taken under a relative name lets go of its own
// lock file after the working folder changed, not of one in the new folder.
TEST_F(PoolLockTest, EverySpellingOfAPoolNotYetMadeSharesOneLock) {
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::create_directory(Path("work")));
    ASSERT_EQ(::symlink(Path("work").c_str(), Path("through").c_str()), 0);
    ASSERT_EQ(::symlink("P.qcp", Path("work/Link.qcp").c_str()), 0);
    struct InFolder {
        explicit InFolder(const fs::path& folder) : before(fs::current_path()) {
            fs::current_path(folder);
        }
        ~InFolder() { Leave(); }
        void Leave() { fs::current_path(before); }
        fs::path before;
    } inFolder(Path("work"));
    const std::string lockFile = (fs::canonical(Path("work")) / ".P.qcp.lock").string();
    for (const std::string& spelling :
         {std::string("./P.qcp"), Path("work/P.qcp"), Path("through/P.qcp"),
          std::string("Link.qcp"), Path("work/../work/P.qcp")}) {
        EXPECT_EQ(PoolLockPath(spelling), PoolLockPath("P.qcp")) << spelling;
        auto held = PoolLock::Acquire("P.qcp", std::chrono::milliseconds(0));
        ASSERT_TRUE(held.ok()) << held.error().Message();
        EXPECT_EQ(held->LockPath(), lockFile);
        bool otherGotIt = true;
        std::thread([&] {
            otherGotIt = PoolLock::Acquire(spelling, std::chrono::milliseconds(0)).ok();
        }).join();
        EXPECT_FALSE(otherGotIt) << spelling;
    }
    {
        auto held = PoolLock::Acquire("P.qcp", std::chrono::milliseconds(0));
        ASSERT_TRUE(held.ok()) << held.error().Message();
        inFolder.Leave();
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(lockFile))) << "the lock file was left behind";
    EXPECT_FALSE(fs::exists(fs::symlink_status(Path("work/P.qcp"))));
}

// Whatever is planted under the lock file's name is no lock file: a link (soft or hard,
// to the pool itself or to another file), a pipe, a folder. Writing the holder into it
// would write into the file it leads to, so the write is refused, naming the lock file
// and the remedy, and nothing is touched.
TEST_F(PoolLockTest, WhatIsNoLockFileIsRefusedAndLeftAlone) {
    const std::string pool = Path("Pool.qcp");
    const std::string lock = Path(".Pool.qcp.lock");
    const std::string victim = Path("victim");
    struct Case {
        const char* name;
        std::function<int()> plant;
        const char* what; // what the message calls it
    };
    const Case cases[] = {
        {"symbolic link", [&] { return ::symlink(victim.c_str(), lock.c_str()); },
         "is a symbolic link"},
        {"dangling link", [&] { return ::symlink(Path("nothing").c_str(), lock.c_str()); },
         "is a symbolic link"},
        {"hard link to the pool", [&] { return ::link(pool.c_str(), lock.c_str()); },
         "has 2 names (hard links)"},
        {"hard link to a file", [&] { return ::link(victim.c_str(), lock.c_str()); },
         "has 2 names (hard links)"},
        {"pipe", [&] { return ::mkfifo(lock.c_str(), 0600); }, "is a pipe"},
        {"folder", [&] { return ::mkdir(lock.c_str(), 0700); }, "is a folder"},
    };
    for (const Case& c : cases) {
        test::WritePool(pool, Batch("Base", 2));
        const std::string poolBytes = test::ReadBytes(pool);
        test::WriteBytes(victim, "keep me");
        ASSERT_EQ(c.plant(), 0) << c.name;
        for (const auto& write : std::vector<std::function<Status()>>{
                 [&] { return AppendProfileRecords(pool, Batch("More", 1)); },
                 [&] { return WriteRecord(pool, 1, Person("Other")); },
                 [&] { return PoolLock::Acquire(pool, std::chrono::milliseconds(0)).status(); }}) {
            const Status status = write();
            ASSERT_FALSE(status.ok()) << c.name;
            EXPECT_EQ(status.error().file, pool) << c.name;
            EXPECT_EQ(status.error().reason, "its lock file " + lock + " " + c.what +
                                                 ", not a lock file; remove it and try again")
                << c.name;
        }
        EXPECT_EQ(test::ReadBytes(pool), poolBytes) << c.name;
        EXPECT_EQ(test::ReadBytes(victim), "keep me") << c.name;
        struct stat planted {};
        EXPECT_EQ(::lstat(lock.c_str(), &planted), 0) << c.name << " is left where it was";
        std::filesystem::remove_all(lock);
    }
}

std::string OwnerName(uid_t uid) {
    const passwd* entry = ::getpwuid(uid);
    return entry ? std::string(entry->pw_name) : "user " + std::to_string(uid);
}

// A lock file this writer did not make (left by a writer that was killed, or by one of
// another user) is locked as it is: read only, never written into nor removed, whoever
// runs the writer (root too). The lock still excludes, since nobody renames it.
TEST_F(PoolLockTest, ALockFileNotMadeByThisWriterIsNeitherWrittenNorRemoved) {
    const std::string pool = Path("Pool.qcp");
    const std::string lock = Path(".Pool.qcp.lock");
    test::WritePool(pool, Batch("Base", 1));
    test::WriteBytes(lock, "4242 left-behind\n");
    ASSERT_EQ(::chmod(lock.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(lock.c_str(), 4343, 4343), 0);
    }
    {
        auto held = PoolLock::Acquire(pool, std::chrono::milliseconds(0));
        ASSERT_TRUE(held.ok()) << held.error().Message();
        ASSERT_TRUE(AppendProfileRecords(pool, Batch("More", 1)).ok());
        bool otherGotIt = true;
        std::thread([&] {
            otherGotIt = PoolLock::Acquire(pool, std::chrono::milliseconds(50)).ok();
        }).join();
        EXPECT_FALSE(otherGotIt);
    }
    EXPECT_EQ(PeopleOf(pool), (std::map<std::string, int>{{"Base,0", 1}, {"More,0", 1}}));
    EXPECT_EQ(test::ReadBytes(lock), "4242 left-behind\n");
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// Runs `write` as the user nobody when this runs as root (who may open any file), in a
// child, and returns its error's message ("" for success); as another user, runs it here.
std::string AsAnotherUser(const std::function<Status()>& write) {
    if (::geteuid() != 0) {
        const Status status = write();
        return status.ok() ? "" : status.error().Message();
    }
    int pipe[2];
    if (::pipe(pipe) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        const Status status = write();
        const std::string message = status.ok() ? "" : status.error().Message();
        (void)!::write(pipe[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the writer as nobody did not run";
    return message;
}

// A lock file the user may not even open (one root's writer left, mode 0600) cannot be
// locked, and locking anything else, such as the pool file itself, would not keep out the
// writers that lock it: the write is refused naming the lock file and its owner.
TEST_F(PoolLockTest, ALockFileThisUserCannotOpenIsRefusedWithItsOwner) {
    const std::string pool = Path("Pool.qcp");
    const std::string lock = Path(".Pool.qcp.lock");
    test::WritePool(pool, Batch("Base", 2));
    const std::string poolBytes = test::ReadBytes(pool);
    test::WriteBytes(lock, "");
    uid_t owner = ::geteuid();
    if (owner == 0) {
        owner = 4343;
        ASSERT_EQ(::chown(lock.c_str(), owner, owner), 0);
        ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(pool.c_str(), 0666), 0);
    }
    ASSERT_EQ(::chmod(lock.c_str(), owner == ::geteuid() ? 0000 : 0600), 0);
    const std::string refusal =
        pool + ": its lock file " + lock + " belongs to " + OwnerName(owner) +
        " and this user may not open it; once no program is changing the pool, remove it and "
        "try again";
    EXPECT_EQ(AsAnotherUser([&] { return WriteRecord(pool, 1, Person("Other")); }), refusal);
    EXPECT_EQ(AsAnotherUser([&] { return DeleteRecord(pool, 1); }), refusal);
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(test::ReadBytes(pool), poolBytes);
    EXPECT_EQ(Names(), (std::vector<std::string>{".Pool.qcp.lock", "Pool.qcp"}));
}

// Where the folder does not let the lock file be made, a writer that could still write
// the pool in place would hold no lock that others hold: it is refused. A writer that
// can write nothing there anyway (a read-only pool) is told that instead.
TEST_F(PoolLockTest, AFolderThatRefusesTheLockFileRefusesTheWrite) {
    const std::string pool = Path("Pool.qcp");
    test::WritePool(pool, Batch("Base", 2));
    const std::string poolBytes = test::ReadBytes(pool);
    ASSERT_EQ(::chmod(pool.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
    const std::string write = AsAnotherUser([&] { return WriteRecord(pool, 1, Person("Other")); });
    ASSERT_EQ(::chmod(pool.c_str(), 0444), 0);
    const std::string readOnly =
        AsAnotherUser([&] { return WriteRecord(pool, 1, Person("Other")); });
    ::chmod(dir_.c_str(), 0755);
    EXPECT_EQ(write, pool + ": its lock file " + Path(".Pool.qcp.lock") +
                         " cannot be made (Permission denied); to change the pool, get "
                         "permission to add files to its folder, or move the pool to a "
                         "folder of your own");
    EXPECT_EQ(readOnly, pool + ": the file is read-only");
    EXPECT_EQ(test::ReadBytes(pool), poolBytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"Pool.qcp"});
}

} // namespace
} // namespace qc
