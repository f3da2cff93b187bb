#pragma once

#include "cli/Outcome.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace qc::cli {

// The words of the messages for a failure that nothing else explains.
struct Attempt {
    const char* memory; // "not enough memory to ..."
    const char* failed; // "... failed: " and what was thrown
    const char* output; // "... could not be written to standard output"
};

// One command of the tool: its options declared to the parser, then its run on what the
// parser stored.
class Subcommand {
public:
    virtual ~Subcommand() = default;

    // Adds the command to `root`, its options bound to what this object keeps; its
    // description is its section of the usage text.
    virtual CLI::App& Declare(CLI::App& root) = 0;
    // The refusal of a file name beyond those the command takes.
    virtual std::string TooMany(const std::string& argument) const = 0;
    // What can be refused only once every argument is read (a missing pool, an option that
    // needs another).
    virtual Checked Complete() const = 0;
    // Runs the command: what it prints on standard output once done. Messages and
    // warnings go to `err`, and with `showProgress` the progress of a long run too.
    virtual Outcome<std::string> Execute(std::ostream& err, bool showProgress) = 0;
    virtual Attempt Words() const = 0;
    // Whether the run that succeeded changed a file for good (people added to a pool):
    // then a failure to tell so is a warning, since the change stands and running the
    // command again would make it twice.
    virtual bool Changed() const { return false; }
};

// The commands, in the order the usage text tells them.
std::unique_ptr<Subcommand> MakeRecommend();
std::unique_ptr<Subcommand> MakeSimulate();
std::unique_ptr<Subcommand> MakeExportPool();
std::unique_ptr<Subcommand> MakeGraft();
std::unique_ptr<Subcommand> MakeImport();

} // namespace qc::cli
