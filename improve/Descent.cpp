#include "improve/Descent.h"

namespace qc::improve {

Descent::Descent(TeamModel& model, Budget& budget)
    : model_(model), budget_(budget), queued_(model.Persons().size(), false),
      leaving_(model.Persons().size(), 0), welcomesWeight_(model.Width()),
      ownWeight_(model.Width()) {}

bool Descent::Run(double& rise) {
    // The leaving terms of the teams as they stand: the annealing may have moved everyone.
    for (std::size_t t = 0; t < model_.Teams().size(); ++t)
        RefreshLeaving(static_cast<int>(t));
    for (;;) {
        const std::uint64_t swaps = swaps_;
        std::vector<int> waiting;
        const std::vector<int>& movable = model_.Movable();
        for (auto it = movable.rbegin(); it != movable.rend(); ++it)
            Queue(*it, waiting);
        if (!Descend(waiting, rise))
            return false;
        if (swaps_ == swaps)
            return true;
    }
}

// Descends until no swap of the people waiting to be looked at raises the sum: after a
// swap, the members of both teams are looked at again.
bool Descent::Descend(std::vector<int>& waiting, double& rise) {
    while (!waiting.empty()) {
        if (budget_.MustEnd())
            return false;
        const int x = waiting.back();
        waiting.pop_back();
        queued_[x] = false;
        const auto [y, gain] = BestPartner(x);
        if (y < 0 || !model_.Gains(x, y))
            continue;
        const int teamX = model_.Persons()[x].team;
        const int teamY = model_.Persons()[y].team;
        Swap(x, y);
        ++swaps_;
        rise += gain;
        for (const int t : {teamX, teamY})
            for (const int p : model_.Teams()[t].movable)
                Queue(p, waiting);
        // Someone whose best partner was in either team may now do better there: the
        // next full pass finds them.
    }
    return true;
}

void Descent::Queue(int p, std::vector<int>& waiting) {
    if (!queued_[p]) {
        queued_[p] = true;
        waiting.push_back(p);
    }
}

// The movable person of another team whose swap with x raises the sum most by the
// estimates, and that estimate; -1 when none raises it.
//
// With w and o a person's welcomes and own levels, s = w . o, SW and SO a team's sums,
// k its pair weight and r its required weight: x leaving team a for y changes a's P by
// leaving(x) + w_y . (SO_a - o_x) + o_y . (SW_a - w_x), where leaving(x) =
// 2 s_x - (SW_a . o_x + w_x . SO_a), and likewise b's with x and y the other way round.
// Gathering the terms in y, the gain of the swap is
//   w_y . welcomesWeight + o_y . ownWeight + k_b leaving(y) + (r_a - r_b) R_y + base
// with welcomesWeight = k_a (SO_a - o_x) - k_b o_x, ownWeight = k_a (SW_a - w_x) - k_b w_x
// and base = k_a leaving(x) + (r_b - r_a) R_x + k_b (SW_b . o_x + w_x . SO_b), all of
// which depend on x and team b alone: each candidate y costs two dot products. The
// bench, with k = r = 0, needs no case of its own.
std::pair<int, double> Descent::BestPartner(int x) {
    const std::size_t width = model_.Width();
    const TeamModel::Person& px = model_.Persons()[x];
    const TeamModel::Team& a = model_.Teams()[px.team];
    const double* welcomesX = model_.WelcomesEstimate(x);
    const double* ownX = model_.OwnEstimate(x);
    const double requiredX = static_cast<double>(model_.Required(x));
    double best = 0;
    int bestY = -1;
    for (int teamB : model_.PartnerTeams(x)) {
        if (teamB == px.team)
            continue;
        const TeamModel::Team& b = model_.Teams()[teamB];
        for (std::size_t d = 0; d < width; ++d) {
            welcomesWeight_[d] =
                a.pairWeight * (a.ownEstimate[d] - ownX[d]) - b.pairWeight * ownX[d];
            ownWeight_[d] =
                a.pairWeight * (a.welcomesEstimate[d] - welcomesX[d]) - b.pairWeight * welcomesX[d];
        }
        const double base = a.pairWeight * leaving_[x] +
                            (b.requiredWeight - a.requiredWeight) * requiredX +
                            b.pairWeight * model_.TouchEstimate(b, x);
        const double weightOfRequiredY = a.requiredWeight - b.requiredWeight;
        budget_.Spend(b.movable.size());
        for (int y : b.movable) {
            const double gain = Dot(model_.WelcomesEstimate(y), welcomesWeight_.data(), width) +
                                Dot(model_.OwnEstimate(y), ownWeight_.data(), width) +
                                b.pairWeight * leaving_[y] +
                                weightOfRequiredY * static_cast<double>(model_.Required(y)) + base;
            if (gain > best && model_.Allowed(x, y)) {
                best = gain;
                bestY = y;
            }
        }
    }
    return {bestY, best};
}

void Descent::Swap(int x, int y) {
    model_.Swap(x, y);
    RefreshLeaving(model_.Persons()[x].team);
    RefreshLeaving(model_.Persons()[y].team);
}

// The leaving terms of a team's movable members; on the bench a leaving term weighs nothing.
void Descent::RefreshLeaving(int t) {
    if (t == model_.Bench())
        return;
    const TeamModel::Team& team = model_.Teams()[t];
    for (int p : team.movable)
        leaving_[p] = 2 * static_cast<double>(model_.Self(p)) - model_.TouchEstimate(team, p);
}

} // namespace qc::improve
