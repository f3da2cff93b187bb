/*
 * Reads and writes the small CSV files of the rules. ParseCsvRows caps the size, drops a
 * byte-order mark and hands the text to a one-use Parser, which feeds libcsv in 64 KiB pieces.
 * libcsv calls OnField for each cell and OnRow at each line end; these check each cell, collect
 * cells into numbered rows and keep only the first failure, which then silences later callbacks.
 * ReadCsvRows reads a file in the same pieces before parsing it. AppendCsvRow writes the form the
 * parser reads back, quoting what the parser would otherwise split or trim and marking
 * formula-like cells.
 */
#include "rules/CsvRows.h"

#include "pool/FileIo.h"

#include <csv.h>

#include <algorithm>
#include <cstdio>

namespace qc {
namespace {

constexpr std::size_t kPiece = 1 << 16;

// Where the first byte that is not strict UTF-8 (no overlong forms, no surrogates, nothing
// beyond U+10FFFF) stands in the text; npos when there is none.
std::size_t FirstMalformed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        int need = 0;
        char32_t min = 0;
        char32_t value = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0)
            need = 1, min = 0x80, value = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            need = 2, min = 0x800, value = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            need = 3, min = 0x10000, value = c & 0x07;
        else
            return i;
        // The sequence needs `need` bytes after the lead byte; a text that ends sooner, such as
        // "\xE2\x82" (size 2, need 2), is malformed at its lead byte.
        if (text.size() - i <= static_cast<std::size_t>(need))
            return i;
        for (int k = 1; k <= need; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            value = (value << 6) | (next & 0x3F);
        }
        // Overlong forms decode below their minimum: "\xC0\x80" gives 0, under 0x80, so it is
        // refused.
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return i;
        i += need + 1;
    }
    return std::string_view::npos;
}

// The separator the first row uses most, quoted text left out; a comma when it uses none.
char SeparatorOf(std::string_view text) {
    std::size_t comma = 0;
    std::size_t semicolon = 0;
    std::size_t tab = 0;
    bool quoted = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n') {
            // Line ends before any separator are passed over, so blank lines ahead of the first
            // row don't settle the choice.
            if (comma + semicolon + tab > 0)
                break;
        } else if (c == ',')
            ++comma;
        else if (c == ';')
            ++semicolon;
        else if (c == '\t')
            ++tab;
    }
    // Ties go to the comma over the others and to the semicolon over the tab: two semicolons and
    // two tabs with no comma give ';'.
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

bool StartsLikeAFormula(std::string_view text) {
    // Leading apostrophes are skipped, so "'=x" also counts; the writer then makes it "''=x", and
    // the reader strips one back to "'=x".
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

std::string RowText(int row) {
    return "Row " + std::to_string(row) + ": ";
}

class Parser {
public:
    Parser() = default;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    // libcsv is freed only once csv_init has succeeded, which is what started_ records.
    ~Parser() {
        if (started_)
            csv_free(&parser_);
    }

    Result<std::vector<CsvRow>> Parse(std::string_view text) {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            return Error{"", "not enough memory to read the file"};
        started_ = true;
        csv_set_delim(&parser_, static_cast<unsigned char>(SeparatorOf(text)));
        // Only spaces are trimmed around unquoted cells, since a tab may be the separator.
        csv_set_space_func(&parser_, [](unsigned char c) { return c == ' ' ? 1 : 0; });
        bool parsed = true;
        for (std::size_t at = 0; at < text.size() && parsed && !failure_; at += kPiece) {
            const std::size_t want = std::min(kPiece, text.size() - at);
            parsed = csv_parse(&parser_, text.data() + at, want, OnField, OnRow, this) == want;
            // A cell is refused as soon as it passes its bound, not once it ends.
            if (parser_.entry_pos > CsvRowsMaxCellBytes)
                FailCellTooLong();
        }
        if (parsed && !failure_)
            parsed = csv_fini(&parser_, OnField, OnRow, this) == 0;
        if (failure_)
            return *failure_;
        if (!parsed) {
            const int error = csv_error(&parser_);
            if (error == CSV_ENOMEM || error == CSV_ETOOBIG)
                return Error{"", "not enough memory to read the file"};
            // row_ counts finished rows, so row_ + 1 is the row being read when the quote went
            // wrong.
            return Error{"", RowText(row_ + 1) +
                                 "a quote is out of place (a quoted cell must be quoted whole, "
                                 "with any quote inside it doubled)"};
        }
        return std::move(rows_);
    }

private:
    static void OnField(void* data, std::size_t size, void* self) {
        auto& parser = *static_cast<Parser*>(self);
        if (!parser.failure_)
            parser.TakeField(std::string_view(static_cast<const char*>(data), size));
    }

    void TakeField(std::string_view field) {
        if (field.size() > CsvRowsMaxCellBytes)
            return FailCellTooLong();
        if (field.find('\0') != std::string_view::npos)
            return Fail(RowText(row_ + 1) +
                        "a cell holds a NUL character: this is no text file (or it is UTF-16, "
                        "which this file is never written in)");
        if (const std::size_t bad = FirstMalformed(field); bad != std::string_view::npos) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(field[bad]));
            return Fail(RowText(row_ + 1) + "the byte " + byte +
                        " is not UTF-8; save the file as UTF-8 text");
        }
        // Only the first of several apostrophes is removed, mirroring the single one AppendCsvRow
        // adds.
        if (!field.empty() && field.front() == '\'' && StartsLikeAFormula(field))
            field.remove_prefix(1);
        cells_.emplace_back(field);
    }

    static void OnRow(int terminator, void* self) {
        auto& parser = *static_cast<Parser*>(self);
        // Every line end is reported, so that blank lines count as a spreadsheet's rows;
        // the LF of a CR LF only ends the row that the CR ended.
        const bool secondHalf = parser.cells_.empty() && terminator == '\n' && parser.afterCr_;
        parser.afterCr_ = terminator == '\r';
        if (secondHalf || parser.failure_)
            return;
        // Blank rows are numbered but not kept, so later rows keep the numbers a spreadsheet
        // shows.
        ++parser.row_;
        const bool blank = std::all_of(parser.cells_.begin(), parser.cells_.end(),
                                       [](const std::string& cell) { return cell.empty(); });
        if (!blank)
            parser.rows_.push_back({parser.row_, std::move(parser.cells_)});
        // The cells were moved from, which leaves the vector in a valid but unspecified state;
        // clearing it makes sure the next row starts empty.
        parser.cells_.clear();
    }

    void FailCellTooLong() {
        Fail(RowText(row_ + 1) + "a cell holds more than " + std::to_string(CsvRowsMaxCellBytes) +
             " bytes, which no cell of this file needs");
    }
    // Only the first failure is kept, so the message names the earliest row that went wrong.
    void Fail(std::string reason) {
        if (!failure_)
            failure_ = Error{"", std::move(reason)};
    }

    csv_parser parser_{};
    bool started_ = false;
    bool afterCr_ = false;
    int row_ = 0;
    std::vector<std::string> cells_;
    std::vector<CsvRow> rows_;
    std::optional<Error> failure_;
};

} // namespace

Result<std::vector<CsvRow>> ParseCsvRows(std::string_view bytes) {
    if (bytes.size() > CsvRowsMaxFileBytes)
        return Error{"", "the file holds more than " + std::to_string(CsvRowsMaxFileBytes >> 20) +
                             " MB, which no file of this kind needs"};
    if (bytes.substr(0, CsvUtf8Bom.size()) == CsvUtf8Bom)
        bytes.remove_prefix(CsvUtf8Bom.size());
    return Parser().Parse(bytes);
}

Result<std::optional<std::vector<CsvRow>>> ReadCsvRows(const std::string& path) {
    auto opened = OpenRegularForReading(path, IfMissing::GiveNothing);
    if (!opened)
        return opened.error();
    // A missing file comes back unopened, not as an error, and is returned as no rows.
    if (!opened->IsOpen())
        return std::optional<std::vector<CsvRow>>();
    // Read up to one byte past the bound, which tells a file that is too large whatever
    // its size said when it was opened.
    std::string bytes;
    for (;;) {
        const std::size_t at = bytes.size();
        // The buffer grows a piece at a time and shrinks back to the bytes actually read.
        bytes.resize(at + kPiece);
        auto got = ReadFull(opened->Get(), bytes.data() + at, kPiece, path);
        if (!got)
            return got.error();
        bytes.resize(at + *got);
        // A short read means end of file. Stopping just past the bound leaves the size check in
        // ParseCsvRows to refuse the file.
        if (*got < kPiece || bytes.size() > CsvRowsMaxFileBytes)
            break;
    }
    auto rows = ParseCsvRows(bytes);
    if (!rows)
        return Error{path, rows.error().reason};
    return std::optional<std::vector<CsvRow>>(std::move(*rows));
}

void AppendCsvRow(std::string& out, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        const std::string& text = cells[i];
        const std::string marked = StartsLikeAFormula(text) ? "'" + text : text;
        const bool needsQuotes =
            marked.find_first_of(",\"\r\n;\t") != std::string::npos ||
            (!marked.empty() && (marked.front() == ' ' || marked.back() == ' '));
        if (!needsQuotes) {
            out += marked;
            continue;
        }
        out += '"';
        for (const char c : marked) {
            // Quotes inside are doubled: say "hi" becomes "say ""hi""" once wrapped.
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

} // namespace qc
