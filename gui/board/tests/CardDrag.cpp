/*
 * Presses the mouse on one card, then moves and releases it over another; each end is scrolled
 * into view first, and only then is its point read, since scrolling shifts it.
 */
#include "gui/board/tests/CardDrag.h"

#include <QTest>

namespace qc::test {

void DragCard(ui::TeamBoardView* view, BoardSpot from, BoardSpot to) {
    view->ensureVisible(from);
    const QPoint start = view->spotRect(from).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    view->ensureVisible(to);
    const QPoint end = view->spotRect(to).center();
    QTest::mouseMove(view->viewport(), end);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, end);
}

} // namespace qc::test
