/*
 * Tests how a pool's attribute set is loaded from the files beside its pool file and how attribute
 * records and paths are handled. With no files, the built-in default set is used and nothing is
 * written. A legacy .cwa file of 895-byte records is converted into a .qca file of twenty 901-byte
 * records, and the .cwa file is left as it was. An existing .qca file is read as it is. The tests
 * also cover the record-number limits, the check for bytes that do not look like attributes, path
 * naming and tooltips.
 */
#include "pool/AttributeSet.h"

#include "pool/PoolState.h"
#include "support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qc {
namespace {

// Two bytes, low byte first: -2 is 0xFFFE and becomes the bytes FE FF.
std::string Int16Bytes(std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    return {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
}

// Appends spaces up to `width`; the text must be no longer than `width`, or the unsigned
// subtraction wraps.
std::string Padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// One 895-byte record of the legacy attribute file, built byte by byte.
std::string LegacyBytes(const std::string& name, std::int16_t importance, std::int16_t reserved,
                        std::int16_t own, std::int16_t compat, const std::string& description) {
    // 12 name bytes, four int16 levels (8 bytes) and 875 description bytes make 895.
    return Padded(name, 12) + Int16Bytes(importance) + Int16Bytes(reserved) + Int16Bytes(own) +
           Int16Bytes(compat) + Padded(description, 875);
}

// One 901-byte record of the attribute file.
std::string AttributeBytes(const std::string& name, std::int16_t importance, std::int16_t reserved,
                           std::int16_t own, std::int16_t compat, std::int16_t self,
                           std::int16_t between, std::int16_t occurrence,
                           const std::string& description) {
    // Three more int16 fields sit between the compatibility level and the description, so 12 + 14
    // + 875 = 901.
    return Padded(name, 12) + Int16Bytes(importance) + Int16Bytes(reserved) + Int16Bytes(own) +
           Int16Bytes(compat) + Int16Bytes(self) + Int16Bytes(between) + Int16Bytes(occurrence) +
           Padded(description, 875);
}

// Every test works in a fresh temporary folder with the pool at Team.qcp, so its attribute files
// are Team.qca and the legacy Team.cwa.
class AttributeSetTest : public test::TempFolder {
protected:
    void SetUp() override {
        TempFolder::SetUp();
        p_.PoolPath = Path("Team.qcp");
    }
    PoolState p_;
};

// The table is emptied first, so the expected values can only come from the load; the follower
// must be told exactly once, and Names() being empty shows that no file was made.
TEST_F(AttributeSetTest, PoolWithoutAttributeFilesUsesTheDefaultSetAndWritesNothing) {
    int told = 0;
    const auto follower = p_.Events.OnAttributesChanged([&] { ++told; });
    p_.AttributeTable = {};
    ASSERT_TRUE(LoadAttributeSet(p_).ok());
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(Names().empty());
    const AttributeTable& t = p_.AttributeTable;
    EXPECT_EQ(t[0].Name.Text(), "Creative");
    // Stored() keeps the 12-byte padding that Text() trims: "Creative" plus four spaces.
    EXPECT_EQ(t[0].Name.Stored(), "Creative    ");
    EXPECT_EQ(t[14].Name.Text(), "MS Word");
    EXPECT_EQ(t[2].Description.Text(), "Works well in a team");
    for (int i = 0; i < AttributeCount; ++i) {
        EXPECT_EQ(t[i].GeneralImportance, 2) << i;
        EXPECT_EQ(t[i].OwnLevelDefault, 2) << i;
        EXPECT_EQ(t[i].CompatibilityDefault, 0) << i;
        EXPECT_EQ(t[i].RelevanceBySelf, 3) << i;
        EXPECT_EQ(t[i].InterpersonalRelevance, 3) << i;
        EXPECT_EQ(t[i].Occurrence, 2) << i;
    }
    // Only the first fifteen entries have real names; the rest read UNDEFINED with an empty
    // description.
    for (int i = 15; i < AttributeCount; ++i) {
        EXPECT_EQ(t[i].Name.Text(), "UNDEFINED") << i;
        EXPECT_EQ(t[i].Description.Text(), "") << i;
    }
}

// A short legacy file: three records and part of a fourth.
TEST_F(AttributeSetTest, LegacyFileBecomesAnAttributeFileAndStays) {
    // The trailing 500 bytes are a partial fourth record, and the conversion drops it.
    const std::string legacy = LegacyBytes("  Quick", 3, 7, 1, -2, "  Fast thinker  ") +
                               LegacyBytes("Na\xEFve", 1, 0, 0, 3, "") +
                               LegacyBytes("Third", 0, 0, 2, -3, "x") + std::string(500, 'z');
    WriteBytes(Path("Team.cwa"), legacy);
    ASSERT_TRUE(LoadAttributeSet(p_).ok());

    // The legacy file must survive byte for byte; the conversion only adds Team.qca.
    EXPECT_EQ(ReadBytes(Path("Team.cwa")), legacy);
    const std::string qca = ReadBytes(Path("Team.qca"));
    ASSERT_EQ(qca.size(), 20 * AttributeRecordSize);
    // Leading and trailing spaces are trimmed from names and descriptions, the legacy levels are
    // copied, and the three new fields get 3, 3 and 2. The file keeps Reserved as 7, though the
    // table below holds 0 there.
    EXPECT_EQ(qca.substr(0, 901), AttributeBytes("Quick", 3, 7, 1, -2, 3, 3, 2, "Fast thinker"));
    EXPECT_EQ(qca.substr(901, 901), AttributeBytes("Na\xEFve", 1, 0, 0, 3, 3, 3, 2, ""));
    const std::string empty = AttributeBytes("", 0, 0, 0, 0, 3, 3, 2, "");
    // Records 4 to 20, including the dropped partial one, are written blank with only the new
    // fields set to 3, 3 and 2.
    for (int n = 4; n <= 20; ++n)
        EXPECT_EQ(qca.substr((n - 1) * 901, 901), empty) << n;

    EXPECT_EQ(p_.AttributeTable[0].Name.Text(), "Quick");
    EXPECT_EQ(p_.AttributeTable[0].Reserved, 0);
    // The raw byte 0xEF from the file is read as U+00EF, so the table holds UTF-8.
    EXPECT_EQ(p_.AttributeTable[1].Name.Text(), "Na\u00EFve");
    EXPECT_EQ(p_.AttributeTable[2].CompatibilityDefault, -3);
    EXPECT_EQ(p_.AttributeTable[3].Occurrence, 2);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Team.cwa", "Team.qca"}));
}

// The .qca file wins over the .cwa file. Its two whole records and a trailing fragment are read,
// and the file is not rewritten or padded. Entries from index 2 onward equal a default-constructed
// record, not the default set.
TEST_F(AttributeSetTest, ExistingAttributeFileIsReadAsItIsAndNeverRecreated) {
    const std::string qca = AttributeBytes("Own", 1, 9, 2, 1, 0, 1, 3, "Mine") +
                            AttributeBytes("Second", 0, 0, 0, 0, 0, 0, 0, "") + "partial";
    WriteBytes(Path("Team.qca"), qca);
    WriteBytes(Path("Team.cwa"), LegacyBytes("Legacy", 3, 0, 3, 3, "ignored"));
    ASSERT_TRUE(LoadAttributeSet(p_).ok());
    EXPECT_EQ(ReadBytes(Path("Team.qca")), qca);
    EXPECT_EQ(p_.AttributeTable[0].Name.Text(), "Own");
    EXPECT_EQ(p_.AttributeTable[0].Occurrence, 3);
    EXPECT_EQ(p_.AttributeTable[1].Name.Text(), "Second");
    for (int i = 2; i < AttributeCount; ++i)
        EXPECT_EQ(p_.AttributeTable[i], AttributeRecord{}) << i;
}

// A failed conversion returns an error naming the legacy path and falls back to
// DefaultAttributeSet() without writing a .qca file. The next load therefore tries the conversion
// again and succeeds once the file is readable.
TEST_F(AttributeSetTest, FailedConversionUsesTheDefaultSetAndIsTriedAgain) {
    // A folder where the legacy file should be cannot be read as one.
    std::filesystem::create_directory(Path("Team.cwa"));
    p_.AttributeTable = {};
    const Status failed = LoadAttributeSet(p_);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().file, Path("Team.cwa"));
    EXPECT_EQ(p_.AttributeTable, DefaultAttributeSet());
    EXPECT_EQ(Names(), std::vector<std::string>{"Team.cwa"});

    std::filesystem::remove(Path("Team.cwa"));
    WriteBytes(Path("Team.cwa"), LegacyBytes("Later", 2, 0, 2, 0, ""));
    ASSERT_TRUE(LoadAttributeSet(p_).ok());
    EXPECT_EQ(p_.AttributeTable[0].Name.Text(), "Later");
    EXPECT_TRUE(std::filesystem::exists(Path("Team.qca")));
}

TEST_F(AttributeSetTest, LeftoverTemporaryFileDoesNotBlockTheConversion) {
    // A stale TempQcaDB.dat must neither stop the conversion nor be overwritten.
    WriteBytes(Path("TempQcaDB.dat"), "old");
    WriteBytes(Path("Team.cwa"), LegacyBytes("Quick", 3, 0, 1, 0, ""));
    ASSERT_TRUE(LoadAttributeSet(p_).ok());
    EXPECT_EQ(p_.AttributeTable[0].Name.Text(), "Quick");
    EXPECT_EQ(ReadBytes(Path("TempQcaDB.dat")), "old");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Team.cwa", "Team.qca", "TempQcaDB.dat"}));
}

// Record numbers run from 1 to 20 for writing. Reading 21, or a gap such as record 1 before it was
// written, gives an empty record rather than an error. Writing record 2 creates the file.
TEST_F(AttributeSetTest, RecordNumbersOutsideOneToTwentyAreRefused) {
    const std::string qca = Path("Team.qca");
    EXPECT_FALSE(WriteAttributeRecord(qca, 0, AttributeRecord{}).ok());
    EXPECT_FALSE(WriteAttributeRecord(qca, 21, AttributeRecord{}).ok());
    AttributeRecord record;
    record.Name.Store("Kept");
    ASSERT_TRUE(WriteAttributeRecord(qca, 2, record).ok());
    EXPECT_EQ(ReadAttributeRecord(qca, 2)->Name.Text(), "Kept");
    EXPECT_EQ(*ReadAttributeRecord(qca, 1), AttributeRecord{});
    EXPECT_EQ(*ReadAttributeRecord(qca, 21), AttributeRecord{});
}

// Bytes that are no attribute file: text, UTF-16 text, and random bytes (from a fixed
// seed), each the size of a whole attribute file.
std::vector<std::pair<std::string, std::string>> NotAttributeFiles() {
    // Each sample is exactly AttributeCount records long, so only its content, not its size, can
    // tell it apart.
    const std::size_t size = AttributeCount * AttributeRecordSize;
    std::string text;
    while (text.size() < size)
        text += "Minutes of the meeting: budget, rota, the summer party. ";
    text.resize(size);
    std::string utf16;
    // Each ASCII byte is followed by a zero byte, which is UTF-16 little-endian text built from
    // the first half of the text sample.
    for (const char c : text.substr(0, size / 2))
        utf16 += std::string{c, '\0'};
    utf16.resize(size);
    std::string random(size, '\0');
    // A fixed seed makes the random sample the same on every run.
    std::uint32_t state = 2463534242u;
    for (char& c : random) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5; // xorshift32
        c = static_cast<char>(state & 0xFF);
    }
    return {{"text", text}, {"UTF-16 text", utf16}, {"random bytes", random}};
}

// Files of attributes, whatever odd levels they hold, look like attribute files; text and
// random bytes do not, though they are read all the same.
TEST_F(AttributeSetTest, OnlyAttributesLookLikeAnAttributeFile) {
    // Levels outside their scales and a non-zero Reserved field must still count as attributes.
    std::string odd;
    for (int i = 0; i < AttributeCount; ++i)
        odd += AttributeBytes("Odd", static_cast<std::int16_t>(i % 2 ? 255 : -1), 32767, 4, -255,
                              -4, 0, 9, "levels off their scales, and anything in Reserved");
    const struct {
        std::string name;
        std::string bytes;
        bool looks;
    } attributeFiles[] = {
        {"a short file", AttributeBytes("Quick", 3, 0, 1, -2, 3, 3, 2, "Fast"), true},
        {"levels off their scales", odd, true},
        {"an empty file", "", true},
    };
    // The .qca path of Team.qcp, rewritten with each sample in turn.
    const std::string path = AttributePath(p_.PoolPath);
    for (const auto& c : attributeFiles) {
        WriteBytes(path, c.bytes);
        // Genuine attribute files, even empty ones, raise no warning.
        EXPECT_EQ(AttributeFileWarning(p_.PoolPath), std::nullopt) << c.name;
        EXPECT_EQ(LooksLikeAttributes(*ReadAttributeFile(path)), c.looks) << c.name;
    }
    EXPECT_TRUE(LooksLikeAttributes(DefaultAttributeSet()));
    for (const auto& [name, bytes] : NotAttributeFiles()) {
        WriteBytes(path, bytes);
        EXPECT_FALSE(LooksLikeAttributes(*ReadAttributeFile(path))) << name;
        const auto warning = AttributeFileWarning(p_.PoolPath);
        ASSERT_TRUE(warning.has_value()) << name;
        // rfind with position 0 returning 0 means the warning starts with this prefix; the
        // attribute number after it is not checked.
        EXPECT_EQ(warning->rfind("The attribute file " + path +
                                     " does not look like a Quorumcraft attribute file: what it "
                                     "holds is no list of attributes (attribute ",
                                 0),
                  0u)
            << *warning;
        EXPECT_NE(warning->find("). Its names and levels are used as they read, and the file is "
                                "left as it is."),
                  std::string::npos)
            << *warning;
        // A file that does not look like attributes still loads successfully and is left byte for
        // byte as it was.
        EXPECT_TRUE(LoadAttributeSet(p_).ok()) << name;
        EXPECT_EQ(ReadBytes(path), bytes) << name;
    }
    std::filesystem::remove(path);
    // A missing attribute file gets no warning.
    EXPECT_EQ(AttributeFileWarning(p_.PoolPath), std::nullopt);
}

// A legacy file of random bytes is converted as any other, and what the conversion made
// is then told as no attribute file.
TEST_F(AttributeSetTest, ALegacyFileOfRandomBytesIsToldAfterItsConversion) {
    // The legacy file is filled with the random-bytes sample, so the converted .qca file is
    // expected to draw a warning.
    WriteBytes(Path("Team.cwa"), NotAttributeFiles().back().second);
    ASSERT_TRUE(LoadAttributeSet(p_).ok());
    EXPECT_TRUE(std::filesystem::exists(Path("Team.qca")));
    EXPECT_NE(AttributeFileWarning(p_.PoolPath), std::nullopt);
}

TEST(AttributePaths, ExtensionBecomesQca) {
    // The last extension is replaced by .qca whatever it was, and .qca is added when there is
    // none; the legacy path uses .cwa the same way.
    EXPECT_EQ(AttributePath("/pools/Sales.qcp"), "/pools/Sales.qca");
    EXPECT_EQ(AttributePath("/pools/Team.cwp"), "/pools/Team.qca");
    EXPECT_EQ(AttributePath("/pools/Sales"), "/pools/Sales.qca");
    EXPECT_EQ(LegacyAttributePath("/pools/Sales.qcp"), "/pools/Sales.cwa");
}

// Length counts characters, not bytes, after leading and trailing spaces are dropped. Up to 75
// characters are kept whole; a longer text keeps 72 and adds "...". For example, 71 'd' plus five
// euro signs (76 characters) becomes 71 'd', one euro sign and "...".
TEST(AttributeTooltip, AtMostSeventyFiveCharactersWholeElseCut) {
    struct Case {
        std::string description;
        std::string tooltip;
    } cases[] = {
        {std::string(75, 'a'), std::string(75, 'a')},
        {std::string(76, 'a'), std::string(72, 'a') + "..."},
        {"  " + std::string(75, 'b') + "  ", std::string(75, 'b')},
        {std::string(74, 'c') + "\u00E9\u00E9", std::string(72, 'c') + "..."},
        {std::string(71, 'd') + "\u20AC\u20AC\u20AC\u20AC\u20AC",
         std::string(71, 'd') + "\u20AC..."},
        {"", ""},
    };
    for (const Case& c : cases) {
        AttributeRecord attribute;
        attribute.Description.Store(c.description);
        EXPECT_EQ(AttributeTooltip(attribute), c.tooltip) << c.description;
    }
}

} // namespace
} // namespace qc
