/*
 * Builds the main window at a fixed size, titled with the program's name and the file name of the
 * primary pool's path.
 */
#include "shell/ui/MainWindow.h"

#include "pool/PoolFile.h"
#include "pool/Primary.h"

namespace qc::ui {

MainWindow::MainWindow(Primary& primary, QWidget* parent) : QMainWindow(parent), primary_(primary) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quorumcraft - ") +
                   QString::fromStdString(FileNameOf(primary_.PoolPath, true)));
    setFixedSize(969, 649);
}

} // namespace qc::ui
