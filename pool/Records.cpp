/*
 * Converts profile and attribute records between their fixed little-endian byte layouts and the
 * in-memory structs. Text fields are copied byte for byte, so Windows-1252 conversion happens only
 * when a FixedText is read or stored as UTF-8. The file also derives a profile's three flags,
 * builds the two person labels, and maps level values to the texts of the four scales, each listed
 * highest first.
 */
#include "pool/Records.h"

#include "pool/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace qc {
namespace {

std::int16_t ReadInt16(const char* p) {
    const auto lo = static_cast<unsigned char>(p[0]);
    const auto hi = static_cast<unsigned char>(p[1]);
    // The bytes go through unsigned char so that a high byte does not sign-extend. FF FF reads as
    // 0xFFFF, which is -1, True16.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

void WriteInt16(char* p, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    p[0] = static_cast<char>(u & 0xFF);
    p[1] = static_cast<char>(u >> 8);
}

template <std::size_t N> void ReadText(FixedText<N>& field, const char* p) {
    // A raw copy with no conversion, so a record that is read and written again keeps every byte.
    std::memcpy(field.Bytes().data(), p, N);
}

template <std::size_t N> void WriteText(const FixedText<N>& field, char* p) {
    std::memcpy(p, field.Bytes().data(), N);
}

constexpr LevelText kImportance[] = {
    {3, "Extreme(ly)"}, {2, "Moderate(ly)"}, {1, "Slight(ly)"}, {0, "None"}};
constexpr LevelText kCompatibility[] = {{3, "Extremely Positive"}, {2, "Moderately Positive"},
                                        {1, "Slightly Positive"},  {0, "Neutral"},
                                        {-1, "Slightly Negative"}, {-2, "Moderately Negative"},
                                        {-3, "Extremely Negative"}};
constexpr LevelText kRelevance[] = {
    {3, "Complete(ly)"}, {2, "Moderate(ly)"}, {1, "Slight(ly)"}, {0, "None"}};
constexpr LevelText kOccurrence[] = {{3, "Extremely Common"},
                                     {2, "Moderately Common"},
                                     {1, "Slightly Common"},
                                     {0, "Does Not Occur"}};

// Record layouts: offsets of the fields that follow the texts.
constexpr std::size_t kOwnLevelsAt = 1786;
// Notes spans bytes 36 to 1785, so own levels start at 1786. Forty two-byte slots end at 1865,
// compat levels fill 1866 to 1945, and the three flags fill 1946 to 1951, making ProfileRecordSize
// 1952.
constexpr std::size_t kCompatLevelsAt = 1866;
constexpr std::size_t kInUseAt = 1946;

} // namespace

std::string_view TrimSpaces(std::string_view text) {
    // NULs are trimmed like spaces, so an all-zero field reads as empty. Inner spaces stay.
    const auto isBlank = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template <std::size_t N> std::string FixedText<N>::Text() const {
    return Cp1252ToUtf8(TrimSpaces(std::string_view(bytes_.data(), N)));
}

template <std::size_t N> std::string FixedText<N>::Stored() const {
    // Only trailing NULs go and spaces stay: a field of 12 spaces gives 12 spaces, while an
    // all-zero field gives an empty text.
    std::string_view all(bytes_.data(), N);
    // The empty record's field holds no characters at all.
    while (!all.empty() && all.back() == '\0')
        all.remove_suffix(1);
    return Cp1252ToUtf8(all);
}

template <std::size_t N> void FixedText<N>::Store(std::string_view utf8) {
    // The text is converted before it is trimmed and cut, so the cut counts Windows-1252 bytes,
    // one per character: a 15-character name keeps its first 12.
    const std::string bytes = Utf8ToCp1252(utf8);
    const std::string_view trimmed = TrimSpaces(bytes);
    const std::size_t n = std::min(trimmed.size(), N);
    // Padding with spaces means a stored field never holds the all-zero empty form, even when the
    // text is empty.
    bytes_.fill(' ');
    std::memcpy(bytes_.data(), trimmed.data(), n);
}

// The member functions are defined here, so other files can use only these three widths.
template class FixedText<12>;
template class FixedText<875>;
template class FixedText<1750>;

ProfileRecord DecodeProfile(std::span<const char> bytes) {
    std::array<char, ProfileRecordSize> buf{};
    // A zeroed buffer pads a short span and ignores any bytes past the record. The copy is skipped
    // for an empty span.
    if (!bytes.empty())
        std::memcpy(buf.data(), bytes.data(), std::min(bytes.size(), buf.size()));
    const char* p = buf.data();
    ProfileRecord r;
    ReadText(r.FirstName, p + 0);
    ReadText(r.LastName, p + 12);
    ReadText(r.Position, p + 24);
    ReadText(r.Notes, p + 36);
    for (int i = 0; i < LevelSlots; ++i) {
        r.OwnLevels[i] = ReadInt16(p + kOwnLevelsAt + 2 * i);
        r.CompatLevels[i] = ReadInt16(p + kCompatLevelsAt + 2 * i);
    }
    r.InUse = ReadInt16(p + kInUseAt);
    r.HasPosition = ReadInt16(p + kInUseAt + 2);
    r.HasBothNames = ReadInt16(p + kInUseAt + 4);
    return r;
}

void EncodeProfile(const ProfileRecord& r, std::span<char, ProfileRecordSize> out) {
    // Every one of the 1952 bytes is written, so out needs no clearing first.
    char* p = out.data();
    WriteText(r.FirstName, p + 0);
    WriteText(r.LastName, p + 12);
    WriteText(r.Position, p + 24);
    WriteText(r.Notes, p + 36);
    for (int i = 0; i < LevelSlots; ++i) {
        WriteInt16(p + kOwnLevelsAt + 2 * i, r.OwnLevels[i]);
        WriteInt16(p + kCompatLevelsAt + 2 * i, r.CompatLevels[i]);
    }
    WriteInt16(p + kInUseAt, r.InUse);
    WriteInt16(p + kInUseAt + 2, r.HasPosition);
    WriteInt16(p + kInUseAt + 4, r.HasBothNames);
}

AttributeRecord DecodeAttribute(std::span<const char> bytes) {
    std::array<char, AttributeRecordSize> buf{};
    if (!bytes.empty())
        std::memcpy(buf.data(), bytes.data(), std::min(bytes.size(), buf.size()));
    const char* p = buf.data();
    AttributeRecord r;
    // Layout: the name fills bytes 0 to 11, seven int16 fields fill 12 to 25, and the description
    // fills 26 to 900, making AttributeRecordSize 901.
    ReadText(r.Name, p);
    r.GeneralImportance = ReadInt16(p + 12);
    r.Reserved = ReadInt16(p + 14);
    r.OwnLevelDefault = ReadInt16(p + 16);
    r.CompatibilityDefault = ReadInt16(p + 18);
    r.RelevanceBySelf = ReadInt16(p + 20);
    r.InterpersonalRelevance = ReadInt16(p + 22);
    r.Occurrence = ReadInt16(p + 24);
    ReadText(r.Description, p + 26);
    return r;
}

void EncodeAttribute(const AttributeRecord& r, std::span<char, AttributeRecordSize> out) {
    char* p = out.data();
    WriteText(r.Name, p);
    WriteInt16(p + 12, r.GeneralImportance);
    WriteInt16(p + 14, r.Reserved);
    WriteInt16(p + 16, r.OwnLevelDefault);
    WriteInt16(p + 18, r.CompatibilityDefault);
    WriteInt16(p + 20, r.RelevanceBySelf);
    WriteInt16(p + 22, r.InterpersonalRelevance);
    WriteInt16(p + 24, r.Occurrence);
    WriteText(r.Description, p + 26);
}

void SetProfileFlags(ProfileRecord& r) {
    const bool first = !r.FirstName.IsBlank();
    const bool last = !r.LastName.IsBlank();
    const bool position = !r.Position.IsBlank();
    // Blank means nothing but spaces or NULs. Notes and levels never put a record in use. A last
    // name alone gives InUse without HasBothNames.
    r.InUse = (first || last || position) ? True16 : False16;
    r.HasPosition = position ? True16 : False16;
    r.HasBothNames = (first && last) ? True16 : False16;
}

std::span<const LevelText> LevelTexts(Scale scale) {
    switch (scale) {
    case Scale::Importance:
        return kImportance;
    case Scale::Compatibility:
        return kCompatibility;
    case Scale::Relevance:
        return kRelevance;
    case Scale::Occurrence:
        return kOccurrence;
    }
    // Reached only for a value outside the four enumerators. The result is an empty list, so both
    // lookups below find nothing.
    return {};
}

std::optional<std::string> TextOfLevel(Scale scale, int value) {
    // A value off the scale, such as 4 or -1 for Importance, gives nullopt.
    for (const LevelText& level : LevelTexts(scale))
        if (level.value == value)
            return std::string(level.text);
    return std::nullopt;
}

std::optional<int> LevelOfText(Scale scale, std::string_view text) {
    for (const LevelText& level : LevelTexts(scale))
        if (text == level.text)
            return level.value;
    return std::nullopt;
}

std::string PersonLabel(const ProfileRecord& r) {
    std::string text = r.LastName.Text();
    // The flags are used as stored. Smith, Ann and GK with every flag set give "Smith, Ann (GK)",
    // and a first name alone gives "Ann".
    if (r.HasBothNames == True16)
        text += ", ";
    text += r.FirstName.Text();
    if (r.HasPosition == True16)
        text += " (" + r.Position.Text() + ")";
    return text;
}

std::string ItemText(const ProfileRecord& r) {
    std::string text = r.LastName.Text();
    if (r.HasBothNames == True16)
        text += ", ";
    text += r.FirstName.Text();
    // Unlike PersonLabel, this goes by the trimmed text rather than HasPosition, so a record whose
    // flag disagrees with its position is labelled differently by the two.
    if (const std::string position = r.Position.Text(); !position.empty())
        text += " (" + position + ")";
    return text;
}

} // namespace qc
