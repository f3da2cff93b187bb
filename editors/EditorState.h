#pragma once

#include "pool/FileStamp.h"
#include "pool/Records.h"

#include <optional>

namespace qc {

// What the editors remember between their windows' openings: the record each shows, its
// buffer as read, and whether the user changed it since.
struct EditorState {
    int CurrentProfileNumber = 1;
    ProfileRecord ProfileBuffer;
    // The pool file as the shown record was read from it (or last written by the editor);
    // none when it changed during the reading. A write by record number is only right
    // while the file is still this one.
    std::optional<FileStamp> ProfileStamp;
    bool ProfileModified = false;
    bool ProfileFillInProgress = false;

    int CurrentAttributeNumber = 1;
    AttributeRecord AttributeBuffer;
    // The attribute file as the shown attribute was read from it, as ProfileStamp.
    std::optional<FileStamp> AttributeStamp;
    bool AttributeModified = false;
};

} // namespace qc
