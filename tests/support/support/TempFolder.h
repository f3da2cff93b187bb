#pragma once

#include "support/Files.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc::test {

// For a test that cannot run on this machine: in continuous integration (CI set), where
// every test must run, a failure; elsewhere a skip that says why.
#define QC_SKIP_OUTSIDE_CI(why)                                                                    \
    do {                                                                                           \
        if (std::getenv("CI"))                                                                     \
            FAIL() << why;                                                                         \
        GTEST_SKIP() << why;                                                                       \
    } while (false)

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
