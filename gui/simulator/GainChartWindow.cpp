/*
 * Shows a copy of a run's gains as a dialog, with the chart above Save As, Copy and Close buttons.
 * An event filter on the chart view fits the team labels again whenever the view is resized. Save
 * As and Copy both draw the chart afresh from the held gains at the view's current size rather
 * than grabbing the screen. The Save and Copy keys reach them from anywhere in the window.
 */
#include "gui/simulator/GainChartWindow.h"

#include "gui/simulator/GainChartView.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Tell.h"
#include "gui/toolkit/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QtCharts/QChartView>

#include <utility>

namespace qc::ui {
namespace {

// The picture is drawn at the size the chart has on screen, so that a saved or copied
// chart looks as the user saw it.
QSize PictureSize(const QChartView* view) {
    // A view not yet shown, as when saveAs or copy runs before the window opens, draws at the
    // default size instead.
    return view->isVisible() ? view->size() : DefaultChartSize;
}

} // namespace

GainChartWindow::GainChartWindow(GainChart gains, QWidget* owner, std::string poolPath)
    : QDialog(owner), gains_(std::move(gains)), poolPath_(std::move(poolPath)) {
    setObjectName(QStringLiteral("frmGainChart"));
    setWindowTitle(QStringLiteral("Gain Chart"));

    // The view takes the released chart; its labels are fitted to the default width first, and
    // eventFilter fits them again on each resize.
    chvGain = new QChartView(MakeGainChart(gains_, DefaultChartSize.width()).release(), this);
    chvGain->setObjectName(QStringLiteral("chvGain"));
    chvGain->setRenderHint(QPainter::Antialiasing);
    chvGain->setMinimumSize(400, 250);
    chvGain->resize(DefaultChartSize);

    // With auto-default off, Enter does not press a button merely because it has the focus.
    auto button = [](const char* name, const QString& text) {
        auto* b = MakeButton(QString::fromLatin1(name), text);
        b->setAutoDefault(false);
        return b;
    };
    cmdSaveAs = button("cmdSaveAs", QStringLiteral("&Save As..."));
    cmdCopy = button("cmdCopy", QStringLiteral("&Copy"));
    cmdClose = button("cmdClose", QStringLiteral("C&lose"));
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : {cmdSaveAs, cmdCopy, cmdClose})
        row->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(chvGain, 1);
    layout->addLayout(row);

    // The keys answer anywhere in the window, whichever control has the focus; Escape
    // closes it as any dialog.
    auto shortcut = [this](QKeySequence::StandardKey key, void (GainChartWindow::*slot)()) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, slot);
    };
    shortcut(QKeySequence::Save, &GainChartWindow::saveAs);
    shortcut(QKeySequence::Copy, &GainChartWindow::copy);
    connect(cmdSaveAs, &QPushButton::clicked, this, &GainChartWindow::saveAs);
    connect(cmdCopy, &QPushButton::clicked, this, &GainChartWindow::copy);
    connect(cmdClose, &QPushButton::clicked, this, &GainChartWindow::reject);
    // The team labels are thinned for the width the chart has, which the user changes.
    chvGain->installEventFilter(this);
    // The window opens at least big enough for the chart at its default size plus one button's
    // height for the row beneath it.
    resize(sizeHint().expandedTo(DefaultChartSize + QSize(0, cmdClose->sizeHint().height())));
}

bool GainChartWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chvGain && event->type() == QEvent::Resize)
        FitTeamLabels(*chvGain->chart(), gains_, chvGain->width());
    // The event is always passed on, so the view still lays itself out at the new size.
    return QDialog::eventFilter(watched, event);
}

void GainChartWindow::saveAs() {
    const QString path = ChooseFileToSave(
        this,
        BesidePool({QStringLiteral("Save Chart As"),
                    {QStringLiteral("PNG Image (*.png)"), QStringLiteral("SVG Image (*.svg)")},
                    QStringLiteral("png"),
                    QString(),
                    false},
                   poolPath_, QStringLiteral(" Gain Chart.png")));
    // Nothing is saved when no path comes back from the file dialog.
    if (path.isEmpty())
        return;
    const Status saved = GuardedBusy([&] {
        // encodeName gives the file name in the local 8-bit form the save takes; the picture is
        // drawn at the size the chart has on screen.
        return SaveGainChart(gains_, QFile::encodeName(path).toStdString(), PictureSize(chvGain));
    });
    Tell(this, saved);
}

void GainChartWindow::copy() {
    // The clipboard gets a raster image drawn on white, at the same size Save As would use.
    QApplication::clipboard()->setImage(RenderGainChart(gains_, PictureSize(chvGain)));
}

} // namespace qc::ui
