#include "board/TeamBoard.h"

#include "output/TeamListing.h"
#include "rules/RuleText.h"
#include "rules/TeamMembers.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"
#include "simulator/TwinMatch.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qc {

TeamBoard::TeamBoard(SimulationInput input, std::vector<std::string> structure,
                     const BoardRules& rules)
    : input_(std::move(input)), structure_(std::move(structure)),
      rule_(structure_, input_.PositionList), defined_(DefinedAttributes(input_.Attributes)),
      rules_(rules.Rules),
      // Naming everyone of a large pool takes a while; without rules nobody is named.
      names_(rules.Rules.empty() ? std::span<const ProfileRecord>() : rules.Table) {
    const TeamPlaces places(input_.Teams);
    teams_ = places.Teams();
    slots_ = places.Slots();
    State first;
    first.places.assign(static_cast<std::size_t>(teams_ * slots_), -1);
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s)
            if (places.Occupied(t, s)) {
                first.places[static_cast<std::size_t>(t * slots_ + s)] = People();
                records_.push_back(places.At(t, s));
                first.pinned.push_back(places.Recommended(t, s) ? 0 : 1);
            }
    // Everyone in play who holds no place waits in the column; each placed person takes
    // one equal record out of play first, so that twins stay two.
    TwinMatch inPlay(input_.BaselinePool);
    for (const ProfileRecord& placed : records_)
        (void)inPlay.Take(placed);
    const int placedPeople = People();
    for (std::size_t k = 0; k < input_.BaselinePool.size(); ++k)
        if (!inPlay.Taken(k)) {
            first.waiting.push_back(People());
            records_.push_back(input_.BaselinePool[k]);
            first.pinned.push_back(0);
        }
    for (const ProfileRecord& record : records_)
        kind_.push_back(rule_.IdOf(record.Position.Text()));
    baseline_ = ExpectedBaseline(input_);
    history_.push_back(std::move(first));
    figures_.resize(static_cast<std::size_t>(teams_));
    Reindex();
    for (int t = 0; t < teams_; ++t)
        Recount(t);
    MatchRecords(rules, placedPeople);
    FindBroken();
    brokenBefore_ = broken_;
}

void TeamBoard::MatchRecords(const BoardRules& rules, int placed) {
    recordOf_.assign(records_.size(), 0);
    const std::span<const ProfileRecord> table = rules.Table;
    if (table.empty() || rules_.empty())
        return;
    // Records are looked for by name first, so that a pool of thousands is not compared
    // whole with every person on the board.
    const auto nameOf = [](const ProfileRecord& r) {
        return r.LastName.Text() + '\n' + r.FirstName.Text();
    };
    std::unordered_map<std::string, std::vector<int>> byName;
    for (std::size_t k = 0; k < table.size(); ++k)
        byName[nameOf(table[k])].push_back(static_cast<int>(k) + 1);
    std::vector<std::uint8_t> listed(table.size() + 1, 0);
    for (const int record : rules.Listed)
        if (record >= 1 && static_cast<std::size_t>(record) <= table.size())
            listed[static_cast<std::size_t>(record)] = 1;
    std::vector<std::uint8_t> taken(table.size() + 1, 0);
    for (int person = 0; person < People(); ++person) {
        const auto found = byName.find(nameOf(records_[person]));
        if (found == byName.end())
            continue;
        // Those in play but not placed are in the Available list; the placed are not.
        const std::uint8_t inList = person >= placed ? 1 : 0;
        for (const int record : found->second) {
            const auto k = static_cast<std::size_t>(record);
            if (!taken[k] && listed[k] == inList && table[k - 1] == records_[person]) {
                taken[k] = 1;
                recordOf_[person] = record;
                break;
            }
        }
    }
}

void TeamBoard::FindBroken() {
    if (rules_.empty()) {
        broken_ = {};
        broken_.PerTeam.resize(static_cast<std::size_t>(teams_));
        return;
    }
    TeamMembers members(static_cast<std::size_t>(teams_));
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s)
            if (const int person = At(t, s); person >= 0 && recordOf_[person] > 0)
                members[static_cast<std::size_t>(t)].push_back(recordOf_[person]);
    broken_ = FindBrokenRules(rules_, members);
}

std::string TeamBoard::BreaksText(int team) const {
    return qc::BreaksText(broken_.PerTeam[team], rules_, names_);
}

std::string TeamBoard::NewlyBrokenText() const {
    // Each rule broken now with people whom no team broke it with before, once with its
    // teams: a rule to keep together is broken in every team that holds some of its people.
    struct Breach {
        const BrokenRule* broken;
        std::vector<int> teams;
    };
    std::vector<Breach> breaches;
    for (int t = 0; t < teams_; ++t)
        for (const BrokenRule& broken : broken_.PerTeam[t]) {
            const std::vector<BrokenRule>& before = brokenBefore_.PerTeam[t];
            if (std::find(before.begin(), before.end(), broken) != before.end())
                continue;
            const auto same = std::find_if(breaches.begin(), breaches.end(),
                                           [&](const Breach& b) { return *b.broken == broken; });
            if (same != breaches.end())
                same->teams.push_back(t);
            else
                breaches.push_back({&broken, {t}});
        }
    if (breaches.empty())
        return {};
    std::string text = "Newly broken: ";
    for (std::size_t i = 0; i < breaches.size(); ++i) {
        const Breach& breach = breaches[i];
        if (i > 0)
            text += " / ";
        text += RuleClause(rules_[breach.broken->Rule].Kind, breach.broken->People, names_);
        text += breach.teams.size() == 1 ? " (team " : " (teams ";
        for (std::size_t k = 0; k < breach.teams.size(); ++k) {
            if (k > 0)
                text += k + 1 == breach.teams.size() ? " and " : ", ";
            text += std::to_string(breach.teams[k] + 1);
        }
        text += ")";
    }
    return text;
}

std::string TeamBoard::KeepBrokenQuestion() const {
    const int count = BrokenCount();
    if (count == 0)
        return {};
    // Enough to recognise them by; a box of hundreds of lines would not fit the screen.
    constexpr int shown = 10;
    std::string text = count == 1 ? std::string("The teams break 1 rule:")
                                  : "The teams break " + std::to_string(count) + " rules:";
    for (int i = 0; i < std::min(count, shown); ++i)
        text += "\n" + RuleText(rules_[broken_.Rules[i]], names_);
    if (count > shown)
        text += "\nand " + std::to_string(count - shown) + " more";
    text += "\nKeep them?";
    return text;
}

void TeamBoard::Reindex() {
    spots_.assign(records_.size(), BoardSpot{-1, -1});
    const State& now = state();
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s)
            if (const int person = At(t, s); person >= 0)
                spots_[person] = {t, s};
    for (std::size_t k = 0; k < now.waiting.size(); ++k)
        spots_[now.waiting[k]] = {teams_, static_cast<int>(k)};
}

std::string TeamBoard::Label(int person) const {
    return ListedLabel(records_[person]);
}

std::optional<double> TeamBoard::Points(int person) const {
    const BoardSpot spot = SpotOf(person);
    if (spot.Team >= teams_ || defined_.empty())
        return std::nullopt;
    return figures_[spot.Team].points[spot.Slot];
}

std::optional<double> TeamBoard::TeamGain(int team) const {
    if (defined_.empty())
        return std::nullopt;
    return GainOfMean(baseline_, figures_[team].sum, figures_[team].members);
}

std::optional<double> TeamBoard::Gain() const {
    if (defined_.empty())
        return std::nullopt;
    double sum = 0;
    int members = 0;
    for (const TeamFigures& team : figures_) {
        sum += team.sum;
        members += team.members;
    }
    return GainOfMean(baseline_, sum, members);
}

std::vector<int> TeamBoard::HeldCounts(int team) const {
    std::vector<int> held(static_cast<std::size_t>(rule_.Kinds()), 0);
    for (int s = 0; s < slots_; ++s)
        if (const int person = At(team, s); person >= 0 && kind_[person] >= 0)
            ++held[kind_[person]];
    return held;
}

std::vector<std::string> TeamBoard::Held(int team) const {
    const std::vector<int> held = HeldCounts(team);
    std::vector<std::string> names;
    for (int id = 0; id < rule_.Kinds(); ++id)
        names.insert(names.end(), std::min(held[id], rule_.Required(id)), rule_.Name(id));
    return names;
}

std::vector<std::string> TeamBoard::Lacking(int team) const {
    const std::vector<int> held = HeldCounts(team);
    std::vector<std::string> names;
    for (int id = 0; id < rule_.Kinds(); ++id)
        names.insert(names.end(), std::max(rule_.Required(id) - held[id], 0), rule_.Name(id));
    return names;
}

bool TeamBoard::Valid(BoardSpot spot, bool orEnd) const {
    if (spot.Team >= 0 && spot.Team < teams_)
        return spot.Slot >= 0 && spot.Slot < slots_;
    if (spot.Team != teams_ || spot.Slot < 0)
        return false;
    const auto waiting = static_cast<int>(NotPlaced().size());
    return spot.Slot < waiting || (orEnd && spot.Slot == waiting);
}

bool TeamBoard::MoveInto(BoardSpot from, int column) {
    if (column == teams_)
        return Move(from, {teams_, static_cast<int>(NotPlaced().size())});
    if (column < 0 || column > teams_)
        return false;
    for (int s = 0; s < slots_; ++s)
        if (At(column, s) < 0)
            return Move(from, {column, s});
    return false;
}

bool TeamBoard::Release(int person) {
    if (person < 0 || person >= People() || !ByHand(person))
        return false;
    State next = state();
    next.pinned[person] = 0;
    Push(std::move(next));
    return true;
}

bool TeamBoard::Move(BoardSpot from, BoardSpot to) {
    if (!Valid(from, false) || !Valid(to, true) || from == to)
        return false;
    const bool fromColumn = from.Team == teams_;
    const bool toColumn = to.Team == teams_;
    if (fromColumn && toColumn)
        return false; // the column's order means nothing
    State next = state();
    const auto place = [&](BoardSpot spot) -> int& {
        return next.places[static_cast<std::size_t>(spot.Team * slots_ + spot.Slot)];
    };
    const int moving = fromColumn ? next.waiting[from.Slot] : place(from);
    if (moving < 0)
        return false; // an empty place is no card
    int other = -1;
    if (toColumn) {
        // The column's order means nothing, so a card dropped anywhere on it joins it, and
        // takes nobody out of it in exchange.
        next.waiting.push_back(moving);
        place(from) = -1;
    } else {
        other = place(to);
        place(to) = moving;
        if (!fromColumn)
            place(from) = other;
        else if (other >= 0)
            next.waiting[from.Slot] = other;
        else
            next.waiting.erase(next.waiting.begin() + from.Slot);
    }
    next.pinned[moving] = 1;
    if (other >= 0)
        next.pinned[other] = 1;
    Push(std::move(next));
    return true;
}

void TeamBoard::Push(State next) {
    history_.resize(current_ + 1);
    history_.push_back(std::move(next));
    Step(current_ + 1);
}

// Goes to a state of the history, counting again only the teams whose people differ.
void TeamBoard::Step(std::size_t to) {
    const State& was = state();
    std::vector<int> changed;
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s)
            if (was.places[static_cast<std::size_t>(t * slots_ + s)] !=
                history_[to].places[static_cast<std::size_t>(t * slots_ + s)]) {
                changed.push_back(t);
                break;
            }
    current_ = to;
    Reindex();
    for (const int t : changed)
        Recount(t);
    // A step that moved nobody (a mark released) breaks what the one before broke.
    if (changed.empty()) {
        brokenBefore_ = broken_;
        return;
    }
    brokenBefore_ = std::move(broken_);
    FindBroken();
}

void TeamBoard::Undo() {
    if (CanUndo())
        Step(current_ - 1);
}

void TeamBoard::Redo() {
    if (CanRedo())
        Step(current_ + 1);
}

bool TeamBoard::Changed() const {
    return state().places != history_.front().places || state().pinned != history_.front().pinned;
}

void TeamBoard::Recount(int team) {
    TeamFigures& figures = figures_[team];
    figures.points.assign(static_cast<std::size_t>(slots_), 0.0);
    figures.sum = 0;
    figures.members = 0;
    if (defined_.empty())
        return;
    figures.points = ExpectedSlotPoints(input_, defined_, slots_, [&](int s) {
        const int person = At(team, s);
        return person >= 0 ? &records_[person] : nullptr;
    });
    for (int s = 0; s < slots_; ++s)
        if (At(team, s) >= 0) {
            figures.sum += figures.points[s];
            ++figures.members;
        }
}

TeamGrid TeamBoard::Grid() const {
    TeamGrid grid = input_.Teams.TeamGrid;
    if (grid.Teams() < teams_ || grid.Slots() < slots_)
        (void)grid.Resize(std::max(grid.Teams(), teams_), std::max(grid.Slots(), slots_));
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s) {
            const int person = At(t, s);
            grid.At(t, s) = person >= 0 ? records_[person] : ProfileRecord{};
            // Whoever the user moved stays as placed by hand, so that Improve Teams in the
            // main window keeps them where the user put them too.
            grid.SetRecommended(t, s, person >= 0 && !state().pinned[person]);
        }
    return grid;
}

Improvement TeamBoard::Improve(const ImproveLimits& limits, const ImproveRules& rules) {
    SimulationInput input = input_;
    // The grid marks those placed by hand and moved by the user alike; those the user took
    // out of the teams stay out.
    input.Teams.TeamGrid = Grid();
    std::vector<ProfileRecord> keptOut;
    for (const int person : state().waiting)
        if (state().pinned[person])
            keptOut.push_back(records_[person]);
    const Improvement improvement = ImproveTeams(input, structure_, limits, keptOut, rules);
    if (improvement.Moved == 0)
        return improvement;

    // The improved grid names records; who is who follows from where they were. A place
    // whose record is unchanged keeps its person; the others are found among those who
    // left a place or waited, equal records (twins) taken in turn.
    State next = state();
    std::vector<bool> placed(records_.size(), false);
    std::vector<BoardSpot> changed;
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s) {
            const int person = At(t, s);
            const ProfileRecord& now = input.Teams.TeamGrid.At(t, s);
            if (person >= 0 && records_[person] == now)
                placed[person] = true;
            else
                changed.push_back({t, s});
        }
    for (const BoardSpot spot : changed) {
        const ProfileRecord& now = input.Teams.TeamGrid.At(spot.Team, spot.Slot);
        int& place = next.places[static_cast<std::size_t>(spot.Team * slots_ + spot.Slot)];
        place = -1;
        if (!now.Occupied())
            continue;
        for (int person = 0; person < People(); ++person)
            if (!placed[person] && records_[person] == now) {
                placed[person] = true;
                place = person;
                break;
            }
    }
    // The column keeps its order; those who left a team join its end.
    std::vector<int> waiting;
    for (const int person : state().waiting)
        if (!placed[person])
            waiting.push_back(person);
    for (int t = 0; t < teams_; ++t)
        for (int s = 0; s < slots_; ++s)
            if (const int person = At(t, s); person >= 0 && !placed[person])
                waiting.push_back(person);
    next.waiting = std::move(waiting);
    Push(std::move(next));
    return improvement;
}

} // namespace qc
