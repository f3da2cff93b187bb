#include "gui/main/HelpWindow.h"

#include <QAction>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qc::ui {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Quorumcraft Help"));
    resize(640, 560);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    txtHelp->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(txtHelp);
    // A window of its own beside the program, closed from the keyboard as such windows are.
    auto* closing = new QAction(this);
    closing->setObjectName(QStringLiteral("mnuHelpClose"));
    closing->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    closing->setShortcutContext(Qt::WindowShortcut);
    connect(closing, &QAction::triggered, this, &QWidget::close);
    addAction(closing);
}

void HelpWindow::showPage(Page page) {
    txtHelp->setSource(QUrl(page == Page::Quickstart ? QStringLiteral("qrc:/help/quickstart.html")
                                                     : QStringLiteral("qrc:/help/index.html")));
    show();
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const {
    return txtHelp->source();
}

} // namespace qc::ui
