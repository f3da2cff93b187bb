#include "cli/Arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <utility>

namespace qc::cli {

namespace {

// How a refused value stops CLI11's parse, which knows no other way; `ReadArguments`
// turns it back into a refusal.
class RefusedValue : public CLI::ParseError {
public:
    explicit RefusedValue(std::string message)
        : CLI::ParseError(std::move(message), ExitBadInput) {}
};

// Every argument that starts with "-" is an option, so that a mistyped one is told as
// such rather than taken for a second pool.
bool LooksLikeOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

bool IsHelp(const std::string& argument) {
    return argument == "--help" || argument == "-h";
}

const CLI::Option* OptionNamed(const CLI::App& command, const std::string& name) {
    const CLI::Option* option = command.get_option_no_throw(name);
    return option && !option->get_positional() ? option : nullptr;
}

bool TakesValue(const CLI::Option& option) {
    return option.get_expected_max() > 0;
}

// The arguments as CLI11 reads them without a doubt: each option's value in the
// argument after it (so that "--log=" is an empty name rather than a missing one), and
// the file names after every option and a "--", so that none is read as anything else
// ("++" ends a command for CLI11).
struct Plain {
    std::vector<std::string> options;
    std::vector<std::string> files;
};

} // namespace

CLI::Option* AddValue(CLI::App& command, const std::string& name, TakeValue take) {
    return command
        .add_option_function<std::string>(name,
                                          [take = std::move(take)](const std::string& text) {
                                              if (auto refusal = take(text))
                                                  throw RefusedValue(std::move(*refusal));
                                          })
        ->trigger_on_parse();
}

CLI::Validator Rule(std::function<std::optional<std::string>(const std::string&)> refusal,
                    std::string description) {
    return CLI::Validator(
        [refusal = std::move(refusal)](std::string& text) {
            if (auto refused = refusal(text))
                throw RefusedValue(std::move(*refused));
            return std::string();
        },
        std::move(description));
}

CLI::Option* AddSwitch(CLI::App& command, const std::string& name, bool& on) {
    return command.add_flag(name, on);
}

bool WantsHelp(const CLI::App* command, const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (IsHelp(arguments[i]))
            return true;
        if (const CLI::Option* option = command ? OptionNamed(*command, arguments[i]) : nullptr)
            if (TakesValue(*option))
                ++i;
    }
    return false;
}

Checked ReadArguments(CLI::App& root, CLI::App& command, const std::vector<std::string>& arguments,
                      const std::function<std::string(const std::string&)>& tooMany,
                      const std::function<Checked()>& complete) {
    const std::size_t fileCount =
        command.get_options([](const CLI::Option* o) { return o->get_positional(); }).size();
    Plain plain;
    std::vector<const CLI::Option*> seen;
    std::optional<Failure> refused;
    const auto refuse = [&](std::string message) { refused = Refused(std::move(message)); };
    for (std::size_t i = 1; i < arguments.size() && !refused; ++i) {
        const std::string& argument = arguments[i];
        if (!LooksLikeOption(argument)) {
            if (plain.files.size() == fileCount)
                refuse(tooMany(argument));
            else
                plain.files.push_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string> value;
        if (equals != std::string::npos)
            value = argument.substr(equals + 1);
        const CLI::Option* option = OptionNamed(command, name);
        const bool again = std::find(seen.begin(), seen.end(), option) != seen.end();
        if (!option) {
            refuse("Unknown option \"" + name + "\".");
        } else if (!TakesValue(*option)) {
            if (value)
                refuse("The option " + name + " takes no value.");
            else if (again)
                refuse("The option " + name + " is given more than once.");
            else
                plain.options.push_back(name);
        } else {
            // "--export -h" is a forgotten value rather than a file named "-h"; such a value
            // is still given as "--export=-h".
            if (!value && (i + 1 >= arguments.size() || LooksLikeOption(arguments[i + 1])))
                refuse("The option " + name + " needs a value (write " + name +
                       "=VALUE for one that starts with \"-\").");
            else if (again && option->get_multi_option_policy() != CLI::MultiOptionPolicy::TakeAll)
                refuse("The option " + name + " is given more than once.");
            else
                plain.options.insert(plain.options.end(), {name, value ? *value : arguments[++i]});
        }
        seen.push_back(option);
    }
    // CLI11 reads what came before the first refusal: a value it refuses there was given
    // first and is told first.
    std::vector<std::string> reversed(plain.files.rbegin(), plain.files.rend());
    if (!plain.files.empty())
        reversed.push_back("--");
    reversed.insert(reversed.end(), plain.options.rbegin(), plain.options.rend());
    reversed.push_back(command.get_name());
    try {
        root.parse(reversed);
    } catch (const RefusedValue& refusal) {
        return Refused(refusal.what());
    } catch (const CLI::ParseError& error) {
        // The arguments reach CLI11 in a form it takes whole; if it still refuses them, its
        // reason is the best there is.
        return Refused(error.what());
    }
    if (refused)
        return *refused;
    return complete();
}

namespace {

class Usage : public CLI::FormatterBase {
public:
    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override {
        const CLI::App* root = app;
        while (root->get_parent())
            root = root->get_parent();
        // One command's help is read for that command alone: the others' sections would
        // bury its own.
        if (app != root)
            return "Usage: " + root->get_name() + " " + app->get_description() + root->get_footer();
        std::string text = root->get_description();
        for (const CLI::App* command : root->get_subcommands([](const CLI::App*) { return true; }))
            text += command->get_description();
        return text + root->get_footer();
    }
};

} // namespace

std::shared_ptr<CLI::FormatterBase> UsageFormatter() {
    return std::make_shared<Usage>();
}

} // namespace qc::cli
