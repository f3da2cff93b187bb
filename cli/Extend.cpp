/*
 * Gives graft and import their shared steps: two positional file names counted as they are given,
 * a refusal for each missing one, checks that the pool can be appended to and has room, and the
 * closing count. Each command declares with DeclarePoolAndFile, then runs CompletePoolAndFile
 * after parsing, then RequirePoolToExtend and RequireRoom before appending, and Added last.
 */
#include "cli/Extend.h"

#include "pool/PoolFile.h"
#include "shell/PoolCommands.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace qc::cli {

void DeclarePoolAndFile(CLI::App& command, PoolAndFile& files, const char* fileName) {
    // One counter serves both options, so an empty name still counts; "graft a.qcp" leaves 1,
    // giving the missing-file message.
    const auto count = [&files](const std::string&) { ++files.given; };
    command.add_option("POOL", files.pool)->each(count);
    command.add_option(fileName, files.file)->each(count);
}

std::string TooManyFiles(const char* command, const char* second, const std::string& argument) {
    return std::string("Too many arguments: ") + command + " takes a pool and " + second +
           ", not \"" + argument + "\".";
}

Checked CompletePoolAndFile(const PoolAndFile& files, const char* fileMissing) {
    if (files.given == 0)
        return Refused("No pool given.");
    if (files.given == 1)
        return Refused(fileMissing);
    return Nothing{};
}

Checked RequirePoolToExtend(const std::string& pool, const char* doing) {
    if (Status allowed = CheckPoolToExtend(pool); !allowed)
        return Refused(Doing(doing, allowed.error()));
    return Nothing{};
}

// A pool whose records cannot be counted is refused input, exit 2, before anything is appended.
Checked RequireRoom(const std::string& pool, long long adding, const char* how, const char* doing) {
    auto held = RecordCount(pool);
    if (!held)
        return Refused(Doing(doing, held.error()));
    return Check(Doing(doing, CheckRoomFor(pool, *held, adding, how)));
}

std::string Added(int added, const std::string& poolPath, const Status& loaded, std::ostream& err) {
    if (!loaded)
        err << "quorumcraft-cli: warning: " << loaded.error().Message() << '\n';
    // One person gives "Added 1 person to …"; zero or several use "people".
    return "Added " + std::to_string(added) + (added == 1 ? " person" : " people") + " to " +
           FileNameOf(poolPath, true) + ".\n";
}

} // namespace qc::cli
