#pragma once

#include "pool/Records.h"

namespace qc {

// What the editors remember between their windows' openings: the record each shows, its
// buffer as read, and whether the user changed it since.
struct EditorState {
    int CurrentProfileNumber = 1;
    ProfileRecord ProfileBuffer;
    bool ProfileModified = false;
    bool ProfileFillInProgress = false;

    int CurrentAttributeNumber = 1;
    AttributeRecord AttributeBuffer;
    bool AttributeModified = false;
};

} // namespace qc
