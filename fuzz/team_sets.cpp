// The team set reader: any bytes are read or refused without a crash, with a reason that
// names the line; a set read is written and read back as the same set, and taken up
// against a pool (of other people, of some of its people, or of none) gives teams the
// session can hold.
#include "FuzzCheck.h"
#include "teamset/RestoreTeamSet.h"
#include "teamset/TeamSetFile.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace {

qc::ProfileRecord Person(const char* last, const char* first, const char* position) {
    qc::ProfileRecord r;
    r.LastName.Store(last);
    r.FirstName.Store(first);
    r.Position.Store(position);
    r.Notes.Store("");
    qc::SetProfileFlags(r);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Own labels, twins, a blank record and one whose label reads as a number.
    static const std::vector<qc::ProfileRecord> pool = {
        Person("Lee", "Ann", "Clerk"), Person("Kim", "Bo", ""), Person("Wu", "Po", ""),
        Person("Wu", "Po", ""),        qc::ProfileRecord{},     Person("#1", "", "")};
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    auto set = qc::ParseTeamSet(input);
    if (!set) {
        FUZZ_CHECK(set.error().reason.rfind("line ", 0) == 0);
        return 0;
    }
    auto again = qc::ParseTeamSet(qc::TeamSetText(*set));
    FUZZ_CHECK(again.ok());
    FUZZ_CHECK(*again == *set);

    for (const std::string& poolPath : {set->PoolPath, std::string("/elsewhere/Other.qcp")}) {
        const qc::RestoredTeamSet restored = qc::RestoreTeamSet(*set, poolPath, pool);
        FUZZ_CHECK(restored.InPlay.size() + restored.Lost.size() == set->People.size());
        for (const qc::Rule& rule : restored.Rules) {
            FUZZ_CHECK(rule.People.size() >= 2);
            for (const int record : rule.People)
                FUZZ_CHECK(record >= 1 && record <= static_cast<int>(pool.size()));
        }
        (void)qc::RestoreMessage(restored);
        auto teams = qc::TeamStateOf(restored, pool);
        FUZZ_CHECK(teams.ok());
        FUZZ_CHECK(qc::TotalPlaced(*teams) <= static_cast<int>(restored.Places.size()));
    }
    return 0;
}
