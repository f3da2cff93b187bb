// Writes the fuzzers' seed files: a real three-profile pool, the default attribute set as
// an attribute file and a text sample. Usage: fuzz_make_seeds CORPUS_FOLDER
#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Own levels cycle through 0 to 3 as (i + seed) % 4, and compat levels through -3 to 3 as (i *
// seed) % 7 - 3. For example, seed 2 at attribute 5 gives an own level of 3 and a compat level of
// 10 % 7 - 3 = 0. SetProfileFlags runs after every text and level is set.
qc::ProfileRecord Person(const char* first, const char* last, const char* position, int seed) {
    qc::ProfileRecord r;
    r.FirstName.Store(first);
    r.LastName.Store(last);
    r.Position.Store(position);
    r.Notes.Store("Joined in 2019; prefers the caf\u00E9 near the office \u2013 \u20AC 5 lunch.");
    for (int i = 0; i < qc::AttributeCount; ++i) {
        r.OwnLevels[i] = static_cast<std::int16_t>((i + seed) % 4);
        r.CompatLevels[i] = static_cast<std::int16_t>((i * seed) % 7 - 3);
    }
    qc::SetProfileFlags(r);
    return r;
}

// Prints the error's message and returns false on failure, so main can stop at the first failed
// write.
bool Report(const qc::Status& status) {
    if (!status)
        std::fprintf(stderr, "%s\n", status.error().Message().c_str());
    return status.ok();
}

} // namespace

int main(int argc, char** argv) {
    // Exits with 2 on wrong usage, 1 when a write fails, and 0 once every seed is written.
    if (argc != 2) {
        std::fputs("usage: fuzz_make_seeds CORPUS_FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path corpus = argv[1];
    for (const char* folder : {"pool", "attributes", "text"})
        std::filesystem::create_directories(corpus / folder);

    const std::string pool = (corpus / "pool" / "three-profiles.qcp").string();
    // The old pool is removed so the file is built only from the three records written below.
    std::filesystem::remove(pool);
    const qc::ProfileRecord people[] = {Person("Anna", "Berg", "Clerk", 1),
                                        Person("Zo\u00EB", "\u0160imek", "", 2),
                                        Person("Abcdefghijkl", "", "Engineer", 3)};
    // Record numbers start at 1, so record n holds people[n - 1].
    for (int n = 1; n <= 3; ++n)
        if (!Report(qc::WriteRecord(pool, n, people[n - 1])))
            return 1;
    if (!Report(qc::WriteAttributeFile((corpus / "attributes" / "default-set.qca").string(),
                                       qc::DefaultAttributeSet())))
        return 1;
    // Binary mode writes the literal's bytes to the file as they are, with no conversion.
    std::ofstream(corpus / "text" / "sample.txt", std::ios::binary)
        << "Team-Player \u20AC\u0152\u2122 na\u00EFve \xC3\x28 \xF0\x9F\x98\x80 \x81\x8D\x8F";
    return 0;
}
