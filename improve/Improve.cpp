#include "improve/Improve.h"

#include "engine/Eligibility.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"
#include "simulator/TwinMatch.h"

#include <algorithm>
#include <array>
#include <barrier>
#include <bit>
#include <cmath>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>

namespace qc {
namespace {

using Clock = std::chrono::steady_clock;

// Random numbers, the same sequence on every machine (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number below n, evenly, from one draw.
    std::size_t Below(std::size_t n) {
        return static_cast<std::size_t>((static_cast<unsigned __int128>(Next()) * n) >> 64);
    }
    // In [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

private:
    std::uint64_t state_;
};

// The sum of expected points, in units of 500 / (defined attributes), is the sum over
// teams of V = P / (n - 1) + R for a team of n >= 2 and V = 2R for a member alone, where P
// sums welcomes . own over ordered pairs of distinct members and R sums the members'
// requirement scores. With the team's sums of welcomes and of own levels,
// P = welcomes sum . own sum - the sum of each member's welcomes . own, so a swap's effect
// on V follows from the two teams' sums alone. The search ranks swaps by estimates in
// doubles (fast, and exact at the usual levels) and takes one in a descent only after
// checking it in exact integers.
//
// People included but left unplaced wait on a bench: a team whose V is always 0, which
// any of its people may leave for a place the recommendation filled, and which takes the
// person they replace.
//
// The search descends to a local optimum, then anneals: random allowed swaps, every gain
// taken and a loss with a chance that falls as it cools, keeping the best teams seen, and
// from those descends once more. The annealing weighs the swaps between two teams together
// and runs two walks on two threads: on many teams each walk has its own half of them,
// dealt afresh every few thousand swaps, and on few each walks the whole pool on its own.
// Its work is counted in swaps weighed, and the cooling and the dealing follow the work, so
// the same input gives the same teams on any machine and with any number of cores; the
// clock and the stop request only cut it short. Where few people can move, an exact search
// over every allowed placement proves the best.
class Improver {
public:
    Improver(SimulationInput& input, const std::vector<uint8_t>& defined,
             const std::vector<std::string>& structure, const std::vector<ProfileRecord>& keptOut)
        : grid_(input.Teams.TeamGrid), rule_(structure, input.PositionList),
          kinds_(static_cast<std::size_t>(rule_.Kinds())) {
        // The grid covers the shape's places, so the swaps may write through it.
        const TeamPlaces places(input.Teams);
        bench_ = places.Teams();
        for (int t = 0; t < places.Teams(); ++t)
            for (int s = 0; s < places.Slots(); ++s)
                if (places.Occupied(t, s)) {
                    records_.push_back(&grid_.At(t, s));
                    persons_.push_back({t, s, rule_.IdOf(grid_.At(t, s).Position.Text()),
                                        grid_.Recommended(t, s)});
                }
        // Whoever is in play and in no place waits on the bench; each placed person takes
        // one equal record out of play first, so that twins stay two. The placed people's
        // records are then those in play too, as the grid is written over at the end.
        TwinMatch inPlay(input.BaselinePool);
        for (const ProfileRecord*& placed : records_) {
            const std::optional<std::size_t> k = inPlay.Take(*placed);
            // Someone placed but not in play keeps a copy of their own.
            placed = k ? &input.BaselinePool[*k] : &owned_.emplace_back(*placed);
        }
        // Those kept out wait nowhere.
        for (const ProfileRecord& out : keptOut)
            (void)inPlay.Take(out);
        for (std::size_t k = 0; k < input.BaselinePool.size(); ++k)
            if (!inPlay.Taken(k)) {
                const ProfileRecord& waiting = input.BaselinePool[k];
                records_.push_back(&waiting);
                persons_.push_back({bench_, -1, rule_.IdOf(waiting.Position.Text()), true});
            }
        const std::vector<const ProfileRecord*>& people = records_;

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
        for (std::size_t p = 0; p < count; ++p)
            if (persons_[p].movable)
                movable_.push_back(static_cast<int>(p));
        BuildTeams();
        for (std::size_t t = 0; t < teams_.size(); ++t) {
            const Team& team = teams_[t];
            if (static_cast<int>(t) != bench_ && !team.movable.empty())
                (team.members > 1 ? several_ : alone_).push_back(static_cast<int>(t));
        }
        all_ = several_;
        all_.insert(all_.end(), alone_.begin(), alone_.end());
        std::ranges::sort(all_);
        if (!teams_[bench_].movable.empty()) {
            severalOrBench_ = several_;
            severalOrBench_.push_back(bench_);
            allOrBench_ = all_;
            allOrBench_.push_back(bench_);
        } else {
            severalOrBench_ = several_;
            allOrBench_ = all_;
        }
        for (std::size_t t = 0; t < teams_.size(); ++t)
            teams_[t].filledAtStart = Filled(teams_[t].held);
    }

    Improvement Run(const ImproveLimits& limits, Clock::time_point deadline,
                    const std::function<double()>& gainOfGrid) {
        limits_ = &limits;
        deadline_ = deadline;
        nextReport_ = Now();
        gainOfGrid_ = &gainOfGrid;
        if (limits.Progress)
            bestGain_ = gainOfGrid(); // the teams as they came, until better are found
        Improvement result;
        if (several_.empty() && (teams_[bench_].movable.empty() || all_.empty())) {
            result.End = ImproveEnd::Proven; // nobody can move: nothing else is allowed
            return result;
        }
        std::vector<Place> startPlaces = Places();
        const ImproveEnd end = Search();
        if (end == ImproveEnd::Searched && ExactSearchFits()) {
            if (const std::optional<ImproveEnd> exact = ExactSearch())
                result.End = *exact;
            else
                result.End = Interrupted();
        } else {
            result.End = end;
        }
        // The best teams seen are taken only when they are better in exact integers: the sum
        // never falls, not even by the rounding of the estimates.
        if (!ExactlyBetter(best_, startPlaces))
            best_ = startPlaces;
        Write(best_);
        for (std::size_t p = 0; p < persons_.size(); ++p) {
            if (best_[p].team != startPlaces[p].team || best_[p].slot != startPlaces[p].slot) {
                if (best_[p].team != bench_)
                    ++result.Moved;
                if (startPlaces[p].team == bench_ && best_[p].team != bench_)
                    ++result.BroughtIn;
            }
        }
        return result;
    }

private:
    struct Person {
        int team;
        int slot; // -1 on the bench
        int id;   // structure position id, or -1
        bool movable;
    };
    struct Team {
        int members = 0;
        double pairWeight = 0;     // 1 / (n - 1) in a team of several, 0 on the bench
        double requiredWeight = 0; // 1 in a team of several, 2 alone, 0 on the bench
        std::vector<int> movable;  // people, by index
        // The sums over the members of their welcomes and own levels, and the same as
        // doubles for the estimates.
        std::vector<WideSum> welcomes, own;
        std::vector<double> welcomesEstimate, ownEstimate;
        std::vector<int> held; // per structure position
        int filled = 0;        // of the structure's places
        int filledAtStart = 0; // the least it may fill
    };
    struct Place {
        int team;
        int slot;
    };

    // The teams' sums and lists from where everyone is.
    void BuildTeams() {
        teams_.assign(static_cast<std::size_t>(bench_) + 1, Team{});
        for (Team& team : teams_) {
            team.welcomes.assign(width_, 0);
            team.own.assign(width_, 0);
            team.welcomesEstimate.assign(width_, 0);
            team.ownEstimate.assign(width_, 0);
            team.held.assign(kinds_, 0);
        }
        for (std::size_t p = 0; p < persons_.size(); ++p) {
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
            const bool bench = static_cast<int>(t) == bench_;
            team.pairWeight = !bench && team.members > 1 ? 1.0 / (team.members - 1) : 0.0;
            team.requiredWeight = bench ? 0.0 : team.members > 1 ? 1.0 : 2.0;
            team.filled = Filled(team.held);
            Refresh(static_cast<int>(t));
        }
    }

    // Puts everyone back where `places` has them.
    void Restore(const std::vector<Place>& places) {
        const std::vector<int> filled = [&] {
            std::vector<int> f;
            for (const Team& team : teams_)
                f.push_back(team.filledAtStart);
            return f;
        }();
        for (std::size_t p = 0; p < persons_.size(); ++p) {
            persons_[p].team = places[p].team;
            persons_[p].slot = places[p].slot;
        }
        BuildTeams();
        for (std::size_t t = 0; t < teams_.size(); ++t)
            teams_[t].filledAtStart = filled[t];
    }

    const std::int64_t* Welcomes(std::size_t p) const { return &welcomes_[p * width_]; }
    const std::int64_t* Own(std::size_t p) const { return &own_[p * width_]; }
    const double* WelcomesEstimate(std::size_t p) const { return &welcomesEstimate_[p * width_]; }
    const double* OwnEstimate(std::size_t p) const { return &ownEstimate_[p * width_]; }

    int Filled(std::span<const int> held) const {
        int filled = 0;
        for (std::size_t id = 0; id < kinds_; ++id)
            filled += std::min(held[id], rule_.Required(static_cast<int>(id)));
        return filled;
    }

    // --- the clock, the stop request and the work -------------------------------------

    // Whether the work must end now; reports progress a few times a second.
    bool MustEnd() {
        if (work_ >= limits_->Work && !polishing_)
            return true;
        if (limits_->Stop && limits_->Stop->load(std::memory_order_relaxed))
            return interrupted_ = true;
        if (++sinceCheck_ < 64)
            return false;
        sinceCheck_ = 0;
        return MustEndNow();
    }

    // The same between the annealing's epochs, which are short enough to look each time.
    bool EpochMustEnd() {
        if (work_ >= limits_->Work)
            return true;
        return MustEndNow();
    }

    Clock::time_point Now() const { return limits_->Now ? limits_->Now() : Clock::now(); }

    bool MustEndNow() {
        const Clock::time_point now = Now();
        if (now >= deadline_ || (limits_->Stop && limits_->Stop->load(std::memory_order_relaxed)))
            return interrupted_ = true;
        if (limits_->Progress && now >= nextReport_) {
            nextReport_ = now + std::chrono::milliseconds(100);
            if (bestChanged_) {
                // The gain of the best teams is what the window shows; worked out only for
                // a window, and only as often as it looks.
                Write(annealing_ ? best_ : Places());
                bestGain_ = (*gainOfGrid_)();
                bestChanged_ = false;
            }
            ImproveProgress progress;
            progress.BestGain = bestGain_;
            progress.Left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now);
            limits_->Progress(progress);
        }
        return false;
    }

    ImproveEnd Interrupted() const {
        return limits_->Stop && limits_->Stop->load(std::memory_order_relaxed)
                   ? ImproveEnd::Stopped
                   : ImproveEnd::OutOfTime;
    }

    // --- the local search --------------------------------------------------------------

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
        if (t == bench_)
            return; // a leaving term weighs nothing there
        for (int p : team.movable)
            leaving_[p] = 2 * static_cast<double>(self_[p]) - TouchEstimate(team, p);
    }

    // The structure rule, which every search keeps: no team may end up filling fewer of
    // the structure's places than it did at the start. A team above that may give some up,
    // so that the search can pass between teams that fill the structure in other ways. The
    // bench has no structure.
    bool KeepsStructure(int team, int filledAfter) const {
        return team == bench_ || filledAfter >= teams_[team].filledAtStart;
    }

    // Whether x and y may trade places under the structure rule.
    bool Allowed(int x, int y) const {
        const Person& px = persons_[x];
        const Person& py = persons_[y];
        if (px.id == py.id)
            return true;
        const auto filledAfter = [&](int team, int out, int in) {
            const Team& t = teams_[team];
            return team == bench_ ? 0 : t.filled - Lost(t.held, out) + Won(t.held, in);
        };
        return KeepsStructure(px.team, filledAfter(px.team, px.id, py.id)) &&
               KeepsStructure(py.team, filledAfter(py.team, py.id, px.id));
    }

    // The structure's places a team holding `held` fills fewer when someone of position id
    // leaves it, and more when one comes.
    int Lost(std::span<const int> held, int id) const { return rule_.Spare(held, id) ? 0 : 1; }
    int Won(std::span<const int> held, int id) const { return rule_.Lacks(held, id) ? 1 : 0; }

    // The teams whose movable people x may trade places with.
    const std::vector<int>& PartnerTeams(int x) const {
        const int team = persons_[x].team;
        if (team == bench_)
            return all_;
        return teams_[team].members > 1 ? allOrBench_ : severalOrBench_;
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
    std::pair<int, double> BestPartner(int x) {
        const Person& px = persons_[x];
        const Team& a = teams_[px.team];
        const double* welcomesX = WelcomesEstimate(x);
        const double* ownX = OwnEstimate(x);
        const double requiredX = static_cast<double>(required_[x]);
        double best = 0;
        int bestY = -1;
        for (int teamB : PartnerTeams(x)) {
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
            work_ += b.movable.size();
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
        return {bestY, best};
    }

    // A team's change of V when `out` leaves it for `in`, exactly, over its denominator.
    std::pair<WideSum, WideSum> Change(int t, int out, int in) const {
        if (t == bench_)
            return {0, 1};
        const Team& team = teams_[t];
        const WideSum requiredChange = required_[in] - required_[out];
        if (team.members <= 1)
            return {2 * requiredChange, 1};
        WideSum change = 2 * self_[out] - Touch(team, out);
        for (std::size_t d = 0; d < width_; ++d)
            change += Welcomes(in)[d] * (team.own[d] - Own(out)[d]) +
                      Own(in)[d] * (team.welcomes[d] - Welcomes(out)[d]);
        const WideSum denominator = team.members - 1;
        return {change + denominator * requiredChange, denominator};
    }

    // Whether swapping x and y raises the sum, in exact integers.
    bool Gains(int x, int y) const {
        const auto [changeA, denominatorA] = Change(persons_[x].team, x, y);
        const auto [changeB, denominatorB] = Change(persons_[y].team, y, x);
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
        std::replace(a.movable.begin(), a.movable.end(), x, y);
        std::replace(b.movable.begin(), b.movable.end(), y, x);
        Exchange(x, y);
        Refresh(px.team);
        Refresh(py.team);
    }

    // Gives x's team and place to y and y's to x, with the positions each team holds and
    // the structure's places it fills; the teams' lists and sums are the caller's.
    void Exchange(int x, int y) {
        Person& px = persons_[x];
        Person& py = persons_[y];
        Team& a = teams_[px.team];
        Team& b = teams_[py.team];
        Exchange(a.held, a.filled, b.held, b.filled, px.id, py.id);
        std::swap(px.team, py.team);
        std::swap(px.slot, py.slot);
    }

    // Someone of position idX leaving team a for b, and someone of idY the other way: the
    // positions each holds and the structure's places it fills.
    void Exchange(std::span<int> heldA, int& filledA, std::span<int> heldB, int& filledB, int idX,
                  int idY) const {
        if (idX >= 0)
            --heldA[idX], ++heldB[idX];
        if (idY >= 0)
            --heldB[idY], ++heldA[idY];
        filledA = Filled(heldA);
        filledB = Filled(heldB);
    }

    // Descends from the current teams until no swap of the people waiting to be looked at
    // raises the sum: after a swap, the members of both teams are looked at again.
    // Returns false when the work must end first.
    bool Descend(std::vector<int>& waiting) {
        while (!waiting.empty()) {
            if (MustEnd())
                return false;
            const int x = waiting.back();
            waiting.pop_back();
            queued_[x] = false;
            const auto [y, gain] = BestPartner(x);
            if (y < 0 || !Gains(x, y))
                continue;
            const int teamX = persons_[x].team;
            const int teamY = persons_[y].team;
            Swap(x, y);
            ++swaps_;
            current_ += gain;
            for (const int t : {teamX, teamY})
                for (const int p : teams_[t].movable)
                    Queue(p, waiting);
            // Someone whose best partner was in either team may now do better there: the
            // next full pass finds them.
        }
        return true;
    }

    void Queue(int p, std::vector<int>& waiting) {
        if (!queued_[p]) {
            queued_[p] = true;
            waiting.push_back(p);
        }
    }

    // Descends until a full pass over everyone finds no swap.
    bool DescendFully() {
        for (;;) {
            const std::uint64_t swaps = swaps_;
            std::vector<int> waiting;
            for (auto it = movable_.rbegin(); it != movable_.rend(); ++it)
                Queue(*it, waiting);
            if (!Descend(waiting))
                return false;
            if (swaps_ == swaps)
                return true;
        }
    }

    ImproveEnd Search() {
        queued_.assign(persons_.size(), false);
        current_ = 0;
        const bool descended = DescendFully();
        best_ = Places();
        bestSum_ = current_;
        ReportBest();
        if (!descended)
            return interrupted_ ? Interrupted() : ImproveEnd::Searched;
        if (ExactSearchFits())
            return ImproveEnd::Searched; // the exact search does the rest
        Anneal();
        // From the best teams seen down to the local optimum below them: a descent only
        // takes swaps that gain, so whatever it reaches is better still. It may go past the
        // work, which it ends in any case; the clock still cuts it.
        if (!interrupted_) {
            polishing_ = true;
            (void)DescendFully();
            polishing_ = false;
        }
        best_ = Places();
        return interrupted_ ? Interrupted() : ImproveEnd::Searched;
    }

    // What the annealing reads to weigh a swap, side by side: per person their welcomes
    // then own levels, per team the sums of both. A person's row is in single precision,
    // twice as many to an instruction and half the memory: exact up to 2^24, and a larger
    // level is rounded once, so the annealing weighs a pool a few parts in ten million from
    // the real one. The teams' sums, changed by every swap, are in doubles, where those
    // whole numbers are exact, so that no error builds up over millions of swaps. The exact
    // sums and the descent's terms are rebuilt from the places once the annealing ends, and
    // only teams better in exact integers are kept.
    //
    // With M(x, y) = w_x . o_y + w_y . o_x, a team's P changes by C(y) - M(x, y) - C(x) +
    // 2 s_x when y takes x's place, C(p) = w_p . SO + o_p . SW being p's ties to the team as
    // it stands. So the gain of swapping x of team a for y of team b splits into a term of
    // x, one of y and one of the pair:
    //     Lean(x) + 2 k_a s_x - (r_a - r_b) R_x
    //   - Lean(y) + 2 k_b s_y + (r_a - r_b) R_y
    //   - (k_a + k_b) M(x, y),
    // with Lean(p) = w_p . (k_b SO_b - k_a SO_a) + o_p . (k_b SW_b - k_a SW_a). Every swap
    // between n people of a and m of b then costs n + m leans and n m values of M, instead
    // of n m weighings of both teams' sums.
    struct Heat {
        static constexpr std::size_t kLanes = 4;
        // The longest row: welcomes and own levels of every attribute, each in whole lanes.
        static constexpr std::size_t kRow = 2 * ((AttributeCount + kLanes - 1) / kLanes * kLanes);
        std::size_t width = 0; // of one half, a multiple of the lanes
        std::vector<float> people;
        std::vector<double> teams;
        std::vector<double> self, required;             // per person
        std::vector<double> pairWeight, requiredWeight; // per team

        std::size_t Row() const { return 2 * width; }
        const float* Person(int p) const { return &people[static_cast<std::size_t>(p) * Row()]; }
        double* Team(int t) { return &teams[static_cast<std::size_t>(t) * Row()]; }
        const double* Team(int t) const { return &teams[static_cast<std::size_t>(t) * Row()]; }

        // k_b b's sums - k_a a's sums, own levels first to meet a person's welcomes.
        void Shift(int a, int b, const double* ta, const double* tb, float* shift) const {
            const double ka = pairWeight[a];
            const double kb = pairWeight[b];
            for (std::size_t d = 0; d < width; ++d) {
                shift[d] = static_cast<float>(kb * tb[width + d] - ka * ta[width + d]);
                shift[width + d] = static_cast<float>(kb * tb[d] - ka * ta[d]);
            }
        }
        // In lanes, so that the compiler can keep them in vector registers, and in a fixed
        // order, so that every machine rounds alike.
        double Lean(int p, const float* shift) const {
            const float* z = Person(p);
            float lanes[kLanes] = {};
            for (std::size_t d = 0; d < Row(); d += kLanes)
                for (std::size_t l = 0; l < kLanes; ++l)
                    lanes[l] += z[d + l] * shift[d + l];
            return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        }
        double Between(int x, int y) const {
            const float* px = Person(x);
            const float* py = Person(y);
            float lanes[kLanes] = {};
            for (std::size_t d = 0; d < width; d += kLanes)
                for (std::size_t l = 0; l < kLanes; ++l)
                    lanes[l] += px[d + l] * py[width + d + l] + py[d + l] * px[width + d + l];
            return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
        }
        // The term of p alone, moving from team `from` to `to`, given its lean (negated for
        // y, who moves from b to a).
        double Alone(int from, int to, int p, double lean) const {
            return lean + 2 * pairWeight[from] * self[p] -
                   (requiredWeight[from] - requiredWeight[to]) * required[p];
        }
        // x of the team of sums ta trades places with y of tb.
        void Swap(double* ta, double* tb, int x, int y) const {
            const float* lx = Person(x);
            const float* ly = Person(y);
            for (std::size_t d = 0; d < Row(); ++d) {
                const double delta = static_cast<double>(ly[d]) - lx[d];
                ta[d] += delta;
                tb[d] -= delta;
            }
        }
    };

    Heat Heated() const {
        Heat heat;
        heat.width = (width_ + Heat::kLanes - 1) / Heat::kLanes * Heat::kLanes;
        const std::size_t row = heat.Row();
        heat.people.assign(persons_.size() * row, 0);
        heat.teams.assign(teams_.size() * row, 0);
        for (std::size_t p = 0; p < persons_.size(); ++p) {
            std::copy_n(WelcomesEstimate(p), width_, &heat.people[p * row]);
            std::copy_n(OwnEstimate(p), width_, &heat.people[p * row + heat.width]);
            heat.self.push_back(static_cast<double>(self_[p]));
            heat.required.push_back(static_cast<double>(required_[p]));
        }
        for (std::size_t t = 0; t < teams_.size(); ++t) {
            const Team& team = teams_[t];
            std::copy_n(team.welcomesEstimate.data(), width_, &heat.teams[t * row]);
            std::copy_n(team.ownEstimate.data(), width_, &heat.teams[t * row + heat.width]);
            heat.pairWeight.push_back(team.pairWeight);
            heat.requiredWeight.push_back(team.requiredWeight);
        }
        return heat;
    }

    // A random allowed swap of two movable people of different teams (the bench among
    // them), or none after a few tries.
    std::optional<std::pair<int, int>> RandomSwap() {
        for (int tries = 0; tries < 8; ++tries) {
            const int x = movable_[random_.Below(movable_.size())];
            const std::vector<int>& partners = PartnerTeams(x);
            if (partners.empty())
                continue;
            const int teamB = partners[random_.Below(partners.size())];
            const std::vector<int>& candidates = teams_[teamB].movable;
            if (teamB == persons_[x].team || candidates.empty())
                continue;
            const int y = candidates[random_.Below(candidates.size())];
            if (Allowed(x, y))
                return std::pair{x, y};
        }
        return std::nullopt;
    }

    // One thread's part of an epoch of the annealing: swaps between its own teams only,
    // with its own random numbers, on its own copy of those teams, so that two walks never
    // write the same memory. What it reaches is measured from the epoch's start.
    static constexpr std::size_t kBlockSide = 8; // people of a team in one block, at most
    struct alignas(64) Walk {   // on cache lines of its own: each thread writes its own
        std::vector<int> teams; // the teams it was dealt; below, by their index here
        Random random;
        double change = 0; // of the sum, in this epoch
        double best = 0;   // the most `change` reached in this epoch, its start's 0 included
        double before = 0; // on the whole pool: the sum's rise in the epochs before
        std::vector<std::pair<int, int>> sinceBest; // the swaps taken since the best
        // Per team: its sums as the annealing reads them, where its movable people start in
        // `members` and how many they are, the positions it holds and the structure's
        // places it fills.
        std::vector<double> sums;
        std::vector<int> members, start, count, held, filled;
        // Per person (of the whole search, only the walk's own used): their index in
        // `members` and their place.
        std::vector<int> at, slot;
        // A block's, kept in the walk rather than on the heap, where they could share a
        // cache line with the other walk's: per person of either team, their term alone, their
        // position, and whether their leaving loses their team a place of the structure and
        // their coming wins the other one.
        struct Side {
            std::array<int, kBlockSide> people, id, lost, won;
            std::array<double, kBlockSide> alone;
            std::uint32_t ready = 0; // a bit per person whose terms are worked out
        };
        Side x, y;
        std::array<float, Heat::kRow> shift;
    };
    static constexpr std::uint64_t kEpochWork = 1 << 15; // of each walk

    // A second thread that runs one epoch of a walk each time this one runs another
    // alongside, waiting at a barrier in between. However the epochs end, an exception from
    // the progress report included, it is let go before it is joined. Without a thread to
    // be had, it is not Running and the walks take turns.
    class Helper {
    public:
        explicit Helper(std::function<void()> epoch) : epoch_(std::move(epoch)) {
            try {
                thread_ = std::jthread([this] {
                    for (;;) {
                        sync_.arrive_and_wait();
                        if (finished_)
                            return;
                        epoch_();
                        sync_.arrive_and_wait();
                    }
                });
            } catch (const std::system_error&) {
            }
        }
        Helper(const Helper&) = delete;
        Helper& operator=(const Helper&) = delete;
        ~Helper() {
            if (thread_.joinable()) {
                finished_ = true;
                sync_.arrive_and_wait();
            }
        }
        bool Running() const { return thread_.joinable(); }
        // Runs `own` here while the helper runs its epoch; returns when both are done.
        // `own` must not throw, or the helper would wait for it for ever.
        template <class F> void Alongside(F&& own) {
            sync_.arrive_and_wait();
            own();
            sync_.arrive_and_wait();
        }

    private:
        std::function<void()> epoch_;
        std::barrier<> sync_{2};
        bool finished_ = false;
        std::jthread thread_; // last: started once the rest exists, joined before it goes
    };
    // Teams enough to be dealt in halves. With fewer, two walks over the whole pool, the
    // better one kept, do better. Measured over seeds on teams of five: on 20 teams, 0.994 of
    // the best sum known against 0.980 in halves; on 60, the two alike; on 200, 0.999 in
    // halves against 0.980.
    static constexpr std::size_t kHalvesTeams = 64;

    // Simulated annealing over the rest of the work, in epochs, by two walks that each take
    // random blocks of swaps between two of their teams, every gain taken and a loss with a
    // chance that falls as the temperature does, cooling geometrically with the work done.
    // On many teams, the teams are dealt at random in halves to the walks in each epoch, and
    // each walk's best of an epoch joins the other's; on few, each walk anneals the whole
    // pool on its own and the better one's best counts. The walks run side by side where a
    // second thread can be had, and in turn where not, with the same outcome. The annealing
    // ends on the best teams seen, with the exact sums rebuilt.
    void Anneal() {
        if (work_ >= limits_->Work)
            return;
        Heat heat = Heated();
        // The temperatures follow the spread of what a swap changes between its two people,
        // which depends neither on the pool's size nor on how good the descent's teams are.
        // Measured over seeds on pools of 40, 100 and 1,000 people in teams of five, the
        // search gains in a narrow band, from a fifth of the spread to 2.3 times colder:
        // work spent hotter only undoes the descent's teams, and work spent colder finds
        // little that the last descent does not.
        const double spread = PairSpread(heat);
        if (!(spread > 0))
            return; // no pair's term varies: what is left is each person's own, weighed
        const double hottest = spread / 5;
        const double coolest = hottest / 2.3;

        std::vector<Walk> walks(2);
        const bool halves = allOrBench_.size() >= kHalvesTeams;
        // Everything a walk writes is allocated here, before any thread starts, so that an
        // epoch allocates nothing and cannot fail half-way.
        const std::size_t row = heat.Row();
        for (Walk& walk : walks) {
            walk.random = Random(random_.Next());
            walk.teams.reserve(allOrBench_.size());
            walk.sinceBest.reserve(kEpochWork);
            walk.sums.resize(allOrBench_.size() * row);
            walk.members.resize(persons_.size());
            for (std::vector<int>* perTeam : {&walk.start, &walk.count, &walk.filled})
                perTeam->resize(allOrBench_.size());
            walk.held.resize(allOrBench_.size() * kinds_);
            walk.at.resize(persons_.size());
            walk.slot.resize(persons_.size());
        }
        const std::uint64_t first = work_;
        const double span = static_cast<double>(limits_->Work - first);
        double temperature = hottest;
        const auto runEpoch = [&](Walk& walk) { WalkEpoch(walk, heat, temperature, halves); };
        if (!halves)
            for (Walk& walk : walks) {
                walk.teams = allOrBench_;
                Enter(walk, heat);
            }

        std::optional<Helper> helper;
        if (limits_->Threads > 1)
            helper.emplace([&] { runEpoch(walks[1]); });
        annealing_ = true;
        std::vector<int> dealt = allOrBench_;
        const auto better = [&](double reached) {
            return reached > bestSum_ + std::max(1e-9 * std::abs(bestSum_), 1e-12);
        };
        do {
            temperature =
                hottest * std::pow(coolest / hottest, static_cast<double>(work_ - first) / span);
            if (halves) {
                for (std::size_t k = dealt.size(); k > 1; --k)
                    std::swap(dealt[k - 1], dealt[random_.Below(k)]);
                const auto middle =
                    dealt.begin() + static_cast<std::ptrdiff_t>((dealt.size() + 1) / 2);
                walks[0].teams.assign(dealt.begin(), middle);
                walks[1].teams.assign(middle, dealt.end());
            }
            if (helper && helper->Running()) {
                helper->Alongside([&] { runEpoch(walks[0]); });
            } else {
                for (Walk& walk : walks)
                    runEpoch(walk);
            }
            work_ += walks.size() * kEpochWork;
            if (halves) {
                double reached = current_;
                for (const Walk& walk : walks) {
                    reached += walk.best;
                    current_ += walk.change;
                }
                if (better(reached)) {
                    bestSum_ = reached;
                    for (const Walk& walk : walks)
                        WalkBest(walk, best_);
                    ReportBest();
                }
            } else {
                for (Walk& walk : walks) {
                    if (const double reached = current_ + walk.before + walk.best;
                        better(reached)) {
                        bestSum_ = reached;
                        WalkBest(walk, best_);
                        ReportBest();
                    }
                    walk.before += walk.change;
                }
            }
        } while (!EpochMustEnd());
        helper.reset();
        annealing_ = false;
        Restore(best_);
        current_ = bestSum_;
    }

    // The standard deviation of the pair's term, (k_a + k_b) M(x, y), over random allowed
    // swaps; 0 when too few are found to tell.
    double PairSpread(const Heat& heat) {
        std::vector<double> terms;
        for (int k = 0; k < 200; ++k)
            if (const auto swap = RandomSwap()) {
                const auto [x, y] = *swap;
                const int a = persons_[x].team;
                const int b = persons_[y].team;
                terms.push_back((heat.pairWeight[a] + heat.pairWeight[b]) * heat.Between(x, y));
            }
        if (terms.size() < 2)
            return 0;
        const double mean =
            std::reduce(terms.begin(), terms.end()) / static_cast<double>(terms.size());
        double squares = 0;
        for (const double term : terms)
            squares += (term - mean) * (term - mean);
        return std::sqrt(squares / static_cast<double>(terms.size() - 1));
    }

    // Takes random blocks of swaps for kEpochWork swaps weighed; a walk on half the teams
    // copies them in first and back out after.
    void WalkEpoch(Walk& walk, Heat& heat, double temperature, bool halves) {
        if (halves)
            Enter(walk, heat);
        walk.change = walk.best = 0;
        walk.sinceBest.clear();
        std::uint64_t done = 0;
        while (done < kEpochWork)
            done += Block(walk, heat, temperature);
        if (halves)
            Leave(walk, heat);
    }

    // Copies the walk's teams as they stand into the walk.
    void Enter(Walk& walk, const Heat& heat) const {
        const std::size_t row = heat.Row();
        std::size_t member = 0;
        for (std::size_t i = 0; i < walk.teams.size(); ++i) {
            const Team& team = teams_[walk.teams[i]];
            std::copy_n(heat.Team(walk.teams[i]), row, &walk.sums[i * row]);
            walk.start[i] = static_cast<int>(member);
            walk.count[i] = static_cast<int>(team.movable.size());
            for (const int p : team.movable) {
                walk.at[p] = static_cast<int>(member);
                walk.slot[p] = persons_[p].slot;
                walk.members[member++] = p;
            }
            std::ranges::copy(team.held, walk.held.data() + i * kinds_);
            walk.filled[i] = team.filled;
        }
    }

    // Copies the walk's teams back.
    void Leave(const Walk& walk, Heat& heat) {
        const std::size_t row = heat.Row();
        for (std::size_t i = 0; i < walk.teams.size(); ++i) {
            const int t = walk.teams[i];
            Team& team = teams_[t];
            std::copy_n(&walk.sums[i * row], row, heat.Team(t));
            std::copy_n(walk.members.data() + walk.start[i], walk.count[i], team.movable.begin());
            for (const int p : team.movable) {
                persons_[p].team = t;
                persons_[p].slot = walk.slot[p];
            }
            std::copy_n(walk.held.data() + i * kinds_, kinds_, team.held.begin());
            team.filled = walk.filled[i];
        }
    }

    // Where the walk's people were at its best: where they are, with the swaps taken since
    // undone.
    static void WalkBest(const Walk& walk, std::vector<Place>& places) {
        for (std::size_t i = 0; i < walk.teams.size(); ++i)
            for (int k = walk.start[i]; k < walk.start[i] + walk.count[i]; ++k) {
                const int p = walk.members[k];
                places[p] = {walk.teams[i], walk.slot[p]};
            }
        for (auto it = walk.sinceBest.rbegin(); it != walk.sinceBest.rend(); ++it)
            std::swap(places[it->first], places[it->second]);
    }

    // Two of the walk's teams at random, and the swaps between at most kBlockSide people of
    // each weighed in turn from a random one until one is taken. Returns the work done: the
    // allowed swaps weighed, and one for the block.
    std::uint64_t Block(Walk& walk, const Heat& heat, double temperature) {
        const std::size_t teams = walk.teams.size();
        if (teams < 2)
            return kEpochWork; // nothing to swap
        const std::size_t ia = walk.random.Below(teams);
        const std::size_t ib = walk.random.Below(teams);
        const int a = walk.teams[ia];
        const int b = walk.teams[ib];
        if (ia == ib ||
            (a != bench_ && b != bench_ && teams_[a].members == 1 && teams_[b].members == 1))
            return 1; // two people alone: a swap changes nothing
        const std::size_t n = Pick(walk, ia, walk.x.people);
        const std::size_t m = Pick(walk, ib, walk.y.people);
        const std::size_t row = heat.Row();
        double* sumsA = &walk.sums[ia * row];
        double* sumsB = &walk.sums[ib * row];
        const std::span<int> heldA(walk.held.data() + ia * kinds_, kinds_);
        const std::span<int> heldB(walk.held.data() + ib * kinds_, kinds_);
        heat.Shift(a, b, sumsA, sumsB, walk.shift.data());
        // A person's terms are worked out when the weighing first reaches them: most blocks
        // take a swap among their first few, and the terms of the rest would be wasted. With
        // the term alone go which swaps keep the structure (see KeepsStructure): what the person's
        // leaving does to their team, and their coming to the other.
        const auto ready = [&](Walk::Side& side, std::size_t i, int from, int to,
                               std::span<const int> heldFrom, std::span<const int> heldTo,
                               double sign) {
            if (side.ready & (1u << i))
                return;
            side.ready |= 1u << i;
            const int p = side.people[i];
            side.alone[i] = heat.Alone(from, to, p, sign * heat.Lean(p, walk.shift.data()));
            side.id[i] = persons_[p].id;
            side.lost[i] = Lost(heldFrom, side.id[i]);
            side.won[i] = Won(heldTo, side.id[i]);
        };
        walk.x.ready = walk.y.ready = 0;
        const double k = heat.pairWeight[a] + heat.pairWeight[b];
        const std::size_t startX = walk.random.Below(n);
        const std::size_t startY = walk.random.Below(m);
        std::uint64_t done = 1;
        for (std::size_t i0 = 0, i = startX; i0 < n; ++i0, i = i + 1 == n ? 0 : i + 1) {
            const int x = walk.x.people[i];
            ready(walk.x, i, a, b, heldA, heldB, 1);
            for (std::size_t j0 = 0, j = startY; j0 < m; ++j0, j = j + 1 == m ? 0 : j + 1) {
                const int y = walk.y.people[j];
                ready(walk.y, j, b, a, heldB, heldA, -1);
                if (walk.x.id[i] != walk.y.id[j] &&
                    !(KeepsStructure(a, walk.filled[ia] - walk.x.lost[i] + walk.y.won[j]) &&
                      KeepsStructure(b, walk.filled[ib] - walk.y.lost[j] + walk.x.won[i])))
                    continue;
                ++done;
                const double gain = walk.x.alone[i] + walk.y.alone[j] - k * heat.Between(x, y);
                // Losses of more than thirty times the temperature, taken less than once in
                // ten trillion times, are not drawn for.
                if (gain <= 0 && (gain < -30 * temperature ||
                                  walk.random.Unit() >= std::exp(gain / temperature)))
                    continue;
                heat.Swap(sumsA, sumsB, x, y);
                walk.members[walk.at[x]] = y;
                walk.members[walk.at[y]] = x;
                std::swap(walk.at[x], walk.at[y]);
                std::swap(walk.slot[x], walk.slot[y]);
                Exchange(heldA, walk.filled[ia], heldB, walk.filled[ib], walk.x.id[i],
                         walk.y.id[j]);
                walk.change += gain;
                if (walk.change > walk.best) {
                    walk.best = walk.change;
                    walk.sinceBest.clear();
                } else {
                    walk.sinceBest.emplace_back(x, y);
                }
                return done;
            }
        }
        return done;
    }

    // The movable people of the walk's team i a block weighs: all, or kBlockSide of them in
    // a row from a random one.
    std::size_t Pick(Walk& walk, std::size_t i, std::array<int, kBlockSide>& chosen) {
        const int* members = walk.members.data() + walk.start[i];
        const auto count = static_cast<std::size_t>(walk.count[i]);
        if (count <= kBlockSide) {
            std::copy_n(members, count, chosen.begin());
            return count;
        }
        const std::size_t first = walk.random.Below(count);
        for (std::size_t k = 0; k < kBlockSide; ++k)
            chosen[k] = members[(first + k) % count];
        return kBlockSide;
    }

    // The window's figure follows the best sum's rise; the teams themselves are set aside
    // only at the end.
    void ReportBest() { bestChanged_ = true; }

    std::vector<Place> Places() const {
        std::vector<Place> places;
        places.reserve(persons_.size());
        for (const Person& person : persons_)
            places.push_back({person.team, person.slot});
        return places;
    }

    // Puts everyone in their places of `places` in the grid; a place a person left for the
    // bench is emptied, as is every place nobody takes.
    void Write(const std::vector<Place>& places) {
        for (std::size_t p = 0; p < persons_.size(); ++p)
            if (persons_[p].team != bench_)
                grid_.At(persons_[p].team, persons_[p].slot) = ProfileRecord{};
        for (std::size_t p = 0; p < places.size(); ++p)
            if (places[p].team != bench_)
                grid_.At(places[p].team, places[p].slot) = *records_[p];
    }

    // --- exact comparison ----------------------------------------------------------------

    // Whether the teams of `a` have a larger sum than those of `b`, in exact integers: the
    // teams are grouped by size, each group's P summed over its one denominator.
    bool ExactlyBetter(const std::vector<Place>& a, const std::vector<Place>& b) const {
        std::map<int, WideSum> pairs; // by denominator
        WideSum required = 0;
        const auto add = [&](const std::vector<Place>& places, int sign) {
            std::vector<std::vector<int>> members(teams_.size());
            for (std::size_t p = 0; p < places.size(); ++p)
                members[places[p].team].push_back(static_cast<int>(p));
            std::vector<WideSum> welcomes(width_), own(width_);
            for (int t = 0; t < bench_; ++t) {
                const std::vector<int>& team = members[t];
                if (team.size() == 1) {
                    required += sign * 2 * required_[team[0]];
                    continue;
                }
                // P from the team's sums, as the search keeps it.
                std::ranges::fill(welcomes, 0);
                std::ranges::fill(own, 0);
                WideSum pairSum = 0;
                for (const int p : team) {
                    required += sign * required_[p];
                    pairSum -= self_[p];
                    for (std::size_t d = 0; d < width_; ++d) {
                        welcomes[d] += Welcomes(p)[d];
                        own[d] += Own(p)[d];
                    }
                }
                for (std::size_t d = 0; d < width_; ++d)
                    pairSum += welcomes[d] * own[d];
                pairs[static_cast<int>(team.size()) - 1] += sign * pairSum;
            }
        };
        add(a, 1);
        add(b, -1);
        long long lcm = 1;
        for (const auto& [denominator, sum] : pairs)
            lcm = std::lcm(lcm, static_cast<long long>(denominator));
        const WideSum common = lcm;
        WideSum difference = required * common;
        for (const auto& [denominator, sum] : pairs)
            difference += sum * (common / denominator);
        return difference > 0;
    }

    // --- the exact search ------------------------------------------------------------------

    // Few enough people who can move that every allowed placement can be weighed.
    bool ExactSearchFits() const {
        if (movable_.size() > kExactPeople)
            return false;
        // The placements weighed: for each team in turn, a choice of its movable places
        // among those not yet placed.
        double ways = 0;
        double masks = 1;
        std::size_t left = movable_.size();
        for (int t = 0; t < bench_; ++t) {
            const std::size_t places = teams_[t].movable.size();
            ways += masks * Choose(left, places);
            masks = std::min(masks * Choose(left, places), 65536.0);
            left -= places;
        }
        return ways <= kExactWays;
    }

    static double Choose(std::size_t n, std::size_t k) {
        double ways = 1;
        for (std::size_t i = 0; i < k; ++i)
            ways = ways * static_cast<double>(n - i) / static_cast<double>(i + 1);
        return ways;
    }

    // Weighs every placement of the movable people over the teams' movable places, team
    // by team, remembering the best rest for each set of people already placed. Takes
    // the best if it beats the search's; nothing when the work is cut short.
    std::optional<ImproveEnd> ExactSearch() {
        const std::size_t n = movable_.size();
        std::vector<int> teams; // those with movable places
        for (int t = 0; t < bench_; ++t)
            if (!teams_[t].movable.empty())
                teams.push_back(t);
        // Pair values among everyone of those teams, fixed or movable, and the fixed members.
        std::vector<std::vector<int>> fixed(teams.size());
        for (std::size_t p = 0; p < persons_.size(); ++p)
            if (!persons_[p].movable) {
                const auto it = std::find(teams.begin(), teams.end(), persons_[p].team);
                if (it != teams.end())
                    fixed[static_cast<std::size_t>(it - teams.begin())].push_back(
                        static_cast<int>(p));
            }
        const auto pair = [&](int p, int q) {
            return static_cast<double>(Dot(Welcomes(p), Own(q), width_) +
                                       Dot(Welcomes(q), Own(p), width_));
        };
        std::vector<double> mutual(n * n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                mutual[i * n + j] = i == j ? 0 : pair(movable_[i], movable_[j]);

        const std::size_t states = std::size_t{1} << n;
        std::vector<std::vector<double>> best(teams.size() + 1);
        std::vector<std::vector<std::uint32_t>> choice(teams.size());
        best[teams.size()].assign(states, 0); // everyone left waits on the bench
        std::vector<int> chosen;
        std::vector<int> held;
        for (std::size_t level = teams.size(); level-- > 0;) {
            const int t = teams[level];
            const Team& team = teams_[t];
            const std::size_t places = team.movable.size();
            const std::size_t before = [&] {
                std::size_t used = 0;
                for (std::size_t l = 0; l < level; ++l)
                    used += teams_[teams[l]].movable.size();
                return used;
            }();
            // What the fixed members give: their pairs, and each one's pair with a mover.
            double fixedPairs = 0;
            WideSum fixedRequired = 0;
            for (const int p : fixed[level]) {
                fixedRequired += required_[p];
                for (const int q : fixed[level])
                    if (p != q)
                        fixedPairs += static_cast<double>(Dot(Welcomes(p), Own(q), width_));
            }
            std::vector<double> withFixed(n, 0);
            for (std::size_t i = 0; i < n; ++i)
                for (const int p : fixed[level])
                    withFixed[i] += pair(movable_[i], p);
            const int members = team.members;
            const double pairWeight = members > 1 ? 1.0 / (members - 1) : 0.0;
            const double requiredWeight = members > 1 ? 1.0 : 2.0;
            const std::vector<int> filledHeld = [&] {
                std::vector<int> held(kinds_, 0);
                for (const int p : fixed[level])
                    if (persons_[p].id >= 0)
                        ++held[persons_[p].id];
                return held;
            }();

            best[level].assign(states, -std::numeric_limits<double>::infinity());
            choice[level].assign(states, 0);
            for (std::uint32_t used = 0; used < states; ++used) {
                if (static_cast<std::size_t>(std::popcount(used)) != before)
                    continue;
                // Every subset of `places` people among those not used yet.
                const std::uint32_t free = static_cast<std::uint32_t>(states - 1) & ~used;
                ForEachSubset(free, places, [&](std::uint32_t subset) {
                    if (++exactWork_ % 4096 == 0 && MustEndExact())
                        return false;
                    const double rest = best[level + 1][used | subset];
                    if (rest == -std::numeric_limits<double>::infinity())
                        return true;
                    held.assign(filledHeld.begin(), filledHeld.end());
                    double pairs = fixedPairs;
                    double required = static_cast<double>(fixedRequired);
                    chosen.clear();
                    for (std::uint32_t bits = subset; bits; bits &= bits - 1)
                        chosen.push_back(std::countr_zero(bits));
                    for (std::size_t i = 0; i < chosen.size(); ++i) {
                        const int p = movable_[chosen[i]];
                        if (persons_[p].id >= 0)
                            ++held[persons_[p].id];
                        required += static_cast<double>(required_[p]);
                        pairs += withFixed[chosen[i]];
                        for (std::size_t j = i + 1; j < chosen.size(); ++j)
                            pairs += mutual[chosen[i] * n + chosen[j]];
                    }
                    if (!KeepsStructure(t, Filled(held)))
                        return true;
                    const double value = pairWeight * pairs + requiredWeight * required + rest;
                    if (value > best[level][used]) {
                        best[level][used] = value;
                        choice[level][used] = subset;
                    }
                    return true;
                });
                if (exactCut_)
                    return std::nullopt;
            }
        }
        // The best placement, team by team, each team's movable places in slot order.
        std::vector<Place> places = Places();
        std::uint32_t used = 0;
        for (std::size_t level = 0; level < teams.size(); ++level) {
            const std::uint32_t subset = choice[level][used];
            std::vector<int> slots;
            for (const int p : teams_[teams[level]].movable)
                slots.push_back(persons_[p].slot);
            std::ranges::sort(slots);
            std::size_t k = 0;
            for (std::uint32_t bits = subset; bits; bits &= bits - 1)
                places[movable_[std::countr_zero(bits)]] = {teams[level], slots[k++]};
            used |= subset;
        }
        for (std::size_t i = 0; i < n; ++i)
            if (!(used >> i & 1))
                places[movable_[i]] = {bench_, -1};
        if (ExactlyBetter(places, best_))
            best_ = places;
        return ImproveEnd::Proven;
    }

    // The exact search is cut short by the clock and the stop request alone: it either
    // finishes, and proves, or it leaves the search's teams.
    bool MustEndExact() {
        const Clock::time_point now = Now();
        if (now >= deadline_ || (limits_->Stop && limits_->Stop->load(std::memory_order_relaxed)))
            exactCut_ = true;
        return exactCut_;
    }

    // Calls f with every subset of `count` bits of `set`, until f returns false.
    template <class F> static void ForEachSubset(std::uint32_t set, std::size_t count, F&& f) {
        std::vector<int> bits;
        for (std::uint32_t b = set; b; b &= b - 1)
            bits.push_back(std::countr_zero(b));
        if (count > bits.size())
            return;
        std::vector<std::size_t> index(count);
        for (std::size_t i = 0; i < count; ++i)
            index[i] = i;
        for (;;) {
            std::uint32_t subset = 0;
            for (const std::size_t i : index)
                subset |= std::uint32_t{1} << bits[i];
            if (!f(subset))
                return;
            std::size_t i = count;
            while (i > 0 && index[i - 1] == bits.size() - count + i - 1)
                --i;
            if (i == 0)
                return;
            ++index[i - 1];
            for (std::size_t j = i; j < count; ++j)
                index[j] = index[j - 1] + 1;
        }
    }

    static constexpr std::size_t kExactPeople = 16;
    static constexpr double kExactWays = 20e6;

    TeamGrid& grid_;
    StructureRule rule_;
    std::size_t kinds_;
    std::size_t width_ = 0;
    int bench_ = 0; // the index of the bench among the teams
    std::vector<Person> persons_;
    // Per person: their record in play, which outlives the search.
    std::vector<const ProfileRecord*> records_;
    std::deque<ProfileRecord> owned_;
    std::vector<int> movable_;
    // Per person, width_ apiece: welcomes and own levels exactly, and as doubles for the
    // estimates.
    std::vector<std::int64_t> welcomes_, own_;
    std::vector<double> welcomesEstimate_, ownEstimate_;
    std::vector<WideSum> required_, self_; // per person: the requirement scores' sum, w . o
    std::vector<double> leaving_;          // per movable person, estimated (see BestPartner)
    std::vector<Team> teams_;
    std::vector<int> several_, alone_, all_, severalOrBench_, allOrBench_;
    // BestPartner's weights of a candidate's welcomes and own levels, kept between calls.
    std::vector<double> welcomesWeight_, ownWeight_;

    // The search's state.
    const ImproveLimits* limits_ = nullptr;
    const std::function<double()>* gainOfGrid_ = nullptr;
    Clock::time_point deadline_, nextReport_;
    std::uint64_t work_ = 0;
    std::uint64_t exactWork_ = 0;
    int sinceCheck_ = 63; // the clock is read at the first check
    bool interrupted_ = false;
    bool exactCut_ = false;
    bool bestChanged_ = false;
    bool polishing_ = false; // the last descent, which the work does not end
    bool annealing_ = false; // the best teams seen are set aside, not those standing
    Random random_{0x5EED};
    std::vector<bool> queued_;
    std::uint64_t swaps_ = 0; // taken by the descents
    double current_ = 0;      // the sum's estimated rise since the start
    double bestSum_ = 0;
    std::vector<Place> best_;
    std::optional<double> bestGain_;
};

} // namespace

Improvement ImproveTeams(SimulationInput& input, const std::vector<std::string>& structure,
                         const ImproveLimits& limits, const std::vector<ProfileRecord>& keptOut) {
    const auto now = [&limits] { return limits.Now ? limits.Now() : Clock::now(); };
    // The budget covers the preparation too: on a pool of thousands it is not nothing.
    const Clock::time_point deadline = now() + limits.Budget;
    Improvement result;
    result.GainBefore = ExpectedGain(input);
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    if (defined.empty()) {
        result.GainAfter = result.GainBefore;
        result.End = ImproveEnd::Proven; // every placement scores the same
        return result;
    }
    // The window shows where the search starts, and the time left, while it is prepared.
    if (limits.Progress)
        limits.Progress({result.GainBefore,
                         std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now())});
    Improver improver(input, defined, structure, keptOut);
    const std::function<double()> gainOfGrid = [&input] {
        return ExpectedGain(input).value_or(std::nan(""));
    };
    const Improvement run = improver.Run(limits, deadline, gainOfGrid);
    result.Moved = run.Moved;
    result.BroughtIn = run.BroughtIn;
    result.End = run.End;
    result.GainAfter = run.Moved > 0 ? ExpectedGain(input) : result.GainBefore;
    return result;
}

} // namespace qc
