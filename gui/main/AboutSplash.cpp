#include "gui/main/AboutSplash.h"

#include "gui/toolkit/Widgets.h"
#include "session/Primary.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace qc::ui {

AboutSplash::AboutSplash(const Primary& primary, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAboutSplash"));
    // No title bar and so no title-bar buttons; a splash or dialog stays out of the task bar.
    setWindowFlags((primary.Shell.StartupSplash ? Qt::SplashScreen : Qt::Dialog) |
                   Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("About Quorumcraft"));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    auto* banner = new QLabel(this);
    banner->setObjectName(QStringLiteral("imgBanner"));
    banner->setPixmap(QPixmap(QStringLiteral(":/banner.png")));
    banner->setFixedSize(441, 110);

    lblVersion = new QLabel(QStringLiteral("Version 2.6"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setFixedHeight(FitHeight(lblVersion, 24));

    lblClose = new QLabel(QStringLiteral("<u>Close</u>"), this);
    lblClose->setObjectName(QStringLiteral("lblClose"));
    lblClose->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblClose->setFixedHeight(FitHeight(lblClose, 24));
    lblClose->setCursor(Qt::PointingHandCursor);
    lblClose->installEventFilter(this);

    // The banner across the top, the version and Close on a line under it, inset from
    // the edges as the banner's own picture is.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 14, 20, 21);
    footer->addWidget(lblVersion);
    footer->addStretch();
    footer->addWidget(lblClose);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(banner);
    page->addLayout(footer);
    // The designed size, taller where a large font needs the room for the line under the
    // banner.
    setFixedSize(QSize(441, 169).expandedTo(minimumSizeHint()));

    tmrUnload = new QTimer(this);
    tmrUnload->setObjectName(QStringLiteral("tmrUnload"));
    tmrUnload->setSingleShot(true);
    tmrUnload->setInterval(2000);
    connect(tmrUnload, &QTimer::timeout, this, &AboutSplash::unloadTimer);

    if (primary.Shell.StartupSplash) {
        lblClose->hide();
        tmrUnload->start();
    } else {
        lblClose->show();
    }

    if (parent)
        move(parent->geometry().center() - rect().center());
    else if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void AboutSplash::unloadTimer() {
    tmrUnload->stop();
    emit unloaded();
}

bool AboutSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblClose && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void AboutSplash::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The single border a window without a title bar still needs to stand apart.
    QPainter painter(this);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace qc::ui
