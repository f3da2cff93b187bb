#include "gui/main/HelpWindow.h"

#include <QAction>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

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
    // The room for a picture changes with the window, and with the vertical scroll bar
    // coming and going as the page is laid out; each page brings its own pictures. The
    // pictures are fitted once the browser has laid the page out for the change.
    txtHelp->viewport()->installEventFilter(this);
    const auto refit = [this] { QTimer::singleShot(0, this, &HelpWindow::fitPictures); };
    connect(txtHelp, &QTextBrowser::sourceChanged, this, refit);
    connect(txtHelp->verticalScrollBar(), &QScrollBar::rangeChanged, this, refit);
    connect(txtHelp->horizontalScrollBar(), &QScrollBar::rangeChanged, this, refit);
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtHelp->viewport() && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, &HelpWindow::fitPictures);
    return QWidget::eventFilter(watched, event);
}

namespace {

// A picture's own size in pixels, as the page's document loaded it; empty when it has none.
QSizeF NaturalSize(QTextDocument& document, const QString& name) {
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.typeId() == QMetaType::QImage)
        return resource.value<QImage>().deviceIndependentSize();
    if (resource.typeId() == QMetaType::QPixmap)
        return resource.value<QPixmap>().deviceIndependentSize();
    if (resource.typeId() == QMetaType::QByteArray) {
        const QImage image = QImage::fromData(resource.toByteArray());
        return image.isNull() ? QSizeF() : image.deviceIndependentSize();
    }
    return {};
}

} // namespace

void HelpWindow::fitPictures() {
    QTextDocument& document = *txtHelp->document();
    // Gathered first and changed after, so that no change splits a fragment being walked.
    struct Fit {
        int from;
        int to;
        QTextImageFormat picture;
    };
    std::vector<Fit> fits;
    const qreal textWidth = txtHelp->viewport()->width() - 2 * document.documentMargin();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        // Whole pixels, rounded down, so that the picture never pokes past the text by a
        // fraction that would bring the scroll bar back.
        const qreal room =
            std::floor(textWidth - paragraph.leftMargin() - paragraph.rightMargin() -
                       paragraph.textIndent() - paragraph.indent() * document.indentWidth()) -
            1;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QSizeF natural = NaturalSize(document, picture.name());
            if (natural.isEmpty() || room <= 0)
                continue;
            const qreal width = std::min(natural.width(), room);
            if (std::abs(picture.width() - width) < 0.5)
                continue;
            picture.setWidth(width);
            picture.setHeight(natural.height() * width / natural.width());
            fits.push_back({fragment.position(), fragment.position() + fragment.length(), picture});
        }
    }
    for (const Fit& fit : fits) {
        QTextCursor cursor(&document);
        cursor.setPosition(fit.from);
        cursor.setPosition(fit.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(fit.picture);
    }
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
