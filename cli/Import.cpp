#include "cli/Extend.h"
#include "cli/Pools.h"
#include "cli/Subcommand.h"
#include "session/Flows.h"
#include "session/Primary.h"
#include "shell/CsvPeople.h"
#include "shell/PoolCommands.h"

#include <CLI/CLI.hpp>

namespace qc::cli {

namespace {

const char* const Section = R"(import POOL FILE

Adds the people of the CSV file FILE to POOL, after its last person, as the main
window's Import People (CSV) does, and says how many were added. FILE has a header row
naming its columns, in any order and any case: Last Name, First Name, Position, Notes,
and for each defined attribute of POOL its name (the person's own level) and its name
with (compatibility) after it, as in Creative (compatibility), for the compatibility
level. Other columns are ignored; a missing attribute column or an empty cell gives the
attribute's default. Levels are the editors' words or whole numbers (0 to 3,
compatibility -3 to 3); a number off its scale is kept as it is, as pools of older
versions and other programs hold it, so that what export-pool --csv wrote reads back the
same. An apostrophe that export-pool --csv put before a cell starting with =, +, -, @, a
tab or a carriage return is taken off. FILE is UTF-8, or UTF-16 when it starts with
that byte-order mark; after a UTF-8 byte-order mark every byte must be UTF-8, and without
a mark a file that is not UTF-8 is read as Windows-1252. Fields are separated by commas,
semicolons or tabs. A row that cannot be stored (a level that is neither a word nor a
whole number, or one beyond -32768 to 32767, a character Windows-1252 lacks, more fields
than the header, no name and no position, a byte that is not UTF-8 after the mark, a cell
over 65,536 bytes or a row over 1,048,576) is told with its row, as a spreadsheet numbers
it, and its column, and nothing is added. Texts longer than their field are cut as the
profile editor cuts them. Each ignored column, each column whose texts were cut and each
column with levels off their scale (with the rows) is told as a warning on standard error
once the people are added. A ".cwp" POOL is converted to a ".qcp" copy beside it first,
as for recommend; POOL must exist, and it is refused as graft refuses it. A FILE without
people writes nothing.

)";

// The window's Import People (CSV) on the pool named: a file that cannot be read or an
// append that fails is a failed file operation; a file whose rows cannot be stored is
// refused input. Either way the pool is left as it was.
class Import : public Subcommand {
public:
    CLI::App& Declare(CLI::App& root) override {
        CLI::App& command = *root.add_subcommand("import", Section);
        DeclarePoolAndFile(command, files_, "FILE");
        return command;
    }

    std::string TooMany(const std::string& argument) const override {
        return TooManyFiles("import", "a CSV file", argument);
    }

    Checked Complete() const override { return CompletePoolAndFile(files_, "No CSV file given."); }

    Outcome<std::string> Execute(std::ostream& err, bool) override {
        constexpr const char* kImporting = "Could not import people into";
        // Held from the first reading of the pool to the reading after the people are in.
        auto lock = LockNamedPool(files_.pool, kImporting);
        if (!lock)
            return lock.error();
        Primary p;
        if (Checked opened = OpenNamedPool(p, files_.pool, err); !opened)
            return opened.error();
        if (Checked allowed = RequirePoolToExtend(p.Pool.PoolPath, kImporting); !allowed)
            return allowed.error();
        // The pool's attributes name the file's columns.
        if (Checked read = Check(ReadPoolAfresh(p)); !read)
            return read.error();
        auto people = ReadPeopleCsvFile(files_.file, p.Pool.AttributeTable);
        if (!people)
            return people.error().unreadable ? Failed(people.error().error)
                                             : Refused(people.error().error);
        if (Checked room =
                RequireRoom(p.Pool.PoolPath, static_cast<long long>(people->Records.size()),
                            "adding them", kImporting);
            !room)
            return room.error();
        auto imported = ImportPeople(p, *people);
        if (!imported)
            return Failed(imported.error());
        // Told once everyone is in, as the window's preview tells it before: the people
        // were added, only some of what the file holds was not.
        for (const std::string& warning : CsvWarnings(*people))
            err << "quorumcraft-cli: warning: " << warning << '\n';
        changed_ = imported->Added > 0;
        return Added(imported->Added, p.Pool.PoolPath, imported->Loaded, err);
    }

    Attempt Words() const override { return {"import these people", "the import", "the message"}; }
    bool Changed() const override { return changed_; }

private:
    PoolAndFile files_;
    bool changed_ = false;
};

} // namespace

std::unique_ptr<Subcommand> MakeImport() {
    return std::make_unique<Import>();
}

} // namespace qc::cli
