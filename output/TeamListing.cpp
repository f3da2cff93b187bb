/*
 * Turns a team state into text in three forms: the results box text, the line numbers in that text
 * to mark, and listing files. ListTeams gives each team one label per place, and WalkTeams sets
 * out the blank, heading and member lines. ResultsTextOf builds the box text from that walk, and
 * ResultsLinesByHand and ResultsLinesBelowChance walk it again, counting the same gain lines
 * first, so a mark's index names the same line in the text. TeamListing and PoolListing make file
 * listings, which ListingBytes encodes as Windows-1252 with CRLF line ends for WriteListing to
 * write whole.
 */
#include "output/TeamListing.h"

#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/PoolFile.h"

namespace qc {
namespace {

// A line break or other control character in a name or a file name would break the
// listing's lines or vanish unseen; each shows as "?", which Windows-1252 can write too.
std::string Visible(std::string text) {
    // Only bytes below 0x20 and the byte 0x7F change, so bytes of multi-byte UTF-8 characters are
    // kept: "A\tB" becomes "A?B".
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

} // namespace

std::string ListedLabel(const ProfileRecord& record) {
    return Visible(PersonLabel(record));
}

TeamsListing ListTeams(const TeamState& teams) {
    TeamsListing listing;
    // A single team gets no heading and no indent. With no teams at all, Headed is true but
    // nothing is walked.
    listing.Headed = teams.TeamCount != 1;
    const TeamPlaces places(teams);
    listing.Teams.resize(places.Teams());
    for (int t = 0; t < places.Teams(); ++t) {
        std::vector<std::string>& members = listing.Teams[t];
        members.reserve(places.Slots());
        for (int s = 0; s < places.Slots(); ++s)
            members.push_back(places.Occupied(t, s) ? ListedLabel(places.At(t, s)) : "NONE");
    }
    return listing;
}

namespace {

enum class TeamLine { Blank, Heading, Member };

// The teams line by line, as the results box and the listing both lay them out after what
// comes before them: with several teams, each is headed and set two empty lines below the
// one before; then one line per place. The box's text and its marks come from this alone.
template <class Visit> void WalkTeams(int teamCount, int slots, bool headed, Visit&& visit) {
    // For two headed teams of two slots the walk gives heading, blank, member, member, blank,
    // blank, heading, blank, member, member: ten lines.
    for (int t = 0; t < teamCount; ++t) {
        if (headed) {
            if (t > 0) {
                visit(TeamLine::Blank, t, -1);
                visit(TeamLine::Blank, t, -1);
            }
            visit(TeamLine::Heading, t, -1);
            visit(TeamLine::Blank, t, -1);
        }
        for (int s = 0; s < slots; ++s)
            visit(TeamLine::Member, t, s);
    }
}

const StatedGain* TeamGainOf(const std::optional<StatedGains>& gains, int team) {
    // Returns null when there are no gains, when the team lies past the stated list, or when that
    // team's gain is unset. The pointer is into gains and lives only as long as gains does.
    if (!gains || team >= static_cast<int>(gains->Teams.size()) || !gains->Teams[team])
        return nullptr;
    return &*gains->Teams[team];
}

std::string Stated(const StatedGain& gain) {
    return gain.Text + (gain.BelowChance ? ", below chance" : "");
}

std::string TeamHeading(int team, const std::optional<StatedGains>& gains) {
    std::string heading = "Team " + std::to_string(team + 1);
    if (const StatedGain* gain = TeamGainOf(gains, team))
        heading += ": expected gain " + Stated(*gain);
    return heading;
}

// The gain of all the teams, stated once before them.
std::string OverallGainLine(const TeamState& teams, const StatedGain& gain) {
    // Several teams read "the teams", one team of several "the team", and one team of one "the
    // person".
    const char* of = teams.TeamCount != 1  ? "the teams"
                     : teams.TeamSize != 1 ? "the team"
                                           : "the person";
    return std::string("Expected gain of ") + of + ": " + Stated(gain);
}

// The overall gain's line and the two empty lines below it.
constexpr int OverallGainLines = 3;

// The rules after the teams, set off as a team is from the one before, each under its
// heading as a team's members are.
void AppendRules(std::vector<std::string>& lines, const StatedRules& rules) {
    // Each section opens with two empty lines, then its heading, an empty line and the
    // tab-indented items, as a headed team does.
    const auto section = [&lines](const std::string& heading,
                                  const std::vector<std::string>& items) {
        lines.emplace_back();
        lines.emplace_back();
        lines.push_back(heading);
        lines.emplace_back();
        for (const std::string& item : items)
            lines.push_back("\t" + Visible(item));
    };
    section("Rules:", rules.InForce);
    // With nothing broken, a single line says so after the same two empty lines, with no heading
    // of its own.
    if (rules.Broken.empty()) {
        lines.emplace_back();
        lines.emplace_back();
        lines.emplace_back("Broken rules: none");
    } else {
        section("Broken rules:", rules.Broken);
    }
}

} // namespace

std::string ResultsTextOf(const TeamState& teams, const std::optional<StatedGains>& gains) {
    const TeamsListing listing = ListTeams(teams);
    std::string text;
    bool first = true;
    // A CRLF goes between lines but not after the last one, unlike ListingBytes.
    const auto line = [&](const std::string& shown) {
        if (!first)
            text += "\r\n";
        first = false;
        text += shown;
    };
    // These three lines must stay in step with OverallGainLines, which the mark functions count
    // past.
    if (gains) {
        line(OverallGainLine(teams, gains->Overall));
        line({});
        line({});
    }
    const std::string prefix = listing.Headed ? "\t" : "";
    // The slot count is read from the first team because ListTeams gives every team the same
    // count.
    const int slots = listing.Teams.empty() ? 0 : static_cast<int>(listing.Teams[0].size());
    WalkTeams(static_cast<int>(listing.Teams.size()), slots, listing.Headed,
              [&](TeamLine kind, int t, int s) {
                  if (kind == TeamLine::Blank)
                      line({});
                  else if (kind == TeamLine::Heading)
                      line(TeamHeading(t, gains));
                  else
                      line(prefix + listing.Teams[t][s]);
              });
    return text;
}

std::vector<int> ResultsLinesByHand(const TeamState& teams,
                                    const std::optional<StatedGains>& gains) {
    const TeamPlaces places(teams);
    std::vector<int> lines;
    int line = gains ? OverallGainLines : 0; // the next line of the text
    WalkTeams(
        places.Teams(), places.Slots(), teams.TeamCount != 1, [&](TeamLine kind, int t, int s) {
            // Marks occupied places that the recommendation did not fill.
            if (kind == TeamLine::Member && places.Occupied(t, s) && !places.Recommended(t, s))
                lines.push_back(line);
            ++line;
        });
    return lines;
}

std::vector<int> ResultsLinesBelowChance(const TeamState& teams,
                                         const std::optional<StatedGains>& gains) {
    std::vector<int> lines;
    if (!gains)
        return lines;
    if (gains->Overall.BelowChance)
        lines.push_back(0);
    const TeamPlaces places(teams);
    // Reached only with gains, so the teams always start after the three gain lines.
    int line = OverallGainLines;
    WalkTeams(places.Teams(), places.Slots(), teams.TeamCount != 1, [&](TeamLine kind, int t, int) {
        if (kind == TeamLine::Heading)
            if (const StatedGain* gain = TeamGainOf(gains, t); gain && gain->BelowChance)
                lines.push_back(line);
        ++line;
    });
    return lines;
}

std::vector<std::string> TeamListing(const TeamState& teams, const std::string& poolPath,
                                     const std::optional<StatedGains>& gains,
                                     const std::optional<StatedRules>& rules) {
    const TeamsListing listing = ListTeams(teams);
    std::vector<std::string> lines;
    lines.push_back(teams.TeamCount > 1 || teams.TeamSize > 1 ? "Team(s)" : "Most Suitable Person");
    lines.emplace_back();
    lines.push_back("Calculated from Quorumcraft Pool File " + Visible(FileNameOf(poolPath, true)));
    // Here the gain line follows the source line directly, and the two empty lines below serve
    // both of them.
    if (gains)
        lines.push_back(OverallGainLine(teams, gains->Overall));
    lines.emplace_back();
    lines.emplace_back();
    const std::string prefix = listing.Headed ? "\t" : "";
    const int slots = listing.Teams.empty() ? 0 : static_cast<int>(listing.Teams[0].size());
    WalkTeams(static_cast<int>(listing.Teams.size()), slots, listing.Headed,
              [&](TeamLine kind, int t, int s) {
                  if (kind == TeamLine::Blank)
                      lines.emplace_back();
                  else if (kind == TeamLine::Heading)
                      lines.push_back(TeamHeading(t, gains));
                  else
                      lines.push_back(prefix + listing.Teams[t][s]);
              });
    // Rules are listed only when some are in force; broken rules alone are not written.
    if (rules && !rules->InForce.empty())
        AppendRules(lines, *rules);
    return lines;
}

std::vector<std::string> PoolListing(const ProfileTable& records, const std::string& poolPath,
                                     int total, PoolListingFor kind) {
    std::vector<std::string> lines;
    lines.reserve(records.size() + 10);
    lines.push_back("Pool");
    lines.emplace_back();
    // The two kinds differ only in the case of "Pool File".
    lines.push_back(std::string(kind == PoolListingFor::Export
                                    ? "Profiles from Quorumcraft Pool File "
                                    : "Profiles from Quorumcraft pool file ") +
                    Visible(FileNameOf(poolPath, true)));
    lines.emplace_back();
    lines.emplace_back();
    for (const ProfileRecord& record : records)
        lines.push_back("\t" + ListedLabel(record));
    lines.emplace_back();
    lines.emplace_back();
    // The total is the caller's count, not the number of records listed above it.
    lines.push_back("Total Profiles: " + std::to_string(total));
    return lines;
}

std::string ListingBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        // Each line is encoded on its own and ends with CRLF, the last one included.
        bytes += Utf8ToCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

Status WriteListing(const std::string& path, const std::vector<std::string>& lines) {
    return WriteWholeFile(path, ListingBytes(lines));
}

} // namespace qc
