#include "cli/Command.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return qc::cli::Run(arguments, std::cout, std::cerr);
}
