/*
 * Converts between Windows-1252 bytes and UTF-8 text. Decoding maps each byte to one code point
 * through CodePointOf and encodes it with AppendUtf8. Encoding walks the UTF-8 with NextCodePoint
 * and asks ByteOf for a byte, writing '?' where there is none. Cp1252Holds and KeepCp1252 use the
 * same two lookups, so every function agrees on which characters the code page holds.
 */
#include "pool/Cp1252.h"

#include <array>
#include <cstdint>

namespace qc {
namespace {

// Code points of bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kHighControls[byte - 0x80];
    return byte;
}

// Code points below 0x80 and from 0xA0 to 0xFF are their own bytes. The others are found by
// searching the table: U+20AC sits at index 0 and gives 0x80. -1 means the code page has no byte
// for it.
int ByteOf(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// Decodes one UTF-8 sequence at text[i], advancing i; returns U+FFFD for a malformed one.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
    // Needs i < text.size(). A bad lead byte is consumed alone. A missing continuation byte is
    // left unread, so the next call reads it as a lead and each loop still advances.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t cp = 0;
    // For "é", C3 A9: lead C3 gives extra 1 and cp 0x03, and A9 & 0x3F adds 0x29, so (0x03 << 6) |
    // 0x29 = 0xE9.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are malformed too: an overlong
    // "A" must not sneak through as the letter.
    constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0xFFFD;
    return cp;
}

} // namespace

// The length follows the size of cp: U+20AC gives E2, then (0x20AC >> 6) & 0x3F = 0x02 as 82, then
// 0x2C as AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    // Every byte gives at least one UTF-8 byte, so the input size is a lower bound on the output.
    out.reserve(bytes.size());
    for (char c : bytes)
        AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // A malformed sequence decodes to U+FFFD, which is not in the table, so ByteOf gives -1
        // and '?' is written.
        const int byte = ByteOf(NextCodePoint(utf8, i));
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

bool Cp1252Holds(char32_t character) {
    return ByteOf(character) >= 0;
}

// Stops at the first character without a byte; an empty text holds.
bool Cp1252Holds(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size())
        if (!Cp1252Holds(NextCodePoint(utf8, i)))
            return false;
    return true;
}

Cp1252Kept KeepCp1252(std::string_view utf8) {
    Cp1252Kept kept;
    kept.text.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(utf8, i);
        // A kept character is copied as its own UTF-8 bytes, not re-encoded. U+FFFD from malformed
        // input has no byte and is dropped like any other.
        if (Cp1252Holds(cp))
            kept.text.append(utf8.substr(start, i - start));
        else if (kept.firstLeftOut.empty())
            AppendUtf8(kept.firstLeftOut, cp);
    }
    return kept;
}

// Counts bytes that are not continuation bytes (10xxxxxx). "é" (C3 A9) counts once, and a stray
// continuation byte counts as nothing.
std::size_t Utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

} // namespace qc
