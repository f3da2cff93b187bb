/*
 * A separate top-level help window holding one text browser that fills it edge to edge; showPage
 * loads one of two bundled pages from the Qt resources and brings the window forward.
 */
#include "shell/ui/HelpWindow.h"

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
}

void HelpWindow::showPage(Page page) {
    txtHelp->setSource(QUrl(page == Page::Quickstart ? QStringLiteral("qrc:/help/quickstart.html")
                                                     : QStringLiteral("qrc:/help/index.html")));
    show();
    // raise and activateWindow bring a window that is already open to the front instead of leaving
    // it behind others.
    raise();
    activateWindow();
}

QUrl HelpWindow::currentPage() const {
    return txtHelp->source();
}

} // namespace qc::ui
