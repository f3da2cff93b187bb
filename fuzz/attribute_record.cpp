// Any bytes decode to an attribute record that encodes back to exactly those bytes, and
// its tooltip keeps to the 75-character rule.
#include "FuzzCheck.h"
#include "pool/AttributeSet.h"
#include "pool/Cp1252.h"
#include "pool/Records.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
    const qc::AttributeRecord record = qc::DecodeAttribute(bytes);

    std::array<char, qc::AttributeRecordSize> encoded{};
    qc::EncodeAttribute(record, encoded);
    for (std::size_t i = 0; i < encoded.size(); ++i)
        FUZZ_CHECK(encoded[i] == (i < size ? bytes[i] : '\0'));
    FUZZ_CHECK(qc::DecodeAttribute(encoded) == record);

    const std::string description = record.Description.Text();
    const std::string tooltip = qc::AttributeTooltip(record);
    if (qc::Utf8Length(description) <= 75) {
        FUZZ_CHECK(tooltip == description);
    } else {
        FUZZ_CHECK(qc::Utf8Length(tooltip) == 75);
        FUZZ_CHECK(tooltip.ends_with("..."));
        FUZZ_CHECK(description.starts_with(tooltip.substr(0, tooltip.size() - 3)));
    }
    return 0;
}
