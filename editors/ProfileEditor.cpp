/*
 * Keeps the profile window's form in step with the pool file and the shared EditorState. Records
 * are read by number into the state's buffer together with a stamp of the file, then shown on the
 * form. They are written back or deleted only while holding the pool's write lock, and only when
 * the file still matches that stamp. After each change the follower is told, the pool is reloaded
 * through the callback, and the form listener is called.
 */
#include "editors/ProfileEditor.h"

#include "pool/AttributeSet.h"
#include "pool/PoolFile.h"
#include "pool/PoolLock.h"
#include "pool/StampedRead.h"

#include <algorithm>
#include <cstdlib>

#include <filesystem>
#include <system_error>
#include <utility>

namespace qc {
namespace {

constexpr const char* kReading = "Could not read the pool";
constexpr const char* kSaving = "Could not save the profile to";

bool Blank(std::string_view text) {
    return TrimSpaces(text).empty();
}

// The placeholder is stored as no position, so it must not count as one: otherwise an
// untouched new-profile slot would pass the name check and be written as a nameless record.
bool PositionBlank(std::string_view text) {
    const std::string_view trimmed = TrimSpaces(text);
    return trimmed.empty() || trimmed == NewPositionText;
}

// Whether the path is known to name nothing; a path that cannot be examined is not.
bool KnownMissing(const std::string& path) {
    // The error_code overload does not throw. A missing path reports not_found, while other
    // failures such as denied access report file_type::none, so those do not count as missing.
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

std::string NotAPoolQuestion(const std::string& path, long long bytes) {
    return "The file " + path + " is not a Quorumcraft pool: it holds " + std::to_string(bytes) +
           " bytes that are no whole profile.\r\n\r\nReplace it by a new pool?";
}

std::string TornPoolQuestion(const std::string& path, long long bytes, std::string_view with) {
    return "The pool " + path + " ends in " + std::to_string(bytes) +
           " bytes that are no whole profile (left by an interrupted save?).\r\n\r\n"
           "Overwrite them with " +
           std::string(with) + "?";
}

// No stray bytes means no question. When the stray bytes are all the file holds (no whole record),
// it is asked about as not a pool; otherwise as a torn tail. For example, two whole records plus
// 10 bytes ask TornPoolQuestion with 10.
Result<std::optional<std::string>> QuestionBeforeWriting(const std::string& path,
                                                         std::string_view with) {
    auto torn = TornBytes(path);
    if (!torn)
        return torn.error();
    if (*torn == 0)
        return std::optional<std::string>();
    auto whole = RecordCount(path);
    if (!whole)
        return whole.error();
    return std::optional<std::string>(*whole == 0 ? NotAPoolQuestion(path, *torn)
                                                  : TornPoolQuestion(path, *torn, with));
}

ProfileEditor::ProfileEditor(PoolState& pool, EditorState& state,
                             std::function<Status()> reloadPool, ProfileChangeFollower followChange)
    : pool_(pool), s_(state), reloadPool_(std::move(reloadPool)),
      followChange_(std::move(followChange)) {
    poolFollower_ = pool_.Events.OnPoolChanged([this](bool has) { PoolRefreshed(has); });
    // An attribute reload also refills the position combo before labels and levels are redone.
    attributesFollower_ = pool_.Events.OnAttributesChanged([this] {
        FillPositionCombo();
        AttributeSetLoaded();
    });
    // Labels are set here as well as in Create, so the form is filled before any window opens; the
    // pool events keep it current afterwards.
    for (int i = 0; i < AttributeCount; ++i) {
        form_.LabelCaptions[i] = pool_.AttributeTable[i].Name.Stored();
        form_.LabelTooltips[i] = AttributeTooltip(pool_.AttributeTable[i]);
    }
}

void ProfileEditor::SetFormListener(std::function<void()> listener) {
    listener_ = std::move(listener);
}

void ProfileEditor::Changed() {
    if (listener_)
        listener_();
}

Result<int> ProfileEditor::SavedCount() const {
    return RecordCount(pool_.PoolPath);
}

// True only when all three are blank; Save refuses then and SaveProfile writes nothing.
bool ProfileEditor::NamesBlank() const {
    return Blank(form_.FirstName) && Blank(form_.LastName) && PositionBlank(form_.PositionText);
}

// For example, record 3 with 2 saved gives "Profiles - 3 (2 Saved)", the new-profile slot.
void ProfileEditor::UpdateCaption(int saved) {
    form_.Caption = "Profiles - " + std::to_string(s_.CurrentProfileNumber) + " (" +
                    std::to_string(saved) + " Saved)";
}

void ProfileEditor::ShowTexts() {
    const ProfileRecord& r = s_.ProfileBuffer;
    form_.FirstName = r.FirstName.Text();
    form_.LastName = r.LastName.Text();
    form_.PositionText = r.Position.Text();
    form_.Notes = ShownText(r.Notes.Text());
}

Status ProfileEditor::Create() {
    s_.CurrentProfileNumber = 1;
    for (int i = 0; i < AttributeCount; ++i)
        form_.LabelCaptions[i] = pool_.AttributeTable[i].Name.Stored();
    form_.PreviousEnabled = false;
    form_.NextEnabled = true;
    Status filled;
    // Skipped while a fill is already running, so a Create reached from inside FillProfileEditor
    // does not read again.
    if (!s_.ProfileFillInProgress)
        filled = FillProfileEditor();
    // A failing count leaves the old caption; only the fill's status is returned.
    if (auto saved = SavedCount())
        UpdateCaption(*saved);
    Changed();
    return filled;
}

Status ProfileEditor::ShowRecord(int n, bool levelsFromRecord) {
    // Without a stamp (the file changed while it was read), a save reads the pool again.
    ProfileRecord record;
    int saved = 0;
    // The record and the count are read inside one stamped read, so the stamp covers both. Nothing
    // in the state or form changes until both reads succeed.
    auto reading = ReadStamped(pool_.PoolPath, PoolStamping, [&]() -> Status {
        auto read = ReadRecord(pool_.PoolPath, n);
        if (!read)
            return read.error();
        auto count = SavedCount();
        if (!count)
            return count.error();
        record = *read;
        saved = *count;
        return {};
    });
    if (!reading)
        return Doing(kReading, reading.error());
    // An absent stamp means the file changed during the read; RefuseIfPoolChanged then treats the
    // pool as changed.
    s_.ProfileStamp = reading->Stamp;
    s_.CurrentProfileNumber = n;
    s_.ProfileBuffer = record;
    ShowTexts();
    // With 3 saved, record 4 is the new slot, and an empty pool makes any number count as it.
    // There the levels come from the defaults unless the caller asks for the record's.
    const bool onNewSlot = n == saved + 1 || saved == 0;
    ShowProfileLevels(!levelsFromRecord && onNewSlot);
    FillPositionCombo();
    s_.ProfileModified = false;
    UpdateCaption(saved);
    Changed();
    return {};
}

Status ProfileEditor::FillProfileEditor() {
    // The flag is set across the read, so a Create reached meanwhile skips its own fill.
    s_.ProfileFillInProgress = true;
    Status shown = ShowRecord(s_.CurrentProfileNumber, false);
    s_.ProfileFillInProgress = false;
    return shown;
}

Status ProfileEditor::RefuseIfPoolChanged() {
    auto now = PoolStamping.Take(pool_.PoolPath);
    if (!now)
        return Doing(kReading, now.error());
    // The stamp must be present and equal; a missing stamp always leads to a reload and a refusal.
    if (s_.ProfileStamp && *now == *s_.ProfileStamp)
        return {};
    // Record numbers may now name other people: the shown one is looked for by what it
    // held, the nearest copy to its old number if there are several.
    const ProfileRecord shown = s_.ProfileBuffer;
    const int number = s_.CurrentProfileNumber;
    if (Status reloaded = reloadPool_(); !reloaded)
        return reloaded;
    auto saved = SavedCount();
    if (!saved)
        return Doing(kReading, saved.error());
    int show = *saved + 1; // the new-profile slot stays the new-profile slot
    // Only a non-empty buffer is looked for; an empty one keeps the new slot.
    if (!(shown == ProfileRecord{})) {
        // Without a match, the old number is clamped to the saved range. Number 5 with 3 saved
        // shows 3, and an empty pool shows 1.
        show = std::min(number, std::max(*saved, 1));
        int nearest = -1;
        // Copies at 2 and 7 for old number 5 pick 7, since distance 2 beats 3. On a tie the lower
        // number wins, because only a strictly nearer copy replaces it.
        for (int k = 1; k <= *saved && k <= static_cast<int>(pool_.ProfileTable.size()); ++k)
            if (pool_.ProfileTable[k - 1] == shown &&
                (nearest < 0 || std::abs(k - number) < std::abs(nearest - number)))
                nearest = k;
        if (nearest > 0)
            show = nearest;
    }
    if (Status shownAgain = ShowRecord(show, show <= *saved); !shownAgain)
        return shownAgain;
    form_.PreviousEnabled = show > 1;
    form_.NextEnabled = show <= *saved;
    Changed();
    // Reached only after a reload, so the caller always sees a refusal while the form already
    // shows where the record is now.
    return Error{"", PoolReadAgainMessage(pool_.PoolPath, "Nothing was saved.")};
}

void ProfileEditor::ShowProfileLevels(bool fromDefaults) {
    // A level outside its scale has no text: that selector keeps the one it had.
    for (int i = 0; i < AttributeCount; ++i) {
        const AttributeRecord& a = pool_.AttributeTable[i];
        const int own = fromDefaults ? a.OwnLevelDefault : s_.ProfileBuffer.OwnLevels[i];
        const int compat = fromDefaults ? a.CompatibilityDefault : s_.ProfileBuffer.CompatLevels[i];
        if (auto text = TextOfLevel(Scale::Importance, own))
            form_.OwnLevels[i] = *text;
        if (auto text = TextOfLevel(Scale::Compatibility, compat))
            form_.CompatLevels[i] = *text;
    }
}

void ProfileEditor::FillPositionCombo() {
    form_.PositionItems.clear();
    for (const auto& position : pool_.PositionList)
        form_.PositionItems.push_back(position.Text());
    // HasPosition decides, not the text: a record without it shows the placeholder.
    form_.PositionText = s_.ProfileBuffer.HasPosition == True16 ? s_.ProfileBuffer.Position.Text()
                                                                : std::string(NewPositionText);
    Changed();
}

// Labels and tooltips always follow the new set. Levels go back to the defaults only when the pool
// file is known missing or the new slot is shown unedited.
void ProfileEditor::AttributeSetLoaded() {
    for (int i = 0; i < AttributeCount; ++i) {
        form_.LabelCaptions[i] = pool_.AttributeTable[i].Name.Stored();
        form_.LabelTooltips[i] = AttributeTooltip(pool_.AttributeTable[i]);
    }
    // A pool that cannot be examined keeps its levels; Refresh reports the failure.
    const bool poolMissing = KnownMissing(pool_.PoolPath);
    bool untouchedNewSlot = false;
    // An edited new slot keeps its picked levels, and a failing count counts as not being on the
    // new slot.
    if (!poolMissing && !s_.ProfileModified)
        if (auto saved = SavedCount())
            untouchedNewSlot = s_.CurrentProfileNumber == *saved + 1;
    if (poolMissing || untouchedNewSlot)
        ShowProfileLevels(true);
    // Cleared in every case, so edits made before the attribute set changed are no longer offered
    // for saving.
    s_.ProfileModified = false;
    Changed();
}

void ProfileEditor::PoolRefreshed(bool poolHasRecords) {
    if (poolHasRecords)
        form_.NextEnabled = true;
    Changed();
}

Status ProfileEditor::FollowChange(const ProfileChange& change, const char* done) {
    // Without a follower the change stands with no notice; the callers clear Notice beforehand.
    if (!followChange_)
        return {};
    auto told = followChange_(change);
    if (!told) {
        // The follower says what failed ("its rules could not be written to"); the editor
        // says what stands.
        Error error = told.error();
        // For example, done "The profile was saved, but" and doing "its rules could not be written
        // to" are joined with one space; an empty doing leaves done alone.
        error.doing =
            error.doing.empty() ? std::string(done) : std::string(done) + " " + error.doing;
        // Marks the error as coming after the pool file changed, so the caller knows the change
        // stands.
        error.written = true;
        return error;
    }
    form_.Notice = std::move(*told);
    return {};
}

Status ProfileEditor::PromptToSaveProfile(const Ask& ask) {
    if (!s_.ProfileModified)
        return {};
    // Cleared before asking, so a No or a blank form drops the edits; a failed save marks them
    // again and the caller stops.
    s_.ProfileModified = false;
    // A profile without names or position is not worth keeping: its edits are dropped.
    if (NamesBlank())
        return {};
    if (!ask(ProfileSavePrompt))
        return {};
    return SaveProfile(ask);
}

Status ProfileEditor::SaveProfile(const Ask& ask) {
    form_.Notice.clear();
    // Blank names write nothing and succeed; Save is the path that reports them.
    if (NamesBlank())
        return {};
    // Starts from the buffer as read, so anything the form does not show is written back
    // unchanged.
    ProfileRecord r = s_.ProfileBuffer;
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
    // A record written into a file that is no pool, or over a torn tail, would destroy
    // bytes the user may still want: only with their consent.
    auto question = QuestionBeforeWriting(pool_.PoolPath, "this profile");
    if (!question) {
        // Each failure before the write marks the edits unsaved again, since PromptToSaveProfile
        // cleared the mark.
        s_.ProfileModified = true;
        return Doing(kSaving, question.error());
    }
    TornTail tail = TornTail::Keep;
    if (*question) {
        if (!ask(**question)) {
            s_.ProfileModified = true;
            return Status::Declined();
        }
        // Only an agreed question lets the write replace the stray bytes; otherwise they are kept.
        tail = TornTail::Overwrite;
    }
    // Held from the check that the shown record is still where it was read to the reading
    // of the pool that follows the write, so that no other writer comes between.
    auto lock = LockToWrite(pool_.PoolPath);
    if (!lock) {
        s_.ProfileModified = true;
        return Doing(kSaving, lock.error());
    }
    // Checked after the lock is taken, so the stamp comparison and the write see the same file.
    if (Status current = RefuseIfPoolChanged(); !current)
        return current;
    if (Status written = WriteRecord(pool_.PoolPath, s_.CurrentProfileNumber, r, tail); !written) {
        // What the form holds is still not in the file.
        s_.ProfileModified = true;
        return Doing(kSaving, written);
    }
    // The lock is still held: nobody else wrote since.
    const auto written = PoolStamping.Take(pool_.PoolPath);
    // A failed stamp leaves none, so the next save rereads the pool and refuses rather than trust
    // record numbers.
    s_.ProfileStamp = written ? std::optional<FileStamp>(*written) : std::nullopt;
    s_.ProfileBuffer = r;
    if (auto saved = SavedCount())
        UpdateCaption(*saved);
    // The follower is told while the lock is still held and before the reload.
    Status followed = FollowChange({ProfileChange::Kind::Saved, s_.CurrentProfileNumber, r},
                                   "The profile was saved, but");
    Status refreshed = reloadPool_();
    FillPositionCombo();
    s_.ProfileModified = false;
    Changed();
    // All of the follow-up steps run; a follower failure is returned ahead of a reload failure.
    return followed ? refreshed : followed;
}

Status ProfileEditor::Save(const Ask& ask) {
    // Unlike SaveProfile, a blank form is an error the window shows.
    if (NamesBlank())
        return Error{"", ProfileNameRequired};
    return SaveProfile(ask);
}

Status ProfileEditor::New(const Ask& ask) {
    // A failed or declined save stops New before the slot changes.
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
    // Already on the new slot, there is nothing further to move to.
    if (s_.CurrentProfileNumber > *saved)
        return {};
    if (Status prompted = PromptToSaveProfile(ask); !prompted)
        return prompted;
    const int n = s_.CurrentProfileNumber + 1;
    if (Status shown = ShowRecord(n, false); !shown)
        return shown;
    // The count is taken again after the read. Arriving on the new slot (for example 3 saved, n =
    // 4) turns Next off.
    if (auto now = SavedCount(); now && n == *now + 1)
        form_.NextEnabled = false;
    form_.PreviousEnabled = true;
    Changed();
    return {};
}

Status ProfileEditor::Previous(const Ask& ask) {
    if (s_.CurrentProfileNumber - 1 <= 0)
        return {};
    if (Status prompted = PromptToSaveProfile(ask); !prompted)
        return prompted;
    const int n = s_.CurrentProfileNumber - 1;
    if (Status shown = ShowRecord(n, true); !shown)
        return shown;
    if (n == 1)
        form_.PreviousEnabled = false;
    form_.NextEnabled = true;
    Changed();
    return {};
}

Status ProfileEditor::Delete(const Ask& ask) {
    form_.Notice.clear();
    // The profile shown is the one removed, so there is nothing to offer to save.
    auto saved = SavedCount();
    if (!saved)
        return saved.error();
    if (s_.CurrentProfileNumber > *saved)
        return {};
    if (!ask(ProfileDeleteQuestion))
        return {};
    constexpr const char* kDeleting = "Could not delete the profile from";
    auto lock = LockToWrite(pool_.PoolPath);
    if (!lock)
        return Doing(kDeleting, lock.error());
    // A refusal here deletes nothing; the form already shows where the record is now.
    if (Status current = RefuseIfPoolChanged(); !current)
        return current;
    if (Status deleted = DeleteRecord(pool_.PoolPath, s_.CurrentProfileNumber); !deleted)
        return Doing(kDeleting, deleted);
    Status followed = FollowChange({ProfileChange::Kind::Deleted, s_.CurrentProfileNumber, {}},
                                   "The profile was deleted, but");
    Status refreshed = reloadPool_();
    // The same number now shows the record that moved up into it, or the new slot when the last
    // record went.
    Status shown = ShowRecord(s_.CurrentProfileNumber, false);
    // Failures rank follower first, then reload, then the reread; all three ran.
    if (!followed)
        return followed;
    return refreshed ? shown : refreshed;
}

Status ProfileEditor::Close(const Ask& ask) {
    return PromptToSaveProfile(ask);
}

// Edits do not call the listener, because the window already shows what the user typed.
void ProfileEditor::EditFirstName(std::string text) {
    form_.FirstName = std::move(text);
    s_.ProfileModified = true;
}

void ProfileEditor::EditLastName(std::string text) {
    form_.LastName = std::move(text);
    s_.ProfileModified = true;
}

void ProfileEditor::EditPosition(std::string text) {
    form_.PositionText = std::move(text);
    s_.ProfileModified = true;
}

void ProfileEditor::EditNotes(std::string text) {
    form_.Notes = std::move(text);
    s_.ProfileModified = true;
}

// attribute must be below AttributeCount; the text becomes a level only on save.
void ProfileEditor::PickOwnLevel(int attribute, std::string text) {
    form_.OwnLevels[attribute] = std::move(text);
    s_.ProfileModified = true;
}

void ProfileEditor::PickCompatLevel(int attribute, std::string text) {
    form_.CompatLevels[attribute] = std::move(text);
    s_.ProfileModified = true;
}

} // namespace qc
