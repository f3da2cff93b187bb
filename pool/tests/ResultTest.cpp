#include "pool/Result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>

namespace qc {
namespace {

TEST(Status, SuccessHasAnEmptyErrorAndFailureKeepsItsOwn) {
    // Made where other bytes were, as in a reused stack slot, so that reading the error of a
    // success cannot pass by finding zeros there.
    alignas(Status) unsigned char storage[sizeof(Status)];
    std::memset(storage, 0xA5, sizeof storage);
    const Status* success = new (storage) Status;
    EXPECT_TRUE(success->ok());
    EXPECT_TRUE(success->error().file.empty());
    EXPECT_TRUE(success->error().reason.empty());
    success->~Status();

    const Status failure(Error{"/pools/a.qcp", "Input/output error"});
    EXPECT_FALSE(failure.ok());
    EXPECT_EQ(failure.error().Message(), "/pools/a.qcp: Input/output error");
}

} // namespace
} // namespace qc
