#include "cli/Command.h"

#include <cerrno>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace {

// A standard stream the tool was started without (`>&-`) gets /dev/null, so that no file
// the tool opens takes its number and receives what was meant for the stream; the stream
// is marked failed, so that what the tool could not tell is not taken as told.
void KeepStandardStreamsOff() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null != fd && null >= 0)
            ::close(null); // cannot happen: the lowest free number is taken
        if (fd == 1)
            std::cout.setstate(std::ios::badbit);
        if (fd == 2)
            std::cerr.setstate(std::ios::badbit);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    KeepStandardStreamsOff();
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
