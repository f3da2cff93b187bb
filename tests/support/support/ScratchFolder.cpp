/*
 * Makes a uniquely named temporary folder for each test, lists its entries and removes it with all
 * its contents when the object is destroyed.
 */
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace qc::test {
namespace {

// Test names may hold '/' (parameterised suites) and be long; a folder name may not.
std::string FolderSafe(std::string_view tag) {
    std::string safe;
    // Only the first 80 characters are kept, and the cast keeps isalnum defined for negative
    // chars; "Suite/Case.Name/0" becomes "Suite_Case.Name_0".
    for (char c : tag.substr(0, 80))
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' ? c : '_';
    return safe;
}

} // namespace

std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

ScratchFolder::ScratchFolder(std::string_view tag) {
    std::string pattern = (std::filesystem::temp_directory_path() /
                           ("qc-" + FolderSafe(tag) + "-" + std::to_string(::getpid()) + "-XXXXXX"))
                              .string();
    // mkdtemp replaces the trailing XXXXXX inside pattern itself, so afterwards pattern holds the
    // created folder's path.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    dir_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(dir_, ignored);
}

std::vector<std::string> ScratchFolder::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        names.push_back(entry.path().filename().string());
    // Sorted because a directory iterator gives its entries in no set order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace qc::test
