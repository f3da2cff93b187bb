/*
 * Works out why the rules cannot all be met for a recommendation and puts each reason into a
 * sentence. Play lists the people in play, the placed first and then the candidates, and binds the
 * rules to them through BoundRules. FindConflicts then runs its checks in a fixed order: together
 * groups bigger than a team, apart rules with more people than teams, people both together and
 * apart, placements that break a rule, and together groups with no room left. A group named by an
 * earlier check is marked settled, which the apart-placement and room checks skip. ConflictText
 * words one conflict and ConflictsMessage joins them under a heading.
 */
#include "rules/Conflicts.h"

#include "rules/BoundRules.h"
#include "rules/RuleText.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace qc {
namespace {

// The people in play of one check, the placed first, and what the rules make of them.
class Play {
public:
    Play(const RuleSet& rules, const RecommendSetting& setting) : rules_(rules) {
        // Record numbers are a pool's: a table by number finds each person at once.
        int highest = 0;
        for (const PlacedPerson& placed : setting.Placed)
            highest = std::max(highest, placed.Record);
        // With a candidate list, only those candidates join the placed; without one, every person
        // any rule names is a candidate.
        if (setting.Candidates)
            for (const int record : *setting.Candidates)
                highest = std::max(highest, record);
        else
            for (const Rule& rule : rules)
                for (const int record : rule.People)
                    highest = std::max(highest, record);
        personOf_.assign(static_cast<std::size_t>(highest) + 1, -1);
        // Records of zero or below are skipped, and a record already added keeps its first entry,
        // so someone both placed and a candidate stays placed.
        const auto add = [&](int record, int team) {
            if (record > 0 && personOf_[record] < 0) {
                personOf_[record] = static_cast<int>(records_.size());
                records_.push_back(record);
                teams_.push_back(team);
            }
        };
        // The placed go first, so their person indexes come before every candidate's.
        for (const PlacedPerson& placed : setting.Placed)
            add(placed.Record, placed.Team);
        if (setting.Candidates)
            for (const int record : *setting.Candidates)
                add(record, -1);
        else
            for (const Rule& rule : rules)
                for (const int record : rule.People)
                    add(record, -1);
        bound_ = BoundRules(rules, records_);
    }

    const BoundRules& Bound() const { return bound_; }
    int Record(int person) const { return records_[person]; }
    int Team(int person) const { return teams_[person]; }
    bool Placed(int person) const { return teams_[person] >= 0; }

    // A rule's people in play, in its order, each once.
    std::vector<int> PeopleOf(int rule) const {
        std::vector<int> people;
        std::unordered_set<int> seen;
        // Records above the table or not in play are skipped, and the set keeps a person named
        // twice from counting twice.
        for (const int record : rules_[rule].People)
            if (record > 0 && static_cast<std::size_t>(record) < personOf_.size() &&
                personOf_[record] >= 0 && seen.insert(personOf_[record]).second)
                people.push_back(personOf_[record]);
        return people;
    }

    // A group's people in the order its rules name them.
    std::vector<int> GroupPeople(int group) const {
        std::vector<int> people;
        std::unordered_set<int> seen;
        // Only together rules are walked, so a group held by apart rules alone gets an empty list;
        // every caller passes a group that has together rules.
        for (const int rule : bound_.TogetherRules(group))
            for (const int p : PeopleOf(rule))
                if (seen.insert(p).second)
                    people.push_back(p);
        return people;
    }

    // The together rules that lead from one person of a group to another, fewest first
    // (a breadth-first search over the group's rules).
    std::vector<int> Chain(int from, int to) const {
        if (from == to)
            return {};
        const int group = bound_.GroupOf(from);
        std::unordered_map<int, std::vector<int>> rulesOf;
        std::unordered_map<int, std::vector<int>> peopleOf;
        for (const int rule : bound_.TogetherRules(group)) {
            peopleOf[rule] = PeopleOf(rule);
            for (const int p : peopleOf[rule])
                rulesOf[p].push_back(rule);
        }
        // Each reached person remembers who reached them and through which rule, and the walk
        // stops once `to` is reached. For example, rules r1 {A, B} and r2 {B, C} give Chain(A, C)
        // = [r1, r2]. If `to` is outside the group of `from`, it is never reached and the chain is
        // empty.
        std::unordered_map<int, std::pair<int, int>> cameFrom; // person: (person, rule)
        cameFrom[from] = {-1, -1};
        std::deque<int> next{from};
        while (!next.empty() && !cameFrom.count(to)) {
            const int p = next.front();
            next.pop_front();
            for (const int rule : rulesOf[p])
                for (const int q : peopleOf[rule])
                    if (cameFrom.emplace(q, std::pair{p, rule}).second)
                        next.push_back(q);
        }
        std::vector<int> chain;
        for (int p = to; cameFrom.count(p) && cameFrom[p].second >= 0; p = cameFrom[p].first)
            chain.push_back(cameFrom[p].second);
        std::reverse(chain.begin(), chain.end());
        return chain;
    }

    std::vector<int> Records(const std::vector<int>& people) const {
        std::vector<int> records;
        records.reserve(people.size());
        for (const int p : people)
            records.push_back(records_[p]);
        return records;
    }

private:
    const RuleSet& rules_;
    std::vector<int> records_;
    std::vector<int> teams_;    // -1 for a candidate
    std::vector<int> personOf_; // per record number, its person; -1 for none
    BoundRules bound_;
};

// Appends the items not yet in the list, keeping its order; this joins rule lists without repeats.
void Append(std::vector<int>& to, const std::vector<int>& more) {
    for (const int x : more)
        if (std::find(to.begin(), to.end(), x) == to.end())
            to.push_back(x);
}

} // namespace

std::vector<RuleConflict> FindConflicts(const RuleSet& rules, const RecommendSetting& setting) {
    const Play play(rules, setting);
    const BoundRules& bound = play.Bound();
    if (bound.Empty())
        return {};
    std::vector<RuleConflict> tooBig, tooMany, both, placed, noRoom;

    std::vector<bool> settled(bound.Groups(), false); // already named: not checked for room
    for (int g = 0; g < bound.Groups(); ++g) {
        if (bound.TogetherRules(g).empty())
            continue;
        const int size = static_cast<int>(bound.Members(g).size());
        // A together group needs one team for all its members: five joined people with TeamSize 4
        // give Needed 5, Available 4.
        if (size > setting.TeamSize) {
            settled[g] = true;
            tooBig.push_back({ConflictKind::TogetherBiggerThanTeam,
                              {bound.TogetherRules(g).begin(), bound.TogetherRules(g).end()},
                              play.Records(play.GroupPeople(g)),
                              {},
                              size,
                              setting.TeamSize});
        }
    }

    for (int a = 0; a < bound.ApartSets(); ++a) {
        // People are counted, not groups: an apart rule over four people with three teams gives
        // Needed 4, Available 3.
        const std::vector<int> people = play.PeopleOf(bound.ApartRule(a));
        if (static_cast<int>(people.size()) > setting.TeamCount)
            tooMany.push_back({ConflictKind::ApartMoreThanTeams,
                               {bound.ApartRule(a)},
                               play.Records(people),
                               {},
                               static_cast<int>(people.size()),
                               setting.TeamCount});
    }

    {
        std::vector<std::pair<int, int>> named; // (apart rule, group)
        // There is one conflict per apart rule and group, however many pairs of its members clash.
        // Its rules are the together chain linking the pair, followed by the apart rule.
        for (const BoundRules::Clash& clash : bound.Clashes()) {
            if (std::find(named.begin(), named.end(), std::pair{clash.ApartRule, clash.Group}) !=
                named.end())
                continue;
            named.emplace_back(clash.ApartRule, clash.Group);
            settled[clash.Group] = true;
            std::vector<int> chain = play.Chain(clash.First, clash.Second);
            chain.push_back(clash.ApartRule);
            both.push_back({ConflictKind::TogetherAndApart,
                            chain,
                            {play.Record(clash.First), play.Record(clash.Second)},
                            {},
                            0,
                            0});
        }
    }

    // The team each group is bound to by its placed people (its first placed member's).
    std::vector<int> anchorOf(bound.Groups(), -1);
    // Members follow the list order, where the placed come first, so the anchor is the group's
    // earliest placed member. A second placed member in another team gives one conflict and ends
    // that group's scan.
    for (int g = 0; g < bound.Groups(); ++g)
        for (const int p : bound.Members(g)) {
            if (!play.Placed(p))
                continue;
            if (anchorOf[g] < 0) {
                anchorOf[g] = p;
                continue;
            }
            const int first = anchorOf[g];
            if (play.Team(p) == play.Team(first))
                continue;
            settled[g] = true;
            placed.push_back(
                {ConflictKind::PlacementBreaksRule,
                 play.Chain(first, p),
                 {play.Record(first), play.Record(p)},
                 {{play.Record(first), play.Team(first)}, {play.Record(p), play.Team(p)}},
                 0,
                 0});
            break;
        }
    for (int a = 0; a < bound.ApartSets(); ++a) {
        const int rule = bound.ApartRule(a);
        const std::vector<int> people = play.PeopleOf(rule);
        // Gives the rule's first person in play who belongs to group g.
        const auto personIn = [&](int g) {
            return *std::find_if(people.begin(), people.end(),
                                 [&](int p) { return bound.GroupOf(p) == g; });
        };
        std::unordered_map<int, int> groupIn; // team: the first group of the rule placed there
        // Only anchored, unsettled groups take part. The first group seen in a team claims it, and
        // a later group anchored there is a conflict, reported once and then settled.
        for (const int g : bound.ApartGroups(a)) {
            if (anchorOf[g] < 0 || settled[g])
                continue;
            const int team = play.Team(anchorOf[g]);
            const auto [there, isNew] = groupIn.emplace(team, g);
            if (isNew)
                continue;
            const int h = there->second;
            const int y = personIn(h);
            const int x = personIn(g);
            // The chain runs from each anchor to its group's person in the rule and ends with the
            // apart rule. For example, Y placed in team 1 and X joined by a together rule to Z,
            // also in team 1, give [that rule, apart rule], with Placed (Y, 1) and (Z, 1).
            std::vector<int> chain = play.Chain(anchorOf[h], y);
            Append(chain, play.Chain(anchorOf[g], x));
            chain.push_back(rule);
            settled[g] = true;
            placed.push_back({ConflictKind::PlacementBreaksRule,
                              chain,
                              {play.Record(y), play.Record(x)},
                              {{play.Record(anchorOf[h]), team}, {play.Record(anchorOf[g]), team}},
                              0,
                              0});
        }
    }

    // Places left per team are TeamSize less its placed people, never below 0. Placements outside
    // 0..TeamCount-1 are ignored, and a negative TeamCount gives no teams.
    std::vector<int> room(static_cast<std::size_t>(std::max(setting.TeamCount, 0)),
                          setting.TeamSize);
    for (const PlacedPerson& person : setting.Placed)
        if (person.Team >= 0 && person.Team < setting.TeamCount)
            room[person.Team] = std::max(0, room[person.Team] - 1);
    // For example, teams of 4 holding 2, 3 and 4 placed people leave 2, 1 and 0, so roomiest is 2.
    const int roomiest = room.empty() ? 0 : *std::max_element(room.begin(), room.end());
    std::vector<std::vector<int>> joining(room.size()); // per team, the groups bound to it
    for (int g = 0; g < bound.Groups(); ++g) {
        if (bound.TogetherRules(g).empty() || settled[g])
            continue;
        // An anchored group is checked against its own team below; a group anchored to a team
        // outside the range is not checked for room.
        if (anchorOf[g] >= 0) {
            const int team = play.Team(anchorOf[g]);
            if (team >= 0 && team < setting.TeamCount)
                joining[team].push_back(g);
            continue;
        }
        const int size = static_cast<int>(bound.Members(g).size());
        // An unanchored group must fit whole in one team: three people with roomiest 2 give Needed
        // 3, Available 2.
        if (size > roomiest)
            noRoom.push_back({ConflictKind::NoRoomForTogether,
                              {bound.TogetherRules(g).begin(), bound.TogetherRules(g).end()},
                              play.Records(play.GroupPeople(g)),
                              {},
                              size,
                              roomiest});
    }
    // All groups bound to a team share its room, and only their unplaced people need places: with
    // room 1, two groups each bringing one unplaced person give Needed 2, Available 1. Groups with
    // placed people in two teams were settled above, so every Placed entry here is in team t.
    for (std::size_t t = 0; t < joining.size(); ++t) {
        RuleConflict conflict{ConflictKind::NoRoomForTogether, {}, {}, {}, 0, room[t]};
        for (const int g : joining[t]) {
            Append(conflict.Rules, {bound.TogetherRules(g).begin(), bound.TogetherRules(g).end()});
            for (const int p : play.GroupPeople(g)) {
                if (play.Placed(p))
                    conflict.Placed.push_back({play.Record(p), play.Team(p)});
                else
                    conflict.People.push_back(play.Record(p));
            }
        }
        conflict.Needed = static_cast<int>(conflict.People.size());
        if (conflict.Needed > conflict.Available)
            noRoom.push_back(std::move(conflict));
    }

    std::vector<RuleConflict> all;
    // Conflicts come out grouped by kind in this order, and within a kind in the order found.
    for (auto* kind : {&tooBig, &tooMany, &both, &placed, &noRoom})
        all.insert(all.end(), kind->begin(), kind->end());
    return all;
}

namespace {

// "Lee, Ann", "Lee, Ann and Kim, Bo", "Lee, Ann; Kim, Bo and Sun, Li".
std::string ListOf(const std::vector<int>& records, const PersonNames& names) {
    std::string text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Each name holds a comma, so names are separated by "; " and the last one by " and ".
        if (i > 0)
            text += i + 1 == records.size() ? " and " : "; ";
        text += names.NameOf(records[i]);
    }
    return text;
}

std::string RulesInWords(const std::vector<int>& indexes, const RuleSet& rules,
                         const PersonNames& names, RuleKind kind) {
    std::string text;
    // Only rules of the asked kind are worded, so a conflict's together and apart rules can be
    // named in separate brackets.
    for (const int r : indexes) {
        if (rules[r].Kind != kind)
            continue;
        if (!text.empty())
            text += ", ";
        text += RuleText(rules[r], names);
    }
    return text;
}

std::string TeamWord(int team) {
    // Teams count from 0 in the code and from 1 in text, so team 0 reads "team 1".
    return "team " + std::to_string(team + 1);
}

} // namespace

std::string ConflictText(const RuleConflict& c, const RuleSet& rules, const PersonNames& names) {
    const std::string together = RulesInWords(c.Rules, rules, names, RuleKind::Together);
    const std::string apart = RulesInWords(c.Rules, rules, names, RuleKind::Apart);
    const std::string people = ListOf(c.People, names);
    switch (c.Kind) {
    case ConflictKind::TogetherBiggerThanTeam:
        return people + " are kept together (" + together + "), which takes a team of " +
               std::to_string(c.Needed) + ", and the teams have " + std::to_string(c.Available) +
               (c.Available == 1 ? " place." : " places.");
    case ConflictKind::ApartMoreThanTeams:
        return people + " are kept apart (" + apart + "), which takes " + std::to_string(c.Needed) +
               " teams, and there " +
               (c.Available == 1 ? std::string("is 1.")
                                 : "are " + std::to_string(c.Available) + ".");
    case ConflictKind::TogetherAndApart:
        return people + " are kept together (" + together + ") and kept apart (" + apart + ").";
    case ConflictKind::PlacementBreaksRule: {
        // With no apart rule among its rules, the conflict came from a group whose placed people
        // sit in two teams, and Placed holds those two.
        if (apart.empty()) {
            const PlacedPerson& a = c.Placed.at(0);
            const PlacedPerson& b = c.Placed.at(1);
            return people + " are kept together (" + together + "), but " + names.NameOf(a.Record) +
                   " is placed in " + TeamWord(a.Team) + " and " + names.NameOf(b.Record) + " in " +
                   TeamWord(b.Team) + ".";
        }
        // Otherwise Placed holds the anchors of y's group and x's group, in that order.
        const PlacedPerson& anchorY = c.Placed.at(0);
        const PlacedPerson& anchorX = c.Placed.at(1);
        const auto side = [&](int person, const PlacedPerson& anchor) {
            if (person == anchor.Record)
                return names.NameOf(person) + " is placed in " + TeamWord(anchor.Team);
            return names.NameOf(person) + " must join " + names.NameOf(anchor.Record) +
                   ", placed in " + TeamWord(anchor.Team);
        };
        const int y = c.People.at(0);
        const int x = c.People.at(1);
        // When both are placed themselves, the plain wording is used. Otherwise a side that is not
        // its own anchor reads, for example, "Kim, Bo must join Sun, Li, placed in team 2".
        if (y == anchorY.Record && x == anchorX.Record)
            return people + " are kept apart (" + apart + "), but both are placed in " +
                   TeamWord(anchorY.Team) + ".";
        return people + " are kept apart (" + apart + "), but " + side(y, anchorY) + ", and " +
               side(x, anchorX) + " (" + together + ").";
    }
    case ConflictKind::NoRoomForTogether: {
        // No placed people means a group anchored nowhere that is bigger than the roomiest team.
        if (c.Placed.empty())
            return people + " are kept together (" + together + "), which takes " +
                   std::to_string(c.Needed) + " places in one team, and no team has more than " +
                   std::to_string(c.Available) + " left.";
        std::vector<int> anchors;
        for (const PlacedPerson& p : c.Placed)
            anchors.push_back(p.Record);
        // Every Placed entry is in the same team, so the first one names it.
        const std::string where = TeamWord(c.Placed.front().Team);
        return people + " must join " + ListOf(anchors, names) + " in " + where + " (" + together +
               "), and " + where +
               (c.Available == 0 ? std::string(" is full.")
                                 : " has room for " + std::to_string(c.Available) + " more, not " +
                                       std::to_string(c.Needed) + ".");
    }
    }
    return {};
}

std::string ConflictsMessage(const std::vector<RuleConflict>& conflicts, const RuleSet& rules,
                             const PersonNames& names) {
    std::string text = "The rules cannot all be met, so no teams were recommended:";
    // The message has one line per conflict after the heading, in the order given.
    for (const RuleConflict& conflict : conflicts)
        text += "\n" + ConflictText(conflict, rules, names);
    return text;
}

} // namespace qc
