#pragma once

#include "pool/Result.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

// The lines of a team set file: fields separated by commas, one line a fact, LF at its end.
//
// A field is written bare when it holds no comma, quote or backslash, no control
// character (U+0000 to U+001F, U+007F to U+009F) and no space at either end; any other
// field is written in double quotes, where a quote is doubled, a backslash is "\\" and a
// control character, or a byte that is not UTF-8 (a path may hold one), is "\xHH" for each
// of its bytes. So every field, whatever it holds, stays on its line, the file is UTF-8
// throughout, and a label with a comma reads as a spreadsheet user expects ("Lee, Ann").
// An empty field is written bare: nothing between two commas.
//
// Reading takes a bare field as it stands, but for a quote, which stands only around a
// quoted field; in quotes, only the three escapes above.

// The line of these fields, LF at its end, appended to `out`.
void AppendFields(std::string& out, std::span<const std::string_view> fields);
void AppendFields(std::string& out, std::initializer_list<std::string_view> fields);

// The fields of one line (without its line end). Refused with the reason, naming the field
// by its place ("field 3: ..."): a quote out of place, an escape of another kind.
Result<std::vector<std::string>> FieldsOf(std::string_view line);

// The length of the UTF-8 sequence that starts at `at`, or 0 where none does (a byte that
// is no lead byte, a sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at);

} // namespace qc
