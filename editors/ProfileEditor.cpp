#include "editors/ProfileEditor.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/TeamGrid.h"
#include "setup/Selection.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace qc {
namespace {

bool Blank(std::string_view text) {
    return TrimSpaces(text).empty();
}

// Whether the path is known to name nothing; a path that cannot be examined is not.
bool KnownMissing(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

ProfileEditor::ProfileEditor(Primary& p) : p_(p) {
    p_.ProfileEditor = this;
    for (int i = 0; i < AttributeCount; ++i) {
        form_.LabelCaptions[i] = p_.AttributeTable[i].Name.Stored();
        form_.LabelTooltips[i] = AttributeTooltip(p_.AttributeTable[i]);
    }
}

ProfileEditor::~ProfileEditor() {
    if (p_.ProfileEditor == this)
        p_.ProfileEditor = nullptr;
}

void ProfileEditor::SetFormListener(std::function<void()> listener) {
    listener_ = std::move(listener);
}

void ProfileEditor::Changed() {
    if (listener_)
        listener_();
}

Result<int> ProfileEditor::SavedCount() const {
    return RecordCount(p_.PoolPath);
}

bool ProfileEditor::NamesBlank() const {
    return Blank(form_.FirstName) && Blank(form_.LastName) && Blank(form_.PositionText);
}

void ProfileEditor::UpdateCaption(int saved) {
    form_.Caption = "Profiles - " + std::to_string(p_.CurrentProfileNumber) + " (" +
                    std::to_string(saved) + " Saved)";
}

void ProfileEditor::ShowTexts() {
    const ProfileRecord& r = p_.ProfileBuffer;
    form_.FirstName = r.FirstName.Text();
    form_.LastName = r.LastName.Text();
    form_.PositionText = r.Position.Text();
    form_.Notes = ShownText(r.Notes.Text());
}

Status ProfileEditor::Create() {
    p_.CurrentProfileNumber = 1;
    for (int i = 0; i < AttributeCount; ++i)
        form_.LabelCaptions[i] = p_.AttributeTable[i].Name.Stored();
    form_.PreviousEnabled = false;
    form_.NextEnabled = true;
    Status filled;
    if (!p_.ProfileFillInProgress)
        filled = FillProfileEditor();
    if (auto saved = SavedCount())
        UpdateCaption(*saved);
    Changed();
    return filled;
}

Status ProfileEditor::ShowRecord(int n, bool levelsFromRecord) {
    auto record = ReadRecord(p_.PoolPath, n);
    if (!record)
        return record.error();
    auto saved = SavedCount();
    if (!saved)
        return saved.error();
    p_.CurrentProfileNumber = n;
    p_.ProfileBuffer = *record;
    ShowTexts();
    const bool onNewSlot = n == *saved + 1 || *saved == 0;
    ShowProfileLevels(!levelsFromRecord && onNewSlot);
    FillPositionCombo();
    p_.ProfileModified = false;
    UpdateCaption(*saved);
    Changed();
    return {};
}

Status ProfileEditor::FillProfileEditor() {
    p_.ProfileFillInProgress = true;
    Status shown = ShowRecord(p_.CurrentProfileNumber, false);
    p_.ProfileFillInProgress = false;
    return shown;
}

void ProfileEditor::ShowProfileLevels(bool fromDefaults) {
    // A level outside its scale has no text: that selector keeps the one it had.
    for (int i = 0; i < AttributeCount; ++i) {
        const AttributeRecord& a = p_.AttributeTable[i];
        const int own = fromDefaults ? a.OwnLevelDefault : p_.ProfileBuffer.OwnLevels[i];
        const int compat = fromDefaults ? a.CompatibilityDefault : p_.ProfileBuffer.CompatLevels[i];
        if (auto text = TextOfLevel(Scale::Importance, own))
            form_.OwnLevels[i] = *text;
        if (auto text = TextOfLevel(Scale::Compatibility, compat))
            form_.CompatLevels[i] = *text;
    }
}

void ProfileEditor::FillPositionCombo() {
    BuildPositionList(p_);
    form_.PositionItems.clear();
    for (const auto& position : p_.PositionList)
        form_.PositionItems.push_back(position.Text());
    form_.PositionText = p_.ProfileBuffer.HasPosition == True16 ? p_.ProfileBuffer.Position.Text()
                                                                : std::string(NewPositionText);
    Changed();
}

void ProfileEditor::AttributeSetLoaded() {
    for (int i = 0; i < AttributeCount; ++i) {
        form_.LabelCaptions[i] = p_.AttributeTable[i].Name.Stored();
        form_.LabelTooltips[i] = AttributeTooltip(p_.AttributeTable[i]);
    }
    // A pool that cannot be examined keeps its levels; Refresh reports the failure.
    const bool poolMissing = KnownMissing(p_.PoolPath);
    bool untouchedNewSlot = false;
    if (!poolMissing && !p_.ProfileModified)
        if (auto saved = SavedCount())
            untouchedNewSlot = p_.CurrentProfileNumber == *saved + 1;
    if (poolMissing || untouchedNewSlot)
        ShowProfileLevels(true);
    p_.ProfileModified = false;
    Changed();
}

void ProfileEditor::PoolRefreshed(bool poolHasRecords) {
    if (poolHasRecords)
        form_.NextEnabled = true;
    Changed();
}

Status ProfileEditor::PromptToSaveProfile(const Ask& ask) {
    if (!p_.ProfileModified)
        return {};
    p_.ProfileModified = false;
    // A profile without names or position is not worth keeping: its edits are dropped.
    if (NamesBlank())
        return {};
    if (!ask(ProfileSavePrompt))
        return {};
    return SaveProfile();
}

Status ProfileEditor::SaveProfile() {
    if (NamesBlank())
        return {};
    ProfileRecord r = p_.ProfileBuffer;
    r.FirstName.Store(form_.FirstName);
    r.LastName.Store(form_.LastName);
    const std::string_view position = TrimSpaces(form_.PositionText);
    r.Position.Store(position == NewPositionText ? std::string_view() : position);
    r.Notes.Store(StoredText(form_.Notes));
    // A text that names no level leaves the level as it was read.
    for (int i = 0; i < AttributeCount; ++i) {
        if (auto level = LevelOfText(Scale::Importance, form_.OwnLevels[i]))
            r.OwnLevels[i] = static_cast<std::int16_t>(*level);
        if (auto level = LevelOfText(Scale::Compatibility, form_.CompatLevels[i]))
            r.CompatLevels[i] = static_cast<std::int16_t>(*level);
    }
    SetProfileFlags(r);
    if (Status written = WriteRecord(p_.PoolPath, p_.CurrentProfileNumber, r); !written) {
        // What the form holds is still not in the file.
        p_.ProfileModified = true;
        return written;
    }
    p_.ProfileBuffer = r;
    if (auto saved = SavedCount())
        UpdateCaption(*saved);
    Status refreshed = Refresh(p_);
    FillPositionCombo();
    p_.ProfileModified = false;
    Changed();
    return refreshed;
}

Status ProfileEditor::Save() {
    if (NamesBlank())
        return Error{"", ProfileNameRequired};
    return SaveProfile();
}

Status ProfileEditor::New(const Ask& ask) {
    if (Status prompted = PromptToSaveProfile(ask); !prompted)
        return prompted;
    auto saved = SavedCount();
    if (!saved)
        return saved.error();
    if (Status shown = ShowRecord(*saved + 1, false); !shown)
        return shown;
    form_.PreviousEnabled = *saved > 0;
    form_.NextEnabled = false;
    Changed();
    return {};
}

Status ProfileEditor::Next(const Ask& ask) {
    auto saved = SavedCount();
    if (!saved)
        return saved.error();
    if (p_.CurrentProfileNumber > *saved)
        return {};
    if (Status prompted = PromptToSaveProfile(ask); !prompted)
        return prompted;
    const int n = p_.CurrentProfileNumber + 1;
    if (Status shown = ShowRecord(n, false); !shown)
        return shown;
    if (auto now = SavedCount(); now && n == *now + 1)
        form_.NextEnabled = false;
    form_.PreviousEnabled = true;
    Changed();
    return {};
}

Status ProfileEditor::Previous(const Ask& ask) {
    if (p_.CurrentProfileNumber - 1 <= 0)
        return {};
    if (Status prompted = PromptToSaveProfile(ask); !prompted)
        return prompted;
    const int n = p_.CurrentProfileNumber - 1;
    if (Status shown = ShowRecord(n, true); !shown)
        return shown;
    if (n == 1)
        form_.PreviousEnabled = false;
    form_.NextEnabled = true;
    Changed();
    return {};
}

Status ProfileEditor::Delete(const Ask& ask) {
    // The profile shown is the one removed, so there is nothing to offer to save.
    auto saved = SavedCount();
    if (!saved)
        return saved.error();
    if (p_.CurrentProfileNumber > *saved)
        return {};
    if (!ask(ProfileDeleteQuestion))
        return {};
    if (Status deleted = DeleteRecord(p_.PoolPath, p_.CurrentProfileNumber); !deleted)
        return deleted;
    Status refreshed = Refresh(p_);
    Status shown = ShowRecord(p_.CurrentProfileNumber, false);
    UpdateIncludeCaption(p_);
    return refreshed ? shown : refreshed;
}

Status ProfileEditor::Close(const Ask& ask) {
    return PromptToSaveProfile(ask);
}

void ProfileEditor::EditFirstName(std::string text) {
    form_.FirstName = std::move(text);
    p_.ProfileModified = true;
}

void ProfileEditor::EditLastName(std::string text) {
    form_.LastName = std::move(text);
    p_.ProfileModified = true;
}

void ProfileEditor::EditPosition(std::string text) {
    form_.PositionText = std::move(text);
    p_.ProfileModified = true;
}

void ProfileEditor::EditNotes(std::string text) {
    form_.Notes = std::move(text);
    p_.ProfileModified = true;
}

void ProfileEditor::PickOwnLevel(int attribute, std::string text) {
    form_.OwnLevels[attribute] = std::move(text);
    p_.ProfileModified = true;
}

void ProfileEditor::PickCompatLevel(int attribute, std::string text) {
    form_.CompatLevels[attribute] = std::move(text);
    p_.ProfileModified = true;
}

} // namespace qc
