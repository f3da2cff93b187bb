#pragma once

#include "engine/Eligibility.h"
#include "improve/Improve.h"
#include "rules/BrokenRules.h"
#include "rules/PersonNames.h"
#include "rules/Rules.h"
#include "simulator/Simulation.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qc {

// Where a card stands on the board: a team's place, or a place in the column of people in
// play but not placed (the team number Teams(); its places are its people in order, and
// the place past the last one takes a card dropped on the column).
struct BoardSpot {
    int Team = 0;
    int Slot = 0;
    bool operator==(const BoardSpot&) const = default;
};

// The pool's rules as the board holds its teams to them, and what tells the board who is
// who: the pool as read and the records of the Available list (in play there, nobody is in
// a team). Each person of the board is matched to their record once, when it opens, as
// MembersOf matches the teams: those placed to the first equal record not in the list, the
// people in play but not placed to the first equal record of the list.
struct BoardRules {
    RuleSet Rules;
    std::span<const ProfileRecord> Table;
    std::span<const int> Listed;
};

// The teams as the user rearranges them by hand, with every team's expected gain kept up
// to date: a copy of the session's teams and people in play, changed only by the moves,
// undone and redone as steps, and taken back into the session as a whole. The people are
// numbered once when the board opens: those placed, team by team, then those in play but
// in no place. Twins stay two people.
class TeamBoard {
public:
    TeamBoard(SimulationInput input, std::vector<std::string> structure,
              const BoardRules& rules = {});

    int Teams() const { return teams_; }
    int Slots() const { return slots_; }
    int NotPlacedColumn() const { return teams_; }
    int People() const { return static_cast<int>(records_.size()); }

    // The person in a team's place, or -1 where it is empty.
    int At(int team, int slot) const {
        return state().places[static_cast<std::size_t>(team * slots_ + slot)];
    }
    // The people in play but not placed, in the order they came to the column.
    const std::vector<int>& NotPlaced() const { return state().waiting; }
    // Where a person stands now.
    BoardSpot SpotOf(int person) const { return spots_[person]; }

    const ProfileRecord& Record(int person) const { return records_[person]; }
    // As every listing writes them: "Last, First (Position)", control characters as "?".
    std::string Label(int person) const;
    // Placed by hand: so in the session's teams, or moved by the user on the board. Improve
    // keeps them where they are (in a team or out of the teams), and so does Improve Teams
    // once OK took the board's teams, until the user releases them.
    bool ByHand(int person) const { return state().pinned[person] != 0; }

    // A placed member's expected points in their team; none for the column, or when no
    // attribute is defined.
    std::optional<double> Points(int person) const;
    // How far a team's members' mean expected points lie above the expected baseline, in
    // percent of its size, as the whole teams' gain is stated; none for an empty team.
    std::optional<double> TeamGain(int team) const;
    // The gain of all the teams together, as Improve Teams states it.
    std::optional<double> Gain() const;

    // The structure's positions a team holds and those it lacks, one entry per place of
    // the structure (a position asked for twice and held once is one of each).
    bool HasStructure() const { return rule_.Kinds() > 0; }
    std::vector<std::string> Held(int team) const;
    std::vector<std::string> Lacking(int team) const;

    // The rules the teams break, found again after every step: a move may break a rule, as
    // the user decides, and is told so. Only people in a team count (see Rules.h).
    bool HasRules() const { return !rules_.empty(); }
    // The person's record in the pool (from 1), or 0 where the pool as read holds no equal
    // record, or where the board has no rules to hold anyone to.
    int RecordOf(int person) const { return recordOf_[person]; }
    // How many rules the teams break, each once however many teams break it.
    int BrokenCount() const { return broken_.Count(); }
    // The rules a team breaks, and whom each concerns (see BrokenRule).
    const std::vector<BrokenRule>& BrokenIn(int team) const { return broken_.PerTeam[team]; }
    // The header's line of them: "Breaks: keep apart Lee, Ann and Kim, Bo"; empty for none.
    std::string BreaksText(int team) const;
    // What the last step (a move, an undo or redo, Improve) broke that the teams kept before
    // it, each broken rule once with its teams: "Newly broken: keep apart Lee, Ann and Kim,
    // Bo (team 2)"; empty when it broke nothing new.
    std::string NewlyBrokenText() const;
    // OK's question while the teams break rules: "The teams break 2 rules:", a line each
    // (at most ten, then how many more), and "Keep them?"; empty when they break none.
    std::string KeepBrokenQuestion() const;

    // A card dropped on a spot: onto another card of a team the two swap; onto an empty
    // place the card moves there; anywhere in the column of people not placed it joins
    // the column's end. False, and nothing changed, for a drop that changes nothing or a
    // spot off the board.
    bool Move(BoardSpot from, BoardSpot to);
    // A card dropped on a column's heading or free space: into the team's first empty
    // place, or at the end of the column of people not placed. False for a full team.
    bool MoveInto(BoardSpot from, int column);
    // Clears a person's mark of being placed by hand, as a step: Improve may move them
    // again. False where there is no mark.
    bool Release(int person);

    bool CanUndo() const { return current_ > 0; }
    bool CanRedo() const { return current_ + 1 < history_.size(); }
    void Undo();
    void Redo();
    // Whether the teams, or who is placed by hand, differ from those the board opened with.
    bool Changed() const;

    // Improve Teams on the board's teams, as one step: people placed by hand and those
    // the user moved stay where they are, in a team or out of the teams. Under `rules`
    // (for the people in play the board opened with), the rules the teams break are mended
    // where they can be, and no move breaks one.
    Improvement Improve(const ImproveLimits& limits = {}, const ImproveRules& rules = {});

    // The session's grid with the board's teams in it: each person's mark of being
    // placed by hand goes with them, and a place left empty is empty.
    TeamGrid Grid() const;

private:
    struct State {
        std::vector<int> places;          // teams_ x slots_, person or -1
        std::vector<int> waiting;         // the column
        std::vector<std::uint8_t> pinned; // per person: placed by hand or moved
    };
    struct TeamFigures {
        std::vector<double> points; // per slot, 0 where empty
        double sum = 0;
        int members = 0;
    };

    const State& state() const { return history_[current_]; }
    bool Valid(BoardSpot spot, bool orEnd) const;
    void Push(State next);
    void Step(std::size_t to);
    void Reindex();
    void Recount(int team);
    std::vector<int> HeldCounts(int team) const;
    void MatchRecords(const BoardRules& rules, int placed);
    void FindBroken();

    SimulationInput input_; // the people in play, attributes and averages; its grid unused
    std::vector<std::string> structure_;
    StructureRule rule_;
    std::vector<std::uint8_t> defined_;
    int teams_ = 0;
    int slots_ = 0;
    std::vector<ProfileRecord> records_;
    std::vector<int> kind_; // per person: the structure's position id, or -1
    std::optional<double> baseline_;
    std::vector<State> history_;
    std::size_t current_ = 0;
    std::vector<TeamFigures> figures_;
    std::vector<BoardSpot> spots_; // per person, where the current state has them
    RuleSet rules_;
    PersonNames names_;
    std::vector<int> recordOf_; // per person, from 1; 0 for none
    BrokenRules broken_;        // by the current state
    BrokenRules brokenBefore_;  // by the state before the last step
};

} // namespace qc
