/*
 * Tests PersonNames, which gives each record a name to show and finds the one record a typed name
 * stands for, and the rule helpers built on it: RuleText and RuleClause print rules, CheckRule
 * tests one rule and KindOfWord reads a rule kind. A label counts as the person's own only when no
 * other record shares it and it does not read as a record number. Otherwise, and for a blank
 * record, #k stands in. Find takes an own label or #k and refuses anything else with a reason for
 * the user.
 */
#include "rules/PersonNames.h"
#include "rules/RuleText.h"

#include "support/Pools.h"

#include <gtest/gtest.h>

namespace qc {
namespace {

using test::Person;

// Records 1-7: two people share a label, one record is blank, one label reads as a record
// number, one name holds a letter the pool keeps in Windows-1252.
std::vector<ProfileRecord> Pool() {
    return {Person("Lee", "Ann"),
            Person("Kim", "Bo", "Clerk"),
            Person("Lee", "Ann"),
            ProfileRecord{},
            Person("#2"),
            Person("Müller", "Jö"),
            Person("", "", "Driver")};
}

// Records 1 and 3 share Lee, Ann and record 5's label reads as #2, so those show as #1, #3 and #5;
// record 4 is blank. Label still returns the shared text, while LabelIsOwn tells whether NameOf
// uses it. NameOf also answers for numbers outside the pool.
TEST(PersonNames, NamesEachPersonByTheirOwnLabelElseByRecordNumber) {
    const PersonNames names(Pool());
    EXPECT_EQ(names.Records(), 7);
    const char* const expected[] = {"#1", "Kim, Bo (Clerk)", "#3",      "#4",
                                    "#5", "Müller, Jö",      "(Driver)"};
    for (int record = 1; record <= 7; ++record)
        EXPECT_EQ(names.NameOf(record), expected[record - 1]) << record;
    EXPECT_EQ(names.Label(1), "Lee, Ann");
    EXPECT_EQ(names.Label(4), "");
    EXPECT_FALSE(names.LabelIsOwn(1));
    EXPECT_TRUE(names.LabelIsOwn(2));
    EXPECT_EQ(names.NameOf(0), "#0");
    EXPECT_EQ(names.NameOf(99), "#99");
}

struct FindCase {
    const char* name;
    const char* text;
    int record;          // 0: refused
    const char* refusal; // the reason, when refused
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.name;
}

class Find : public ::testing::TestWithParam<FindCase> {};

// A refusal leaves the file field empty.
TEST_P(Find, FindsTheOneRecordANameNamesOrSaysWhyNot) {
    const FindCase& c = GetParam();
    const PersonNames names(Pool());
    const Result<int> found = names.Find(c.text);
    if (c.record > 0) {
        ASSERT_TRUE(found) << found.error().reason;
        EXPECT_EQ(*found, c.record);
        return;
    }
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().reason, c.refusal);
    EXPECT_EQ(found.error().file, "");
}

// #k is read as a record number before labels, so #2 is record 2 even though record 5 carries that
// text. Leading zeros are allowed, a number too large for the pool is refused as naming no record,
// and text after the digits makes it a label lookup. Matching keeps letter case and needs the
// position when the label has one. Quoted text in a reason is cut to its first 60 characters, then
// three dots.
const FindCase kFindCases[] = {
    {"OwnLabel", "Kim, Bo (Clerk)", 2, ""},
    {"SpacesAround", "  Kim, Bo (Clerk) ", 2, ""},
    {"Utf8OfAWindows1252Name", "Müller, Jö", 6, ""},
    {"RecordNumber", "#3", 3, ""},
    {"RecordNumberWithZeros", "#007", 7, ""},
    {"BlankRecordByNumber", "#4", 4, ""},
    {"PositionOnly", "(Driver)", 7, ""},
    {"LetterCaseCounts", "kim, bo (Clerk)", 0, "no one in the pool is named \"kim, bo (Clerk)\""},
    {"WithoutThePosition", "Kim, Bo", 0, "no one in the pool is named \"Kim, Bo\""},
    {"SharedLabel", "Lee, Ann", 0,
     "\"Lee, Ann\" is the name of 2 people (#1 and #3); tell them apart in the profile editor "
     "(a position, a name), or name the one meant by its record number, as #1"},
    {"ALabelThatReadsAsANumberIsTheNumber", "#2", 2, ""},
    {"RecordZero", "#0", 0, "\"#0\" names no record: the pool holds 7 records, #1 to #7"},
    {"BeyondThePool", "#8", 0, "\"#8\" names no record: the pool holds 7 records, #1 to #7"},
    {"Huge", "#99999999999999999999", 0,
     "\"#99999999999999999999\" names no record: the pool holds 7 records, #1 to #7"},
    {"NotANumber", "#2a", 0, "no one in the pool is named \"#2a\""},
    {"LongTextIsCut", "abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijXYZ", 0,
     "no one in the pool is named "
     "\"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghij...\""},
};

INSTANTIATE_TEST_SUITE_P(PersonNames, Find, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RuleText puts the kind first and joins the people with semicolons. RuleClause uses lower case
// and joins the last two people with and.
TEST(RuleText, ListsARuleAsTheWindowDoesAndASentenceGoesOn) {
    const PersonNames names(Pool());
    const Rule together{RuleKind::Together, {2, 6}};
    const Rule apart{RuleKind::Apart, {2, 1, 7}};
    EXPECT_EQ(RuleText(together, names), "Keep together: Kim, Bo (Clerk); Müller, Jö");
    EXPECT_EQ(RuleText(apart, names), "Keep apart: Kim, Bo (Clerk); #1; (Driver)");
    EXPECT_EQ(RuleClause(RuleKind::Apart, apart.People, names),
              "keep apart Kim, Bo (Clerk); #1 and (Driver)");
    EXPECT_EQ(RuleClause(RuleKind::Together, together.People, names),
              "keep together Kim, Bo (Clerk) and Müller, Jö");
}

// For a valid rule the error reason is empty. A duplicate is named by its display name. KindOfWord
// ignores letter case but not surrounding spaces.
TEST(Rules, ChecksARuleHasTwoPeopleOrMoreEachOnceAndInThePool) {
    const PersonNames names(Pool());
    struct {
        Rule rule;
        const char* refusal; // empty: fine
    } cases[] = {
        {{RuleKind::Together, {1, 2}}, ""},
        {{RuleKind::Apart, {1, 2, 3, 4, 5, 6, 7}}, ""},
        {{RuleKind::Together, {2}}, "a rule to keep people together needs two people or more"},
        {{RuleKind::Apart, {}}, "a rule to keep people apart needs two people or more"},
        {{RuleKind::Apart, {2, 6, 2}}, "Kim, Bo (Clerk) is named twice in one rule"},
        {{RuleKind::Apart, {2, 8}}, "the pool holds no record 8"},
        {{RuleKind::Apart, {0, 2}}, "the pool holds no record 0"},
    };
    for (const auto& c : cases) {
        const Status checked = CheckRule(c.rule, names);
        EXPECT_EQ(checked.error().reason, c.refusal);
    }
    EXPECT_EQ(KindOfWord("ToGether"), RuleKind::Together);
    EXPECT_EQ(KindOfWord("APART"), RuleKind::Apart);
    EXPECT_EQ(KindOfWord("apart "), std::nullopt);
    EXPECT_EQ(KindOfWord(""), std::nullopt);
}

} // namespace
} // namespace qc
