/*
 * Computes a 64-bit FNV-1a hash over a profile's encoded bytes, and writes or reads that hash as
 * the 16 hexadecimal digits the team set file holds.
 */
#include "teamset/RecordHash.h"

#include <array>

namespace qc {

std::uint64_t Fnv1a64(std::string_view bytes) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

std::uint64_t RecordHash(const ProfileRecord& record) {
    // The buffer is zero-filled first, so any byte EncodeProfile leaves unwritten hashes the same
    // each time.
    std::array<char, ProfileRecordSize> bytes{};
    EncodeProfile(record, bytes);
    return Fnv1a64(std::string_view(bytes.data(), bytes.size()));
}

std::string HashText(std::uint64_t hash) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Digits are filled from the last one, shifting 4 bits each step, so leading zeros stay: 0x1f
    // gives fourteen zeros, then 1f.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[hash & 0xF];
    return text;
}

std::optional<std::uint64_t> HashOfText(std::string_view text) {
    // Exactly 16 digits make at most 64 bits, so the shifts below never push a digit out.
    if (text.size() != 16)
        return std::nullopt;
    std::uint64_t hash = 0;
    for (const char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        hash = hash << 4 | static_cast<std::uint64_t>(digit);
    }
    return hash;
}

} // namespace qc
