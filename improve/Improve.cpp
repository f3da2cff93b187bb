#include "improve/Improve.h"

#include "engine/Eligibility.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qc {
namespace {

using Clock = std::chrono::steady_clock;

// The sum of expected points, in units of 500 / (defined attributes), is the sum over
// teams of V = P / (n - 1) + R for a team of n >= 2 and V = 2R for a member alone, where P
// sums welcomes . own over ordered pairs of distinct members and R sums the members'
// requirement scores. With the team's sums of welcomes and of own levels,
// P = welcomes sum . own sum - the sum of each member's welcomes . own, so a swap's effect
// on V follows from the two teams' sums alone. The search ranks swaps by estimates in
// doubles (fast, and exact at the usual levels) and takes one only after checking it in
// exact integers.
class Improver {
public:
    Improver(SimulationInput& input, const std::vector<uint8_t>& defined,
             const std::vector<std::string>& structure)
        : grid_(input.Teams.TeamGrid), rule_(structure, input.PositionList),
          kinds_(static_cast<std::size_t>(rule_.Kinds())) {
        // The grid covers the shape's places, so the swaps may write through it.
        const TeamPlaces places(input.Teams);
        std::vector<const ProfileRecord*> people;
        for (int t = 0; t < places.Teams(); ++t)
            for (int s = 0; s < places.Slots(); ++s)
                if (places.Occupied(t, s)) {
                    people.push_back(&grid_.At(t, s));
                    persons_.push_back({t, s, rule_.IdOf(grid_.At(t, s).Position.Text()),
                                        grid_.Recommended(t, s)});
                }
        const ScoreTable scores(input, defined, people);
        width_ = scores.Width();
        const std::size_t count = people.size();
        welcomes_.resize(count * width_);
        own_.resize(count * width_);
        welcomesEstimate_.resize(count * width_);
        ownEstimate_.resize(count * width_);
        required_.resize(count);
        self_.resize(count);
        for (std::size_t p = 0; p < count; ++p) {
            WideSum required = 0;
            for (std::size_t d = 0; d < width_; ++d) {
                welcomes_[p * width_ + d] = scores.Welcomes(p)[d];
                own_[p * width_ + d] = scores.Own(p)[d];
                welcomesEstimate_[p * width_ + d] = static_cast<double>(scores.Welcomes(p)[d]);
                ownEstimate_[p * width_ + d] = static_cast<double>(scores.Own(p)[d]);
                required += scores.Required(p)[d];
            }
            required_[p] = required;
            self_[p] = Dot(Welcomes(p), Own(p), width_);
        }

        leaving_.resize(count);
        welcomesWeight_.resize(width_);
        ownWeight_.resize(width_);
        teams_.resize(static_cast<std::size_t>(places.Teams()));
        for (Team& team : teams_) {
            team.welcomes.assign(width_, 0);
            team.own.assign(width_, 0);
            team.welcomesEstimate.assign(width_, 0);
            team.ownEstimate.assign(width_, 0);
            team.held.assign(kinds_, 0);
        }
        for (std::size_t p = 0; p < count; ++p) {
            Team& team = teams_[persons_[p].team];
            ++team.members;
            if (persons_[p].movable)
                team.movable.push_back(static_cast<int>(p));
            if (persons_[p].id >= 0)
                ++team.held[persons_[p].id];
            for (std::size_t d = 0; d < width_; ++d) {
                team.welcomes[d] += Welcomes(p)[d];
                team.own[d] += Own(p)[d];
            }
        }
        for (std::size_t t = 0; t < teams_.size(); ++t) {
            Team& team = teams_[t];
            team.pairWeight = team.members > 1 ? 1.0 / (team.members - 1) : 0.0;
            team.requiredWeight = team.members > 1 ? 1.0 : 2.0;
            Refresh(static_cast<int>(t));
            if (!team.movable.empty())
                (team.members > 1 ? several_ : alone_).push_back(static_cast<int>(t));
        }
        all_ = several_;
        all_.insert(all_.end(), alone_.begin(), alone_.end());
        std::ranges::sort(all_);
    }

    // Sweeps over the movable people, giving each the best swap there is, until a sweep
    // finds none or the time or the stop request ends the work.
    Improvement Run(const ImproveLimits& limits) {
        Improvement result;
        if (several_.empty())
            return result.Finished = true, result;
        const Clock::time_point deadline = Clock::now() + limits.Budget;
        for (;;) {
            bool swapped = false;
            for (std::size_t x = 0; x < persons_.size(); ++x) {
                if (!persons_[x].movable)
                    continue;
                if (Clock::now() >= deadline ||
                    (limits.Stop && limits.Stop->load(std::memory_order_relaxed)))
                    return result;
                const int y = BestPartner(static_cast<int>(x));
                if (y >= 0 && Gains(static_cast<int>(x), y)) {
                    Swap(static_cast<int>(x), y);
                    ++result.Swaps;
                    swapped = true;
                }
            }
            if (!swapped)
                return result.Finished = true, result;
        }
    }

private:
    struct Person {
        int team;
        int slot;
        int id; // structure position id, or -1
        bool movable;
    };
    struct Team {
        int members = 0;
        double pairWeight = 0;     // 1 / (n - 1) in a team of several
        double requiredWeight = 0; // 1 in a team of several, 2 alone
        std::vector<int> movable;  // people, by index
        // The sums over the members of their welcomes and own levels, and the same as
        // doubles for the estimates.
        std::vector<WideSum> welcomes, own;
        std::vector<double> welcomesEstimate, ownEstimate;
        std::vector<int> held; // per structure position
    };

    const std::int64_t* Welcomes(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* Own(std::size_t p) const { return &own_[p * width_]; }
    const double* WelcomesEstimate(std::size_t p) const { return &welcomesEstimate_[p * width_]; }
    const double* OwnEstimate(std::size_t p) const { return &ownEstimate_[p * width_]; }

    // How person p and the members of a team act on each other: the team's welcomes sum .
    // p's own levels + p's welcomes . the team's own sum, estimated in doubles.
    double TouchEstimate(const Team& team, std::size_t p) const {
        return Dot(team.welcomesEstimate.data(), OwnEstimate(p), width_) +
               Dot(WelcomesEstimate(p), team.ownEstimate.data(), width_);
    }
    WideSum Touch(const Team& team, std::size_t p) const {
        WideSum sum = 0;
        for (std::size_t d = 0; d < width_; ++d)
            sum += team.welcomes[d] * Own(p)[d] + Welcomes(p)[d] * team.own[d];
        return sum;
    }

    // The estimates of a team's sums, and its members' leaving terms, after it changed.
    void Refresh(int t) {
        Team& team = teams_[t];
        for (std::size_t d = 0; d < width_; ++d) {
            team.welcomesEstimate[d] = static_cast<double>(team.welcomes[d]);
            team.ownEstimate[d] = static_cast<double>(team.own[d]);
        }
        for (int p : team.movable)
            leaving_[p] = 2 * static_cast<double>(self_[p]) - TouchEstimate(team, p);
    }

    bool Allowed(int x, int y) const {
        const Person& px = persons_[x];
        const Person& py = persons_[y];
        if (px.id == py.id)
            return true;
        const std::vector<int>& a = teams_[px.team].held;
        const std::vector<int>& b = teams_[py.team].held;
        const bool keepsA = rule_.Spare(a, px.id) || rule_.Lacks(a, py.id);
        const bool keepsB = rule_.Spare(b, py.id) || rule_.Lacks(b, px.id);
        return keepsA && keepsB;
    }

    // The movable person of another team whose swap with x raises the sum most by the
    // estimates, or -1 when none raises it.
    //
    // With w and o a person's welcomes and own levels, s = w . o, SW and SO a team's sums,
    // k its pair weight and r its required weight: x leaving team a for y changes a's P by
    // leaving(x) + w_y . (SO_a - o_x) + o_y . (SW_a - w_x), where leaving(x) =
    // 2 s_x - (SW_a . o_x + w_x . SO_a), and likewise b's with x and y the other way round.
    // Gathering the terms in y, the gain of the swap is
    //   w_y . welcomesWeight + o_y . ownWeight + k_b leaving(y) + (r_a - r_b) R_y + base
    // with welcomesWeight = k_a (SO_a - o_x) - k_b o_x, ownWeight = k_a (SW_a - w_x) - k_b w_x
    // and base = k_a leaving(x) + (r_b - r_a) R_x + k_b (SW_b . o_x + w_x . SO_b), all of
    // which depend on x and team b alone: each candidate y costs two dot products.
    int BestPartner(int x) {
        const Person& px = persons_[x];
        const Team& a = teams_[px.team];
        const double* welcomesX = WelcomesEstimate(x);
        const double* ownX = OwnEstimate(x);
        const double requiredX = static_cast<double>(required_[x]);
        double best = 0;
        int bestY = -1;
        for (int teamB : a.members > 1 ? all_ : several_) {
            if (teamB == px.team)
                continue;
            const Team& b = teams_[teamB];
            for (std::size_t d = 0; d < width_; ++d) {
                welcomesWeight_[d] =
                    a.pairWeight * (a.ownEstimate[d] - ownX[d]) - b.pairWeight * ownX[d];
                ownWeight_[d] = a.pairWeight * (a.welcomesEstimate[d] - welcomesX[d]) -
                                b.pairWeight * welcomesX[d];
            }
            const double base = a.pairWeight * leaving_[x] +
                                (b.requiredWeight - a.requiredWeight) * requiredX +
                                b.pairWeight * TouchEstimate(b, x);
            const double weightOfRequiredY = a.requiredWeight - b.requiredWeight;
            for (int y : b.movable) {
                const double gain = Dot(WelcomesEstimate(y), welcomesWeight_.data(), width_) +
                                    Dot(OwnEstimate(y), ownWeight_.data(), width_) +
                                    b.pairWeight * leaving_[y] +
                                    weightOfRequiredY * static_cast<double>(required_[y]) + base;
                if (gain > best && Allowed(x, y)) {
                    best = gain;
                    bestY = y;
                }
            }
        }
        return bestY;
    }

    // Whether swapping x and y raises the sum, in exact integers: the change of each
    // team's V, over the common denominator of their (n - 1)s.
    bool Gains(int x, int y) const {
        const Team& a = teams_[persons_[x].team];
        const Team& b = teams_[persons_[y].team];
        auto pairChange = [&](const Team& team, int out, int in) {
            WideSum change = 2 * self_[out] - Touch(team, out);
            for (std::size_t d = 0; d < width_; ++d)
                change += Welcomes(in)[d] * (team.own[d] - Own(out)[d]) +
                          Own(in)[d] * (team.welcomes[d] - Welcomes(out)[d]);
            return change;
        };
        const WideSum denominatorA = a.members > 1 ? a.members - 1 : 1;
        const WideSum denominatorB = b.members > 1 ? b.members - 1 : 1;
        const WideSum requiredChange = required_[y] - required_[x];
        const WideSum changeA = (a.members > 1 ? pairChange(a, x, y) : 0) +
                                (a.members > 1 ? 1 : 2) * denominatorA * requiredChange;
        const WideSum changeB = (b.members > 1 ? pairChange(b, y, x) : 0) -
                                (b.members > 1 ? 1 : 2) * denominatorB * requiredChange;
        return changeA * denominatorB + changeB * denominatorA > 0;
    }

    void Swap(int x, int y) {
        Person& px = persons_[x];
        Person& py = persons_[y];
        Team& a = teams_[px.team];
        Team& b = teams_[py.team];
        for (std::size_t d = 0; d < width_; ++d) {
            const WideSum welcomes = static_cast<WideSum>(Welcomes(y)[d]) - Welcomes(x)[d];
            const WideSum own = static_cast<WideSum>(Own(y)[d]) - Own(x)[d];
            a.welcomes[d] += welcomes;
            a.own[d] += own;
            b.welcomes[d] -= welcomes;
            b.own[d] -= own;
        }
        if (px.id >= 0)
            --a.held[px.id], ++b.held[px.id];
        if (py.id >= 0)
            --b.held[py.id], ++a.held[py.id];
        std::replace(a.movable.begin(), a.movable.end(), x, y);
        std::replace(b.movable.begin(), b.movable.end(), y, x);
        std::swap(grid_.At(px.team, px.slot), grid_.At(py.team, py.slot));
        std::swap(px.team, py.team);
        std::swap(px.slot, py.slot);
        Refresh(px.team);
        Refresh(py.team);
    }

    TeamGrid& grid_;
    StructureRule rule_;
    std::size_t kinds_;
    std::size_t width_ = 0;
    std::vector<Person> persons_;
    // Per person, width_ apiece: welcomes and own levels exactly, and as doubles for the
    // estimates.
    std::vector<std::int64_t> welcomes_, own_;
    std::vector<double> welcomesEstimate_, ownEstimate_;
    std::vector<WideSum> required_, self_; // per person: the requirement scores' sum, w . o
    std::vector<double> leaving_;          // per movable person, estimated (see BestPartner)
    std::vector<Team> teams_;
    std::vector<int> several_, alone_, all_;
    // BestPartner's weights of a candidate's welcomes and own levels, kept between calls.
    std::vector<double> welcomesWeight_, ownWeight_;
};

// A gain as the report shows it, or to a tenth where that is what tells two apart.
std::string GainShown(std::optional<double> gain, bool tenths) {
    if (!gain)
        return GainText(std::nullopt) + "%";
    if (!tenths)
        return GainText(RoundHalfAway(static_cast<float>(*gain))) + "%";
    const double tenth = std::round(*gain * 10) / 10;
    char text[64];
    std::snprintf(text, sizeof text, "%s%.1f%%", tenth > 0 ? "+" : "", tenth == 0 ? 0.0 : tenth);
    return text;
}

} // namespace

std::string ImprovementMessage(const Improvement& improvement) {
    const std::optional<double>& before = improvement.GainBefore;
    const std::optional<double>& after = improvement.GainAfter;
    if (improvement.Swaps == 0)
        return "No swap of people between teams raises the expected gain of " +
               GainShown(before, false) + ".";
    const bool tenths =
        before && after &&
        RoundHalfAway(static_cast<float>(*before)) == RoundHalfAway(static_cast<float>(*after));
    return "Improved the expected gain from " + GainShown(before, tenths) + " to " +
           GainShown(after, tenths) + ".";
}

Improvement ImproveTeams(SimulationInput& input, const std::vector<std::string>& structure,
                         const ImproveLimits& limits) {
    Improvement result;
    result.GainBefore = ExpectedGain(input);
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    if (defined.empty()) {
        result.GainAfter = result.GainBefore;
        result.Finished = true;
        return result;
    }
    Improver improver(input, defined, structure);
    const Improvement run = improver.Run(limits);
    result.Swaps = run.Swaps;
    result.Finished = run.Finished;
    result.GainAfter = ExpectedGain(input);
    return result;
}

} // namespace qc
