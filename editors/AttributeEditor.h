#pragma once

#include "editors/EditorState.h"
#include "editors/EditorText.h"
#include "pool/PoolState.h"
#include "pool/Result.h"

#include <array>
#include <string>

namespace qc {

inline constexpr const char* AttributeSavePrompt =
    "The current attribute may have been modified.\r\n\r\n"
    "Do you want to save any changes before proceeding?";

// The six settings of an attribute, in the order of their selectors.
enum class AttributeSetting {
    GeneralImportance,
    OwnLevelDefault,
    CompatibilityDefault,
    RelevanceBySelf,
    InterpersonalRelevance,
    Occurrence,
};
inline constexpr int AttributeSettingCount = 6;

Scale ScaleOf(AttributeSetting setting);

// Everything frmAttributes shows, so that the window only renders it.
struct AttributeForm {
    std::string Caption = "Attributes - 1 of 20";
    std::string Name;
    std::string Description; // LF line breaks
    // The texts the selectors show, indexed by AttributeSetting; empty selects nothing.
    std::array<std::string, AttributeSettingCount> Settings;
    bool PreviousEnabled = false;
    bool NextEnabled = true;
    bool PreviousIsDefault = false; // else cmdNext is the default button
};

// The attribute editor without its window: one per opening, working on the attribute
// file record by record. File failures are returned with the file and the reason, and
// leave the file, the position and the form as they were.
class AttributeEditor {
public:
    AttributeEditor(PoolState& pool, EditorState& state);

    const AttributeForm& Form() const { return form_; }

    // The creation step: writes the attribute file from the table when the pool has none,
    // then shows attribute CurrentAttributeNumber and sets the buttons.
    Status Create();
    // Writes the shown attribute and reloads the attribute set.
    Status Save();
    // Offers to save unsaved changes; a failed save keeps them marked unsaved.
    Status PromptToSaveAttribute(const Ask& ask);
    Status Next(const Ask& ask);
    Status Previous(const Ask& ask);

    // User edits: each marks the attribute modified.
    void EditName(std::string text);
    void EditDescription(std::string text);
    void PickSetting(AttributeSetting setting, std::string text);

private:
    Status Show(int n);

    PoolState& pool_;
    EditorState& s_;
    AttributeForm form_;
};

} // namespace qc
