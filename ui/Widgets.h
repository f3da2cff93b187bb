#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <qnamespace.h>

class QGroupBox;
class QLayout;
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

// Lays the frame's controls out over the whole frame, `margins` from its edges, so that
// they line up with those of the frames beside it whatever their titles; the top margin
// grows where the title needs more room.
void SetFrameLayout(QGroupBox* frame, QLayout* layout, QMargins margins);

// Gives every control of the window, its frames' controls too, its place at once rather
// than when the window is first shown, so that the places can be read from the start.
void LayOutNow(QWidget* window);

} // namespace qc::ui
