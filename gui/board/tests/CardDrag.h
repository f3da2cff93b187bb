#pragma once

#include "board/TeamBoard.h"
#include "gui/board/TeamBoardView.h"

namespace qc::test {

// A card dragged with the mouse from one place of the board to another, each scrolled
// into view before the button goes down or up there.
void DragCard(ui::TeamBoardView* view, BoardSpot from, BoardSpot to);

} // namespace qc::test
