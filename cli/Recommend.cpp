/*
 * Runs the recommend command: the shared team options and the --export and --csv options fill this
 * object's fields while the parser reads the arguments, Complete then refuses what only the whole
 * set can show, and Execute forms the teams into a fresh Primary. The export file is handed to
 * FormTeams as an Output, so it is refused before the pool is opened or touched. After forming,
 * the teams become either CSV text or listing lines. When --export is given, the same content goes
 * to that file first, and it is printed only if that write succeeds.
 */
#include "cli/Arguments.h"
#include "cli/Pools.h"
#include "cli/Subcommand.h"
#include "cli/TeamOptions.h"
#include "output/TeamListing.h"
#include "pool/AtomicFile.h"
#include "session/ListedRules.h"
#include "session/Primary.h"
#include "shell/CsvPeople.h"

#include <CLI/CLI.hpp>

namespace qc::cli {

namespace {

// The command's section of the usage text; Declare passes it to add_subcommand as the description,
// so --help prints it word for word.
const char* const Section = R"(recommend POOL [options]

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
                         in order (at most 12; the objective decides how many count);
                         teams:T takes none, and says so on standard error
  --place TEAM:RECORD    place the person of record number RECORD (from 1) into team
                         TEAM (from 1) by hand; may be repeated, applied in order
  --include all|none|R1,R2,...
                         the record numbers to include in the recommendation (default:
                         all still in the list); none includes nobody, so that only the
                         people placed by hand make up the teams
  --export FILE          also write the listing to FILE as the teams export does
                         (Windows-1252, CR LF line ends); never the pool file, its
                         attribute files or its rules file, nor a file the rules are
                         read from (--rules, --apart-from-teams)
  --csv                  print the teams as CSV instead of the listing, one row per
                         placed person: Team, Slot, Last Name, First Name, Position and
                         Record (the person's record number in POOL); UTF-8 with a BOM,
                         commas, CR LF line ends, the very bytes Export Teams as CSV
                         writes. With --export, FILE gets the CSV too.
  --improve              then improve the teams: swap the recommendation's people between
                         teams, and bring in people included but left unplaced, to
                         raise their expected simulator points, keeping the people
                         placed by hand, each team's size and the structure met; the
                         search goes past the first local optimum and, where few people
                         can move, proves the best teams; how the expected gain changed
                         and how the search ended are told on standard error
  --improve-seconds S    stop improving after S seconds (more than 0, at most 3600;
                         default 2) with the best teams found, even when more could be
                         gained; the same input gives the same teams unless the time
                         runs out first; needs --improve
  --rules FILE           take the rules between people from the rules file FILE, which
                         must exist, instead of the pool's own
  --no-rules             take no rules file, not even the pool's own (--rules and
                         --no-rules exclude each other; --apart-from-teams still counts)
  --apart-from-teams FILE
                         besides, keep apart everyone who shared a team in FILE, a teams
                         CSV as --csv writes it, so that each gets new teammates; may be
                         repeated. People of FILE no longer in POOL are left out, each
                         told as a warning on standard error
  --help                 show this text

Rules between people are taken from the pool's own rules file, POOL's name with
".rules.csv" (Sales.qcp: Sales.rules.csv), when it is there: UTF-8 CSV, the header
"rule,people", then a rule a row, "together" or "apart" and a person a cell, by the
label the Available list shows, as in Lee, Ann (Clerk), or as #N for record N. The
teams never break a rule. Rules that cannot all be met (a group kept together bigger
than a team, more people kept apart than teams, people kept together and apart, a
--place that breaks a rule, a group kept together with no team that has room for it)
are refused, exit status 2, each conflict on standard error with its people; so is a
rules file that cannot be read, naming the file, the row and why. Someone who cannot be
placed without breaking a rule is left unplaced and told, with the rule, as a warning
on standard error; the exit status stays 0. With rules, the listing ends with "Rules:"
and each rule, then "Broken rules:" and each broken one with its team, or "Broken
rules: none"; without rules it is as it always was, and --csv writes the teams alone
either way.

)";

// The teams formed as the main window forms them, then printed as a listing or CSV and
// written to --export's file as the window's exports write them.
class Recommend : public Subcommand {
public:
    // Team options are declared first, bound to request_, and then the two options that only
    // recommend has. Each value callback returns an empty optional to accept the text, or the
    // message that refuses it.
    CLI::App& Declare(CLI::App& root) override {
        CLI::App& command = *root.add_subcommand("recommend", Section);
        DeclareTeamOptions(command, request_);
        AddValue(command, "--export", [this](const std::string& text) {
            // An empty name is refused while parsing, so once exportFile_ is set it always holds a
            // non-empty path.
            if (text.empty())
                return std::optional<std::string>("The option --export needs a file name.");
            exportFile_ = text;
            return std::optional<std::string>();
        });
        AddSwitch(command, "--csv", csv_);
        return command;
    }

    // A second positional argument after POOL is refused with this message.
    std::string TooMany(const std::string& argument) const override {
        return "More than one pool given: \"" + argument + "\".";
    }

    // Recommend adds no cross-option rule of its own, so the team request's checks are the whole
    // check.
    Checked Complete() const override { return CompleteTeamRequest(request_); }

    // The progress flag is ignored: forming the teams reports nothing incrementally.
    Outcome<std::string> Execute(std::ostream& err, bool) override {
        Primary p;
        std::vector<Output> outputs;
        // The export path goes in with the default accepted value, so FormTeams checks it only
        // against the pool's own files and the rules' files.
        if (exportFile_)
            outputs.push_back({*exportFile_});
        // A refusal from forming is returned unchanged, before anything is written or printed.
        if (Checked formed = FormTeams(p, request_, outputs, err); !formed)
            return formed.error();
        // The CSV text is built once; the export file and standard output then receive identical
        // bytes.
        if (csv_) {
            std::string csv = TeamsCsv(p.Teams, p.Pool.ProfileTable);
            // A failed write ends the command with Failed, so nothing reaches standard output and
            // the listing is not printed after a half-done export.
            if (exportFile_)
                if (const Status written =
                        Doing("Could not export the teams to", WriteWholeFile(*exportFile_, csv));
                    !written)
                    return Failed(written.error());
            return csv;
        }
        // The rules stated for p are passed along so the listing can end with them; without --csv
        // this is the only output shape.
        const std::vector<std::string> lines =
            TeamListing(p.Teams, p.Pool.PoolPath, std::nullopt, StatedRulesOf(p));
        // The lines go to the file before they are joined for standard output; a write failure
        // returns Failed and prints nothing.
        if (exportFile_)
            if (const Status written = WriteListing(*exportFile_, lines); !written)
                return Failed(written.error());
        return Joined(lines);
    }

    // The three phrases fill Attempt's memory, failed and output messages in that order.
    Attempt Words() const override {
        return {"recommend teams from this pool", "the recommendation", "the listing"};
    }

private:
    // Filled by the callbacks that DeclareTeamOptions registers; Execute only reads it.
    TeamRequest request_;
    // Empty unless --export was given; when set, it is never an empty string.
    std::optional<std::string> exportFile_;
    bool csv_ = false;
};

} // namespace

// Each call returns a new command with default options, ready for Declare.
std::unique_ptr<Subcommand> MakeRecommend() {
    return std::make_unique<Recommend>();
}

} // namespace qc::cli
