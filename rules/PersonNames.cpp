/*
 * Maps a pool's records to the names the rules use, and back again. The constructor trims every
 * label once and indexes by text the labels that may name someone. LabelIsOwn and NameOf read that
 * index, and Find reads a typed name first as "#N" and otherwise through the index. Only copies of
 * the labels are kept, so once the pool changes a new object is needed.
 */
#include "rules/PersonNames.h"

#include <limits>

namespace qc {

std::optional<long long> RecordNumberText(std::string_view text) {
    if (text.size() < 2 || text.front() != '#')
        return std::nullopt;
    long long number = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // Beyond every pool; kept there rather than wrapping round to a record.
        if (number > std::numeric_limits<int>::max())
            continue;
        // Growth stops once the value passes the int limit, so it peaks at 2147483647 * 10 + 9,
        // well inside long long. "#012" gives 12.
        number = number * 10 + (c - '0');
    }
    return number;
}

std::string QuotedName(std::string_view name) {
    constexpr std::size_t kShown = 60;
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < name.size() && characters < kShown) {
        ++end;
        // Skips UTF-8 continuation bytes (10xxxxxx), so each pass moves over one whole character
        // and the cut never splits one. A 61-character name keeps 60 characters and gets "...",
        // while a name of exactly 60 gets none.
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            ++end;
        ++characters;
    }
    return "\"" + std::string(name.substr(0, end)) + (end < name.size() ? "...\"" : "\"");
}

PersonNames::PersonNames(std::span<const ProfileRecord> table) {
    labels_.reserve(table.size());
    for (std::size_t k = 0; k < table.size(); ++k) {
        labels_.emplace_back(TrimSpaces(ItemText(table[k])));
        const std::string& label = labels_.back();
        // Labels of the form "#N" stay out of the index, as Find reads such text as a record
        // number first. Record numbers go in ascending, which keeps each list in record order.
        if (!label.empty() && !RecordNumberText(label))
            byLabel_[label].push_back(static_cast<int>(k) + 1);
    }
}

bool PersonNames::LabelIsOwn(int record) const {
    // The range is checked before Label is called, because Label indexes labels_ without a bound
    // check.
    if (record < 1 || record > Records())
        return false;
    const auto found = byLabel_.find(Label(record));
    return found != byLabel_.end() && found->second.size() == 1;
}

std::string PersonNames::NameOf(int record) const {
    if (LabelIsOwn(record))
        return Label(record);
    return "#" + std::to_string(record);
}

Result<int> PersonNames::Find(std::string_view name) const {
    const std::string_view wanted = TrimSpaces(name);
    if (const auto number = RecordNumberText(wanted)) {
        if (*number < 1 || *number > Records())
            return Error{"", QuotedName(wanted) + " names no record: the pool holds " +
                                 (Records() == 1 ? std::string("one record")
                                                 : std::to_string(Records()) + " records") +
                                 ", #1 to #" + std::to_string(Records())};
        return static_cast<int>(*number);
    }
    const auto found = byLabel_.find(std::string(wanted));
    if (found == byLabel_.end())
        return Error{"", "no one in the pool is named " + QuotedName(wanted)};
    const std::vector<int>& records = found->second;
    if (records.size() == 1)
        return records.front();
    std::string which;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (i > 0)
            which += i + 1 == records.size() ? " and " : ", ";
        which += "#" + std::to_string(records[i]);
    }
    return Error{"", QuotedName(wanted) + " is the name of " + std::to_string(records.size()) +
                         " people (" + which +
                         "); tell them apart in the profile editor (a position, a name), or "
                         "name the one meant by its record number, as #" +
                         std::to_string(records.front())};
}

} // namespace qc
