/*
 * Works out the points each placed member should expect, and the average a random placement should
 * give, without sampling, then turns them into gains. A ScoreTable gives each person a welcomes,
 * an own and a required score per attribute. Team and pool sums of these stand in for sums over
 * pairs. Member points come team by team through ExpectedSlotPoints and ExpectedTeamPoints, and
 * the baseline comes from pool-wide means. ExpectedTeamGains sets each team's mean against the
 * baseline through GainOfMean.
 */
#include "simulator/Expected.h"

#include "simulator/Scores.h"

#include <algorithm>
#include <cmath>

namespace qc {
namespace {

WideSum RequiredSum(const ScoreTable& scores, std::size_t p) {
    WideSum sum = 0;
    for (std::size_t d = 0; d < scores.Width(); ++d)
        sum += scores.Required(p)[d];
    return sum;
}

} // namespace

std::vector<double> ExpectedTeamPoints(const SimulationInput& input,
                                       const std::vector<std::uint8_t>& defined,
                                       std::span<const ProfileRecord* const> members) {
    const ScoreTable scores(input, defined, members);
    const std::size_t n = members.size();
    const auto width = static_cast<long double>(defined.size());
    // A member's interactions with the others are their welcomes against the others' own
    // levels and the other way round: from the team's sums, so that a team of thousands
    // costs as many steps as members, not as pairs.
    std::vector<WideSum> welcomesSum(scores.Width(), 0), ownSum(scores.Width(), 0);
    // One pass over the team builds per-attribute sums; each member's teammate terms are then
    // these sums minus that member's own share.
    for (std::size_t m = 0; m < n; ++m)
        for (std::size_t d = 0; d < scores.Width(); ++d) {
            welcomesSum[d] += scores.Welcomes(m)[d];
            ownSum[d] += scores.Own(m)[d];
        }
    std::vector<double> points(n, 0.0);
    for (std::size_t m = 0; m < n; ++m) {
        const long double required = static_cast<long double>(RequiredSum(scores, m));
        long double expected = 0;
        if (n > 1) {
            WideSum interactions = 0;
            // For member m this adds m's welcomes times the teammates' own, plus the teammates'
            // welcomes times m's own. With one attribute, welcomes 2, 1, 3 and own 1, 4, 0, member
            // 0 gets 2 x (5 - 1) + (6 - 2) x 1 = 12, the same as 2x4 + 2x0 + 1x1 + 3x1 over the
            // pairs.
            for (std::size_t d = 0; d < scores.Width(); ++d)
                interactions += scores.Welcomes(m)[d] * (ownSum[d] - scores.Own(m)[d]) +
                                (welcomesSum[d] - scores.Welcomes(m)[d]) * scores.Own(m)[d];
            // Dividing by n - 1 averages over teammates. The events left after twice
            // InteractionRounds go to the requirement score, and dividing by the attribute count
            // turns both into per-attribute means.
            expected = (InteractionRounds * static_cast<long double>(interactions) /
                            static_cast<long double>(n - 1) +
                        (EventsPerMember - 2 * InteractionRounds) * required) /
                       width;
        } else {
            // A lone member has no teammates, so every event counts toward the requirement score.
            expected = EventsPerMember * required / width;
        }
        points[m] = static_cast<double>(expected);
    }
    return points;
}

std::vector<double> ExpectedSlotPoints(const SimulationInput& input,
                                       const std::vector<std::uint8_t>& defined, int slots,
                                       const std::function<const ProfileRecord*(int)>& at) {
    std::vector<const ProfileRecord*> members;
    std::vector<int> taken;
    // at is asked once per place, in order. Only the occupied places form the team, and taken
    // remembers where each member sat, so points go back to their slot and empty slots stay at 0.
    for (int s = 0; s < slots; ++s)
        if (const ProfileRecord* member = at(s)) {
            members.push_back(member);
            taken.push_back(s);
        }
    const std::vector<double> team = ExpectedTeamPoints(input, defined, members);
    std::vector<double> points(static_cast<std::size_t>(slots), 0.0);
    for (std::size_t m = 0; m < members.size(); ++m)
        points[taken[m]] = team[m];
    return points;
}

namespace {

// These are pointers into input.BaselinePool, so the result can only be used while input lives.
std::vector<const ProfileRecord*> InPlayOf(const SimulationInput& input) {
    std::vector<const ProfileRecord*> pool;
    pool.reserve(input.BaselinePool.size());
    for (const ProfileRecord& person : input.BaselinePool)
        pool.push_back(&person);
    return pool;
}

std::vector<std::vector<double>> MemberPointsOf(const SimulationInput& input,
                                                const TeamPlaces& places) {
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    if (defined.empty())
        return {};
    std::vector<std::vector<double>> points(
        static_cast<std::size_t>(places.Teams()),
        std::vector<double>(static_cast<std::size_t>(places.Slots()), 0.0));
    for (int t = 0; t < places.Teams(); ++t)
        points[t] = ExpectedSlotPoints(input, defined, places.Slots(), [&](int s) {
            return places.Occupied(t, s) ? &places.At(t, s) : nullptr;
        });
    return points;
}

} // namespace

std::vector<std::vector<double>> ExpectedMemberPoints(const SimulationInput& input) {
    return MemberPointsOf(input, TeamPlaces(input.Teams));
}

std::optional<double> ExpectedBaseline(const SimulationInput& input) {
    const std::vector<const ProfileRecord*> pool = InPlayOf(input);
    return ExpectedBaseline(input, input.Teams, pool);
}

std::optional<double> ExpectedBaseline(const SimulationInput& scoring, const TeamState& teams,
                                       std::span<const ProfileRecord* const> pool) {
    const std::vector<std::uint8_t> defined = DefinedAttributes(scoring.Attributes);
    const TeamPlaces places(teams);
    const long long teamCount = places.Teams();
    const long long teamSize = places.Slots();
    const auto people = static_cast<long long>(pool.size());
    // Only as many people as the teams hold are seated: with 2 teams of 4, 7 people seat 7 and 10
    // seat 8. A team count or size of zero seats nobody, which returns none before any division by
    // seated.
    const long long seated = std::min(people, teamCount * teamSize);
    if (defined.empty() || seated == 0)
        return std::nullopt;

    const ScoreTable scores(scoring, defined, pool);
    const std::size_t width = scores.Width();
    // A random team's ordered pairs of distinct members are every ordered pair of distinct
    // people equally likely, so one mean over all such pairs serves every team.
    std::vector<WideSum> welcomes(width, 0), own(width, 0);
    // across sums welcomes times own over every ordered pair, self pairs included; selves collects
    // the self pairs so that they can be taken out.
    WideSum selves = 0, required = 0;
    for (std::size_t p = 0; p < pool.size(); ++p) {
        for (std::size_t d = 0; d < width; ++d) {
            welcomes[d] += scores.Welcomes(p)[d];
            own[d] += scores.Own(p)[d];
        }
        selves += Dot(scores.Welcomes(p), scores.Own(p), width);
        required += RequiredSum(scores, p);
    }
    const long double w = static_cast<long double>(width);
    const long double meanRequired =
        static_cast<long double>(required) / static_cast<long double>(people) / w;
    long double meanPair = 0;
    if (people > 1) {
        long double across = 0;
        for (std::size_t d = 0; d < width; ++d)
            across += static_cast<long double>(welcomes[d]) * static_cast<long double>(own[d]);
        meanPair = (across - static_cast<long double>(selves)) /
                   (static_cast<long double>(people) * static_cast<long double>(people - 1)) / w;
    }
    // The placements fill the teams in order: whole teams, then the people left over.
    auto memberOfTeamOf = [&](long long size) -> long double {
        // A member's interaction term averages both directions of a pair, hence twice meanPair. A
        // team of one falls to the lone-member formula.
        if (size > 1)
            return 2 * InteractionRounds * meanPair +
                   (EventsPerMember - 2 * InteractionRounds) * meanRequired;
        return EventsPerMember * meanRequired;
    };
    // With 7 seated into teams of 4, whole is 1 and rest is 3, so 4 people get the team-of-4
    // figure and 3 get the team-of-3 figure; the total is then averaged over the 7.
    const long long whole = seated / teamSize;
    const long long rest = seated % teamSize;
    const long double total =
        static_cast<long double>(whole * teamSize) * memberOfTeamOf(teamSize) +
        static_cast<long double>(rest) * memberOfTeamOf(rest);
    return static_cast<double>(total / static_cast<long double>(seated));
}

std::optional<double> ExpectedGain(const SimulationInput& input) {
    return ExpectedTeamGains(input).Overall;
}

ExpectedGains ExpectedTeamGains(const SimulationInput& input) {
    const std::vector<const ProfileRecord*> pool = InPlayOf(input);
    return ExpectedTeamGains(input, input.Teams, pool);
}

ExpectedGains ExpectedTeamGains(const SimulationInput& scoring, const TeamState& teams,
                                std::span<const ProfileRecord* const> inPlay) {
    const TeamPlaces places(teams);
    ExpectedGains gains;
    // Every team gets an entry, left empty, even when there is no baseline.
    gains.Teams.resize(static_cast<std::size_t>(places.Teams()));
    const std::optional<double> baseline = ExpectedBaseline(scoring, teams, inPlay);
    if (!baseline)
        return gains;
    const std::vector<std::vector<double>> points = MemberPointsOf(scoring, places);
    double sum = 0;
    int members = 0;
    for (std::size_t t = 0; t < points.size(); ++t) {
        double teamSum = 0;
        int teamMembers = 0;
        // Only occupied places count toward a team's size; empty ones hold 0 points and would
        // otherwise pull the mean down.
        for (std::size_t s = 0; s < points[t].size(); ++s)
            if (places.Occupied(static_cast<int>(t), static_cast<int>(s))) {
                teamSum += points[t][s];
                ++teamMembers;
            }
        gains.Teams[t] = GainOfMean(baseline, teamSum, teamMembers);
        sum += teamSum;
        members += teamMembers;
    }
    // The overall figure pools every member rather than averaging the team figures, so larger
    // teams weigh more.
    gains.Overall = GainOfMean(baseline, sum, members);
    return gains;
}

std::optional<double> GainOfMean(std::optional<double> baseline, double sum, int members) {
    // With no members the mean would divide by zero, so that case yields none.
    if (!baseline || members == 0)
        return std::nullopt;
    return GainOver(sum / members, *baseline);
}

} // namespace qc
