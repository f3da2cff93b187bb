// Windows-1252 text conversion: every byte string survives the trip to UTF-8 and back,
// and any UTF-8 (or garbage) converts to a byte string that is stable from then on.
#include "pool/Cp1252.h"
#include "FuzzCheck.h"
#include "pool/Records.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = qc::Cp1252ToUtf8(input);
    FUZZ_CHECK(qc::Utf8ToCp1252(utf8) == input);
    FUZZ_CHECK(qc::Utf8Length(utf8) == input.size());

    const std::string bytes = qc::Utf8ToCp1252(input);
    FUZZ_CHECK(bytes.size() <= input.size());
    FUZZ_CHECK(qc::Utf8ToCp1252(qc::Cp1252ToUtf8(bytes)) == bytes);

    qc::FixedText<12> field;
    field.Store(input);
    FUZZ_CHECK(qc::Utf8Length(field.Stored()) <= 12);
    FUZZ_CHECK(qc::Utf8Length(field.Text()) <= 12);
    return 0;
}
