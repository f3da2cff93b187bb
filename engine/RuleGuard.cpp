/*
 * Keeps the rules between people during one placement: which team each rule-bound group sits in,
 * how many free places each team has, how many of them are held for group members still waiting,
 * and which teams each apart set already uses. The constructor seeds this from the candidates and
 * the people already placed. Place and Passed update it after each place is handed out, and
 * NoteKeptOut uses WhyNot to record the rule that kept each waiting candidate out of a place left
 * empty.
 */
#include "engine/RuleGuard.h"

#include <algorithm>

namespace qc {

RuleGuard::RuleGuard(const RuleSet& rules, std::span<const int> candidateRecords,
                     const TeamMembers& placed, const TeamState& teams)
    : rules_(rules), records_(candidateRecords), keptOutBy_(candidateRecords.size(), -1) {
    // Candidates come first, so a person index below the candidate count is that candidate's own
    // index; people already placed follow, with their team in teamOf and -1 for candidates.
    std::vector<int> people(candidateRecords.begin(), candidateRecords.end());
    std::vector<int> teamOf(people.size(), -1);
    for (std::size_t t = 0; t < placed.size(); ++t)
        for (const int record : placed[t])
            if (record > 0) {
                people.push_back(record);
                teamOf.push_back(static_cast<int>(t));
            }
    bound_ = BoundRules(rules, people);
    // Only a candidate in a bound group activates the guard; without one none of the counting
    // state below is built.
    for (std::size_t c = 0; c < candidateRecords.size() && !active_; ++c)
        active_ = bound_.GroupOf(static_cast<int>(c)) >= 0;
    if (!active_)
        return;

    const int teamCount = teams.TeamCount;
    free_.assign(static_cast<std::size_t>(teamCount), 0);
    const TeamPlaces places(teams);
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (!places.Occupied(t, s))
                ++free_[t];
    kept_.assign(static_cast<std::size_t>(teamCount), 0);
    groupTeam_.assign(bound_.Groups(), -1);
    waiting_.assign(bound_.Groups(), 0);
    apartTeams_.assign(bound_.ApartSets(), {});
    for (std::size_t p = 0; p < people.size(); ++p) {
        const int g = bound_.GroupOf(static_cast<int>(p));
        if (g < 0)
            continue;
        if (teamOf[p] < 0) {
            ++waiting_[g];
            continue;
        }
        // A group placed in two teams breaks its rule already (a conflict the caller
        // refuses first); its first team holds it.
        if (groupTeam_[g] >= 0 || teamOf[p] >= teamCount)
            continue;
        groupTeam_[g] = teamOf[p];
        for (const int a : bound_.ApartSetsOf(g))
            apartTeams_[a].push_back(teamOf[p]);
    }
    home_.assign(candidateRecords.size(), -1);
    for (int g = 0; g < bound_.Groups(); ++g)
        if (groupTeam_[g] >= 0) {
            // Members still waiting for a group already seated reserve room in its team: with 5
            // free places and 2 kept, FirstOfGroupAllowed admits another group's first member only
            // if that group has at most 3 waiting.
            kept_[groupTeam_[g]] += waiting_[g];
            Settle(g);
        }
}

void RuleGuard::Settle(int g) {
    // Only candidates get a home; people placed before the run have indices past home_.
    for (const int p : bound_.Members(g))
        if (p < static_cast<int>(home_.size()))
            home_[p] = groupTeam_[g];
}

bool RuleGuard::FirstOfGroupAllowed(int g, int team) const {
    if (free_[team] < kept_[team] + waiting_[g])
        return false;
    for (const int a : bound_.ApartSetsOf(g)) {
        const std::vector<int>& used = apartTeams_[a];
        if (std::find(used.begin(), used.end(), team) != used.end())
            return false;
    }
    return true;
}

void RuleGuard::Place(int candidate, int team) {
    const int g = bound_.GroupOf(candidate);
    if (g < 0)
        return;
    --waiting_[g];
    // A member joining its group's team uses up one reserved place; a group's first member instead
    // seats the whole group and reserves room for the rest.
    if (groupTeam_[g] == team) {
        --kept_[team];
        return;
    }
    groupTeam_[g] = team;
    kept_[team] += waiting_[g];
    Settle(g);
    for (const int a : bound_.ApartSetsOf(g))
        apartTeams_[a].push_back(team);
}

void RuleGuard::Passed(int team) {
    --free_[team];
}

void RuleGuard::NoteKeptOut(std::span<const int> waiting, int team) {
    // The room kept in the team is held for a group already in it: its rule holds the
    // place. Looked for once, not once per person waiting.
    int keptFor = -1;
    for (int h = 0; h < bound_.Groups() && keptFor < 0; ++h)
        if (groupTeam_[h] == team && waiting_[h] > 0 && !bound_.TogetherRules(h).empty())
            keptFor = bound_.TogetherRules(h).front();
    for (const int c : waiting)
        keptOutBy_[c] = WhyNot(c, team, keptFor);
}

int RuleGuard::TogetherRuleOf(int group, int candidate) const {
    for (const int r : bound_.TogetherRules(group))
        if (Names(rules_[r], records_[candidate]))
            return r;
    // When no together rule names the candidate, the group's first together rule stands for it, or
    // -1 when the group has none.
    return bound_.TogetherRules(group).empty() ? -1 : bound_.TogetherRules(group).front();
}

int RuleGuard::WhyNot(int candidate, int team, int keptFor) const {
    const int g = bound_.GroupOf(candidate);
    if (g < 0)
        return keptFor;
    if (groupTeam_[g] >= 0)
        return TogetherRuleOf(g, candidate);
    for (const int a : bound_.ApartSetsOf(g)) {
        const std::vector<int>& used = apartTeams_[a];
        if (std::find(used.begin(), used.end(), team) != used.end())
            return bound_.ApartRule(a);
    }
    // The team has too little room: for the whole group, or because of the room kept.
    if (free_[team] < waiting_[g] && waiting_[g] > 1)
        return TogetherRuleOf(g, candidate);
    return keptFor;
}

} // namespace qc
