#include "gui/toolkit/ProgramSettings.h"

namespace qc::ui {

// Named here rather than through the application's organisation, which would also move
// the data folder that holds the default pool.
QSettings ProgramSettings() {
    return QSettings(QStringLiteral("Quorumcraft"), QStringLiteral("Quorumcraft"));
}

} // namespace qc::ui
