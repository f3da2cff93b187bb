#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc::test {

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

// Makes a file unwritable and unreplaceable even for root (read-only mode, and the
// immutable flag where the mode alone does not stop this process). False when neither
// can be had here.
bool LockFile(const std::string& path);
void UnlockFile(const std::string& path);

// For a test that cannot run on this machine: in continuous integration (CI set), where
// every test must run, a failure; elsewhere a skip that says why.
#define QC_SKIP_OUTSIDE_CI(why)                                                                    \
    do {                                                                                           \
        if (std::getenv("CI"))                                                                     \
            FAIL() << why;                                                                         \
        GTEST_SKIP() << why;                                                                       \
    } while (false)

// The running GoogleTest test as "Suite.Name", or "" outside one (a Qt test, a benchmark).
std::string CurrentTestName();

// A fresh folder of its own under the system's temporary folder, removed with everything
// in it when the object goes. Its name carries the tag and the process id for whoever
// finds a leftover, and a random part from mkdtemp, so that two runs at once, or two
// tests of one tag, never share (and so never delete) each other's folder.
class ScratchFolder {
public:
    explicit ScratchFolder(std::string_view tag = CurrentTestName());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::string Path(std::string_view name) const { return (dir_ / name).string(); }
    // The names in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path dir_;
};

// A fixture giving each test its own ScratchFolder in dir_, with byte-level helpers.
class TempFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(std::string_view name) const { return (dir_ / name).string(); }
    std::vector<std::string> Names() const { return folder_->Names(); }

    static void WriteBytes(const std::string& path, const std::string& bytes) {
        test::WriteBytes(path, bytes);
    }
    static std::string ReadBytes(const std::string& path) { return test::ReadBytes(path); }

    std::filesystem::path dir_;

private:
    std::optional<ScratchFolder> folder_;
};

} // namespace qc::test
