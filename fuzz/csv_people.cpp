// The CSV reader: any bytes are read or refused without a crash, and the people read are
// written and read back as the same people, with nothing left to cut or ignore.
#include "FuzzCheck.h"
#include "csv/PeopleCsv.h"
#include "pool/AttributeSet.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The default set with a gap, so that an undefined attribute is in play too.
    static const qc::AttributeTable attributes = [] {
        qc::AttributeTable table = qc::DefaultAttributeSet();
        table[1].Name.Store(qc::UndefinedAttributeName);
        return table;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    auto read = qc::ReadPeopleCsv(input, attributes);
    if (!read) {
        FUZZ_CHECK(!read.error().reason.empty());
        return 0;
    }
    for (const qc::ProfileRecord& person : read->Records)
        FUZZ_CHECK(person.Occupied());
    auto again = qc::ReadPeopleCsv(qc::PoolCsv(read->Records, attributes), attributes);
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(again->Records == read->Records);
    FUZZ_CHECK(again->Cuts.empty());
    FUZZ_CHECK(again->IgnoredColumns.empty());
    // Every level kept off its scale is written as its number and kept again.
    FUZZ_CHECK(again->OffScale.size() == read->OffScale.size());
    return 0;
}
