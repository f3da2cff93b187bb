#include "simulator/Simulation.h"

#include <pcg_random.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>

namespace qc {
namespace {

using Random = pcg32;

// The member pass draws from a stream of its own, after the placements' streams.
constexpr std::uint64_t MemberPassStream = IterationCount;

// A whole number below n, every one equally likely (multiply and shift, with the
// rejection that removes the bias).
std::uint32_t Below(Random& random, std::uint32_t n) {
    std::uint64_t m = static_cast<std::uint64_t>(random()) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) {
        const std::uint32_t threshold = -n % n;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(random()) * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What scoring needs of one person, worked out once per run: every event is then two
// lookups and a product.
struct Scorer {
    // Per attribute: the member's compatibility times the attribute's general importance,
    // interpersonal relevance and occurrence (the factor of an interaction acting on them).
    std::array<std::int32_t, AttributeCount> Welcomes{};
    std::array<std::int32_t, AttributeCount> Own{};
    std::array<std::int32_t, AttributeCount> Required{}; // a requirement's whole score
};

class EventScoring {
public:
    explicit EventScoring(const SimulationInput& input) : input_(input) {
        for (int a = 0; a < AttributeCount; ++a)
            if (Trimmed(input.Attributes[a].Name.Text()) != "UNDEFINED")
                defined_.push_back(static_cast<std::uint8_t>(a));
    }

    const std::vector<std::uint8_t>& Defined() const { return defined_; }

    Scorer Of(const ProfileRecord& person) const {
        Scorer s;
        const int row = PositionLookup(input_.PositionList, person.Position.Text());
        const bool hasRow = row >= 0 && static_cast<std::size_t>(row) < input_.Averages.size();
        for (int a = 0; a < AttributeCount; ++a) {
            const AttributeRecord& attribute = input_.Attributes[a];
            const std::int32_t importance = attribute.GeneralImportance;
            const std::int32_t occurrence = attribute.Occurrence;
            s.Own[a] = person.OwnLevels[a];
            s.Welcomes[a] =
                person.CompatLevels[a] * importance * attribute.InterpersonalRelevance * occurrence;
            const std::int32_t welcomed = hasRow ? input_.Averages[row][a] : 0;
            s.Required[a] = importance * welcomed * person.OwnLevels[a] *
                            attribute.RelevanceBySelf * occurrence;
        }
        return s;
    }

    std::uint8_t DrawAttribute(Random& random) const {
        return defined_[Below(random, static_cast<std::uint32_t>(defined_.size()))];
    }

private:
    const SimulationInput& input_;
    std::vector<std::uint8_t> defined_;
};

// Another member of a team of `count` (positions in the team's list), every one equally
// likely.
std::uint32_t DrawPartner(Random& random, std::uint32_t count, std::uint32_t self) {
    const std::uint32_t p = Below(random, count - 1);
    return p >= self ? p + 1 : p;
}

// One random placement of the baseline pool into the grid's shape and the points its
// seated people score. Returns none when the stop request was seen.
std::optional<std::int64_t> PlayPlacement(const std::vector<Scorer>& people, int teamCount,
                                          int teamSize, const EventScoring& scoring, Random& random,
                                          const std::atomic<bool>& stop) {
    // Seating a random person of those left, slot after slot, is the same as a partial
    // shuffle: the seated sequence is a uniformly random ordered choice either way.
    std::vector<std::uint32_t> left(people.size());
    std::iota(left.begin(), left.end(), 0u);
    std::vector<std::uint32_t> team;
    team.reserve(static_cast<std::size_t>(teamSize));
    std::int64_t total = 0;
    for (int t = 0; t < teamCount && !left.empty(); ++t) {
        team.clear();
        for (int s = 0; s < teamSize && !left.empty(); ++s) {
            const std::uint32_t i = Below(random, static_cast<std::uint32_t>(left.size()));
            team.push_back(left[i]);
            left[i] = left.back();
            left.pop_back();
        }
        const auto count = static_cast<std::uint32_t>(team.size());
        for (std::uint32_t m = 0; m < count; ++m) {
            const Scorer& member = people[team[m]];
            int requirements = EventsPerMember;
            if (count > 1) {
                for (int r = 0; r < InteractionRounds * 2; ++r) {
                    // Each direction draws a partner and an attribute of its own.
                    const Scorer& partner = people[team[DrawPartner(random, count, m)]];
                    const std::uint8_t a = scoring.DrawAttribute(random);
                    total += (r % 2 == 0) ? member.Welcomes[a] * partner.Own[a]
                                          : partner.Welcomes[a] * member.Own[a];
                }
                requirements -= InteractionRounds * 2;
            }
            for (int r = 0; r < requirements; ++r)
                total += member.Required[scoring.DrawAttribute(random)];
            if (stop.load(std::memory_order_relaxed))
                return std::nullopt;
        }
    }
    return total;
}

// The 1000 random placements, spread over the machine's cores. Each placement draws from
// its own stream of the run's seed and the sums are whole numbers, so the total is the
// same whichever thread plays which placement. None when stopped.
std::optional<std::int64_t> PlayBaseline(const SimulationInput& input, const EventScoring& scoring,
                                         std::uint64_t seed, SimulationControl& control) {
    std::vector<Scorer> people;
    people.reserve(input.BaselinePool.size());
    for (const ProfileRecord& person : input.BaselinePool)
        people.push_back(scoring.Of(person));
    const int teamCount = input.Teams.TeamCount;
    const int teamSize = input.Teams.TeamSize;

    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    const unsigned threads =
        std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(IterationCount));
    std::vector<std::int64_t> totals(threads, 0);
    auto work = [&](unsigned worker) {
        for (int k = next.fetch_add(1); k < IterationCount; k = next.fetch_add(1)) {
            Random random(seed, static_cast<std::uint64_t>(k));
            const auto points =
                PlayPlacement(people, teamCount, teamSize, scoring, random, control.StopRequested);
            if (!points) {
                stopped = true;
                return;
            }
            totals[worker] += *points;
            control.Steps.fetch_add(1, std::memory_order_relaxed);
        }
    };
    {
        std::vector<std::jthread> pool;
        for (unsigned w = 1; w < threads; ++w)
            pool.emplace_back(work, w);
        work(0);
    }
    if (stopped || control.StopRequested)
        return std::nullopt;
    return std::accumulate(totals.begin(), totals.end(), std::int64_t{0});
}

} // namespace

std::uint64_t ProgressMaximum(int placed) {
    return static_cast<std::uint64_t>(IterationCount) *
               (static_cast<std::uint64_t>(std::max(placed, 0)) + 1) +
           2;
}

std::uint64_t FreshSeed() {
    std::random_device device;
    const auto now = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    const std::uint64_t entropy = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return entropy ^ (now * 0x9E3779B97F4A7C15ull);
}

SimulationResult RunSimulation(const SimulationInput& input, std::uint64_t seed,
                               SimulationControl& control) {
    SimulationResult result;
    const EventScoring scoring(input);
    if (scoring.Defined().empty()) {
        result.Ending = SimulationResult::Outcome::NoDefinedAttribute;
        return result;
    }
    const TeamState& teams = input.Teams;
    const TeamGrid& grid = teams.TeamGrid;
    const int teamCount = std::min<int>(teams.TeamCount, grid.Teams());
    const int teamSize = std::min<int>(teams.TeamSize, grid.Slots());

    const auto baseline = PlayBaseline(input, scoring, seed, control);
    if (!baseline)
        return result;
    const long long seats = static_cast<long long>(teams.TeamCount) * teams.TeamSize;
    const auto seated =
        static_cast<long long>(std::min<long long>(input.BaselinePool.size(), seats));
    if (seated > 0)
        result.BaselineAverage = static_cast<std::int64_t>(
            std::floor(static_cast<double>(*baseline) / static_cast<double>(seated) /
                       static_cast<double>(IterationCount)));

    // The member pass: every event drawn and logged in order.
    Random random(seed, MemberPassStream);
    EventLog& log = result.Log;
    result.MemberPoints.assign(
        static_cast<std::size_t>(std::max<int>(teams.TeamCount, 0)),
        std::vector<std::int64_t>(static_cast<std::size_t>(std::max<int>(teams.TeamSize, 0)), 0));
    for (int t = 0; t < teamCount; ++t) {
        std::vector<std::uint16_t> members; // the team's occupied slots
        for (int s = 0; s < teamSize; ++s)
            if (grid.At(t, s).Occupied())
                members.push_back(static_cast<std::uint16_t>(s));
        const bool several = members.size() > 1;
        std::vector<Scorer> scorers;
        for (std::uint16_t s : members)
            scorers.push_back(scoring.Of(grid.At(t, s)));
        for (std::uint32_t m = 0; m < members.size(); ++m) {
            const Scorer& member = scorers[m];
            std::int64_t& points = result.MemberPoints[t][members[m]];
            log.Members.push_back(
                {t, members[m], several, log.Attributes.size(), log.Partners.size()});
            int requirements = EventsPerMember;
            if (several) {
                for (int r = 0; r < InteractionRounds; ++r) {
                    // One partner and one attribute serve both directions of a round.
                    const std::uint32_t p =
                        DrawPartner(random, static_cast<std::uint32_t>(members.size()), m);
                    const std::uint8_t a = scoring.DrawAttribute(random);
                    points += member.Welcomes[a] * scorers[p].Own[a];
                    points += scorers[p].Welcomes[a] * member.Own[a];
                    log.Attributes.push_back(a);
                    log.Partners.push_back(members[p]);
                    control.Steps.fetch_add(2, std::memory_order_relaxed);
                    if (control.StopRequested.load(std::memory_order_relaxed))
                        return SimulationResult{};
                }
                requirements -= InteractionRounds * 2;
            }
            for (int r = 0; r < requirements; ++r) {
                const std::uint8_t a = scoring.DrawAttribute(random);
                points += member.Required[a];
                log.Attributes.push_back(a);
            }
            control.Steps.fetch_add(static_cast<std::uint64_t>(requirements),
                                    std::memory_order_relaxed);
        }
        if (control.StopRequested.load(std::memory_order_relaxed))
            return SimulationResult{};
    }
    log.EndsWithBreak = teamCount <= 0 || teamSize <= 0 || teams.TeamCount > teamCount ||
                        teams.TeamSize > teamSize ||
                        !grid.At(teamCount - 1, teamSize - 1).Occupied();
    control.Steps.fetch_add(1, std::memory_order_relaxed);
    result.Ending = SimulationResult::Outcome::Completed;
    return result;
}

std::uint64_t EventLog::LineCount() const {
    return static_cast<std::uint64_t>(Members.size()) * EventsPerMember;
}

std::string EventLog::Line(const SimulationInput& input, std::uint64_t index) const {
    const Member& m = Members[index / EventsPerMember];
    const auto k = static_cast<int>(index % EventsPerMember);
    const TeamGrid& grid = input.Teams.TeamGrid;
    const ProfileRecord& member = grid.At(m.Team, m.Slot);
    auto name = [&](std::uint8_t a) { return Trimmed(input.Attributes[a].Name.Text()); };
    if (m.Interacts && k < InteractionRounds * 2) {
        const std::uint64_t round = m.FirstAttribute + static_cast<std::uint64_t>(k / 2);
        const ProfileRecord& partner =
            grid.At(m.Team, Partners[m.FirstPartner + static_cast<std::uint64_t>(k / 2)]);
        const bool onMember = k % 2 == 0;
        return "Attribute " + name(Attributes[round]) + " effected on " +
               PersonLabel(onMember ? member : partner) + " by " +
               PersonLabel(onMember ? partner : member);
    }
    const std::uint64_t draw =
        m.FirstAttribute + static_cast<std::uint64_t>(m.Interacts ? k - InteractionRounds : k);
    return "Attribute " + name(Attributes[draw]) + " required of " + PersonLabel(member);
}

std::string EventLog::Text(const SimulationInput& input) const {
    std::string text;
    const std::uint64_t lines = LineCount();
    for (std::uint64_t i = 0; i < lines; ++i) {
        text += Line(input, i);
        if (i + 1 < lines || EndsWithBreak)
            text += "\r\n";
    }
    return text;
}

std::size_t EventLog::MemoryUsed() const {
    return Members.capacity() * sizeof(Member) + Attributes.capacity() * sizeof(std::uint8_t) +
           Partners.capacity() * sizeof(std::uint16_t);
}

std::optional<int> GainPercent(std::int64_t points, std::int64_t baseline) {
    if (baseline == 0)
        return std::nullopt;
    const double q = static_cast<double>(points) / static_cast<double>(baseline);
    if (q < 0)
        return std::nullopt;
    return RoundHalfAway(static_cast<float>(100.0 * q - 100.0));
}

std::string GainText(std::optional<int> gain) {
    if (!gain)
        return "INFINITE";
    return (*gain > 0 ? "+" : "") + std::to_string(*gain);
}

namespace {

// The mean of the gains that could be stated, rounded as the gains are; none when there
// are none (an empty team, or only members whose gain is INFINITE).
std::optional<int> MeanGain(const std::vector<int>& gains) {
    if (gains.empty())
        return std::nullopt;
    const double sum = std::accumulate(gains.begin(), gains.end(), 0.0);
    return RoundHalfAway(static_cast<float>(sum / static_cast<double>(gains.size())));
}

} // namespace

std::string SimulationReport(const SimulationInput& input, const SimulationResult& result) {
    const TeamState& teams = input.Teams;
    const TeamGrid& grid = teams.TeamGrid;
    const std::int64_t baseline = result.BaselineAverage.value_or(0);
    std::string report = "Last Name, First Name (Position)\tQuorumcraft Points\t\tBaseline "
                         "Points\t\tGains/Loss for Your Recommendation\r\n\r\n\r\n";
    std::vector<int> everyGain;
    for (int t = 0; t < teams.TeamCount; ++t) {
        if (teams.TeamCount != 1) {
            if (t > 0)
                report += "\r\n\r\n\r\n";
            report += "Team " + std::to_string(t + 1) + "\r\n\r\n";
        }
        std::vector<int> teamGains;
        for (int s = 0; s < teams.TeamSize; ++s) {
            const bool inGrid = t < grid.Teams() && s < grid.Slots();
            if (inGrid && grid.At(t, s).Occupied()) {
                const std::int64_t points = result.MemberPoints[t][s];
                const std::optional<int> gain =
                    result.BaselineAverage ? GainPercent(points, baseline) : std::nullopt;
                if (gain)
                    teamGains.push_back(*gain);
                report += PersonLabel(grid.At(t, s)) + "\r\n\t\t\t\t" + std::to_string(points) +
                          "\t\t\t" + (result.BaselineAverage ? std::to_string(baseline) : "0") +
                          "\t\t\t" + GainText(gain) + "%";
            } else {
                report += "NONE";
            }
            if (s + 1 < teams.TeamSize)
                report += "\r\n";
        }
        if (teams.TeamSize > 1)
            report +=
                "\r\n\r\nAverage Gains/Loss for This Team: " + GainText(MeanGain(teamGains)) + "%";
        everyGain.insert(everyGain.end(), teamGains.begin(), teamGains.end());
    }
    if (teams.TeamCount > 1 && teams.TeamSize > 1)
        report +=
            "\r\n\r\n\r\nAverage Gains/Loss for All Your Teams: " + GainText(MeanGain(everyGain)) +
            "%";
    return report;
}

} // namespace qc
