#pragma once

#include "pool/Result.h"
#include "pool/TeamState.h"

#include <optional>
#include <string>
#include <vector>

namespace qc {

// The teams as every listing shows them, before any layout: one entry per team of the
// shape TeamCount x TeamSize, with each slot's person label or "NONE" for an empty slot.
// The results box, the print-out and the export are all laid out from this.
struct TeamsListing {
    bool Headed = false; // more than one team: each is headed "Team N", its members indented
    std::vector<std::vector<std::string>> Teams;
};

TeamsListing ListTeams(const TeamState& teams);
// A person as the listings show them: PersonLabel with every control character (a line
// break in a name) shown as "?".
std::string ListedLabel(const ProfileRecord& record);

// A gain as the results box and the print-out state it. It is worked out above this layer,
// from the simulator's expectations, and comes down as the text the team board shows.
struct StatedGain {
    std::string Text;         // "+12.3%", "-4.5%", "INFINITE%"
    bool BelowChance = false; // the team can expect less than people placed at random
    bool operator==(const StatedGain&) const = default;
};
// The expected gains of the teams as they stand: one per team of the shape (none for an
// empty team) and one of all the teams together.
struct StatedGains {
    std::vector<std::optional<StatedGain>> Teams;
    StatedGain Overall;
    bool operator==(const StatedGains&) const = default;
};

// The rules between people in force for the teams, as the print-out and the export list
// them after the teams. Worked out above this layer, where the rules are, they come down
// as their words, as the gains do.
struct StatedRules {
    // Each rule in words, in the order of the set: "Keep apart: Lee, Ann; Kim, Bo".
    std::vector<std::string> InForce;
    // Each rule the teams break, with the team that breaks it: "Team 2: keep apart Lee,
    // Ann and Kim, Bo"; none when the teams meet every rule.
    std::vector<std::string> Broken;
    bool operator==(const StatedRules&) const = default;
};

// The results box text: CR LF line breaks, no break after the last line. With gains, the
// gain of all the teams comes first and each team's stands beside its heading.
std::string ResultsTextOf(const TeamState& teams,
                          const std::optional<StatedGains>& gains = std::nullopt);
// The lines of that text, counted from 0, that show a person placed by hand (by Place, or
// moved on the team board): the box marks them, as Improve Teams leaves them where they are.
std::vector<int> ResultsLinesByHand(const TeamState& teams,
                                    const std::optional<StatedGains>& gains = std::nullopt);
// The lines of that text that state a gain below chance: the box marks them too.
std::vector<int> ResultsLinesBelowChance(const TeamState& teams,
                                         const std::optional<StatedGains>& gains);

// The export and, with gains, the print-out: the heading, the pool the teams were
// calculated from, then every team with its members, one line each. The gains are the
// print-out's alone: the export's bytes stay those that other programs read. With rules in
// force (any), the rules follow the teams: "Rules:" and a line each, then "Broken rules:"
// and a line each, or "Broken rules: none"; without, the listing is as it always was.
std::vector<std::string> TeamListing(const TeamState& teams, const std::string& poolPath,
                                     const std::optional<StatedGains>& gains = std::nullopt,
                                     const std::optional<StatedRules>& rules = std::nullopt);

// A listing as every export writes it: Windows-1252, every line (the last too) followed by
// CR LF.
std::string ListingBytes(const std::vector<std::string>& lines);
// Writes those bytes. The file is replaced whole or, on failure, left as it was.
Status WriteListing(const std::string& path, const std::vector<std::string>& lines);

// Which of the pool listing's two spellings: the export's heading says "Pool File", the
// print-out's "pool file". Each stays as it is so that a listing made today matches, line
// for line, the exports and print-outs users keep and compare it with.
enum class PoolListingFor { Export, Print };

// The pool's people as Export Pool and Print Pool list them: a heading naming the pool,
// one tab-indented label per record in file order, and `total` as "Total Profiles: ".
std::vector<std::string> PoolListing(const ProfileTable& records, const std::string& poolPath,
                                     int total, PoolListingFor kind);

} // namespace qc
