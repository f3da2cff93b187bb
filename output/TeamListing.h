#pragma once

#include "pool/Result.h"
#include "pool/TeamState.h"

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

// The results box text: CR LF line breaks, no break after the last line.
std::string ResultsTextOf(const TeamState& teams);
// The lines of that text, counted from 0, that show a person placed by hand (by Place, or
// moved on the team board): the box marks them, as Improve Teams leaves them where they are.
std::vector<int> ResultsLinesByHand(const TeamState& teams);

// The print-out and export: the heading, the pool the teams were calculated from, then
// every team with its members, one line each.
std::vector<std::string> TeamListing(const TeamState& teams, const std::string& poolPath);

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
