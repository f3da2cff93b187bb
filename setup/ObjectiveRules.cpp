#include "setup/ObjectiveRules.h"

namespace qc {
namespace {

// The smallest whole number that, times `by`, holds n.
int CeilDiv(int n, int by) {
    if (by <= 0)
        return 0;
    int q = n / by;
    if (q * by < n)
        ++q;
    return q;
}

} // namespace

TeamShape ShapeFor(const Objective& o, int n) {
    if (o.OnePerson)
        return {1, 1};
    if (o.Single)
        return {1, NumberOf(o.OneTeamOf)};
    if (o.Some)
        return {NumberOf(o.SomeAmountTeamsDesired), NumberOf(o.SomePeoplePerTeam)};
    if (o.ByAmountTeams) {
        const int teams = NumberOf(o.AmountTeamsDesired);
        return {teams, CeilDiv(n, teams)};
    }
    const int size = NumberOf(o.PeoplePerTeam);
    return {CeilDiv(n, size), size};
}

std::string DescriptionFor(const Objective& o, TeamShape shape) {
    const std::string tail = " possible, based on my custom requirements";
    if (o.OnePerson)
        return "To determine the best employee possible, based on my custom requirements";
    if (o.Single)
        return "To determine the best team of " + std::to_string(shape.TeamSize) + tail;
    if (o.Some)
        return "To determine the best " + std::to_string(shape.TeamCount) + " teams of " +
               std::to_string(shape.TeamSize) + tail;
    if (o.ByAmountTeams)
        return "To determine the best " + std::to_string(shape.TeamCount) + " teams" + tail;
    return "To determine the best teams of " + std::to_string(shape.TeamSize) + tail;
}

} // namespace qc
