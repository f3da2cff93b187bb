/*
 * Tests the field coding of a team set line. AppendFields writes fields as one comma-separated
 * line ended by LF. FieldsOf splits a line, given without its LF, back into fields, or refuses it
 * with a reason that names the field. Utf8SequenceAt measures one UTF-8 sequence at an offset. The
 * tests check the exact text written, then read it back.
 */
#include "teamset/Fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qc {
namespace {

// Builds a line through AppendFields alone, so every expected text carries the LF it appends.
std::string LineOf(std::initializer_list<std::string_view> fields) {
    std::string line;
    AppendFields(line, fields);
    return line;
}

// Each text is written so that it stays on its line and reads back as it was.
TEST(Fields, TextsAreWrittenOnOneLineAndReadBack) {
    const struct {
        const char* name;
        std::string text;
        std::string written;
    } cases[] = {
        {"plain", "Clerk", "Clerk"},
        {"empty", "", ""},
        {"comma", "Lee, Ann", "\"Lee, Ann\""},
        {"quote", "O\"Neil", "\"O\"\"Neil\""},
        {"backslash", "C:\\Pools", "\"C:\\\\Pools\""},
        {"space at the end", "Lee ", "\"Lee \""},
        {"space at the start", " Lee", "\" Lee\""},
        {"space inside", "Sun Li", "Sun Li"},
        {"line break", "a\nb", "\"a\\x0ab\""},
        {"carriage return", "a\rb", "\"a\\x0db\""},
        {"tab", "a\tb", "\"a\\x09b\""},
        {"delete", "a\x7f", "\"a\\x7f\""},
        {"C1 control", "a\xc2\x81", "\"a\\xc2\\x81\""},
        {"not UTF-8", "a\xff", "\"a\\xff\""},
        {"cut UTF-8", "a\xc3", "\"a\\xc3\""},
        {"accents and the euro", "M\xc3\xbcller \xe2\x82\xac", "M\xc3\xbcller \xe2\x82\xac"},
        {"no-break space", "a\xc2\xa0", "a\xc2\xa0"},
    };
    for (const auto& c : cases) {
        const std::string line = LineOf({"key", c.text, "end"});
        EXPECT_EQ(line, "key," + c.written + ",end\n") << c.name;
        // The only LF is the last byte, so a line break inside a field is written escaped and
        // never splits the line.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << c.name;
        // Cuts the LF off first, since FieldsOf takes a line without its end.
        const auto fields = FieldsOf(std::string_view(line).substr(0, line.size() - 1));
        ASSERT_TRUE(fields) << c.name << ": " << fields.error().reason;
        EXPECT_EQ(*fields, (std::vector<std::string>{"key", c.text, "end"})) << c.name;
    }
}

TEST(Fields, EmptyFieldsAtEitherEnd) {
    EXPECT_EQ(LineOf({"key"}), "key\n");
    EXPECT_EQ(LineOf({"key", "", ""}), "key,,\n");
    EXPECT_EQ(*FieldsOf("key,,"), (std::vector<std::string>{"key", "", ""}));
    // An empty line still reads as one empty field, and so does a pair of quotes on the next line.
    EXPECT_EQ(*FieldsOf(""), (std::vector<std::string>{""}));
    EXPECT_EQ(*FieldsOf("\"\""), (std::vector<std::string>{""}));
}

TEST(Fields, WhatWasNeverWrittenIsRefused) {
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"key,\"open", "field 2: the quote that opens it is never closed"},
        {"key,\"a\"b", "field 2: the closing quote is followed by more than a comma"},
        {"key,a\"b", "field 2: a quote stands only around a whole field"},
        {"key,\"a\\qb\"", "field 2: a backslash in quotes"},
        {"key,\"a\\x4\"", "field 2: a backslash in quotes"},
        {"key,\"a\\xg0\"", "field 2: a backslash in quotes"},
        {"key,b,\"a\\", "field 3: a backslash in quotes"},
    };
    for (const auto& c : cases) {
        const auto fields = FieldsOf(c.line);
        ASSERT_FALSE(fields) << c.line;
        // rfind with position 0 checks only that the reason begins with the expected text, so more
        // detail may follow it.
        EXPECT_EQ(fields.error().reason.rfind(c.reason, 0), 0u)
            << c.line << ": " << fields.error().reason;
    }
}

TEST(Fields, Utf8Sequences) {
    const struct {
        std::string text;
        std::size_t length;
    } cases[] = {
        {"a", 1},        {"\xc3\xa9", 2},     {"\xe2\x82\xac", 3}, {"\xf0\x9f\x98\x80", 4},
        {"\xc0\xaf", 0}, {"\xe0\x80\xaf", 0}, {"\xed\xa0\x80", 0}, {"\xf4\x90\x80\x80", 0},
        {"\x80", 0},     {"\xe2\x82", 0},     {"\xc3(", 0},
    };
    // A length of 0 means no valid sequence starts at the offset. The cases cover sequences of one
    // to four bytes and several kinds of malformed input.
    for (const auto& c : cases)
        EXPECT_EQ(Utf8SequenceAt(c.text, 0), c.length) << testing::PrintToString(c.text);
}

} // namespace
} // namespace qc
