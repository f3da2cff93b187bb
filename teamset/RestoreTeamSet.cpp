/*
 * Brings a saved team set back onto the pool as it is now. FindPeople matches each saved person to
 * a record, first at their saved number with their hash, then by hash alone. RestoreTeamSet turns
 * those matches into places, the participant list and the people lost, and rewrites rules to
 * current record numbers, noting each change. RestoreMessage puts that result into words for the
 * user, and TeamStateOf builds the grid and participant list from it. Record numbers count from 1
 * and index the table given, so TeamStateOf needs the table that RestoreTeamSet was given.
 */
#include "teamset/RestoreTeamSet.h"

#include "rules/PersonNames.h"
#include "teamset/RecordHash.h"

#include <filesystem>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace qc {
namespace {

// Caps how many lost people or rule changes the message lists before "and N more."
constexpr std::size_t kNamedAtMost = 20;

std::string FileNameOf(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

std::string Count(std::size_t n, const char* one, const char* many) {
    // Count(1, "person", "people") gives "1 person", and Count(3, ...) gives "3 people".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string SavedRuleText(const SetRule& rule) {
    // The rule is rebuilt with the names it held when saved, so the message shows what was lost.
    std::string text = rule.Kind == RuleKind::Together ? "Keep together: " : "Keep apart: ";
    for (std::size_t i = 0; i < rule.People.size(); ++i)
        text += (i > 0 ? "; " : "") + rule.People[i];
    return text;
}

std::string PersonText(const SetPerson& person) {
    std::string text = person.Label.empty() ? "a person without a name" : QuotedName(person.Label);
    text += ", record " + std::to_string(person.Record);
    // Teams are stored from 0 and shown from 1.
    text += person.Placed ? ", in team " + std::to_string(person.Team + 1) : ", not placed";
    return text;
}

// Finds each person of the set in the table: their own number first, then their hash
// elsewhere. `found[i]` is the record (from 1) of person i, or 0.
std::vector<int> FindPeople(const TeamSet& set, std::span<const ProfileRecord> table,
                            int& renumbered) {
    const std::size_t people = set.People.size();
    std::vector<int> found(people, 0);
    // Indexed by record number from 1, hence one slot more than the table; slot 0 is unused.
    std::vector<std::uint8_t> claimed(table.size() + 1, 0);
    std::unordered_set<std::string> wanted;
    for (std::size_t i = 0; i < people; ++i) {
        const SetPerson& person = set.People[i];
        const auto k = static_cast<std::size_t>(person.Record);
        // A negative saved record wraps to a huge size_t and fails the upper bound. A person is
        // kept at their number only when that record still hashes as saved.
        if (k >= 1 && k <= table.size() && RecordHash(table[k - 1]) == person.Hash) {
            found[i] = person.Record;
            claimed[k] = 1;
        } else {
            // Only labels are gathered here, to limit which pool records are hashed below.
            wanted.insert(person.Label);
        }
    }
    if (wanted.empty())
        return found;

    // Records of equal bytes have equal labels, so only those under a label wanted can hold
    // a hash wanted: the rest of a large pool is never hashed.
    std::unordered_map<std::uint64_t, std::vector<int>> byHash;
    for (std::size_t k = 0; k < table.size(); ++k)
        if (wanted.count(std::string(TrimSpaces(ItemText(table[k])))) != 0)
            byHash[RecordHash(table[k])].push_back(static_cast<int>(k) + 1);
    // Everyone of the set with each hash, found or not: only where the pool holds as many
    // records of it is each of them there (twins, equal in every byte, are one person to
    // the program, so which of their records each takes does not matter).
    std::unordered_map<std::uint64_t, std::size_t> ofHash;
    // People already found count too, since the pool's records of a hash are set against everyone
    // in the set with that hash.
    for (const SetPerson& person : set.People)
        ++ofHash[person.Hash];
    for (std::size_t i = 0; i < people; ++i) {
        if (found[i] != 0)
            continue;
        const std::uint64_t hash = set.People[i].Hash;
        const auto holders = byHash.find(hash);
        // Example: the set holds two people with hash H and one is found at their own number. If
        // the pool holds exactly two records with H, the other person takes the unclaimed one;
        // with one or three there is no telling who is who, so that person stays unfound.
        if (holders == byHash.end() || holders->second.size() != ofHash[hash])
            continue;
        for (const int record : holders->second)
            if (claimed[static_cast<std::size_t>(record)] == 0) {
                found[i] = record;
                claimed[static_cast<std::size_t>(record)] = 1;
                // Adds to the caller's counter rather than setting it.
                ++renumbered;
                break;
            }
    }
    return found;
}

} // namespace

RestoredTeamSet RestoreTeamSet(const TeamSet& set, const std::string& poolPath,
                               std::span<const ProfileRecord> table) {
    RestoredTeamSet out;
    out.TeamCount = set.TeamCount;
    out.TeamSize = set.TeamSize;
    out.GridTeams = set.GridTeams;
    out.GridSlots = set.GridSlots;
    // Only file names are compared, so the same pool opened from another folder is not reported as
    // another pool.
    out.SavedPoolFile = FileNameOf(set.PoolPath);
    out.PoolFile = FileNameOf(poolPath);
    out.SavedRecords = set.PoolRecords;
    out.Records = static_cast<int>(table.size());
    out.OtherPoolFile = out.SavedPoolFile != out.PoolFile;

    const std::vector<int> found = FindPeople(set, table, out.Renumbered);
    // Where each person of the set went, by the name a rule gives them ("#N", or their
    // label where no one else of the set has it): found there, or changed in place (still
    // theirs, for a rule), or gone (0).
    std::unordered_map<std::string, int> followed;
    // A label held by two people of the set is never followed, since a rule naming it could mean
    // either one.
    std::unordered_map<std::string, int> labelsInSet;
    for (const SetPerson& person : set.People)
        ++labelsInSet[person.Label];
    // Records each person under "#" and their saved number, and also under their label when it is
    // non-empty and unique in the set; a rule that names either gets the current record, or 0.
    const auto follow = [&](const SetPerson& person, int record) {
        followed["#" + std::to_string(person.Record)] = record;
        if (!person.Label.empty() && labelsInSet[person.Label] == 1)
            followed[person.Label] = record;
    };
    for (std::size_t i = 0; i < set.People.size(); ++i) {
        const SetPerson& person = set.People[i];
        if (found[i] != 0) {
            out.InPlay.push_back(found[i]);
            if (person.Placed)
                out.Places.push_back({person.Team, person.Slot, found[i], person.ByHand});
            else
                out.NotPlaced.push_back(found[i]);
            follow(person, found[i]);
            continue;
        }
        const auto k = static_cast<std::size_t>(person.Record);
        // When a person is not found but their old number still holds the same trimmed label, they
        // count as changed: they lose their place but are still followed at that number for rules.
        // Anyone else counts as gone and is followed to 0.
        const bool sameLabel =
            k >= 1 && k <= table.size() && TrimSpaces(ItemText(table[k - 1])) == person.Label;
        out.Lost.push_back({person, sameLabel ? LostWhy::Changed : LostWhy::Gone});
        follow(person, sameLabel ? person.Record : 0);
    }
    // An empty set never counts as nobody found.
    out.NobodyFound = !set.People.empty() && out.InPlay.empty();

    // Built from the table at most once, and only when a rule names someone who is neither
    // followed nor given by number.
    std::optional<PersonNames> names;
    const bool sameCount = set.PoolRecords == static_cast<int>(table.size());
    for (const SetRule& saved : set.Rules) {
        Rule rule{saved.Kind, {}};
        std::vector<std::string> why;
        for (const std::string& name : saved.People) {
            int record = 0;
            std::string lost;
            // Names from the set are tried first, so "#5" for a saved person follows them to where
            // they are now, even after renumbering.
            if (const auto it = followed.find(name); it != followed.end()) {
                record = it->second;
                if (record == 0)
                    lost = "no longer in the pool";
            } else if (const auto number = RecordNumberText(name)) {
                // A name read as a record number, for someone outside the set, is trusted only if
                // the pool's record count is unchanged; otherwise that number may now hold someone
                // else.
                if (!sameCount)
                    lost = "the pool held " + std::to_string(set.PoolRecords) +
                           " records then and holds " + std::to_string(table.size()) + " now, so " +
                           name + " may be someone else";
                else if (*number >= 1 && *number <= static_cast<long long>(table.size()))
                    record = static_cast<int>(*number);
                else
                    lost = "the pool holds no such record";
            } else {
                if (!names)
                    names.emplace(table);
                auto at = names->Find(name);
                if (at)
                    record = *at;
                else
                    lost = at.error().reason;
            }
            // When Names finds the record already in the rule, the same person was named twice,
            // for example by label and by number, so the second mention is dropped and reported.
            if (record != 0 && Names(rule, record)) {
                record = 0;
                lost = "the same person as another of the rule now";
            }
            if (record == 0)
                why.push_back(QuotedName(name) + " (" + lost + ")");
            else
                rule.People.push_back(record);
        }
        // A rule whose names all resolve passes through with no message.
        if (why.empty()) {
            out.Rules.push_back(std::move(rule));
            continue;
        }
        std::string change = SavedRuleText(saved) + ": ";
        for (std::size_t i = 0; i < why.size(); ++i)
            change += (i > 0 ? "; " : "") + why[i];
        change += why.size() == 1 ? " was taken out" : " were taken out";
        // Example: a rule naming three people with one gone keeps two and stays. With two gone
        // only one is left, so the rule is dropped, and the change is still reported.
        if (rule.People.size() < 2) {
            change += ", and the rule went, as fewer than two people were left in it.";
        } else {
            change += std::string(", and the rule keeps the others ") + KindWord(rule.Kind) + ".";
            out.Rules.push_back(std::move(rule));
        }
        out.RuleChanges.push_back(std::move(change));
    }
    return out;
}

std::string RestoreMessage(const RestoredTeamSet& r) {
    // Each part becomes one paragraph and the parts are joined by blank lines; with nothing to
    // report the result is an empty string.
    std::vector<std::string> parts;
    if (r.OtherPoolFile)
        parts.push_back("The teams were saved from the pool " + QuotedName(r.SavedPoolFile) +
                        ", not from " + QuotedName(r.PoolFile) + ".");
    if (r.NobodyFound)
        parts.push_back("No one of the teams is in this pool as they were saved: it seems to be "
                        "another pool.");
    if (!r.Lost.empty()) {
        std::string text =
            Count(r.Lost.size(), "person", "people") + " of the teams " +
            (r.Lost.size() == 1 ? "is" : "are") + " no longer in the pool as saved, and " +
            (r.Lost.size() == 1 ? "their place is" : "their places are") + " left empty:";
        // With 23 lost, 20 are named and the text ends "and 3 more."
        for (std::size_t i = 0; i < r.Lost.size() && i < kNamedAtMost; ++i)
            text += "\n" + PersonText(r.Lost[i].Saved) +
                    (r.Lost[i].Why == LostWhy::Changed
                         ? ": their record changed since the teams were saved"
                         : ": no longer in the pool");
        if (r.Lost.size() > kNamedAtMost)
            text += "\nand " + std::to_string(r.Lost.size() - kNamedAtMost) + " more.";
        parts.push_back(std::move(text));
    }
    if (r.Renumbered > 0)
        parts.push_back(Count(static_cast<std::size_t>(r.Renumbered), "person", "people") +
                        " of the teams " + (r.Renumbered == 1 ? "was" : "were") +
                        " found under another record number, their record unchanged: the "
                        "pool lost or gained records before them.");
    if (!r.RuleChanges.empty()) {
        std::string text = Count(r.RuleChanges.size(), "rule", "rules") + " of the teams " +
                           (r.RuleChanges.size() == 1 ? "names" : "name") +
                           " people who cannot be found:";
        for (std::size_t i = 0; i < r.RuleChanges.size() && i < kNamedAtMost; ++i)
            text += "\n" + r.RuleChanges[i];
        if (r.RuleChanges.size() > kNamedAtMost)
            text += "\nand " + std::to_string(r.RuleChanges.size() - kNamedAtMost) + " more.";
        parts.push_back(std::move(text));
    }
    std::string message;
    for (const std::string& part : parts)
        message += (message.empty() ? "" : "\n\n") + part;
    return message;
}

Result<TeamState> TeamStateOf(const RestoredTeamSet& restored,
                              std::span<const ProfileRecord> table) {
    // The grid may be larger than the teams in either direction, but not smaller.
    if (restored.TeamCount > restored.GridTeams || restored.TeamSize > restored.GridSlots)
        return Error{"", "the grid does not cover the teams"};
    TeamState teams;
    if (Status shape = CheckGridShape(restored.TeamCount, restored.TeamSize); !shape)
        return shape.error();
    if (Status grid = teams.TeamGrid.Reset(restored.GridTeams, restored.GridSlots); !grid)
        return grid.error();
    teams.TeamCount = static_cast<std::int16_t>(restored.TeamCount);
    teams.TeamSize = static_cast<std::int16_t>(restored.TeamSize);
    const auto record = [&](int n) -> const ProfileRecord* {
        return n >= 1 && static_cast<std::size_t>(n) <= table.size()
                   ? &table[static_cast<std::size_t>(n) - 1]
                   : nullptr;
    };
    for (const RestoredPlace& place : restored.Places) {
        const ProfileRecord* person = record(place.Record);
        // Places are checked against the grid, not against TeamCount and TeamSize. A record
        // outside the table fails the whole restore rather than being skipped.
        if (!person || place.Team < 0 || place.Team >= restored.GridTeams || place.Slot < 0 ||
            place.Slot >= restored.GridSlots)
            return Error{"", "record " + std::to_string(place.Record) +
                                 " has no place in the pool or the grid"};
        teams.TeamGrid.At(place.Team, place.Slot) = *person;
        // A place set by hand is marked not recommended, and every other place is marked
        // recommended.
        teams.TeamGrid.SetRecommended(place.Team, place.Slot, !place.ByHand);
    }
    teams.ParticipantList.clear();
    teams.ParticipantList.reserve(std::max<std::size_t>(restored.InPlay.size(), 1));
    for (const int n : restored.InPlay) {
        const ProfileRecord* person = record(n);
        if (!person)
            return Error{"", "record " + std::to_string(n) + " is not in the pool"};
        teams.ParticipantList.push_back(*person);
    }
    // An empty participant list goes through ClearParticipantList rather than being left as the
    // cleared vector.
    if (teams.ParticipantList.empty())
        ClearParticipantList(teams);
    return teams;
}

} // namespace qc
