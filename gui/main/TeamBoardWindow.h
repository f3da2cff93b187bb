#pragma once

#include "board/TeamBoard.h"
#include "improve/Improve.h"

#include <QAbstractScrollArea>
#include <QDialog>

#include <chrono>
#include <optional>

class QLabel;
class QPushButton;

namespace qc {
struct Primary;
} // namespace qc

namespace qc::ui {

// The board drawn: one column per team and a last one of the people not placed, a card
// per person. Only the cards in view are drawn, so that hundreds of teams scroll as
// smoothly as three. A card is moved with the mouse (dropped on another card, an empty
// place or the column's end) or with the keyboard: the arrows move the focus, Space picks
// the card up and drops it, Esc puts it back.
class TeamBoardView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TeamBoardView(const TeamBoard& board, QWidget* parent = nullptr);

    // Where a spot is drawn, in the viewport's coordinates (it may lie outside the view).
    QRect spotRect(BoardSpot spot) const;
    // The spot under a point of the viewport: a team's place or a place of the column, its
    // end included.
    std::optional<BoardSpot> spotAt(QPoint point) const;
    BoardSpot focusSpot() const { return focus_; }
    std::optional<BoardSpot> pickedSpot() const { return picked_; }
    // Scrolls so that the spot is in view.
    void ensureVisible(BoardSpot spot);
    // After the board changed: the scroll ranges and the picture.
    void boardChanged();

signals:
    void moveRequested(qc::BoardSpot from, qc::BoardSpot to);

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

private:
    int rowsShown() const;
    int placesIn(int column) const;
    void layOut();
    void drawHeader(QPainter& painter, int column, const QRect& rect) const;
    void drawCard(QPainter& painter, BoardSpot spot, const QRect& rect) const;
    int personAt(BoardSpot spot) const;

    const TeamBoard& board_;
    int columnWidth_ = 0;
    int headerHeight_ = 0;
    int cardHeight_ = 0;
    int gap_ = 6;
    BoardSpot focus_{0, 0};
    std::optional<BoardSpot> picked_;  // by the keyboard
    std::optional<BoardSpot> pressed_; // by the mouse, until it is let go
    std::optional<BoardSpot> hovered_; // where a dragged card would land
};

// frmTeamBoard: the teams after Recommend, to be rearranged by hand while every team's
// expected gain follows. OK takes the board's teams into the session; Cancel leaves the
// session as it was. Its size and place are remembered.
class TeamBoardWindow : public QDialog {
    Q_OBJECT

public:
    TeamBoardWindow(Primary& primary, QWidget* owner);
    ~TeamBoardWindow() override;

    const TeamBoard& board() const { return board_; }
    // How long Improve from Here may work.
    std::chrono::milliseconds improveBudget = DefaultImproveBudget;

    QLabel* lblBoardGain = nullptr;
    TeamBoardView* picBoard = nullptr;
    QPushButton* cmdUndo = nullptr;
    QPushButton* cmdRedo = nullptr;
    QPushButton* cmdImprove = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    // OK: the board's teams into the session.
    void accept() override;
    // Esc and the close box: with changes, asks whether to apply them first.
    void reject() override;
    // Cancel: the session as it was.
    void discard();
    void undo();
    void redo();
    void improve();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void move(BoardSpot from, BoardSpot to);
    void refresh();
    // OK's work; refused, saying so, when another program changed the pool file.
    void apply();

    Primary& primary_;
    TeamBoard board_;
};

} // namespace qc::ui
