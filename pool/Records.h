#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// A fixed-width text field, held as its Windows-1252 bytes so that a record in memory
// keeps exactly its number of characters and converts to and from the file without loss.
// An all-zero field is the empty record's: it holds no characters, not spaces.
template <std::size_t N> class FixedText {
public:
    static constexpr std::size_t Width = N;

    // The text without leading and trailing spaces, as UTF-8.
    std::string Text() const;
    // All N characters as stored, trailing spaces included, as UTF-8.
    std::string Stored() const;
    // Stores a UTF-8 text: trimmed, cut to N characters, filled with spaces.
    void Store(std::string_view utf8);
    bool IsBlank() const { return Text().empty(); }

    std::array<char, N>& Bytes() { return bytes_; }
    const std::array<char, N>& Bytes() const { return bytes_; }

    bool operator==(const FixedText&) const = default;

private:
    std::array<char, N> bytes_{};
};

// Leading and trailing spaces removed; a NUL counts as no character at all.
std::string_view TrimSpaces(std::string_view text);

inline constexpr std::int16_t True16 = -1;
inline constexpr std::int16_t False16 = 0;
inline constexpr int AttributeCount = 20;
inline constexpr int LevelSlots = 40; // only the first AttributeCount carry meaning

struct ProfileRecord {
    FixedText<12> FirstName;
    FixedText<12> LastName;
    FixedText<12> Position;
    FixedText<1750> Notes;
    std::array<std::int16_t, LevelSlots> OwnLevels{};
    std::array<std::int16_t, LevelSlots> CompatLevels{};
    std::int16_t InUse = False16;
    std::int16_t HasPosition = False16;
    std::int16_t HasBothNames = False16;

    bool Occupied() const { return InUse == True16; }
    bool operator==(const ProfileRecord&) const = default;
};

struct AttributeRecord {
    FixedText<12> Name;
    std::int16_t GeneralImportance = 0;
    std::int16_t Reserved = 0;
    std::int16_t OwnLevelDefault = 0;
    std::int16_t CompatibilityDefault = 0;
    std::int16_t RelevanceBySelf = 0;
    std::int16_t InterpersonalRelevance = 0;
    std::int16_t Occurrence = 0;
    FixedText<875> Description;

    bool operator==(const AttributeRecord&) const = default;
};

// The name of an attribute the pool does not use: nothing is drawn, imported or previewed
// for it, and the attribute editor saves a nameless attribute under it.
inline constexpr const char* UndefinedAttributeName = "UNDEFINED";

using ProfileTable = std::vector<ProfileRecord>;
// Entry i is record i + 1 of the attribute file; Reserved is not used in the table.
using AttributeTable = std::array<AttributeRecord, AttributeCount>;

// On-disk sizes and the byte forms of both records (little-endian, Windows-1252).
inline constexpr std::size_t ProfileRecordSize = 1952;
inline constexpr std::size_t AttributeRecordSize = 901;
inline constexpr std::size_t LegacyAttributeRecordSize = 895;

// Decoding takes exactly the record's size in bytes; a shorter span is padded with zeros.
ProfileRecord DecodeProfile(std::span<const char> bytes);
void EncodeProfile(const ProfileRecord& record, std::span<char, ProfileRecordSize> out);
AttributeRecord DecodeAttribute(std::span<const char> bytes);
void EncodeAttribute(const AttributeRecord& record, std::span<char, AttributeRecordSize> out);

// The three flags as the profile editor computes them from the stored fields.
void SetProfileFlags(ProfileRecord& record);

// The label of a placed person wherever teams are shown: last name, ", " when both names
// are flagged, first name, and the position in brackets when HasPosition is set.
std::string PersonLabel(const ProfileRecord& record);
// The label of a person in the Available list, and so in the rules that name them: last
// name, ", " when both names are flagged, first name, and the position in brackets when
// the trimmed position is not empty.
std::string ItemText(const ProfileRecord& record);

// The four level scales, each listed highest first as the drop-down lists show them.
enum class Scale { Importance, Compatibility, Relevance, Occurrence };

struct LevelText {
    int value;
    const char* text;
};

std::span<const LevelText> LevelTexts(Scale scale);
std::optional<std::string> TextOfLevel(Scale scale, int value);
std::optional<int> LevelOfText(Scale scale, std::string_view text);

} // namespace qc
