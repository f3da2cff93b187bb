// The rules' readers: any bytes are read or refused without a crash, with a reason that
// names the row; the rules read are written and read back as the same rules, and the
// rules of new teammates are rules a rules file can hold.
#include "FuzzCheck.h"
#include "rules/NewTeammates.h"
#include "rules/RulesFile.h"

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
    // Own labels, a shared one, a blank record and one whose label reads as a number.
    static const std::vector<qc::ProfileRecord> pool = {
        Person("Lee", "Ann", ""), Person("Kim", "Bo", "Clerk"), Person("Wu", "Po", ""),
        Person("Wu", "Po", ""),   qc::ProfileRecord{},          Person("#1", "", "")};
    static const qc::PersonNames names(pool);
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    auto rules = qc::ParseRules(input, names);
    if (!rules) {
        FUZZ_CHECK(rules.error().reason.rfind("Row ", 0) == 0 ||
                   rules.error().reason.rfind("the file holds", 0) == 0 ||
                   rules.error().reason.rfind("not enough memory", 0) == 0);
    } else {
        for (const qc::Rule& rule : *rules)
            FUZZ_CHECK(qc::CheckRule(rule, names).ok());
        auto again = qc::ParseRules(qc::RulesCsv(*rules, names), names);
        FUZZ_CHECK(again.ok());
        FUZZ_CHECK(*again == *rules);
    }

    auto teammates = qc::ApartFromTeamsCsv(input, pool);
    if (!teammates) {
        FUZZ_CHECK(!teammates.error().reason.empty());
        return 0;
    }
    for (const qc::Rule& rule : teammates->Rules) {
        FUZZ_CHECK(rule.Kind == qc::RuleKind::Apart);
        FUZZ_CHECK(qc::CheckRule(rule, names).ok());
    }
    return 0;
}
