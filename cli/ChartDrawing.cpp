#include "cli/ChartDrawing.h"

#include "simulator/ChartRequest.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The chart is drawn by a program of its own, run only for --chart, rather than by a
// library the tool would open: its toolkit (Qt Widgets, Charts, SVG and what they pull in)
// then costs the tool's other runs nothing, not even the symbols of a plugin, and the core
// libraries it needs are linked into it as they are into every program, without being
// built a second time as position-independent code. A toolkit that aborts (a platform it
// cannot start) takes the drawing program down, not the tool, which tells the failure.
namespace qc::cli {

namespace {

constexpr const char* kSaving = "Could not save the chart to";

#ifdef QC_CHART_PROGRAM
// The drawing program where the build and the installation put it, relative to the
// folder of the running tool (never looked up on PATH or beside the working folder).
std::string ChartProgram() {
    char self[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0)
        return {};
    std::string path(self, static_cast<std::size_t>(size));
    path.resize(path.rfind('/') + 1);
    return path + QC_CHART_PROGRAM;
}

// Sends the request on `fd` and reads the reply until the program closes its end.
bool Exchange(int fd, const std::string& request, std::string& reply) {
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}
#endif

} // namespace

Status SaveChart(const GainChart& chart, const std::string& path) {
#ifndef QC_CHART_PROGRAM
    (void)chart;
    return Error{path, "this build of the tool cannot draw charts", kSaving};
#else
    const std::string program = ChartProgram();
    // One socket for both ways: the program reads the request on its standard input and
    // answers on its standard output; a program that ends early fails the send rather than
    // killing the tool with SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return Error{path, std::strerror(errno), kSaving};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return Error{path,
                     "the chart drawing program " + program +
                         " could not be started: " + std::strerror(spawned),
                     kSaving};
    }
    std::string reply;
    const bool exchanged = Exchange(ends[0], EncodeChartRequest({chart, path}), reply);
    ::close(ends[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (exchanged && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    // The program's own message names the file and the reason, as a save in the tool did.
    if (exchanged && WIFEXITED(status) && !reply.empty())
        return Error{{}, reply};
    return Error{path,
                 "the chart drawing program " + program +
                     (WIFSIGNALED(status) ? " ended by signal " + std::to_string(WTERMSIG(status))
                                          : std::string(" failed")),
                 kSaving};
#endif
}

} // namespace qc::cli
