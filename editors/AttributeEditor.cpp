/*
 * Drives the attribute editor over the pool's attribute file one record at a time, keeping the
 * window's form in step with the shared editor state. Create writes the file from the in-memory
 * table when it is missing, then shows the current record. Show reads a record under a stamp,
 * copies it into the buffer and fills the form. Edits touch only the form and raise the modified
 * flag, and Next and Previous offer to save before moving. Save builds a record from the buffer
 * and form, writes it only while the file's stamp still matches the one Show took, then reloads
 * the attribute set.
 */
#include "editors/AttributeEditor.h"

#include "pool/AttributeSet.h"
#include "pool/PoolLock.h"
#include "pool/StampedRead.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace qc {
namespace {

// Shared by Create and Show, so both report read failures with the same lead-in.
constexpr const char* kReading = "Could not read the attribute file";

// Lets Show and Save loop over settings by index instead of naming each field; the last return is
// reached only for a value outside the six cases.
std::int16_t& FieldOf(AttributeRecord& r, AttributeSetting setting) {
    switch (setting) {
    case AttributeSetting::GeneralImportance:
        return r.GeneralImportance;
    case AttributeSetting::OwnLevelDefault:
        return r.OwnLevelDefault;
    case AttributeSetting::CompatibilityDefault:
        return r.CompatibilityDefault;
    case AttributeSetting::RelevanceBySelf:
        return r.RelevanceBySelf;
    case AttributeSetting::InterpersonalRelevance:
        return r.InterpersonalRelevance;
    case AttributeSetting::Occurrence:
        return r.Occurrence;
    }
    return r.Occurrence;
}

} // namespace

// Chooses the scale whose level texts a setting's selector uses: RelevanceBySelf and
// InterpersonalRelevance share Relevance, for example.
Scale ScaleOf(AttributeSetting setting) {
    switch (setting) {
    case AttributeSetting::GeneralImportance:
    case AttributeSetting::OwnLevelDefault:
        return Scale::Importance;
    case AttributeSetting::CompatibilityDefault:
        return Scale::Compatibility;
    case AttributeSetting::RelevanceBySelf:
    case AttributeSetting::InterpersonalRelevance:
        return Scale::Relevance;
    case AttributeSetting::Occurrence:
        return Scale::Occurrence;
    }
    return Scale::Importance;
}

AttributeEditor::AttributeEditor(PoolState& pool, EditorState& state) : pool_(pool), s_(state) {}

Status AttributeEditor::Create() {
    const std::string path = AttributePath(pool_.PoolPath);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // The missing-file test must come before the error test: the non-throwing status also sets
    // error when the file does not exist, so testing error first would report a missing file as a
    // read failure.
    if (status.type() == std::filesystem::file_type::not_found) {
        if (Status written = WriteAttributeFile(path, pool_.AttributeTable); !written)
            return Doing("Could not create the attribute file", written);
    } else if (error) {
        return Doing(kReading, Error{path, error.message()});
    }
    if (Status shown = Show(s_.CurrentAttributeNumber); !shown)
        return shown;
    // At 1, Previous is disabled. At AttributeCount, Next is disabled and Previous becomes the
    // default button.
    const int n = s_.CurrentAttributeNumber;
    form_.PreviousEnabled = n != 1;
    form_.NextEnabled = n != AttributeCount;
    form_.PreviousIsDefault = n == AttributeCount;
    return {};
}

Status AttributeEditor::Show(int n) {
    const std::string path = AttributePath(pool_.PoolPath);
    // Without a stamp (the file changed while it was read), a save reads it again.
    AttributeRecord record;
    auto reading = ReadStamped(path, AttributeStamping, [&]() -> Status {
        auto read = ReadAttributeRecord(path, n);
        if (!read)
            return read.error();
        record = *read;
        return {};
    });
    // This returns before any state is assigned, so a failed read leaves the position, buffer and
    // form unchanged.
    if (!reading)
        return Doing(kReading, reading.error());
    s_.AttributeStamp = reading->Stamp;
    s_.CurrentAttributeNumber = n;
    s_.AttributeBuffer = record;
    form_.Name = record.Name.Text();
    form_.Description = ShownText(record.Description.Text());
    // A value outside its scale has no text: that selector keeps the one it had.
    for (int s = 0; s < AttributeSettingCount; ++s) {
        const auto setting = static_cast<AttributeSetting>(s);
        if (auto text = TextOfLevel(ScaleOf(setting), FieldOf(s_.AttributeBuffer, setting)))
            form_.Settings[s] = *text;
    }
    form_.Caption = "Attributes - " + std::to_string(n) + " of " + std::to_string(AttributeCount);
    // The flag is cleared after the form is filled, so loading a record never counts as a user
    // edit.
    s_.AttributeModified = false;
    return {};
}

Status AttributeEditor::Save() {
    AttributeRecord r = s_.AttributeBuffer; // keeps Reserved as it was read
    const std::string_view name = TrimSpaces(form_.Name);
    // The name is trimmed first, so a name made only of spaces is stored as
    // UndefinedAttributeName.
    r.Name.Store(name.empty() ? std::string_view(UndefinedAttributeName) : name);
    // A text that names no value leaves the field as it was read.
    for (int s = 0; s < AttributeSettingCount; ++s) {
        const auto setting = static_cast<AttributeSetting>(s);
        if (auto value = LevelOfText(ScaleOf(setting), form_.Settings[s]))
            FieldOf(r, setting) = static_cast<std::int16_t>(*value);
    }
    r.Description.Store(StoredText(form_.Description));
    constexpr const char* kSaving = "Could not save the attribute to";
    const std::string path = AttributePath(pool_.PoolPath);
    auto lock = LockToWrite(path);
    if (!lock) {
        // PromptToSaveAttribute cleared the flag before calling Save, so each failure sets it
        // again and the next move offers to save once more.
        s_.AttributeModified = true;
        return Doing(kSaving, lock.error());
    }
    // Another program's change of the file since the attribute was read would be undone
    // by this write: the file is read again instead, and nothing is written.
    auto now = AttributeStamping.Take(path);
    if (!now) {
        s_.AttributeModified = true;
        return Doing(kSaving, now.error());
    }
    // A missing stamp counts as a change.
    if (!s_.AttributeStamp || *now != *s_.AttributeStamp) {
        Status loaded = LoadAttributeSet(pool_);
        // The record is shown again even when reloading the set failed, which replaces the user's
        // unsaved edits with the file's contents. A Show failure is returned in preference to a
        // load failure.
        if (Status shown = Show(s_.CurrentAttributeNumber); !shown)
            return shown;
        if (!loaded)
            return loaded;
        return Error{"", ReadAgainMessage("The attribute file", path, "Nothing was saved.")};
    }
    if (Status written = WriteAttributeRecord(path, s_.CurrentAttributeNumber, r); !written) {
        s_.AttributeModified = true;
        return Doing(kSaving, written);
    }
    // If no stamp can be taken after the write, the stamp is cleared, so the next Save reads the
    // file again instead of writing.
    if (auto stamp = AttributeStamping.Take(path))
        s_.AttributeStamp = *stamp;
    else
        s_.AttributeStamp.reset();
    s_.AttributeBuffer = r;
    // The box shows what was stored: a nameless attribute is saved as "UNDEFINED".
    form_.Name = r.Name.Text();
    // The record is already written, so a failure to reload the set is returned without marking
    // the attribute unsaved.
    Status loaded = LoadAttributeSet(pool_);
    s_.AttributeModified = false;
    return loaded;
}

Status AttributeEditor::PromptToSaveAttribute(const Ask& ask) {
    if (!s_.AttributeModified)
        return {};
    s_.AttributeModified = false;
    // Declining the prompt discards the changes, because the flag is already clear.
    if (!ask(AttributeSavePrompt))
        return {};
    return Save();
}

Status AttributeEditor::Next(const Ask& ask) {
    // At the last attribute, Next does nothing and asks nothing.
    if (s_.CurrentAttributeNumber + 1 > AttributeCount)
        return {};
    if (Status prompted = PromptToSaveAttribute(ask); !prompted)
        return prompted;
    if (Status shown = Show(s_.CurrentAttributeNumber + 1); !shown)
        return shown;
    // The check uses the new position, so moving from AttributeCount - 1 to AttributeCount
    // disables Next.
    if (s_.CurrentAttributeNumber + 1 > AttributeCount)
        form_.NextEnabled = false;
    form_.PreviousEnabled = true;
    return {};
}

Status AttributeEditor::Previous(const Ask& ask) {
    if (s_.CurrentAttributeNumber - 1 < 1)
        return {};
    if (Status prompted = PromptToSaveAttribute(ask); !prompted)
        return prompted;
    if (Status shown = Show(s_.CurrentAttributeNumber - 1); !shown)
        return shown;
    if (s_.CurrentAttributeNumber == 1)
        form_.PreviousEnabled = false;
    form_.NextEnabled = true;
    return {};
}

void AttributeEditor::EditName(std::string text) {
    form_.Name = std::move(text);
    s_.AttributeModified = true;
}

void AttributeEditor::EditDescription(std::string text) {
    form_.Description = std::move(text);
    s_.AttributeModified = true;
}

void AttributeEditor::PickSetting(AttributeSetting setting, std::string text) {
    // Every selector counts as a change, so that leaving offers to save any of them.
    form_.Settings[static_cast<int>(setting)] = std::move(text);
    s_.AttributeModified = true;
}

} // namespace qc
