#pragma once

#include "cli/Outcome.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
class FormatterBase;
class Option;
class Validator;
} // namespace CLI

// The glue between the tool's commands and CLI11. CLI11 holds every command's options
// and stores their values; the tool's own rules of how an argument reads stay in
// `ReadArguments`, so that each mistake is told as it always was and the first one in
// the order the arguments were given is the one told.
namespace qc::cli {

class Subcommand;

// What a value option does with its text: stores it, or returns why it is refused.
using TakeValue = std::function<std::optional<std::string>(const std::string& text)>;

// An option with a value, taken once unless the caller allows more. `take` sees the text
// as soon as the option is read, so that a refused value is told before a later mistake.
CLI::Option* AddValue(CLI::App& command, const std::string& name, TakeValue take);
// The check of a typed option's text before CLI11 converts it: `refusal` says why a text
// is refused, in the tool's words rather than CLI11's.
CLI::Validator Rule(std::function<std::optional<std::string>(const std::string&)> refusal,
                    std::string description);
// An option without a value, taken once.
CLI::Option* AddSwitch(CLI::App& command, const std::string& name, bool& on);

// Whether help is asked for where an option stands: "--help" or "-h" anywhere but as the
// value of an option of `command` (none when the command is unknown), so that the
// mistake is told instead.
bool WantsHelp(const CLI::App* command, const std::vector<std::string>& arguments);

// Reads the arguments after the command's name into what `command` declared, then
// `complete` once every one is read; the first refusal, in the order of the arguments.
// `tooMany` words the refusal of one file name more than the command takes.
Checked ReadArguments(CLI::App& root, CLI::App& command, const std::vector<std::string>& arguments,
                      const std::function<std::string(const std::string&)>& tooMany,
                      const std::function<Checked()>& complete);

// Help as the tool prints it. The root's is the whole usage text: the root's description
// (the synopsis), each command's description (its section) in turn and the root's footer.
// A command's is its own section after "Usage: " and the tool's name, then the root's
// footer, which tells what holds for every command (the pool's lock, the exit status).
std::shared_ptr<CLI::FormatterBase> UsageFormatter();

// The tool's parser, as `Run` reads the arguments with it: every command declared to
// `root` in the order the usage text tells them, each kept in `commands`; the root's help
// is the whole usage text. Returns what each command declared, in the same order. Beside
// `Run`, with the texts of the usage; a test walks it to hold the manual to every command
// and option.
std::vector<CLI::App*> DeclareTool(CLI::App& root,
                                   std::vector<std::unique_ptr<Subcommand>>& commands);

} // namespace qc::cli
