/*
 * Shows a TeamBoard as scrolling columns of cards, inside a dialog that owns the board.
 * TeamBoardView reads the board through a reference and turns mouse drags and Space presses into
 * moveRequested signals without changing the board itself. TeamBoardWindow carries each request to
 * board_.Move. Every change, whether a move, undo, redo or improvement, ends in refresh, which
 * updates the gain label, the undo and redo buttons and, through boardChanged, the view's scroll
 * ranges, focus and picture. The view refers to the window's board_ member, so that member must
 * stay the same object while the view lives.
 */
#include "gui/main/TeamBoardWindow.h"

#include "gui/main/ImproveProgressWindow.h"
#include "gui/main/RecentPoolSettings.h"
#include "gui/toolkit/Dialogs.h"
#include "gui/toolkit/Tell.h"
#include "session/Flows.h"
#include "session/Primary.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qc::ui {
namespace {

// Settings key under which the destructor saves the window's size and place and the constructor
// restores them.
const QString GeometryKey = QStringLiteral("TeamBoard/Geometry");

QString GainShown(std::optional<double> gain) {
    return QString::fromStdString(GainTenths(gain));
}

// Names joined by comma and space; an empty list would give an empty string, so drawHeader writes
// "none" itself for an empty held list.
QString Joined(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list.join(QStringLiteral(", "));
}

} // namespace

// --- the drawn board ------------------------------------------------------------------------

TeamBoardView::TeamBoardView(const TeamBoard& board, QWidget* parent)
    : QAbstractScrollArea(parent), board_(board) {
    setObjectName(QStringLiteral("picBoard"));
    // StrongFocus lets both Tab and a click give the view the focus, which the arrow keys and
    // Space need.
    setFocusPolicy(Qt::StrongFocus);
    layOut();
}

// Derives every size from the font, with gap_ as the fixed spacing. Take a line spacing of 16 and
// gap_ 6: a card is then 2*16+12 = 44 pixels high. The header is 4*16+12 = 76 with structure or 44
// without, one line for each line drawHeader writes.
void TeamBoardView::layOut() {
    const QFontMetrics metrics(font());
    // Room for a long name with its position, and for the header's lines.
    columnWidth_ =
        std::max(metrics.horizontalAdvance(QStringLiteral("M")) * 24,
                 metrics.horizontalAdvance(QStringLiteral("Lacks: Manager, Manager")) + 2 * gap_);
    const int line = metrics.lineSpacing();
    cardHeight_ = 2 * line + 2 * gap_;
    headerHeight_ = (board_.HasStructure() ? 4 : 2) * line + 2 * gap_;
    boardChanged();
}

// Team columns have one place per slot. The not-placed column has its waiting people plus an empty
// end spot to drop on. So 3 waiting give 4 places, with slots 0 to 2 holding cards and slot 3 the
// end.
int TeamBoardView::placesIn(int column) const {
    if (column < board_.Teams())
        return board_.Slots();
    return static_cast<int>(board_.NotPlaced().size()) + 1; // and its end, to drop on
}

// The scrolled area is as tall as the taller of the team columns and the not-placed column.
int TeamBoardView::rowsShown() const {
    return std::max(board_.Slots(), placesIn(board_.NotPlacedColumn()));
}

// Recomputes the scrolled area from the board's current size, so it must follow every board
// change. Take 4 teams plus the not-placed column, columnWidth_ 200 and gap_ 6: the width is
// 5*206+6 = 1036, and a 900-pixel viewport leaves a horizontal range of 0 to 136. The vertical
// range counts only the viewport below the header, since the header does not scroll.
void TeamBoardView::boardChanged() {
    const int columns = board_.Teams() + 1;
    const int width = columns * (columnWidth_ + gap_) + gap_;
    const int height = rowsShown() * (cardHeight_ + gap_) + gap_;
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(columnWidth_ / 4);
    verticalScrollBar()->setRange(0, std::max(0, height - (view.height() - headerHeight_)));
    verticalScrollBar()->setPageStep(std::max(1, view.height() - headerHeight_));
    verticalScrollBar()->setSingleStep(cardHeight_ / 2);
    // The focus stays on a place that exists.
    focus_.Team = std::clamp(focus_.Team, 0, board_.Teams());
    focus_.Slot = std::clamp(focus_.Slot, 0, placesIn(focus_.Team) - 1);
    // A keyboard pick whose spot no longer holds a card, as after an undo, is dropped.
    if (picked_ && personAt(*picked_) < 0)
        picked_.reset();
    viewport()->update();
}

// Columns start gap_ from the left and rows gap_ below the header, less the scroll offsets. With
// columnWidth_ 200, cardHeight_ 44, headerHeight_ 76 and no scrolling, spot {2, 1} lies at x
// 6+2*206 = 418 and y 76+6+50 = 132.
QRect TeamBoardView::spotRect(BoardSpot spot) const {
    const int x = gap_ + spot.Team * (columnWidth_ + gap_) - horizontalScrollBar()->value();
    const int y =
        headerHeight_ + gap_ + spot.Slot * (cardHeight_ + gap_) - verticalScrollBar()->value();
    return {x, y, columnWidth_, cardHeight_};
}

// Inverse of spotRect. Points over the header or in the gap right of a column give no spot, and so
// does any column past the not-placed one. The gap under a card is not excluded, so a point there
// counts as that card.
std::optional<BoardSpot> TeamBoardView::spotAt(QPoint point) const {
    if (point.y() < headerHeight_)
        return std::nullopt;
    const int x = point.x() + horizontalScrollBar()->value() - gap_;
    const int y = point.y() + verticalScrollBar()->value() - headerHeight_ - gap_;
    if (x < 0 || y < 0)
        return std::nullopt;
    const BoardSpot spot{x / (columnWidth_ + gap_), y / (cardHeight_ + gap_)};
    if (spot.Team > board_.Teams() || x % (columnWidth_ + gap_) >= columnWidth_)
        return std::nullopt;
    // With 3 waiting people, any row from 4 down snaps to the end spot {column, 3}; in a team
    // column it gives nothing.
    if (spot.Slot >= placesIn(spot.Team))
        // Below the column's last card: its end.
        return spot.Team == board_.NotPlacedColumn()
                   ? std::optional<BoardSpot>({spot.Team, placesIn(spot.Team) - 1})
                   : std::nullopt;
    return spot;
}

// Callers test only for a negative value, which means an empty team place or the not-placed
// column's end.
int TeamBoardView::personAt(BoardSpot spot) const {
    if (spot.Team < board_.Teams())
        return board_.At(spot.Team, spot.Slot);
    const std::vector<int>& waiting = board_.NotPlaced();
    return spot.Slot < static_cast<int>(waiting.size()) ? waiting[spot.Slot] : -1;
}

// Scrolls each axis by how far the spot's rect overhangs the view, plus gap_ as a margin. The top
// edge is compared with headerHeight_, not 0, because the fixed header covers that band.
void TeamBoardView::ensureVisible(BoardSpot spot) {
    const QRect rect = spotRect(spot);
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    if (rect.left() < 0)
        across->setValue(across->value() + rect.left() - gap_);
    else if (rect.right() > viewport()->width())
        across->setValue(across->value() + rect.right() - viewport()->width() + gap_);
    if (rect.top() < headerHeight_)
        down->setValue(down->value() + rect.top() - headerHeight_ - gap_);
    else if (rect.bottom() > viewport()->height())
        down->setValue(down->value() + rect.bottom() - viewport()->height() + gap_);
}

// Writes one line at a time, each elided to the column's width and placed one line spacing below
// the last. The not-placed column gets two lines and a team two, or four with structure, the
// counts layOut leaves room for in headerHeight_.
void TeamBoardView::drawHeader(QPainter& painter, int column, const QRect& rect) const {
    const QFontMetrics metrics(font());
    const int line = metrics.lineSpacing();
    QRect text = rect.adjusted(gap_, gap_, -gap_, 0);
    const auto write = [&](const QString& what, const QColor& color, bool bold = false) {
        QFont shown = font();
        shown.setBold(bold);
        painter.setFont(shown);
        painter.setPen(color);
        painter.drawText(text.left(), text.top() + metrics.ascent(),
                         metrics.elidedText(what, Qt::ElideRight, text.width()));
        text.setTop(text.top() + line);
    };
    const QColor ink = palette().color(QPalette::WindowText);
    if (column == board_.NotPlacedColumn()) {
        write(QStringLiteral("Not placed"), ink, true);
        write(QStringLiteral("%1 people").arg(board_.NotPlaced().size()), ink);
        return;
    }
    write(QStringLiteral("Team %1").arg(column + 1), ink, true);
    const std::optional<double> gain = board_.TeamGain(column);
    // A team with no one in any slot shows "No members" instead of its gain; the loop stops at the
    // first occupied slot.
    bool empty = true;
    for (int s = 0; s < board_.Slots() && empty; ++s)
        empty = board_.At(column, s) < 0;
    write(empty ? QStringLiteral("No members") : QStringLiteral("Gain: %1").arg(GainShown(gain)),
          ink);
    if (!board_.HasStructure())
        return;
    const std::vector<std::string> held = board_.Held(column);
    const std::vector<std::string> lacking = board_.Lacking(column);
    write(QStringLiteral("Holds: %1").arg(held.empty() ? QStringLiteral("none") : Joined(held)),
          ink);
    if (lacking.empty())
        write(QStringLiteral("Lacks: nothing"), ink);
    else
        write(QStringLiteral("Lacks: %1").arg(Joined(lacking)), QColor(0xB0, 0x00, 0x20));
}

// Colours a spot by its state. It is focused only while the view has the focus. It is the target
// while a mouse drag hovers over it, unless it is the spot pressed. It is lifted when picked by
// the keyboard or pressed by the mouse. Empty places and the end spot are dashed frames,
// highlighted only as focus or drop target.
void TeamBoardView::drawCard(QPainter& painter, BoardSpot spot, const QRect& rect) const {
    const int person = personAt(spot);
    const bool focused = hasFocus() && spot == focus_;
    const bool target = hovered_ && *hovered_ == spot && pressed_ && !(*pressed_ == spot);
    const bool lifted = (picked_ && *picked_ == spot) || (pressed_ && *pressed_ == spot);
    const QPalette& colors = palette();
    if (person < 0) {
        // An empty place, or the column's end: a frame to drop on.
        painter.setPen(QPen(colors.color(QPalette::Mid), 1, Qt::DashLine));
        painter.setBrush(target ? QBrush(colors.color(QPalette::Highlight).lighter(170))
                                : QBrush(Qt::NoBrush));
        // Shrunk by one pixel at right and bottom so the one-pixel outline stays inside the card's
        // rect.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        if (focused || target) {
            painter.setPen(QPen(colors.color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(1, 1, -2, -2));
        }
        return;
    }
    painter.setPen(colors.color(QPalette::Mid));
    painter.setBrush(lifted   ? colors.color(QPalette::Highlight).lighter(150)
                     : target ? colors.color(QPalette::Highlight).lighter(170)
                              : colors.color(QPalette::Base));
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    if (focused) {
        painter.setPen(QPen(colors.color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(1, 1, -2, -2));
    }
    const QFontMetrics metrics(font());
    const QRect text = rect.adjusted(gap_, gap_, -gap_, -gap_);
    painter.setFont(font());
    painter.setPen(colors.color(QPalette::Text));
    painter.drawText(text.left(), text.top() + metrics.ascent(),
                     metrics.elidedText(QString::fromStdString(board_.Label(person)),
                                        Qt::ElideRight, text.width()));
    QStringList second;
    if (const std::optional<double> points = board_.Points(person))
        second << QStringLiteral("%1 points").arg(std::round(*points), 0, 'f', 0);
    if (board_.ByHand(person))
        second << QStringLiteral("placed by hand");
    painter.setPen(colors.color(QPalette::PlaceholderText));
    painter.drawText(
        text.left(), text.top() + metrics.lineSpacing() + metrics.ascent(),
        metrics.elidedText(second.join(QStringLiteral(" \u00B7 ")), Qt::ElideRight, text.width()));
}

// Draws only the columns and rows the scroll offsets put in view. Take a column step of 206, gap_
// 6, a horizontal offset of 500 and a 900-pixel viewport: columns 494/206 = 2 to 1400/206 = 6 are
// drawn, capped at Teams(), the not-placed column. Each column's rows stop at its own last place,
// end spot included.
void TeamBoardView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    const int step = columnWidth_ + gap_;
    const int firstColumn = std::max(0, (across - gap_) / step);
    const int lastColumn = std::min(board_.Teams(), (across + viewport()->width()) / step);
    const int rowStep = cardHeight_ + gap_;
    const int firstRow = std::max(0, (down - gap_) / rowStep);
    const int lastRow = (down + viewport()->height() - headerHeight_) / rowStep;
    for (int column = firstColumn; column <= lastColumn; ++column) {
        const int rows = std::min(placesIn(column) - 1, lastRow);
        for (int row = firstRow; row <= rows; ++row)
            drawCard(painter, {column, row}, spotRect({column, row}));
    }
    // The headers stay in view over the cards that scroll under them.
    painter.fillRect(QRect(0, 0, viewport()->width(), headerHeight_),
                     palette().color(QPalette::Window));
    for (int column = firstColumn; column <= lastColumn; ++column) {
        // Each header's x follows its column's first card, so headers scroll sideways with their
        // column but never vertically.
        const QRect card = spotRect({column, 0});
        drawHeader(painter, column, QRect(card.left(), 0, columnWidth_, headerHeight_));
    }
}

void TeamBoardView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    boardChanged();
}

// Tooltips show the full label a card may have elided. The event is consumed either way, so the
// scroll area adds nothing of its own.
bool TeamBoardView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<BoardSpot> spot = spotAt(help->pos());
        const int person = spot ? personAt(*spot) : -1;
        if (person >= 0)
            QToolTip::showText(help->globalPos(), QString::fromStdString(board_.Label(person)),
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// A left press on any spot moves the focus there and cancels a keyboard pick. Only a spot holding
// a card starts a drag.
void TeamBoardView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const std::optional<BoardSpot> spot = spotAt(event->position().toPoint());
    if (!spot)
        return;
    focus_ = *spot;
    picked_.reset();
    if (personAt(*spot) >= 0)
        pressed_ = spot;
    hovered_ = spot;
    viewport()->update();
}

void TeamBoardView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    hovered_ = spotAt(event->position().toPoint());
    viewport()->update();
}

// The drag state is cleared before the signal, so the repaint after the move shows no lifted card.
// A drop outside every spot, or back on its own spot, requests nothing; otherwise the focus
// follows the card to where it landed.
void TeamBoardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    const BoardSpot from = *pressed_;
    const std::optional<BoardSpot> to = spotAt(event->position().toPoint());
    pressed_.reset();
    hovered_.reset();
    viewport()->update();
    if (to && !(*to == from)) {
        focus_ = *to;
        emit moveRequested(from, *to);
    }
}

// Arrow, Home and End keys compute a new focus and fall through to the clamp below; Space and Esc
// act on picked_ and return. The first Space picks up the focused card, if there is one. The
// second drops it on the focused spot, emitting a move unless that is where it started.
void TeamBoardView::keyPressEvent(QKeyEvent* event) {
    BoardSpot next = focus_;
    switch (event->key()) {
    case Qt::Key_Left:
        next.Team = std::max(0, next.Team - 1);
        break;
    case Qt::Key_Right:
        next.Team = std::min(board_.Teams(), next.Team + 1);
        break;
    case Qt::Key_Up:
        next.Slot = std::max(0, next.Slot - 1);
        break;
    case Qt::Key_Down:
        ++next.Slot;
        break;
    case Qt::Key_Home:
        next = {0, 0};
        break;
    case Qt::Key_End:
        next = {board_.Teams(), 0};
        break;
    case Qt::Key_Space:
        if (!picked_) {
            if (personAt(focus_) >= 0)
                picked_ = focus_;
        } else {
            const BoardSpot from = *picked_;
            picked_.reset();
            viewport()->update();
            if (!(from == focus_))
                emit moveRequested(from, focus_);
        }
        viewport()->update();
        return;
    case Qt::Key_Escape:
        if (picked_) {
            picked_.reset();
            viewport()->update();
            return;
        }
        event->ignore(); // the window's: closing it
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Columns differ in height, and Down is unbounded above, so the slot is clamped here. For
    // example, Right from {0, 2} in 3-slot teams into a not-placed column with 1 waiting lands on
    // slot 1, its end.
    next.Slot = std::clamp(next.Slot, 0, placesIn(next.Team) - 1);
    focus_ = next;
    ensureVisible(focus_);
    viewport()->update();
}

void TeamBoardView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TeamBoardView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// --- the window -------------------------------------------------------------------------------

TeamBoardWindow::TeamBoardWindow(Primary& primary, QWidget* owner)
    : QDialog(owner), primary_(primary),
      board_(SimulationInputOf(primary), primary.Setup.Objective.Structure) {
    // The tests' modal driver finds the window by this name.
    setObjectName(QStringLiteral("frmTeamBoard"));
    setWindowTitle(QStringLiteral("Team Board"));
    setSizeGripEnabled(true);

    lblBoardGain = new QLabel(this);
    lblBoardGain->setObjectName(QStringLiteral("lblBoardGain"));
    picBoard = new TeamBoardView(board_, this);
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default, a focused button does not take Enter, so Enter stays with OK, the
        // one default button.
        b->setAutoDefault(false);
        return b;
    };
    cmdUndo = button("cmdUndo", QStringLiteral("&Undo"));
    cmdRedo = button("cmdRedo", QStringLiteral("&Redo"));
    cmdImprove = button("cmdImprove", QStringLiteral("&Improve from Here"));
    cmdOK = button("cmdOK", QStringLiteral("OK"));
    cmdCancel = button("cmdCancel", QStringLiteral("Cancel"));
    cmdOK->setDefault(true);
    cmdUndo->setToolTip(QStringLiteral("Undo the last move (Ctrl+Z)"));
    cmdRedo->setToolTip(QStringLiteral("Redo the move undone (Ctrl+Shift+Z or Ctrl+Y)"));
    cmdImprove->setToolTip(
        QStringLiteral("Improve Teams from these teams, keeping the people you moved"));

    auto* hint = new QLabel(
        QStringLiteral("Drag a card onto another to swap the two, or onto an empty place or "
                       "\"Not placed\" to move it. Keyboard: arrows, Space to pick up and drop, "
                       "Esc to put back."),
        this);
    hint->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdUndo);
    buttons->addWidget(cmdRedo);
    buttons->addWidget(cmdImprove);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* page = new QVBoxLayout(this);
    page->addWidget(lblBoardGain);
    page->addWidget(picBoard, 1);
    page->addWidget(hint);
    page->addLayout(buttons);

    // Every move the view requests reaches the board only through move.
    connect(picBoard, &TeamBoardView::moveRequested, this, &TeamBoardWindow::move);
    connect(cmdUndo, &QPushButton::clicked, this, &TeamBoardWindow::undo);
    connect(cmdRedo, &QPushButton::clicked, this, &TeamBoardWindow::redo);
    connect(cmdImprove, &QPushButton::clicked, this, &TeamBoardWindow::improve);
    connect(cmdOK, &QPushButton::clicked, this, &TeamBoardWindow::accept);
    // Cancel leaves without asking, unlike Esc and the close box, which go through reject.
    connect(cmdCancel, &QPushButton::clicked, this, &TeamBoardWindow::discard);
    // Both redo keys, as users of either platform convention press one of them.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), this), &QShortcut::activated, this,
            &TeamBoardWindow::undo);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &TeamBoardWindow::redo);

    // This size holds only until a geometry has been saved; restoreGeometry leaves it as it is
    // when the settings hold none.
    resize(900, 560);
    restoreGeometry(ProgramSettings().value(GeometryKey).toByteArray());
    refresh();
    picBoard->setFocus();
}

TeamBoardWindow::~TeamBoardWindow() {
    // Saved however the dialog ended: OK, Cancel or the close box.
    ProgramSettings().setValue(GeometryKey, saveGeometry());
}

// Every change to board_ must end here so that the label, the buttons and the view's scroll
// ranges, focus and pick agree with the board.
void TeamBoardWindow::refresh() {
    lblBoardGain->setText(
        QStringLiteral("Expected gain of the teams: %1").arg(GainShown(board_.Gain())));
    cmdUndo->setEnabled(board_.CanUndo());
    cmdRedo->setEnabled(board_.CanRedo());
    picBoard->boardChanged();
}

void TeamBoardWindow::move(BoardSpot from, BoardSpot to) {
    if (board_.Move(from, to))
        refresh();
}

// Refreshed even when there was nothing to undo; the button is disabled then, but the shortcut
// still reaches here.
void TeamBoardWindow::undo() {
    board_.Undo();
    refresh();
}

void TeamBoardWindow::redo() {
    board_.Redo();
    refresh();
}

// RunImprovement drives work.Improve within improveBudget. The copy replaces board_ only when at
// least one person moved. Assignment keeps board_ the same object, so the view's reference stays
// valid. The message is shown whatever the outcome.
void TeamBoardWindow::improve() {
    // The work runs on a copy of the board's teams; the user's input waits meanwhile.
    TeamBoard work = board_;
    const Improvement improvement = RunImprovement(
        this, improveBudget, [&](const ImproveLimits& limits) { return work.Improve(limits); });
    if (improvement.Moved > 0)
        board_ = std::move(work);
    refresh();
    Dialogs::instance().inform(this, QString::fromStdString(ImprovementMessage(improvement)));
}

void TeamBoardWindow::apply() {
    // RefuseIfPoolReplaced yields a failing status when the pool was replaced, and then the teams
    // are not taken. Tell reports whichever status comes back.
    const Status status = GuardedBusy([&]() -> Status {
        if (Status unchanged = RefuseIfPoolReplaced(primary_, "The teams were not changed.");
            !unchanged)
            return unchanged;
        TakeTeams(primary_, board_.Grid());
        return {};
    });
    Tell(this, status);
}

// An unchanged board skips apply; the dialog closes after apply whether or not the teams were
// taken.
void TeamBoardWindow::accept() {
    if (board_.Changed())
        apply();
    QDialog::accept();
}

void TeamBoardWindow::discard() {
    QDialog::reject();
}

// With changes, Yes goes through accept, applying and closing. No closes without applying. Cancel
// returns and leaves the window open.
void TeamBoardWindow::reject() {
    if (board_.Changed()) {
        switch (Dialogs::instance().askOrCancel(
            this, QStringLiteral("Apply the changes to the teams?"))) {
        case Dialogs::Answer::Yes:
            accept();
            return;
        case Dialogs::Answer::No:
            break;
        case Dialogs::Answer::Cancel:
            return;
        }
    }
    QDialog::reject();
}

void TeamBoardWindow::closeEvent(QCloseEvent* event) {
    // The close box asks as Esc does; a Cancel keeps the window.
    event->ignore();
    reject();
}

} // namespace qc::ui
