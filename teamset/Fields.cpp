/*
 * Writes and reads the comma-separated lines of a team set. AppendFields checks each field with
 * NeedsQuotes and, where it is needed, passes the field through AppendQuoted, which doubles quotes
 * and backslashes and writes control bytes, C1 characters and bytes outside valid UTF-8 as \xHH.
 * FieldsOf undoes exactly those escapes and checks where quotes stand. NeedsQuotes and
 * AppendQuoted both call Utf8SequenceAt, so the test for quoting and the quoting itself judge
 * UTF-8 validity the same way.
 */
#include "teamset/Fields.h"

namespace qc {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// Covers the C0 controls, tab, CR and LF among them, plus DEL; C1 controls take two bytes in UTF-8
// and are caught by IsC1At instead.
bool IsControlByte(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// A C1 control character, U+0080 to U+009F, as UTF-8: 0xC2 then 0x80 to 0x9F.
bool IsC1At(std::string_view text, std::size_t at) {
    // The second byte is read only after the length check shows it exists, so a lone 0xC2 at the
    // end gives false here and is left to Utf8SequenceAt. Requires at < text.size().
    return static_cast<unsigned char>(text[at]) == 0xC2 && at + 1 < text.size() &&
           static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[at + 1]) <= 0x9F;
}

bool NeedsQuotes(std::string_view text) {
    // An empty field stays bare, so it is written as nothing between two commas and reads back as
    // empty.
    if (text.empty())
        return false;
    if (text.front() == ' ' || text.back() == ' ')
        return true;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Control bytes must be tested here, because Utf8SequenceAt returns 1 for any byte below
        // 0x80 and would pass them as valid.
        if (c == ',' || c == '"' || c == '\\' || IsControlByte(c))
            return true;
        const std::size_t length = Utf8SequenceAt(text, i);
        // C1 characters are valid UTF-8, so they need their own check to be quoted; a zero length,
        // meaning an invalid byte, also forces quotes.
        if (length == 0 || IsC1At(text, i))
            return true;
        // Stepping by whole sequences keeps continuation bytes from being tested as if they were
        // lead bytes.
        i += length;
    }
    return false;
}

void AppendEscapedByte(std::string& out, unsigned char c) {
    out += "\\x";
    // The high nibble comes first, so 0x1B becomes \x1b in lower case.
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"') {
            out += "\"\"";
            ++i;
        } else if (c == '\\') {
            out += "\\\\";
            ++i;
        } else if (IsControlByte(c)) {
            AppendEscapedByte(out, c);
            ++i;
        } else if (IsC1At(text, i)) {
            AppendEscapedByte(out, c);
            AppendEscapedByte(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else if (const std::size_t length = Utf8SequenceAt(text, i); length == 0) {
            AppendEscapedByte(out, c);
            ++i;
        } else {
            // Valid sequences are copied unchanged, which keeps the file UTF-8.
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

// Upper case is accepted too, though the writer emits only lower case; -1 becomes an escape error
// in FieldsOf.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Precondition: at < text.size(). The code point is decoded only to reject overlong and
// out-of-range forms. For example, E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is at least
// 0x800 and not a surrogate, so the result is 3.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    char32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms; lead bytes
    // from 0xF5 up would lie beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text gives 0 before any byte past the end is read.
    if (at + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        // Every following byte must have the form 10xxxxxx.
        if ((next & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (next & 0x3F);
    }
    if ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return length;
}

void AppendFields(std::string& out, std::span<const std::string_view> fields) {
    // Fields are joined by commas with none after the last one; an empty span writes just the LF.
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0)
            out += ',';
        if (NeedsQuotes(fields[f]))
            AppendQuoted(out, fields[f]);
        else
            out.append(fields[f]);
    }
    out += '\n';
}

void AppendFields(std::string& out, std::initializer_list<std::string_view> fields) {
    AppendFields(out, std::span<const std::string_view>(fields.begin(), fields.size()));
}

Result<std::vector<std::string>> FieldsOf(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    for (;;) {
        // The prefix is rebuilt on each pass, so an error names the field being read, counting
        // from 1.
        const std::string at = "field " + std::to_string(fields.size() + 1) + ": ";
        std::string field;
        // Only a quote as the first character opens a quoted field; a quote anywhere else in a
        // field is refused below.
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size())
                    return Error{"", at + "the quote that opens it is never closed"};
                const char c = line[i];
                if (c == '"') {
                    // Inside quotes a doubled quote stands for one quote, and a single quote
                    // closes the field.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                // Any other byte, including a raw comma or control byte, is taken as it stands
                // inside quotes.
                if (c != '\\') {
                    field += c;
                    ++i;
                    continue;
                }
                if (i + 1 < line.size() && line[i + 1] == '\\') {
                    field += '\\';
                    i += 2;
                    continue;
                }
                // \xHH needs three more characters, so i + 3 must lie inside the line. For
                // example, \x0a gives 0 << 4 | 10, a LF byte.
                const int high =
                    i + 3 < line.size() && line[i + 1] == 'x' ? HexDigit(line[i + 2]) : -1;
                const int low = high >= 0 ? HexDigit(line[i + 3]) : -1;
                if (low < 0)
                    return Error{"", at + "a backslash in quotes stands for itself as \\\\ or for "
                                          "a byte as \\x and two hexadecimal digits"};
                field += static_cast<char>(high << 4 | low);
                i += 4;
            }
            // Only the end of the line or a comma may follow the closing quote, so "a"b is
            // refused.
            if (i < line.size() && line[i] != ',')
                return Error{"", at + "the closing quote is followed by more than a comma"};
        } else {
            // For the last field find returns npos, and min clamps it to the line's end.
            const std::size_t end = std::min(line.find(',', i), line.size());
            const std::string_view bare = line.substr(i, end - i);
            if (bare.find('"') != std::string_view::npos)
                return Error{"", at + "a quote stands only around a whole field"};
            field.assign(bare);
            i = end;
        }
        fields.push_back(std::move(field));
        // A trailing comma goes round once more and yields an empty last field, so "a," reads as
        // two fields and an empty line as one empty field.
        if (i >= line.size())
            return fields;
        ++i; // the comma
    }
}

} // namespace qc
