/*
 * Tests the CSV reader and writer. ParseCsvRows turns bytes into rows, each tagged with its
 * number, or refuses with a reason naming the row. ReadCsvRows adds reading a file: a missing file
 * gives an empty optional rather than an error, and a file past the size bound is refused unread.
 * AppendCsvRow writes one row that parses back to the same cells. Two tables list what is read
 * (delimiters, line ends, quoting, a leading byte order mark, a leading apostrophe) and what is
 * refused (NUL, bytes outside UTF-8, stray quotes, oversized cells).
 */
#include "rules/CsvRows.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qc {
namespace {

using Rows = std::vector<std::pair<int, std::vector<std::string>>>;

// Keeps only the number and cells of each row, so the expected rows can be written as plain pairs.
Rows Of(const std::vector<CsvRow>& rows) {
    Rows plain;
    for (const CsvRow& row : rows)
        plain.emplace_back(row.Number, row.Cells);
    return plain;
}

struct ParseCase {
    const char* name;
    std::string bytes;
    Rows rows;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsWhatASpreadsheetSaves) {
    const ParseCase& c = GetParam();
    auto rows = ParseCsvRows(c.bytes);
    ASSERT_TRUE(rows) << rows.error().reason;
    EXPECT_EQ(Of(*rows), c.rows);
}

const ParseCase kParseCases[] = {
    {"CommasCrLf", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"ByteOrderMarkAndLf",
     "\xEF\xBB\xBF"
     "a,b\nc\n",
     {{1, {"a", "b"}}, {2, {"c"}}}},
    {"CrAlone", "a\rb", {{1, {"a"}}, {2, {"b"}}}},
    {"QuotedCommaQuoteAndLineBreak",
     "x,\"Lee, Ann\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\ny\r\n",
     {{1, {"x", "Lee, Ann", "say \"hi\"", "two\r\nlines"}}, {2, {"y"}}}},
    {"BlankLinesCountButAreNoRows", "a\r\n\r\n,,\r\nb\r\n", {{1, {"a"}}, {4, {"b"}}}},
    {"SemicolonsOfTheFirstRow",
     "rule;people\r\napart;\"Lee, Ann\";x\r\n",
     {{1, {"rule", "people"}}, {2, {"apart", "Lee, Ann", "x"}}}},
    {"Tabs", "a\tb\tc, d\r\n", {{1, {"a", "b", "c, d"}}}},
    {"SpacesAroundUnquotedCellsGo", " a , b \r\n\" c \"\r\n", {{1, {"a", "b"}}, {2, {" c "}}}},
    {"FormulaMarkGoes", "'=1,'-x,'plain,''=2\r\n", {{1, {"=1", "-x", "'plain", "'=2"}}}},
    {"NoLineEndAtTheEnd", "a,b", {{1, {"a", "b"}}}},
    {"Utf8", "Müller,Jö\r\n", {{1, {"Müller", "Jö"}}}},
    {"Empty", "", {}},
};

INSTANTIATE_TEST_SUITE_P(CsvRows, Parse, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::string bytes;
    const char* reason;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.name;
}

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, RefusesWhatIsNoTextNamingTheRow) {
    const RefusalCase& c = GetParam();
    auto rows = ParseCsvRows(c.bytes);
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().reason, c.reason);
}

// Each reason names the record where the fault lies: in Windows1252 the bad byte is on row 3.
// HugeQuotedCellNeverEnding gets the size reason, not the quote one, so the cell bound is met
// while still inside the open quote.
const RefusalCase kRefusalCases[] = {
    {"Nul", std::string("a\r\nb\0c\r\n", 7),
     "Row 2: a cell holds a NUL character: this is no text file (or it is UTF-16, which this "
     "file is never written in)"},
    {"Utf16", std::string("\xFF\xFEr\0u\0", 6),
     "Row 1: a cell holds a NUL character: this is no text file (or it is UTF-16, which this "
     "file is never written in)"},
    {"Windows1252", "a\r\nb\r\nM\xFCller\r\n",
     "Row 3: the byte 0xFC is not UTF-8; save the file as UTF-8 text"},
    {"OverlongUtf8", "\xC0\xAF", "Row 1: the byte 0xC0 is not UTF-8; save the file as UTF-8 text"},
    {"Surrogate", "\xED\xA0\x80", "Row 1: the byte 0xED is not UTF-8; save the file as UTF-8 text"},
    {"CutShort", "ab\xE2\x82", "Row 1: the byte 0xE2 is not UTF-8; save the file as UTF-8 text"},
    {"QuoteInsideACell", "a\r\nb\"c\r\n",
     "Row 2: a quote is out of place (a quoted cell must be quoted whole, with any quote inside "
     "it doubled)"},
    {"QuoteNeverClosed", "\"abc",
     "Row 1: a quote is out of place (a quoted cell must be quoted whole, with any quote inside "
     "it doubled)"},
    {"HugeCell", "a\r\n" + std::string(CsvRowsMaxCellBytes + 1, 'x'),
     "Row 2: a cell holds more than 4096 bytes, which no cell of this file needs"},
    {"HugeQuotedCellNeverEnding", "\"" + std::string(3 * (1 << 16), 'x'),
     "Row 1: a cell holds more than 4096 bytes, which no cell of this file needs"},
};

INSTANTIATE_TEST_SUITE_P(CsvRows, Refusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// TempFolder gives each test its own folder, with Path, WriteBytes and ReadBytes to use within it.
class CsvRowsFile : public test::TempFolder {};

// The result has two layers: the outer one fails on a read error, and the inner optional is empty
// when the file does not exist. A folder under a csv name is a read error naming the file, and
// Message puts the file path before a parse refusal's reason.
TEST_F(CsvRowsFile, ReadsAFileWholeAndTellsAMissingOneFromAFailure) {
    WriteBytes(Path("rows.csv"), "a,b\r\n");
    auto rows = ReadCsvRows(Path("rows.csv"));
    ASSERT_TRUE(rows) << rows.error().Message();
    ASSERT_TRUE(*rows);
    EXPECT_EQ(Of(**rows), (Rows{{1, {"a", "b"}}}));

    auto missing = ReadCsvRows(Path("missing.csv"));
    ASSERT_TRUE(missing);
    EXPECT_FALSE(*missing);

    std::filesystem::create_directory(Path("folder.csv"));
    auto folder = ReadCsvRows(Path("folder.csv"));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().file, Path("folder.csv"));

    WriteBytes(Path("bad.csv"), "a\r\n\"b");
    auto bad = ReadCsvRows(Path("bad.csv"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(),
              Path("bad.csv") + ": Row 2: a quote is out of place (a quoted cell must be quoted "
                                "whole, with any quote inside it doubled)");
}

TEST_F(CsvRowsFile, RefusesAFileLargerThanAnyOfItsKindWithoutParsingIt) {
    // A sparse file: its size alone, whatever it holds, is past the bound.
    {
        std::FILE* file = std::fopen(Path("large.csv").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The byte written at offset CsvRowsMaxFileBytes makes the size exactly one more than that
        // bound.
        ASSERT_EQ(std::fseek(file, static_cast<long>(CsvRowsMaxFileBytes), SEEK_SET), 0);
        ASSERT_EQ(std::fputc('a', file), 'a');
        std::fclose(file);
    }
    auto rows = ReadCsvRows(Path("large.csv"));
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().Message(),
              Path("large.csv") + ": the file holds more than 64 MB, which no file of this kind "
                                  "needs");
}

// Each cell a reader would change is protected: a comma, quote, semicolon, tab or edge spaces
// bring quotes, with inner quotes doubled, and a leading = or - brings an apostrophe. Semicolons
// and tabs must be quoted because the reader may take either as the delimiter from the first row.
// The row ends with CR LF after the empty last cell, and reading back keeps that empty cell.
TEST(CsvRowsWrite, QuotesWhatNeedsItAndReadsBackTheSame) {
    const std::vector<std::string> cells = {"plain",    "Lee, Ann", "say \"hi\"", " spaced ",
                                            "=SUM(A1)", "-1",       "a;b",        "tab\there",
                                            "Müller",   ""};
    std::string out;
    AppendCsvRow(out, cells);
    EXPECT_EQ(out, "plain,\"Lee, Ann\",\"say \"\"hi\"\"\",\" spaced \",'=SUM(A1),'-1,\"a;b\","
                   "\"tab\there\",Müller,\r\n");
    auto back = ParseCsvRows(out);
    ASSERT_TRUE(back) << back.error().reason;
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front().Cells, cells);
}

} // namespace
} // namespace qc
