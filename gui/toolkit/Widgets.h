#pragma once

#include <QSize>
#include <QString>
#include <qnamespace.h>

class QPushButton;
class QWidget;

namespace qc::ui {

// The frame of the program's tool windows: a title and a close box, no minimise or
// maximise box.
inline constexpr Qt::WindowFlags ToolWindowFlags =
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// A named push button. Given a size, the button keeps it, growing only where its caption
// needs more room in the current font; without one, its layout sizes it.
QPushButton* MakeButton(const QString& name, const QString& text, QSize size = {});

// The room a window's frame takes on screen beyond the window itself, a title bar and
// borders, as much as desktops give them; a window must fit with it.
inline constexpr QSize WindowFrameRoom(16, 40);

// The smallest size of a window designed at `designed`: that size, or what its layout
// `needs` in the current font where more; where the screen's `room` (less the frame's) is
// smaller than the designed size, the designed size gives way to it, down to what the
// layout needs, so that the window can always be brought onto the screen whole.
QSize GrowingMinimum(QSize designed, QSize needs, QSize room);

// Lets a window designed at `designed` grow: it cannot be made smaller than its
// GrowingMinimum on its screen, and grows beyond it with its layouts. It opens at that
// size, or at `wanted` where that is larger and the screen has the room.
void GrowFrom(QWidget* window, QSize designed, QSize wanted = {});

// The height of the field where a drop-down or an edit `height` high shows its text.
int TextFieldHeight(const QWidget* box, int height);

// A height for a box designed `designed` high: that while a line of its text fits in its
// field in the current font, what the box asks for where not.
int FitHeight(const QWidget* box, int designed);

// Gives every control of the window, its frames' controls too, its place at once rather
// than when the window is first shown, so that the places can be read from the start; and
// again after the window was resized while hidden.
void LayOutNow(QWidget* window);

} // namespace qc::ui
