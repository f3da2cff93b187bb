#include "cli/Arguments.h"
#include "cli/Subcommand.h"

#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace qc {
namespace {

// The manual page's source as its words read: roff's escaped hyphens ("\-") as hyphens,
// and its font changes ("\fB", "\fI", "\fP", "\fR") and joins ("\c") gone.
std::string ManualWords() {
    std::ifstream file(QC_CLI_MANUAL, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << QC_CLI_MANUAL;
    std::ostringstream read;
    read << file.rdbuf();
    const std::string source = read.str();
    std::string words;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\' && i + 1 < source.size()) {
            const char next = source[i + 1];
            if (next == '-') {
                words += '-';
                ++i;
                continue;
            }
            if (next == 'c') {
                ++i;
                continue;
            }
            if (next == 'f' && i + 2 < source.size()) {
                i += 2;
                continue;
            }
        }
        words += source[i];
    }
    return words;
}

bool IsNamePart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Whether `name` stands in `words` as a whole word, so that --improve is not found in
// --improve-seconds alone.
bool Mentions(const std::string& words, const std::string& name) {
    for (std::size_t at = words.find(name); at != std::string::npos;
         at = words.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !IsNamePart(words[at - 1])) &&
            (end == words.size() || !IsNamePart(words[end])))
            return true;
    }
    return false;
}

// Every name a user can type, from the parser the tool reads its arguments with: the
// commands, each one's options, and the names its file arguments go by.
std::vector<std::string> DeclaredNames() {
    CLI::App root;
    std::vector<std::unique_ptr<cli::Subcommand>> commands;
    std::vector<const CLI::App*> apps = {&root};
    for (const CLI::App* command : cli::DeclareTool(root, commands))
        apps.push_back(command);
    EXPECT_EQ(root.get_subcommands([](const CLI::App*) { return true; }).size(), apps.size() - 1);
    std::vector<std::string> names;
    for (const CLI::App* app : apps) {
        if (app != &root)
            names.push_back(app->get_name());
        for (const CLI::Option* option : app->get_options()) {
            for (const std::string& name : option->get_lnames())
                names.push_back("--" + name);
            for (const std::string& name : option->get_snames())
                names.push_back("-" + name);
            if (option->get_positional())
                names.push_back(option->get_name(true));
        }
    }
    return names;
}

TEST(Manual, NamesEveryCommandAndOptionTheToolTakes) {
    const std::string words = ManualWords();
    const std::vector<std::string> names = DeclaredNames();
    // The parser's walk found the commands and their options at all.
    for (const char* known : {"import", "--csv", "--seed", "--help", "POOL"})
        EXPECT_NE(std::find(names.begin(), names.end(), known), names.end()) << known;
    for (const std::string& name : names) {
        ASSERT_FALSE(name.empty());
        EXPECT_TRUE(Mentions(words, name)) << QC_CLI_MANUAL << " does not mention " << name;
    }
    // Each command is shown as it is typed, in the synopsis.
    CLI::App root;
    std::vector<std::unique_ptr<cli::Subcommand>> commands;
    for (const CLI::App* command : cli::DeclareTool(root, commands))
        EXPECT_TRUE(Mentions(words, "quorumcraft-cli " + command->get_name()))
            << QC_CLI_MANUAL << " does not show how quorumcraft-cli " << command->get_name()
            << " is typed";
}

} // namespace
} // namespace qc
