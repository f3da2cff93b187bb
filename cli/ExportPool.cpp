#include "cli/Arguments.h"
#include "cli/Pools.h"
#include "cli/Subcommand.h"
#include "output/TeamListing.h"
#include "pool/AtomicFile.h"
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"
#include "session/Primary.h"
#include "shell/CsvPeople.h"
#include "shell/StartUp.h"

#include <CLI/CLI.hpp>

namespace qc::cli {

namespace {

const char* const Section = R"(export-pool POOL [--csv] [--output FILE]

Prints the pool listing of POOL as Export Pool writes it: every person of the pool file
in record order, then "Total Profiles: " and the number of records (nobody is placed by
hand here, so every record counts). A ".cwp" pool is converted to a ".qcp" copy beside
it first, as for recommend. A POOL that does not exist is refused rather than listed as
an empty pool.

Options:
  --output FILE          write the listing to FILE instead of standard output, as
                         Export Pool does (Windows-1252, CR LF line ends; FILE is
                         replaced whole or left as it was); never the pool file or its
                         attribute files
  --csv                  the pool as CSV instead of the listing, as Export Pool as CSV
                         writes it: a header row (Last Name, First Name, Position,
                         Notes, then each attribute the pool's attribute file defines,
                         by its name, and its compatibility), then every person in use
                         in record order, the levels as the editors' words; UTF-8 with
                         a BOM, commas, CR LF line ends. A cell that starts with =, +,
                         -, @, a tab or a carriage return gets an apostrophe before it,
                         so that a spreadsheet shows the text and evaluates nothing;
                         import takes it off again. Standard output gets the same bytes
                         as FILE would, so the output of one run can be imported by
                         another.

)";

// Export Pool as the window does it, but with the total counting every record: the
// window leaves out whoever is placed by hand, and here nobody is.
class ExportPool : public Subcommand {
public:
    CLI::App& Declare(CLI::App& root) override {
        CLI::App& command = *root.add_subcommand("export-pool", Section);
        command.add_option("POOL", pool_)->each([this](const std::string&) { poolGiven_ = true; });
        AddSwitch(command, "--csv", csv_);
        AddValue(command, "--output", [this](const std::string& text) {
            if (text.empty())
                return std::optional<std::string>("The option --output needs a file name.");
            output_ = text;
            return std::optional<std::string>();
        });
        return command;
    }

    std::string TooMany(const std::string& argument) const override {
        return "More than one pool given: \"" + argument + "\".";
    }

    Checked Complete() const override {
        if (!poolGiven_)
            return Refused("No pool given.");
        return Nothing{};
    }

    Outcome<std::string> Execute(std::ostream& err, bool) override {
        if (output_)
            if (Checked allowed = CheckTargetBeforeOpening(pool_, *output_); !allowed)
                return allowed.error();
        Primary p;
        if (Checked opened = OpenNamedPool(p, pool_, err); !opened)
            return opened.error();
        if (output_)
            if (Checked allowed = Check(CheckOutputTarget(p.Pool, *output_)); !allowed)
                return allowed.error();
        auto records = LoadProfileTable(p.Pool.PoolPath);
        if (!records)
            return Refused(Doing("Could not read the pool", records.error()));
        // The CSV goes out as the same bytes to a file and to standard output, BOM and CR
        // LF included, so that what a script captures is what the window would have written.
        std::string printed;
        Status written;
        if (csv_) {
            // The columns are the pool's own attributes, as the window has them loaded: with
            // the default set, an import into the same pool would reset everyone's levels.
            if (Status loaded = LoadAttributeSet(p.Pool); !loaded)
                return Refused(loaded.error());
            printed = PoolCsv(*records, p.Pool.AttributeTable);
            if (output_)
                written = WriteWholeFile(*output_, printed);
        } else {
            const std::vector<std::string> lines =
                PoolListing(*records, p.Pool.PoolPath, static_cast<int>(records->size()),
                            PoolListingFor::Export);
            printed = Joined(lines);
            if (output_)
                written = WriteListing(*output_, lines);
        }
        if (!output_)
            return printed;
        if (written = Doing("Could not export the pool to", written); !written)
            return Failed(written.error());
        return std::string();
    }

    Attempt Words() const override { return {"export this pool", "the export", "the listing"}; }

private:
    std::string pool_;
    bool poolGiven_ = false;            // an empty name among what can be given
    std::optional<std::string> output_; // none: standard output
    bool csv_ = false;
};

} // namespace

std::unique_ptr<Subcommand> MakeExportPool() {
    return std::make_unique<ExportPool>();
}

} // namespace qc::cli
