#pragma once

#include "board/TeamBoard.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QTimer>

#include <optional>

namespace qc::ui {

// The ink of what stands out on the board: what a team lacks of the structure, the rules
// it breaks.
QColor AlertInk();

// The board drawn: one column per team, as many side by side as the width holds and the
// rest in rows below, and beside them a column of the people not placed, a card per
// person. Only the cards in view are drawn, so that hundreds of teams scroll as smoothly
// as three. A card is moved with the mouse (dropped on another card, an empty place, or a
// column's heading or free space; held at the board's edge it scrolls the board, Esc
// cancels the drag) or with the keyboard: the arrows, Home, End, Page Up and Down (with
// Ctrl, Home and End reach the board's first and last place) move the focus, Space picks
// the card up and drops it, Esc puts it back.
class TeamBoardView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TeamBoardView(const TeamBoard& board, QWidget* parent = nullptr);

    // Where a spot is drawn, in the viewport's coordinates (it may lie outside the view).
    QRect spotRect(BoardSpot spot) const;
    // Where a column's heading is drawn, in the viewport's coordinates.
    QRect headerRect(int column) const;
    // The spot under a point of the viewport: a team's place or a place of the column, its
    // end included.
    std::optional<BoardSpot> spotAt(QPoint point) const;
    // The column under a point of the viewport: its heading, its places or the free space
    // below them (for the column of people not placed, all of its height).
    std::optional<int> columnAt(QPoint point) const;
    // A column's heading, a line each: the team and its gain, with a structure what it holds
    // and lacks, with rules what it breaks (an empty line where it breaks none).
    QStringList headerLines(int column) const;
    // The ink a line of a column's heading is drawn in.
    QColor headerInk(int column, int line) const;
    // How many teams stand side by side.
    int teamsPerRow() const { return perRow_; }
    BoardSpot focusSpot() const { return focus_; }
    std::optional<BoardSpot> pickedSpot() const { return picked_; }
    // The card being dragged with the mouse, if any.
    std::optional<BoardSpot> draggedSpot() const { return pressed_; }
    bool autoScrolling() const { return edgeScroll_.isActive(); }
    // Ends a mouse drag with nothing moved; false when there was none.
    bool cancelDrag();
    // Scrolls so that the spot is in view.
    void ensureVisible(BoardSpot spot);
    // After the board changed: the scroll ranges and the picture.
    void boardChanged();

signals:
    void moveRequested(qc::BoardSpot from, qc::BoardSpot to);
    // A card dropped on a column's heading or free space.
    void moveIntoRequested(qc::BoardSpot from, int column);
    void focusMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int placesIn(int column) const;
    void layOut();
    // The board's own coordinates, before scrolling: where a column's heading starts.
    QPoint columnOrigin(int column) const;
    // A card's second line: its expected points and its mark of being placed by hand, in
    // brief on the card and in full in its tooltip.
    QString cardDetails(int person, bool brief) const;
    void drawHeader(QPainter& painter, int column, const QRect& rect) const;
    void drawCard(QPainter& painter, BoardSpot spot, const QRect& rect) const;
    int personAt(BoardSpot spot) const;
    // Scrolls while a dragged card is held near the board's edge.
    void scrollAtEdge();
    void followDrag(QPoint point);
    // Where a card dropped at a point lands: the place under it, the column's end, or a
    // team's first empty place.
    std::optional<BoardSpot> landingAt(QPoint point) const;

    const TeamBoard& board_;
    int columnWidth_ = 0;
    int headerHeight_ = 0;
    int cardHeight_ = 0;
    int gap_ = 6;
    int perRow_ = 1;     // teams side by side
    int bandHeight_ = 0; // a row of teams: headings, places and the gap below
    QTimer edgeScroll_;
    QPoint dragPoint_; // where the dragged card is held
    QPoint edgeSpeed_; // pixels a tick, across and down
    BoardSpot focus_{0, 0};
    std::optional<BoardSpot> picked_;  // by the keyboard
    std::optional<BoardSpot> pressed_; // by the mouse, until it is let go
    std::optional<BoardSpot> landing_; // where a dragged card would land
};

} // namespace qc::ui
