/*
 * Gives each test a fresh ScratchFolder in SetUp and deletes it in TearDown.
 */
#include "support/TempFolder.h"

namespace qc::test {

void TempFolder::SetUp() {
    folder_.emplace();
    dir_ = folder_->Dir();
}

void TempFolder::TearDown() {
    folder_.reset();
}

} // namespace qc::test
