#pragma once

#include "editors/EditorState.h"
#include "editors/EditorText.h"
#include "pool/PoolState.h"
#include "pool/Result.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qc {

inline constexpr const char* ProfileSavePrompt =
    "The current profile may have been modified.\r\n\r\n"
    "Do you want to save any changes before proceeding?";
// Asked before the first write into a file whose size is no whole number of profiles;
// `with` names what would overwrite the stray bytes.
std::string NotAPoolQuestion(const std::string& path, long long bytes);
std::string TornPoolQuestion(const std::string& path, long long bytes,
                             std::string_view with = "this profile");
// The question to ask before adding to the pool at `path`, when its size is no whole
// number of profiles; none when it is (or when there is no file yet).
Result<std::optional<std::string>> QuestionBeforeWriting(const std::string& path,
                                                         std::string_view with);
inline constexpr const char* ProfileDeleteQuestion =
    "Are you sure you want to delete the current profile?";
inline constexpr const char* ProfileNameRequired =
    "You must enter at least a first name,\r\nlast name or position.";
// Shown in the position combo for a profile without a position; never stored.
inline constexpr const char* NewPositionText = "NEW";

// What a save or a delete changed in the pool file, for whoever keeps something beside
// the pool by record number (its rules): told while the editor still holds the pool's
// lock, after the pool file was written and before the pool is read again.
struct ProfileChange {
    enum class Kind {
        Saved,   // record Record now holds Now (one past the last: a new profile)
        Deleted, // record Record went; every later record moved one place up
    };
    Kind What = Kind::Saved;
    int Record = 0; // from 1
    ProfileRecord Now;
};
// Returns what the user is to be told of it (empty: nothing), or why it could not follow.
using ProfileChangeFollower = std::function<Result<std::string>(const ProfileChange&)>;

// Everything frmProfiles shows, so that the window only renders it.
struct ProfileForm {
    std::string Caption = "Profiles - 1 (0 Saved)";
    std::string FirstName;
    std::string LastName;
    std::string PositionText;
    std::vector<std::string> PositionItems;
    std::string Notes; // LF line breaks
    // The texts the level selectors show; an empty text selects nothing.
    std::array<std::string, AttributeCount> OwnLevels;
    std::array<std::string, AttributeCount> CompatLevels;
    // Captions and tooltips of the attribute labels, the same in both frames.
    std::array<std::string, AttributeCount> LabelCaptions;
    std::array<std::string, AttributeCount> LabelTooltips;
    bool PreviousEnabled = false;
    bool NextEnabled = true;
    // What the last save or delete has to tell besides its success (the rules a delete
    // took the person out of); the window shows it once and clears it.
    std::string Notice;
};

// The profile editor without its window. It lives from start-up to exit and follows the
// pool, so that every reload of the profiles or the attributes keeps it current while its
// window is closed. Operations that touch the pool file return the failure (file and
// reason) and then leave the pool, the position and the form as they were.
class ProfileEditor final {
public:
    // `reloadPool` reads the pool again after the editor changed its file (the Available
    // list, the teams and the attributes all follow from it) and returns its failure.
    // `followChange` is told each change first (see ProfileChange); what it has to tell
    // goes to Form().Notice, and its failure is returned with the change standing.
    ProfileEditor(PoolState& pool, EditorState& state, std::function<Status()> reloadPool,
                  ProfileChangeFollower followChange = {});
    ProfileEditor(const ProfileEditor&) = delete;
    ProfileEditor& operator=(const ProfileEditor&) = delete;

    PoolState& Pool() { return pool_; }
    EditorState& State() { return s_; }
    const ProfileForm& Form() const { return form_; }
    // Called whenever the form changes other than by a user edit (at most one listener:
    // the open window).
    void SetFormListener(std::function<void()> listener);

    // The window's creation step: back to record 1 with labels, fill and caption.
    Status Create();
    Status FillProfileEditor();
    void ShowProfileLevels(bool fromDefaults);

    // The position list's entries as the combo's items, and the buffer's position shown.
    void FillPositionCombo();

    // Offers to save unsaved changes. A failed save keeps the changes marked unsaved and
    // is returned, so that the caller stops what it was about to do.
    Status PromptToSaveProfile(const Ask& ask);
    // Writes the form into the current record (nothing when all three names are blank).
    // A file that ends in bytes that are no whole profile is only written after `ask`
    // agrees to overwrite them; No writes nothing, keeps the edits and is Declined.
    Status SaveProfile(const Ask& ask);

    // Button handlers.
    Status Save(const Ask& ask); // SaveProfile after the name check
    Status New(const Ask& ask);
    Status Next(const Ask& ask);
    Status Previous(const Ask& ask);
    Status Delete(const Ask& ask);
    // The close step of OK, Cancel and the close box.
    Status Close(const Ask& ask);

    // User edits: each marks the profile modified.
    void EditFirstName(std::string text);
    void EditLastName(std::string text);
    void EditPosition(std::string text);
    void EditNotes(std::string text);
    void PickOwnLevel(int attribute, std::string text);
    void PickCompatLevel(int attribute, std::string text);

private:
    Result<int> SavedCount() const;
    bool NamesBlank() const;
    void ShowTexts();
    void UpdateCaption(int saved);
    // Reads record n and shows it (levels from the defaults on the new-profile slot).
    Status ShowRecord(int n, bool levelsFromRecord);
    // Called holding the pool's lock before a write by record number. When another program
    // changed the pool since the shown record was read, reads the pool again, shows that
    // record where it is now (by what it holds) and refuses, telling so: nothing is written.
    Status RefuseIfPoolChanged();
    void Changed();
    // Tells the change's follower, holding the pool's lock; its notice goes to the form.
    // A failure is told as one after the change was made (`written`), led by `done`.
    Status FollowChange(const ProfileChange& change, const char* done);
    // Followers of the pool: labels and levels from a new attribute set; Delete and Next
    // once the pool has records.
    void AttributeSetLoaded();
    void PoolRefreshed(bool poolHasRecords);

    PoolState& pool_;
    EditorState& s_;
    std::function<Status()> reloadPool_;
    ProfileChangeFollower followChange_;
    ProfileForm form_;
    std::function<void()> listener_;
    PoolEvents::Subscription poolFollower_;
    PoolEvents::Subscription attributesFollower_;
};

} // namespace qc
