// Any bytes decode to a profile record that encodes back to exactly those bytes.
#include "FuzzCheck.h"
#include "pool/Cp1252.h"
#include "pool/Records.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const qc::ProfileRecord record = qc::DecodeProfile(bytes);

    std::array<char, qc::ProfileRecordSize> encoded{};
    qc::EncodeProfile(record, encoded);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        FUZZ_CHECK(encoded[i] == (i < size ? bytes[i] : '\0'));
    FUZZ_CHECK(qc::DecodeProfile(encoded) == record);

    // Every text converts both ways without loss, and storing a shown text keeps it.
    const std::string stored = record.FirstName.Stored();
    std::string raw(record.FirstName.Bytes().data(), 12);
    while (!raw.empty() && raw.back() == '\0')
        raw.pop_back();
    FUZZ_CHECK(qc::Utf8ToCp1252(stored) == raw);
    qc::FixedText<12> restored;
    restored.Store(record.LastName.Text());
    FUZZ_CHECK(restored.Text() == record.LastName.Text());
    FUZZ_CHECK(qc::Utf8Length(record.Notes.Text()) <= 1750);

    qc::ProfileRecord flagged = record;
    qc::SetProfileFlags(flagged);
    for (std::int16_t flag : {flagged.InUse, flagged.HasPosition, flagged.HasBothNames})
        FUZZ_CHECK(flag == qc::True16 || flag == qc::False16);
    FUZZ_CHECK(flagged.OwnLevels == record.OwnLevels);
    return 0;
}
