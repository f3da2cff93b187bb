/*
 * Turns the team options shared by recommend and simulate into a TeamRequest through parser
 * callbacks, each refusing malformed text as soon as it is read. Once every argument is read,
 * CompleteTeamRequest refuses missing or mismatched options. FormTeams then works in a fixed
 * order. It first checks everything that needs no pool contents, and only then opens the pool,
 * which can convert a sibling file. It next refuses outputs that clash with the opened pool's
 * files, and finally hands a qc::TeamRequest to qc::FormTeams. The calls must come in the order
 * Declare, parse, Complete, FormTeams.
 */
#include "cli/TeamOptions.h"

#include "cli/Arguments.h"
#include "cli/Pools.h"
#include "improve/Improve.h"
#include "pool/PoolState.h"
#include "pool/Records.h"
#include "session/FormTeams.h"
#include "session/Primary.h"
#include "setup/Objective.h"
#include "setup/ObjectiveRules.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>
#include <string_view>

namespace qc::cli {

namespace {

// 1 to 3 digits, as a number box takes them.
std::optional<int> BoxNumber(std::string_view text) {
    // Only plain digits pass, with no sign or spaces, so std::stoi sees at most "999" and cannot
    // throw or overflow: "007" gives 7, while "1000" and "+5" give nullopt.
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(text));
}

// The whole text must be consumed and the value must fit an int and not be negative. "-3", "3a"
// and "99999999999" all give nullopt, and from_chars rejects a leading "+".
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Always at least one part; adjacent or trailing separators yield empty parts: "a,,b" gives {"a",
// "", "b"} and "" gives {""}.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

// The objective as the dialog holds it once the kind is chosen and its numbers typed:
// the other choices keep the values a new dialog starts with.
std::optional<Objective> ParseObjective(const std::string& text) {
    // A default-built Objective is returned untouched for employee.
    Objective o;
    if (text == "employee")
        return o;
    // Every other kind needs "name:value", so a bare "team" is refused.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string_view name = std::string_view(text).substr(0, colon);
    const std::string_view value = std::string_view(text).substr(colon + 1);
    o.OnePerson = false;
    if (name == "fixed") {
        // Either case of x splits the two numbers: "3x5" gives 3 teams of 5. Without an x, size is
        // nullopt, so "fixed:3" is refused.
        const std::size_t x = value.find_first_of("xX");
        const auto teams = BoxNumber(value.substr(0, x));
        const auto size =
            x == std::string_view::npos ? std::nullopt : BoxNumber(value.substr(x + 1));
        if (!teams || !size)
            return std::nullopt;
        o.Multiple = true;
        o.Everyone = false;
        o.Some = true;
        o.SomeAmountTeamsDesired = *teams;
        o.SomePeoplePerTeam = *size;
        return o;
    }
    // The number is read before the name is matched, so "foo:3" passes here and is refused only at
    // the end.
    const auto number = BoxNumber(value);
    if (!number)
        return std::nullopt;
    if (name == "team") {
        o.Single = true;
        o.OneTeamOf = *number;
        return o;
    }
    // Both teams and per-team ask for several teams; per-team then switches the sizing from team
    // count to team size.
    o.Multiple = true;
    if (name == "teams") {
        o.AmountTeamsDesired = *number;
        return o;
    }
    if (name == "per-team") {
        o.ByAmountTeams = false;
        o.ByPeoplePerTeam = true;
        o.PeoplePerTeam = *number;
        return o;
    }
    return std::nullopt;
}

// Exactly one colon is required ("1:2:3" is refused). Zero passes here and is refused by
// CheckBeforeOpening, where the message can tell which bound was broken.
std::optional<Placement> ParsePlacement(const std::string& text) {
    const auto parts = Split(text, ':');
    const auto team = parts.size() == 2 ? WholeNumber(parts[0]) : std::nullopt;
    const auto record = parts.size() == 2 ? WholeNumber(parts[1]) : std::nullopt;
    if (!team || !record)
        return std::nullopt;
    return Placement{*team, *record};
}

// Any bad or empty part, a trailing comma included, refuses the whole list; zeros and duplicates
// are kept for later checks.
std::optional<std::vector<int>> ParseRecords(const std::string& text) {
    std::vector<int> records;
    for (std::string_view part : Split(text, ',')) {
        const auto record = WholeNumber(part);
        if (!record)
            return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

// A time for the improvement: seconds, whole or with a fraction, more than 0 and at most
// an hour.
std::optional<double> ParseSeconds(const std::string& text) {
    // The negated comparison also refuses NaN, which from_chars can read from "nan"; "inf" fails
    // the 3600 bound. "0.25" gives 0.25.
    double seconds = 0;
    // Either spelling of a number, "0.001" or "1e-3", is read by the one rule below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds,
                                              std::chars_format::general);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(seconds > 0) || seconds > 3600)
        return std::nullopt;
    return seconds;
}

// Parts are trimmed before they are kept, so a blank part refuses the list; the count is checked
// only after all parts are read.
Outcome<std::vector<std::string>> ParseStructure(const std::string& text) {
    std::vector<std::string> positions;
    for (std::string_view part : Split(text, ',')) {
        if (TrimSpaces(part).empty())
            return Refused("Malformed structure \"" + text +
                           "\": name a position (or NONE) for each list, separated by commas.");
        positions.emplace_back(TrimSpaces(part));
    }
    if (positions.size() > StructureListCount)
        return Refused("A structure holds at most " + std::to_string(StructureListCount) +
                       " positions.");
    return positions;
}

// Everything that can be refused without the pool's contents.
Checked CheckBeforeOpening(const TeamRequest& request, const std::vector<Output>& outputs) {
    // An output's own verdict comes before the path check, so a command's refusal, such as an
    // unusable chart suffix, is reported first.
    for (const Output& output : outputs) {
        if (!output.accepted)
            return output.accepted;
        if (Checked allowed = CheckTargetBeforeOpening(request.pool, output.path); !allowed)
            return allowed;
    }
    // The dialog's own checks, as they fall on the pool just opened: nobody is included
    // yet, and the numbers do not depend on who is in the pool.
    if (Checked checked = Check(CheckObjective(SetupState{}, request.objective)); !checked)
        return checked;
    // Only lower bounds can be checked here; how many teams and records there are depends on the
    // pool and the objective.
    for (const Placement& placement : request.placements) {
        if (placement.team < 1)
            return Refused("There is no team " + std::to_string(placement.team) +
                           "; teams are numbered from 1.");
        if (placement.record < 1)
            return Refused("The pool holds no record " + std::to_string(placement.record) + ".");
    }
    // An absent list means everyone, and "none" is an empty list, so neither has anything to
    // check.
    if (request.include)
        for (int record : *request.include)
            if (record < 1)
                return Refused("The pool holds no record " + std::to_string(record) + ".");
    return Nothing{};
}

} // namespace

void DeclareTeamOptions(CLI::App& command, TeamRequest& request) {
    // The callback marks the pool as given even when its name is empty, so CompleteTeamRequest can
    // tell "" apart from no pool at all.
    command.add_option("POOL", request.pool)->each([&request](const std::string&) {
        request.poolGiven = true;
    });
    AddValue(command, "--objective", [&request](const std::string& text) {
        const auto objective = ParseObjective(text);
        if (!objective)
            return std::optional<std::string>(
                "Malformed objective \"" + text +
                "\": use employee, team:K, teams:T, per-team:P or fixed:TxS.");
        request.objective = *objective;
        return std::optional<std::string>();
    });
    AddValue(command, "--structure", [&request](const std::string& text) {
        auto structure = ParseStructure(text);
        if (!structure)
            return std::optional<std::string>(structure.error().message);
        request.structure = std::move(*structure);
        return std::optional<std::string>();
    });
    // TakeAll keeps every --place, in the order given, so placements are applied as typed.
    AddValue(command, "--place", [&request](const std::string& text) {
        const auto placement = ParsePlacement(text);
        if (!placement)
            return std::optional<std::string>("Malformed placement \"" + text +
                                              "\": use TEAM:RECORD, for example 1:4.");
        request.placements.push_back(*placement);
        return std::optional<std::string>();
    })->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // "all" clears the list, which means everyone still listed; "none" stores an empty list, which
    // includes nobody.
    AddValue(command, "--include", [&request](const std::string& text) {
        if (text == "all") {
            request.include.reset();
        } else if (text == "none") {
            request.include.emplace();
        } else {
            auto records = ParseRecords(text);
            if (!records)
                return std::optional<std::string>(
                    "Malformed record list \"" + text +
                    "\": use all or record numbers separated by commas.");
            request.include = std::move(records);
        }
        return std::optional<std::string>();
    });
    AddSwitch(command, "--improve", request.improve);
    // Only values above 0 are stored, so improveSeconds stays 0 exactly when the option was not
    // given.
    AddValue(command, "--improve-seconds", [&request](const std::string& text) {
        const auto seconds = ParseSeconds(text);
        if (!seconds)
            return std::optional<std::string>(
                "Malformed time \"" + text +
                "\" for --improve-seconds: use a number of seconds above 0 and at most 3600.");
        request.improveSeconds = *seconds;
        return std::optional<std::string>();
    });
}

Checked CompleteTeamRequest(const TeamRequest& request) {
    if (!request.poolGiven)
        return Refused("No pool given.");
    // A positive time can only come from --improve-seconds, which is why the test is on the value
    // and not on a separate flag.
    if (request.improveSeconds > 0 && !request.improve)
        return Refused("The option --improve-seconds needs --improve.");
    return Nothing{};
}

Checked FormTeams(Primary& p, const TeamRequest& request, const std::vector<Output>& outputs,
                  std::ostream& err) {
    // Every check that needs no pool contents runs before OpenNamedPool, because opening a .cwp
    // pool converts it and that change stays.
    if (Checked checked = CheckBeforeOpening(request, outputs); !checked)
        return checked;
    // Only a warning: forming goes on, and the objective decides whether the structure counts.
    if (!request.structure.empty() && TakesNoStructure(request.objective))
        err << "quorumcraft-cli: warning: --structure is ignored: with teams:T every employee "
               "included is placed and the size of the teams follows from how many there are, "
               "so the objective takes no structure.\n";
    if (Checked opened = OpenNamedPool(p, request.pool, err); !opened)
        return opened;
    // These checks need the opened pool, to know its attribute and rules files.
    for (const Output& output : outputs)
        if (Checked allowed = Check(CheckOutputTarget(p.Pool, output.path)); !allowed)
            return allowed;
    qc::TeamRequest teams{request.objective, request.structure, request.placements,
                          request.include,   std::nullopt,      {}};
    // The budget stays unset without --improve. Seconds are rounded to milliseconds with a floor
    // of 1: 2.5 gives 2500 ms, and 0.0004 rounds to 0 and becomes 1 ms.
    if (request.improve)
        teams.improveBudget = request.improveSeconds > 0
                                  ? std::chrono::milliseconds(std::max<long long>(
                                        1, std::llround(request.improveSeconds * 1000)))
                                  : DefaultImproveBudget;
    // An error means the pool refused the request; a present inner value reports the improvement,
    // which is written to err.
    auto formed = qc::FormTeams(p, teams);
    if (!formed)
        return Refused(formed.error());
    if (*formed)
        err << ImprovementMessage(**formed) << '\n';
    return Nothing{};
}

} // namespace qc::cli
