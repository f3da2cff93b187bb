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

// The number of characters in a UTF-8 text, as the fixed-width fields count them.
std::size_t Utf8Length(std::string_view utf8);

} // namespace qc
