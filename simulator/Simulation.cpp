#include "simulator/Simulation.h"

#include "simulator/Scores.h"

#include "pool/AtomicFile.h"
#include "pool/FileIo.h"

#include <pcg_random.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>
#include <span>
#include <thread>

namespace qc {
namespace {

using Random = pcg32;

// The member pass draws from a stream of its own, after the placements' streams.
constexpr std::uint64_t MemberPassStream = IterationCount;
constexpr int RequirementsWithPartners = EventsPerMember - 2 * InteractionRounds;
// The placements answer two requirements per random number, so the counts must be even.
static_assert(EventsPerMember % 2 == 0 && RequirementsWithPartners % 2 == 0);

// A whole number below n, every one equally likely: multiply and shift, with the
// rejection that removes the bias (taken about n times in 2^32, so almost never).
inline std::uint32_t Below(Random& random, std::uint32_t n) {
    std::uint64_t m = static_cast<std::uint64_t>(random()) * n;
    auto low = static_cast<std::uint32_t>(m);
    if (low < n) [[unlikely]] {
        const std::uint32_t threshold = -n % n;
        while (low < threshold) {
            m = static_cast<std::uint64_t>(random()) * n;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<std::uint32_t>(m >> 32);
}

// Another member of a team of `count` (positions in the team's list), every one equally
// likely.
inline std::uint32_t DrawPartner(Random& random, std::uint32_t count, std::uint32_t self) {
    const std::uint32_t p = Below(random, count - 1);
    return p >= self ? p + 1 : p;
}

std::vector<const ProfileRecord*> Addresses(const std::vector<ProfileRecord>& people) {
    std::vector<const ProfileRecord*> addresses;
    addresses.reserve(people.size());
    for (const ProfileRecord& person : people)
        addresses.push_back(&person);
    return addresses;
}

// The placements' steps are added to the shared counter in batches of about this many.
constexpr std::uint64_t StepsPerCount = 64 * EventsPerMember;

// Teams whose members' partner-and-attribute choices number at most this many have them
// laid out in a table once per member, so that an interaction costs one random number;
// larger teams (rare, and costly to lay out) draw partner and attribute apart.
constexpr std::uint32_t MaxChoiceTable = 512;

// Plays random placements of the baseline pool into the grid's shape, one at a time, and
// sums the points of their seated people. One per worker thread: it keeps its buffers.
class PlacementPlayer {
public:
    PlacementPlayer(const ScoreTable& scores, std::size_t people, int teamCount, int teamSize)
        : scores_(scores), people_(people), teamCount_(teamCount), teamSize_(teamSize),
          width_(static_cast<std::uint32_t>(scores.Width())) {
        pairs_.resize(static_cast<std::size_t>(width_) * width_);
        onMember_.resize(MaxChoiceTable);
        onPartner_.resize(MaxChoiceTable);
    }

    // None when the stop request was seen (checked after every seated person). Each seated
    // person's events are counted into the run's steps as they are played, a few people at
    // a time so that the threads do not queue for the shared counter.
    std::optional<std::int64_t> Play(Random& random, SimulationControl& control) {
        std::uint64_t uncounted = 0;
        // Seating a random person of those left, slot after slot, is the same as a partial
        // shuffle: the seated sequence is a uniformly random ordered choice either way.
        left_.resize(people_);
        std::iota(left_.begin(), left_.end(), 0u);
        std::int64_t total = 0;
        for (int t = 0; t < teamCount_ && !left_.empty(); ++t) {
            team_.clear();
            for (int s = 0; s < teamSize_ && !left_.empty(); ++s) {
                const std::uint32_t i = Below(random, static_cast<std::uint32_t>(left_.size()));
                team_.push_back(left_[i]);
                left_[i] = left_.back();
                left_.pop_back();
            }
            const auto count = static_cast<std::uint32_t>(team_.size());
            for (std::uint32_t m = 0; m < count; ++m) {
                if (count > 1) {
                    total += Interactions(random, m);
                    total += Requirements(random, team_[m], RequirementsWithPartners);
                } else {
                    total += Requirements(random, team_[m], EventsPerMember);
                }
                uncounted += EventsPerMember;
                if (uncounted >= StepsPerCount) {
                    control.Steps.fetch_add(uncounted, std::memory_order_relaxed);
                    uncounted = 0;
                }
                if (control.StopRequested.load(std::memory_order_relaxed))
                    return std::nullopt;
            }
        }
        control.Steps.fetch_add(uncounted, std::memory_order_relaxed);
        return total;
    }

private:
    // The 250 rounds of member m of the team, each direction with a partner and an
    // attribute of its own.
    std::int64_t Interactions(Random& random, std::uint32_t m) {
        const auto count = static_cast<std::uint32_t>(team_.size());
        const std::uint32_t self = team_[m];
        const std::uint32_t choices = (count - 1) * width_;
        std::int64_t sum = 0;
        if (choices <= MaxChoiceTable) {
            // Choice k * width + d: the k-th other member and attribute d. One draw below
            // `choices` is a uniform partner and, independently, a uniform attribute.
            std::size_t j = 0;
            for (std::uint32_t k = 0; k < count; ++k) {
                if (k == m)
                    continue;
                for (std::uint32_t d = 0; d < width_; ++d, ++j) {
                    onMember_[j] = scores_.Interaction(self, team_[k], d);
                    onPartner_[j] = scores_.Interaction(team_[k], self, d);
                }
            }
            for (int r = 0; r < InteractionRounds; ++r) {
                sum += onMember_[Below(random, choices)];
                sum += onPartner_[Below(random, choices)];
            }
            return sum;
        }
        for (int r = 0; r < InteractionRounds; ++r) {
            std::uint32_t p = team_[DrawPartner(random, count, m)];
            std::uint32_t d = Below(random, width_);
            sum += scores_.Interaction(self, p, d);
            p = team_[DrawPartner(random, count, m)];
            d = Below(random, width_);
            sum += scores_.Interaction(p, self, d);
        }
        return sum;
    }

    // `draws` requirement draws of one person, two per random number: a draw below
    // width^2 is two independent uniform attributes, and the table holds their sums.
    std::int64_t Requirements(Random& random, std::uint32_t person, int draws) {
        const std::int64_t* required = scores_.Required(person);
        std::int64_t* pair = pairs_.data();
        for (std::uint32_t first = 0; first < width_; ++first, pair += width_)
            for (std::uint32_t second = 0; second < width_; ++second)
                pair[second] = required[first] + required[second];
        const std::uint32_t choices = width_ * width_;
        std::int64_t sum = 0;
        for (int r = 0; r < draws / 2; ++r)
            sum += pairs_[Below(random, choices)];
        return sum;
    }

    const ScoreTable& scores_;
    std::size_t people_;
    int teamCount_;
    int teamSize_;
    std::uint32_t width_;
    std::vector<std::uint32_t> left_, team_;
    std::vector<std::int64_t> onMember_, onPartner_, pairs_;
};

// The 1000 random placements, spread over `threads` threads. Each placement draws from
// its own stream of the run's seed and the sums are whole numbers, so the total is the
// same whichever thread plays which placement. None when stopped.
std::optional<std::int64_t> PlayBaseline(const SimulationInput& input,
                                         const std::vector<std::uint8_t>& defined,
                                         std::uint64_t seed, SimulationControl& control,
                                         unsigned threads) {
    const std::vector<const ProfileRecord*> pool = Addresses(input.BaselinePool);
    const ScoreTable scores(input, defined, pool);
    const TeamPlaces places(input.Teams);

    std::atomic<int> next{0};
    std::atomic<bool> stopped{false};
    std::vector<std::int64_t> totals(threads, 0);
    auto work = [&](unsigned worker) {
        PlacementPlayer player(scores, pool.size(), places.Teams(), places.Slots());
        for (int k = next.fetch_add(1); k < IterationCount; k = next.fetch_add(1)) {
            Random random(seed, static_cast<std::uint64_t>(k));
            const auto points = player.Play(random, control);
            if (!points) {
                stopped = true;
                return;
            }
            totals[worker] += *points;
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

// The occupied places of the teams played out.
struct Placed {
    std::vector<const ProfileRecord*> people;      // in team-then-slot order
    std::vector<std::vector<std::uint16_t>> slots; // per team, its occupied slots
};

Placed PlacedPeople(const TeamState& teams) {
    const TeamPlaces places(teams);
    Placed placed;
    placed.slots.resize(static_cast<std::size_t>(places.Teams()));
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s)
            if (places.Occupied(t, s)) {
                placed.people.push_back(&places.At(t, s));
                placed.slots[t].push_back(static_cast<std::uint16_t>(s));
            }
    return placed;
}

// A log with room for exactly the member pass's draws: a round of a team of several draws
// a partner and an attribute for two events, every other event an attribute.
EventLog LaidOutLog(const Placed& placed) {
    EventLog log;
    log.Members.reserve(placed.people.size());
    std::uint64_t rounds = 0;
    for (const std::vector<std::uint16_t>& slots : placed.slots)
        if (slots.size() > 1)
            rounds += static_cast<std::uint64_t>(slots.size()) * InteractionRounds;
    log.Partners.resize(rounds);
    log.Attributes.resize(static_cast<std::uint64_t>(placed.people.size()) * EventsPerMember -
                          rounds);
    return log;
}

// Whether the log's text ends in a line break: unless the shape's very last place is taken.
bool LogEndsWithBreak(const TeamState& teams) {
    const TeamPlaces places(teams);
    return places.Teams() == 0 || places.Slots() == 0 ||
           !places.Occupied(places.Teams() - 1, places.Slots() - 1);
}

// The member pass: every event of every placed person drawn from one stream, in order,
// scored and logged.
class MemberPass {
public:
    MemberPass(const ScoreTable& scores, const std::vector<std::uint8_t>& defined,
               std::uint64_t seed, EventLog& log, SimulationControl& control)
        : scores_(scores), defined_(defined), width_(static_cast<std::uint32_t>(defined.size())),
          random_(seed, MemberPassStream), log_(log), control_(control) {}

    // Plays the members of `team`, held in `slots` and scored from `first` on in the table,
    // adding their points into the team's row. False when the stop request was seen.
    bool PlayTeam(int team, const std::vector<std::uint16_t>& slots, std::size_t first,
                  std::vector<std::int64_t>& points) {
        const bool several = slots.size() > 1;
        for (std::uint32_t m = 0; m < slots.size(); ++m) {
            log_.Members.push_back({team, slots[m], several, attributeAt_, partnerAt_});
            int requirements = EventsPerMember;
            if (several) {
                if (!Interactions(slots, first, m, points[slots[m]]))
                    return false;
                requirements = RequirementsWithPartners;
                // Two steps a round; taken per member rather than per event, which the
                // window cannot tell apart, to keep the shared counter out of the loop.
                control_.Steps.fetch_add(2 * InteractionRounds, std::memory_order_relaxed);
            }
            points[slots[m]] += Requirements(first + m, requirements);
            control_.Steps.fetch_add(static_cast<std::uint64_t>(requirements),
                                     std::memory_order_relaxed);
            if (Stopped())
                return false;
        }
        return true;
    }

private:
    bool Stopped() const { return control_.StopRequested.load(std::memory_order_relaxed); }

    // The 250 rounds of member m, each with one partner and one attribute for both of its
    // directions. False when the stop request was seen.
    bool Interactions(const std::vector<std::uint16_t>& slots, std::size_t first, std::uint32_t m,
                      std::int64_t& points) {
        const auto count = static_cast<std::uint32_t>(slots.size());
        const std::size_t self = first + m;
        for (int r = 0; r < InteractionRounds; ++r) {
            const std::size_t partner = first + DrawPartner(random_, count, m);
            const std::uint32_t d = Below(random_, width_);
            points += scores_.Interaction(self, partner, d);
            points += scores_.Interaction(partner, self, d);
            log_.Attributes[attributeAt_++] = defined_[d];
            log_.Partners[partnerAt_++] = slots[partner - first];
            if (Stopped())
                return false;
        }
        return true;
    }

    std::int64_t Requirements(std::size_t self, int draws) {
        const std::int64_t* required = scores_.Required(self);
        std::int64_t sum = 0;
        for (int r = 0; r < draws; ++r) {
            const std::uint32_t d = Below(random_, width_);
            sum += required[d];
            log_.Attributes[attributeAt_++] = defined_[d];
        }
        return sum;
    }

    const ScoreTable& scores_;
    const std::vector<std::uint8_t>& defined_;
    std::uint32_t width_;
    Random random_;
    EventLog& log_;
    SimulationControl& control_;
    std::uint64_t attributeAt_ = 0;
    std::uint64_t partnerAt_ = 0;
};

} // namespace

std::int64_t SeatedPerPlacement(const SimulationInput& input) {
    const TeamPlaces places(input.Teams);
    const std::int64_t seats = static_cast<std::int64_t>(places.Teams()) * places.Slots();
    return std::min(static_cast<std::int64_t>(input.BaselinePool.size()), seats);
}

std::uint64_t BaselineSteps(const SimulationInput& input) {
    return static_cast<std::uint64_t>(IterationCount) *
           static_cast<std::uint64_t>(SeatedPerPlacement(input)) * EventsPerMember;
}

std::uint64_t ProgressMaximum(const SimulationInput& input) {
    const auto placed = static_cast<std::uint64_t>(std::max(TotalPlaced(input.Teams), 0));
    return BaselineSteps(input) + placed * EventsPerMember + 2;
}

std::int64_t BaselineAverageOf(std::int64_t total, std::int64_t seated) {
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(total) / static_cast<double>(seated) /
                   static_cast<double>(IterationCount)));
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
    return RunSimulation(input, seed, control, std::thread::hardware_concurrency());
}

SimulationResult RunSimulation(const SimulationInput& input, std::uint64_t seed,
                               SimulationControl& control, unsigned threads) {
    SimulationResult result;
    const std::vector<std::uint8_t> defined = DefinedAttributes(input.Attributes);
    if (defined.empty()) {
        result.Ending = SimulationResult::Outcome::NoDefinedAttribute;
        return result;
    }
    threads = std::clamp(threads, 1u, static_cast<unsigned>(IterationCount));
    const auto baseline = PlayBaseline(input, defined, seed, control, threads);
    if (!baseline)
        return result;
    const std::int64_t seated = SeatedPerPlacement(input);
    if (seated > 0)
        result.BaselineAverage = BaselineAverageOf(*baseline, seated);

    const Placed placed = PlacedPeople(input.Teams);
    const ScoreTable scores(input, defined, placed.people);
    result.Log = LaidOutLog(placed);
    const TeamPlaces places(input.Teams);
    result.MemberPoints.assign(static_cast<std::size_t>(places.Teams()),
                               std::vector<std::int64_t>(static_cast<std::size_t>(places.Slots())));
    MemberPass pass(scores, defined, seed, result.Log, control);
    std::size_t first = 0; // the team's first member in the table
    for (std::size_t t = 0; t < placed.slots.size(); ++t) {
        if (!pass.PlayTeam(static_cast<int>(t), placed.slots[t], first, result.MemberPoints[t]))
            return SimulationResult{};
        first += placed.slots[t].size();
    }
    result.Log.EndsWithBreak = LogEndsWithBreak(input.Teams);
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
    const TeamPlaces places(input.Teams);
    const ProfileRecord& member = places.At(m.Team, m.Slot);
    auto name = [&](std::uint8_t a) { return input.Attributes[a].Name.Text(); };
    if (m.Interacts && k < InteractionRounds * 2) {
        const std::uint64_t round = m.FirstAttribute + static_cast<std::uint64_t>(k / 2);
        const ProfileRecord& partner =
            places.At(m.Team, Partners[m.FirstPartner + static_cast<std::uint64_t>(k / 2)]);
        const bool onMember = k % 2 == 0;
        return "Attribute " + name(Attributes[round]) + " effected on " +
               PersonLabel(onMember ? member : partner) + " by " +
               PersonLabel(onMember ? partner : member);
    }
    const std::uint64_t draw =
        m.FirstAttribute + static_cast<std::uint64_t>(m.Interacts ? k - InteractionRounds : k);
    return "Attribute " + name(Attributes[draw]) + " required of " + PersonLabel(member);
}

Status EventLog::WriteText(const SimulationInput& input, std::string_view lineBreak,
                           const std::function<Status(std::string_view)>& sink) const {
    // The same lines as Line() gives, with the names and labels made once rather than per
    // line, handed on a piece at a time: a saved log runs to millions of lines.
    constexpr std::size_t Piece = std::size_t{1} << 20;
    std::array<std::string, AttributeCount> names;
    for (int a = 0; a < AttributeCount; ++a)
        names[a] = "Attribute " + input.Attributes[a].Name.Text();
    const TeamPlaces places(input.Teams);
    std::vector<std::string> labels(static_cast<std::size_t>(places.Slots()));
    int labelledTeam = -1;
    auto label = [&](int team, int slot) -> const std::string& {
        if (team != labelledTeam) {
            for (int s = 0; s < places.Slots(); ++s)
                labels[s] = places.Occupied(team, s) ? PersonLabel(places.At(team, s)) : "";
            labelledTeam = team;
        }
        return labels[slot];
    };
    std::string text;
    text.reserve(Piece + 4096);
    bool first = true;
    auto line = [&]() -> std::string& {
        if (!first)
            text.append(lineBreak);
        first = false;
        return text;
    };
    for (const Member& m : Members) {
        const std::string member = label(m.Team, m.Slot);
        std::uint64_t draw = m.FirstAttribute;
        if (m.Interacts) {
            for (int r = 0; r < InteractionRounds; ++r, ++draw) {
                const std::string& name = names[Attributes[draw]];
                const std::string& partner =
                    label(m.Team, Partners[m.FirstPartner + static_cast<std::uint64_t>(r)]);
                line()
                    .append(name)
                    .append(" effected on ")
                    .append(member)
                    .append(" by ")
                    .append(partner);
                line()
                    .append(name)
                    .append(" effected on ")
                    .append(partner)
                    .append(" by ")
                    .append(member);
            }
        }
        const int requirements = m.Interacts ? RequirementsWithPartners : EventsPerMember;
        for (int r = 0; r < requirements; ++r, ++draw)
            line().append(names[Attributes[draw]]).append(" required of ").append(member);
        if (text.size() >= Piece) {
            if (Status written = sink(text); !written)
                return written;
            text.clear();
        }
    }
    if (!first && EndsWithBreak)
        text.append(lineBreak);
    return text.empty() ? Status() : sink(text);
}

std::string EventLog::Text(const SimulationInput& input) const {
    std::string text;
    (void)WriteText(input, "\r\n", [&text](std::string_view piece) {
        text.append(piece);
        return Status();
    });
    return text;
}

Status SaveEventLog(const SimulationInput& input, const EventLog& log, const std::string& path) {
    return Doing("Could not save the event log to",
                 ReplaceFile(path, "TempLog", [&](int fd, const std::string& tempPath) {
                     return log.WriteText(input, "\n", [&](std::string_view piece) {
                         return WriteAll(fd, piece.data(), piece.size(), tempPath);
                     });
                 }));
}

std::size_t EventLog::MemoryUsed() const {
    return Members.capacity() * sizeof(Member) + Attributes.capacity() * sizeof(std::uint8_t) +
           Partners.capacity() * sizeof(std::uint16_t);
}

std::optional<double> GainOver(double points, double baseline) {
    if (baseline == 0)
        return std::nullopt;
    // Worked through the ratio, as the report's gains always were, so that every gain it
    // stated before comes out to the same bit. 100 x q - 100 is the rule's value over a
    // positive baseline; over a negative one the ratio grows as the points fall (-420
    // against -184 is 2.28 times the baseline, yet a loss), and the sign is turned.
    const double q = points / baseline;
    return baseline > 0 ? 100.0 * q - 100.0 : 100.0 - 100.0 * q;
}

std::optional<int> GainPercent(std::int64_t points, std::int64_t baseline) {
    const std::optional<double> gain =
        GainOver(static_cast<double>(points), static_cast<double>(baseline));
    if (!gain)
        return std::nullopt;
    // Far beyond any points a run can earn, but a whole number must hold it.
    constexpr double Limit = 2e9;
    return RoundHalfAway(static_cast<float>(std::clamp(*gain, -Limit, Limit)));
}

std::string GainText(std::optional<int> gain) {
    if (!gain)
        return "INFINITE";
    return (*gain > 0 ? "+" : "") + std::to_string(*gain);
}

namespace {

// A gain rounded to the tenth of a percent it is shown with.
double ShownTenth(double gain) {
    return std::round(gain * 10) / 10;
}

} // namespace

std::string GainTenths(std::optional<double> gain) {
    if (!gain)
        return GainText(std::nullopt) + "%";
    const double tenth = ShownTenth(*gain);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.1f%%", tenth > 0 ? "+" : "", tenth == 0 ? 0.0 : tenth);
    return text;
}

bool BelowChance(std::optional<double> gain) {
    return gain && ShownTenth(*gain) < 0;
}

std::optional<int> MemberGain(const SimulationResult& result, int team, int slot) {
    if (!result.BaselineAverage)
        return std::nullopt;
    return GainPercent(result.MemberPoints[team][slot], *result.BaselineAverage);
}

std::optional<int> MeanGain(const std::vector<int>& gains) {
    if (gains.empty())
        return std::nullopt;
    const double sum = std::accumulate(gains.begin(), gains.end(), 0.0);
    return RoundHalfAway(static_cast<float>(sum / static_cast<double>(gains.size())));
}

std::string SimulationReport(const SimulationInput& input, const SimulationResult& result) {
    const TeamPlaces places(input.Teams);
    const std::int64_t baseline = result.BaselineAverage.value_or(0);
    std::string report = "Last Name, First Name (Position)\tQuorumcraft Points\t\tBaseline "
                         "Points\t\tGains/Loss for Your Recommendation\r\n\r\n\r\n";
    std::vector<int> everyGain;
    for (int t = 0; t < places.Teams(); ++t) {
        if (places.Teams() != 1) {
            if (t > 0)
                report += "\r\n\r\n\r\n";
            report += "Team " + std::to_string(t + 1) + "\r\n\r\n";
        }
        std::vector<int> teamGains;
        for (int s = 0; s < places.Slots(); ++s) {
            if (places.Occupied(t, s)) {
                const std::int64_t points = result.MemberPoints[t][s];
                const std::optional<int> gain = MemberGain(result, t, s);
                if (gain)
                    teamGains.push_back(*gain);
                report += PersonLabel(places.At(t, s)) + "\r\n\t\t\t\t" + std::to_string(points) +
                          "\t\t\t" + (result.BaselineAverage ? std::to_string(baseline) : "0") +
                          "\t\t\t" + GainText(gain) + "%";
            } else {
                report += "NONE";
            }
            if (s + 1 < places.Slots())
                report += "\r\n";
        }
        if (places.Slots() > 1)
            report +=
                "\r\n\r\nAverage Gains/Loss for This Team: " + GainText(MeanGain(teamGains)) + "%";
        everyGain.insert(everyGain.end(), teamGains.begin(), teamGains.end());
    }
    if (places.Teams() > 1 && places.Slots() > 1)
        report +=
            "\r\n\r\n\r\nAverage Gains/Loss for All Your Teams: " + GainText(MeanGain(everyGain)) +
            "%";
    return report;
}

} // namespace qc
