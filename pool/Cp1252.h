#pragma once

#include <string>
#include <string_view>

namespace qc {

// Text on disk is Windows-1252, one byte a character; text in the program is UTF-8.
// The five bytes that code page leaves undefined map to the C1 controls of the same
// value, so every byte survives a round trip.
std::string Cp1252ToUtf8(std::string_view bytes);

// A character with no byte in the code page becomes '?'. Malformed UTF-8 is taken
// one byte at a time and also becomes '?'.
std::string Utf8ToCp1252(std::string_view utf8);

// True when the code page has a byte for this character, so it is stored as it is shown.
bool Cp1252Holds(char32_t character);
// True when every character of a UTF-8 text has a byte; malformed UTF-8 is not held.
bool Cp1252Holds(std::string_view utf8);

// A UTF-8 text without the characters the code page cannot hold, and the first one left
// out (empty when nothing was), so the user can be told what went.
struct Cp1252Kept {
    std::string text;
    std::string firstLeftOut;
};
Cp1252Kept KeepCp1252(std::string_view utf8);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

// The number of characters in a UTF-8 text, as the fixed-width fields count them.
std::size_t Utf8Length(std::string_view utf8);

} // namespace qc
