/*
 * Turns a TeamSet into its text and back again. TeamSetText writes a fixed order of lines: the
 * version line, time of saving, pool, the objective's lines, aim, shape, grid, one line per
 * person, one per rule, and an end line carrying both counts. ParseText reads that same order
 * through a Reader, which counts lines so that every refusal names its line. Writing and reading
 * walk the same key tables, so a line added to one direction must be added to the other.
 * WriteTeamSet parses its own text back and compares it with the set before replacing the file,
 * and ReadTeamSet caps the size before reading.
 */
#include "teamset/TeamSetFile.h"

#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/FileIo.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "pool/TeamGrid.h"
#include "rules/PersonNames.h"
#include "teamset/Fields.h"
#include "teamset/RecordHash.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unordered_set>

namespace qc {
namespace {

constexpr std::string_view kFirstLineStart = "Quorumcraft team set ";
// The UTF-8 byte order mark, skipped where it opens a file.
constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Upper bound for each number read from the objective's boxes.
constexpr int kMostInBox = 999;             // three digits
// Compared with Utf8Length, so it counts characters, not bytes.
constexpr std::size_t kPositionLength = 12; // characters, as the pool's field holds them

// The objective dialog's controls whose enabled state the objective keeps, by name.
struct ControlName {
    const char* name;
    bool ObjectiveControls::*flag;
};
// Both writing and reading use this table. The "enabled" line lists, in this order, the names
// whose flag is set, and reading sets the flag of each name given. A flag that is not named reads
// back as off.
constexpr ControlName kControls[] = {
    {"txtOneTeamOf", &ObjectiveControls::txtOneTeamOf},
    {"optEveryone", &ObjectiveControls::optEveryone},
    {"optAmountTeamsDesired", &ObjectiveControls::optAmountTeamsDesired},
    {"txtAmountTeamsDesired0", &ObjectiveControls::txtAmountTeamsDesired0},
    {"optPeoplePerTeam", &ObjectiveControls::optPeoplePerTeam},
    {"txtPeoplePerTeam0", &ObjectiveControls::txtPeoplePerTeam0},
    {"optSome", &ObjectiveControls::optSome},
    {"lblAmountTeamsDesired", &ObjectiveControls::lblAmountTeamsDesired},
    {"txtAmountTeamsDesired1", &ObjectiveControls::txtAmountTeamsDesired1},
    {"lblPeoplePerTeam", &ObjectiveControls::lblPeoplePerTeam},
    {"txtPeoplePerTeam1", &ObjectiveControls::txtPeoplePerTeam1},
};
// Each position list is named by this prefix and an index from 0, as "cboPosition0", up to
// StructureListCount - 1.
constexpr std::string_view kPositionList = "cboPosition";

// The numbers of the objective, each on its own line.
struct NumberLine {
    const char* key;
    int Objective::*number;
};
// "one team of" stands between the "objective" and "placing" lines, and the rest come after
// "everyone by". Writing and reading both walk these tables, which keeps their order the same.
constexpr NumberLine kBoxesBeforeChoices[] = {{"one team of", &Objective::OneTeamOf}};
constexpr NumberLine kBoxesAfterChoices[] = {
    {"amount of teams", &Objective::AmountTeamsDesired},
    {"people per team", &Objective::PeoplePerTeam},
    {"strategic amount of teams", &Objective::SomeAmountTeamsDesired},
    {"strategic people per team", &Objective::SomePeoplePerTeam},
};

const char* KindWordOf(const Objective& o) {
    // OnePerson wins over Single. Reading sets exactly one of the three flags back.
    return o.OnePerson ? "employee" : o.Single ? "team" : "teams";
}

std::string TimeText(std::chrono::sys_seconds saved) {
    // floor rather than truncation keeps the remainder saved - day from 0 to 86399 seconds; a
    // remainder of 34200 seconds prints as 09:30:00.
    const auto day = std::chrono::floor<std::chrono::days>(saved);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{saved - day};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()), int(time.seconds().count()));
    return text;
}

std::optional<std::chrono::sys_seconds> TimeOfText(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ, nothing else.
    constexpr std::string_view shape = "0000-00-00T00:00:00Z";
    // Each '0' of the shape stands for any digit and every other character must match exactly, so
    // a missing 'Z', a space or a sign fails here.
    if (text.size() != shape.size())
        return std::nullopt;
    for (std::size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == '0' ? text[i] < '0' || text[i] > '9' : text[i] != shape[i])
            return std::nullopt;
    const auto digits = [&](std::size_t at, std::size_t count) {
        int value = 0;
        for (std::size_t i = at; i < at + count; ++i)
            value = value * 10 + (text[i] - '0');
        return value;
    };
    const std::chrono::year_month_day date{std::chrono::year{digits(0, 4)},
                                           std::chrono::month{unsigned(digits(5, 2))},
                                           std::chrono::day{unsigned(digits(8, 2))}};
    const int hours = digits(11, 2), minutes = digits(14, 2), seconds = digits(17, 2);
    // ok() refuses a day the month lacks, such as the 30th of February. Times before 1970 are
    // refused, as is a 60th second.
    if (!date.ok() || date.year() < std::chrono::year{1970} || hours > 23 || minutes > 59 ||
        seconds > 59)
        return std::nullopt;
    return std::chrono::sys_days{date} + std::chrono::hours{hours} + std::chrono::minutes{minutes} +
           std::chrono::seconds{seconds};
}

// ----------------------------------------------------------------------------- writing

void AppendKeyNumbers(std::string& out, std::string_view key, std::initializer_list<int> numbers) {
    // The numbers' texts are all made before any view of them is taken, so the string_views in
    // `fields` stay valid through AppendFields.
    std::vector<std::string> texts;
    for (const int n : numbers)
        texts.push_back(std::to_string(n));
    std::vector<std::string_view> fields{key};
    fields.insert(fields.end(), texts.begin(), texts.end());
    AppendFields(out, fields);
}

// Takes any range of strings or views: the structure's containers and the list of enabled names.
void AppendList(std::string& out, std::string_view key, const auto& texts) {
    std::vector<std::string_view> fields{key};
    for (const auto& text : texts)
        fields.emplace_back(text);
    AppendFields(out, fields);
}

// ----------------------------------------------------------------------------- reading

class Reader {
public:
    // Walks the text line by line, keeping the number of the line read last so that every refusal
    // can name it.
    explicit Reader(std::string_view text) : text_(text) {}

    // The next line, without its line end; none at the end of the text.
    std::optional<std::string_view> NextLine() {
        if (next_ >= text_.size())
            return std::nullopt;
        // The last line needs no line end: find gives npos, min turns it into the text's end, and
        // next_ then lies past it, so AtEnd holds. A text ending in '\n' yields no empty last
        // line.
        const std::size_t end = std::min(text_.find('\n', next_), text_.size());
        std::string_view line = text_.substr(next_, end - next_);
        next_ = end + 1;
        ++number_;
        // One '\r' is dropped, so lines ended by CRLF read as those ended by LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return line;
    }
    bool AtEnd() const { return next_ >= text_.size(); }
    int Number() const { return number_; }

    // The line read last (the first, before any: an empty file is refused on its line 1).
    Error Fail(const std::string& why) const {
        return Error{"", "line " + std::to_string(std::max(number_, 1)) + ": " + why};
    }

    // The next line's fields after its key, which must be `key`; between `least` and
    // `most` of them.
    Result<std::vector<std::string>> Expect(std::string_view key, std::size_t least,
                                            std::size_t most) {
        const auto line = NextLine();
        // number_ + 1 is the line that would have come next.
        if (!line)
            return Error{"", "line " + std::to_string(number_ + 1) +
                                 ": the file ends before its \"" + std::string(key) +
                                 "\" line: it was cut short"};
        auto fields = FieldsOf(*line);
        if (!fields)
            return Fail(fields.error().reason);
        if (fields->front() != key)
            return Fail("a \"" + std::string(key) + "\" line stands here, and this line is " +
                        Describe(fields->front()));
        fields->erase(fields->begin());
        if (fields->size() < least || fields->size() > most) {
            // Wording for the count: (1, 1) gives "1 field", (2, 2) gives "2 fields", SIZE_MAX as
            // most gives "N or more", and any other pair gives "N to M fields".
            const std::string count = least == most ? std::to_string(least)
                                      : most == SIZE_MAX
                                          ? std::to_string(least) + " or more"
                                          : std::to_string(least) + " to " + std::to_string(most);
            return Fail("a \"" + std::string(key) + "\" line holds " + count +
                        (least == 1 && most == 1 ? " field" : " fields") +
                        " after its key, and this one " + std::to_string(fields->size()));
        }
        return fields;
    }

    static std::string Describe(std::string_view key) {
        if (key.empty())
            return "empty or without a key";
        return QuotedName(key);
    }

private:
    std::string_view text_;
    std::size_t next_ = 0;
    int number_ = 0;
};

// A whole number from `least` to `most`: digits only.
Result<int> NumberOf(const Reader& reader, const std::string& field, std::string_view what,
                     int least, int most) {
    // The field must be digits only, so signs, spaces and an empty field are refused here rather
    // than by from_chars. Leading zeros pass, so "007" reads as 7.
    const bool digits =
        !field.empty() && field.find_first_not_of("0123456789") == std::string::npos;
    if (!digits)
        return reader.Fail(std::string(what) + " " + QuotedName(field) + " is no whole number");
    long long value = 0;
    // A long long holds any int bound. A digit string too long even for long long is
    // result_out_of_range and is quoted as written, since it has no value to show.
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || value < least || value > most)
        return reader.Fail(std::string(what) + " " +
                           (error != std::errc() ? QuotedName(field) : std::to_string(value)) +
                           " lies outside " + std::to_string(least) + " to " +
                           std::to_string(most));
    return static_cast<int>(value);
}

// One of the words, by its place in `words`.
Result<int> WordOf(const Reader& reader, const std::string& field, std::string_view what,
                   std::initializer_list<const char*> words) {
    int index = 0;
    std::string told;
    for (const char* word : words) {
        if (field == word)
            return index;
        // The separators build the list for the refusal. With three words it reads "employee",
        // "team" or "teams", each quoted.
        told += (index == 0 ? "" : index + 1 == static_cast<int>(words.size()) ? " or " : ", ");
        told += std::string("\"") + word + "\"";
        ++index;
    }
    return reader.Fail(std::string(what) + " is " + told + ", not " + QuotedName(field));
}

// A position as the structure names it: at most as long as the pool's field.
Status CheckPosition(const Reader& reader, const std::string& position, bool mayBeEmpty) {
    if (position.empty() && !mayBeEmpty)
        return reader.Fail("a position of the structure is empty");
    // A position is at most kPositionLength characters, not bytes, and must have no spaces at
    // either end.
    if (Utf8Length(position) > kPositionLength || position != TrimSpaces(position))
        return reader.Fail(QuotedName(position) + " is no position: a position holds at most " +
                           std::to_string(kPositionLength) +
                           " characters, without spaces at either end");
    return {};
}

// The bytes as text: no NUL, UTF-8 throughout; the line of the first fault.
Status CheckText(std::string_view text) {
    int line = 1;
    // Steps by whole UTF-8 sequences. A length of 0 marks an invalid byte, and returning there
    // also keeps the loop from standing still.
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\0')
            return Error{"", "line " + std::to_string(line) +
                                 ": the file holds a NUL byte, as no text does (is it a "
                                 "binary file, or UTF-16?)"};
        if (c == '\n')
            ++line;
        const std::size_t length = Utf8SequenceAt(text, i);
        if (length == 0)
            return Error{"", "line " + std::to_string(line) +
                                 ": a byte that is not UTF-8, in which a team set is written"};
        i += length;
    }
    return {};
}

Status ReadFirstLine(Reader& reader) {
    const auto line = reader.NextLine();
    // substr of a shorter line yields the whole line, so the comparison fails for it.
    if (!line || line->substr(0, kFirstLineStart.size()) != kFirstLineStart)
        return reader.Fail("this is no Quorumcraft team set, whose first line is \"" +
                           std::string(kFirstLineStart) + std::to_string(TeamSetVersion) + "\"");
    const std::string_view version = line->substr(kFirstLineStart.size());
    int number = 0;
    const auto [end, error] =
        std::from_chars(version.data(), version.data() + version.size(), number);
    // Only a number written plainly counts: not empty, no leading zero, all digits, and all
    // consumed by from_chars.
    const bool digits = !version.empty() && end == version.data() + version.size() &&
                        version.front() != '0' &&
                        version.find_first_not_of("0123456789") == std::string_view::npos;
    // A plain number above TeamSetVersion, or too big for an int, is reported as newer. "07" has a
    // leading zero and falls to the refusal below instead.
    if (digits && (error == std::errc::result_out_of_range ||
                   (error == std::errc() && number > TeamSetVersion)))
        return reader.Fail("the teams were saved by a newer Quorumcraft, as team set version " +
                           std::string(version) + "; this one reads version " +
                           std::to_string(TeamSetVersion) + " and older");
    // Anything that is not exactly TeamSetVersion is refused here.
    if (!digits || error != std::errc() || number != TeamSetVersion)
        return reader.Fail(QuotedName(version) + " is no version of a team set");
    return {};
}

Status ReadObjective(Reader& reader, Objective& o) {
    // The objective's lines stand in a fixed order, each checked before the next is read:
    // objective, the boxes before, placing, everyone by, the boxes after, structure slots,
    // structure, enabled.
    auto kind = reader.Expect("objective", 1, 1);
    if (!kind)
        return kind.error();
    auto which = WordOf(reader, kind->front(), "the objective", {"employee", "team", "teams"});
    if (!which)
        return which.error();
    // The word's index sets exactly one of the three kind flags.
    o.OnePerson = *which == 0;
    o.Single = *which == 1;
    o.Multiple = *which == 2;

    const auto readBox = [&](const NumberLine& box) -> Status {
        auto fields = reader.Expect(box.key, 1, 1);
        if (!fields)
            return fields.error();
        auto n = NumberOf(reader, fields->front(), std::string("the ") + box.key, 0, kMostInBox);
        if (!n)
            return n.error();
        o.*box.number = *n;
        return {};
    };
    for (const NumberLine& box : kBoxesBeforeChoices)
        if (Status read = readBox(box); !read)
            return read;

    auto placing = reader.Expect("placing", 1, 1);
    if (!placing)
        return placing.error();
    auto everyone = WordOf(reader, placing->front(), "the placing", {"everyone", "strategically"});
    if (!everyone)
        return everyone.error();
    // Some is always the inverse of Everyone, as ByPeoplePerTeam is of ByAmountTeams below.
    o.Everyone = *everyone == 0;
    o.Some = !o.Everyone;

    auto by = reader.Expect("everyone by", 1, 1);
    if (!by)
        return by.error();
    auto amount =
        WordOf(reader, by->front(), "placing everyone", {"amount of teams", "people per team"});
    if (!amount)
        return amount.error();
    o.ByAmountTeams = *amount == 0;
    o.ByPeoplePerTeam = !o.ByAmountTeams;

    for (const NumberLine& box : kBoxesAfterChoices)
        if (Status read = readBox(box); !read)
            return read;

    // Exactly one field per slot, so the index i below stays within StructureSlots. A slot may be
    // empty; a position of "structure" may not.
    auto slots = reader.Expect("structure slots", StructureListCount, StructureListCount);
    if (!slots)
        return slots.error();
    for (std::size_t i = 0; i < slots->size(); ++i) {
        if (Status position = CheckPosition(reader, (*slots)[i], true); !position)
            return position;
        o.StructureSlots[i] = std::move((*slots)[i]);
    }
    auto structure = reader.Expect("structure", 0, StructureListCount);
    if (!structure)
        return structure.error();
    for (const std::string& position : *structure)
        if (Status checked = CheckPosition(reader, position, false); !checked)
            return checked;
    o.Structure = std::move(*structure);

    // Any set of names, each at most once, so at most every control and every position list.
    auto enabled = reader.Expect("enabled", 0, std::size(kControls) + StructureListCount);
    if (!enabled)
        return enabled.error();
    // Reset first, so a control the line does not name reads as disabled, whatever the objective
    // held before.
    o.ControlEnabled = ObjectiveControls{};
    o.ControlEnabled.cboPosition.fill(false);
    std::set<std::string> seen;
    for (const std::string& name : *enabled) {
        // A repeated name is refused, so the count bound above covers every name once.
        if (!seen.insert(name).second)
            return reader.Fail("the control " + QuotedName(name) + " is named twice");
        bool known = false;
        for (const ControlName& control : kControls)
            if (name == control.name) {
                o.ControlEnabled.*control.flag = true;
                known = true;
            }
        // A position list is known only by its exact name: the index must equal to_string(i). So
        // "cboPosition01", or an index of StructureListCount or more, is refused.
        if (!known && name.rfind(kPositionList, 0) == 0) {
            const std::string index = name.substr(kPositionList.size());
            for (int i = 0; i < StructureListCount; ++i)
                if (index == std::to_string(i)) {
                    o.ControlEnabled.cboPosition[static_cast<std::size_t>(i)] = true;
                    known = true;
                }
        }
        if (!known)
            return reader.Fail(QuotedName(name) + " is no control of the objective dialog");
    }
    return {};
}

// The shape or the grid: two numbers of places that the grid can hold.
Result<std::array<int, 2>> ReadShape(Reader& reader, const char* key, const char* what,
                                     std::array<int, 2> least) {
    auto fields = reader.Expect(key, 2, 2);
    if (!fields)
        return fields.error();
    // Both numbers are bounded by TeamGrid::MaxSlots here, and then CheckGridShape judges the
    // pair. Passing the shape as `least` for the grid makes the grid cover the shape.
    auto teams = NumberOf(reader, (*fields)[0], std::string("the ") + what + "'s teams", least[0],
                          TeamGrid::MaxSlots);
    if (!teams)
        return teams.error();
    auto slots = NumberOf(reader, (*fields)[1], std::string("the ") + what + "'s places a team",
                          least[1], TeamGrid::MaxSlots);
    if (!slots)
        return slots.error();
    if (Status fits = CheckGridShape(*teams, *slots); !fits)
        return reader.Fail(fits.error().reason);
    return std::array<int, 2>{*teams, *slots};
}

Status ReadIdentity(const Reader& reader, const TeamSet& set, const std::string* fields,
                    SetPerson& person) {
    // The upper bound never drops below 1, so the range stays valid for a pool of 0 records. A
    // record 1 there passes NumberOf and is refused by the message below instead.
    auto record = NumberOf(reader, fields[0], "the record number", 1, std::max(set.PoolRecords, 1));
    if (!record)
        return record.error();
    if (*record > set.PoolRecords)
        return reader.Fail("the record number " + std::to_string(*record) +
                           " lies beyond the pool's " + std::to_string(set.PoolRecords) +
                           " records");
    // `fields` points at three strings in a row: record number, hash, label.
    const auto hash = HashOfText(fields[1]);
    if (!hash)
        return reader.Fail(QuotedName(fields[1]) +
                           " is no record hash, which is 16 hexadecimal digits");
    person.Record = *record;
    person.Hash = *hash;
    // The label is kept as written; nothing here checks it.
    person.Label = fields[2];
    return {};
}

Result<TeamSet> ParseText(std::string_view text) {
    // The BOM is dropped before checking and reading, so the first line compares with
    // kFirstLineStart.
    if (text.substr(0, kBom.size()) == kBom)
        text.remove_prefix(kBom.size());
    if (Status checked = CheckText(text); !checked)
        return checked.error();
    Reader reader(text);
    TeamSet set;
    if (Status first = ReadFirstLine(reader); !first)
        return first.error();

    auto saved = reader.Expect("saved", 1, 1);
    if (!saved)
        return saved.error();
    const auto time = TimeOfText(saved->front());
    if (!time)
        return reader.Fail(QuotedName(saved->front()) +
                           " is no time of saving, which reads as 2026-03-14T09:30:00Z (UTC, "
                           "from 1970 on)");
    set.Saved = *time;

    auto pool = reader.Expect("pool", 1, 1);
    if (!pool)
        return pool.error();
    if (pool->front().empty())
        return reader.Fail("the pool's path is empty");
    set.PoolPath = std::move(pool->front());
    auto records = reader.Expect("pool records", 1, 1);
    if (!records)
        return records.error();
    auto count = NumberOf(reader, records->front(), "the pool's records", 0, MaxPoolRecords);
    if (!count)
        return count.error();
    set.PoolRecords = *count;

    if (Status objective = ReadObjective(reader, set.Objective); !objective)
        return objective.error();

    auto aim = reader.Expect("aim", 1, 1);
    if (!aim)
        return aim.error();
    const auto aimWord = AimOfWord(aim->front());
    if (!aimWord)
        return reader.Fail("the aim is \"balanced\" or \"total\", not " + QuotedName(aim->front()));
    set.Aim = *aimWord;

    auto shape = ReadShape(reader, "teams", "shape", {1, 1});
    if (!shape)
        return shape.error();
    set.TeamCount = (*shape)[0];
    set.TeamSize = (*shape)[1];
    auto grid = ReadShape(reader, "grid", "grid", *shape);
    if (!grid)
        return grid.error();
    set.GridTeams = (*grid)[0];
    set.GridSlots = (*grid)[1];

    // Who sits where, and which records are named: each once.
    std::vector<int> seatLine(static_cast<std::size_t>(set.GridTeams) * set.GridSlots, 0);
    // seatLine holds, for each place of the grid at team * GridSlots + slot, the line of the
    // person there. recordLine holds, by record number with index 0 unused, the line that named
    // that record. 0 means free, since line numbers start at 1.
    std::vector<int> recordLine(static_cast<std::size_t>(set.PoolRecords) + 1, 0);
    for (;;) {
        const auto line = reader.NextLine();
        if (!line)
            return Error{"", "line " + std::to_string(reader.Number() + 1) +
                                 ": the file ends before its \"end\" line: it was cut short"};
        auto fields = FieldsOf(*line);
        if (!fields)
            return reader.Fail(fields.error().reason);
        const std::string& key = fields->front();
        const std::size_t count = fields->size() - 1;
        if (key == "placed" || key == "not placed") {
            // Once a rule has been read, a person line is refused: all people come first, then the
            // rules.
            if (!set.Rules.empty())
                return reader.Fail("the people stand before the rules");
            const bool placed = key == "placed";
            // A placed line holds team, place and mark, then record, hash and label; a not-placed
            // line holds only the last three.
            const std::size_t wanted = placed ? 6 : 3;
            if (count != wanted)
                return reader.Fail("a \"" + key + "\" line holds " + std::to_string(wanted) +
                                   " fields after its key, and this one " + std::to_string(count));
            SetPerson person;
            const std::string* identity = fields->data() + 1;
            if (placed) {
                auto team = NumberOf(reader, (*fields)[1], "the team", 1, set.GridTeams);
                if (!team)
                    return team.error();
                auto slot =
                    NumberOf(reader, (*fields)[2], "the place in the team", 1, set.GridSlots);
                if (!slot)
                    return slot.error();
                auto mark = WordOf(reader, (*fields)[3], "the mark of a placed person",
                                   {"by hand", "recommended"});
                if (!mark)
                    return mark.error();
                person.Placed = true;
                person.Team = *team - 1;
                person.Slot = *slot - 1;
                person.ByHand = *mark == 0;
                // With 5 places a team, team 2 place 4 is index 1 * 5 + 3 = 8.
                int& seat =
                    seatLine[static_cast<std::size_t>(person.Team) * set.GridSlots + person.Slot];
                if (seat != 0)
                    return reader.Fail("team " + std::to_string(*team) + " place " +
                                       std::to_string(*slot) + " is taken by line " +
                                       std::to_string(seat) + " already");
                seat = reader.Number();
                // For a placed person the identity starts after team, place and mark.
                identity = fields->data() + 4;
            }
            if (Status read = ReadIdentity(reader, set, identity, person); !read)
                return read.error();
            // ReadIdentity has bounded the record to 1 to PoolRecords, which recordLine covers.
            int& named = recordLine[static_cast<std::size_t>(person.Record)];
            if (named != 0)
                return reader.Fail("record " + std::to_string(person.Record) +
                                   " is in play on line " + std::to_string(named) + " already");
            named = reader.Number();
            set.People.push_back(std::move(person));
        } else if (key == "rule") {
            if (count < 1)
                return reader.Fail("a \"rule\" line holds its kind and its people");
            const auto kind = KindOfWord((*fields)[1]);
            if (!kind)
                return reader.Fail("the kind of rule is \"together\" or \"apart\", not " +
                                   QuotedName((*fields)[1]));
            SetRule rule{*kind, {}};
            std::unordered_set<std::string> seen;
            for (std::size_t f = 2; f < fields->size(); ++f) {
                std::string& name = (*fields)[f];
                if (name.empty() || name != TrimSpaces(name))
                    return reader.Fail("a person of the rule is named " + QuotedName(name) +
                                       ", with nothing or spaces at either end");
                // A "#N" name must be a record of the pool as saved. A label is not checked
                // against anything here.
                if (const auto number = RecordNumberText(name);
                    number && (*number < 1 || *number > set.PoolRecords))
                    return reader.Fail(QuotedName(name) + " names no record of the pool's " +
                                       std::to_string(set.PoolRecords));
                if (!seen.insert(name).second)
                    return reader.Fail(QuotedName(name) + " is named twice in one rule");
                rule.People.push_back(std::move(name));
            }
            // A rule of fewer than two people is refused.
            if (rule.People.size() < 2)
                return reader.Fail("a rule names two people or more");
            set.Rules.push_back(std::move(rule));
        } else if (key == "end") {
            // The end line has a fixed layout: the words "people" and "rules", each followed by
            // its count.
            if (count != 4 || (*fields)[1] != "people" || (*fields)[3] != "rules")
                return reader.Fail("the end line reads \"end,people,N,rules,N\"");
            auto people = NumberOf(reader, (*fields)[2], "the count of people", 0, MaxPoolRecords);
            if (!people)
                return people.error();
            auto rules = NumberOf(reader, (*fields)[4], "the count of rules", 0, 1 << 30);
            if (!rules)
                return rules.error();
            // The counts catch lines that were lost or added in between yet still read as valid
            // lines.
            if (*people != static_cast<int>(set.People.size()) ||
                *rules != static_cast<int>(set.Rules.size()))
                return reader.Fail("the file counts " + std::to_string(*people) + " people and " +
                                   std::to_string(*rules) + " rules, and holds " +
                                   std::to_string(set.People.size()) + " and " +
                                   std::to_string(set.Rules.size()) + ": lines were lost or added");
            break;
        } else {
            return reader.Fail("a line of people, rules or the end stands here, and this line "
                               "is " +
                               Reader::Describe(key));
        }
    }
    // NextLine is read first so that Fail names the line after the end line.
    if (!reader.AtEnd()) {
        reader.NextLine();
        return reader.Fail("the file goes on after its end line");
    }
    return set;
}

} // namespace

std::string TeamSetText(const TeamSet& set) {
    std::string out;
    // The reserve is only a size guess for the text; the string grows as needed.
    out.reserve(512 + set.People.size() * 64 + set.Rules.size() * 48);
    out += kFirstLineStart;
    out += std::to_string(TeamSetVersion);
    out += '\n';
    AppendFields(out, {"saved", TimeText(set.Saved)});
    AppendFields(out, {"pool", set.PoolPath});
    AppendKeyNumbers(out, "pool records", {set.PoolRecords});

    // The objective is written here in the order ReadObjective reads it, and the aim after it, as
    // ParseText expects.
    const Objective& o = set.Objective;
    AppendFields(out, {"objective", KindWordOf(o)});
    for (const NumberLine& box : kBoxesBeforeChoices)
        AppendKeyNumbers(out, box.key, {o.*box.number});
    AppendFields(out, {"placing", o.Everyone ? "everyone" : "strategically"});
    AppendFields(out, {"everyone by", o.ByAmountTeams ? "amount of teams" : "people per team"});
    for (const NumberLine& box : kBoxesAfterChoices)
        AppendKeyNumbers(out, box.key, {o.*box.number});
    AppendList(out, "structure slots", o.StructureSlots);
    AppendList(out, "structure", o.Structure);
    std::vector<std::string> enabled;
    for (const ControlName& control : kControls)
        if (o.ControlEnabled.*control.flag)
            enabled.push_back(control.name);
    for (int i = 0; i < StructureListCount; ++i)
        if (o.ControlEnabled.cboPosition[static_cast<std::size_t>(i)])
            enabled.push_back(std::string(kPositionList) + std::to_string(i));
    AppendList(out, "enabled", enabled);

    AppendFields(out, {"aim", AimWord(set.Aim)});
    AppendKeyNumbers(out, "teams", {set.TeamCount, set.TeamSize});
    AppendKeyNumbers(out, "grid", {set.GridTeams, set.GridSlots});

    for (const SetPerson& person : set.People) {
        const std::string record = std::to_string(person.Record);
        const std::string hash = HashText(person.Hash);
        if (person.Placed) {
            // Team and place count from 1 in the file and from 0 in the set; ParseText subtracts
            // the 1 again.
            const std::string team = std::to_string(person.Team + 1);
            const std::string slot = std::to_string(person.Slot + 1);
            AppendFields(out, {"placed", team, slot, person.ByHand ? "by hand" : "recommended",
                               record, hash, person.Label});
        } else {
            AppendFields(out, {"not placed", record, hash, person.Label});
        }
    }
    for (const SetRule& rule : set.Rules) {
        std::vector<std::string_view> fields{"rule", KindWord(rule.Kind)};
        fields.insert(fields.end(), rule.People.begin(), rule.People.end());
        AppendFields(out, fields);
    }
    // The counts let the reader tell a file that lost or gained lines.
    const std::string people = std::to_string(set.People.size());
    const std::string rules = std::to_string(set.Rules.size());
    AppendFields(out, {"end", "people", people, "rules", rules});
    return out;
}

Result<TeamSet> ParseTeamSet(std::string_view text) {
    // >> 20 gives the limit in MB, as the message counts them.
    if (text.size() > TeamSetMaxFileBytes)
        return Error{"", "line 1: the file holds more than " +
                             std::to_string(TeamSetMaxFileBytes >> 20) +
                             " MB, far more than any team set"};
    return ParseText(text);
}

Result<TeamSet> ReadTeamSet(const std::string& path) {
    // The file is opened first, and its size is then taken from the open descriptor.
    auto fd = OpenRegularForReading(path);
    if (!fd)
        return fd.error();
    struct stat st {};
    if (::fstat(fd->Get(), &st) != 0)
        return SystemError(path);
    // The size is checked before any buffer is made, so an oversized file is never read into
    // memory.
    if (static_cast<unsigned long long>(st.st_size) > TeamSetMaxFileBytes)
        return Error{path, "the file holds more than " + std::to_string(TeamSetMaxFileBytes >> 20) +
                               " MB, far more than any team set"};
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    auto got = ReadFull(fd->Get(), bytes.data(), bytes.size(), path);
    if (!got)
        return got.error();
    // The text is cut to the bytes ReadFull reports as read.
    bytes.resize(*got);
    auto set = ParseTeamSet(bytes);
    if (!set)
        return Error{path, set.error().reason};
    return set;
}

Status WriteTeamSet(const std::string& path, const TeamSet& set) {
    // The target path is checked against the pool's path before any text is built.
    if (Status allowed = CheckOutputTarget(set.PoolPath, path); !allowed)
        return allowed;
    // The text is built once, and the same bytes are both checked and written.
    const std::string text = TeamSetText(set);
    // What is saved must open again: a set that the reader would refuse is told now, while
    // the teams are still there, not on the day they are wanted.
    if (auto again = ParseTeamSet(text); !again)
        return Error{path, "the teams cannot be saved as a team set: " + again.error().reason};
    else if (!(*again == set))
        return Error{path, "the teams cannot be saved as a team set: they would read back "
                           "otherwise"};
    // Only a set that reads back equal, by TeamSet's defaulted operator== over every field, person
    // and rule, gets here. ReplaceFile is given the whole text to write through a temporary path,
    // and its Status is returned.
    return ReplaceFile(path, "TempTeamSet", [&](int fd, const std::string& tempPath) {
        return WriteAll(fd, text.data(), text.size(), tempPath);
    });
}

} // namespace qc
