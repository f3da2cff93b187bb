/*
 * Builds a TeamSet from the teams as the program holds them, naming each person in play by record
 * number, hash and label. A RecordFinder indexes the table by name and hands out each record at
 * most once, so two equal records in play get two different numbers. TeamSetOf first takes records
 * for the grid's people in team then slot order. It then walks the ParticipantList, matching each
 * entry to an unclaimed seat holding an equal record before asking the finder, and appends any
 * seats that no entry claimed. Rules are turned from record numbers into the names the rules file
 * uses.
 */
#include "teamset/TeamSet.h"

#include "output/TeamListing.h"
#include "rules/PersonNames.h"
#include "teamset/RecordHash.h"

#include <algorithm>
#include <unordered_map>

namespace qc {
namespace {

// Records are looked for by name first, so that a pool of thousands is not compared whole
// with every person in play.
std::string NameKey(const ProfileRecord& r) {
    // Last name, a newline, then first name. Take compares whole records only within the bucket of
    // one such key, never against the whole table.
    return std::string(r.LastName.Bytes().data(), r.LastName.Bytes().size()) + '\n' +
           std::string(r.FirstName.Bytes().data(), r.FirstName.Bytes().size());
}

// Matches people to records of the table in turn. taken_ keeps each record to one person, and
// listed_ marks the Available list's records; both are indexed from 0.
class RecordFinder {
public:
    RecordFinder(const ProfileTable& table, std::span<const int> listed)
        : table_(table), taken_(table.size(), 0), listed_(table.size(), 0) {
        for (std::size_t k = 0; k < table.size(); ++k)
            byName_[NameKey(table[k])].push_back(k);
        // Record numbers outside 1 to the table's size mark nothing.
        for (const int record : listed)
            if (record >= 1 && static_cast<std::size_t>(record) <= table.size())
                listed_[static_cast<std::size_t>(record) - 1] = 1;
    }

    // The first record equal to `person` not yet taken, now taken: for someone placed
    // never one of the list, for someone not placed one of the list where there is one.
    std::optional<std::size_t> Take(const ProfileRecord& person, bool placed) {
        const auto found = byName_.find(NameKey(person));
        if (found == byName_.end())
            return std::nullopt;
        std::optional<std::size_t> other;
        // Buckets keep table order, so the lowest free match wins. For example, with twins at
        // records 4 and 9 and 9 listed, a placed person takes 4 and a not-placed person takes 9. A
        // second not-placed person, once 9 is taken, falls back to 4.
        for (const std::size_t k : found->second) {
            if (taken_[k] || !(table_[k] == person))
                continue;
            if (listed_[k] != 0 && placed)
                continue;
            // A placed person takes the first free unlisted match at once. A not-placed person
            // takes a listed match at once and otherwise remembers the first unlisted one.
            if (listed_[k] != 0 || placed) {
                taken_[k] = 1;
                return k;
            }
            if (!other)
                other = k;
        }
        // Only a not-placed person with no listed match gets here with a fallback; it is marked
        // taken like any other.
        if (other)
            taken_[*other] = 1;
        return other;
    }

private:
    const ProfileTable& table_;
    std::unordered_map<std::string, std::vector<std::size_t>> byName_;
    std::vector<std::uint8_t> taken_;
    std::vector<std::uint8_t> listed_;
};

} // namespace

const char* AimWord(TeamSetAim aim) {
    return aim == TeamSetAim::Total ? "total" : "balanced";
}

std::optional<TeamSetAim> AimOfWord(std::string_view word) {
    if (word == "balanced")
        return TeamSetAim::Balanced;
    if (word == "total")
        return TeamSetAim::Total;
    return std::nullopt;
}

Result<TeamSet> TeamSetOf(const TeamSetSource& source) {
    const ProfileTable& table = source.Table;
    const TeamGrid& grid = source.Teams.TeamGrid;
    TeamSet set;
    set.Saved = source.Saved;
    set.PoolPath = source.PoolPath;
    set.PoolRecords = static_cast<int>(table.size());
    set.Objective = source.Objective;
    set.Aim = source.Aim;
    set.TeamCount = source.Teams.TeamCount;
    set.TeamSize = source.Teams.TeamSize;
    // The saved grid is grown to cover the shape where the grid is smaller.
    set.GridTeams = std::max(grid.Teams(), set.TeamCount);
    set.GridSlots = std::max(grid.Slots(), set.TeamSize);

    const PersonNames names(table);
    RecordFinder finder(table, source.Listed);
    // Record numbers are from 1 and table indexes from 0, so index k is record k + 1.
    const auto personOf = [&](std::size_t k) {
        SetPerson person;
        person.Record = static_cast<int>(k) + 1;
        person.Hash = RecordHash(table[k]);
        person.Label = names.Label(person.Record);
        return person;
    };
    const auto notHeld = [&](const ProfileRecord& person, const std::string& where) {
        return Error{source.PoolPath, ListedLabel(person) + where +
                                          " is not in the pool as it was read; reload the "
                                          "pool and save the teams again"};
    };

    // The placed, in team then slot order, so that twins placed take the lowest numbers
    // first, as everywhere else.
    struct Seat {
        int team, slot;
        SetPerson person;
        // Set when a ParticipantList entry is matched to this seat, so that twins placed twice
        // match two different seats.
        bool claimed = false;
    };
    std::vector<Seat> seats;
    std::unordered_map<std::string, std::vector<std::size_t>> seatsByName;
    for (int t = 0; t < grid.Teams(); ++t)
        for (int s = 0; s < grid.Slots(); ++s) {
            const ProfileRecord& r = grid.At(t, s);
            if (!r.Occupied())
                continue;
            // Taken as placed, so it is never a listed record.
            const auto k = finder.Take(r, true);
            if (!k)
                return notHeld(r, " in team " + std::to_string(t + 1));
            SetPerson person = personOf(*k);
            person.Placed = true;
            person.Team = t;
            person.Slot = s;
            person.ByHand = !grid.Recommended(t, s);
            seatsByName[NameKey(r)].push_back(seats.size());
            seats.push_back({t, s, std::move(person)});
        }

    for (const ProfileRecord& r : source.Teams.ParticipantList) {
        if (!r.Occupied())
            continue;
        // An entry equal to a placed person is that person: the first unclaimed seat with the same
        // name key whose grid record equals the entry, in team then slot order.
        Seat* seat = nullptr;
        if (const auto same = seatsByName.find(NameKey(r)); same != seatsByName.end())
            for (const std::size_t i : same->second)
                if (!seats[i].claimed && grid.At(seats[i].team, seats[i].slot) == r) {
                    seat = &seats[i];
                    break;
                }
        if (seat) {
            seat->claimed = true;
            set.People.push_back(seat->person);
            continue;
        }
        // No seat matched, so the entry is someone included but not placed, and a listed record is
        // preferred for them.
        const auto k = finder.Take(r, false);
        if (!k)
            return notHeld(r, ", included in the teams,");
        set.People.push_back(personOf(*k));
    }
    // Seats no entry claimed follow everyone from the list, in team then slot order.
    for (Seat& seat : seats)
        if (!seat.claimed)
            set.People.push_back(std::move(seat.person));

    for (const Rule& rule : source.Rules) {
        SetRule named{rule.Kind, {}};
        // A person with a label of their own keeps it; anyone else becomes "#N".
        for (const int record : rule.People)
            named.People.push_back(names.NameOf(record));
        set.Rules.push_back(std::move(named));
    }
    return set;
}

} // namespace qc
