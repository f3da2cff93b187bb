/*
 * Finds the rules a set of teams breaks. A map from each placed record to its team is built first;
 * then each rule's placed people are gathered in the rule's order and judged by the rule's kind. A
 * broken rule goes once into Rules and into the PerTeam list of every team involved.
 */
#include "rules/BrokenRules.h"

#include "rules/RuleText.h"

#include <algorithm>
#include <unordered_map>

namespace qc {

BrokenRules FindBrokenRules(const RuleSet& rules, const TeamMembers& teams) {
    BrokenRules broken;
    broken.PerTeam.resize(teams.size());
    std::unordered_map<int, int> teamOf;
    // Records of zero or below are empty places and are skipped; a record in two teams counts for
    // the first only, as emplace keeps the first entry.
    for (std::size_t t = 0; t < teams.size(); ++t)
        for (const int record : teams[t])
            if (record > 0)
                teamOf.emplace(record, static_cast<int>(t));
    // With nobody placed no rule can break, and PerTeam still has one empty list per team.
    if (teamOf.empty())
        return broken;

    for (std::size_t r = 0; r < rules.size(); ++r) {
        const Rule& rule = rules[r];
        // The rule's placed people with their teams, in the rule's order.
        std::vector<std::pair<int, int>> placed;
        for (const int record : rule.People)
            if (const auto found = teamOf.find(record); found != teamOf.end())
                placed.emplace_back(record, found->second);
        bool isBroken = false;
        if (rule.Kind == RuleKind::Together) {
            std::vector<int> inTeams;
            for (const auto& [record, team] : placed)
                if (std::find(inTeams.begin(), inTeams.end(), team) == inTeams.end())
                    inTeams.push_back(team);
            // A together rule is broken when its placed people sit in two or more teams. Each of
            // those teams, in ascending order, gets the same entry naming all the placed people:
            // Lee in team 2 and Ann in team 0 give teams 0 and 2 the entry {Lee, Ann}.
            if (inTeams.size() > 1) {
                isBroken = true;
                std::vector<int> people;
                for (const auto& entry : placed)
                    people.push_back(entry.first);
                std::sort(inTeams.begin(), inTeams.end());
                for (const int team : inTeams)
                    broken.PerTeam[team].push_back({static_cast<int>(r), people});
            }
        } else {
            std::unordered_map<int, std::vector<int>> byTeam;
            std::vector<int> order;
            for (const auto& [record, team] : placed) {
                std::vector<int>& here = byTeam[team];
                if (here.empty())
                    order.push_back(team);
                here.push_back(record);
            }
            std::sort(order.begin(), order.end());
            for (const int team : order)
                if (byTeam[team].size() > 1) {
                    isBroken = true;
                    broken.PerTeam[team].push_back({static_cast<int>(r), byTeam[team]});
                }
        }
        if (isBroken)
            broken.Rules.push_back(static_cast<int>(r));
    }
    return broken;
}

std::string BreaksText(const std::vector<BrokenRule>& broken, const RuleSet& rules,
                       const PersonNames& names) {
    if (broken.empty())
        return {};
    std::string text = "Breaks: ";
    for (std::size_t i = 0; i < broken.size(); ++i) {
        if (i > 0)
            text += " / ";
        text += RuleClause(rules[broken[i].Rule].Kind, broken[i].People, names);
    }
    return text;
}

} // namespace qc
