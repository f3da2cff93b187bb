#pragma once

#include "support/Pools.h"
#include "support/TempFolder.h"

#include <string_view>

// The editor window test's names for the shared test helpers, so that it builds unchanged
// while it is being reworked; new tests use qc::test directly.
namespace qc::editortest {

using test::LockFile;
using test::ReadBytes;
using test::ScratchFolder;
using test::UnlockFile;
using test::WritePool;

// Takes the first name first, as the window test's calls are written.
inline ProfileRecord Person(std::string_view first, std::string_view last = {},
                            std::string_view position = {}) {
    return test::Person(last, first, position);
}

} // namespace qc::editortest
