/*
 * Draws a TeamBoard as a scrolling grid of team columns, wrapped into bands of perRow_ teams, with
 * one column of people not placed to the right of the first band. Key presses, mouse drags and
 * Space picks become focus changes and move requests sent out as signals; the view itself only
 * reads the board. layOut derives the column, card and header sizes from the font, and
 * boardChanged derives the wrapping and scroll ranges from those sizes and the viewport. Every
 * geometry helper reads these cached values, so boardChanged must run again after any change to
 * the board, the font or the size.
 */
#include "gui/board/TeamBoardView.h"

#include "improve/Improve.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qc::ui {
namespace {

// Formats an optional gain the way GainTenths states it, for a team heading's Gain line.
QString GainShown(std::optional<double> gain) {
    return QString::fromStdString(GainTenths(gain));
}

// Joins the names with ", "; an empty list gives an empty string, which is why headerLines writes
// "none" or "nothing" in its place.
QString Joined(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list.join(QStringLiteral(", "));
}

} // namespace

// The ink for a team's Lacks line and for its rules line.
QColor AlertInk() {
    return {0xB0, 0x00, 0x20};
}

// The size fields have no value until layOut runs, so it is called before any paint or event can
// use them.
TeamBoardView::TeamBoardView(const TeamBoard& board, QWidget* parent)
    : QAbstractScrollArea(parent), board_(board) {
    setObjectName(QStringLiteral("picBoard"));
    setFocusPolicy(Qt::StrongFocus);
    // The teams wrap to the width, so the board scrolls down; a scroll bar that came and
    // went with the height would change the width they wrap to.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every 30 ms while a drag rests near an edge, scrollAtEdge moves the board by edgeSpeed_.
    edgeScroll_.setInterval(30);
    connect(&edgeScroll_, &QTimer::timeout, this, &TeamBoardView::scrollAtEdge);
    layOut();
}

// A card holds two lines, the label and the details, with gap_ above and below. The header holds
// the title and gain, two more lines for Holds and Lacks when there is a structure, and one for
// rules. For example, with lineSpacing 16 and gap_ 4, a board with both gets (4 + 1) * 16 + 8 = 88
// pixels of header.
void TeamBoardView::layOut() {
    const QFontMetrics metrics(font());
    // Room for a name with its position, and for the header's lines; narrow enough that a
    // wide screen shows most of a few dozen teams.
    columnWidth_ =
        std::max(metrics.horizontalAdvance(QStringLiteral("M")) * 17,
                 metrics.horizontalAdvance(QStringLiteral("Lacks: Manager, Manager")) + 2 * gap_);
    const int line = metrics.lineSpacing();
    cardHeight_ = 2 * line + 2 * gap_;
    headerHeight_ =
        ((board_.HasStructure() ? 4 : 2) + (board_.HasRules() ? 1 : 0)) * line + 2 * gap_;
    boardChanged();
}

void TeamBoardView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Every size is taken from the font metrics, so a new font lays the whole board out again.
    if (event->type() == QEvent::FontChange)
        layOut();
}

// A team column has board_.Slots() places. The not-placed column has one place per waiting person
// plus an empty end: with 3 waiting it has 4 places, and slot 3 is the end.
int TeamBoardView::placesIn(int column) const {
    if (column < board_.Teams())
        return board_.Slots();
    return static_cast<int>(board_.NotPlaced().size()) + 1; // and its end, to drop on
}

// Gives board coordinates before scrolling. Team c sits in band c / perRow_, at position c %
// perRow_. The not-placed column sits at the top, just right of the widest band. For example, with
// gap_ 4, step 150 and perRow_ 4, team 5 starts at (154, bandHeight_), and with 4 or more teams
// the not-placed column starts at (604, 0).
QPoint TeamBoardView::columnOrigin(int column) const {
    const int step = columnWidth_ + gap_;
    if (column >= board_.Teams())
        return {gap_ + std::min(perRow_, board_.Teams()) * step, 0};
    return {gap_ + (column % perRow_) * step, (column / perRow_) * bandHeight_};
}

void TeamBoardView::boardChanged() {
    const int step = columnWidth_ + gap_;
    const int teams = board_.Teams();
    const QSize view = viewport()->size();
    // As many teams side by side as fit beside the column of people not placed.
    perRow_ = std::clamp((view.width() - gap_) / step - 1, 1, std::max(1, teams));
    // A band is a header, a gap, one card and gap for each slot, and two more gaps of margin.
    bandHeight_ = headerHeight_ + gap_ + board_.Slots() * (cardHeight_ + gap_) + 2 * gap_;
    const int bands = (teams + perRow_ - 1) / perRow_;
    // The widest band plus the not-placed column.
    const int width = (std::min(perRow_, teams) + 1) * step + gap_;
    const int column = headerHeight_ + gap_ + placesIn(teams) * (cardHeight_ + gap_);
    // The not-placed column grows with the people waiting, so it can be taller than all the bands
    // stacked together.
    const int height = std::max(bands * bandHeight_, column) + gap_;
    // Both ranges are zero when everything fits, so there is nothing to scroll.
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(columnWidth_ / 4);
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    verticalScrollBar()->setSingleStep(cardHeight_ / 2);
    // The focus stays on a place that exists.
    focus_.Team = std::clamp(focus_.Team, 0, teams);
    // The slot is clamped after the team because the number of places depends on the column. For
    // example, when the not-placed column shrinks, a focus on its old end is pulled back to its
    // new end.
    focus_.Slot = std::clamp(focus_.Slot, 0, placesIn(focus_.Team) - 1);
    // A Space pick whose place has become empty is dropped, so a later Space cannot move from an
    // empty place.
    if (picked_ && personAt(*picked_) < 0)
        picked_.reset();
    viewport()->update();
}

// Viewport coordinates: the board origin minus the scroll offsets.
QRect TeamBoardView::headerRect(int column) const {
    const QPoint origin = columnOrigin(column);
    return {origin.x() - horizontalScrollBar()->value(), origin.y() - verticalScrollBar()->value(),
            columnWidth_, headerHeight_};
}

QRect TeamBoardView::spotRect(BoardSpot spot) const {
    const QRect header = headerRect(spot.Team);
    return {header.left(), header.bottom() + 1 + gap_ + spot.Slot * (cardHeight_ + gap_),
            columnWidth_, cardHeight_};
}

// The not-placed column is tested first because it spans the whole height beside the bands.
// Otherwise the point must fall inside a column and not in the gap after it. For example, with
// gap_ 4 and columnWidth_ 146 (step 150), x = 152 gives 148 % 150 = 148, which is 146 or more, so
// no column. A point past the last team of a short last band, or below every band, also gives
// none.
std::optional<int> TeamBoardView::columnAt(QPoint point) const {
    const QPoint at(point.x() + horizontalScrollBar()->value(),
                    point.y() + verticalScrollBar()->value());
    const int step = columnWidth_ + gap_;
    const int notPlacedX = columnOrigin(board_.Teams()).x();
    if (at.x() >= notPlacedX && at.x() < notPlacedX + columnWidth_)
        return board_.Teams();
    if (at.x() < gap_ || at.x() >= notPlacedX || (at.x() - gap_) % step >= columnWidth_ ||
        at.y() < 0)
        return std::nullopt;
    const int team = at.y() / bandHeight_ * perRow_ + (at.x() - gap_) / step;
    if (team >= board_.Teams())
        return std::nullopt;
    return team;
}

std::optional<BoardSpot> TeamBoardView::spotAt(QPoint point) const {
    const std::optional<int> column = columnAt(point);
    if (!column)
        return std::nullopt;
    // The distance below the heading's last pixel and its gap; a negative value is inside the
    // heading.
    const int y = point.y() - headerRect(*column).bottom() - 1 - gap_;
    if (y < 0)
        return std::nullopt; // the heading
    // A point below a team's last place hits nothing, but anywhere below the not-placed column
    // counts as its end.
    const int slot = y / (cardHeight_ + gap_);
    if (slot >= placesIn(*column))
        // Below the column's last card: its end.
        return *column == board_.NotPlacedColumn()
                   ? std::optional<BoardSpot>({*column, placesIn(*column) - 1})
                   : std::nullopt;
    if (y % (cardHeight_ + gap_) >= cardHeight_)
        return std::nullopt; // between two cards
    return BoardSpot{*column, slot};
}

// Returns -1 for an empty place and for the not-placed column's end, so callers test for a person
// with >= 0.
int TeamBoardView::personAt(BoardSpot spot) const {
    if (spot.Team < board_.Teams())
        return board_.At(spot.Team, spot.Slot);
    const std::vector<int>& waiting = board_.NotPlaced();
    return spot.Slot < static_cast<int>(waiting.size()) ? waiting[spot.Slot] : -1;
}

// Scrolls by the distance the place lies outside the viewport, plus gap_ as margin. The first
// place of a column brings its heading into view too.
void TeamBoardView::ensureVisible(BoardSpot spot) {
    QRect rect = spotRect(spot);
    if (spot.Slot == 0)
        rect.setTop(headerRect(spot.Team).top()); // with its heading
    QScrollBar* across = horizontalScrollBar();
    QScrollBar* down = verticalScrollBar();
    if (rect.left() < 0)
        across->setValue(across->value() + rect.left() - gap_);
    else if (rect.right() > viewport()->width())
        across->setValue(across->value() + rect.right() - viewport()->width() + gap_);
    if (rect.top() < 0)
        down->setValue(down->value() + rect.top() - gap_);
    else if (rect.bottom() > viewport()->height())
        down->setValue(down->value() + rect.bottom() - viewport()->height() + gap_);
}

QStringList TeamBoardView::headerLines(int column) const {
    if (column == board_.NotPlacedColumn())
        return {QStringLiteral("Not placed"),
                QStringLiteral("%1 people").arg(board_.NotPlaced().size())};
    // The number of lines built here must match the line count that layOut reserves in
    // headerHeight_, or the last line would be cut off.
    QStringList lines{QStringLiteral("Team %1").arg(column + 1)};
    bool empty = true;
    // The loop stops at the first member, so "No members" appears only when every place is empty.
    for (int s = 0; s < board_.Slots() && empty; ++s)
        empty = board_.At(column, s) < 0;
    lines << (empty ? QStringLiteral("No members")
                    : QStringLiteral("Gain: %1").arg(GainShown(board_.TeamGain(column))));
    if (board_.HasStructure()) {
        const std::vector<std::string> held = board_.Held(column);
        const std::vector<std::string> lacking = board_.Lacking(column);
        lines << QStringLiteral("Holds: %1")
                     .arg(held.empty() ? QStringLiteral("none") : Joined(held));
        lines << (lacking.empty() ? QStringLiteral("Lacks: nothing")
                                  : QStringLiteral("Lacks: %1").arg(Joined(lacking)));
    }
    if (board_.HasRules())
        lines << QString::fromStdString(board_.BreaksText(column));
    return lines;
}

QColor TeamBoardView::headerInk(int column, int line) const {
    // What the team lacks, and the rules it breaks, stand out.
    const int lacks = board_.HasStructure() ? 3 : -1;
    const int breaks = board_.HasStructure() ? 4 : 2;
    const bool team = column < board_.Teams();
    if (team && line == lacks && !board_.Lacking(column).empty())
        return AlertInk();
    if (team && board_.HasRules() && line == breaks)
        return AlertInk();
    return palette().color(QPalette::WindowText);
}

void TeamBoardView::drawHeader(QPainter& painter, int column, const QRect& rect) const {
    const QFontMetrics metrics(font());
    const int line = metrics.lineSpacing();
    const QRect text = rect.adjusted(gap_, gap_, -gap_, 0);
    const QStringList lines = headerLines(column);
    // Line k is drawn k line spacings below the top. Only the title is bold, and each line is cut
    // with an ellipsis to the column's width.
    for (int k = 0; k < lines.size(); ++k) {
        QFont shown = font();
        shown.setBold(k == 0);
        painter.setFont(shown);
        // The tooltip shows a cut line whole.
        painter.setPen(headerInk(column, k));
        painter.drawText(text.left(), text.top() + k * line + metrics.ascent(),
                         metrics.elidedText(lines[k], Qt::ElideRight, text.width()));
    }
}

void TeamBoardView::drawCard(QPainter& painter, BoardSpot spot, const QRect& rect) const {
    const int person = personAt(spot);
    const bool focused = hasFocus() && spot == focus_;
    // The place under a drag is marked only when it is not the place the drag started from, so
    // dropping back onto that place shows no target.
    const bool target = pressed_ && landing_ && *landing_ == spot && !(*pressed_ == spot);
    // A card counts as lifted when it is picked by Space or pressed by the mouse.
    const bool lifted = (picked_ && *picked_ == spot) || (pressed_ && *pressed_ == spot);
    const QPalette& colors = palette();
    if (person < 0) {
        // An empty place, or the column's end: a frame to drop on.
        painter.setPen(QPen(colors.color(QPalette::Mid), 1, Qt::DashLine));
        painter.setBrush(target ? QBrush(colors.color(QPalette::Highlight).lighter(170))
                                : QBrush(Qt::NoBrush));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        if (focused || target) {
            painter.setPen(QPen(colors.color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect.adjusted(1, 1, -2, -2));
        }
        return;
    }
    painter.setPen(colors.color(QPalette::Mid));
    // Priority order: lifted, then drop target, then the plain base colour.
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
    painter.setPen(colors.color(QPalette::PlaceholderText));
    painter.drawText(text.left(), text.top() + metrics.lineSpacing() + metrics.ascent(),
                     metrics.elidedText(cardDetails(person, true), Qt::ElideRight, text.width()));
}

// Points are rounded to whole numbers. The brief form, used on cards, says only "by hand"; the
// full form, used in tooltips, says whether the person was kept out or placed, judged by whether
// their spot is in the not-placed column. Parts are joined with a middle dot.
QString TeamBoardView::cardDetails(int person, bool brief) const {
    QStringList details;
    if (const std::optional<double> points = board_.Points(person))
        details << QStringLiteral("%1 points").arg(std::round(*points), 0, 'f', 0);
    if (board_.ByHand(person)) {
        const bool out = board_.SpotOf(person).Team == board_.NotPlacedColumn();
        details << (brief ? QStringLiteral("by hand")
                    : out ? QStringLiteral("kept out by hand")
                          : QStringLiteral("placed by hand"));
    }
    return details.join(QStringLiteral(" \u00B7 "));
}

void TeamBoardView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int rowStep = cardHeight_ + gap_;
    // The rows of teams in view, and the teams of each whose column is in view.
    const int step = columnWidth_ + gap_;
    // Only the bands and columns in view are drawn. For example, with down 500, a viewport height
    // of 400 and bandHeight_ 300, bands 1 to 3 are drawn.
    const int firstBand = std::max(0, down / bandHeight_);
    const int lastBand = (down + height) / bandHeight_;
    const int firstInRow = std::max(0, (across - gap_) / step);
    const int lastInRow = std::min(perRow_ - 1, (across + viewport()->width()) / step);
    for (int band = firstBand; band <= lastBand; ++band)
        for (int k = firstInRow; k <= lastInRow; ++k) {
            const int team = band * perRow_ + k;
            // A short last band runs out of teams before perRow_.
            if (team >= board_.Teams())
                break;
            drawHeader(painter, team, headerRect(team));
            for (int s = 0; s < board_.Slots(); ++s)
                drawCard(painter, {team, s}, spotRect({team, s}));
        }
    const int column = board_.NotPlacedColumn();
    const QRect header = headerRect(column);
    if (header.left() < viewport()->width() && header.right() >= 0) {
        const int top = header.bottom() + 1 + gap_;
        // Once the view scrolls past the heading, top goes negative and the first rows are
        // skipped. For example, top -100 with rowStep 40 starts at row 2, which is partly in view
        // at -20.
        const int first = std::max(0, -top / rowStep);
        const int last = std::min(placesIn(column) - 1, (height - top) / rowStep);
        for (int row = first; row <= last; ++row)
            drawCard(painter, {column, row}, spotRect({column, row}));
        if (header.bottom() >= 0)
            drawHeader(painter, column, header);
    }
}

void TeamBoardView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new size can change how many teams fit in a row, so wrapping and scroll ranges are worked
    // out again.
    boardChanged();
}

bool TeamBoardView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A card's whole label and marks, or a heading's lines whole: a narrow column cuts
        // them.
        const auto* help = static_cast<QHelpEvent*>(event);
        // The tooltip shows a card's whole label and full details, or a heading's full lines.
        // Anywhere else it hides the tooltip, and returning true keeps the event from going any
        // further.
        const std::optional<BoardSpot> spot = spotAt(help->pos());
        const int person = spot ? personAt(*spot) : -1;
        const std::optional<int> column = columnAt(help->pos());
        QString tip;
        if (person >= 0) {
            tip = QString::fromStdString(board_.Label(person));
            if (const QString details = cardDetails(person, false); !details.isEmpty())
                tip += QLatin1Char('\n') + details;
        } else if (column && headerRect(*column).contains(help->pos())) {
            QStringList lines = headerLines(*column);
            lines.removeAll(QString()); // the rules' line of a team that breaks none
            tip = lines.join(QLatin1Char('\n'));
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    if (event->type() == QEvent::Resize) {
        // A scroll bar that came or went changes the room without resizing the board.
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        boardChanged();
        return handled;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TeamBoardView::mousePressEvent(QMouseEvent* event) {
    // Only the left button starts a drag. Pressing anywhere moves the focus, clears any Space pick
    // and forgets the last landing; a drag starts only on a place that holds someone.
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason); // for Esc during the drag
    const std::optional<BoardSpot> spot = spotAt(event->position().toPoint());
    if (!spot)
        return;
    focus_ = *spot;
    picked_.reset();
    if (personAt(*spot) >= 0)
        pressed_ = spot;
    landing_.reset();
    dragPoint_ = event->position().toPoint();
    viewport()->update();
    emit focusMoved();
}

// Where a drop would go. Anywhere on the not-placed column lands at its end. On a place, it lands
// there even if the place is taken. Otherwise it lands on the team's first empty place, and a full
// team with no place under the pointer gives none.
std::optional<BoardSpot> TeamBoardView::landingAt(QPoint point) const {
    const std::optional<int> column = columnAt(point);
    if (!column)
        return std::nullopt;
    if (*column == board_.NotPlacedColumn())
        return BoardSpot{*column, placesIn(*column) - 1}; // anywhere on it: its end
    if (const std::optional<BoardSpot> spot = spotAt(point))
        return spot;
    for (int s = 0; s < board_.Slots(); ++s) // a heading or free space: the first empty place
        if (board_.At(*column, s) < 0)
            return BoardSpot{*column, s};
    return std::nullopt;
}

void TeamBoardView::followDrag(QPoint point) {
    // The point is kept so scrollAtEdge can aim the landing again after the board moves under a
    // pointer that has not moved.
    dragPoint_ = point;
    landing_ = landingAt(point);
    viewport()->update();
}

void TeamBoardView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    const QPoint point = event->position().toPoint();
    followDrag(point);
    // Near an edge the board scrolls that way, the faster the nearer.
    const int margin = std::max(cardHeight_ / 2, 12);
    // Within margin of an edge, the speed is half the distance into the margin, and at least 2.
    // For example, with margin 20 and x = 4, the board scrolls 8 pixels left on each 30 ms tick.
    const auto speed = [&](int at, int size) {
        if (at < margin)
            return -std::max(2, (margin - at) / 2);
        if (at >= size - margin)
            return std::max(2, (at - (size - margin)) / 2);
        return 0;
    };
    edgeSpeed_ = {speed(point.x(), viewport()->width()), speed(point.y(), viewport()->height())};
    if (edgeSpeed_.isNull())
        edgeScroll_.stop();
    else if (!edgeScroll_.isActive())
        edgeScroll_.start();
}

void TeamBoardView::scrollAtEdge() {
    // The timer stops itself once the press is gone, whatever ended it.
    if (!pressed_) {
        edgeScroll_.stop();
        return;
    }
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + edgeSpeed_.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + edgeSpeed_.y());
    followDrag(dragPoint_);
}

// Returns whether a drag was under way, so Esc knows whether it was used up.
bool TeamBoardView::cancelDrag() {
    edgeScroll_.stop();
    if (!pressed_)
        return false;
    pressed_.reset();
    landing_.reset();
    viewport()->update();
    return true;
}

void TeamBoardView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return;
    // The press and the target are read before cancelDrag clears them.
    const BoardSpot from = *pressed_;
    const QPoint point = event->position().toPoint();
    const std::optional<BoardSpot> to = spotAt(point);
    const std::optional<int> column = columnAt(point);
    cancelDrag();
    // The checks run in order: first anywhere on the not-placed column, then an exact place, then
    // a team's heading or free space. Dropping on the card's own place or its own team's heading
    // sends nothing, though the focus still moves to the press.
    if (column && *column == board_.NotPlacedColumn()) {
        // Anywhere on the column of people not placed: the card joins it.
        if (from.Team != *column) {
            // NotPlaced().size() is the column's current end, where the joining card is shown.
            focus_ = {*column, static_cast<int>(board_.NotPlaced().size())};
            emit moveIntoRequested(from, *column);
        }
    } else if (to) {
        if (!(*to == from)) {
            focus_ = *to;
            emit moveRequested(from, *to);
        }
    } else if (column && *column != from.Team) {
        // A team's heading or free space: its first empty place.
        if (const std::optional<BoardSpot> landing = landingAt(point))
            focus_ = *landing;
        emit moveIntoRequested(from, *column);
    }
    emit focusMoved();
}

void TeamBoardView::keyPressEvent(QKeyEvent* event) {
    BoardSpot next = focus_;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A page: the places a screen shows of a column.
    const int page = std::max(1, viewport()->height() / (cardHeight_ + gap_) - 1);
    switch (event->key()) {
    case Qt::Key_Left:
        next.Team = std::max(0, next.Team - 1);
        break;
    case Qt::Key_Right:
        // The not-placed column, index Teams(), is as far right as the focus goes.
        next.Team = std::min(board_.Teams(), next.Team + 1);
        break;
    case Qt::Key_Up:
        next.Slot = std::max(0, next.Slot - 1);
        break;
    case Qt::Key_Down:
        ++next.Slot;
        break;
    case Qt::Key_PageUp:
        next.Slot -= page;
        break;
    case Qt::Key_PageDown:
        next.Slot += page;
        break;
    case Qt::Key_Home:
        next = {ctrl ? 0 : next.Team, 0};
        break;
    case Qt::Key_End:
        // The maximum slot is clamped below to the column's last place.
        next = {ctrl ? board_.NotPlacedColumn() : next.Team, std::numeric_limits<int>::max()};
        break;
    case Qt::Key_Space:
        // Space on an empty place with no pick does nothing; a second Space moves the picked card
        // to the focus, unless the focus is still on the picked place.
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
        if (cancelDrag())
            return;
        if (picked_) {
            picked_.reset();
            viewport()->update();
            return;
        }
        // With no drag and no pick, Esc is left for the window.
        event->ignore(); // the window's: closing it
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Clamped to the new column's places. For example, moving right from slot 7 of a team into a
    // not-placed column with 2 people lands on slot 2, its end.
    next.Slot = std::clamp(next.Slot, 0, placesIn(next.Team) - 1);
    focus_ = next;
    ensureVisible(focus_);
    viewport()->update();
    emit focusMoved();
}

void TeamBoardView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // The focus frame is drawn only while the view has focus, so a change of focus needs a
    // repaint.
    viewport()->update();
}

void TeamBoardView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace qc::ui
