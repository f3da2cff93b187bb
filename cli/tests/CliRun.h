#pragma once

#include "support/TempFolder.h"

#include <string>
#include <vector>

// What the tool's end-to-end tests share: small pools written to a scratch folder and the
// tool run on them as a process.
namespace qc::test {

// One person of a test pool, in the order test::Person takes the texts.
struct Member {
    const char* last;
    const char* first;
    const char* position;
    int own0 = 0; // own level of attribute 0
};

// How a run of the tool ended: its exit status and what it wrote on either stream.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// An argument as the shell takes it whole.
std::string Quoted(const std::string& argument);

class Cli : public TempFolder {
protected:
    // A pool file whose attribute 0 alone counts when `scored`; otherwise every
    // importance is 0, so the list order decides along the serpentine.
    std::string Pool(const std::vector<Member>& people, const char* name = "Staff.qcp",
                     bool scored = false);

    // People P01, P02, ... without positions, listed in record order.
    static std::vector<Member> Numbered(int count);

    // `timeout` turns a tool that would wait for ever into a failed run (status 124),
    // so that a test of it fails instead of hanging.
    // `stdoutTo` redirects standard output elsewhere than to the file read back (">&-"
    // closes it).
    Outcome Run(const std::vector<std::string>& arguments, const std::string& stdoutTo = "");
};

// The lines as printed, each followed by `end`.
std::string Lines(const std::vector<std::string>& lines, const char* end = "\n");

// The lines of a text, split at each "\n"; after a last "\n" an empty line.
std::vector<std::string> SplitLines(const std::string& text);

inline const std::string kFrom = "Calculated from Quorumcraft Pool File ";

} // namespace qc::test
