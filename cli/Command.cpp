#include "cli/Command.h"

#include "output/TeamListing.h"
#include "pool/AtomicFile.h"
#include "pool/FileIo.h"
#include "pool/FileStamp.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "setup/ObjectiveRules.h"
#include "setup/Selection.h"
#include "shell/CsvPeople.h"
#include "shell/PoolCommands.h"
#include "shell/StartUp.h"
#include "simulator/Simulation.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <limits>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

namespace qc::cli {

const char* const Usage =
    R"(Usage: quorumcraft-cli recommend POOL [options]
       quorumcraft-cli simulate POOL [options]
       quorumcraft-cli export-pool POOL [--csv] [--output FILE]
       quorumcraft-cli graft POOL SOURCE
       quorumcraft-cli import POOL FILE
       quorumcraft-cli [COMMAND] --help
       quorumcraft-cli --version

recommend POOL [options]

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
  --include all|none|R1,R2,...
                         the record numbers to include in the recommendation (default:
                         all still in the list); none includes nobody, so that only the
                         people placed by hand make up the teams
  --export FILE          also write the listing to FILE as the teams export does
                         (Windows-1252, CR LF line ends); never the pool file or its
                         attribute files
  --csv                  print the teams as CSV instead of the listing, one row per
                         placed person: Team, Slot, Last Name, First Name, Position and
                         Record (the person's record number in POOL); UTF-8 with a BOM,
                         commas, CR LF line ends, the very bytes Export Teams as CSV
                         writes. With --export, FILE gets the CSV too.
  --improve              then improve the teams: swap the recommendation's people between
                         teams to raise their expected simulator points, keeping the
                         people placed by hand, each team's size and the structure met;
                         how the expected gain changed is told on standard error
  --improve-seconds S    stop improving after S seconds (more than 0, at most 3600;
                         default 2) even when more could be gained; needs --improve
  --help                 show this text

simulate POOL [options]

Forms the teams as recommend does, with the same options (but --export), then plays them
out once as the simulator window does: 1000 random placements of everyone in play for
the baseline, then every placed person's events. Prints the simulator's report (UTF-8,
one line break after each line). Refused when nobody is placed (with --include none and
no --place, say) or when the pool defines no attribute.

Options, besides those of recommend (--improve plays out the improved teams):
  --seed N               play the run drawn from N (0 to 18446744073709551615): the same
                         seed, pool and options give the same report and log every time
                         (default: a fresh seed each run)
  --log FILE             also write the event log to FILE (UTF-8, a line break after
                         each line but the last when the last team's last place is
                         taken, as the window saves it); FILE is replaced whole or left
                         as it was; never the pool file or its attribute files
  --chart FILE           also draw the report's gains as the simulator's Chart window
                         does (a bar per team for its average, a point per member, the
                         average over all teams in the title) and save the picture to
                         FILE, a PNG or an SVG image as its suffix (.png or .svg) says;
                         FILE is replaced whole or left as it was. No display is needed.

While the run goes on, its progress is shown on standard error when that is a terminal.

export-pool POOL [--csv] [--output FILE]

Prints the pool listing of POOL as Export Pool writes it: every person of the pool file
in record order, then "Total Profiles: " and the number of records (nobody is placed by
hand here, so every record counts). A ".cwp" pool is converted to a ".qcp" copy beside
it first, as for recommend. A POOL that does not exist is refused rather than listed as
an empty pool.

Options:
  --output FILE          write the listing to FILE instead of standard output, as
                         Export Pool does (Windows-1252, CR LF line ends; FILE is
                         replaced whole or left as it was); never the pool file or its
                         attribute files
  --csv                  the pool as CSV instead of the listing, as Export Pool as CSV
                         writes it: a header row (Last Name, First Name, Position,
                         Notes, then each defined attribute's level and its
                         compatibility level, as the editors' words), then every
                         person in use in record order; UTF-8 with a BOM, commas, CR LF
                         line ends. Standard output gets the same bytes as FILE would,
                         so the output of one run can be imported by another.

graft POOL SOURCE

Appends every person of the pool file SOURCE to POOL, in the order SOURCE holds them,
as the main window's Graft does, and says how many were added. A ".cwp" POOL is
converted to a ".qcp" copy beside it first, as for recommend; SOURCE is read as it is
and never converted. POOL must exist, and SOURCE cannot be POOL under any name, nor its
attribute file. A POOL or SOURCE whose size is no whole number of records is no pool (a
CSV or text file named by mistake, or a pool whose last save was cut short) and is
refused, as is a POOL the user may not write. A SOURCE without people writes nothing.

import POOL FILE

Adds the people of the CSV file FILE to POOL, after its last person, as the main
window's Import People (CSV) does, and says how many were added. FILE has a header row
naming its columns, in any order and any case: Last Name, First Name, Position, Notes,
and for each defined attribute of POOL its name (the person's own level) and its name
with (compatibility) after it, as in Creative (compatibility), for the compatibility
level. Other columns are ignored; a missing attribute column or an empty cell gives the
attribute's default. Levels are the editors' words or numbers (0 to 3, compatibility
-3 to 3). FILE is UTF-8 (with or without a BOM) or Windows-1252, separated by commas,
semicolons or tabs. A row that cannot be stored (a level off its scale, a character
Windows-1252 lacks, more fields than the header, no name and no position) is told with
its row, as a spreadsheet numbers it, and its column, and nothing is added. Texts longer
than their field are cut as the profile editor cuts them. A ".cwp" POOL is converted to
a ".qcp" copy beside it first, as for recommend; POOL must exist, and it is refused as
graft refuses it. A FILE without people writes nothing.

While graft or import changes POOL, it holds the pool's lock, the file .NAME.qcp.lock
beside it; another program that changes the same pool meanwhile is waited for up to ten
seconds, and then the command fails saying that the pool is busy and which program has it.

Exit status: 0 done; for graft and import, 0 also when the people are in POOL but a step
after that failed (reading POOL again, removing the copy of its old version), which is
told as a warning on standard error: do not run the command again. 1 a file operation
failed: an output (a listing, an export, a log or a chart) could not be written, graft
could not read SOURCE or append to POOL, or import could not read FILE or append to POOL
(POOL is then left as it was, the pool being busy among the reasons); 2 input refused
(nothing written but a conversion, see above), a CSV file that cannot be imported, a POOL
or SOURCE that is no pool and a read-only POOL among them.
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

// What recommend and simulate are asked for: the teams are formed the same way.
struct Request {
    std::string pool;
    ObjectiveChoice objective;
    std::vector<std::string> structure;
    std::vector<Placement> placements;
    std::optional<std::vector<int>> include;                // none: all; empty: nobody
    std::optional<std::string> exportFile;                  // recommend's --export
    std::optional<std::string> logFile;                     // simulate's --log
    std::optional<std::string> chartFile;                   // simulate's --chart
    std::optional<std::uint64_t> seed;                      // simulate's --seed; none: a fresh one
    bool csv = false;                                       // recommend's --csv
    bool improve = false;                                   // --improve
    std::optional<std::chrono::milliseconds> improveBudget; // --improve-seconds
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

// A decimal number that fits 64 bits, and nothing else: a seed read loosely ("-1" wrapped
// round, "1e3" cut short) would play a run other than the one the user asked for.
std::uint64_t ParseSeed(const std::string& text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size())
        throw Refusal{"Malformed seed \"" + text + "\": use a whole number from 0 to " +
                      std::to_string(std::numeric_limits<std::uint64_t>::max()) + "."};
    return seed;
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

const char* const RecommendName = "recommend";
const char* const SimulateName = "simulate";
const char* const ExportPoolName = "export-pool";
const char* const GraftName = "graft";
const char* const ImportName = "import";
const char* const CsvOption = "--csv";
const char* const ImproveOption = "--improve";

bool IsCommand(const std::vector<std::string>& arguments) {
    return !arguments.empty() && (arguments[0] == RecommendName || arguments[0] == SimulateName ||
                                  arguments[0] == ExportPoolName || arguments[0] == GraftName ||
                                  arguments[0] == ImportName);
}

// The options of the command named first that take a value.
bool TakesValue(const std::string& command, const std::string& option) {
    if (command == ExportPoolName)
        return option == "--output";
    const bool teamOption = option == "--objective" || option == "--structure" ||
                            option == "--place" || option == "--include" ||
                            option == "--improve-seconds";
    if (command == RecommendName)
        return teamOption || option == "--export";
    if (command == SimulateName)
        return teamOption || option == "--seed" || option == "--log" || option == "--chart";
    return false;
}

// Whether help is asked for where an option stands; the value of an option ("--export
// --help") is none, however it looks, so that the mistake is told instead.
bool WantsHelp(const std::vector<std::string>& arguments) {
    const std::string command = arguments.empty() ? std::string() : arguments[0];
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsHelp(arguments[i]))
            return true;
        if (TakesValue(command, arguments[i]))
            ++i;
    }
    return false;
}

// --csv and --improve are switches: each takes no value, and is given once.
void TakeSwitch(const char* option, bool& on, const std::optional<std::string>& value) {
    if (value)
        throw Refusal{std::string("The option ") + option + " takes no value."};
    if (on)
        throw Refusal{std::string("The option ") + option + " is given more than once."};
    on = true;
}

// A time for the improvement: seconds, whole or with a fraction, more than 0 and at most
// an hour.
std::chrono::milliseconds ParseSeconds(const std::string& text) {
    double seconds = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(seconds > 0) || seconds > 3600)
        throw Refusal{"Malformed time \"" + text +
                      "\" for --improve-seconds: use a number of seconds above 0 and at most "
                      "3600."};
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

// "--option=value" keeps its value apart from its name.
std::optional<std::string> SplitValue(std::string& option) {
    const std::size_t equals = option.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    std::string value = option.substr(equals + 1);
    option.resize(equals);
    return value;
}

// The value given after the option at `i`, which then moves past it.
std::string NextValue(const std::vector<std::string>& arguments, std::size_t& i,
                      const std::string& option) {
    // "--export -h" is a forgotten value rather than a file named "-h"; such a value is
    // still given as "--export=-h".
    if (i + 1 >= arguments.size() || LooksLikeOption(arguments[i + 1]))
        throw Refusal{"The option " + option + " needs a value (write " + option +
                      "=VALUE for one that starts with \"-\")."};
    return arguments[++i];
}

Request Parse(const std::vector<std::string>& arguments) {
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
        std::optional<std::string> value = SplitValue(option);
        if (option == CsvOption && arguments[0] == RecommendName) {
            TakeSwitch(CsvOption, request.csv, value);
            continue;
        }
        if (option == ImproveOption) {
            TakeSwitch(ImproveOption, request.improve, value);
            continue;
        }
        if (!TakesValue(arguments[0], option))
            throw Refusal{"Unknown option \"" + option + "\"."};
        if (!value)
            value = NextValue(arguments, i, option);
        if (option != "--place" && !seen.insert(option).second)
            throw Refusal{"The option " + option + " is given more than once."};
        if (option == "--objective")
            request.objective = ParseObjective(*value);
        else if (option == "--structure")
            request.structure = ParseStructure(*value);
        else if (option == "--place")
            request.placements.push_back(ParsePlacement(*value));
        else if (option == "--include")
            request.include = *value == "all"    ? std::nullopt
                              : *value == "none" ? std::optional(std::vector<int>())
                                                 : std::optional(ParseRecords(*value));
        else if (option == "--seed")
            request.seed = ParseSeed(*value);
        else if (option == "--improve-seconds")
            request.improveBudget = ParseSeconds(*value);
        else if (value->empty())
            throw Refusal{"The option " + option + " needs a file name."};
        else if (option == "--log")
            request.logFile = *value;
        else if (option == "--chart")
            request.chartFile = *value;
        else
            request.exportFile = *value;
    }
    if (!havePool)
        throw Refusal{"No pool given."};
    if (request.improveBudget && !request.improve)
        throw Refusal{"The option --improve-seconds needs --improve."};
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
// The output refused as one of the pool's own files, for the pool as named and for the
// copy that opening it would convert it to.
void CheckTargetBeforeOpening(const std::string& pool, const std::string& target) {
    PoolState named;
    named.PoolPath = PoolPathFromArgument(pool);
    Check(CheckOutputTarget(named, target));
    named.PoolPath = ConvertedPoolPath(named.PoolPath);
    Check(CheckOutputTarget(named, target));
}

void CheckBeforeOpening(const Request& request) {
    if (request.exportFile)
        CheckTargetBeforeOpening(request.pool, *request.exportFile);
    if (request.logFile)
        CheckTargetBeforeOpening(request.pool, *request.logFile);
    if (request.chartFile) {
        if (!ChartFormatOf(*request.chartFile))
            throw Refusal{Error{*request.chartFile, ChartSuffixRule}.Message()};
        CheckTargetBeforeOpening(request.pool, *request.chartFile);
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

// The pool argument as the program's start-up takes it, a sibling pool converted (and the
// user told so); a pool that is not there is refused.
void OpenNamedPool(Primary& p, const std::string& pool, std::ostream& err) {
    auto converted = StartUp(p, {pool}, {}, {});
    if (!converted)
        throw Refusal{converted.error().Message()};
    if (*converted)
        err << ConvertedMessage << '\n';
    RequirePoolFile(p.Pool.PoolPath);
}

// What a command leaves to print on standard output once it is done, and how it ended.
struct Done {
    int status = ExitOk;
    std::string printed;
};

// The teams as recommend forms them: the pool opened, the objective accepted, the hand
// placements made, the people included and the recommendation run (when anyone is
// included; otherwise the hand placements stand alone).
void FormTeams(Primary& p, const Request& request, std::ostream& err) {
    CheckBeforeOpening(request);
    OpenNamedPool(p, request.pool, err);
    for (const auto& target : {request.exportFile, request.logFile, request.chartFile})
        if (target)
            Check(CheckOutputTarget(p.Pool, *target));
    Check(PrepareMainWindow(p));
    AcceptRequestedObjective(p, request);
    for (const Placement& placement : request.placements)
        PlaceByHand(p, placement);
    Include(p, request.include);
    if (p.Setup.Controls.Calculate)
        Check(Recommend(p));
    if (request.improve) {
        const Improvement improvement =
            ImproveTeams(p, {request.improveBudget.value_or(DefaultImproveBudget)});
        err << ImprovementMessage(improvement) << '\n';
    }
}

Done RunRecommend(const std::vector<std::string>& arguments, std::ostream& err) {
    Primary p;
    const Request request = Parse(arguments);
    FormTeams(p, request, err);
    if (request.csv) {
        const std::string csv = TeamsCsv(p.Teams, p.Pool.ProfileTable);
        if (request.exportFile) {
            if (const Status written =
                    Doing("Could not export the teams to", WriteCsv(*request.exportFile, csv));
                !written) {
                err << "quorumcraft-cli: " << written.error().Message() << '\n';
                return {ExitFailed, {}};
            }
        }
        return {ExitOk, csv};
    }
    const std::vector<std::string> lines = TeamListing(p.Teams, p.Pool.PoolPath);
    if (request.exportFile) {
        if (const Status written = WriteListing(*request.exportFile, lines); !written) {
            err << "quorumcraft-cli: " << written.error().Message() << '\n';
            return {ExitFailed, {}};
        }
    }
    return {ExitOk, Joined(lines)};
}

// A window's text as a file or a terminal wants it: CR LF becomes "\n". In place: the
// log of a thousand people runs to tens of megabytes.
std::string WithNewlines(std::string text) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != '\r' || i + 1 == text.size() || text[i + 1] != '\n')
            text[kept++] = text[i];
    text.resize(kept);
    return text;
}

ChartWriter& InstalledChartWriter() {
    static ChartWriter writer;
    return writer;
}

Status SaveChart(const GainChart& chart, const std::string& path) {
    if (const ChartWriter& writer = InstalledChartWriter())
        return writer(chart, path);
    return Error{path, "this build of the tool cannot draw charts", "Could not save the chart to"};
}

// The run on a worker thread, its progress redrawn on one line of `err` about five times
// a second, as the window's progress bar moves; the run leaves its very last step to its
// caller, so 100% is shown here once the run has completed.
SimulationResult RunShowingProgress(const SimulationInput& input, std::uint64_t seed,
                                    std::ostream& err) {
    SimulationControl control;
    const std::uint64_t maximum = ProgressMaximum(input);
    auto run = std::async(std::launch::async,
                          [&input, seed, &control] { return RunSimulation(input, seed, control); });
    const auto show = [&](std::uint64_t steps) {
        err << "\rSimulating: " << std::min<std::uint64_t>(steps, maximum) * 100 / maximum << '%'
            << std::flush;
    };
    show(0);
    while (run.wait_for(std::chrono::milliseconds(200)) != std::future_status::ready)
        show(control.Steps.load(std::memory_order_relaxed));
    SimulationResult result = run.get();
    if (result.Ending == SimulationResult::Outcome::Completed)
        show(maximum);
    err << '\n' << std::flush;
    return result;
}

// The teams formed as recommend forms them, then played out once as the simulator
// window plays them; the report is printed, the log saved when asked for.
Done RunSimulate(const std::vector<std::string>& arguments, std::ostream& err, bool progress) {
    Primary p;
    const Request request = Parse(arguments);
    FormTeams(p, request, err);
    if (TotalPlaced(p.Teams) == 0)
        throw Refusal{"Nobody is placed: there is nothing to simulate."};
    const SimulationInput input = SimulationInputOf(p);
    const std::uint64_t seed = request.seed ? *request.seed : FreshSeed();
    SimulationResult result;
    if (progress) {
        result = RunShowingProgress(input, seed, err);
    } else {
        SimulationControl control;
        result = RunSimulation(input, seed, control);
    }
    if (result.Ending == SimulationResult::Outcome::NoDefinedAttribute)
        throw Refusal{NoDefinedAttributeMessage};
    if (result.Ending != SimulationResult::Outcome::Completed)
        throw std::runtime_error("the run stopped before it was done");
    if (request.logFile) {
        if (const Status written = SaveEventLog(input, result.Log, *request.logFile); !written) {
            err << "quorumcraft-cli: " << written.error().Message() << '\n';
            return {ExitFailed, {}};
        }
    }
    if (request.chartFile) {
        if (const Status written = SaveChart(GainChartOf(input, result), *request.chartFile);
            !written) {
            err << "quorumcraft-cli: " << written.error().Message() << '\n';
            return {ExitFailed, {}};
        }
    }
    return {ExitOk, WithNewlines(SimulationReport(input, result)) + '\n'};
}

struct ExportRequest {
    std::string pool;
    std::optional<std::string> output; // none: standard output
    bool csv = false;
};

ExportRequest ParseExport(const std::vector<std::string>& arguments) {
    ExportRequest request;
    bool havePool = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (!LooksLikeOption(option)) {
            if (havePool)
                throw Refusal{"More than one pool given: \"" + option + "\"."};
            request.pool = option;
            havePool = true;
            continue;
        }
        std::optional<std::string> value = SplitValue(option);
        if (option == CsvOption) {
            TakeSwitch(CsvOption, request.csv, value);
            continue;
        }
        if (!TakesValue(ExportPoolName, option))
            throw Refusal{"Unknown option \"" + option + "\"."};
        if (!value)
            value = NextValue(arguments, i, option);
        if (request.output)
            throw Refusal{"The option " + option + " is given more than once."};
        if (value->empty())
            throw Refusal{"The option " + option + " needs a file name."};
        request.output = *value;
    }
    if (!havePool)
        throw Refusal{"No pool given."};
    return request;
}

// Export Pool as the window does it, but with the total counting every record: the
// window leaves out whoever is placed by hand, and here nobody is.
Done RunExportPool(const std::vector<std::string>& arguments, std::ostream& err) {
    const ExportRequest request = ParseExport(arguments);
    if (request.output)
        CheckTargetBeforeOpening(request.pool, *request.output);
    Primary p;
    OpenNamedPool(p, request.pool, err);
    if (request.output)
        Check(CheckOutputTarget(p.Pool, *request.output));
    auto records = LoadProfileTable(p.Pool.PoolPath);
    if (!records)
        throw Refusal{Doing("Could not read the pool", records.error()).Message()};
    // The CSV goes out as the same bytes to a file and to standard output, BOM and CR LF
    // included, so that what a script captures is what the window would have written.
    std::string printed;
    Status written;
    if (request.csv) {
        printed = PoolCsv(*records, p.Pool.AttributeTable);
        if (request.output)
            written = WriteCsv(*request.output, printed);
    } else {
        const std::vector<std::string> lines = PoolListing(
            *records, p.Pool.PoolPath, static_cast<int>(records->size()), PoolListingFor::Export);
        printed = Joined(lines);
        if (request.output)
            written = WriteListing(*request.output, lines);
    }
    if (!request.output)
        return {ExitOk, printed};
    if (written = Doing("Could not export the pool to", written); !written) {
        err << "quorumcraft-cli: " << written.error().Message() << '\n';
        return {ExitFailed, {}};
    }
    return {};
}

// What graft and import tell: how many people the pool gained. The people are in the pool
// whatever failed after them, so that is a warning beside the count and the command
// succeeded: a script that tried again would add them twice.
Done Added(int added, const std::string& poolPath, const Status& loaded, std::ostream& err) {
    Done done;
    done.printed = "Added " + std::to_string(added) + (added == 1 ? " person" : " people") +
                   " to " + FileNameOf(poolPath, true) + ".\n";
    if (!loaded)
        err << "quorumcraft-cli: warning: " << loaded.error().Message() << '\n';
    return done;
}

// The pool to add people to, refused as input when it is not one to add to (read-only, or
// no whole number of records: a CSV or a text file given as POOL by mistake).
void RequirePoolToExtend(const std::string& pool, const char* doing) {
    if (Status allowed = CheckPoolToExtend(pool); !allowed)
        throw Refusal{Doing(doing, allowed.error()).Message()};
}

// What graft and import are given: the pool, and the file whose people it gains.
struct PoolAndFile {
    std::string pool;
    std::string file;
};

// The arguments of a command that takes a pool and one other file and no options.
PoolAndFile ParsePoolAndFile(const std::vector<std::string>& arguments, const std::string& command,
                             const std::string& second, const char* secondMissing) {
    std::vector<std::string> files;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string option = arguments[i];
        if (LooksLikeOption(option)) {
            (void)SplitValue(option);
            throw Refusal{"Unknown option \"" + option + "\"."};
        }
        if (files.size() == 2)
            throw Refusal{"Too many arguments: " + command + " takes a pool and " + second +
                          ", not \"" + option + "\"."};
        files.push_back(option);
    }
    if (files.empty())
        throw Refusal{"No pool given."};
    if (files.size() == 1)
        throw Refusal{secondMissing};
    return {files[0], files[1]};
}

// The window's Graft on the pool named: a source that cannot be read or an append that
// fails is a failed file operation, the pool left as it was.
Done RunGraft(const std::vector<std::string>& arguments, std::ostream& err) {
    const PoolAndFile request =
        ParsePoolAndFile(arguments, "graft", "a source", "No graft source given.");
    // Refused before opening: opening a sibling pool would convert it first.
    const std::string named = PoolPathFromArgument(request.pool);
    if (SameFile(request.file, named) || SameFile(request.file, ConvertedPoolPath(named)))
        throw Refusal{GraftSelfMessage};
    Primary p;
    OpenNamedPool(p, request.pool, err);
    constexpr const char* kGrafting = "Could not graft";
    RequirePoolToExtend(p.Pool.PoolPath, kGrafting);
    // A source that cannot be read at all is a failed file operation, told by the graft.
    if (TornBytes(request.file))
        if (Status allowed = CheckGraftSource(p.Pool.PoolPath, request.file); !allowed)
            throw Refusal{allowed.error().file.empty()
                              ? allowed.error().Message()
                              : Doing(kGrafting, allowed.error()).Message()};
    Check(PrepareMainWindow(p));
    auto grafted = GraftPool(p, request.file);
    if (!grafted) {
        err << "quorumcraft-cli: " << grafted.error().Message() << '\n';
        return {ExitFailed, {}};
    }
    return Added(grafted->Added, p.Pool.PoolPath, grafted->Loaded, err);
}

// The window's Import People (CSV) on the pool named: a file that cannot be read or an
// append that fails is a failed file operation; a file whose rows cannot be stored is
// refused input. Either way the pool is left as it was.
Done RunImport(const std::vector<std::string>& arguments, std::ostream& err) {
    const PoolAndFile request =
        ParsePoolAndFile(arguments, "import", "a CSV file", "No CSV file given.");
    Primary p;
    OpenNamedPool(p, request.pool, err);
    RequirePoolToExtend(p.Pool.PoolPath, "Could not import people into");
    Check(PrepareMainWindow(p));
    auto bytes = ReadCsvBytes(request.file);
    if (!bytes) {
        err << "quorumcraft-cli: " << bytes.error().Message() << '\n';
        return {ExitFailed, {}};
    }
    auto people = ReadPeopleCsv(*bytes, p.Pool.AttributeTable);
    if (!people)
        throw Refusal{
            Error{request.file, people.error().reason, "Could not import people from"}.Message()};
    auto imported = ImportPeople(p, *people);
    if (!imported) {
        err << "quorumcraft-cli: " << imported.error().Message() << '\n';
        return {ExitFailed, {}};
    }
    return Added(imported->Added, p.Pool.PoolPath, imported->Loaded, err);
}

// The words of the messages for a failure that nothing else explains.
struct Attempt {
    const char* memory; // "not enough memory to ..."
    const char* failed; // "... failed: " and what was thrown
    const char* output; // "... could not be written to standard output"
};

Attempt AttemptOf(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && arguments[0] == ExportPoolName)
        return {"export this pool", "the export", "the listing"};
    if (!arguments.empty() && arguments[0] == GraftName)
        return {"graft onto this pool", "the graft", "the message"};
    if (!arguments.empty() && arguments[0] == ImportName)
        return {"import these people", "the import", "the message"};
    if (!arguments.empty() && arguments[0] == SimulateName)
        return {"simulate these teams", "the simulation", "the report"};
    return {"recommend teams from this pool", "the recommendation", "the listing"};
}

} // namespace

void SetChartWriter(ChartWriter writer) {
    InstalledChartWriter() = std::move(writer);
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        bool showProgress) {
    if (WantsHelp(arguments)) {
        out << Usage;
        return out.flush() ? ExitOk : ExitFailed;
    }
    Done done;
    try {
        if (!IsCommand(arguments))
            throw Refusal{arguments.empty() ? "No command given."
                                            : "Unknown command \"" + arguments[0] + "\"."};
        if (arguments[0] == ExportPoolName)
            done = RunExportPool(arguments, err);
        else if (arguments[0] == GraftName)
            done = RunGraft(arguments, err);
        else if (arguments[0] == ImportName)
            done = RunImport(arguments, err);
        else if (arguments[0] == SimulateName)
            done = RunSimulate(arguments, err, showProgress);
        else
            done = RunRecommend(arguments, err);
    } catch (const Refusal& refusal) {
        err << "quorumcraft-cli: " << refusal.message << '\n';
        if (!IsCommand(arguments))
            err << "Try \"quorumcraft-cli --help\".\n";
        return ExitBadInput;
    } catch (const std::bad_alloc&) {
        err << "quorumcraft-cli: not enough memory to " << AttemptOf(arguments).memory << ".\n";
        return ExitFailed;
    } catch (const std::exception& failure) {
        // Nothing below should throw anything else; if it does, say so rather than abort.
        err << "quorumcraft-cli: " << AttemptOf(arguments).failed << " failed: " << failure.what()
            << '\n';
        return ExitFailed;
    }
    out << done.printed;
    if (!out.flush()) {
        err << "quorumcraft-cli: " << AttemptOf(arguments).output
            << " could not be written to standard output.\n";
        return ExitFailed;
    }
    return done.status;
}

} // namespace qc::cli
