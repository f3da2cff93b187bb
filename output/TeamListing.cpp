#include "output/TeamListing.h"

#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/PoolFile.h"

namespace qc {
namespace {

// A line break or other control character in a name or a file name would break the
// listing's lines or vanish unseen; each shows as "?", which Windows-1252 can write too.
std::string Visible(std::string text) {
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

std::string ResultsTextOf(const TeamState& teams) {
    const TeamsListing listing = ListTeams(teams);
    std::string text;
    for (std::size_t t = 0; t < listing.Teams.size(); ++t) {
        if (listing.Headed) {
            if (t > 0)
                text += "\r\n\r\n\r\n";
            text += "Team " + std::to_string(t + 1) + "\r\n\r\n";
        }
        const auto& members = listing.Teams[t];
        for (std::size_t s = 0; s < members.size(); ++s) {
            if (listing.Headed)
                text += '\t';
            text += members[s];
            if (s + 1 < members.size())
                text += "\r\n";
        }
    }
    return text;
}

std::vector<int> ResultsLinesByHand(const TeamState& teams) {
    const bool headed = teams.TeamCount != 1;
    const TeamPlaces places(teams);
    std::vector<int> lines;
    int line = 0; // the next line of the text
    for (int t = 0; t < places.Teams(); ++t) {
        if (headed)
            line += t > 0 ? 4 : 2; // two empty lines, then the heading and an empty line
        for (int s = 0; s < places.Slots(); ++s, ++line)
            if (places.Occupied(t, s) && !places.Recommended(t, s))
                lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TeamListing(const TeamState& teams, const std::string& poolPath) {
    const TeamsListing listing = ListTeams(teams);
    std::vector<std::string> lines;
    lines.push_back(teams.TeamCount > 1 || teams.TeamSize > 1 ? "Team(s)" : "Most Suitable Person");
    lines.emplace_back();
    lines.push_back("Calculated from Quorumcraft Pool File " + Visible(FileNameOf(poolPath, true)));
    lines.emplace_back();
    lines.emplace_back();
    const std::string prefix = listing.Headed ? "\t" : "";
    for (std::size_t t = 0; t < listing.Teams.size(); ++t) {
        if (listing.Headed) {
            if (t > 0) {
                lines.emplace_back();
                lines.emplace_back();
            }
            lines.push_back("Team " + std::to_string(t + 1));
            lines.emplace_back();
        }
        for (const std::string& member : listing.Teams[t])
            lines.push_back(prefix + member);
    }
    return lines;
}

std::vector<std::string> PoolListing(const ProfileTable& records, const std::string& poolPath,
                                     int total, PoolListingFor kind) {
    std::vector<std::string> lines;
    lines.reserve(records.size() + 10);
    lines.push_back("Pool");
    lines.emplace_back();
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
    lines.push_back("Total Profiles: " + std::to_string(total));
    return lines;
}

std::string ListingBytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += Utf8ToCp1252(line);
        bytes += "\r\n";
    }
    return bytes;
}

Status WriteListing(const std::string& path, const std::vector<std::string>& lines) {
    return WriteWholeFile(path, ListingBytes(lines));
}

} // namespace qc
