#include "pool/AtomicFile.h"

#include "support/TempFolder.h"

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace qc {
namespace {

const std::string kNew = "new content\n";

Status Save(const std::string& target, const std::string& bytes = kNew,
            const std::string& prefix = "TempExport") {
    return ReplaceFile(target, prefix, [&](int fd, const std::string& tempPath) {
        return WriteAll(fd, bytes.data(), bytes.size(), tempPath);
    });
}

mode_t KindOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

std::string LinkText(const std::string& path) {
    std::string text(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    return n < 0 ? std::string() : text.substr(0, static_cast<std::size_t>(n));
}

class AtomicFileTest : public test::TempFolder {};

// Targets that are not a plain file: each is either written the way its kind allows and
// stays what it was, or refused with a reason, leaving everything as it was.
TEST_F(AtomicFileTest, OnlyRegularFilesAreReplaced) {
    struct Case {
        std::string name;
        // Makes what the target path names; returns the path to save to.
        std::function<std::string()> make;
        std::string reason; // empty: the save succeeds
        std::function<void(const std::string& target)> check;
    };
    const auto regularWith = [&](const std::string& name, const std::string& bytes) {
        EXPECT_EQ(KindOf(Path(name)), S_IFREG) << name;
        EXPECT_EQ(ReadBytes(Path(name)), bytes) << name;
    };
    int socketFd = -1;
    int pipeReader = -1;
    const Case cases[] = {
        {"character device",
         [&] {
             // A null device of its own (only root may make one), else the system's.
             const std::string node = Path("null");
             return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? node
                                                                                : "/dev/null";
         },
         "", [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFCHR); }},
        {"device that takes nothing",
         [&] {
             // The full device: every write fails with "no space".
             const std::string node = Path("full");
             return ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0 ? node
                                                                                : "/dev/full";
         },
         "No space left on device",
         [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFCHR); }},
        {"link to a device",
         [&] {
             // To a node of its own where it can: a save that wrongly replaced the link's
             // target must not take the system's /dev/null with it.
             const std::string node = Path("linked-null");
             const std::string device =
                 ::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 ? node : "/dev/null";
             ::symlink(device.c_str(), Path("link").c_str());
             return Path("link");
         },
         "", [&](const std::string& target) { EXPECT_EQ(KindOf(LinkText(target)), S_IFCHR); }},
        {"pipe with a reader",
         [&] {
             ::mkfifo(Path("fifo").c_str(), 0600);
             // Opened before the save, read after it: the content fits the pipe's buffer.
             pipeReader = ::open(Path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return Path("fifo");
         },
         "",
         [&](const std::string& target) {
             EXPECT_EQ(KindOf(target), S_IFIFO);
             std::string got(100, '\0');
             const ssize_t n = ::read(pipeReader, got.data(), got.size());
             EXPECT_EQ(got.substr(0, n < 0 ? 0 : static_cast<std::size_t>(n)), kNew);
         }},
        {"pipe without a reader",
         [&] {
             ::mkfifo(Path("fifo").c_str(), 0600);
             return Path("fifo");
         },
         "is a pipe that no program is reading from",
         [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFIFO); }},
        {"link to a file",
         [&] {
             WriteBytes(Path("real"), "old");
             ::symlink("real", Path("link").c_str());
             return Path("link");
         },
         "",
         [&](const std::string& target) {
             EXPECT_EQ(LinkText(target), "real");
             regularWith("real", kNew);
         }},
        {"chain of links across folders",
         [&] {
             std::filesystem::create_directory(Path("sub"));
             WriteBytes(Path("sub/real"), "old");
             ::symlink("real", Path("sub/second").c_str()); // read against sub/
             ::symlink("sub/second", Path("first").c_str());
             return Path("first");
         },
         "",
         [&](const std::string& target) {
             EXPECT_EQ(LinkText(target), "sub/second");
             EXPECT_EQ(LinkText(Path("sub/second")), "real");
             regularWith("sub/real", kNew);
         }},
        {"dangling link",
         [&] {
             std::filesystem::create_directory(Path("sub"));
             ::symlink("sub/missing", Path("link").c_str());
             return Path("link");
         },
         "",
         [&](const std::string& target) {
             EXPECT_EQ(LinkText(target), "sub/missing");
             regularWith("sub/missing", kNew);
         }},
        {"link to a folder",
         [&] {
             std::filesystem::create_directory(Path("sub"));
             ::symlink("sub", Path("link").c_str());
             return Path("link");
         },
         "is a folder", [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFLNK); }},
        {"link loop",
         [&] {
             ::symlink("b", Path("a").c_str());
             ::symlink("a", Path("b").c_str());
             return Path("a");
         },
         "Too many levels of symbolic links",
         [&](const std::string& target) { EXPECT_EQ(LinkText(target), "b"); }},
        {"folder",
         [&] {
             std::filesystem::create_directory(Path("sub"));
             return Path("sub");
         },
         "is a folder", [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFDIR); }},
        {"folder with a slash",
         [&] {
             std::filesystem::create_directory(Path("sub"));
             return Path("sub") + "/";
         },
         "is a folder", [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFDIR); }},
        {"the folder itself", [&] { return Path("."); }, "is a folder", [&](const std::string&) {}},
        {"a slash and no such folder", [&] { return Path("none") + "/"; },
         "names a folder, not a file", [&](const std::string&) {}},
        {"socket",
         [&] {
             socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = Path("s");
             path.copy(address.sun_path, sizeof address.sun_path - 1);
             ::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             return path;
         },
         "is a socket, not a file",
         [&](const std::string& target) { EXPECT_EQ(KindOf(target), S_IFSOCK); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directory(dir_);
        const std::string target = c.make();
        const auto before = Names();
        const Status status = Save(target);
        EXPECT_EQ(status.error().Message(), c.reason.empty() ? "" : target + ": " + c.reason);
        c.check(target);
        // Nothing of the save's own is left, and nothing was put in place of a name.
        for (const std::string& name : Names())
            EXPECT_TRUE(std::find(before.begin(), before.end(), name) != before.end() ||
                        name == "sub")
                << name;
        for (int* fd : {&socketFd, &pipeReader})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }
}

TEST_F(AtomicFileTest, AnEmptyPathIsRefusedWithAReadableReason) {
    const Status status = Save("");
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(), "no file name given");
}

TEST_F(AtomicFileTest, ReplacingKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        QC_SKIP_OUTSIDE_CI("only root can give a file to another user");
    const std::string file = Path("owned");
    WriteBytes(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(Save(file).ok());
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(file), kNew);
}

// A file this process has open, named through its descriptor (as /dev/stdout names
// standard output redirected to a file), is written through that descriptor and stays the
// file it was, rather than being replaced behind the descriptor's back.
TEST_F(AtomicFileTest, AnOpenDescriptorsFileIsWrittenThroughTheDescriptor) {
    const std::string file = Path("out");
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.IsOpen());
    ASSERT_TRUE(WriteAll(fd.Get(), "printed\n", 8, file).ok());
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    for (const char* name : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string target = std::string(name) + std::to_string(fd.Get());
        const Status status = Save(target);
        EXPECT_TRUE(status.ok()) << status.error().Message();
    }
    ASSERT_TRUE(WriteAll(fd.Get(), "more\n", 5, file).ok());
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadBytes(file), "printed\n" + kNew + kNew + "more\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out"});
}

// A user who may not give files away cannot replace another user's file, even in a folder
// they may write: the replacement would take the file from its owner.
TEST_F(AtomicFileTest, AFileThatCannotBeGivenBackIsNotReplaced) {
    if (::geteuid() != 0)
        QC_SKIP_OUTSIDE_CI("only root can act as another user");
    const std::string file = Path("root's");
    WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir_.c_str(), 0777), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const Status status = Save(file);
        ::_exit(!status.ok() && status.error().file == file &&
                        status.error().reason.starts_with("the file belongs to another user")
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"root's"});
}

// The number of the file (its inode) at the path, as a save writes it into a name.
std::string NumberOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return std::to_string(st.st_ino);
}

// Killed saves leave files under names that prove them theirs: the file's own number at
// the end. The next save in the folder removes those nobody holds, and nothing else: no
// file that merely has a name like ours, whatever it holds.
TEST_F(AtomicFileTest, AbandonedTemporaryFilesAreRemovedAndNothingElse) {
    struct Leftover {
        std::string name; // "#" stands for the file's own number, "~" for another one
        bool removed;
    };
    const Leftover leftovers[] = {
        {"TempQcpDB.dat.AAAAAA.#", true},
        {"TempQcpDB.dat.AAAAAA.1.old.#", true},
        {"TempQcaDB.dat.b1C2d3.#", true},
        {"TempExport.zzzzzz.old.#", true}, // made where the first name could not be given
        {"TempPrintout.Qx9k2p.#", true},   // a PDF print-out killed midway
        {"TempLog.Qx9k2p.#", true},        // a simulator log saved when the power went
        {"TempChart.Qx9k2p.#", true},
        {"TempRules.Qx9k2p.#", true}, // a rules file written when the power went
        // A user's files with names like ours.
        {"TempLog.backup", false},
        {"TempExport.report", false},
        {"TempQcpDB.dat.friday", false},
        {"TempQcpDB.dat.AAAAAA", false},
        {"TempQcpDB.dat.AAAAAA.old", false},
        {"TempQcpDB.dat.AAAAAA.~", false},
        {"TempQcpDB.dat.AAAAAA.1.old.~", false},
        {"TempQcpDB.dat.AAAAAA.0#", false},
        {"TempQcpDB.dat.AAAAAA.#.older", false},
        {"TempQcpDB.dat.AAAAAA.#.old", false},
        {"TempQcpDB.dat.AAAAA.#", false},
        {"TempQcpDB.dat.AAA-AA.#", false},
        {"xTempQcpDB.dat.AAAAAA.#", false},
        {"TempQcpDB.datXAAAAAA.#", false},
        {"TempOther.dat.AAAAAA.#", false},
    };
    std::vector<std::string> names;
    for (const Leftover& leftover : leftovers) {
        WriteBytes(Path("made"), "leftover");
        std::string name = leftover.name;
        if (const std::size_t at = name.find('#'); at != std::string::npos)
            name.replace(at, 1, NumberOf(Path("made")));
        if (const std::size_t at = name.find('~'); at != std::string::npos)
            name.replace(at, 1, NumberOf(Path("TempLog.backup")));
        std::filesystem::rename(Path("made"), Path(name));
        names.push_back(name);
    }
    // Names of our form that do not lead to a file a save made: a folder, a link.
    std::filesystem::create_directory(Path("made"));
    const std::string folder = "TempQcpDB.dat.Folder." + NumberOf(Path("made"));
    std::filesystem::rename(Path("made"), Path(folder));
    WriteBytes(Path("mine"), "mine");
    ASSERT_EQ(::symlink("mine", Path("made").c_str()), 0);
    const std::string link = "TempQcpDB.dat.LinkTo." + NumberOf(Path("made"));
    std::filesystem::rename(Path("made"), Path(link));

    ASSERT_TRUE(Save(Path("export.txt")).ok());
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(std::filesystem::exists(Path(names[k])), !leftovers[k].removed) << names[k];
        if (!leftovers[k].removed) {
            EXPECT_EQ(ReadBytes(Path(names[k])), "leftover") << names[k];
        }
    }
    EXPECT_TRUE(std::filesystem::is_directory(Path(folder)));
    EXPECT_EQ(LinkText(Path(link)), "mine");
    EXPECT_EQ(ReadBytes(Path("mine")), "mine");
}

// Run as root, the clean-up still never removes another user's file, even one whose name
// proves it a save's: it may be that user's save, running under another lock.
TEST_F(AtomicFileTest, TheCleanUpLeavesAnotherUsersFiles) {
    if (::geteuid() != 0)
        QC_SKIP_OUTSIDE_CI("only root can give a file to another user");
    WriteBytes(Path("made"), "theirs");
    const std::string name = Path("TempQcpDB.dat.AAAAAA." + NumberOf(Path("made")));
    std::filesystem::rename(Path("made"), name);
    ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(Save(Path("export.txt")).ok());
    EXPECT_EQ(ReadBytes(name), "theirs");
}

// A save killed at any step leaves at most files the next save proves abandoned: what a
// save names is of our form from the moment it has a name.
TEST_F(AtomicFileTest, WhatAKilledSaveLeftTheNextSaveRemoves) {
    WriteBytes(Path("pool"), "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed while writing: nothing of the save's own clean-up runs.
        (void)ReplaceFile(Path("pool"), "TempQcpDB.dat",
                          [&](int, const std::string&) -> Status { ::_exit(0); });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(Names().size(), 2u); // the pool and the killed save's temporary file
    ASSERT_TRUE(Save(Path("pool"), kNew, "TempQcpDB.dat").ok());
    EXPECT_EQ(Names(), std::vector<std::string>{"pool"});
    EXPECT_EQ(ReadBytes(Path("pool")), kNew);
}

// A save still under way holds its files locked, and another save in the same folder
// (here one started in the middle of the first) leaves them alone.
TEST_F(AtomicFileTest, TemporaryFilesOfARunningSaveStay) {
    WriteBytes(Path("made"), "held");
    const std::string held = Path("TempQcpDB.dat.HHHHHH." + NumberOf(Path("made")));
    std::filesystem::rename(Path("made"), held);
    const UniqueFd lock(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(lock.Get(), LOCK_EX | LOCK_NB), 0);

    WriteBytes(Path("outer"), "old");
    const Status outer = ReplaceFile(
        Path("outer"), "TempQcpDB.dat", [&](int fd, const std::string& tempPath) -> Status {
            // Its own temporary file is locked against other runs' clean-up.
            {
                const UniqueFd other(::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC));
                EXPECT_NE(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
            }
            if (Status inner = Save(Path("inner")); !inner)
                return inner;
            return WriteAll(fd, kNew.data(), kNew.size(), tempPath);
        });
    ASSERT_TRUE(outer.ok()) << outer.error().Message();
    EXPECT_EQ(ReadBytes(Path("outer")), kNew);
    EXPECT_EQ(ReadBytes(Path("inner")), kNew);
    EXPECT_EQ(ReadBytes(held), "held");
    EXPECT_EQ(Names(), (std::vector<std::string>{std::filesystem::path(held).filename().string(),
                                                 "inner", "outer"}));
}

// An access control list in its stored form (version 2, then tag, permissions and id of
// each entry): the owner rw, user 4343 rw, the owning group r, the mask rw, others r.
std::string AccessList(std::uint16_t groupPermissions) {
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int k = 0; k < size; ++k)
            bytes += static_cast<char>((value >> (8 * k)) & 0xff);
    };
    put(2, 4);
    const std::uint32_t none = 0xffffffff;
    for (const auto& [tag, permissions, id] :
         {std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>{0x01, 6, none},
          {0x02, 6, 4343},
          {0x04, groupPermissions, none},
          {0x10, 6, none},
          {0x20, 4, none}}) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return bytes;
}

std::string Attribute(const std::string& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t n = ::lgetxattr(path.c_str(), name, value.data(), value.size());
    return n < 0 ? std::string("<none: ") + std::strerror(errno) + ">"
                 : value.substr(0, static_cast<std::size_t>(n));
}

// A folder on the disk the tests were built on, which has extended attributes and access
// control lists, where the system's temporary folder may be a memory one without them.
class AtomicFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::string(QC_DISK_FOLDER) + "/qc-attributes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::filesystem::path dir_;
};

// A rewrite keeps what the old version's extended attributes say, the access control list
// first: the user given access keeps it, and the group's permission is not widened to the
// list's mask.
TEST_F(AtomicFileOnDisk, ARewriteKeepsTheAccessListAndExtendedAttributes) {
    const std::string file = Path("Pool.qcp");
    test::WriteBytes(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    const std::string acl = AccessList(4);
    ASSERT_EQ(::lsetxattr(file.c_str(), "user.origin", "Sales", 5, 0), 0)
        << QC_DISK_FOLDER << " must have extended attributes: " << std::strerror(errno);
    ASSERT_EQ(::lsetxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
        << QC_DISK_FOLDER << " must have access control lists: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    ASSERT_EQ(before.st_mode & 07777, 0664u); // the mask shows as the group's bits

    ASSERT_TRUE(Save(file, kNew, "TempQcpDB.dat").ok());
    EXPECT_EQ(test::ReadBytes(file), kNew);
    EXPECT_EQ(Attribute(file, "user.origin"), "Sales");
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_NE(after.st_ino, before.st_ino);
}

// A file without an access control list gets none from the folder's default list either:
// the new version is as open as the old one was, no more.
TEST_F(AtomicFileOnDisk, ARewriteAddsNoAccessListTheOldVersionDidNotHave) {
    const std::string defaults = AccessList(6);
    ASSERT_EQ(
        ::setxattr(dir_.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0),
        0)
        << QC_DISK_FOLDER << " must have access control lists: " << std::strerror(errno);
    const std::string file = Path("Pool.qcp");
    test::WriteBytes(file, "old");
    ASSERT_EQ(::lremovexattr(file.c_str(), "system.posix_acl_access"), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);

    ASSERT_TRUE(Save(file, kNew, "TempQcpDB.dat").ok());
    EXPECT_EQ(::lgetxattr(file.c_str(), "system.posix_acl_access", nullptr, 0), -1);
    EXPECT_EQ(errno, ENODATA);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

} // namespace
} // namespace qc
