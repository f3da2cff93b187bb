/*
 * Builds the tool's command tree with CLI11 and runs one command per call. Run makes a Tool, whose
 * member initialisers declare the five subcommands on the root app. It finds the subcommand named
 * by the first argument and prints help when asked; otherwise ReadAndRun parses the arguments into
 * that subcommand's object and executes it. Every failure reaches Run as a Failure with its status
 * and message, and exceptions are turned into such a failure too. Run alone prints errors and
 * picks the exit status.
 */
#include "cli/Command.h"

#include "cli/Arguments.h"
#include "cli/Subcommand.h"

#include <CLI/CLI.hpp>

#include <exception>
#include <new>
#include <ostream>

namespace qc::cli {

namespace {

const char* const Synopsis =
    R"(Usage: quorumcraft-cli recommend POOL [options]
       quorumcraft-cli simulate POOL [options]
       quorumcraft-cli export-pool POOL [--csv] [--output FILE]
       quorumcraft-cli graft POOL SOURCE
       quorumcraft-cli import POOL FILE
       quorumcraft-cli [COMMAND] --help
       quorumcraft-cli --version

)";

const char* const Closing =
    R"(While graft or import changes POOL, it holds the pool's lock, the file .NAME.qcp.lock
beside it, from its first reading of POOL on; another program that changes the same pool
meanwhile is waited for up to ten seconds, and then the command fails saying that the
pool is busy and which program has it. A lock file that cannot be used (a link, a folder,
one the user may not open) is named, with what to do.

Exit status: 0 done; for graft and import, 0 also when the people are in POOL but a step
after that failed (reading POOL again, removing the copy of its old version, writing the
closing message), which is told as a warning on standard error: do not run the command
again. 1 a file operation failed: an output (a listing, an export, a log or a chart) could
not be written, graft could not read SOURCE or append to POOL, or import could not read
FILE or append to POOL (POOL is then left as it was, the pool being busy among the
reasons); 2 input refused (nothing written but a conversion, see above), a CSV file that
cannot be imported, a POOL or SOURCE that is no pool, a read-only POOL, a pool that
holds more than 100,000 people or would hold more after the graft or import, and for
recommend and simulate rules between people that cannot all be met or a rules file (or
--apart-from-teams file) that cannot be read among them.
)";

// Every command declared to CLI11, whose help is the tool's usage text.
struct Tool {
    // Member order matters: `declared` is initialised by calling DeclareTool on `root` and
    // `commands`, so both must be declared above it, or the call would use members not yet
    // constructed.
    CLI::App root;
    // Owns the subcommand objects; `declared[k]` is the CLI11 app of `commands[k]`, the two
    // sharing each index.
    std::vector<std::unique_ptr<Subcommand>> commands;
    std::vector<CLI::App*> declared = DeclareTool(root, commands);

    // The command the first argument names; none when it names none.
    std::size_t Find(const std::vector<std::string>& arguments) const {
        // Only the first argument can name a command, so a pool file called "graft" given later is
        // not mistaken for one.
        for (std::size_t k = 0; k < declared.size(); ++k)
            if (!arguments.empty() && declared[k]->get_name() == arguments[0])
                return k;
        // One past the end means no command; for an empty argument list or {"--help"} this returns
        // 5, which Run tests with `k < declared.size()`.
        return declared.size();
    }
};

// Reads the arguments and runs the command they name.
Outcome<std::string> ReadAndRun(Tool& tool, std::size_t k,
                                const std::vector<std::string>& arguments, std::ostream& err,
                                bool showProgress) {
    Subcommand& command = *tool.commands[k];
    // The callbacks let the parser ask the subcommand for its message on a surplus positional
    // argument and for its completeness check once parsing is done.
    const Checked read = ReadArguments(
        tool.root, *tool.declared[k], arguments,
        [&command](const std::string& argument) { return command.TooMany(argument); },
        [&command] { return command.Complete(); });
    if (!read)
        return read.error();
    // Execute runs only after the arguments were read and found complete.
    return command.Execute(err, showProgress);
}

} // namespace

std::vector<CLI::App*> DeclareTool(CLI::App& root,
                                   std::vector<std::unique_ptr<Subcommand>>& commands) {
    root.name("quorumcraft-cli");
    root.description(Synopsis);
    root.formatter(UsageFormatter());
    root.footer(Closing);
    root.set_help_flag("-h,--help");
    // One command a run: a later argument that names a command is a file name.
    root.require_subcommand(0, 1);
    std::vector<CLI::App*> declared;
    // This order fixes the index k that `commands` and `declared` share.
    for (auto make : {MakeRecommend, MakeSimulate, MakeExportPool, MakeGraft, MakeImport}) {
        commands.push_back(make());
        declared.push_back(&commands.back()->Declare(root));
    }
    return declared;
}

// The one place that tells how a command ended and picks the exit status.
int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        bool showProgress) {
    Tool tool;
    const std::size_t k = tool.Find(arguments);
    const bool known = k < tool.declared.size();
    // With no known command WantsHelp gets null, and the root's usage text is printed instead of a
    // command's section.
    if (WantsHelp(known ? tool.declared[k] : nullptr, arguments)) {
        out << (known ? tool.declared[k] : &tool.root)->help();
        // Help that cannot be written to standard output exits 1.
        return out.flush() ? ExitOk : ExitFailed;
    }
    if (!known) {
        err << "quorumcraft-cli: "
            << (arguments.empty() ? "No command given."
                                  : "Unknown command \"" + arguments[0] + "\".")
            << "\nTry \"quorumcraft-cli --help\".\n";
        // No argument or an unknown first word is refused input, exit 2.
        return ExitBadInput;
    }
    // Taken before running, so that the catch blocks below can say what was being attempted.
    const Attempt words = tool.commands[k]->Words();
    // A placeholder that the try or one of the catches always overwrites before it is read.
    Outcome<std::string> printed = Failure{};
    try {
        printed = ReadAndRun(tool, k, arguments, err, showProgress);
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, from which it derives; for graft this gives "not enough
        // memory to graft onto this pool."
        printed = Failure{ExitFailed, std::string("not enough memory to ") + words.memory + "."};
    } catch (const std::exception& failure) {
        // Nothing below should throw anything else; if it does, say so rather than abort.
        printed = Failure{ExitFailed, std::string(words.failed) + " failed: " + failure.what()};
    }
    if (!printed) {
        err << "quorumcraft-cli: " << printed.error().message << '\n';
        return printed.error().status;
    }
    // export-pool with --output returns an empty string, so nothing is printed here.
    out << *printed;
    if (!out.flush()) {
        // A change that stands is done: failing here would have a script make it twice.
        if (tool.commands[k]->Changed()) {
            err << "quorumcraft-cli: warning: the pool was changed, but " << words.output
                << " could not be written to standard output.\n";
            return ExitOk;
        }
        err << "quorumcraft-cli: " << words.output << " could not be written to standard output.\n";
        return ExitFailed;
    }
    return ExitOk;
}

} // namespace qc::cli
