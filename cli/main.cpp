#include "cli/Command.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Asked alone, before any command: what a package check or a bug report wants.
    if (arguments.size() == 1 && arguments[0] == "--version") {
        std::cout << "quorumcraft-cli " QC_VERSION "\n";
        return std::cout.flush() ? qc::cli::ExitOk : qc::cli::ExitFailed;
    }
    // Progress redrawn on one line makes sense to a person at a terminal only; a log file
    // or a pipe would collect every redraw.
    return qc::cli::Run(arguments, std::cout, std::cerr, ::isatty(2) == 1);
}
