/*
 * Builds profile records and pool files for tests: Person makes one record as the editor would,
 * WritePool encodes records back to back into a file, WriteLargePool builds many people with
 * Person and writes them with WritePool, and PoolsWithReservedLevels returns named record sets for
 * the test to write.
 */
#include "support/Pools.h"

#include <array>
#include <fstream>
#include <stdexcept>

namespace qc::test {

ProfileRecord Person(std::string_view last, std::string_view first, std::string_view position) {
    ProfileRecord r;
    r.FirstName.Store(first);
    r.LastName.Store(last);
    r.Position.Store(position);
    r.Notes.Store("");
    SetProfileFlags(r);
    return r;
}

void WritePool(const std::string& path, const std::vector<ProfileRecord>& records) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // One buffer is reused: EncodeProfile fills it for each record and the file grows by
    // ProfileRecordSize bytes per record, so no records make an empty file.
    std::array<char, ProfileRecordSize> bytes{};
    for (const ProfileRecord& record : records) {
        EncodeProfile(record, bytes);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (!out.flush())
        throw std::runtime_error("cannot write test pool " + path);
}

void WriteLargePool(const std::string& path, int count) {
    static const char* const positions[] = {"", "Clerk", "Manager", "Analyst", "Driver"};
    std::vector<ProfileRecord> records;
    records.reserve(static_cast<std::size_t>(count));
    // Multiplying by a number prime to 100003 scatters the names, so the list really sorts.
    for (int k = 0; k < count; ++k) {
        // For example k = 1 gives 7919 and k = 13 gives 102947 % 100003 = 2944; every third name
        // starts lower case, and every fifth person (k % 5 == 0) has the empty position.
        const long long scrambled = (static_cast<long long>(k) * 7919) % 100003;
        records.push_back(Person((k % 3 == 0 ? "smith" : "Smith") + std::to_string(scrambled),
                                 "Ann" + std::to_string(k % 97), positions[k % 5]));
    }
    WritePool(path, records);
}

std::vector<ReservedLevelsPool> PoolsWithReservedLevels() {
    const auto filled = [](std::int16_t value) {
        ProfileRecord r = Person("Berg", "Anna", "Clerk");
        r.OwnLevels[0] = 3;
        r.CompatLevels[0] = -2;
        // Entry 0 of both arrays keeps an ordinary level (3 and -2), so only the reserved entries
        // differ from a normal profile.
        for (int i = AttributeCount; i < LevelSlots; ++i)
            r.OwnLevels[i] = r.CompatLevels[i] = value;
        return r;
    };
    ProfileRecord alone = Person("Dahl", "Bo");
    alone.OwnLevels[25] = 1000;
    ProfileRecord mixed = Person("Eck", "", "Driver");
    for (int i = AttributeCount; i < LevelSlots; ++i) {
        // Even entries take the lowest int16 and odd ones the highest; compat entry 20 holds 20 *
        // 1021 - 20000 = 420.
        mixed.OwnLevels[i] = static_cast<std::int16_t>(i % 2 == 0 ? -32768 : 32767);
        mixed.CompatLevels[i] = static_cast<std::int16_t>(i * 1021 - 20000);
    }
    return {
        {"AllLowest", {filled(-32768)}},
        {"AllHighest", {filled(32767), Person("Fox", "Cy")}},
        {"Mixed", {Person("Gray", "Di"), alone, mixed}},
    };
}

} // namespace qc::test
