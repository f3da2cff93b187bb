#include "cli/Command.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // Progress redrawn on one line makes sense to a person at a terminal only; a log file
    // or a pipe would collect every redraw.
    return qc::cli::Run(arguments, std::cout, std::cerr, ::isatty(2) == 1);
}
