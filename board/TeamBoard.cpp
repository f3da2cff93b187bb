#include "board/TeamBoard.h"

#include "output/TeamListing.h"
#include "simulator/Expected.h"
#include "simulator/Scores.h"
#include "simulator/TwinMatch.h"

#include <algorithm>
#include <cmath>

namespace qc {

TeamBoard::TeamBoard(SimulationInput input, std::vector<std::string> structure)
    : input_(std::move(input)), structure_(std::move(structure)),
      rule_(structure_, input_.PositionList), defined_(DefinedAttributes(input_.Attributes)) {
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
