#include "session/ListedRules.h"

#include "rules/BrokenRules.h"
#include "rules/PersonNames.h"
#include "rules/RuleText.h"
#include "rules/TeamMembers.h"

#include <string>
#include <vector>

namespace qc {
namespace {

// "Teams 1 and 3", "Teams 1, 2 and 4": teams counted from 1, as the listing heads them.
std::string TeamsText(const std::vector<int>& teams) {
    std::string text = "Teams ";
    for (std::size_t i = 0; i < teams.size(); ++i) {
        if (i > 0)
            text += i + 1 == teams.size() ? " and " : ", ";
        text += std::to_string(teams[i] + 1);
    }
    return text;
}

} // namespace

std::optional<StatedRules> StatedRulesOf(const RuleSet& rules, const TeamState& teams,
                                         std::span<const ProfileRecord> table,
                                         std::span<const int> unplaced) {
    if (rules.empty())
        return std::nullopt;
    const PersonNames names(table);
    StatedRules stated;
    stated.InForce.reserve(rules.size());
    for (const Rule& rule : rules)
        stated.InForce.push_back(RuleText(rule, names));
    const BrokenRules broken = FindBrokenRules(rules, MembersOf(teams, table, unplaced));
    for (const int r : broken.Rules) {
        const RuleKind kind = rules[r].Kind;
        // A rule to keep together is broken by the teams between them, with the same people
        // in each; one to keep apart by each team on its own, with its own people.
        std::vector<int> inTeams;
        const std::vector<int>* people = nullptr;
        for (std::size_t t = 0; t < broken.PerTeam.size(); ++t)
            for (const BrokenRule& b : broken.PerTeam[t]) {
                if (b.Rule != r)
                    continue;
                if (kind == RuleKind::Apart) {
                    stated.Broken.push_back("Team " + std::to_string(t + 1) + ": " +
                                            RuleClause(kind, b.People, names));
                } else {
                    inTeams.push_back(static_cast<int>(t));
                    people = &b.People;
                }
            }
        if (people)
            stated.Broken.push_back(TeamsText(inTeams) + ": " + RuleClause(kind, *people, names));
    }
    return stated;
}

std::optional<StatedRules> StatedRulesOf(const Primary& p) {
    if (p.Rules.Rules.empty())
        return std::nullopt;
    std::vector<int> unplaced;
    unplaced.reserve(p.Setup.Available.Items().size());
    for (const AvailableItem& item : p.Setup.Available.Items())
        unplaced.push_back(item.RecordNumber);
    return StatedRulesOf(p.Rules.Rules, p.Teams, p.Pool.ProfileTable, unplaced);
}

} // namespace qc
