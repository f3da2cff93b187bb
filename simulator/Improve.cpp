#include "simulator/Improve.h"

#include "engine/Eligibility.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qc {
namespace {

using Wide = __int128;
using Clock = std::chrono::steady_clock;

// The sum of expected points, in units of 500 / (defined attributes), is the sum over
// teams of V = P / (n - 1) + R for a team of n >= 2 and V = 2R for a member alone, where P
// sums welcomes . own over ordered pairs of distinct members and R sums the members'
// requirement scores. With the team's sums SW and SO of welcomes and own levels,
// P = SW . SO - sum of each member's welcomes . own, so a swap's effect on V follows from
// the two teams' sums alone. The search ranks swaps in doubles (fast, and exact at the
// usual levels) and takes one only after checking it in exact integers.
class Improver {
public:
    Improver(SimulationInput& input, const std::vector<uint8_t>& defined,
             const std::vector<std::string>& structure)
        : grid_(input.Teams.TeamGrid), rule_(structure, input.PositionList),
          kinds_(static_cast<std::size_t>(rule_.Kinds())) {
        const int teamCount = std::clamp<int>(input.Teams.TeamCount, 0, grid_.Teams());
        const int teamSize = std::clamp<int>(input.Teams.TeamSize, 0, grid_.Slots());
        std::vector<const ProfileRecord*> people;
        for (int t = 0; t < teamCount; ++t)
            for (int s = 0; s < teamSize; ++s)
                if (grid_.At(t, s).Occupied()) {
                    people.push_back(&grid_.At(t, s));
                    persons_.push_back({t, s, rule_.IdOf(grid_.At(t, s).Position.Text()),
                                        grid_.Recommended(t, s)});
                }
        const ScoreTable scores(input, defined, people);
        width_ = scores.Width();
        const std::size_t count = people.size();
        welcomes_.resize(count * width_);
        own_.resize(count * width_);
        welcomesD_.resize(count * width_);
        ownD_.resize(count * width_);
        required_.resize(count);
        self_.resize(count);
        for (std::size_t p = 0; p < count; ++p) {
            Wide required = 0;
            for (std::size_t d = 0; d < width_; ++d) {
                welcomes_[p * width_ + d] = scores.Welcomes(p)[d];
                own_[p * width_ + d] = scores.Own(p)[d];
                welcomesD_[p * width_ + d] = static_cast<double>(scores.Welcomes(p)[d]);
                ownD_[p * width_ + d] = static_cast<double>(scores.Own(p)[d]);
                required += scores.Required(p)[d];
            }
            required_[p] = required;
            self_[p] = Dot(W(p), O(p));
        }

        leaving_.resize(count);
        queryW_.resize(width_);
        queryO_.resize(width_);
        teams_.resize(static_cast<std::size_t>(teamCount));
        for (Team& team : teams_) {
            team.welcomes.assign(width_, 0);
            team.own.assign(width_, 0);
            team.welcomesD.assign(width_, 0);
            team.ownD.assign(width_, 0);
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
                team.welcomes[d] += welcomes_[p * width_ + d];
                team.own[d] += own_[p * width_ + d];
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
        std::vector<Wide> welcomes, own;
        std::vector<double> welcomesD, ownD;
        std::vector<int> held; // per structure position
    };

    const std::int64_t* W(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* O(std::size_t p) const { return &own_[p * width_]; }
    const double* WD(std::size_t p) const { return &welcomesD_[p * width_]; }
    const double* OD(std::size_t p) const { return &ownD_[p * width_]; }

    Wide Dot(const std::int64_t* a, const std::int64_t* b) const {
        Wide sum = 0;
        for (std::size_t d = 0; d < width_; ++d)
            sum += static_cast<Wide>(a[d]) * b[d];
        return sum;
    }
    double DotD(const double* a, const double* b) const {
        double sum = 0;
        for (std::size_t d = 0; d < width_; ++d)
            sum += a[d] * b[d];
        return sum;
    }
    // SW . O_p + W_p . SO of the team, in doubles.
    double Touch(const Team& team, std::size_t p) const {
        return DotD(team.welcomesD.data(), OD(p)) + DotD(WD(p), team.ownD.data());
    }
    Wide TouchExact(const Team& team, std::size_t p) const {
        Wide sum = 0;
        for (std::size_t d = 0; d < width_; ++d)
            sum += team.welcomes[d] * O(p)[d] + W(p)[d] * team.own[d];
        return sum;
    }

    // The doubles of a team's sums, and the members' own-team terms, after it changed.
    void Refresh(int t) {
        Team& team = teams_[t];
        for (std::size_t d = 0; d < width_; ++d) {
            team.welcomesD[d] = static_cast<double>(team.welcomes[d]);
            team.ownD[d] = static_cast<double>(team.own[d]);
        }
        for (int p : team.movable)
            leaving_[p] = 2 * static_cast<double>(self_[p]) - Touch(team, p);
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
    // doubles, or -1 when none raises it.
    int BestPartner(int x) {
        const Person& px = persons_[x];
        const Team& a = teams_[px.team];
        const double rx = static_cast<double>(required_[x]);
        double best = 0;
        int bestY = -1;
        std::vector<double>& qW = queryW_;
        std::vector<double>& qO = queryO_;
        for (int b : a.members > 1 ? all_ : several_) {
            if (b == px.team)
                continue;
            const Team& tb = teams_[b];
            for (std::size_t d = 0; d < width_; ++d) {
                qW[d] = a.pairWeight * (a.ownD[d] - OD(x)[d]) - tb.pairWeight * OD(x)[d];
                qO[d] = a.pairWeight * (a.welcomesD[d] - WD(x)[d]) - tb.pairWeight * WD(x)[d];
            }
            const double base = a.pairWeight * leaving_[x] +
                                (tb.requiredWeight - a.requiredWeight) * rx +
                                tb.pairWeight * Touch(tb, x);
            const double weightY = a.requiredWeight - tb.requiredWeight;
            for (int y : tb.movable) {
                const double gain = DotD(WD(y), qW.data()) + DotD(OD(y), qO.data()) +
                                    tb.pairWeight * leaving_[y] +
                                    weightY * static_cast<double>(required_[y]) + base;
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
            Wide change = 2 * self_[out] - TouchExact(team, out);
            for (std::size_t d = 0; d < width_; ++d)
                change += W(in)[d] * (team.own[d] - O(out)[d]) +
                          O(in)[d] * (team.welcomes[d] - W(out)[d]);
            return change;
        };
        const Wide da = a.members > 1 ? a.members - 1 : 1;
        const Wide db = b.members > 1 ? b.members - 1 : 1;
        const Wide requiredChange = required_[y] - required_[x];
        const Wide changeA = (a.members > 1 ? pairChange(a, x, y) : 0) +
                             (a.members > 1 ? 1 : 2) * da * requiredChange;
        const Wide changeB = (b.members > 1 ? pairChange(b, y, x) : 0) -
                             (b.members > 1 ? 1 : 2) * db * requiredChange;
        return changeA * db + changeB * da > 0;
    }

    void Swap(int x, int y) {
        Person& px = persons_[x];
        Person& py = persons_[y];
        Team& a = teams_[px.team];
        Team& b = teams_[py.team];
        for (std::size_t d = 0; d < width_; ++d) {
            const Wide w = static_cast<Wide>(W(y)[d]) - W(x)[d];
            const Wide o = static_cast<Wide>(O(y)[d]) - O(x)[d];
            a.welcomes[d] += w;
            a.own[d] += o;
            b.welcomes[d] -= w;
            b.own[d] -= o;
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
    std::vector<std::int64_t> welcomes_, own_;
    std::vector<double> welcomesD_, ownD_;
    std::vector<Wide> required_, self_;
    std::vector<double> leaving_; // per movable person: 2 s - own-team touch, in doubles
    std::vector<Team> teams_;
    std::vector<int> several_, alone_, all_;
    std::vector<double> queryW_, queryO_;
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
