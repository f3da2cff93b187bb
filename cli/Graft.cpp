#include "cli/Extend.h"
#include "cli/Pools.h"
#include "cli/Subcommand.h"
#include "pool/FileStamp.h"
#include "pool/PoolConversion.h"
#include "pool/PoolFile.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/PoolCommands.h"
#include "shell/StartUp.h"

#include <CLI/CLI.hpp>

namespace qc::cli {

namespace {

const char* const Section = R"(graft POOL SOURCE

Appends every person of the pool file SOURCE to POOL, in the order SOURCE holds them,
as the main window's Graft does, and says how many were added. A ".cwp" POOL is
converted to a ".qcp" copy beside it first, as for recommend; SOURCE is read as it is
and never converted. POOL must exist, and SOURCE cannot be POOL under any name, nor its
attribute file. A POOL or SOURCE whose size is no whole number of records is no pool (a
CSV or text file named by mistake, or a pool whose last save was cut short) and is
refused, as is a POOL the user may not write. A SOURCE without people writes nothing.

)";

// The window's Graft on the pool named: a source that cannot be read or an append that
// fails is a failed file operation, the pool left as it was.
class Graft : public Subcommand {
public:
    CLI::App& Declare(CLI::App& root) override {
        CLI::App& command = *root.add_subcommand("graft", Section);
        DeclarePoolAndFile(command, files_, "SOURCE");
        return command;
    }

    std::string TooMany(const std::string& argument) const override {
        return TooManyFiles("graft", "a source", argument);
    }

    Checked Complete() const override {
        return CompletePoolAndFile(files_, "No graft source given.");
    }

    Outcome<std::string> Execute(std::ostream& err, bool) override {
        // Refused before opening: opening a sibling pool would convert it first.
        const std::string named = PoolPathFromArgument(files_.pool);
        if (SameFile(files_.file, named) || SameFile(files_.file, ConvertedPoolPath(named)))
            return Refused(GraftSelfMessage);
        constexpr const char* kGrafting = "Could not graft";
        // Held from the first reading of the pool to the reading after the people are in.
        auto lock = LockNamedPool(files_.pool, kGrafting);
        if (!lock)
            return lock.error();
        Primary p;
        if (Checked opened = OpenNamedPool(p, files_.pool, err); !opened)
            return opened.error();
        if (Checked allowed = RequirePoolToExtend(p.Pool.PoolPath, kGrafting); !allowed)
            return allowed.error();
        // A source that cannot be read at all is a failed file operation, told by the graft.
        if (TornBytes(files_.file))
            if (Status allowed = CheckGraftSource(p.Pool.PoolPath, files_.file); !allowed)
                return Refused(allowed.error().file.empty() ? allowed.error()
                                                            : Doing(kGrafting, allowed.error()));
        if (Checked read = Check(ReadPoolAfresh(p)); !read)
            return read.error();
        if (auto adding = RecordCount(files_.file); adding)
            if (Checked room = RequireRoom(p.Pool.PoolPath, *adding, "grafting", kGrafting); !room)
                return room.error();
        auto grafted = GraftPool(p, files_.file);
        if (!grafted)
            return Failed(grafted.error());
        changed_ = grafted->Added > 0;
        return Added(grafted->Added, p.Pool.PoolPath, grafted->Loaded, err);
    }

    Attempt Words() const override { return {"graft onto this pool", "the graft", "the message"}; }
    bool Changed() const override { return changed_; }

private:
    PoolAndFile files_;
    bool changed_ = false;
};

} // namespace

std::unique_ptr<Subcommand> MakeGraft() {
    return std::make_unique<Graft>();
}

} // namespace qc::cli
