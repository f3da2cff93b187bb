#include "session/RulesCommands.h"

#include "pool/AttributeSet.h"
#include "pool/PoolLock.h"
#include "pool/PoolState.h"
#include "rules/NewTeammates.h"
#include "rules/PersonNames.h"
#include "rules/RuleText.h"
#include "rules/RulesFile.h"
#include "session/Flows.h"
#include "setup/Selection.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

namespace qc {
namespace {

constexpr const char* Unchanged = "The rules were not changed.";

// A rule's people as a set: the same rule whatever their order.
std::vector<int> Sorted(std::vector<int> people) {
    std::sort(people.begin(), people.end());
    return people;
}

bool SameRule(const Rule& a, const Rule& b) {
    return a.Kind == b.Kind && a.People.size() == b.People.size() &&
           Sorted(a.People) == Sorted(b.People);
}

// The rule of `rules` that is the same as `rule`, or none.
const Rule* Existing(const RuleSet& rules, const Rule& rule) {
    const auto found = std::find_if(rules.begin(), rules.end(),
                                    [&](const Rule& there) { return SameRule(there, rule); });
    return found == rules.end() ? nullptr : &*found;
}

// While the rules file could not be read, its rules are not known: writing would lose
// them, and an export would hold none of them.
Status RefuseUnreadable(const Primary& p) {
    if (!p.Rules.Unreadable)
        return {};
    Error error = *p.Rules.Unreadable;
    error.reason += "; mend or remove the rules file, then open the Rules window again";
    return error;
}

// `next` in place of the pool's rules: written first, then held. See RulesCommands.h for
// what is refused before.
Status ChangeRules(Primary& p, RuleSet next) {
    const std::string path = RulesPath(p.Pool.PoolPath);
    if (Status readable = RefuseUnreadable(p); !readable)
        return readable;
    // The pool's lock first, as the profile editor takes it before the rules file's.
    auto poolLock = PoolLock::Acquire(p.Pool.PoolPath);
    if (!poolLock)
        return Doing("Could not change the rules of the pool", poolLock.error());
    if (Status same = RefuseIfPoolReplaced(p, Unchanged); !same)
        return same;
    auto rulesLock = LockToWrite(path);
    if (!rulesLock)
        return Doing("Could not write the rules to", rulesLock.error());
    const PersonNames names(p.Pool.ProfileTable);
    // Written from a stale reading, the file would lose what another program put in it.
    if (const auto onDisk = ReadRulesFile(path, names); !onDisk || *onDisk != p.Rules.Rules) {
        const Status read = ReadRules(p);
        return read
                   ? Status(Error{path, std::string("the rules file was changed by another program "
                                                    "since it was read; it was read again. ") +
                                            Unchanged})
                   : read;
    }
    if (Status written = WriteRulesFile(path, next, names); !written)
        return Doing("Could not write the rules to", written);
    p.Rules.Rules = std::move(next);
    return {};
}

// The rules of `found` that the pool lacks, after its own.
Result<RulesAdded> AddRules(Primary& p, const RuleSet& found, std::vector<std::string> notes) {
    RulesAdded added;
    added.Notes = std::move(notes);
    RuleSet next = p.Rules.Rules;
    // Each rule by its kind and its people in order, so that the teams of a large earlier
    // round are not each compared with every rule before them.
    std::set<std::pair<RuleKind, std::vector<int>>> there;
    for (const Rule& rule : next)
        there.emplace(rule.Kind, Sorted(rule.People));
    for (const Rule& rule : found) {
        if (!there.emplace(rule.Kind, Sorted(rule.People)).second) {
            ++added.AlreadyThere;
            continue;
        }
        next.push_back(rule);
        ++added.Added;
    }
    if (added.Added > 0)
        if (Status changed = ChangeRules(p, std::move(next)); !changed)
            return changed.error();
    return added;
}

// Refuses a file to read that is not there: the rules file's reading takes that for no
// rules, which an import would then add without a word.
Status MustExist(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return Error{path,
                     error ? error.message()
                           : std::make_error_code(std::errc::no_such_file_or_directory).message()};
    return {};
}

std::string Plural(int count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

Status AddRuleOfChecked(Primary& p, RuleKind kind) {
    const CheckedItems checked = CheckedOf(p.Setup.Available);
    const char* keep = kind == RuleKind::Together ? "keep together" : "keep apart";
    if (checked.RecordNumbers.size() < 2)
        return Error{"", std::string("Check two people or more in the Available list to ") + keep +
                             (checked.RecordNumbers.empty() ? "; nobody is checked."
                                                            : "; only one person is checked.")};
    Rule rule{kind, checked.RecordNumbers};
    const PersonNames names(p.Pool.ProfileTable);
    if (const Rule* there = Existing(p.Rules.Rules, rule))
        return Error{"", "The pool has this rule already: " + RuleText(*there, names) + "."};
    if (Status valid = CheckRule(rule, names); !valid)
        return valid;
    RuleSet next = p.Rules.Rules;
    next.push_back(std::move(rule));
    return ChangeRules(p, std::move(next));
}

Status RemoveRules(Primary& p, const std::vector<int>& indexes) {
    std::vector<bool> gone(p.Rules.Rules.size(), false);
    bool any = false;
    for (const int index : indexes)
        if (index >= 0 && static_cast<std::size_t>(index) < gone.size())
            any = gone[static_cast<std::size_t>(index)] = true;
    if (!any)
        return {};
    RuleSet next;
    for (std::size_t r = 0; r < gone.size(); ++r)
        if (!gone[r])
            next.push_back(p.Rules.Rules[r]);
    return ChangeRules(p, std::move(next));
}

Result<RulesAdded> ImportRules(Primary& p, const std::string& path) {
    if (Status there = MustExist(path); !there)
        return Doing("Could not import rules from", there.error());
    auto found = ReadRulesFile(path, PersonNames(p.Pool.ProfileTable));
    if (!found)
        return Doing("Could not import rules from", found.error());
    return AddRules(p, *found, {});
}

Result<RulesAdded> AddNewTeammates(Primary& p, const std::string& path) {
    auto found = ReadApartFromTeams(path, p.Pool.ProfileTable);
    if (!found)
        return Doing("Could not read the earlier teams from", found.error());
    return AddRules(p, found->Rules, std::move(found->Notes));
}

std::string RulesAddedMessage(const RulesAdded& added) {
    std::string text = added.Added == 0 ? std::string("No rules were added.")
                                        : Plural(added.Added, "rule was", "rules were") + " added.";
    if (added.AlreadyThere > 0)
        text += " " + Plural(added.AlreadyThere, "rule was", "rules were") + " there already and " +
                (added.AlreadyThere == 1 ? "was" : "were") + " not added again.";
    for (const std::string& note : added.Notes)
        text += "\n" + note;
    return text;
}

Status ExportRules(const Primary& p, const std::string& target) {
    if (Status readable = RefuseUnreadable(p); !readable)
        return readable;
    return Export(p.Pool, target, "Could not export the rules to", [&]() -> Result<std::string> {
        return RulesCsv(p.Rules.Rules, PersonNames(p.Pool.ProfileTable));
    });
}

RulesPage RulesPageOf(const Primary& p) {
    RulesPage page;
    if (p.Rules.Unreadable)
        page.Unreadable = RefuseUnreadable(p).error().Message();
    const PersonNames names(p.Pool.ProfileTable);
    page.Rules.reserve(p.Rules.Rules.size());
    for (const Rule& rule : p.Rules.Rules)
        page.Rules.push_back(RuleText(rule, names));

    const CheckedItems checked = CheckedOf(p.Setup.Available);
    if (checked.RecordNumbers.empty()) {
        page.Checked = "Nobody is checked in the Available list.";
        return page;
    }
    // Enough to see whom a rule would bind; the list's frame counts them all.
    constexpr std::size_t named = 10;
    const std::size_t shown = std::min(checked.RecordNumbers.size(), named);
    page.Checked = "Checked in the Available list: " +
                   PeopleText(std::span(checked.RecordNumbers).first(shown), names);
    if (checked.RecordNumbers.size() > named)
        page.Checked += " and " + std::to_string(checked.RecordNumbers.size() - named) + " more";
    return page;
}

} // namespace qc
