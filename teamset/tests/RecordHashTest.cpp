/*
 * Tests RecordHash as FNV-1a 64 over a record's fixed-size encoding from EncodeProfile. It checks
 * that a change to any field, reserved levels and flags included, alters the hash. It also checks
 * that HashText and HashOfText carry a hash as exactly sixteen hex digits.
 */
#include "teamset/RecordHash.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

namespace qc {
namespace {

// The published FNV-1a 64 values, so that anyone can check a set's hashes with another
// implementation over the record's bytes.
TEST(RecordHash, IsFnv1aOfTheBytes) {
    // The empty input gives back the starting value, because no byte was mixed in.
    EXPECT_EQ(Fnv1a64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(Fnv1a64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Fnv1a64("foobar"), 0x85944171f73967e8ULL);

    const ProfileRecord person = test::Person("Lee", "Ann", "Clerk");
    std::array<char, ProfileRecordSize> bytes{};
    EncodeProfile(person, bytes);
    // The hash spans all ProfileRecordSize encoded bytes, not just the text fields.
    EXPECT_EQ(RecordHash(person), Fnv1a64(std::string_view(bytes.data(), bytes.size())));
}

// Whatever part of a record changes, the hash does: a set notices an edited person.
TEST(RecordHash, EveryFieldCounts) {
    const ProfileRecord base = test::Person("Lee", "Ann", "Clerk");
    const struct {
        const char* name;
        std::function<void(ProfileRecord&)> change;
    } changes[] = {
        {"first name", [](ProfileRecord& r) { r.FirstName.Store("Anne"); }},
        {"notes", [](ProfileRecord& r) { r.Notes.Store("moved to Leeds"); }},
        {"an own level", [](ProfileRecord& r) { r.OwnLevels[0] = 1; }},
        {"a compatibility level", [](ProfileRecord& r) { r.CompatLevels[19] = -3; }},
        {"a reserved level", [](ProfileRecord& r) { r.OwnLevels[39] = 7; }},
        {"a flag", [](ProfileRecord& r) { r.HasPosition = False16; }},
    };
    for (const auto& c : changes) {
        // Each change starts from a fresh copy of base, so only that one difference is tested.
        ProfileRecord changed = base;
        c.change(changed);
        EXPECT_NE(RecordHash(changed), RecordHash(base)) << c.name;
    }
}

TEST(RecordHash, TextIsSixteenHexDigits) {
    // Zero is padded to sixteen digits. The text is written in lower case, and upper case is also
    // read back.
    EXPECT_EQ(HashText(0), "0000000000000000");
    EXPECT_EQ(HashText(0x9f3a0c1e22b4d5e6ULL), "9f3a0c1e22b4d5e6");
    EXPECT_EQ(HashOfText("9f3a0c1e22b4d5e6"), 0x9f3a0c1e22b4d5e6ULL);
    EXPECT_EQ(HashOfText("9F3A0C1E22B4D5E6"), 0x9f3a0c1e22b4d5e6ULL);
    // Refused cases: empty text, fifteen or seventeen digits, a non-hex digit, and a leading space
    // or sign.
    for (const char* bad : {"", "9f3a0c1e22b4d5e", "9f3a0c1e22b4d5e60", "9f3a0c1e22b4d5eg",
                            " f3a0c1e22b4d5e6", "-f3a0c1e22b4d5e6"})
        EXPECT_FALSE(HashOfText(bad)) << bad;
}

} // namespace
} // namespace qc
