/*
 * Test helpers that write small pools and run the tool as a process. Cli::Pool writes the records
 * and an attribute file where importance is 0 except, when scored, attribute 0. Run quotes each
 * argument for the shell, starts the tool under `timeout`, sends both streams to scratch files and
 * reads them back with the exit status.
 */
#include "cli/tests/CliRun.h"

#include "pool/AttributeSet.h"
#include "pool/Records.h"
#include "support/Pools.h"

#include <cstdlib>
#include <sys/wait.h>

namespace qc::test {

std::string Quoted(const std::string& argument) {
    std::string quoted = "'";
    // Each quote inside closes the quoted text, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : argument)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string Cli::Pool(const std::vector<Member>& people, const char* name, bool scored) {
    const std::string path = Path(name);
    std::vector<ProfileRecord> records;
    for (const Member& m : people) {
        ProfileRecord r = Person(m.last, m.first, m.position);
        r.OwnLevels[0] = static_cast<std::int16_t>(m.own0);
        r.CompatLevels[0] = 1;
        records.push_back(r);
    }
    WritePool(path, records);
    AttributeTable attributes = DefaultAttributeSet();
    for (AttributeRecord& a : attributes)
        a.GeneralImportance = 0;
    if (scored) {
        attributes[0].GeneralImportance = 1;
        attributes[0].RelevanceBySelf = 1;
        attributes[0].Occurrence = 1;
    }
    EXPECT_TRUE(WriteAttributeFile(AttributePath(path), attributes).ok());
    return path;
}

std::vector<Member> Cli::Numbered(int count) {
    static const char* const names[] = {"P01", "P02", "P03", "P04", "P05",
                                        "P06", "P07", "P08", "P09", "P10"};
    std::vector<Member> people;
    for (int k = 0; k < count; ++k)
        people.push_back({names[k], "", ""});
    return people;
}

Outcome Cli::Run(const std::vector<std::string>& arguments, const std::string& stdoutTo) {
    std::string command = "timeout -k 10 120 " + Quoted(QC_CLI_PATH);
    for (const std::string& argument : arguments)
        command += " " + Quoted(argument);
    // An empty `stdoutTo` sends output to the scratch "stdout" file; any other text is used as the
    // redirection itself, so ">&-" closes the stream.
    command += (stdoutTo.empty() ? " >" + Quoted(Path("stdout")) : " " + stdoutTo) + " 2>" +
               Quoted(Path("stderr"));
    // Emptied first, so a run whose output goes elsewhere reads back "" rather than the last run's
    // text.
    WriteBytes(Path("stdout"), "");
    const int raw = std::system(command.c_str());
    Outcome outcome;
    // A tool ended by a signal gives -1.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.out = ReadBytes(Path("stdout"));
    outcome.err = ReadBytes(Path("stderr"));
    return outcome;
}

std::string Lines(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('\n', start)) != std::string::npos; start = at + 1)
        lines.push_back(text.substr(start, at - start));
    // The rest after the last "\n" is kept even when empty: "a\nb\n" gives {"a", "b", ""}.
    lines.push_back(text.substr(start));
    return lines;
}

} // namespace qc::test
