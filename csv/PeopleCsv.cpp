#include "csv/PeopleCsv.h"

#include "editors/AttributeEditor.h"
#include "editors/EditorText.h"
#include "editors/ProfileEditor.h"
#include "pool/AtomicFile.h"
#include "pool/Cp1252.h"
#include "pool/FileIo.h"
#include "pool/PoolFile.h"
#include "pool/PoolState.h"

#include <csv.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace qc {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBom16Le = "\xFF\xFE";
constexpr std::string_view kBom16Be = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;
// How an ignored column without a name is listed: "(unnamed column 3)".
constexpr std::string_view kUnnamed = "(unnamed column ";

// The pieces the bytes are read, decoded and parsed in: small, so that a cell or a row
// past its bound is refused before it has taken much more memory than the bound.
constexpr std::size_t kPiece = 1 << 16;

// Strict UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF), checked piece
// by piece as the bytes come.
class Utf8Check {
public:
    // Where in `text` the first malformed sequence starts, npos when all is well so far; a
    // sequence begun in an earlier piece that breaks here is placed at 0.
    std::size_t Feed(std::string_view text) {
        leadHere_ = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (need_ > 0) {
                if ((c & 0xC0) != 0x80)
                    return Lead();
                value_ = (value_ << 6) | (c & 0x3F);
                if (--need_ == 0 &&
                    (value_ < min_ || value_ > 0x10FFFF || (value_ >= 0xD800 && value_ <= 0xDFFF)))
                    return Lead();
                continue;
            }
            if (c < 0x80)
                continue;
            lead_ = i;
            leadHere_ = true;
            if ((c & 0xE0) == 0xC0)
                need_ = 1, min_ = 0x80, value_ = c & 0x1F;
            else if ((c & 0xF0) == 0xE0)
                need_ = 2, min_ = 0x800, value_ = c & 0x0F;
            else if ((c & 0xF8) == 0xF0)
                need_ = 3, min_ = 0x10000, value_ = c & 0x07;
            else
                return i;
        }
        return std::string_view::npos;
    }

    // True when the text so far ends between characters.
    bool Whole() const { return need_ == 0; }
    // Where the character left unfinished by the last piece starts in it.
    std::size_t Lead() const { return leadHere_ ? lead_ : 0; }

private:
    int need_ = 0;
    char32_t min_ = 0;
    char32_t value_ = 0;
    std::size_t lead_ = 0;
    bool leadHere_ = false;
};

// Where the first byte that is not UTF-8 stands in a whole text; npos when there is none.
std::size_t FirstMalformed(std::string_view text) {
    Utf8Check check;
    const std::size_t bad = check.Feed(text);
    if (bad != std::string_view::npos || check.Whole())
        return bad;
    return check.Lead();
}

// How a file's bytes are text. A byte-order mark says it; without one, UTF-8 when every
// byte is, else the old code page, which is what spreadsheets on Windows save.
enum class Encoding { Utf8, Utf8AfterBom, Utf16Le, Utf16Be, Cp1252 };

// Turns the file's bytes into UTF-8, piece by piece. A UTF-16 unit that is no character
// (a lone surrogate, a last odd byte) becomes U+FFFD, which no field of a pool holds, so
// that it is refused where it stands unless its column is ignored.
class Decoder {
public:
    explicit Decoder(Encoding encoding) : encoding_(encoding) {}

    void Decode(std::string_view bytes, std::string& out) {
        switch (encoding_) {
        case Encoding::Utf8:
        case Encoding::Utf8AfterBom:
            out.append(bytes);
            return;
        case Encoding::Cp1252:
            out += Cp1252ToUtf8(bytes);
            return;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            for (const char byte : bytes) {
                if (odd_ < 0) {
                    odd_ = static_cast<unsigned char>(byte);
                    continue;
                }
                const auto second = static_cast<unsigned char>(byte);
                const auto first = static_cast<char32_t>(odd_);
                const char32_t unit =
                    encoding_ == Encoding::Utf16Le ? (second << 8) | first : (first << 8) | second;
                odd_ = -1;
                Unit(unit, out);
            }
            return;
        }
    }

    void Finish(std::string& out) {
        if (high_ || odd_ >= 0)
            AppendUtf8(out, kReplacement);
        high_ = 0;
        odd_ = -1;
    }

private:
    void Unit(char32_t unit, std::string& out) {
        const bool isHigh = unit >= 0xD800 && unit <= 0xDBFF;
        const bool isLow = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high_ && isLow) {
            AppendUtf8(out, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
            high_ = 0;
            return;
        }
        if (high_)
            AppendUtf8(out, kReplacement);
        high_ = 0;
        if (isHigh)
            high_ = unit;
        else
            AppendUtf8(out, isLow ? kReplacement : unit);
    }

    Encoding encoding_;
    int odd_ = -1;      // the first byte of a unit whose second is to come, or -1
    char32_t high_ = 0; // a high surrogate waiting for its low one
};

// The separator the header row uses most, quoted text left out; a comma when it uses none.
// Nothing while `text` may not yet hold the header's end and more is to come.
std::optional<char> SeparatorOf(std::string_view text, bool more) {
    std::size_t comma = 0;
    std::size_t semicolon = 0;
    std::size_t tab = 0;
    bool quoted = false;
    bool ended = false;
    for (const char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n') {
            // Blank lines before the header do not end it.
            if ((ended = comma + semicolon + tab > 0))
                break;
        } else if (c == ',')
            ++comma;
        else if (c == ';')
            ++semicolon;
        else if (c == '\t')
            ++tab;
    }
    if (!ended && more)
        return std::nullopt;
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
}

// A cell that a spreadsheet would take for a formula starts with one of these; the
// export puts an apostrophe before it, as a spreadsheet's own mark for text.
bool StartsLikeAFormula(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

// The cell as the file gives it, without the apostrophe the export put before it.
std::string_view WithoutFormulaMark(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && StartsLikeAFormula(cell))
        cell.remove_prefix(1);
    return cell;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool IsDefined(const AttributeRecord& attribute) {
    return attribute.Name.Text() != UndefinedAttributeName;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// "Row 4, column "Drive": ", as every refusal starts.
std::string At(int row, std::string_view column) {
    return "Row " + std::to_string(row) + ", column " + Quoted(column) + ": ";
}

// What a header cell picks.
struct Column {
    enum class Kind { Ignored, LastName, FirstName, Position, Notes, Own, Compat };
    Kind kind = Kind::Ignored;
    int attribute = 0;
    std::string name; // as the file spells it
};

// "0 to 3": the numbers of a scale.
std::string ScaleRange(Scale scale) {
    const auto levels = LevelTexts(scale);
    return std::to_string(levels.back().value) + " to " + std::to_string(levels.front().value);
}

// "None, Slight(ly), Moderate(ly), Extreme(ly) or 0 to 3": the scale lowest first.
std::string LevelChoices(Scale scale) {
    const auto levels = LevelTexts(scale);
    std::string words;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!words.empty())
            words += ", ";
        words += it->text;
    }
    return words + " or " + ScaleRange(scale);
}

// What a level's cell gives.
struct LevelRead {
    enum class Kind {
        Level,    // a word of the scale or a number on it
        OffScale, // a number off the scale that a pool's level holds all the same
        TooFar,   // a whole number no 16-bit level can hold
        NoLevel,  // neither a word nor a whole number
    };
    Kind kind = Kind::NoLevel;
    int value = 0;
};

// A level as the editor's word in any case, "Extreme" or "Extremely" for "Extreme(ly)",
// or a whole number, with or without its sign.
LevelRead ReadLevel(Scale scale, std::string_view text) {
    const std::string lower = Lower(text);
    for (const LevelText& level : LevelTexts(scale)) {
        const std::string word = Lower(level.text);
        if (lower == word)
            return {LevelRead::Kind::Level, level.value};
        const std::size_t ly = word.find("(ly)");
        if (ly != std::string::npos &&
            (lower == word.substr(0, ly) || lower == word.substr(0, ly) + "ly"))
            return {LevelRead::Kind::Level, level.value};
    }
    std::string_view digits = text;
    const bool plus = !digits.empty() && digits.front() == '+';
    if (plus)
        digits.remove_prefix(1);
    const std::string_view magnitude =
        !plus && !digits.empty() && digits.front() == '-' ? digits.substr(1) : digits;
    if (magnitude.empty() || magnitude.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() ||
        value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return {LevelRead::Kind::TooFar, 0};
    const int level = static_cast<int>(value);
    return {TextOfLevel(scale, level) ? LevelRead::Kind::Level : LevelRead::Kind::OffScale, level};
}

// Line breaks as the editor's box holds them: LF alone.
std::string ShownBreaks(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            shown += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

// 65536 as "65,536".
std::string Thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (std::size_t k = digits.size(); k > 3; k -= 3)
        digits.insert(k - 3, ",");
    return digits;
}

// The start of a text to be cut, as much as anyone reads of it in a list of what was cut,
// so that a file of long notes does not keep them twice.
std::string CutText(std::string_view text) {
    if (text.size() <= CsvCutTextBytes)
        return std::string(text);
    std::size_t end = CsvCutTextBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end));
}

class Reader {
public:
    Reader(const AttributeTable& attributes, bool strictUtf8)
        : attributes_(attributes), strictUtf8_(strictUtf8) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (started_)
            csv_free(&parser_);
    }

    // Starts a file whose separator is known.
    void Start(char separator) {
        if (csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            return Fail("not enough memory to read the file");
        started_ = true;
        csv_set_delim(&parser_, static_cast<unsigned char>(separator));
        // The field buffer grows a piece at a time rather than by libcsv's 128 bytes, which
        // would copy a long cell over and over.
        csv_set_blk_size(&parser_, kPiece);
        // Only spaces around an unquoted field are dropped: a tab may be the separator.
        csv_set_space_func(&parser_, [](unsigned char c) { return c == ' ' ? 1 : 0; });
    }

    // Parses the next piece of the text; false once the file is refused.
    bool Feed(std::string_view text) {
        for (std::size_t at = 0; at < text.size() && Going();) {
            const std::size_t want = std::min(kPiece, text.size() - at);
            if (csv_parse(&parser_, text.data() + at, want, OnField, OnRow, this) != want)
                parsed_ = false;
            at += want;
            // The field being read is refused as soon as it passes the bound, not when it
            // ends, which may be never.
            if (parser_.entry_pos > CsvMaxCellBytes)
                FailCellTooLong(fields_.size() + extraFields_);
            else if (rowBytes_ + parser_.entry_pos > CsvMaxRowBytes)
                FailRowTooLong();
        }
        return Going();
    }

    Result<CsvImport> Finish() {
        if (Going())
            (void)csv_fini(&parser_, OnField, OnRow, this);
        if (failure_)
            return *failure_;
        const int parseError = csv_error(&parser_);
        if (parseError == CSV_ENOMEM || parseError == CSV_ETOOBIG)
            return Error{"", "not enough memory to read the file"};
        if (parseError != CSV_SUCCESS)
            return Error{"", "Row " + std::to_string(row_ + 1) +
                                 ": a quote is out of place (a quoted field must be quoted "
                                 "whole, with any quote inside it doubled)."};
        if (!haveHeader_)
            return Error{"", "Row 1: there is no header row: the file is empty."};
        return std::move(done_);
    }

private:
    bool Going() const { return started_ && parsed_ && !failure_; }

    static void OnField(void* data, std::size_t size, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        if (!reader.failure_)
            reader.TakeField(std::string_view(static_cast<const char*>(data), size));
    }

    void TakeField(std::string_view field) {
        const std::size_t index = fields_.size() + extraFields_;
        rowBytes_ += field.size() + 1;
        if (field.size() > CsvMaxCellBytes)
            return FailCellTooLong(index);
        if (rowBytes_ > CsvMaxRowBytes)
            return FailRowTooLong();
        // No text of a spreadsheet holds one, and a pool would read it as the end of its
        // field; a file of them is UTF-16 read as bytes.
        if (field.find('\0') != std::string_view::npos)
            return Fail(RowAndColumn(index) + "the cell holds a NUL character; is the file "
                                              "UTF-16 without its byte-order mark?");
        if (strictUtf8_)
            if (const std::size_t bad = FirstMalformed(field); bad != std::string_view::npos) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(field[bad]));
                return Fail(RowAndColumn(index) + "the byte " + byte +
                            " is not UTF-8, though the file starts with the UTF-8 byte-order "
                            "mark; save the file as UTF-8 throughout, or in one code page "
                            "without the mark.");
            }
        // A row with more fields than the header is refused when it ends, telling how many
        // it has; what the extra fields hold is of no use.
        if (haveHeader_ && fields_.size() >= columns_.size())
            ++extraFields_;
        else
            fields_.emplace_back(WithoutFormulaMark(field));
    }

    static void OnRow(int terminator, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        // Every line end is reported, so that blank lines count as the spreadsheet's rows;
        // the LF of a CR LF only ends the row that the CR ended.
        const bool secondHalf = reader.fields_.empty() && terminator == '\n' && reader.afterCr_;
        reader.afterCr_ = terminator == '\r';
        if (secondHalf || reader.failure_)
            return;
        ++reader.row_;
        if (!reader.fields_.empty()) {
            if (reader.haveHeader_)
                reader.TakeRow();
            else
                reader.TakeHeader();
        }
        reader.fields_.clear();
        reader.extraFields_ = 0;
        reader.rowBytes_ = 0;
    }

    // "Row 4, column "Drive": " for the field at `index` of the row being read, the
    // column's number where the header gives it no name.
    std::string RowAndColumn(std::size_t index) const {
        const int row = row_ + 1;
        if (haveHeader_ && index < columns_.size() && !columns_[index].name.empty())
            return At(row, columns_[index].name);
        return "Row " + std::to_string(row) + ", column " + std::to_string(index + 1) + ": ";
    }

    void FailCellTooLong(std::size_t index) {
        Fail(RowAndColumn(index) + "the cell holds more than " + Thousands(CsvMaxCellBytes) +
             " bytes, far more than any field of a pool can hold.");
    }

    void FailRowTooLong() {
        Fail("Row " + std::to_string(row_ + 1) + ": the row holds more than " +
             Thousands(CsvMaxRowBytes) + " bytes, far more than a person of a pool can hold.");
    }

    void Fail(std::string reason) {
        if (!failure_)
            failure_ = Error{"", std::move(reason)};
    }

    void TakeHeader() {
        haveHeader_ = true;
        std::map<std::string, Column> known;
        known[Lower(CsvLastName)] = {Column::Kind::LastName, 0, {}};
        known[Lower(CsvFirstName)] = {Column::Kind::FirstName, 0, {}};
        known[Lower(CsvPosition)] = {Column::Kind::Position, 0, {}};
        known[Lower(CsvNotes)] = {Column::Kind::Notes, 0, {}};
        for (int a = 0; a < AttributeCount; ++a) {
            if (!IsDefined(attributes_[a]))
                continue;
            const std::string name = Lower(attributes_[a].Name.Text());
            known.try_emplace(name, Column{Column::Kind::Own, a, {}});
            known.try_emplace(name + CsvCompatibilitySuffix, Column{Column::Kind::Compat, a, {}});
        }
        std::map<std::string, bool> seen;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const std::string name(TrimSpaces(fields_[i]));
            const auto found = known.find(Lower(name));
            Column column = found == known.end() ? Column{} : found->second;
            column.name = name;
            if (column.kind == Column::Kind::Ignored) {
                done_.IgnoredColumns.push_back(
                    name.empty() ? std::string(kUnnamed) + std::to_string(i + 1) + ")" : name);
            } else if (seen[Lower(name)]) {
                return Fail(At(row_, name) + "the column is named twice in the header.");
            }
            seen[Lower(name)] = true;
            columns_.push_back(std::move(column));
        }
    }

    // A text for a name or position field: one line of characters the pool can hold.
    bool Holdable(const Column& column, const std::string& text, bool oneLine) {
        const Cp1252Kept kept = KeepCp1252(text);
        if (!kept.firstLeftOut.empty()) {
            Fail(At(row_, column.name) + "the character " + Quoted(kept.firstLeftOut) +
                 " cannot be stored (the pool holds the characters of Windows-1252 only).");
            return false;
        }
        if (oneLine && text.find_first_of("\r\n") != std::string::npos) {
            Fail(At(row_, column.name) + "a line break cannot be stored in this field.");
            return false;
        }
        return true;
    }

    template <std::size_t N>
    void StoreLine(FixedText<N>& field, const Column& column, std::string_view text) {
        if (Utf8Length(text) > N)
            done_.Cuts.push_back({row_, column.name, CutText(text)});
        field.Store(text);
    }

    void TakeRow() {
        if (extraFields_ > 0)
            return Fail("Row " + std::to_string(row_) + ", column " +
                        std::to_string(columns_.size() + 1) + ": the row has " +
                        std::to_string(columns_.size() + extraFields_) +
                        " fields but the header names only " + std::to_string(columns_.size()) +
                        " columns.");
        // A row of empty fields is what spreadsheets leave below the data: nobody.
        if (std::all_of(fields_.begin(), fields_.end(),
                        [](const std::string& f) { return TrimSpaces(f).empty(); }))
            return;
        if (done_.Records.size() >= static_cast<std::size_t>(MaxPoolRecords))
            return Fail("Row " + std::to_string(row_) + ": the file holds more than " +
                        std::to_string(MaxPoolRecords) + " people, the most a pool may hold.");

        // As the profile editor saves a new profile: the four texts stored, every
        // attribute at its default for new profiles, then what the row gives.
        ProfileRecord r;
        std::string last;
        std::string first;
        std::string position;
        std::string notes;
        for (int a = 0; a < AttributeCount; ++a) {
            const AttributeRecord& attribute = attributes_[a];
            if (TextOfLevel(Scale::Importance, attribute.OwnLevelDefault))
                r.OwnLevels[a] = attribute.OwnLevelDefault;
            if (TextOfLevel(Scale::Compatibility, attribute.CompatibilityDefault))
                r.CompatLevels[a] = attribute.CompatibilityDefault;
        }
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const Column& column = columns_[i];
            const std::string& field = fields_[i];
            switch (column.kind) {
            case Column::Kind::Ignored:
                break;
            case Column::Kind::LastName:
            case Column::Kind::FirstName:
            case Column::Kind::Position:
            case Column::Kind::Notes: {
                const bool oneLine = column.kind != Column::Kind::Notes;
                if (!Holdable(column, field, oneLine))
                    return;
                std::string& text = column.kind == Column::Kind::LastName    ? last
                                    : column.kind == Column::Kind::FirstName ? first
                                    : column.kind == Column::Kind::Position  ? position
                                                                             : notes;
                text = field;
                break;
            }
            case Column::Kind::Own:
            case Column::Kind::Compat: {
                const std::string_view text = TrimSpaces(field);
                if (text.empty())
                    break; // an empty cell keeps the default, as a missing column does
                const Scale scale =
                    column.kind == Column::Kind::Own ? Scale::Importance : Scale::Compatibility;
                const LevelRead level = ReadLevel(scale, text);
                if (level.kind == LevelRead::Kind::NoLevel)
                    return Fail(At(row_, column.name) + Quoted(text) + " is not a level (" +
                                LevelChoices(scale) + ").");
                if (level.kind == LevelRead::Kind::TooFar)
                    return Fail(At(row_, column.name) + Quoted(text) +
                                " is beyond any level a pool can hold (-32768 to 32767).");
                // Kept as the pool file would hold it, so that what an export wrote reads
                // back the same; the user is told.
                if (level.kind == LevelRead::Kind::OffScale)
                    done_.OffScale.push_back(
                        {row_, column.name, level.value, column.kind == Column::Kind::Compat});
                auto& levels = column.kind == Column::Kind::Own ? r.OwnLevels : r.CompatLevels;
                levels[column.attribute] = static_cast<std::int16_t>(level.value);
                break;
            }
            }
        }
        const auto nameOf = [&](Column::Kind kind, const char* fallback) {
            for (const Column& column : columns_)
                if (column.kind == kind)
                    return column;
            return Column{kind, 0, fallback};
        };
        StoreLine(r.FirstName, nameOf(Column::Kind::FirstName, CsvFirstName), TrimSpaces(first));
        StoreLine(r.LastName, nameOf(Column::Kind::LastName, CsvLastName), TrimSpaces(last));
        // The editor's placeholder for "no position" is stored as none.
        const std::string_view held = TrimSpaces(position);
        StoreLine(r.Position, nameOf(Column::Kind::Position, CsvPosition),
                  held == NewPositionText ? std::string_view() : held);
        const std::string shown(TrimSpaces(ShownBreaks(notes)));
        const std::string fitted = FitShownText(shown, decltype(r.Notes)::Width);
        if (fitted.size() < shown.size())
            done_.Cuts.push_back(
                {row_, nameOf(Column::Kind::Notes, CsvNotes).name, CutText(shown)});
        r.Notes.Store(StoredText(fitted));
        SetProfileFlags(r);
        if (!r.Occupied())
            return Fail("Row " + std::to_string(row_) + ", columns " + Quoted(CsvLastName) + ", " +
                        Quoted(CsvFirstName) + " and " + Quoted(CsvPosition) +
                        ": all three are empty, and a person needs at least one of them.");
        done_.Records.push_back(r);
    }

    const AttributeTable& attributes_;
    const bool strictUtf8_;
    csv_parser parser_{};
    bool started_ = false;
    bool parsed_ = true; // false once libcsv stopped at a quote out of place
    std::vector<Column> columns_;
    std::vector<std::string> fields_;
    std::size_t extraFields_ = 0; // fields past the header's columns, counted only
    std::size_t rowBytes_ = 0;    // of the row being read, one separator a field
    int row_ = 0;
    bool afterCr_ = false;
    bool haveHeader_ = false;
    std::optional<Error> failure_;
    CsvImport done_;
};

// One CSV field, quoted by libcsv when the field needs it: a separator, a quote, a line
// break, or spaces at either end that a reader would drop. A text that a spreadsheet would
// take for a formula gets an apostrophe before it, which the reader takes off again.
void AppendField(std::string& out, std::string_view text) {
    // A spreadsheet that opens the file shows the text and evaluates nothing.
    const std::string marked = StartsLikeAFormula(text) ? "'" + std::string(text) : std::string();
    const std::string_view field = marked.empty() ? text : marked;
    const bool needsQuotes = field.find_first_of(",\"\r\n;\t") != std::string_view::npos ||
                             (!field.empty() && (field.front() == ' ' || field.back() == ' '));
    if (!needsQuotes) {
        out += field;
        return;
    }
    // At worst every character is a doubled quote, plus the two around.
    const std::size_t room = field.size() * 2 + 2;
    const std::size_t start = out.size();
    out.resize(start + room);
    const std::size_t written = csv_write(out.data() + start, room, field.data(), field.size());
    out.resize(start + written);
}

void AppendRow(std::string& out, const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendField(out, fields[i]);
    }
    out += "\r\n";
}

std::string LevelWord(Scale scale, int value) {
    if (auto text = TextOfLevel(scale, value))
        return *text;
    return std::to_string(value);
}

// Text fields as the editor shows them; notes with the CR LF breaks CSV keeps in a field.
std::string NotesOf(const ProfileRecord& record) {
    return StoredText(ShownText(record.Notes.Text()));
}

} // namespace

namespace {

// Reads up to `room` bytes at `offset` into `into`, fewer only at the end of the file.
using ReadAt =
    std::function<Result<std::size_t>(std::uint64_t offset, char* into, std::size_t room)>;

// The encoding of a file without a byte-order mark: UTF-8 when all of it is, which takes
// one pass over the bytes before the one that parses them.
Result<Encoding, CsvFailure> GuessEncoding(const ReadAt& read, std::string& piece) {
    Utf8Check check;
    for (std::uint64_t at = 0;; at += piece.size()) {
        piece.resize(kPiece);
        auto got = read(at, piece.data(), piece.size());
        if (!got)
            return CsvFailure{got.error(), true};
        piece.resize(*got);
        if (piece.empty())
            return check.Whole() ? Encoding::Utf8 : Encoding::Cp1252;
        if (check.Feed(piece) != std::string_view::npos)
            return Encoding::Cp1252;
    }
}

Result<CsvImport, CsvFailure> ReadPeople(const ReadAt& read, const AttributeTable& attributes) {
    std::string piece(kPiece, '\0');
    auto got = read(0, piece.data(), piece.size());
    if (!got)
        return CsvFailure{got.error(), true};
    const std::string_view start(piece.data(), *got);
    Encoding encoding = Encoding::Utf8;
    std::uint64_t at = 0;
    if (start.substr(0, kBom.size()) == kBom) {
        encoding = Encoding::Utf8AfterBom, at = kBom.size();
    } else if (start.substr(0, kBom16Le.size()) == kBom16Le) {
        encoding = Encoding::Utf16Le, at = kBom16Le.size();
    } else if (start.substr(0, kBom16Be.size()) == kBom16Be) {
        encoding = Encoding::Utf16Be, at = kBom16Be.size();
    } else {
        auto guessed = GuessEncoding(read, piece);
        if (!guessed)
            return guessed.error();
        encoding = *guessed;
    }

    Decoder decoder(encoding);
    Reader reader(attributes, encoding == Encoding::Utf8AfterBom);
    // The header row is gathered until it ends, to pick the separator it uses; a header
    // longer than any row may be is parsed as far as it goes, and refused for its length.
    std::string text;
    bool started = false;
    for (bool more = true; more;) {
        piece.resize(kPiece);
        got = read(at, piece.data(), piece.size());
        if (!got)
            return CsvFailure{got.error(), true};
        piece.resize(*got);
        at += piece.size();
        more = !piece.empty();
        decoder.Decode(piece, text);
        if (!more)
            decoder.Finish(text);
        if (!started) {
            const auto separator = SeparatorOf(text, more && text.size() <= CsvMaxRowBytes);
            if (!separator)
                continue;
            reader.Start(*separator);
            started = true;
        }
        if (!reader.Feed(text))
            break;
        text.clear();
    }
    auto done = reader.Finish();
    if (!done)
        return CsvFailure{done.error(), false};
    return std::move(*done);
}

} // namespace

Result<CsvImport> ReadPeopleCsv(std::string_view bytes, const AttributeTable& attributes) {
    auto read = ReadPeople(
        [bytes](std::uint64_t offset, char* into, std::size_t room) -> Result<std::size_t> {
            const std::string_view part =
                bytes.substr(std::min<std::uint64_t>(offset, bytes.size()));
            const std::size_t n = std::min(room, part.size());
            std::copy_n(part.data(), n, into);
            return n;
        },
        attributes);
    if (!read)
        return read.error().error;
    return std::move(*read);
}

Result<CsvImport, CsvFailure> ReadPeopleCsvFile(const std::string& path,
                                                const AttributeTable& attributes) {
    constexpr const char* kReading = "Could not read the file";
    auto opened = OpenRegularForReading(path);
    if (!opened)
        return CsvFailure{Doing(kReading, opened.error()), true};
    const int fd = opened->Get();
    auto read = ReadPeople(
        [fd, &path](std::uint64_t offset, char* into, std::size_t room) {
            return PreadFull(fd, into, room, static_cast<off_t>(offset), path);
        },
        attributes);
    if (!read && read.error().unreadable)
        return CsvFailure{Doing(kReading, read.error().error), true};
    if (!read)
        return CsvFailure{Error{path, read.error().error.reason, "Could not import people from"},
                          false};
    return std::move(*read);
}

std::string PoolCsv(const ProfileTable& records, const AttributeTable& attributes) {
    std::string out(kBom);
    std::vector<std::string> fields = {CsvLastName, CsvFirstName, CsvPosition, CsvNotes};
    for (const AttributeRecord& attribute : attributes) {
        if (!IsDefined(attribute))
            continue;
        fields.push_back(attribute.Name.Text());
        fields.push_back(attribute.Name.Text() + CsvCompatibilitySuffix);
    }
    AppendRow(out, fields);
    for (const ProfileRecord& record : records) {
        // A record out of use is nobody: the Available list shows it blank, and read back
        // it would be refused as a row without a name.
        if (!record.Occupied())
            continue;
        fields = {record.LastName.Text(), record.FirstName.Text(), record.Position.Text(),
                  NotesOf(record)};
        for (int a = 0; a < AttributeCount; ++a) {
            if (!IsDefined(attributes[a]))
                continue;
            fields.push_back(LevelWord(Scale::Importance, record.OwnLevels[a]));
            fields.push_back(LevelWord(Scale::Compatibility, record.CompatLevels[a]));
        }
        AppendRow(out, fields);
    }
    return out;
}

std::string TeamsCsv(const TeamState& teams, const ProfileTable& records) {
    // The grid holds copies of the records, not their numbers: each placed person is
    // matched to the first record of the pool equal to it that no one else matched yet,
    // so that two identical records still give two numbers.
    std::unordered_map<std::string, std::vector<int>> byName;
    for (std::size_t k = 0; k < records.size(); ++k)
        byName[records[k].LastName.Text() + '\n' + records[k].FirstName.Text()].push_back(
            static_cast<int>(k));
    std::vector<bool> taken(records.size(), false);
    const auto numberOf = [&](const ProfileRecord& person) -> std::string {
        const auto found = byName.find(person.LastName.Text() + '\n' + person.FirstName.Text());
        if (found == byName.end())
            return {};
        for (const int k : found->second)
            if (!taken[k] && records[k] == person) {
                taken[k] = true;
                return std::to_string(k + 1);
            }
        return {};
    };
    std::string out(kBom);
    AppendRow(out, {"Team", "Slot", CsvLastName, CsvFirstName, CsvPosition, "Record"});
    const TeamPlaces places(teams);
    for (int t = 0; t < places.Teams(); ++t)
        for (int s = 0; s < places.Slots(); ++s) {
            const ProfileRecord& person = places.At(t, s);
            if (!person.Occupied())
                continue;
            AppendRow(out, {std::to_string(t + 1), std::to_string(s + 1), person.LastName.Text(),
                            person.FirstName.Text(), person.Position.Text(), numberOf(person)});
        }
    return out;
}

namespace {

// The rows noted for a column, the column added at the end when it is new.
std::vector<int>& RowsOf(std::vector<std::pair<std::string, std::vector<int>>>& columns,
                         const std::string& column) {
    auto found = std::find_if(columns.begin(), columns.end(),
                              [&](const auto& c) { return c.first == column; });
    if (found == columns.end())
        found = columns.insert(columns.end(), {column, {}});
    return found->second;
}

// "row 2", "rows 2 and 5", "rows 2, 3, 4, 5, 6 and 3 more".
std::string RowList(const std::vector<int>& rows) {
    constexpr std::size_t kRowsNamed = 5;
    const std::size_t named = std::min(rows.size(), kRowsNamed);
    std::string list = rows.size() == 1 ? "row " : "rows ";
    for (std::size_t k = 0; k < named; ++k) {
        if (k > 0)
            list += k + 1 == named && named == rows.size() ? " and " : ", ";
        list += std::to_string(rows[k]);
    }
    if (rows.size() > named)
        list += " and " + std::to_string(rows.size() - named) + " more";
    return list;
}

} // namespace

std::vector<std::string> CsvWarnings(const CsvImport& people) {
    std::vector<std::string> warnings;
    for (const std::string& name : people.IgnoredColumns) {
        if (name.starts_with(kUnnamed))
            warnings.push_back("column " +
                               name.substr(kUnnamed.size(), name.size() - kUnnamed.size() - 1) +
                               " has no name and was ignored.");
        else if (name.starts_with(kBom))
            warnings.push_back("column " + Quoted(name.substr(kBom.size())) +
                               " was ignored: a byte-order mark stands before its name (the "
                               "file holds the mark twice).");
        else
            warnings.push_back("column " + Quoted(name) +
                               " matches no field or attribute of the pool and was ignored.");
    }
    // Each column once, in the order its first cut comes.
    std::vector<std::pair<std::string, std::vector<int>>> cuts;
    for (const CsvCut& cut : people.Cuts)
        RowsOf(cuts, cut.Column).push_back(cut.Row);
    for (const auto& [column, rows] : cuts) {
        const bool one = rows.size() == 1;
        warnings.push_back("column " + Quoted(column) + ": " + std::to_string(rows.size()) +
                           (one ? " text" : " texts") + " longer than the field " +
                           (one ? "was" : "were") + " cut to fit it (" + RowList(rows) + ").");
    }
    std::vector<std::pair<std::string, std::vector<int>>> offScale;
    for (const CsvOffScale& level : people.OffScale)
        RowsOf(offScale, level.Column).push_back(level.Row);
    for (const auto& [column, rows] : offScale) {
        const bool one = rows.size() == 1;
        // Named apart: GCC 12 lets no lambda capture a structured binding.
        const std::string& name = column;
        const bool compat = std::any_of(
            people.OffScale.begin(), people.OffScale.end(),
            [&](const CsvOffScale& level) { return level.Column == name && level.Compatibility; });
        warnings.push_back("column " + Quoted(column) + ": " + std::to_string(rows.size()) +
                           (one ? " level" : " levels") + " off the scale (" +
                           ScaleRange(compat ? Scale::Compatibility : Scale::Importance) + ") " +
                           (one ? "was" : "were") + " kept as " + (one ? "it is" : "they are") +
                           " (" + RowList(rows) + ").");
    }
    return warnings;
}

} // namespace qc
