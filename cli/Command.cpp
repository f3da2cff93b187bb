#include "cli/Command.h"

#include "output/TeamListing.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/ObjectiveRules.h"
#include "setup/Selection.h"
#include "shell/StartUp.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <sys/stat.h>

namespace qc::cli {

const char* const Usage =
    R"(Usage: quorumcraft-cli recommend POOL [options]

Recommends teams from the people of the pool file POOL, as the main window does, and
prints the team listing. A ".cwp" pool is converted to a ".qcp" copy beside it first.
Every option is checked before that; a conversion stays done when the command is then
refused for what the pool holds (a position, a record or a team it does not have).

Options:
  --objective KIND       employee (the default)   the best employee possible
                         team:K                   the best team of K
                         teams:T                  everyone included, in T teams
                         per-team:P               everyone included, P per team
                         fixed:TxS                strategically, T teams of S
                         (numbers have at most three digits)
  --structure P1,P2,...  positions each team should contain, one per structure list
                         in order (at most 12; the objective decides how many count)
  --place TEAM:RECORD    place the person of record number RECORD (from 1) into team
                         TEAM (from 1) by hand; may be repeated, applied in order
  --include all|R1,R2,...
                         the record numbers to include in the recommendation (default:
                         all still in the list)
  --export FILE          also write the listing to FILE as the teams export does
                         (Windows-1252, CR LF line ends); never the pool file or its
                         attribute files
  --help                 show this text

Exit status: 0 done, 1 the listing could not be written, 2 input refused (nothing
written but a conversion, see above).
)";

namespace {

struct Refusal {
    std::string message;
};

enum class Kind { Employee, Team, Teams, PerTeam, Fixed };

struct ObjectiveChoice {
    Kind kind = Kind::Employee;
    std::string first; // number texts as they are typed into the dialog's boxes
    std::string second;
};

struct Placement {
    int team = 0;
    int record = 0;
};

struct Request {
    std::string pool;
    ObjectiveChoice objective;
    std::vector<std::string> structure;
    std::vector<Placement> placements;
    std::optional<std::vector<int>> include; // none: all
    std::optional<std::string> exportFile;
};

// 1 to 3 digits, as a number box takes them.
std::optional<std::string> BoxNumber(std::string_view text) {
    if (text.empty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(text);
}

std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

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

ObjectiveChoice ParseObjective(const std::string& text) {
    const auto refuse = [&]() -> Refusal {
        return {"Malformed objective \"" + text +
                "\": use employee, team:K, teams:T, per-team:P or fixed:TxS."};
    };
    if (text == "employee")
        return {};
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        throw refuse();
    const std::string_view name = std::string_view(text).substr(0, colon);
    const std::string_view value = std::string_view(text).substr(colon + 1);
    if (name == "fixed") {
        const std::size_t x = value.find_first_of("xX");
        const auto teams = BoxNumber(value.substr(0, x));
        const auto size =
            x == std::string_view::npos ? std::nullopt : BoxNumber(value.substr(x + 1));
        if (!teams || !size)
            throw refuse();
        return {Kind::Fixed, *teams, *size};
    }
    const auto number = BoxNumber(value);
    if (!number)
        throw refuse();
    if (name == "team")
        return {Kind::Team, *number, {}};
    if (name == "teams")
        return {Kind::Teams, *number, {}};
    if (name == "per-team")
        return {Kind::PerTeam, *number, {}};
    throw refuse();
}

Placement ParsePlacement(const std::string& text) {
    const auto parts = Split(text, ':');
    const auto team = parts.size() == 2 ? WholeNumber(parts[0]) : std::nullopt;
    const auto record = parts.size() == 2 ? WholeNumber(parts[1]) : std::nullopt;
    if (!team || !record)
        throw Refusal{"Malformed placement \"" + text + "\": use TEAM:RECORD, for example 1:4."};
    return {*team, *record};
}

std::vector<int> ParseRecords(const std::string& text) {
    std::vector<int> records;
    for (std::string_view part : Split(text, ',')) {
        const auto record = WholeNumber(part);
        if (!record)
            throw Refusal{"Malformed record list \"" + text +
                          "\": use all or record numbers separated by commas."};
        records.push_back(*record);
    }
    return records;
}

std::vector<std::string> ParseStructure(const std::string& text) {
    std::vector<std::string> positions;
    for (std::string_view part : Split(text, ',')) {
        if (TrimSpaces(part).empty())
            throw Refusal{"Malformed structure \"" + text +
                          "\": name a position (or NONE) for each list, separated by commas."};
        positions.emplace_back(TrimSpaces(part));
    }
    if (positions.size() > StructureListCount)
        throw Refusal{"A structure holds at most " + std::to_string(StructureListCount) +
                      " positions."};
    return positions;
}

// Every argument that starts with "-" is an option, so that a mistyped one is told as
// such rather than taken for a second pool.
bool LooksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

bool TakesValue(const std::string& option) {
    return option == "--objective" || option == "--structure" || option == "--place" ||
           option == "--include" || option == "--export";
}

// Whether help is asked for where an option stands; the value of an option ("--export
// --help") is none, however it looks, so that the mistake is told instead.
bool WantsHelp(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsHelp(arguments[i]))
            return true;
        if (TakesValue(arguments[i]))
            ++i;
    }
    return false;
}

Request Parse(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0] != "recommend")
        throw Refusal{arguments.empty() ? "No command given."
                                        : "Unknown command \"" + arguments[0] + "\"."};
    Request request;
    bool havePool = false;
    std::set<std::string> seen;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (!LooksLikeOption(option)) {
            if (havePool)
                throw Refusal{"More than one pool given: \"" + option + "\"."};
            request.pool = option;
            havePool = true;
            continue;
        }
        std::optional<std::string> value;
        if (const std::size_t equals = option.find('='); equals != std::string::npos) {
            value = option.substr(equals + 1);
            option.resize(equals);
        }
        if (!TakesValue(option))
            throw Refusal{"Unknown option \"" + option + "\"."};
        if (!value) {
            // "--export -h" is a forgotten value rather than a file named "-h"; such a
            // value is still given as "--export=-h".
            if (i + 1 >= arguments.size() || LooksLikeOption(arguments[i + 1]))
                throw Refusal{"The option " + option + " needs a value (write " + option +
                              "=VALUE for one that starts with \"-\")."};
            value = arguments[++i];
        }
        if (option != "--place" && !seen.insert(option).second)
            throw Refusal{"The option " + option + " is given more than once."};
        if (option == "--objective")
            request.objective = ParseObjective(*value);
        else if (option == "--structure")
            request.structure = ParseStructure(*value);
        else if (option == "--place")
            request.placements.push_back(ParsePlacement(*value));
        else if (option == "--include")
            request.include = *value == "all" ? std::nullopt : std::optional(ParseRecords(*value));
        else if (value->empty())
            throw Refusal{"The option --export needs a file name."};
        else
            request.exportFile = *value;
    }
    if (!havePool)
        throw Refusal{"No pool given."};
    return request;
}

void Check(const Status& status) {
    if (!status)
        throw Refusal{status.error().Message()};
}

void Type(ObjectiveForm& form, NumberBox box, const std::string& number) {
    while (!TextOf(form, box).empty())
        PressKey(form, box, '\b');
    for (char digit : number)
        PressKey(form, box, digit);
}

// The objective dialog as a user fills it: the options, the numbers typed into their
// boxes, the structure lists chosen; then OK.
void FillObjective(ObjectiveForm& form, const ObjectiveChoice& choice) {
    switch (choice.kind) {
    case Kind::Employee:
        ChooseOnePerson(form);
        break;
    case Kind::Team:
        ChooseSingle(form);
        Type(form, NumberBox::OneTeamOf, choice.first);
        break;
    case Kind::Teams:
        ChooseMultiple(form);
        ChooseEveryone(form);
        ChooseAmountTeams(form);
        Type(form, NumberBox::AmountTeams0, choice.first);
        break;
    case Kind::PerTeam:
        ChooseMultiple(form);
        ChooseEveryone(form);
        ChoosePeoplePerTeam(form);
        Type(form, NumberBox::PeoplePerTeam0, choice.first);
        break;
    case Kind::Fixed:
        ChooseMultiple(form);
        ChooseSome(form);
        Type(form, NumberBox::AmountTeams1, choice.first);
        Type(form, NumberBox::PeoplePerTeam1, choice.second);
        break;
    }
}

void AcceptRequestedObjective(Primary& p, const Request& request) {
    ObjectiveForm form = LoadObjectiveForm(p.Pool, p.Setup.Objective);
    FillObjective(form, request.objective);
    for (std::size_t i = 0; i < request.structure.size(); ++i) {
        const std::string& position = request.structure[i];
        if (std::find(form.positionChoices.begin(), form.positionChoices.end(), position) ==
            form.positionChoices.end())
            throw Refusal{"The pool has no position \"" + position + "\"."};
        ChoosePosition(form, static_cast<int>(i), position);
    }
    ApplyStructureTimer(form);
    Check(AcceptObjective(p, form));
}

// The list item of a record, refusing a record the pool does not hold or that has left
// the list.
int ItemOf(const Primary& p, int record) {
    const int index = p.Setup.Available.IndexOfRecord(record);
    if (index >= 0)
        return index;
    const auto records = RecordCount(p.Pool.PoolPath);
    if (!records)
        throw Refusal{records.error().Message()};
    if (record < 1 || record > *records)
        throw Refusal{"The pool holds no record " + std::to_string(record) + "."};
    throw Refusal{"Record " + std::to_string(record) + " is no longer in the list."};
}

void PlaceByHand(Primary& p, const Placement& placement) {
    const int item = ItemOf(p, placement.record);
    if (placement.team < 1 || placement.team > p.Setup.Controls.TeamChoices)
        throw Refusal{"There is no team " + std::to_string(placement.team) +
                      " to choose; the teams are 1 to " +
                      std::to_string(p.Setup.Controls.TeamChoices) + "."};
    Check(ItemCheck(p.Teams, p.Setup, item, true));
    ChooseTeam(p.Setup, placement.team - 1);
    Check(Place(p.Pool, p.Teams, p.Setup));
}

void Include(Primary& p, const std::optional<std::vector<int>>& records) {
    if (!records) {
        Check(SelectAll(p.Teams, p.Setup));
        return;
    }
    std::vector<bool> included(p.Setup.Available.Count(), false);
    for (int record : *records)
        included[ItemOf(p, record)] = true;
    // Checked in list order, as a user goes down the list.
    for (int i = 0; i < p.Setup.Available.Count(); ++i)
        if (included[i])
            Check(ItemCheck(p.Teams, p.Setup, i, true));
}

// Everything that can be refused without the pool's contents, refused before opening it:
// opening a sibling pool converts it, and a refused command should have written nothing.
void CheckBeforeOpening(const Request& request) {
    if (request.exportFile) {
        PoolState named;
        named.PoolPath = PoolPathFromArgument(request.pool);
        Check(CheckOutputTarget(named, *request.exportFile));
        named.PoolPath = ConvertedPoolPath(named.PoolPath);
        Check(CheckOutputTarget(named, *request.exportFile));
    }
    // The dialog's own checks, as they fall on the pool just opened: nobody is included
    // yet, and the numbers do not depend on who is in the pool.
    PoolState blankPool;
    SetupState blankSetup;
    ObjectiveForm form = LoadObjectiveForm(blankPool, Objective{});
    FillObjective(form, request.objective);
    Check(CheckObjective(blankSetup, form));
    for (const Placement& placement : request.placements) {
        if (placement.team < 1)
            throw Refusal{"There is no team " + std::to_string(placement.team) +
                          "; teams are numbered from 1."};
        if (placement.record < 1)
            throw Refusal{"The pool holds no record " + std::to_string(placement.record) + "."};
    }
    if (request.include)
        for (int record : *request.include)
            if (record < 1)
                throw Refusal{"The pool holds no record " + std::to_string(record) + "."};
}

// A missing pool would open as an empty one; here it is a mistake worth telling.
void RequirePoolFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw Refusal{Error{path, std::strerror(errno)}.Message()};
    if (S_ISDIR(st.st_mode))
        throw Refusal{Error{path, std::strerror(EISDIR)}.Message()};
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    if (WantsHelp(arguments)) {
        out << Usage;
        return out.flush() ? ExitOk : ExitFailed;
    }
    Primary p;
    std::string listing;
    try {
        const Request request = Parse(arguments);
        CheckBeforeOpening(request);
        auto converted = StartUp(p, {request.pool}, {}, {});
        if (!converted)
            throw Refusal{converted.error().Message()};
        if (*converted)
            err << ConvertedMessage << '\n';
        RequirePoolFile(p.Pool.PoolPath);
        if (request.exportFile)
            Check(CheckOutputTarget(p.Pool, *request.exportFile));
        Check(PrepareMainWindow(p));
        AcceptRequestedObjective(p, request);
        for (const Placement& placement : request.placements)
            PlaceByHand(p, placement);
        Include(p, request.include);
        if (p.Setup.Controls.Calculate)
            Check(Recommend(p));
        const std::vector<std::string> lines = TeamListing(p.Teams, p.Pool.PoolPath);
        if (request.exportFile) {
            if (const Status written = WriteListing(*request.exportFile, lines); !written) {
                err << "quorumcraft-cli: " << written.error().Message() << '\n';
                return ExitFailed;
            }
        }
        listing = Joined(lines);
    } catch (const Refusal& refusal) {
        err << "quorumcraft-cli: " << refusal.message << '\n';
        if (arguments.empty() || arguments[0] != "recommend")
            err << "Try \"quorumcraft-cli --help\".\n";
        return ExitBadInput;
    } catch (const std::bad_alloc&) {
        err << "quorumcraft-cli: not enough memory to recommend teams from this pool.\n";
        return ExitFailed;
    } catch (const std::exception& failure) {
        // Nothing below should throw anything else; if it does, say so rather than abort.
        err << "quorumcraft-cli: the recommendation failed: " << failure.what() << '\n';
        return ExitFailed;
    }
    out << listing;
    if (!out.flush()) {
        err << "quorumcraft-cli: the listing could not be written to standard output.\n";
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace qc::cli
