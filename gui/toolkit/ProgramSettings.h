#pragma once

#include <QSettings>

namespace qc::ui {

// The user's settings of the program: the recent pools, the windows' sizes and places.
QSettings ProgramSettings();

} // namespace qc::ui
