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
        const long long scrambled = (static_cast<long long>(k) * 7919) % 100003;
        records.push_back(Person((k % 3 == 0 ? "smith" : "Smith") + std::to_string(scrambled),
                                 "Ann" + std::to_string(k % 97), positions[k % 5]));
    }
    WritePool(path, records);
}

} // namespace qc::test
