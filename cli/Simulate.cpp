#include "cli/Arguments.h"
#include "cli/ChartDrawing.h"
#include "cli/Subcommand.h"
#include "cli/TeamOptions.h"
#include "pool/FileStamp.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "simulator/GainChart.h"
#include "simulator/Simulation.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <ostream>

namespace qc::cli {

namespace {

const char* const Section = R"(simulate POOL [options]

Forms the teams as recommend does, with the same options (but --export and --csv) and
under the same rules between people, then plays them out once as the simulator window does: 1000 random placements of everyone in
play for the baseline, then every placed person's events. Prints the simulator's report
(UTF-8, one line break after each line). Refused when nobody is placed (with --include
none and no --place, say) or when the pool defines no attribute.

Options, besides those of recommend, which "quorumcraft-cli recommend --help" tells
(--improve plays out the improved teams):
  --seed N               play the run drawn from N (0 to 18446744073709551615): the same
                         seed, pool and options give the same report and log every time
                         (default: a fresh seed each run)
  --log FILE             also write the event log to FILE (UTF-8, a line break after
                         each line but the last when the last team's last place is
                         taken, as the window saves it); FILE is replaced whole or left
                         as it was; never the pool file, its attribute files or its
                         rules file, nor a file the rules are read from
  --chart FILE           also draw the report's gains as the simulator's Chart window
                         does (a bar per team for its average, a point per member, the
                         average over all teams in the title) and save the picture to
                         FILE, a PNG or an SVG image as its suffix (.png or .svg) says;
                         FILE is replaced whole or left as it was. No display is needed.

While the run goes on, its progress is shown on standard error when that is a terminal.

)";

// A decimal number that fits 64 bits, and nothing else: a seed read loosely ("-1" wrapped
// round, "1e3" cut short) would play a run other than the one the user asked for.
bool IsSeed(const std::string& text) {
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    return error == std::errc() && end == text.data() + text.size();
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

// A file option's value: a name, stored; an empty one is refused.
TakeValue FileName(const char* option, std::optional<std::string>& file) {
    return [option, &file](const std::string& text) {
        if (text.empty())
            return std::optional<std::string>(std::string("The option ") + option +
                                              " needs a file name.");
        file = text;
        return std::optional<std::string>();
    };
}

// The teams formed as recommend forms them, then played out once as the simulator
// window plays them; the report is printed, the log and the chart saved when asked for.
class Simulate : public Subcommand {
public:
    CLI::App& Declare(CLI::App& root) override {
        CLI::App& command = *root.add_subcommand("simulate", Section);
        DeclareTeamOptions(command, request_);
        seedOption_ =
            command.add_option("--seed", seed_)
                ->check(Rule(
                    [](const std::string& text) {
                        if (IsSeed(text))
                            return std::optional<std::string>();
                        return std::optional<std::string>(
                            "Malformed seed \"" + text + "\": use a whole number from 0 to " +
                            std::to_string(std::numeric_limits<std::uint64_t>::max()) + ".");
                    },
                    "0 to 18446744073709551615"))
                ->trigger_on_parse();
        AddValue(command, "--log", FileName("--log", logFile_));
        AddValue(command, "--chart", FileName("--chart", chartFile_));
        return command;
    }

    std::string TooMany(const std::string& argument) const override {
        return "More than one pool given: \"" + argument + "\".";
    }

    Checked Complete() const override { return CompleteTeamRequest(request_); }

    Outcome<std::string> Execute(std::ostream& err, bool showProgress) override {
        Primary p;
        std::vector<Output> outputs;
        if (logFile_)
            outputs.push_back({*logFile_});
        if (chartFile_) {
            Checked drawable = Nothing{};
            if (!ChartFormatOf(*chartFile_))
                drawable = Refused(Error{*chartFile_, ChartSuffixRule});
            // The chart would replace the log written a moment before.
            else if (logFile_ && WritesTo(*chartFile_, *logFile_))
                drawable = Refused(Error{*chartFile_, "--log and --chart name this one file; "
                                                      "give each a file of its own"});
            outputs.push_back({*chartFile_, drawable});
        }
        if (Checked formed = FormTeams(p, request_, outputs, err); !formed)
            return formed.error();
        if (TotalPlaced(p.Teams) == 0)
            return Refused("Nobody is placed: there is nothing to simulate.");
        const SimulationInput input = SimulationInputOf(p);
        const std::uint64_t seed = seedOption_->count() > 0 ? seed_ : FreshSeed();
        SimulationResult result;
        if (showProgress) {
            result = RunShowingProgress(input, seed, err);
        } else {
            SimulationControl control;
            result = RunSimulation(input, seed, control);
        }
        if (result.Ending == SimulationResult::Outcome::NoDefinedAttribute)
            return Refused(NoDefinedAttributeMessage);
        if (result.Ending != SimulationResult::Outcome::Completed)
            return Failure{ExitFailed, "the simulation failed: the run stopped before it was done"};
        if (logFile_)
            if (const Status written = SaveEventLog(input, result.Log, *logFile_); !written)
                return Failed(written.error());
        if (chartFile_)
            if (const Status written = SaveChart(GainChartOf(input, result), *chartFile_); !written)
                return Failed(written.error());
        return WithNewlines(SimulationReport(input, result)) + '\n';
    }

    Attempt Words() const override {
        return {"simulate these teams", "the simulation", "the report"};
    }

private:
    TeamRequest request_;
    std::uint64_t seed_ = 0;
    CLI::Option* seedOption_ = nullptr; // not given: a fresh seed
    std::optional<std::string> logFile_;
    std::optional<std::string> chartFile_;
};

} // namespace

std::unique_ptr<Subcommand> MakeSimulate() {
    return std::make_unique<Simulate>();
}

} // namespace qc::cli
