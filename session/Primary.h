#pragma once

#include "editors/EditorState.h"
#include "engine/Recommend.h"
#include "pool/PoolState.h"
#include "pool/TeamState.h"
#include "rules/RulesState.h"
#include "setup/SetupState.h"

#include <optional>
#include <string>

namespace qc {

// What the shell keeps between the start-up and the main window.
struct ShellState {
    bool StartupSplash = false;
    // Where the default pool lives: the pool dialogs start there every time.
    std::string DefaultPoolFolder;
};

// All program-wide state, one open pool at a time, from start-up to exit, grouped by the
// subsystem that owns each part. The program creates one and hands it to every window;
// a test builds the one it needs. It is never copied: long work takes a value snapshot of
// what it reads instead.
struct Primary {
    Primary() = default;
    Primary(const Primary&) = delete;
    Primary& operator=(const Primary&) = delete;

    PoolState Pool;
    TeamState Teams;
    SetupState Setup;
    EditorState Editors;
    ShellState Shell;
    // The open pool's rules between people, read from its rules file with the pool.
    RulesState Rules;
    // The averages the last recommendation scored the grid's teams with; none once the
    // pool is read again (the grid is emptied with it) or before any recommendation.
    std::optional<qc::PositionAverages> PositionAverages;
};

} // namespace qc
