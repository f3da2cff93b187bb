/*
 * Checks the CSV exchange of people against whole files given as bytes: reading them into the
 * records a pool stores, refusing bad input with a message that names row and column, noting
 * ignored columns, cut texts and off-scale levels, and writing pools and teams back out. Most
 * cases are parameterised tests whose fixtures print only each case's name. Every read uses the
 * same two-attribute table, so an attribute that a file leaves out shows up as its default in the
 * records that Stored builds. The write tests read their own output back, which holds export and
 * import to agree.
 */
#include "csv/PeopleCsv.h"

#include "pool/PoolFile.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// Two named attributes with their own defaults, the other eighteen undefined, so that the
// header names stay short and a default is told apart from a level read.
AttributeTable TwoAttributes() {
    // Every attribute is marked undefined first, so that only the two named next get columns;
    // naming them after the loop keeps the loop from overwriting them.
    AttributeTable table;
    for (AttributeRecord& a : table)
        a.Name.Store("UNDEFINED");
    table[0].Name.Store("Drive");
    // The defaults differ from each other and from most levels the files give, so an expected
    // record shows whether a cell was read or left at its default: Drive 2 and -1, Tact 1 and 3.
    table[0].OwnLevelDefault = 2;
    table[0].CompatibilityDefault = -1;
    table[1].Name.Store("Tact");
    table[1].OwnLevelDefault = 1;
    table[1].CompatibilityDefault = 3;
    return table;
}

// A profile as the editor saves a new one over these attributes.
ProfileRecord Stored(std::string_view last, std::string_view first, std::string_view position,
                     std::string_view notes, int driveOwn = 2, int driveCompat = -1,
                     int tactOwn = 1, int tactCompat = 3) {
    // Starts from the shared test person and sets the notes and both levels of the two attributes.
    // The parameter defaults match TwoAttributes, so a row with no level cells compares equal to
    // Stored called with names alone.
    ProfileRecord r = test::Person(last, first, position);
    r.Notes.Store(notes);
    // The int arguments are narrowed to the 16-bit levels a record holds; the off-scale tests pass
    // values up to both ends of that range.
    r.OwnLevels[0] = static_cast<std::int16_t>(driveOwn);
    r.CompatLevels[0] = static_cast<std::int16_t>(driveCompat);
    r.OwnLevels[1] = static_cast<std::int16_t>(tactOwn);
    r.CompatLevels[1] = static_cast<std::int16_t>(tactCompat);
    return r;
}

// One file that must import: its bytes and the records expected, in file order.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::vector<ProfileRecord> people;
};

// A case is shown by its name: its bytes are a file's, not text to print.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvReadTest : public ::testing::TestWithParam<ReadCase> {};

// Whole records are compared, so a default left in place, a cut, or a changed character each fail
// the case.
TEST_P(CsvReadTest, StoresEveryRowAsTheEditorWould) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Records, GetParam().people);
}

// The UTF-8 byte-order mark, which the export writes first and the import takes off.
const std::string kBom = "\xEF\xBB\xBF";

// The header order is free: in LevelWordsAndNumbersInAnyCaseAndOrder, Ng's cells give Tact
// compatibility -3, Drive "moderately" 2, Drive compatibility "+2" 2 and Tact 0, hence Stored(...,
// 2, 2, 0, -3). Empty cells, as in Roe of Comma, keep the defaults. An apostrophe before a sign is
// dropped, and -0 reads as 0. A lone LF inside quotes is stored as CR LF.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvReadTest,
    ::testing::Values(
        ReadCase{"Comma",
                 "Last Name,First Name,Position,Notes,Drive,Drive (compatibility)\n"
                 "Ng,Ann,Clerk,Early riser,Extreme(ly),Neutral\n"
                 "Roe,,,,,\n",
                 {Stored("Ng", "Ann", "Clerk", "Early riser", 3, 0), Stored("Roe", "", "", "")}},
        ReadCase{"SemicolonWithBomAndCrLf",
                 kBom + "Last Name;First Name;Tact\r\nNg;Ann;none\r\nRoe;Bo;SLIGHTLY\r\n",
                 {Stored("Ng", "Ann", "", "", 2, -1, 0), Stored("Roe", "Bo", "", "", 2, -1, 1)}},
        ReadCase{"Tab",
                 "First Name\tLast Name\tPosition\nAnn\tNg\tClerk\n",
                 {Stored("Ng", "Ann", "Clerk", "")}},
        ReadCase{"Windows1252WhenNotUtf8",
                 "Last Name,Notes\nM\xFCller,5 \x80 a day\n",
                 {Stored("M\xC3\xBCller", "", "", "5 \xE2\x82\xAC a day")}},
        ReadCase{"Utf8Kept", "Last Name\nM\xC3\xBCller\n", {Stored("M\xC3\xBCller", "", "", "")}},
        ReadCase{"QuotedSeparatorsQuotesAndLineBreaks",
                 "Last Name,First Name,Notes\n"
                 "\"Ng, Jr\",\"Ann \"\"Bee\"\"\",\"line one\nline two\r\nline three\"\n",
                 {Stored("Ng, Jr", "Ann \"Bee\"", "", "line one\r\nline two\r\nline three")}},
        ReadCase{"LevelWordsAndNumbersInAnyCaseAndOrder",
                 "tact (COMPATIBILITY),DRIVE,last name,Drive (Compatibility),tact\n"
                 "-3,moderately,Ng,+2,0\n"
                 "extremely negative,3,Roe,Slightly Positive,Extreme\n",
                 {Stored("Ng", "", "", "", 2, 2, 0, -3), Stored("Roe", "", "", "", 3, 1, 3, -3)}},
        ReadCase{"NumbersOffTheirScalesAsAPoolHoldsThem",
                 "Last Name,Drive,Drive (compatibility),Tact,Tact (compatibility)\n"
                 "Ng,255,-4,32767,-32768\n"
                 "Roe,'-1,+4,-0,'-3\n",
                 {Stored("Ng", "", "", "", 255, -4, 32767, -32768),
                  Stored("Roe", "", "", "", -1, 4, 0, -3)}},
        ReadCase{"PlaceholderPositionIsNone",
                 "Last Name,Position\nNg,NEW\n",
                 {Stored("Ng", "", "", "")}},
        ReadCase{"BlankLinesAndEmptyRowsAreNobody",
                 "\nLast Name,Position\n\n,\nNg,Clerk\n,\n",
                 {Stored("Ng", "", "Clerk", "")}},
        ReadCase{"HeaderOnly", "Last Name,First Name\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts too long for their fields are cut, not refused: the last name keeps 12 of the 15
// characters of Abernathy-Smith, and the notes keep 1,750 of 1,800. Cuts keeps each full text with
// its spreadsheet row and header name. An empty header name is reported by its column number, 3
// here, and the ignored columns keep their header order.
TEST(CsvRead, NamesTheIgnoredColumnsAndTheTextsToBeCut) {
    const std::string notes(1800, 'n');
    auto read = ReadPeopleCsv("Last Name,Shoe Size,,Position,Notes\n"
                              "Abernathy-Smith,44,x,Clerk," +
                                  notes + "\nNg,41,,Chief Executive,short\n",
                              TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->IgnoredColumns, (std::vector<std::string>{"Shoe Size", "(unnamed column 3)"}));
    ASSERT_EQ(read->Cuts.size(), 3u);
    EXPECT_EQ(read->Cuts[0].Row, 2);
    EXPECT_EQ(read->Cuts[0].Column, "Last Name");
    EXPECT_EQ(read->Cuts[0].Text, "Abernathy-Smith");
    EXPECT_EQ(read->Cuts[1].Column, "Notes");
    EXPECT_EQ(read->Cuts[1].Text, notes);
    EXPECT_EQ(read->Cuts[2].Row, 3);
    EXPECT_EQ(read->Cuts[2].Text, "Chief Executive");
    // The stored texts are the cut ones; Cuts[1].Text above holds all 1,800 characters because
    // that is under CsvCutTextBytes.
    EXPECT_EQ(read->Records[0].LastName.Text(), "Abernathy-Sm");
    EXPECT_EQ(read->Records[0].Notes.Text(), std::string(1750, 'n'));
}

// A file that must be refused, with the whole message expected.
struct BadCase {
    const char* name;
    std::string bytes;
    std::string message;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvRefusalTest : public ::testing::TestWithParam<BadCase> {};

// The message text is compared whole, so its row, its column and its wording are all part of what
// each case fixes.
TEST_P(CsvRefusalTest, NamesTheRowAndTheColumn) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().Message(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvRefusalTest,
    ::testing::Values(
        BadCase{"LevelNoPoolCanHold", "Last Name,Drive\nNg,3\nRoe,\n\"Poe\",32768\n",
                "Row 4, column \"Drive\": \"32768\" is beyond any level a pool can hold "
                "(-32768 to 32767)."},
        BadCase{"NegativeLevelNoPoolCanHold", "Last Name,Tact (compatibility)\nNg,-32769\n",
                "Row 2, column \"Tact (compatibility)\": \"-32769\" is beyond any level a pool "
                "can hold (-32768 to 32767)."},
        BadCase{"LevelOfTwentyDigits", "Last Name,Drive\nNg,99999999999999999999\n",
                "Row 2, column \"Drive\": \"99999999999999999999\" is beyond any level a pool "
                "can hold (-32768 to 32767)."},
        BadCase{"LevelWithAFraction", "Last Name,Drive\nNg,2.5\n",
                "Row 2, column \"Drive\": \"2.5\" is not a level (None, Slight(ly), "
                "Moderate(ly), Extreme(ly) or 0 to 3)."},
        BadCase{"LevelOfTwoSigns", "Last Name,Drive\nNg,+-2\n",
                "Row 2, column \"Drive\": \"+-2\" is not a level (None, Slight(ly), "
                "Moderate(ly), Extreme(ly) or 0 to 3)."},
        BadCase{"NotALevelWord", "Last Name,Tact (compatibility)\nNg,Very\n",
                "Row 2, column \"Tact (compatibility)\": \"Very\" is not a level (Extremely "
                "Negative, Moderately Negative, Slightly Negative, Neutral, Slightly Positive, "
                "Moderately Positive, Extremely Positive or -3 to 3)."},
        BadCase{
            "CharacterWindows1252CannotHold",
            "Last Name,Notes\nNg,\"two\nlines\"\nRoe,done \xE2\x9C\x93\n",
            "Row 3, column \"Notes\": the character \"\xE2\x9C\x93\" cannot be stored (the pool "
            "holds the characters of Windows-1252 only)."},
        BadCase{"MoreFieldsThanTheHeader", "Last Name,Position\nNg,Clerk\nRoe,Clerk,extra\n",
                "Row 3, column 3: the row has 3 fields but the header names only 2 columns."},
        BadCase{"NoNameAndNoPosition", "Last Name,Position,Notes\nNg,,\n,,only notes\n",
                "Row 3, columns \"Last Name\", \"First Name\" and \"Position\": all three are "
                "empty, and a person needs at least one of them."},
        BadCase{"Utf16WithoutItsMark", std::string("L\0a\0s\0t\0 \0N\0a\0m\0e\0\n\0N\0g\0\n\0", 26),
                "Row 1, column 1: the cell holds a NUL character; is the file UTF-16 without "
                "its byte-order mark?"},
        BadCase{"LineBreakInAName", "Last Name\n\"Ng\nRoe\"\n",
                "Row 2, column \"Last Name\": a line break cannot be stored in this field."},
        BadCase{"ColumnNamedTwice", "Last Name,last name\nNg,Ng\n",
                "Row 1, column \"last name\": the column is named twice in the header."},
        BadCase{"UnclosedQuote", "Last Name\nNg\n\"Roe\n",
                "Row 3: a quote is out of place (a quoted field must be quoted whole, with any "
                "quote inside it doubled)."},
        // A Windows-saved file: the LF of each CR LF ends no row of its own.
        BadCase{"RowsCountedOverCrLf", "Last Name,Drive\r\nNg,1\r\n\r\nRoe,\"2\"\r\nPoe,Lots\r\n",
                "Row 5, column \"Drive\": \"Lots\" is not a level (None, Slight(ly), "
                "Moderate(ly), Extreme(ly) or 0 to 3)."},
        // The commas inside the quoted header name do not make the comma the separator.
        BadCase{"QuotedSeparatorsInTheHeader",
                "\"Skills, tools, languages\";Last Name;Drive\nx, y, z;Ng;nine\n",
                "Row 2, column \"Drive\": \"nine\" is not a level (None, Slight(ly), "
                "Moderate(ly), Extreme(ly) or 0 to 3)."},
        BadCase{"StrayByteAfterTheUtf8Mark",
                kBom + "Last Name,First Name\nM\xC3\xBCller,Ann\nM\xFCller,Bo\n",
                "Row 3, column \"Last Name\": the byte 0xFC is not UTF-8, though the file starts "
                "with the UTF-8 byte-order mark; save the file as UTF-8 throughout, or in one "
                "code page without the mark."},
        BadCase{"CellPastItsBound", "Last Name,Notes\nNg,\"" + std::string(70'000, 'x') + "\"\n",
                "Row 2, column \"Notes\": the cell holds more than 65,536 bytes, far more than "
                "any field of a pool can hold."},
        BadCase{"UnclosedQuoteRunningOn", "Last Name\nNg\n\"" + std::string(200'000, 'x'),
                "Row 3, column \"Last Name\": the cell holds more than 65,536 bytes, far more "
                "than any field of a pool can hold."},
        BadCase{"RowPastItsBound",
                "Last Name" + std::string(20, ',') + "\nNg" +
                    [] {
                        // Twenty cells of 60,000 bytes each stay under the cell bound but make a
                        // row of more than 1,200,000 bytes, past the row bound. With the header's
                        // 20 commas there are 21 columns, so the field count holds and only the
                        // row bound can refuse the row.
                        std::string cells;
                        for (int k = 0; k < 20; ++k)
                            cells += "," + std::string(60'000, 'x');
                        return cells;
                    }() +
                    "\n",
                "Row 2: the row holds more than 1,048,576 bytes, far more than a person of a "
                "pool can hold."},
        BadCase{"HeaderWithoutAnEnd", std::string(3'000'000, 'x'),
                "Row 1, column 1: the cell holds more than 65,536 bytes, far more than any "
                "field of a pool can hold."},
        BadCase{"EmptyFile", "", "Row 1: there is no header row: the file is empty."},
        BadCase{"BomOnly", kBom, "Row 1: there is no header row: the file is empty."}),
    [](const auto& info) { return std::string(info.param.name); });

// A pool holds at most 100,000 people: a file of exactly that many is read whole, one more
// is refused at the row that holds it. The header and the empty rows a spreadsheet leaves
// below the data are nobody, and do not count.
TEST(CsvRead, TakesAsManyPeopleAsAPoolHoldsAndNoMore) {
    // The header names one column, so each line below is one person with only a last name: P1 to
    // P100000 on rows 2 to 100,001.
    std::string file = "Last Name\n";
    for (int k = 1; k <= MaxPoolRecords; ++k)
        file += "P" + std::to_string(k) + "\n";
    // Two empty lines, as a spreadsheet may leave below its data, which must not count toward the
    // limit.
    file += "\n\n";
    const auto full = ReadPeopleCsv(file, TwoAttributes());
    ASSERT_TRUE(full) << full.error().Message();
    ASSERT_EQ(full->Records.size(), static_cast<std::size_t>(MaxPoolRecords));
    EXPECT_EQ(full->Records.back().LastName.Text(), "P100000");

    // Appended after the empty rows, this 100,001st person is what pushes the count past the
    // limit.
    file += "P100001\n";
    const auto over = ReadPeopleCsv(file, TwoAttributes());
    ASSERT_FALSE(over);
    // The header is row 1, the two empty rows 100,002 and 100,003.
    EXPECT_EQ(over.error().Message().rfind("Row 100004: the file holds more than ", 0), 0u)
        << over.error().Message();
    // Only the start and the end of the message are checked, so how the count is spelled between
    // them is left open.
    EXPECT_NE(over.error().Message().find("people, the most a pool may hold."), std::string::npos)
        << over.error().Message();
}

// The bytes of a text of the Basic Multilingual Plane and surrogate pairs as UTF-16.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    // Starts with the byte-order mark of the chosen order, without which the import would not take
    // the text for UTF-16.
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // A u16string already holds a character beyond the plane as two surrogate units, so writing
    // every unit in turn gives the surrogate pairs with no further work.
    for (const char16_t unit : text) {
        // Each unit is split into its low and high byte, written low byte first for little-endian
        // and high byte first for big-endian.
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// One file of the same two people, saved as a spreadsheet might save it.
struct EncodingCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

// However a spreadsheet saved it, the same people come in.
TEST_P(CsvEncodingTest, ImportsTheSamePeople) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    // Whatever the encoding and the separator, the decoded names and notes must equal the same
    // UTF-8 texts.
    EXPECT_EQ(read->Records, (std::vector<ProfileRecord>{
                                 Stored("M\xC3\xBCller", "Zo\xC3\xAB", "", "5 \xE2\x82\xAC a day"),
                                 Stored("Ng", "Ann", "", "")}));
    // Mood is the one column that no field or attribute takes. In the UTF-16 files and the UTF-8
    // file with the mark it holds a character beyond Windows-1252, which passes only because the
    // column is ignored.
    EXPECT_EQ(read->IgnoredColumns, std::vector<std::string>{"Mood"});
}

// Written once as UTF-16 text and turned into bytes both ways by Utf16, so the two UTF-16 cases
// differ only in byte order.
const std::u16string kUtf16People =
    u"Last Name;First Name;Notes;Mood\r\nM\u00FCller;Zo\u00EB;5 \u20AC a day;\U0001F600\r\n"
    u"Ng;Ann;;\r\n";

// The Windows-1252 case uses tabs, and single bytes for the characters that the UTF-8 cases spell
// in two or three bytes; every case must decode to the same records.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvEncodingTest,
    ::testing::Values(
        EncodingCase{"Utf8WithBom", kBom +
                                        "Last Name,First Name,Notes,Mood\r\n"
                                        "M\xC3\xBC"
                                        "ller,Zo\xC3\xAB,5 \xE2\x82\xAC a day,\xF0\x9F\x98\x80\r\n"
                                        "Ng,Ann,,\r\n"},
        EncodingCase{"Utf8WithoutBom", "Last Name,First Name,Notes,Mood\n"
                                       "M\xC3\xBC"
                                       "ller,Zo\xC3\xAB,5 \xE2\x82\xAC a day,:-)\nNg,Ann,,\n"},
        EncodingCase{"Windows1252", "Last Name\tFirst Name\tNotes\tMood\r\n"
                                    "M\xFCller\tZo\xEB\t5 \x80 a day\t:-)\r\nNg\tAnn\t\t\r\n"},
        EncodingCase{"Utf16LittleEndian", Utf16(kUtf16People, true)},
        EncodingCase{"Utf16BigEndian", Utf16(kUtf16People, false)}),
    [](const auto& info) { return std::string(info.param.name); });

// The last name holds a character beyond the Basic Multilingual Plane, a surrogate pair in UTF-16.
// The message shows it as one character in UTF-8, so the pair is joined before the pool's
// character set refuses it. Both byte orders give the same message.
TEST(CsvRead, Utf16IsDecodedToTheCharacterAndRefusedWhereThePoolCannotHoldIt) {
    for (const bool littleEndian : {true, false}) {
        auto read = ReadPeopleCsv(Utf16(u"Last Name\r\nNg\r\nRoe\U0001F600\r\n", littleEndian),
                                  TwoAttributes());
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().Message(),
                  "Row 3, column \"Last Name\": the character \"\xF0\x9F\x98\x80\" cannot be "
                  "stored (the pool holds the characters of Windows-1252 only).");
    }
}

// Each text in the field named, as it is stored, and the cell the export writes for it.
struct FormulaCase {
    const char* name;
    std::string last;
    std::string notes;
    std::string cells; // Last Name, First Name, Position and Notes as exported
};

void PrintTo(const FormulaCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvFormulaTest : public ::testing::TestWithParam<FormulaCase> {};

// A spreadsheet that opens the export evaluates nothing, and the export still reads back
// as the same people.
TEST_P(CsvFormulaTest, AnApostropheKeepsTheCellTextAndImportTakesItOff) {
    // One person with the given last name and notes and the default levels, so only the text cells
    // vary between cases.
    const ProfileTable pool = {Stored(GetParam().last, "Ann", "", GetParam().notes)};
    const std::string exported = PoolCsv(pool, TwoAttributes());
    const std::string header = "Last Name,First Name,Position,Notes,Drive,Drive (compatibility),"
                               "Tact,Tact (compatibility)\r\n";
    // The fixed tail is the export of the default levels 2, -1, 1 and 3: Moderate(ly), Slightly
    // Negative, Slight(ly) and Extremely Positive.
    EXPECT_EQ(exported, kBom + header + GetParam().cells +
                            ",Moderate(ly),Slightly Negative,Slight(ly),Extremely Positive\r\n");
    auto read = ReadPeopleCsv(exported, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    // Reading back must take off exactly the one apostrophe the export added, or the records would
    // not match.
    EXPECT_EQ(read->Records, pool);
}

// An apostrophe is added only where a text begins with =, +, -, @, a tab or a carriage return,
// after any apostrophes of its own: '=x becomes ''=x, while 'Tis and a hyphen inside a text stay
// as they are. A cell holding a quote or a line break is also quoted, with the apostrophe inside
// the quotes.
INSTANTIATE_TEST_SUITE_P(
    Cells, CsvFormulaTest,
    ::testing::Values(FormulaCase{"Equals", "=1+1", "", "'=1+1,Ann,,"},
                      FormulaCase{"Plus", "+49 30", "", "'+49 30,Ann,,"},
                      FormulaCase{"Minus", "-Lee", "", "'-Lee,Ann,,"},
                      FormulaCase{"At", "@SUM(A1)", "", "'@SUM(A1),Ann,,"},
                      FormulaCase{"Link", "Ng", "=HYPERLINK(\"http://x\";\"click\")",
                                  "Ng,Ann,,\"'=HYPERLINK(\"\"http://x\"\";\"\"click\"\")\""},
                      FormulaCase{"Tab", "Ng", "\tindented", "Ng,Ann,,\"'\tindented\""},
                      FormulaCase{"CarriageReturn", "Ng", "\r\nafter a blank line",
                                  "Ng,Ann,,\"'\r\nafter a blank line\""},
                      FormulaCase{"ApostropheBeforeAFormula", "'=x", "", "''=x,Ann,,"},
                      FormulaCase{"ApostropheBeforeText", "'Tis", "", "'Tis,Ann,,"},
                      FormulaCase{"HyphenInTheMiddle", "Lloyd-Webber", "a - b",
                                  "Lloyd-Webber,Ann,,a - b"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that imports, and the warning sentences CsvWarnings must give for it, in order.
struct WarningCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> warnings;
};

void PrintTo(const WarningCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CsvWarningTest, TellsWhatTheImportLeavesOutOrCuts) {
    auto read = ReadPeopleCsv(GetParam().bytes, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(CsvWarnings(*read), GetParam().warnings);
}

// The same row repeated count times, for files with many cut texts.
std::string Rows(int count, const std::string& row) {
    std::string rows;
    for (int k = 0; k < count; ++k)
        rows += row;
    return rows;
}

// In CutsInTwoColumns the Position texts are cut on rows 2 to 4 and 6 to 9, since row 5 leaves
// that cell empty: seven cuts, of which the sentence lists five rows and counts the other two. In
// MarkTwice the second mark stays before the first header name, so that column is ignored while
// First Name is still read. Both singular and plural wordings have a case.
INSTANTIATE_TEST_SUITE_P(
    Files, CsvWarningTest,
    ::testing::Values(
        WarningCase{"Nothing", "Last Name,Drive\nNg,1\n", {}},
        WarningCase{"IgnoredColumns",
                    "Last Name,Team Player,,Tact\nNg,yes,,1\n",
                    {"column \"Team Player\" matches no field or attribute of the pool and was "
                     "ignored.",
                     "column 3 has no name and was ignored."}},
        WarningCase{"MarkTwice",
                    kBom + kBom + "Last Name,First Name\nNg,Ann\n",
                    {"column \"Last Name\" was ignored: a byte-order mark stands before its name "
                     "(the file holds the mark twice)."}},
        WarningCase{"OneCut",
                    "Last Name\nM\xC3\xBCller-L\xC3\xBC"
                    "denscheidt\n",
                    {"column \"Last Name\": 1 text longer than the field was cut to fit it (row "
                     "2)."}},
        WarningCase{"CutsInTwoColumns",
                    "Position,Last Name\n" + Rows(3, "Chief Executive,Ng\n") +
                        ",Abernathy-Smith\n" + Rows(4, "Chief Executive,Ng\n"),
                    {"column \"Position\": 7 texts longer than the field were cut to fit it "
                     "(rows 2, 3, 4, 6, 7 and 2 more).",
                     "column \"Last Name\": 1 text longer than the field was cut to fit it (row "
                     "5)."}},
        WarningCase{"LevelsOffTheirScales",
                    "Last Name,Tact (compatibility),Drive\nNg,4,255\nRoe,-3,2\nPoe,-4,-1\n",
                    {"column \"Tact (compatibility)\": 2 levels off the scale (-3 to 3) were "
                     "kept as they are (rows 2 and 4).",
                     "column \"Drive\": 2 levels off the scale (0 to 3) were kept as they are "
                     "(rows 2 and 4)."}},
        WarningCase{"OneLevelOffItsScale",
                    "Last Name,Drive\nNg,4\n",
                    {"column \"Drive\": 1 level off the scale (0 to 3) was kept as it is (row "
                     "2)."}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unused record in the middle writes no row. The levels become words: 3 is Extreme(ly) and -3
// Extremely Negative, while 0 is None on the importance scale but Neutral on the compatibility
// scale.
TEST(CsvWrite, PoolIsUtf8WithBomCommasCrLfAndQuotesWhereNeeded) {
    ProfileRecord quoted = Stored("Ng, Jr", "Ann \"Bee\"", "Clerk", "one\r\ntwo", 3, -3, 0, 0);
    ProfileRecord plain = Stored("M\xC3\xBCller", "", "", "", 1, 2, 2, 1);
    ProfileRecord unused; // a hole in the pool is nobody
    EXPECT_EQ(PoolCsv({quoted, unused, plain}, TwoAttributes()),
              kBom + "Last Name,First Name,Position,Notes,Drive,Drive (compatibility),Tact,Tact "
                     "(compatibility)\r\n"
                     "\"Ng, Jr\",\"Ann \"\"Bee\"\"\",Clerk,\"one\r\ntwo\",Extreme(ly),Extremely "
                     "Negative,None,Neutral\r\n"
                     "M\xC3\xBCller,,,,Slight(ly),Moderately Positive,Moderate(ly),Slightly "
                     "Positive\r\n");
}

// The pool holds the same record twice, at 2 and 3 counting from 1. The test expects the first
// placement, in team and slot order, to take record 2 and the next to take record 3, so equal
// people get different numbers. Team 2, slot 1 stays empty and gives no row.
TEST(CsvWrite, TeamsGiveEachPlacedPersonTheirRecordNumber) {
    const ProfileRecord twin = Stored("Ng", "Ann", "Clerk", "");
    const ProfileTable pool = {Stored("Roe", "", "", ""), twin, twin, Stored("Poe", "Ed", "", "")};
    TeamState teams;
    teams.TeamCount = 2;
    teams.TeamSize = 2;
    // The grid must be cleared to the set count and size before any slot is written, and the test
    // stops if that fails.
    ASSERT_TRUE(ClearTeamGrid(teams));
    teams.TeamGrid.At(0, 0) = twin;
    teams.TeamGrid.At(0, 1) = pool[3];
    teams.TeamGrid.At(1, 1) = twin;
    EXPECT_EQ(TeamsCsv(teams, pool), kBom + "Team,Slot,Last Name,First Name,Position,Record\r\n"
                                            "1,1,Ng,Ann,Clerk,2\r\n"
                                            "1,2,Poe,Ed,,4\r\n"
                                            "2,2,Ng,Ann,Clerk,3\r\n");
}

// Notes with blank lines, a semicolon and a tab, a name with a comma and quotes, a person with
// only a position, and notes of exactly 1,750 characters must all come back unchanged, with
// nothing cut, ignored or off its scale.
TEST(CsvWrite, APoolWrittenAndReadBackGivesTheSameRecords) {
    const ProfileTable pool = {
        Stored("Ng, Jr", "Ann \"Bee\"", "Clerk", "one\r\n\r\ntwo;\tthree", 3, -3, 0, 0),
        Stored("M\xC3\xBCller", "", "", "", 1, 2, 2, 1),
        Stored("", "", "Driver", std::string(1750, 'x'), 0, 3, 3, -2),
        Stored("Roe", "Bo", "", "\"quoted\" , notes", 2, -1, 1, 3)};
    auto read = ReadPeopleCsv(PoolCsv(pool, TwoAttributes()), TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Records, pool);
    EXPECT_TRUE(read->Cuts.empty());
    EXPECT_TRUE(read->IgnoredColumns.empty());
    EXPECT_TRUE(read->OffScale.empty());
}

// Levels off their scales, as older versions and other programs stored them, are written
// as numbers and read back as the same levels, each of them noted for the user.
TEST(CsvWrite, LevelsOffTheirScalesComeBackAsTheyWere) {
    // Ng and Roe each hold four levels off their scales and Poe holds none, so the import should
    // note 8.
    const ProfileTable pool = {Stored("Ng", "", "", "", 255, 4, 32767, -32768),
                               Stored("Roe", "", "", "", -1, -4, -255, 32767),
                               Stored("Poe", "", "", "", 3, -3, 0, 3)};
    const std::string csv = PoolCsv(pool, TwoAttributes());
    // In this row only -32768 starts with a sign, so it alone gets the apostrophe; the positive
    // numbers are written bare.
    EXPECT_NE(csv.find("\r\nNg,,,,255,4,32767,'-32768\r\n"), std::string::npos) << csv;
    auto read = ReadPeopleCsv(csv, TwoAttributes());
    ASSERT_TRUE(read) << read.error().Message();
    EXPECT_EQ(read->Records, pool);
    EXPECT_EQ(read->OffScale.size(), 8u);
}

} // namespace
} // namespace qc
