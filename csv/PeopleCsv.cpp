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
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace qc {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF. A file that
// fails this was written in the old code page, which is what spreadsheets on Windows save.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        char32_t min = 0;
        char32_t value = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, value = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, value = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, value = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (d & 0x3F);
        }
        if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// The separator the header row uses most, quoted text left out; a comma when it uses none.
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
            if (comma + semicolon + tab > 0)
                break; // blank lines before the header do not end it
        } else if (c == ',')
            ++comma;
        else if (c == ';')
            ++semicolon;
        else if (c == '\t')
            ++tab;
    }
    if (semicolon > comma && semicolon >= tab)
        return ';';
    if (tab > comma && tab > semicolon)
        return '\t';
    return ',';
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

// "None, Slight(ly), Moderate(ly), Extreme(ly) or 0 to 3": the scale lowest first.
std::string LevelChoices(Scale scale) {
    const auto levels = LevelTexts(scale);
    std::string words;
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
        if (!words.empty())
            words += ", ";
        words += it->text;
    }
    return words + " or " + std::to_string(levels.back().value) + " to " +
           std::to_string(levels.front().value);
}

// A level as the editor's word in any case, "Extreme" or "Extremely" for "Extreme(ly)",
// or a whole number of the scale.
std::optional<int> LevelOf(Scale scale, std::string_view text) {
    const std::string lower = Lower(text);
    for (const LevelText& level : LevelTexts(scale)) {
        const std::string word = Lower(level.text);
        if (lower == word)
            return level.value;
        const std::size_t ly = word.find("(ly)");
        if (ly != std::string::npos &&
            (lower == word.substr(0, ly) || lower == word.substr(0, ly) + "ly"))
            return level.value;
    }
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    if (!TextOfLevel(scale, value))
        return std::nullopt;
    return value;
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

class Reader {
public:
    explicit Reader(const AttributeTable& attributes) : attributes_(attributes) {}

    Result<CsvImport> Read(std::string_view text) {
        csv_parser parser{};
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0)
            return Error{"", "not enough memory to read the file"};
        csv_set_delim(&parser, static_cast<unsigned char>(SeparatorOf(text)));
        // Only spaces around an unquoted field are dropped: a tab may be the separator.
        csv_set_space_func(&parser, [](unsigned char c) { return c == ' ' ? 1 : 0; });
        constexpr std::size_t kChunk = 1 << 16;
        std::size_t at = 0;
        while (at < text.size() && !failure_) {
            const std::size_t want = std::min(kChunk, text.size() - at);
            if (csv_parse(&parser, text.data() + at, want, OnField, OnRow, this) != want)
                break;
            at += want;
        }
        if (!failure_ && at == text.size())
            (void)csv_fini(&parser, OnField, OnRow, this);
        const int parseError = csv_error(&parser);
        csv_free(&parser);
        if (failure_)
            return *failure_;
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
    static void OnField(void* data, std::size_t size, void* self) {
        auto& reader = *static_cast<Reader*>(self);
        if (!reader.failure_)
            reader.fields_.emplace_back(static_cast<const char*>(data), size);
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
                    name.empty() ? "(unnamed column " + std::to_string(i + 1) + ")" : name);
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
            done_.Cuts.push_back({row_, column.name, std::string(text)});
        field.Store(text);
    }

    void TakeRow() {
        if (fields_.size() > columns_.size())
            return Fail("Row " + std::to_string(row_) + ", column " +
                        std::to_string(columns_.size() + 1) + ": the row has " +
                        std::to_string(fields_.size()) + " fields but the header names only " +
                        std::to_string(columns_.size()) + " columns.");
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
                const auto level = LevelOf(scale, text);
                if (!level)
                    return Fail(At(row_, column.name) + Quoted(text) + " is not a level (" +
                                LevelChoices(scale) + ").");
                auto& levels = column.kind == Column::Kind::Own ? r.OwnLevels : r.CompatLevels;
                levels[column.attribute] = static_cast<std::int16_t>(*level);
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
            done_.Cuts.push_back({row_, nameOf(Column::Kind::Notes, CsvNotes).name, shown});
        r.Notes.Store(StoredText(fitted));
        SetProfileFlags(r);
        if (!r.Occupied())
            return Fail("Row " + std::to_string(row_) + ", columns " + Quoted(CsvLastName) + ", " +
                        Quoted(CsvFirstName) + " and " + Quoted(CsvPosition) +
                        ": all three are empty, and a person needs at least one of them.");
        done_.Records.push_back(r);
    }

    const AttributeTable& attributes_;
    std::vector<Column> columns_;
    std::vector<std::string> fields_;
    int row_ = 0;
    bool afterCr_ = false;
    bool haveHeader_ = false;
    std::optional<Error> failure_;
    CsvImport done_;
};

// One CSV field, quoted by libcsv when the field needs it: a separator, a quote, a line
// break, or spaces at either end that a reader would drop.
void AppendField(std::string& out, std::string_view field) {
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

Result<CsvImport> ReadPeopleCsv(std::string_view bytes, const AttributeTable& attributes) {
    if (bytes.substr(0, kBom.size()) == kBom)
        bytes.remove_prefix(kBom.size());
    const std::string text = IsUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
    return Reader(attributes).Read(text);
}

Result<std::string> ReadCsvBytes(const std::string& path) {
    constexpr const char* kReading = "Could not read the file";
    auto opened = OpenRegularForReading(path);
    if (!opened)
        return Doing(kReading, opened.error());
    struct stat st {};
    if (::fstat(opened->Get(), &st) != 0)
        return Doing(kReading, SystemError(path));
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    auto got = ReadFull(opened->Get(), bytes.data(), bytes.size(), path);
    if (!got)
        return Doing(kReading, got.error());
    bytes.resize(*got);
    return bytes;
}

Result<CsvImport> ReadPeopleCsvFile(const std::string& path, const AttributeTable& attributes) {
    auto bytes = ReadCsvBytes(path);
    if (!bytes)
        return bytes.error();
    auto read = ReadPeopleCsv(*bytes, attributes);
    if (!read)
        return Error{path, read.error().reason, "Could not import people from"};
    return read;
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

} // namespace qc
