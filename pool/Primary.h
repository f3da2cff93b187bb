#pragma once

#include "pool/Objective.h"
#include "pool/Records.h"
#include "pool/TeamGrid.h"
#include "setup/AvailableList.h"
#include "setup/MainControls.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qc {

// What the profile editor offers the pool layer and the Available list: LoadAttributeSet
// refills its position list first and hands it the freshly loaded attribute set at the
// end (labels, tooltips and, on an untouched new-profile slot, the default levels);
// Refresh tells it whether the pool has records (its Delete and Next buttons).
class ProfileEditorLink {
public:
    virtual ~ProfileEditorLink() = default;
    virtual void FillPositionCombo() = 0;
    virtual void AttributeSetLoaded() = 0;
    virtual void PoolRefreshed(bool poolHasRecords) = 0;
};

// All program-wide state: one open pool at a time, from start-up to exit. The program
// creates one and hands it to every window; tests make their own.
struct Primary {
    Primary();

    std::string PoolPath;

    qc::ProfileTable ProfileTable;     // one empty record until the first load
    qc::AttributeTable AttributeTable; // the default set until one is loaded
    std::int16_t TeamCount = 1;
    std::int16_t TeamSize = 1;
    qc::TeamGrid TeamGrid;
    std::vector<ProfileRecord> ParticipantList; // one empty element when nobody is in it
    std::vector<FixedText<12>> PositionList;
    std::vector<int> PositionIndex; // one per ProfileTable entry
    std::vector<int> PositionCount; // one per PositionList entry
    qc::Objective Objective;
    // What holders of each position welcome in a colleague, per attribute; left by the
    // last recommendation for the simulator.
    std::vector<std::array<std::int16_t, AttributeCount>> PositionAverages;

    bool StartupSplash = false;

    // The main window's Available list and control states.
    AvailableList Available;
    MainControls Controls;

    // Profile editor state; it outlives the editor window.
    int CurrentProfileNumber = 1;
    ProfileRecord ProfileBuffer;
    bool ProfileModified = false;
    bool ProfileFillInProgress = false;
    ProfileEditorLink* ProfileEditor = nullptr;

    // Attribute editor state.
    int CurrentAttributeNumber = 1;
    AttributeRecord AttributeBuffer;
    bool AttributeModified = false;
};

} // namespace qc
